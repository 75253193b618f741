/*
 * Pure date arithmetic and text building for the calendar, plus the reading of per-day counts from
 * a reply. Nothing here keeps state, so results depend on the arguments alone.
 */
#include "app/schedule/schedule_calendar_rules.h"

#include "app/schedule/schedule_codes.h"
#include "app/schedule/schedule_records.h"

namespace kestrin::schedule {

// dayOfWeek runs from 1 for Monday to 7 for Sunday: Thursday 7 May 2026 is day 4, so it goes back
// 3 days to 4 May.
QDate scheduleWeekStart(QDate day) { return day.addDays(-(day.dayOfWeek() - 1)); }

// 1 May 2026 is a Friday, so that month's grid starts on Monday 27 April.
QDate scheduleMonthGridStart(QDate day) { return scheduleWeekStart(QDate(day.year(), day.month(), 1)); }

QDate shiftScheduleDay(QDate selected, bool monthMode, int delta)
{
    if (!monthMode)
        return selected.addDays(7 * delta);
    return QDate(selected.year(), selected.month(), 1).addMonths(delta);
}

QMap<QString, int> readScheduleCounts(const backend::Json &reply)
{
    QMap<QString, int> counts;
    const Json data = asScheduleJsonMap(backend::jsonAt(reply, "data"));
    for (const Json &day : scheduleMapList(data, "days")) {
        const std::optional<qint64> total = scheduleInteger(backend::jsonAt(day, "totalCount"));
        counts.insert(scheduleText(day, "date"), backend::intIfFits(total).value_or(0));
    }
    return counts;
}

QString scheduleRangeTitle(QDate selected, bool monthMode)
{
    const QString month = QStringLiteral("%1年%2月").arg(selected.year()).arg(selected.month());
    return monthMode ? month : month + QStringLiteral(" · 本周");
}

QString scheduleSummaryText(const QString &nextTitle, const QString &nextTime, int todayCount)
{
    if (!nextTitle.isEmpty())
        return QStringLiteral("下一项：") + nextTime + QLatin1Char(' ') + nextTitle;
    return QStringLiteral("今日 %1 项安排").arg(todayCount);
}

QString scheduleWeekdayLabel(int weekday)
{
    static const char *const labels[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    // The range check guards the array index; an invalid QDate reports weekday 0 and so gets an
    // empty label.
    return weekday >= 1 && weekday <= 7 ? QString::fromUtf8(labels[weekday - 1]) : QString();
}

QString scheduleDayTitle(QDate day)
{
    return QStringLiteral("%1月%2日 ").arg(day.month()).arg(day.day()) + scheduleWeekdayLabel(day.dayOfWeek());
}

}  // namespace kestrin::schedule
