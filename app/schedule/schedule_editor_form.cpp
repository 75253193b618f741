/*
 * Reads an event map into the editor's form, adjusts the form while the user edits, and checks it
 * before saving. initialScheduleForm is also what scheduleDetailShows uses to normalise a detail,
 * so a change to how a field is read here also changes how a lost save is judged.
 */
#include "app/schedule/schedule_editor_form.h"

#include "app/schedule/schedule_codes.h"
#include "app/ui/format/typed_number.h"

namespace kestrin::schedule {

namespace {

constexpr ScheduleMicros kOneHour = std::chrono::hours{1};

// Keeps the order of the list, one row per map, with the given reader converting each.
template <typename Row, typename Reader>
QList<Row> readRows(const Json &event, std::string_view key, Reader read)
{
    QList<Row> rows;
    for (const Json &item : scheduleMapList(event, key))
        rows.append(read(item));
    return rows;
}

}  // namespace

ScheduleEventForm initialScheduleForm(const Json &event, const QDateTime &baseDate)
{
    ScheduleEventForm form;
    // The start must be set before the end, whose fallback is computed from it. An empty map with
    // base date 2026-05-07 gives 09:00 to 10:00 on that day, whatever time the base date carries.
    form.start = readScheduleTime(scheduleText(event, "startTime"))
                     .value_or(ScheduleTime::local(baseDate.date(), QTime(9, 0)));
    form.end = readScheduleTime(scheduleText(event, "endTime")).value_or(form.start.plus(kOneHour));
    const Json &allDay = backend::jsonAt(event, "allDay");
    // Only a JSON true counts; a text "true" or a number 1 reads as not all-day. The type test
    // comes first so that get is called on booleans only.
    form.allDay = allDay.is_boolean() && allDay.get<bool>();
    form.visibility = readScheduleVisibility(backend::jsonAt(event, "visibility"));
    form.title = scheduleText(event, "title");
    form.description = scheduleText(event, "description");
    form.location = scheduleText(event, "location");
    const QString colour = scheduleText(event, "color");
    form.color = colour.isEmpty() ? kScheduleDefaultColour : colour;
    form.participants = readRows<ScheduleParticipantInput>(event, "participants", readParticipantRow);
    form.reminders = readRows<ScheduleReminderRow>(event, "reminders", readReminderRow);
    form.relations = readRows<ScheduleRelationRow>(event, "relations", readRelationRow);
    return form;
}

void setScheduleStart(ScheduleEventForm &form, const ScheduleTime &start)
{
    form.start = start;
    // An end equal to the start is moved too: start 14:00 with end 14:00 gives 15:00. An end still
    // later stays where it is, so the event's length is not preserved.
    if (!scheduleTimeBefore(start, form.end))
        form.end = start.plus(kOneHour);
}

ScheduleTime pickedScheduleTime(const ScheduleTime &current, QDate date, std::optional<QTime> timeOfDay)
{
    // Rebuilt from hour and minute alone, which drops any seconds: 14:30:45 becomes 14:30:00.
    const QTime time = timeOfDay ? QTime(timeOfDay->hour(), timeOfDay->minute()) : QTime(current.hour(), current.minute());
    // The pickers show a zoned time in its UTC fields: the pick is read in the same fields.
    ScheduleTime picked = ScheduleTime::local(date, time);
    // Only the flag is carried over, with no conversion: picking 08:15 for a value held in UTC
    // gives 08:15 UTC. Without this line the same digits would mean local time.
    picked.utc = current.utc;
    return picked;
}

ScheduleReminderRow newReminderRow(const ScheduleEventForm &form)
{
    ScheduleReminderRow row;
    // A copy of the start as it is now; setScheduleStart does not move existing reminders along.
    row.remindAt = form.start;
    return row;
}

std::optional<ScheduleFormProblem> checkScheduleForm(const ScheduleEventForm &form)
{
    if (form.title.trimmed().isEmpty())
        return ScheduleFormProblem{QStringLiteral("请输入日程标题"), true};
    // The end must be strictly later, the same comparison by which setScheduleStart moves it, so
    // this catches an end that was set too early afterwards.
    if (!scheduleTimeBefore(form.start, form.end))
        return ScheduleFormProblem{QStringLiteral("结束时间必须晚于开始时间")};
    for (qsizetype i = 0; i < form.participants.size(); ++i) {
        const ScheduleParticipantInput &row = form.participants[i];
        // A participant needs both a user id of at least 1 and a name that is not blank; a typed
        // name without an id does not pass.
        if (!row.userId || *row.userId < 1 || row.name.trimmed().isEmpty())
            return ScheduleFormProblem{QStringLiteral("请选择第 %1 位参与人").arg(i + 1)};
    }
    for (qsizetype i = 0; i < form.reminders.size(); ++i)
        if (!form.reminders[i].remindAt)
            return ScheduleFormProblem{QStringLiteral("请选择第 %1 条提醒时间").arg(i + 1)};
    // Within one relation the title is tested before the id, so a row with both wrong reports its
    // title first.
    for (qsizetype i = 0; i < form.relations.size(); ++i) {
        if (form.relations[i].relationTitle.trimmed().isEmpty())
            return ScheduleFormProblem{QStringLiteral("请输入第 %1 条业务关联标题").arg(i + 1)};
        // An id that does not read is never sent as none in its place.
        const QString idProblem = ui::readNumberField(form.relations[i].relationId, ui::NumberKind::integer, ui::NumberSign::nonNegative).problem;
        if (!idProblem.isEmpty())
            return ScheduleFormProblem{QStringLiteral("第 %1 条业务关联ID：").arg(i + 1) + idProblem};
    }
    return std::nullopt;
}

}  // namespace kestrin::schedule
