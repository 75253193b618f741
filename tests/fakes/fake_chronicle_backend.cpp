/*
 * Plays the chronicle backend from a list of moments and a few settable answers. Most handlers end
 * in answer(), which uses a call name to look up the failure and the delay, while page() first
 * filters and cuts the moments. Saves and deletes are acknowledged without changing the moments,
 * so a test that expects a changed list must call setMoments() itself. What was sent is read back
 * from the server's log by savedBodies().
 */
#include "fakes/fake_chronicle_backend.h"

#include <QRegularExpression>
#include <QSet>

namespace kestrin::fakes {

namespace {

// Takes the first ten characters, so "2026-05-08 21:07:33" gives "2026-05-08"; a missing or
// non-text occurredAt gives an empty string.
QString dayOf(const nlohmann::ordered_json &moment)
{
    const auto it = moment.find("occurredAt");
    return it != moment.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).left(10) : QString();
}

}  // namespace

FakeChronicleBackend::FakeChronicleBackend(FakeBackend &server) : m_server(server)
{
    m_server.handle("GET", QStringLiteral("/biz/tessel/overview"),
                    [this](const FakeRequest &) { return answer(QStringLiteral("overview"), overview()); });
    m_server.handle("GET", QStringLiteral("/biz/tessel/moments"), [this](const FakeRequest &request) { return page(request); });
    m_server.handle("GET", QStringLiteral("/biz/tessel/random"),
                    [this](const FakeRequest &) { return answer(QStringLiteral("random"), m_random.value_or(Json())); });
    m_server.handle("GET", QStringLiteral("/biz/tessel/calendar"),
                    [this](const FakeRequest &) { return answer(QStringLiteral("calendar"), m_calendar); });
    // Create and update share the name "save", so one failure or delay covers both.
    m_server.handle("POST", QStringLiteral("/biz/tessel/moments"),
                    [this](const FakeRequest &) { return answer(QStringLiteral("save"), Json()); });
    m_server.handle("PUT", QStringLiteral("/biz/tessel/moments/*"),
                    [this](const FakeRequest &) { return answer(QStringLiteral("save"), Json()); });
    m_server.handle("DELETE", QStringLiteral("/biz/tessel/moments/*"),
                    [this](const FakeRequest &) { return answer(QStringLiteral("delete"), Json()); });
    m_server.handle("POST", QStringLiteral("/biz/tessel/location/resolve"), [this](const FakeRequest &) {
        // Without an address the answer is still a normal envelope, but success is false and
        // displayAddress is absent.
        Json data{{"success", m_address.has_value()}};
        if (m_address)
            data["displayAddress"] = m_address->toStdString();
        return answer(QStringLiteral("resolve"), data);
    });
    m_server.handle("POST", QStringLiteral("/biz/tessel/weather/current"), [this](const FakeRequest &) {
        return answer(QStringLiteral("weather"),
                      m_weather.value_or(Json{{"success", true}, {"category", "sunny"}, {"displayText", "晴 26°C"}}));
    });
    m_server.handle("POST", QStringLiteral("/file/upload/account"), [this](const FakeRequest &request) {
        // Counted before the failure check, so a failed upload uses up its number: after
        // failUpload(2) the third upload gets id 903. Counting starts at 1, so the initial failing
        // number 0 matches no upload.
        ++m_uploads;
        // This return bypasses answer(), so the delay set for "upload" does not apply here.
        if (m_uploads == m_failingUpload)
            return FakeResponse::json(Json{{"code", 500}, {"msg", m_uploadFailure.toStdString()}});
        static const QRegularExpression fileName(QStringLiteral("filename=\"([^\"]*)\""));
        const auto match = fileName.match(QString::fromUtf8(request.body));
        return answer(QStringLiteral("upload"),
                      Json{{"id", 900 + m_uploads},
                           {"url", "http://127.0.0.1:1/" + std::to_string(m_uploads) + ".jpg"},
                           {"originName", match.hasMatch() ? match.captured(1).toStdString() : ""}});
    });
}

// Titles and contents carry the id, not the position: count 3 from firstId 10 gives 10, 11 and 12.
// The moments share one time of day and come in rising id order.
QList<FakeChronicleBackend::Json> FakeChronicleBackend::numberedMoments(int count, int firstId, const QString &day)
{
    QList<Json> moments;
    for (int i = 0; i < count; ++i) {
        const int id = firstId + i;
        moments.append(Json{{"id", id},
                            {"title", "片刻 " + std::to_string(id)},
                            {"content", "第 " + std::to_string(id) + " 条记录"},
                            {"mood", "平静"},
                            {"tags", Json::array({"日常"})},
                            {"photos", Json::array()},
                            {"occurredAt", (day + QStringLiteral(" 21:07:33")).toStdString()}});
    }
    return moments;
}

// A failure replaces the data but keeps the delay, so slow failures can be tested. The extra delay
// is added to the one set for the call.
FakeResponse FakeChronicleBackend::answer(const QString &call, const Json &data, int extraDelayMs) const
{
    FakeResponse response = m_failures.contains(call)
                                ? FakeResponse::json(Json{{"code", 500}, {"msg", m_failures.value(call).toStdString()}})
                                : FakeResponse::envelope(data);
    response.delayMs = m_delays.value(call) + extraDelayMs;
    return response;
}

FakeChronicleBackend::Json FakeChronicleBackend::overview() const
{
    QSet<QString> days;
    int today = 0;
    for (const Json &moment : m_moments) {
        days.insert(dayOf(moment));
        // Today is a fixed date, equal to the default day of numberedMoments(), so the count does
        // not depend on the clock.
        if (dayOf(moment) == QStringLiteral("2026-05-08"))
            ++today;
    }
    Json tags = Json::array();
    for (const QString &tag : m_suggestedTags)
        tags.push_back(tag.toStdString());
    // recordedDayCount is sent as text while the other counts are numbers.
    Json data{{"totalCount", m_moments.size()},
              {"recordedDayCount", std::to_string(days.size())},
              {"todayCount", today},
              {"suggestedTags", tags}};
    if (m_random)
        data["randomMoment"] = *m_random;
    return data;
}

FakeResponse FakeChronicleBackend::page(const FakeRequest &request) const
{
    const int number = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt();
    const int size = request.query.queryItemValue(QStringLiteral("pageSize")).toInt();
    const QString day = request.query.queryItemValue(QStringLiteral("date"));
    QList<Json> matching;
    for (const Json &moment : m_moments) {
        if (day.isEmpty() || dayOf(moment) == day)
            matching.append(moment);
    }
    Json rows = Json::array();
    // With 5 matches and size 3, page 1 starts at 3 and holds the last two; page 2 starts past the
    // end and is empty. The total below counts the matches before this cut.
    for (const Json &moment : matching.mid(qsizetype(number) * size, size))
        rows.push_back(moment);
    Json data{{"data", rows}};
    if (!m_omitTotal)
        data["total"] = matching.size();
    if (!m_omitPageNumber)
        data["pageNumber"] = number;
    // The function may be unset, and calling an empty std::function would throw.
    return answer(QStringLiteral("moments"), data, m_pageDelay ? m_pageDelay(request) : 0);
}

QList<FakeChronicleBackend::Json> FakeChronicleBackend::savedBodies() const
{
    QList<Json> bodies;
    for (const FakeRequest &request : m_server.requests()) {
        // Matching part of the path takes in both the create path and the update path with its id.
        // Deletes are left out by method, and saves that were answered with a failure are
        // included.
        if ((request.method == "POST" || request.method == "PUT") && request.path.contains(QStringLiteral("/biz/tessel/moments")))
            bodies.append(request.json());
    }
    return bodies;
}

}  // namespace kestrin::fakes
