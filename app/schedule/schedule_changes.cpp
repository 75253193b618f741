/*
 * Decides whether a schedule change whose answer was lost reached the backend, and builds the
 * ledger keys and the day-list description that this needs. checkHeldScheduleChange takes the held
 * entry and picks a route by its kind: a create is searched for in the day list of its start, a
 * delete is judged by the event's absence from a day list, and other kinds by the event's detail.
 * The helpers answer true, false or nothing, and only a definite answer settles the entry. Sent
 * bodies and details are compared after both have the write body's shape, not as raw replies.
 */
#include "app/schedule/schedule_changes.h"

#include "app/schedule/schedule_codes.h"
#include "app/schedule/schedule_editor_form.h"
#include "app/schedule/schedule_records.h"
#include "app/schedule/schedule_requests.h"
#include "app/backend/written_reader.h"
#include "app/ui/format/date_format.h"

namespace kestrin::schedule {

namespace {

const QString kEventKeyKind = QStringLiteral("schedule");
const QString kCreateKeyKind = QStringLiteral("schedule-new");

// These equal the integers of COMPLETED and CANCELLED in the code table of schedule_codes.cpp and
// are compared with the "code" of a status map, so the two places must change together.
constexpr qint64 kCompletedStatus = 3;
constexpr qint64 kCancelledStatus = 4;

QString sentText(const Json &body, std::string_view field)
{
    return scheduleText(asScheduleJsonMap(body), field);
}

QList<Json> dayItems(const Json &dayReply)
{
    return scheduleMapList(asScheduleJsonMap(backend::jsonAt(dayReply, "data")), "items");
}

// Only events of the same title and start can be it; each is compared whole through its detail.
QCoro::Task<bool> dayItemShowsCreate(ApiClientPtr client, Json sent, Json item)
{
    const std::optional<qint64> id = scheduleEventId(item);
    const std::optional<ScheduleTime> start = readScheduleTime(sentText(sent, "startTime"));
    const std::optional<ScheduleTime> itemStart = readScheduleTime(scheduleText(item, "startTime"));
    // Both starts are read and formatted again before they are compared, so two spellings of one
    // time still match. The detail is fetched only after title and start agree, which spares a
    // request for each unrelated event of the day.
    if (!id || !start || scheduleText(item, "title") != sentText(sent, "title") || !itemStart
        || formatScheduleTime(*itemStart) != formatScheduleTime(*start))
        co_return false;
    co_return scheduleDetailShows(sent, co_await fetchScheduleDetail(client, *id));
}

// Written, not written, or nothing when the day list cannot tell (a read failed, or an event of the
// same content was there before and nothing says it was not there before the send).
QCoro::Task<std::optional<bool>> dayListShowsCreate(ApiClientPtr client, Json sent, std::optional<QSet<QString>> listedBefore)
{
    const std::optional<backend::CreatedList> list = scheduleCreatedList(sent);
    if (!list)
        co_return false;
    // Client and body are captured by value and passed on as copies, because each row's check is a
    // coroutine that may suspend and must not depend on a caller's variables.
    const backend::RowShowsSent shows = [client, sent](Json item) { return dayItemShowsCreate(client, sent, std::move(item)); };
    const backend::CreateReadOutcome outcome = co_await backend::readWhetherCreated(client, *list, shows, std::move(listedBefore));
    if (outcome.finding == backend::CreateFinding::undecided)
        co_return std::nullopt;
    co_return outcome.finding == backend::CreateFinding::written;
}

QCoro::Task<std::optional<bool>> eventShowsChange(ApiClientPtr client, qint64 id, backend::ChangeEntry entry,
                                                  std::optional<QDate> day)
{
    if (entry.kind == kScheduleDeleteKind) {
        if (day) {
            // An item without a readable id never equals id, so it cannot be taken for the event
            // that was to be deleted.
            for (const Json &item : dayItems(co_await fetchScheduleDay(client, *day)))
                if (scheduleEventId(item) == id)
                    co_return false;
            co_return true;
        }
        // Without its day only an event still there decides: it was not deleted.
        const Json detail = co_await fetchScheduleDetail(client, id);
        co_return detail.empty() ? std::nullopt : std::optional(false);
    }
    const Json detail = co_await fetchScheduleDetail(client, id);
    if (detail.empty())
        co_return std::nullopt;
    // Completing and cancelling are judged by the resulting status alone: for a completion, code 3
    // in the detail means written, while code 4 or no status integer means not written.
    if (entry.kind == kScheduleCompleteKind || entry.kind == kScheduleCancelKind) {
        const qint64 wanted = entry.kind == kScheduleCompleteKind ? kCompletedStatus : kCancelledStatus;
        co_return scheduleStatusInteger(backend::jsonAt(detail, "status")) == wanted;
    }
    co_return entry.sent && scheduleDetailShows(*entry.sent, detail);
}

}  // namespace

QString scheduleChangeKey(qint64 id)
{
    // Event 42 gets the key "schedule:42". checkHeldScheduleChange cuts the id out of this text
    // again, so the kind and the single separator must keep their lengths in step with it.
    return backend::changeKey(kEventKeyKind, QString::number(id));
}

QString scheduleCreateKey(const Json &body)
{
    return backend::changeKey(kCreateKeyKind, sentText(body, "startTime") + QLatin1Char(' ') + sentText(body, "title"));
}

std::optional<backend::CreatedList> scheduleCreatedList(const Json &body)
{
    const std::optional<ScheduleTime> start = readScheduleTime(sentText(body, "startTime"));
    if (!start)
        return std::nullopt;
    backend::CreatedList list;
    list.path = QStringLiteral("/app/schedule/day");
    list.query = {{QStringLiteral("date"), ui::formatDateYmd(start->date())}, {QStringLiteral("mineOnly"), QStringLiteral("true")}};
    list.paged = false;
    list.rowsOf = [](const Json &reply) { return dayItems(reply); };
    // A row without a readable id yields an empty text here, not a made-up number.
    list.idOf = [](const Json &item) {
        const std::optional<qint64> id = scheduleEventId(item);
        return id ? QString::number(*id) : QString();
    };
    return list;
}

bool scheduleDetailShows(const Json &sent, const Json &detail)
{
    // The base date only stands in for a start the detail lacks; such a detail shows no time sent.
    const ScheduleEventForm read = initialScheduleForm(asScheduleJsonMap(detail), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // The raw detail is tested because the form no longer shows the gap: a missing start would
    // have become 2000-01-01 09:00 there.
    if (scheduleText(asScheduleJsonMap(detail), "startTime").isEmpty())
        return false;
    return backend::recordShows(sent, scheduleWriteBody(read));
}

QCoro::Task<std::optional<HeldCheck>> checkHeldScheduleChange(ApiClientPtr client, QString key, std::optional<QDate> day)
{
    // Holding the shared pointer keeps the ledger alive while the reads below are suspended.
    const std::shared_ptr<backend::ChangeLedger> ledger = client->changes();
    const backend::ChangeEntry *found = ledger->entryFor(key);
    if (!found || found->status != backend::ChangeStatus::outcomeUnknown)
        co_return std::nullopt;
    // Copied before the first co_await, since the ledger may change during the reads and leave the
    // found pointer dangling.
    const backend::ChangeEntry entry = *found;
    // Taken before any request goes out and handed to settle, so the ledger can order this read
    // against its changes. Taken after the reads, it would make them look newer than they are.
    const quint64 begunAt = ledger->readBegins();
    std::optional<bool> written;
    try {
        if (entry.kind == kScheduleCreateKind) {
            if (entry.sent)
                written = co_await dayListShowsCreate(client, *entry.sent, entry.listedBefore);
        } else {
            bool numeric = false;
            // The kind "schedule" has 8 characters and the separator one, so "schedule:42" is cut
            // at 9 and leaves "42". A rest that is no number leaves written empty, and the entry
            // stays.
            const qint64 id = key.mid(kEventKeyKind.size() + 1).toLongLong(&numeric);
            if (numeric)
                written = co_await eventShowsChange(client, id, entry, day);
        }
    } catch (...) {
        // A failed read proves nothing about the change, so the entry stays held and a later check
        // can try again.
        co_return std::nullopt;
    }
    if (!written)
        co_return std::nullopt;
    // Both definite answers settle the entry; the caller learns from the result which of the two
    // it was.
    ledger->settle(key, begunAt);
    co_return *written ? HeldCheck::written : HeldCheck::notWritten;
}

}  // namespace kestrin::schedule
