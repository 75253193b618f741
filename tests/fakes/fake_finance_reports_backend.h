#pragma once
// The ten /financial/ report reads of the company backend on top of FakeBackend: analysis
// snapshot, statements dashboard, detail pages by detail type, parties, budget plans by year,
// execution summary, trend and detail, adjustments and category detail. Tests fill the data set
// before the requests, override single routes on the backend (failures, delays) and read the log.

#include "fakes/fake_http_server.h"

#include <QMap>
#include <QString>

namespace kestrin::fakes {

struct FinanceReportsDataSet
{
    using Json = nlohmann::ordered_json;

    Json snapshot = Json::object();
    Json dashboard = Json::object();
    QMap<QString, Json> detailRows;  // by detailType
    Json parties = Json::array();
    QMap<QString, Json> plans;       // by year; other years get an empty list
    Json summary = Json::object();
    Json trend = Json::object();
    Json detail = Json::array();
    Json adjustments = Json::array();
    Json categoryDetail = Json::object();
};

class FakeFinanceReportsBackend
{
public:
    explicit FakeFinanceReportsBackend(FakeBackend &backend);

    FinanceReportsDataSet &data() { return m_data; }
    FakeBackend &backend() { return m_backend; }
    QList<FakeRequest> requestsTo(const QString &path) const { return m_backend.requestsTo(path); }
    // The report requests in the order they arrived, as "path?query" below the context path.
    QStringList requestTargets() const;

    static constexpr const char *kSnapshot = "/financial/analysis/snapshot";
    static constexpr const char *kDashboard = "/financial/statements/dashboard";
    static constexpr const char *kDetails = "/financial/statements/details/page";
    static constexpr const char *kParties = "/financial/statements/parties";
    static constexpr const char *kPlans = "/financial/budget/plan/list";
    static constexpr const char *kSummary = "/financial/budget/execution/summary";
    static constexpr const char *kTrend = "/financial/budget/execution/trend";
    static constexpr const char *kDetail = "/financial/budget/execution/detail";
    static constexpr const char *kAdjustments = "/financial/budget/adjustment/list";
    static constexpr const char *kCategoryDetail = "/financial/budget/execution/category-detail";

private:
    FakeBackend &m_backend;
    FinanceReportsDataSet m_data;
};

} // namespace kestrin::fakes
