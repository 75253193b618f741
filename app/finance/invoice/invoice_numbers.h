// The number rules of invoice goods lines: exact decimal reading of the texts a line keeps, their
// written forms (two decimals, trimmed unit prices, percent rates) and the total in Chinese
// capitals. Everything is exact (ui::Quantity); halves round away from zero.
#pragma once

#include "app/ui/format/amount_format.h"
#include "app/ui/format/money.h"
#include "app/ui/format/typed_number.h"

#include <QString>

#include <optional>

namespace kestrin::finance {

using ui::Quantity;

// A line's figure as the line keeps it (typed, computed or as a server sent it), read by the shared
// rule of typed numbers for its kind; none when blank or not accepted.
std::optional<Quantity> parseOptionalDecimal(const QString &text, ui::NumberKind kind);

// Exactly two decimals ("7.00", "-0.01").
using ui::formatTwoDecimals;
// An amount the client derived for a line, in two decimals; throws ui::MoneyOverflow when no line
// could hold it (the shared rule of amounts would refuse it as typed).
QString lineAmountText(const Quantity &value);
// At most 8 decimals, trailing zeros and a bare point removed ("12.5", "3", "33.33333333").
QString formatDecimalTrimmed(const Quantity &value);
// "6%", "1.50%", "0%"; a text that is no number comes back trimmed.
QString formatTaxRatePercent(const QString &rate);
// A catalog rate as a fraction: "13%", "13" and "0.13" give "0.13", "1" stays "1", "0" gives
// "0.00"; a text that is no number comes back trimmed.
QString normalizeTaxRate(const QString &rate);
// The whole number (1..9999) with its position units; empty for 0.
QString fourDigitGroupInCapitals(int value);
// The upper-case form invoices print: "壹万贰仟叁佰肆拾伍圆陆角柒分"; zero and negative amounts give
// "零圆整"; amounts of 10^16 yuan and more, which the group units cannot name, give "超出大写金额范围".
QString amountInChineseCapitals(const Quantity &amount);

}  // namespace kestrin::finance
