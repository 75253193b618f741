/*
 * Works out day ranges that count both their ends, and edits a start and end day so that a tap
 * leaves the start no later than the end.
 */
#include "app/finance/cashier/journal_date_range.h"

namespace kestrin::finance {

kestrin::ui::DateRange thisMonthRange(QDate today)
{
    return {QDate(today.year(), today.month(), 1), today};
}

kestrin::ui::DateRange lastMonthRange(QDate today)
{
    // Taking the 1st before stepping back avoids month-length trouble: 31 March 2025 gives 1
    // February, then 27 more days.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    return {first, first.addDays(first.daysInMonth() - 1)};
}

kestrin::ui::DateRange lastSevenDaysRange(QDate today)
{
    return {today.addDays(-6), today};
}

void JournalDateRangeEdit::applyPreset(const kestrin::ui::DateRange &range)
{
    start = range.start;
    end = range.end;
    editingStart = false;
}

void JournalDateRangeEdit::tapDay(QDate day)
{
    if (editingStart) {
        start = day;
        if (end < day)
            end = day;
        editingStart = false;
        return;
    }
    end = day;
    if (start > day)
        start = day;
}

}  // namespace kestrin::finance
