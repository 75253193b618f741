// The finance centre's tab "分析": the overview workbench with its refresh, the three entry tiles
// that open the report pages over the finance navigator, and the three overview cards.
#pragma once

#include "app/finance/reports/overview_cards.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::ui {
class ProgressRing;
}

namespace kestrin::finance::reports {

class FinanceOverviewState;

class FinanceAnalysisWorkbench : public QWidget
{
    Q_OBJECT
public:
    // Builds its client from the session and starts the first load at once.
    FinanceAnalysisWorkbench(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QWidget *parent = nullptr);
    ~FinanceAnalysisWorkbench() override;

    FinanceOverviewState *state() const { return m_state; }
    // Pushes the report page of this kind on the nearest page stack; the workbench does not reload
    // when it closes.
    void openInsightPage(FinanceInsightPageKind kind);

private:
    void showState();

    std::shared_ptr<backend::SessionStore> m_store;
    FinanceOverviewState *m_state;
    QPushButton *m_refresh;
    ui::ProgressRing *m_spinner;
    QWidget *m_errorSlot;
    QList<QWidget *> m_overviewCards;
};

}  // namespace kestrin::finance::reports
