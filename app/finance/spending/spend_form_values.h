// How the spend forms read what the user typed and what a draft holds, and write numbers back into
// text fields. Typed amounts stay the exact decimal typed (Quantity), never a double.
#pragma once

#include "app/backend/json_readers.h"
#include "app/ui/format/money.h"
#include "app/ui/format/typed_number.h"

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

// A typed amount by the shared rule of amounts; 0 when blank, none when the rule refuses it.
std::optional<Quantity> typedSpendAmount(const QString &text);
// typedSpendAmount, 0 for text the rule refuses: only for figures the form's checks have passed
// (typedFigureProblem) or that are shown as they are being typed.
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
// A typed quantity or unit price by the shared rule of its kind; none when blank or refused.
std::optional<Quantity> decimalOrNull(const QString &text, kestrin::ui::NumberKind kind);
// A typed count by the shared rule (whole, 0 and above, "1,000" is 1000); none when blank or refused
// ("2.5", "1,5", "-1").
std::optional<qint64> countOrNull(const QString &text);
// The mark a spend form's field of this kind shows for the text (a spend figure is never negative):
// "金额最多保留两位小数", "金额不能小于 0"; none when it reads or is blank.
std::optional<QString> typedFigureProblem(const QString &text, kestrin::ui::NumberKind kind);
// countOrNull, 0 instead of none.
qint64 parseCountInput(const QString &text);
// Four digits, "-", a month 01 to 12, after trimming.
bool isValidFeeMonth(const QString &text);

// A read amount as an exact decimal.
Quantity quantityOf(Money amount);
// The typed amount as formatAmount shows it; "-" when the shared rule refuses it.
QString typedAmountText(const QString &typed);
// formatAmount of the value rounded half-up to cents, at any size.
QString formatQuantityAmount(const Quantity &value);
// A quantity as a JSON number (1200.5; whole values as 5000.0).
inline Json amountJson(const Quantity &value) { return value.toJsonNumber(); }

}  // namespace kestrin::finance
