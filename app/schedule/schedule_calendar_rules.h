// The calendar card's date rules and texts: Monday weeks, the 6 × 7 month grid, paging, the
// per-day counts of a range reply, and the header and summary texts.
#pragma once

#include "app/backend/json_readers.h"

#include <QDate>
#include <QMap>
#include <QString>

namespace kestrin::schedule {

// The Monday of the day's week.
QDate scheduleWeekStart(QDate day);
// The Monday on or before the 1st of the day's month; the grid shows 42 days from it.
QDate scheduleMonthGridStart(QDate day);
// Week mode: 7 × delta days on; month mode: the 1st of the month delta months away.
QDate shiftScheduleDay(QDate selected, bool monthMode, int delta);

// "days" of the reply's "data": date key (trimmed) → "totalCount" (0 when missing or no number);
// a later element with the same key replaces an earlier one.
QMap<QString, int> readScheduleCounts(const backend::Json &reply);

// "2026年5月 · 本周" (week mode) or "2026年5月".
QString scheduleRangeTitle(QDate selected, bool monthMode);
// "下一项：" + next time + " " + next title when there is a next title; else "今日 N 项安排".
QString scheduleSummaryText(const QString &nextTitle, const QString &nextTime, int todayCount);
// "周一" … "周日" (Monday 1).
QString scheduleWeekdayLabel(int weekday);
// "5月7日 周四".
QString scheduleDayTitle(QDate day);

// The header stands in one row from this width, the body's two panels side by side from this one.
inline constexpr int kScheduleHeaderOneRowWidth = 720;
inline constexpr int kScheduleBodySideBySideWidth = 840;

}  // namespace kestrin::schedule
