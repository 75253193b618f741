// Readers and formatters of the loosely typed values in business records: amounts and ids as
// numbers or texts, statuses as codes, labels or {code, value} maps, flags as booleans or "1".
// None of them fails; every input, null included, has a defined result.
#pragma once

#include "app/backend/json_readers.h"
#include "app/ui/format/money.h"

#include <QDateTime>
#include <QString>

#include <initializer_list>
#include <optional>

namespace kestrin::business {

using backend::Json;

// Text form trimmed of Unicode white space (U+3000 and U+FEFF included); null gives "".
QString trimmedText(const Json &value);
// Trimmed text, or the fallback when it is empty.
QString textOr(const Json &value, const QString &fallback = QString());

qint64 toIntOrZero(const Json &value);
std::optional<qint64> toIntOrNull(const Json &value);
double toNumOrZero(const Json &value);
double toDoubleOrZero(const Json &value);
// The trimmed text, or fallback when it is empty or exactly "null".
QString displayTextOrDash(const Json &value, const QString &fallback = QStringLiteral("-"));
QString firstNonBlankText(std::initializer_list<Json> values, const QString &fallback);
// Status label: a map's "value", else the label of its "code"; a known code's label; else the code.
QString businessStatusLabel(const Json &value, const QString &fallback);
// A money figure of a record, exact: a number as Quantity::fromJson reads it, a decimal text trimmed
// of Unicode blanks; 0 when absent, no figure or beyond the decimal's range.
ui::Quantity figureOrZero(const Json &value);
// Rounded half away from zero to cents once: 1234567.891 -> 1,234,567.89; 1234.00 -> 1,234;
// 0.5 -> 0.50; 2.675 -> 2.68.
QString formatAmountCompact(const ui::Quantity &value);
// formatAmountCompact of figureOrZero.
QString formatAmountCompact(const Json &value);
// The larger of the value and 0.
ui::Quantity atLeastZero(const ui::Quantity &value);
// Orders decimals by value (std::max(a, b, byValue)).
inline bool byValue(const ui::Quantity &a, const ui::Quantity &b) { return a.compareTo(b) < 0; }
bool isMilestoneAccepted(const Json &record);
bool isAcceptanceRequired(const Json &record);
int milestoneProgressPercent(const Json &record);
// "2024-03-05 07:08:09", the year unpadded.
QString formatDateTimeYmdHms(const QDateTime &dateTime);
// The figure rounded half away from zero to cents, in its shortest text ("100.5", "3", "0").
QString trimmedNumberText(const ui::Quantity &number);

}  // namespace kestrin::business
