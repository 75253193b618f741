// Date and time texts shared by the screens, and the readers of the backend's time values.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace kestrin::ui {

class ZoneOffsets;

// "2024-03-07": the year in plain digits (987-01-05), two-digit month and day joined by hyphens.
QString formatDateYmd(QDate date);
QString formatDateYmd(const QDateTime &dateTime);
// "2026-03": a month as the year padded to four digits and the month to two (0999-03).
QString formatFilingPeriod(QDate date);
// The same calendar day at 00:00 local time.
QDateTime dateOnly(const QDateTime &dateTime);

// "2024-03-07 09:05": the date-time's own fields (no time-zone conversion), seconds dropped.
QString formatDateTimeMinutes(const QDateTime &dateTime);

// The trimmed text; "—" when it is empty, "-" or "null" in any letter case.
QString valueOrEmDash(const QString &text);

// An ISO-8601 date ("2024-03-07") or date-time: "T" or one blank before the time, hours with
// optional minutes and seconds (colons required), an optional fraction after "." or ",", then
// optionally "Z" or an offset (+08, +0800, +08:00). Month and day take two digits.
// With "Z" or an offset the result is the UTC time of that instant, kept in UTC so that its own
// fields are the ones shown; without one it is a local time holding the fields as written.
// None for anything else, including dates and times out of range.
std::optional<QDateTime> parseDateTimeText(const QString &text);
// The same with the local times placed in localZone (heldZoneOffsets()), for readers of thousands
// of values: a table of the zone's offsets instead of a look-up of the local zone per value. The
// local times carry the zone's offset at their instant; an invalid zone reads as the local time.
std::optional<QDateTime> parseDateTimeText(const QString &text, const ZoneOffsets &localZone);
// The same over a reply's ASCII bytes, read in place.
std::optional<QDateTime> parseDateTimeText(QLatin1String text, const ZoneOffsets &localZone);
// The system's zone as one object, made again only when the TZ setting changes.
const QTimeZone &heldLocalZone();

// Milliseconds since the epoch as a local date-time: accepted above 100000000000 (smaller values
// are not taken for milliseconds) up to 8640000000000000; none otherwise.
std::optional<QDateTime> parseEpochTimestamp(qint64 milliseconds);
// A trimmed text of exactly 13 digits is milliseconds, of exactly 10 digits seconds; any other
// text is read by parseDateTimeText.
std::optional<QDateTime> parseEpochTimestamp(const QString &text);
// An integer or a text as above; none for null and every other kind of value.
std::optional<QDateTime> parseEpochTimestamp(const nlohmann::ordered_json &value);

}  // namespace kestrin::ui
