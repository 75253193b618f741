// The schedule editor's form rules: initial values of a new or existing event, the start that
// pushes the end, new rows, and the checks run before saving (in order, only the first reported).
#pragma once

#include "app/schedule/schedule_records.h"

#include <QDateTime>

#include <optional>

namespace kestrin::schedule {

// The existing event (or an empty map) read into the form; without a start, the base date's day
// at 09:00; without an end, start + 1 hour.
ScheduleEventForm initialScheduleForm(const Json &event, const QDateTime &baseDate);

// The new start; an end not after it moves to start + 1 hour.
void setScheduleStart(ScheduleEventForm &form, const ScheduleTime &start);

// A picked value: the date at the picked hour and minute, or with all-day on the date at the
// current value's hour and minute; zoned (held in UTC) when the current value is.
ScheduleTime pickedScheduleTime(const ScheduleTime &current, QDate date, std::optional<QTime> timeOfDay);

// A reminder added by the user: type APP at the form's current start.
ScheduleReminderRow newReminderRow(const ScheduleEventForm &form);

struct ScheduleFormProblem {
    QString text;
    bool underTitle = false;  // shown under the title field, else in a snack bar
    bool operator==(const ScheduleFormProblem &) const = default;
};

// The first failing check: the title, the end after the start, then participants, reminders and
// relations (n counted from 1 within each list).
std::optional<ScheduleFormProblem> checkScheduleForm(const ScheduleEventForm &form);

}  // namespace kestrin::schedule
