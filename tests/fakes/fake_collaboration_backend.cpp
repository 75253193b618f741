/*
 * Serves six page endpoints from records stored per endpoint. A request passes its query to
 * page(), which keeps the records that matchesFilters() accepts and cuts one page out of them; the
 * handler then adds the delay. Tests can also call page() directly to get the expected reply
 * without a request or a delay.
 */
#include "fakes/fake_collaboration_backend.h"

namespace kestrin::fakes {

namespace {

// Makes record values comparable with query text: the number 12 becomes "12", true becomes "true"
// and null becomes empty.
QString valueText(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).trimmed();
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump());
}

bool matchesFilters(const nlohmann::ordered_json &record, const QUrlQuery &query)
{
    static const QStringList passive = {"pageNumber", "pageSize", "direction", "coreBusinessOnly"};
    // Decoding fully lets percent-encoded text equal the plain text in the record.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (passive.contains(key))
            continue;
        const std::string name = key.toStdString();
        // The key is checked first because at() throws when it is missing.
        if (!record.is_object() || !record.contains(name) || valueText(record.at(name)) != value)
            return false;
    }
    return true;
}

}  // namespace

// The order matters: the named path getters pick their entry by position.
const QStringList &FakeCollaborationBackend::endpoints()
{
    static const QStringList paths = {"/biz/receivable-plan/page", "/biz/collaboration/acceptance/page",
                                      "/biz/collaboration/invoice-apply/page", "/biz/collaboration/sales-outbound/page",
                                      "/biz/collaboration/receipt-record/page", "/biz/collaboration/approval/page"};
    return paths;
}

FakeCollaborationBackend::FakeCollaborationBackend(FakeBackend &server) : m_server(server)
{
    for (const QString &endpoint : endpoints())
        m_server.handle("GET", endpoint, [this, endpoint](const FakeRequest &request) {
            FakeResponse response = FakeResponse::json(page(endpoint, request.query));
            response.delayMs = m_delays.value(endpoint);
            return response;
        });
}

void FakeCollaborationBackend::setRecords(const QString &endpoint, QList<Json> records) { m_records[endpoint] = std::move(records); }

void FakeCollaborationBackend::setDelayMsForAll(int delayMs)
{
    for (const QString &endpoint : endpoints())
        m_delays[endpoint] = delayMs;
}

FakeCollaborationBackend::Json FakeCollaborationBackend::page(const QString &endpoint, const QUrlQuery &query) const
{
    QList<Json> matching;
    for (const Json &record : m_records.value(endpoint))
        if (matchesFilters(record, query))
            matching.append(record);
    const int number = std::max(0, query.queryItemValue("pageNumber").toInt());
    const int size = std::max(1, query.queryItemValue("pageSize").toInt());
    Json data = Json::array();
    // With 5 matches, page 1 of size 2 holds indexes 2 and 3, while total stays 5.
    for (qsizetype i = qsizetype(number) * size; i < matching.size() && i < qsizetype(number + 1) * size; ++i)
        data.push_back(matching[i]);
    return Json{{"code", 0}, {"msg", "ok"}, {"total", matching.size()}, {"data", data}};
}

} // namespace kestrin::fakes
