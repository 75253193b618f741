// The tolerant readers of party, contract, project and sales-order records: codes that come as
// numbers, texts or {code, label} maps, amounts as numbers or texts, flags as booleans, "1" or
// "yes", ISO-8601 times, and the record lists of page replies. None of them fails.
#pragma once

#include "app/business/shared/business_values.h"
#include "app/ui/format/amount_format.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::business {

// An integer as it is; another number truncated toward zero; a text as integer text (blanks
// around, optional sign, "0x" hexadecimal); none for null, blank or unparsable.
std::optional<qint64> parseIntOrNull(const Json &value);
// parseIntOrNull of a map's "code", or of the value itself.
std::optional<qint64> readCodeValue(const Json &value);
// The entry under key of a map; null for anything else.
Json readMapField(const Json &value, std::string_view key);
Json readCodeField(const Json &value);
// The text of a map's "code" (or of the value) as integer text; 0 when it does not parse.
int readStatusCode(const Json &value);
// The value's text as integer text, clamped to 0..100; 0 when it does not parse.
int readPercent(const Json &value);
// A boolean as it is; else the trimmed, lower-cased text is "true", "1" or "yes".
bool readFlag(const Json &value);
// Exactly two decimals rounded half away from zero, no group separators ("12" -> "12.00", absent
// -> "0.00"); a Json value is read with figureOrZero.
QString formatTwoDecimals(const Json &value);
using ui::formatTwoDecimals;

// An ISO-8601 date or date-time: a 4 to 6 digit year (optionally signed), month and day with or
// without hyphens, optionally "T" or a blank and hh[[:]mm[[:]ss[.fraction]]], optionally "Z" or a
// signed offset. With a zone the result is the UTC instant (its fields in UTC); without one a
// local time with the fields as written. None when the text does not parse.
std::optional<QDateTime> parseIsoDateTime(const QString &text);
// "-" when blank; the text itself when it is no ISO-8601 time; else "yyyy-MM-dd hh:mm".
QString formatDateTimeText(const Json &value);

// The label of an option-like value: a map's label, value, description or name; else its text.
QString optionText(const Json &value, const QString &fallback);
// A map's non-empty "value", else the value's own text; the fallback for none, blank or "null".
QString codedValueLabel(const Json &value, const QString &fallback = QStringLiteral("-"));
// The first non-blank text, trimmed; "" when there is none.
inline QString firstNonBlank(std::initializer_list<Json> values) { return firstNonBlankText(values, QString()); }

// Milestone states: 1 not started, 2 in progress, 3 awaiting acceptance, 4 accepted, 5 completed,
// 6 overdue.
int deriveMilestoneStatus(bool acceptanceRequired, bool accepted, int progressPercent, int currentStatus);
bool isMilestoneClosed(const Json &milestone);

// The container keys of list replies, in the order they are looked at.
const QStringList &standardRecordKeys();
// The project form's keys: the standard ones and "data".
const QStringList &projectFormRecordKeys();

// `data` as a list, or the first list among its records/list/rows/items; elements as maps.
QList<Json> readPageRecords(const Json &reply);
// A list's elements as maps; a map's first non-null key entry, followed down; a map without any
// as the one record; nothing for anything else.
QList<Json> flattenRecordList(const Json &node, const QStringList &keys = standardRecordKeys());
// flattenRecordList of the reply's non-null `data`, else of the whole reply; none for an empty reply.
QList<Json> readResponseRecords(const Json &reply, const QStringList &keys = standardRecordKeys());

}  // namespace kestrin::business
