// The journal date-range dialog's rules: the start and end being edited, the presets, and a tapped
// day moving the other end along when the range would turn over.
#pragma once

#include "app/ui/controls/date_picker.h"

namespace kestrin::finance {

// The first day of today's month to today.
kestrin::ui::DateRange thisMonthRange(QDate today);
// The first to the last day of the month before today's.
kestrin::ui::DateRange lastMonthRange(QDate today);
// Today minus 6 days to today.
kestrin::ui::DateRange lastSevenDaysRange(QDate today);

struct JournalDateRangeEdit
{
    QDate start;
    QDate end;
    bool editingStart = true;

    // Sets both ends; the next tap sets the end.
    void applyPreset(const kestrin::ui::DateRange &range);
    // Editing the start: start = day (the end follows when earlier), then the end is edited.
    // Editing the end: end = day (the start follows when later).
    void tapDay(QDate day);
    // The day the calendar shows: the one being edited.
    QDate shownDay() const { return editingStart ? start : end; }
};

}  // namespace kestrin::finance
