/*
 * Serves the finance report reads from one data set that tests fill through data(). Each handler
 * looks up its part when the request arrives, so changes made after construction are seen by later
 * requests. The handlers point back to this object, which must outlive their use.
 */
#include "fakes/fake_finance_reports_backend.h"

namespace kestrin::fakes {

FakeFinanceReportsBackend::FakeFinanceReportsBackend(FakeBackend &backend) : m_backend(backend)
{
    const auto serve = [this](const char *path, std::function<nlohmann::ordered_json(const FakeRequest &)> data) {
        // The handler keeps its own copy of the function, since the parameter is gone once serve
        // returns.
        m_backend.handle("GET", QString::fromLatin1(path), [data](const FakeRequest &request) {
            return FakeResponse::envelope(data(request));
        });
    };
    serve(kSnapshot, [this](const FakeRequest &) { return m_data.snapshot; });
    serve(kDashboard, [this](const FakeRequest &) { return m_data.dashboard; });
    serve(kDetails, [this](const FakeRequest &request) {
        // Rows are chosen by detailType alone and returned whole; an unknown type gives an empty
        // list.
        return m_data.detailRows.value(request.query.queryItemValue("detailType"), nlohmann::ordered_json::array());
    });
    serve(kParties, [this](const FakeRequest &) { return m_data.parties; });
    serve(kPlans, [this](const FakeRequest &request) {
        return m_data.plans.value(request.query.queryItemValue("year"), nlohmann::ordered_json::array());
    });
    serve(kSummary, [this](const FakeRequest &) { return m_data.summary; });
    serve(kTrend, [this](const FakeRequest &) { return m_data.trend; });
    serve(kDetail, [this](const FakeRequest &) { return m_data.detail; });
    serve(kAdjustments, [this](const FakeRequest &) { return m_data.adjustments; });
    serve(kCategoryDetail, [this](const FakeRequest &) { return m_data.categoryDetail; });
}

QStringList FakeFinanceReportsBackend::requestTargets() const
{
    const QString context = QString::fromLatin1(FakeBackend::kContextPath);
    QStringList targets;
    for (const FakeRequest &request : m_backend.requests()) {
        const QString target = QString::fromUtf8(request.rawTarget);
        // Keeps only report requests and cuts off the context path, leaving the query as it was
        // sent, such as "/financial/budget/plan/list?year=2026".
        if (target.startsWith(context + QStringLiteral("/financial/")))
            targets.append(target.mid(context.size()));
    }
    return targets;
}

} // namespace kestrin::fakes
