/*
 * Does the schedule's calendar arithmetic on one microsecond count and converts it to and from
 * text. The count holds the date-time's own fields, and the utc flag only says how to read them:
 * as UTC, or as wall time in the system's zone. Reading a zoned text shifts the fields to UTC and
 * sets the flag, and writing adds "Z" back. Comparing and measuring use the bare fields when both
 * flags agree and go through instants when they differ.
 */
#include "app/schedule/schedule_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace kestrin::schedule {

namespace {

using namespace std::chrono;

// The date must be valid: an invalid QDate reports 0 for year, month and day, which names no
// calendar day.
local_days daysOf(QDate date)
{
    return local_days{year_month_day{year{date.year()}, month{unsigned(date.month())}, day{unsigned(date.day())}}};
}

// Seconds east of UTC of "Z", "+08", "+0800" or "+08:00"; none when out of range.
std::optional<int> zoneOffsetSeconds(const QString &zone)
{
    if (zone == QLatin1String("Z"))
        return 0;
    // The zone must not be empty, since its first character is read as the sign; readScheduleTime
    // checks that before calling.
    const int sign = zone.front() == QLatin1Char('-') ? -1 : 1;
    // Without the colon "+08:00" and "+0800" are both "0800", and "+08" simply has no minute
    // digits. For "-05:30" the result is -(5 * 3600 + 30 * 60) = -19800.
    const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2).toInt() : 0;
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return sign * (hours * 3600 + minutes * 60);
}

// Pads but never cuts: 5 at width 2 gives "05", while a value longer than the width is written
// whole.
void appendPadded(QString &text, qint64 value, int width)
{
    text += QString::number(value).rightJustified(width, QLatin1Char('0'));
}

}  // namespace

// Milliseconds inside time are ignored; the part below the second comes from microsecond alone.
ScheduleTime ScheduleTime::local(QDate date, QTime time, int microsecond)
{
    ScheduleTime result;
    result.fields = daysOf(date) + hours{time.hour()} + minutes{time.minute()} + seconds{time.second()} +
                    ScheduleMicros{microsecond};
    return result;
}

ScheduleTime ScheduleTime::fromDateTime(const QDateTime &dateTime)
{
    // The milliseconds are split off and passed as microseconds, so 250 ms becomes 250000. Only
    // the displayed fields are taken: the result is a local time whatever zone dateTime carries.
    const QTime time = dateTime.time();
    return local(dateTime.date(), QTime(time.hour(), time.minute(), time.second()), time.msec() * 1000);
}

QDate ScheduleTime::date() const
{
    // Rounding is downward, not toward zero, so times before 1970 keep their own day. 1969-12-31
    // 23:00 is -1 hour from the epoch: the floor is day -1 and the remainder is 23 hours. The
    // accessors below rely on the same rule.
    const year_month_day ymd{floor<days>(fields)};
    return QDate(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())));
}

int ScheduleTime::hour() const { return int(duration_cast<hours>(fields - floor<days>(fields)).count()); }

int ScheduleTime::minute() const { return int(duration_cast<minutes>(fields - floor<hours>(fields)).count()); }

int ScheduleTime::second() const { return int(duration_cast<seconds>(fields - floor<minutes>(fields)).count()); }

int ScheduleTime::microsecond() const { return int((fields - floor<seconds>(fields)).count()); }

ScheduleTime ScheduleTime::onDate(QDate date) const
{
    ScheduleTime result = *this;
    // What is left after the whole days is the time of day down to the microsecond; it is added to
    // midnight of the new date.
    result.fields = daysOf(date) + (fields - floor<days>(fields));
    return result;
}

ScheduleTime ScheduleTime::plus(ScheduleMicros delta) const
{
    ScheduleTime result = *this;
    result.fields += delta;
    return result;
}

QDateTime ScheduleTime::toLocalFields() const
{
    return QDateTime(date(), QTime(hour(), minute(), second(), microsecond() / 1000));
}

qint64 ScheduleTime::instantMicros() const
{
    // toLocalFields stops at milliseconds, so the last three digits are kept aside and added back:
    // for .123456 it carries .123, and 456 is added at the end.
    const qint64 subMillisecond = microsecond() % 1000;
    // UTC fields already count from the epoch. Local fields need the system's zone rules, which
    // QDateTime applies.
    if (utc)
        return fields.time_since_epoch().count();
    return toLocalFields().toMSecsSinceEpoch() * 1000 + subMillisecond;
}

QString formatScheduleTime(const ScheduleTime &time)
{
    QString text;
    // The longest form with a four-digit year: 23 characters up to the milliseconds, 3 more digits
    // and "Z".
    text.reserve(27);
    appendPadded(text, time.date().year(), 4);
    text += QLatin1Char('-');
    appendPadded(text, time.date().month(), 2);
    text += QLatin1Char('-');
    appendPadded(text, time.date().day(), 2);
    text += QLatin1Char('T');
    appendPadded(text, time.hour(), 2);
    text += QLatin1Char(':');
    appendPadded(text, time.minute(), 2);
    text += QLatin1Char(':');
    appendPadded(text, time.second(), 2);
    text += QLatin1Char('.');
    appendPadded(text, time.microsecond() / 1000, 3);
    // 123456 is written as "123" and then "456", 123000 as "123" only. The second group is padded
    // as well, so 5 microseconds come out as "000005".
    if (time.microsecond() % 1000 != 0)
        appendPadded(text, time.microsecond() % 1000, 3);
    if (time.utc)
        text += QLatin1Char('Z');
    return text;
}

std::optional<ScheduleTime> readScheduleTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2})(?::(\\d{2})(?::(\\d{2}))?)?(?:[.,](\\d+))?(Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Groups that did not take part in the match are empty and convert to 0, so a bare date means
    // midnight and "T09" means 09:00.
    const int hour = match.captured(4).toInt();
    const int minute = match.captured(5).toInt();
    const int second = match.captured(6).toInt();
    // The pattern checks only the number of digits. Ranges are checked here, and QDate refuses
    // days such as 2026-02-30.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Brings the fraction to exactly six digits: "5" becomes 500000, a longer "1234567" is cut to
    // 123456 without rounding, and a missing one gives 0.
    const QString fraction = match.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
    ScheduleTime time = ScheduleTime::local(date, QTime(hour, minute, second), fraction.toInt());
    const QString zone = match.captured(8);
    if (!zone.isEmpty()) {
        const std::optional<int> offset = zoneOffsetSeconds(zone);
        if (!offset)
            return std::nullopt;
        // An offset counts east of UTC, so it is subtracted. 2026-03-05T02:00+08:00 loses 28800
        // seconds and is held as 2026-03-04 18:00 UTC; the date may change with it.
        time.fields -= seconds{*offset};
        time.utc = true;
    }
    return time;
}

bool scheduleTimeBefore(const ScheduleTime &a, const ScheduleTime &b)
{
    // With equal flags both counts share one basis and need no zone conversion; only a mixed pair
    // has to be compared as instants.
    if (a.utc == b.utc)
        return a.fields < b.fields;
    return a.instantMicros() < b.instantMicros();
}

QString formatEditorTime(const ScheduleTime &time)
{
    QString text;
    appendPadded(text, time.date().month(), 2);
    text += QLatin1Char('-');
    appendPadded(text, time.date().day(), 2);
    text += QLatin1Char(' ');
    appendPadded(text, time.hour(), 2);
    text += QLatin1Char(':');
    appendPadded(text, time.minute(), 2);
    return text;
}

ScheduleMove moveScheduleTimes(const ScheduleTime &start, const ScheduleTime &end, QDate pickedDay)
{
    // Measured before the move, by the same rule as scheduleTimeBefore. An event from the 5th at
    // 23:00 to the 6th at 01:00 has 2 hours; moved to the 10th it ends on the 11th at 01:00.
    const qint64 length = start.utc == end.utc ? (end.fields - start.fields).count()
                                                : end.instantMicros() - start.instantMicros();
    const ScheduleTime newStart = start.onDate(pickedDay);
    // The end is derived from the new start and so takes its flag, even when the old end had the
    // other one. An end before its start gives length 0, so both times coincide.
    return {newStart, newStart.plus(ScheduleMicros{std::max<qint64>(length, 0)})};
}

}  // namespace kestrin::schedule
