// The schedule's time values: a local date-time with microseconds (QDateTime stops at
// milliseconds, and the backend's "…00.123456" must come back as it went out). A time read with a
// zone is held in UTC and written back in UTC with "Z".
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <chrono>
#include <optional>

namespace kestrin::schedule {

using ScheduleMicros = std::chrono::microseconds;

struct ScheduleTime {
    // The date-time's own fields (the UTC fields when utc is set).
    std::chrono::local_time<ScheduleMicros> fields{};
    bool utc = false;

    static ScheduleTime local(QDate date, QTime time, int microsecond = 0);
    static ScheduleTime fromDateTime(const QDateTime &dateTime);

    QDate date() const;
    int hour() const;
    int minute() const;
    int second() const;
    // 0–999999 within the second.
    int microsecond() const;
    // The same time of day on another day (the flag kept).
    ScheduleTime onDate(QDate date) const;
    ScheduleTime plus(ScheduleMicros delta) const;
    // The fields as a local QDateTime (milliseconds kept); for display and the pickers.
    QDateTime toLocalFields() const;
    // Microseconds since the epoch of the instant it names (a local time in the system's zone).
    qint64 instantMicros() const;

    bool operator==(const ScheduleTime &) const = default;
};

// "2026-03-05T09:30:00.000", three more digits when the microseconds are not 0, "Z" when held in
// UTC.
QString formatScheduleTime(const ScheduleTime &time);

// A date ("2026-03-05") or a date-time with "T" or one blank before the time: hours with optional
// minutes and seconds, an optional fraction after "." or ",", then optionally "Z" or an offset
// (+08, +0800, +08:00). Blank or anything else gives none.
std::optional<ScheduleTime> readScheduleTime(const QString &text);

// The instant order of two times (a local and a UTC one compare as instants).
bool scheduleTimeBefore(const ScheduleTime &a, const ScheduleTime &b);

// "03-05 09:30": two-digit month, day, hour and minute.
QString formatEditorTime(const ScheduleTime &time);

// The move rule: the picked day with the start's time of day (its UTC fields for a zoned start,
// which stays zoned), and the event's length kept (a negative length counts as none).
struct ScheduleMove {
    ScheduleTime start;
    ScheduleTime end;
};
ScheduleMove moveScheduleTimes(const ScheduleTime &start, const ScheduleTime &end, QDate pickedDay);

}  // namespace kestrin::schedule
