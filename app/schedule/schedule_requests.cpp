/*
 * Sends the schedule's requests to the backend. Writes go out through putChange, postChange and
 * deleteChange with a ChangeRequest that names the event, the kind of change, the action and the
 * owner; reads go through getJson. The coroutines take the client pointer by value, so it stays
 * held in the coroutine while a request is under way. The client is dereferenced without a test,
 * so callers must pass one that is not null.
 */
#include "app/schedule/schedule_requests.h"

#include "app/schedule/schedule_changes.h"
#include "app/schedule/schedule_records.h"
#include "app/ui/format/date_format.h"

namespace kestrin::schedule {

namespace {

// The action brings its own slash: 42 with "/cancel" gives "/app/schedule/42/cancel", and 42 alone
// gives "/app/schedule/42".
QString eventPath(qint64 id, const QString &action = QString())
{
    return QStringLiteral("/app/schedule/") + QString::number(id) + action;
}

const QString kMineOnly = QStringLiteral("mineOnly");
const QString kTrue = QStringLiteral("true");

// The key depends only on the id, so the update, move, cancel, complete and delete of one event
// share it and differ by kind and action.
backend::ChangeRequest eventChange(qint64 id, const QString &kind, const QString &action, const QObject *owner)
{
    backend::ChangeRequest change{{scheduleChangeKey(id)}, action, owner};
    change.kind = kind;
    return change;
}

}  // namespace

QCoro::Task<> saveScheduleEvent(ApiClientPtr client, std::optional<qint64> id, Json body, const QObject *owner)
{
    if (id) {
        co_await backend::putChange(*client, eventChange(*id, kScheduleUpdateKind, kScheduleSaveAction, owner), eventPath(*id), std::move(body));
    } else {
        // A new event has no id yet, so its key is derived from the body. The key and the list
        // must both be taken before the body is moved into postChange below.
        backend::ChangeRequest change{{scheduleCreateKey(body)}, kScheduleSaveAction, owner};
        change.kind = kScheduleCreateKind;
        change.listedIn = scheduleCreatedList(body);
        co_await backend::postChange(*client, std::move(change), QStringLiteral("/app/schedule"), {}, std::move(body));
    }
}

QCoro::Task<Json> fetchScheduleDetail(ApiClientPtr client, qint64 id)
{
    const Json reply = co_await backend::getJson(*client, eventPath(id));
    // Returns a map in every case: a "data" that is missing or no object gives an empty one.
    co_return asScheduleJsonMap(backend::jsonAt(reply, "data"));
}

QCoro::Task<> deleteScheduleEvent(ApiClientPtr client, qint64 id, const QObject *owner)
{
    co_await backend::deleteChange(*client, eventChange(id, kScheduleDeleteKind, kScheduleDeleteAction, owner), eventPath(id));
}

QCoro::Task<> cancelScheduleEvent(ApiClientPtr client, qint64 id, const QObject *owner)
{
    co_await backend::postChange(*client, eventChange(id, kScheduleCancelKind, kScheduleCancelAction, owner), eventPath(id, QStringLiteral("/cancel")));
}

QCoro::Task<> completeScheduleEvent(ApiClientPtr client, qint64 id, const QObject *owner)
{
    co_await backend::postChange(*client, eventChange(id, kScheduleCompleteKind, kScheduleCompleteAction, owner),
                                 eventPath(id, QStringLiteral("/complete")));
}

QCoro::Task<> moveScheduleEvent(ApiClientPtr client, qint64 id, ScheduleTime start, ScheduleTime end, const QObject *owner)
{
    // Only the two times are sent, not the full body of scheduleWriteBody(). Their order is not
    // checked here.
    Json body = Json::object();
    body["startTime"] = backend::toJsonString(formatScheduleTime(start));
    body["endTime"] = backend::toJsonString(formatScheduleTime(end));
    co_await backend::postChange(*client, eventChange(id, kScheduleMoveKind, kScheduleMoveAction, owner), eventPath(id, QStringLiteral("/move")),
                                 {}, std::move(body));
}

QCoro::Task<QList<ui::SelectOption>> fetchParticipantOptions(ApiClientPtr client, QString keyword)
{
    backend::QueryMap query{{QStringLiteral("enable"), kTrue}};
    // A blank keyword leaves "account" out of the query altogether; "  li " is sent as "li".
    if (const QString account = keyword.trimmed(); !account.isEmpty())
        query.emplace_back(QStringLiteral("account"), account);
    const Json reply = co_await backend::getJson(*client, QStringLiteral("/userOrg"), std::move(query));
    co_return parseParticipantOptions(reply);
}

QCoro::Task<Json> fetchScheduleWeek(ApiClientPtr client, QDate weekStart)
{
    // The date is sent as given, so the caller must already have worked out the first day of the
    // week. The whole reply is returned, whereas fetchScheduleDetail() unwraps "data".
    co_return co_await backend::getJson(*client, QStringLiteral("/app/schedule/week"),
                                        {{QStringLiteral("startDate"), ui::formatDateYmd(weekStart)}, {kMineOnly, kTrue}});
}

QCoro::Task<Json> fetchScheduleMonth(ApiClientPtr client, int year, int month)
{
    co_return co_await backend::getJson(*client, QStringLiteral("/app/schedule/month"),
                                        {{QStringLiteral("year"), QString::number(year)},
                                         {QStringLiteral("month"), QString::number(month)},
                                         {kMineOnly, kTrue}});
}

QCoro::Task<Json> fetchScheduleDay(ApiClientPtr client, QDate day)
{
    co_return co_await backend::getJson(*client, QStringLiteral("/app/schedule/day"),
                                        {{QStringLiteral("date"), ui::formatDateYmd(day)}, {kMineOnly, kTrue}});
}

QCoro::Task<Json> fetchScheduleSummary(ApiClientPtr client)
{
    // Takes no parameters, not even the mineOnly flag that the week, month and day requests send.
    co_return co_await backend::getJson(*client, QStringLiteral("/app/workbench/schedule-summary"));
}

}  // namespace kestrin::schedule
