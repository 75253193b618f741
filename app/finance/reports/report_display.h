// The text functions every finance report screen shares: amounts, signed differences, rates and
// values by their kind, and the accent colour of a figure's category.
#pragma once

#include "app/backend/json_readers.h"
#include "app/ui/format/money.h"

#include <QColor>
#include <QString>

namespace kestrin::finance::reports {

using backend::Json;

// None, blank: the fallback. A number (or a text without its commas that reads as one) in yuan
// with comma groups and two decimals; any other text trimmed as it is ("12万").
QString formatAmountText(const Json &value, const QString &fallback = QStringLiteral("-"));
// As formatAmountText with "+" before a positive and "-" before a negative amount, none for 0.
QString formatSignedAmount(const Json &value);
QString formatSignedAmount(const ui::Money &value);
// "-" for none (a figure the exact decimal cannot hold).
QString formatSignedAmount(const std::optional<ui::Money> &value);
// A rate: ratios (magnitude up to 1) times 100, one decimal, "+" when positive, then "%";
// empty for none or a text that is no number.
QString formatRateText(const Json &value);
// "text", "percent", "ratio", "days", "count"; any other kind is an amount.
QString formatValueByKind(const Json &value, const QString &kind);
// A value read as a number shown with exactly this many decimals.
QString fixedDecimals(double value, int decimals);
// The trimmed text of a value, the fallback when blank.
QString trimmedOr(const Json &value, const QString &fallback);
// The value when it is a list (each element as a string-keyed map), else an empty list.
Json listOfMaps(const Json &value);
// A money amount read exactly from a number or decimal text; 0 when it is none.
ui::Money moneyOrZero(const Json &value);
// moneyOrZero (minuend) less moneyOrZero (subtrahend); none when the difference leaves the range.
std::optional<ui::Money> moneyDifference(const Json &minuend, const Json &subtrahend);

QColor financeCategoryColor(const QString &key);

}  // namespace kestrin::finance::reports
