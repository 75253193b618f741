// The analysis page of one kind: header with back and refresh, the filter card, and the server's
// analysis (metrics, distribution and rank, focus table, reminders) with loading, error and empty
// states, full-list dialogs, option pickers and jumps to detail pages.
#pragma once

#include "app/business/shared/option_picker.h"
#include "app/business/analysis/analysis_state.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
class QProgressBar;
class QVBoxLayout;

namespace kestrin::ui {
class ElidedLabel;
}

namespace kestrin::business {

class BusinessSession;

// Distribution and rank side by side from 820; metric cards 4 per row from 880.
inline constexpr int kAnalysisTwoColumnWidth = 820;
int analysisMetricColumns(int width);


class BusinessAnalysisPage : public QWidget {
    Q_OBJECT
public:
    BusinessAnalysisPage(BusinessAnalysisKind kind, BusinessSession *session, QWidget *parent = nullptr);

    BusinessAnalysisState &state() { return m_state; }
    QCoro::Task<> openAnalysisTarget(QString actionPath);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildFilters(QWidget *card);
    QWidget *pickerField(const QString &placeholder, std::optional<qint64> AnalysisFilters::*id,
                         QString AnalysisFilters::*label, const QString &title, const QString &hint, bool users);
    void syncTextFilters();
    void render();
    void renderSections();
    QCoro::Task<> pick(std::optional<qint64> AnalysisFilters::*id, QString AnalysisFilters::*label, QString title,
                       QString hint, bool users);

    BusinessSession *m_session;
    BusinessAnalysisState m_state;
    ui::ElidedLabel *m_subtitle;
    QPushButton *m_refresh;
    QProgressBar *m_progress;
    QPushButton *m_query;
    QPushButton *m_reset;
    QList<QPair<QLineEdit *, QString AnalysisFilters::*>> m_textFields;
    QList<std::function<void()>> m_refreshers;  // redraw the choice and picker fields
    QVBoxLayout *m_sections;
};

}  // namespace kestrin::business
