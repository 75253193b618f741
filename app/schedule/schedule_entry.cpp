/*
 * Turns backend event items into entries whose texts are ready to show, and formats schedule times
 * for display. parseScheduleEntry settles the placeholders for title, time and summary once, so
 * code that shows an entry does not repeat them. scheduleEntryRowKey and scheduleEntrySecondLine
 * then work on entries alone, whether parsed or taken from the samples.
 */
#include "app/schedule/schedule_entry.h"

#include "app/schedule/schedule_codes.h"
#include "app/schedule/schedule_records.h"
#include "app/schedule/schedule_time.h"
#include "app/ui/format/date_format.h"

namespace kestrin::schedule {

namespace {

// Pads both numbers to two digits, so 9 hours and 5 minutes give "09:05"; seconds are not shown.
QString clockText(const ScheduleTime &time)
{
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString formatScheduleTimeRange(const std::optional<ScheduleTime> &start, const std::optional<ScheduleTime> &end)
{
    // Without a start the end is not shown either, even if it reads; without an end only the
    // start's clock time appears.
    if (!start)
        return QStringLiteral("--:--");
    if (!end)
        return clockText(*start);
    return clockText(*start) + QStringLiteral(" - ") + clockText(*end);
}

// Empty parts are left out before joining, so no separator stands at an edge or twice in a row.
QString joinFilled(const QStringList &parts)
{
    QStringList filled;
    for (const QString &part : parts)
        if (!part.isEmpty())
            filled.append(part);
    return filled.join(QStringLiteral(" · "));
}

}  // namespace

ScheduleEntry parseScheduleEntry(const backend::Json &item, QDate fallbackDay)
{
    const std::optional<ScheduleTime> start = readScheduleTime(scheduleText(item, "startTime"));
    const std::optional<ScheduleTime> end = readScheduleTime(scheduleText(item, "endTime"));
    const backend::Json &allDayValue = backend::jsonAt(item, "allDay");
    const bool allDay = allDayValue.is_boolean() && allDayValue.get<bool>();
    const QString owner = scheduleText(item, "ownerUserName");
    const QString location = scheduleText(item, "location");
    const QString description = scheduleText(item, "description");
    const QString sourceLabel = scheduleLabel(ScheduleEnum::sourceType, scheduleText(item, "sourceType"));
    // The owner's prefix is added only when there is an owner; otherwise the bare prefix would
    // count as filled and stay in the line. A source type outside the table has an empty label and
    // drops out the same way.
    const QString summary =
        joinFilled({location, owner.isEmpty() ? QString() : QStringLiteral("负责人：") + owner, sourceLabel, description});
    const QString title = scheduleText(item, "title");

    ScheduleEntry entry;
    entry.id = scheduleEventId(item).value_or(0);
    // The item's own start decides its day, and the fallback serves only an item whose start does
    // not read. An item listed for May 8 that began on May 7 therefore carries the key of May 7.
    entry.dateKey = ui::formatDateYmd(start ? start->date() : fallbackDay);
    // All-day wins over times that are present: an all-day item from 09:00 to 18:00 shows "全天".
    entry.timeText = allDay ? QStringLiteral("全天") : formatScheduleTimeRange(start, end);
    entry.title = title.isEmpty() ? QStringLiteral("日程安排") : title;
    entry.summary = summary.isEmpty() ? QStringLiteral("暂无补充说明") : summary;
    // Like the summary but without the owner and without a placeholder, so it may be empty;
    // scheduleEntrySecondLine relies on that to fall back.
    entry.detailLine = joinFilled({location, sourceLabel, description});
    return entry;
}

QString scheduleEntryRowKey(const ScheduleEntry &entry)
{
    // An entry without an id, such as a sample, is keyed by its content: "2026-05-07-09:30-销售例会".
    // Two such entries with the same day, time and title would share a key.
    if (entry.id)
        return QString::number(*entry.id);
    return entry.dateKey + QLatin1Char('-') + entry.timeText + QLatin1Char('-') + entry.title;
}

QString scheduleEntrySecondLine(const ScheduleEntry &entry)
{
    // A missing and an empty detail line are treated alike. An event with only an owner has an
    // empty one, so its second line is the summary naming that owner.
    return entry.detailLine && !entry.detailLine->isEmpty() ? *entry.detailLine : entry.summary;
}

const QList<ScheduleEntry> &scheduleSampleEntries()
{
    // The samples have fixed dates, no id and no detail line, so their second line is the summary.
    // The list is built once and lives until the program ends, so the returned reference stays
    // valid.
    static const QList<ScheduleEntry> samples{
        {std::nullopt, QStringLiteral("2026-05-07"), QStringLiteral("09:30"), QStringLiteral("销售例会"),
         QStringLiteral("会议室A · 客户推进、合同签约和本周回款目标复盘"), std::nullopt},
        {std::nullopt, QStringLiteral("2026-05-07"), QStringLiteral("14:00"), QStringLiteral("预算复盘"),
         QStringLiteral("财务会议 · 预算执行率、超预算预警和付款风险复盘"), std::nullopt},
        {std::nullopt, QStringLiteral("2026-05-07"), QStringLiteral("17:30"), QStringLiteral("AI 助手评审"),
         QStringLiteral("产品组 · AI 查询、执行确认链路和 IM 协同入口评审"), std::nullopt},
        {std::nullopt, QStringLiteral("2026-05-08"), QStringLiteral("10:00"), QStringLiteral("客户回访"),
         QStringLiteral("线上会议 · 跟进 青岚精密制造有限公司交付进度"), std::nullopt},
        {std::nullopt, QStringLiteral("2026-05-09"), QStringLiteral("15:00"), QStringLiteral("合同评审"),
         QStringLiteral("法务会议室 · 审阅 CT-2026-019 合同条款"), std::nullopt},
    };
    return samples;
}

QString formatScheduleDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("-");
    const std::optional<ScheduleTime> time = readScheduleTime(trimmed);
    // Text that does not read as a time is shown trimmed rather than hidden, so the "-" above
    // stands only for blank input.
    if (!time)
        return trimmed;
    return ui::formatDateYmd(time->date()) + QLatin1Char(' ') + clockText(*time);
}

}  // namespace kestrin::schedule
