// The one reading and writing rule of payroll amount texts in editable cells.
#pragma once

#include "app/ui/format/money.h"

#include <QString>

#include <optional>

namespace kestrin::finance {

using kestrin::ui::Money;
using kestrin::ui::Quantity;

// The exact decimal typed: blanks trimmed, every "," removed, empty is 0; optional sign, digits,
// fraction and exponent. None for anything else, including "nan", "inf" and values out of range.
std::optional<Quantity> parseAmountText(const QString &text);
// Cents, halves away from zero; none when the value is out of range.
std::optional<Money> roundAmountToCents(const Quantity &amount);
inline Quantity toQuantity(Money amount) { return Quantity{amount.cents(), Money::kScale}; }
// "9000", "0", "-50" for whole amounts, else two decimals ("1234.50"); no group separators.
QString formatCellAmount(Money amount);

}  // namespace kestrin::finance
