// The frame of a report page: the insight scope around a slim sub-header (back to the workbench,
// the title, the data note) over the report page of its kind, created afresh at each opening.
#pragma once

#include "app/finance/reports/overview_cards.h"

#include <QWidget>

#include <memory>

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::finance::reports {

QString insightPageTitle(FinanceInsightPageKind kind);

class FinanceInsightPage : public QWidget
{
    Q_OBJECT
public:
    FinanceInsightPage(FinanceInsightPageKind kind, std::shared_ptr<backend::SessionStore> store, QString scopeKey,
                       QWidget *parent = nullptr);

    FinanceInsightPageKind kind() const { return m_kind; }

private:
    FinanceInsightPageKind m_kind;
};

}  // namespace kestrin::finance::reports
