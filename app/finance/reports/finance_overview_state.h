// The overview workbench's state: last month's analysis snapshot and statements dashboard (read
// together), then this month's budget under the latest plan (summary and detail together, its
// failures swallowed).
#pragma once

#include "app/finance/reports/report_state_base.h"

#include <QDate>

namespace kestrin::finance::reports {

class FinanceOverviewState : public ReportStateBase
{
    Q_OBJECT
public:
    // Starts the first load at once.
    FinanceOverviewState(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QObject *parent = nullptr);

    QCoro::Task<> reload() override;

    const Json &snapshot() const { return m_snapshot; }
    const Json &dashboard() const { return m_dashboard; }
    const Json &budgetSummary() const { return m_budgetSummary; }
    const Json &budgetRows() const { return m_budgetRows; }
    const QString &budgetVersionLabel() const { return m_budgetVersionLabel; }

private:
    QCoro::Task<> loadBudget(quint64 serial, FinanceReportRepositoryPtr repository, QDate today);

    Json m_snapshot = Json::object();
    Json m_dashboard = Json::object();
    Json m_budgetSummary = Json::object();
    Json m_budgetRows = Json::array();
    QString m_budgetVersionLabel = QStringLiteral("最新版本");
};

}  // namespace kestrin::finance::reports
