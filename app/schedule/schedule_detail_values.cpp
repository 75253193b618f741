/*
 * Builds the texts of the schedule detail from an event map in one pass, without requests or
 * state. Plain fields pass through scheduleText and get a fixed Chinese placeholder when empty,
 * coded fields become labels through labelOf, and each participant, reminder and relation becomes
 * one line joined by dots.
 */
#include "app/schedule/schedule_detail_values.h"

#include "app/schedule/schedule_codes.h"
#include "app/schedule/schedule_entry.h"
#include "app/schedule/schedule_records.h"
#include "app/ui/format/date_format.h"

namespace kestrin::schedule {

namespace {

QString orElse(const QString &text, const char *fallback) { return text.isEmpty() ? QString::fromUtf8(fallback) : text; }

QString labelOf(ScheduleEnum kind, const Json &map, std::string_view key)
{
    return scheduleLabel(kind, scheduleDisplayCode(backend::jsonAt(map, key)));
}

}  // namespace

ScheduleDetailValues scheduleDetailValues(const Json &data)
{
    ScheduleDetailValues values;
    values.title = orElse(scheduleText(data, "title"), "日程详情");
    // The two ends are formatted separately, so an event without an end still shows its start,
    // followed by "至 -".
    values.time = formatScheduleDateTime(scheduleText(data, "startTime")) + QStringLiteral(" 至 ") +
                  formatScheduleDateTime(scheduleText(data, "endTime"));
    values.statusLabel = labelOf(ScheduleEnum::status, data, "status");
    const std::optional<qint64> status = scheduleStatusInteger(backend::jsonAt(data, "status"));
    // The label above comes from the status map's name or value, this flag from its integer code.
    // 3 and 4 are the numbers of COMPLETED and CANCELLED in the code table and must follow it.
    values.active = !status || (*status != 3 && *status != 4);
    const std::optional<ScheduleTime> start = readScheduleTime(scheduleText(data, "startTime"));
    values.currentDate = start ? QStringLiteral("当前日期：") + ui::formatDateYmd(start->date()) : QStringLiteral("当前日期未知");
    values.colour = scheduleDisplayColour(scheduleText(data, "color"));
    values.location = orElse(scheduleText(data, "location"), "未填写地点");
    values.visibility = labelOf(ScheduleEnum::visibility, data, "visibility");
    values.owner = orElse(scheduleText(data, "ownerUserName"), "未识别负责人");
    values.description = orElse(scheduleText(data, "description"), "暂无说明");
    const QString dot = QStringLiteral(" · ");
    // A participant line has three parts in a fixed order; a missing name becomes "未命名" so that
    // role and response keep their places, as in "未命名 · 参与人 · 待响应".
    for (const Json &item : scheduleMapList(data, "participants"))
        values.participants.append(orElse(scheduleText(item, "userName"), "未命名") + dot +
                                   labelOf(ScheduleEnum::participantRole, item, "roleCode") + dot +
                                   labelOf(ScheduleEnum::responseStatus, item, "responseStatus"));
    for (const Json &item : scheduleMapList(data, "reminders"))
        values.reminders.append(labelOf(ScheduleEnum::reminderType, item, "reminderType") + dot +
                                formatScheduleDateTime(scheduleText(item, "remindAt")) + dot +
                                labelOf(ScheduleEnum::reminderStatus, item, "remindStatus"));
    for (const Json &item : scheduleMapList(data, "relations")) {
        QString line = labelOf(ScheduleEnum::relationType, item, "relationType");
        // Number and title are optional, and each brings its own separator only when filled: a
        // contract with just a title reads "合同 · " and the title, with no gap for the number.
        for (const char *key : {"relationNo", "relationTitle"})
            if (const QString text = scheduleText(item, key); !text.isEmpty())
                line += dot + text;
        values.relations.append(line);
    }
    return values;
}

}  // namespace kestrin::schedule
