// The finance reports' reads of the backend's /financial/ reports API: every request the four
// report screens make, with its query, and the reply's data coerced to a map or a list of maps.
// Each call holds the client until its reply is in.
#pragma once

#include "app/backend/api_client.h"

#include <QCoroTask>

#include <optional>

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::finance::reports {

using backend::Json;

// The year, month and (when chosen) plan of the budget execution reads.
struct BudgetQuery
{
    int year = 0;
    int month = 0;
    std::optional<qint64> planId;
};

class FinanceReportRepository
{
public:
    explicit FinanceReportRepository(backend::ApiClientPtr client) : m_client(std::move(client)) {}

    QCoro::Task<Json> fetchAnalysisSnapshot(QString periodType, QString compareType) const;
    QCoro::Task<Json> fetchStatementsDashboard(QString periodType, QString comparisonType) const;
    // The first page of 20 rows of one detail type.
    QCoro::Task<Json> fetchStatementDetails(QString periodType, QString comparisonType, QString detailType) const;
    // keyword is sent trimmed, and only when it is not blank.
    QCoro::Task<Json> fetchStatementParties(QString periodType, QString comparisonType, QString partyType,
                                            QString keyword) const;
    QCoro::Task<Json> fetchBudgetPlans(int year) const;
    QCoro::Task<Json> fetchBudgetSummary(BudgetQuery query) const;
    QCoro::Task<Json> fetchBudgetTrend(BudgetQuery query) const;
    QCoro::Task<Json> fetchBudgetDetail(BudgetQuery query) const;
    QCoro::Task<Json> fetchBudgetAdjustments(qint64 planId) const;
    QCoro::Task<Json> fetchBudgetCategoryDetail(qint64 categoryId, BudgetQuery query) const;

private:
    backend::ApiClientPtr m_client;
};

using FinanceReportRepositoryPtr = std::shared_ptr<const FinanceReportRepository>;

// None when the session has no backend address.
FinanceReportRepositoryPtr createFinanceReportRepository(const backend::SessionStore &store);

// "当前连接未开启远程接口，无法读取" and the screen's subject.
QString noRemoteReportText(const QString &subject);

}  // namespace kestrin::finance::reports
