/*
 * Turns each report read into one GET request and reduces the reply to the value under "data".
 * Public methods only build the path and query and hand back the task of getMap or getListOfMaps,
 * which both go through getData. The choice between those two fixes whether the caller gets a map
 * or a list of maps. Nothing here catches errors, so a failed request is thrown at the caller's
 * co_await.
 */
#include "app/finance/reports/finance_report_repository.h"

#include "app/backend/json_readers.h"
#include "app/backend/session_api_client.h"
#include "app/finance/reports/report_display.h"

namespace kestrin::finance::reports {

namespace {

using backend::QueryMap;

// Client, path and query are taken by value because they must live in the coroutine until the
// reply arrives: getJson is given only a reference to the client. Taking references here would
// leave them dangling once the calling method returns.
QCoro::Task<Json> getData(backend::ApiClientPtr client, QString path, QueryMap query)
{
    const Json envelope = co_await backend::getJson(*client, std::move(path), std::move(query));
    co_return backend::jsonAt(envelope, "data");
}

QCoro::Task<Json> getMap(backend::ApiClientPtr client, QString path, QueryMap query)
{
    co_return backend::asStringKeyedMap(co_await getData(std::move(client), std::move(path), std::move(query)));
}

QCoro::Task<Json> getListOfMaps(backend::ApiClientPtr client, QString path, QueryMap query)
{
    co_return listOfMaps(co_await getData(std::move(client), std::move(path), std::move(query)));
}

// Year and month are always sent; the plan only when set. Year 2024, month 3 and plan 7 give
// year=2024, month=3, planId=7, and without a plan just the first two.
QueryMap budgetQueryMap(const BudgetQuery &query)
{
    QueryMap map{{QStringLiteral("year"), QString::number(query.year)}, {QStringLiteral("month"), QString::number(query.month)}};
    if (query.planId)
        map.emplace_back(QStringLiteral("planId"), QString::number(*query.planId));
    return map;
}

}  // namespace

// This is a plain function, not a coroutine: getMap receives its own copy of the client pointer,
// so the returned task no longer needs this repository object. The other reads work the same way.
QCoro::Task<Json> FinanceReportRepository::fetchAnalysisSnapshot(QString periodType, QString compareType) const
{
    return getMap(m_client, QStringLiteral("/financial/analysis/snapshot"),
                  {{QStringLiteral("periodType"), periodType}, {QStringLiteral("compareType"), compareType}});
}

// The second parameter is named comparisonType here but compareType in the snapshot request, so
// the two queries can't share one map.
QCoro::Task<Json> FinanceReportRepository::fetchStatementsDashboard(QString periodType, QString comparisonType) const
{
    return getMap(m_client, QStringLiteral("/financial/statements/dashboard"),
                  {{QStringLiteral("periodType"), periodType}, {QStringLiteral("comparisonType"), comparisonType}});
}

QCoro::Task<Json> FinanceReportRepository::fetchStatementDetails(QString periodType, QString comparisonType,
                                                                 QString detailType) const
{
    // Page and size are fixed, so a type with 35 rows yields at most the first 20 and no later
    // page is asked for.
    return getListOfMaps(m_client, QStringLiteral("/financial/statements/details/page"),
                         {{QStringLiteral("periodType"), periodType},
                          {QStringLiteral("comparisonType"), comparisonType},
                          {QStringLiteral("current"), QStringLiteral("1")},
                          {QStringLiteral("size"), QStringLiteral("20")},
                          {QStringLiteral("detailType"), detailType}});
}

QCoro::Task<Json> FinanceReportRepository::fetchStatementParties(QString periodType, QString comparisonType,
                                                                 QString partyType, QString keyword) const
{
    QueryMap query{{QStringLiteral("periodType"), periodType},
                   {QStringLiteral("comparisonType"), comparisonType},
                   {QStringLiteral("partyType"), partyType}};
    // The keyword " ab " is sent as "ab"; one of spaces alone leaves the query with its three
    // fixed parameters.
    if (const QString trimmed = keyword.trimmed(); !trimmed.isEmpty())
        query.emplace_back(QStringLiteral("keyword"), trimmed);
    return getListOfMaps(m_client, QStringLiteral("/financial/statements/parties"), std::move(query));
}

QCoro::Task<Json> FinanceReportRepository::fetchBudgetPlans(int year) const
{
    return getListOfMaps(m_client, QStringLiteral("/financial/budget/plan/list"), {{QStringLiteral("year"), QString::number(year)}});
}

QCoro::Task<Json> FinanceReportRepository::fetchBudgetSummary(BudgetQuery query) const
{
    return getMap(m_client, QStringLiteral("/financial/budget/execution/summary"), budgetQueryMap(query));
}

QCoro::Task<Json> FinanceReportRepository::fetchBudgetTrend(BudgetQuery query) const
{
    return getMap(m_client, QStringLiteral("/financial/budget/execution/trend"), budgetQueryMap(query));
}

QCoro::Task<Json> FinanceReportRepository::fetchBudgetDetail(BudgetQuery query) const
{
    return getListOfMaps(m_client, QStringLiteral("/financial/budget/execution/detail"), budgetQueryMap(query));
}

QCoro::Task<Json> FinanceReportRepository::fetchBudgetAdjustments(qint64 planId) const
{
    return getListOfMaps(m_client, QStringLiteral("/financial/budget/adjustment/list"),
                         {{QStringLiteral("planId"), QString::number(planId)}});
}

QCoro::Task<Json> FinanceReportRepository::fetchBudgetCategoryDetail(qint64 categoryId, BudgetQuery query) const
{
    QueryMap map{{QStringLiteral("categoryId"), QString::number(categoryId)}};
    // The loop keeps the temporary list alive until it ends, so its entries can be moved out.
    // Category 12 with the year, month and a plan makes four parameters, categoryId first.
    for (auto &entry : budgetQueryMap(query))
        map.push_back(std::move(entry));
    return getMap(m_client, QStringLiteral("/financial/budget/execution/category-detail"), std::move(map));
}

FinanceReportRepositoryPtr createFinanceReportRepository(const backend::SessionStore &store)
{
    backend::ApiClientPtr client = backend::createSessionApiClient(store);
    // A missing client has to stop here, since getData dereferences it untested. The page states
    // test for a null repository before they read.
    if (!client)
        return nullptr;
    return std::make_shared<FinanceReportRepository>(std::move(client));
}

// Adds no punctuation, so the subject must bring its own full stop: "预算。" gives
// "当前连接未开启远程接口，无法读取预算。".
QString noRemoteReportText(const QString &subject) { return QStringLiteral("当前连接未开启远程接口，无法读取") + subject; }

}  // namespace kestrin::finance::reports
