// The budget execution page's state: year, month and plan (each change reloads the five reads, one
// after the other), the view switches (series, scope, abnormal filter) and the category drill-down,
// which marks its category while the detail is read and while it is shown.
#pragma once

#include "app/finance/reports/budget_rules.h"
#include "app/finance/reports/report_state_base.h"

#include <functional>

namespace kestrin::finance::reports {

class BudgetExecutionState : public ReportStateBase
{
    Q_OBJECT
public:
    // Shows a category's detail and completes when it is closed.
    using CategoryDetailPresenter = std::function<QCoro::Task<>(Json detail)>;

    // Year and month from the clock; starts the first load at once.
    BudgetExecutionState(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QObject *parent = nullptr);

    QCoro::Task<> reload() override;
    // Picker values as texts: unreadable year or month read as the current ones, a plan as 0.
    void setYear(const QString &value);
    void setMonth(const QString &value);
    void setPlan(const QString &value);
    void setSeries(const QString &series);
    void setScope(const QString &scope);
    void toggleOnlyAbnormal();

    void setCategoryDetailPresenter(CategoryDetailPresenter presenter) { m_presenter = std::move(presenter); }
    // Nothing without a client; a notice for a row without its own ledger or a failed read.
    QCoro::Task<> openCategoryDetail(Json row);

    int year() const { return m_figures.year; }
    int month() const { return m_figures.month; }
    std::optional<qint64> planId() const { return m_figures.planId; }
    const QString &series() const { return m_series; }
    const QString &scope() const { return m_scope; }
    bool onlyAbnormal() const { return m_figures.onlyAbnormal; }
    std::optional<qint64> loadingCategoryId() const { return m_loadingCategoryId; }
    const BudgetFigures &figures() const { return m_figures; }
    const Json &plans() const { return m_figures.plans; }
    const Json &summary() const { return m_figures.summary; }
    const Json &trend() const { return m_trend; }
    const Json &detailRows() const { return m_figures.detailRows; }
    const Json &adjustments() const { return m_adjustments; }

Q_SIGNALS:
    void notice(const QString &text);

private:
    BudgetFigures m_figures;
    QString m_series = QStringLiteral("surplus");
    QString m_scope = QStringLiteral("month");
    Json m_trend = Json::object();
    Json m_adjustments = Json::array();
    std::optional<qint64> m_loadingCategoryId;
    CategoryDetailPresenter m_presenter;
};

}  // namespace kestrin::finance::reports
