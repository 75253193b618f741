// How the spend forms read what the user typed and what a draft holds, and write numbers back into
// text fields. Typed amounts stay the exact decimal typed (Quantity), never a double.
#pragma once

#include "app/backend/json_readers.h"
#include "app/ui/format/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::finance {

using kestrin::backend::Json;
using kestrin::ui::Money;
using kestrin::ui::Quantity;

// A member's text form as sent (not trimmed); "" when absent or null.
QString memberText(const Json &object, std::string_view key);

// Every "," removed, trimmed, read as a decimal; 0 when it is no number (or beyond the range).
Quantity parseSpendAmount(const QString &text);
// The trimmed text as a JSON text, null when it is empty.
Json fieldTextOrNone(const QString &text);
// The value's trimmed text when it is one of the options, else the first option.
QString pickAllowedOption(const QStringList &options, const Json &value);
// The value's trimmed text as a date or date-time; now when it is absent, blank or no date.
QDateTime parseDraftDate(const Json &value);
// A number put back into a text field: whole numbers without a point (5000), others in their
// shortest decimal form (1234.5).
QString numberInputText(const Quantity &value);
// A draft's number (or numeric text) as numberInputText; "0" when absent or no number.
QString numberInputText(const Json &value);
// "" when the value is absent or its text blank; else numberInputText of it.
QString numberTextOrBlank(const Json &value);
// Every "," removed and trimmed; none when empty or no number.
std::optional<Quantity> decimalOrNull(const QString &text);
// Every "," removed and trimmed; none when empty or no integer ("2.5" included).
std::optional<qint64> countOrNull(const QString &text);
// countOrNull, 0 instead of none.
qint64 parseCountInput(const QString &text);
// Four digits, "-", a month 01 to 12, after trimming.
bool isValidFeeMonth(const QString &text);

// A read amount as an exact decimal.
Quantity quantityOf(Money amount);
// formatAmount of the value rounded half-up to cents.
QString formatQuantityAmount(const Quantity &value);
// A quantity as a JSON number (1200.5; whole values as 5000.0).
inline Json amountJson(const Quantity &value) { return value.toJsonNumber(); }

}  // namespace kestrin::finance
