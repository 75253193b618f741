#pragma once
// The schedule endpoints of the company backend on a FakeBackend: the calendar's week, month, day
// and summary replies, one event by id, the changes (create, update, delete, cancel, complete,
// move; kept in the log, optionally failing or slow) and the "/userOrg" member tree. Any route can
// be answered by a test's own responder instead (a reply per request, delayed or withheld).

#include "fakes/fake_http_server.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace kestrin::fakes {

class FakeScheduleBackend
{
public:
    using Json = nlohmann::ordered_json;
    using Responder = std::function<FakeResponse(const FakeRequest &)>;

    explicit FakeScheduleBackend(FakeBackend &backend);

    // "days" of the week and month replies.
    void setRangeDays(Json days) { m_rangeDays = std::move(days); }
    // "items" of the day reply for a date key ("2026-05-07"); other days answer no items.
    void setDayItems(const QString &dateKey, Json items) { m_dayItems[dateKey] = std::move(items); }
    // "data" of the summary reply.
    void setSummary(Json data) { m_summary = std::move(data); }
    // "data" of GET /app/schedule/<id>; an unknown id answers code 500 "日程不存在".
    void setEvent(qint64 id, Json data) { m_events[id] = std::move(data); }
    // Answers these routes with the responder instead: "week", "month", "day", "summary",
    // "detail", "change" or "members".
    void respondWith(const QString &route, Responder responder) { m_responders[route] = std::move(responder); }
    void failChanges(QString message) { m_changeFailure = std::move(message); }
    void setChangeDelayMs(int ms) { m_changeDelayMs = ms; }
    // "data" of GET /userOrg.
    void setMembers(Json tree) { m_members = std::move(tree); }

    // Every POST, PUT and DELETE under /app/schedule, in order.
    QList<FakeRequest> changes() const;
    QList<FakeRequest> requestsTo(const QString &path) const { return m_backend.requestsTo(path); }
    QList<FakeRequest> requests() const { return m_backend.requests(); }

    static FakeResponse failure(const QString &message) { return FakeResponse::envelope(nullptr, 500, message); }

private:
    FakeResponse answer(const QString &route, const FakeRequest &request, const std::function<FakeResponse()> &fallback) const;
    FakeResponse get(const FakeRequest &request) const;

    FakeBackend &m_backend;
    Json m_rangeDays = Json::array();
    QMap<QString, Json> m_dayItems;
    Json m_summary = Json::object();
    QMap<qint64, Json> m_events;
    QMap<QString, Responder> m_responders;
    std::optional<QString> m_changeFailure;
    int m_changeDelayMs = 0;
    Json m_members = Json::array();
};

}  // namespace kestrin::fakes
