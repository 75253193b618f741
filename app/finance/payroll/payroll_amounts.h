// The one reading and writing rule of payroll amount texts in editable cells.
#pragma once

#include "app/ui/format/money.h"
#include "app/ui/format/typed_number.h"

#include <QString>

#include <optional>

namespace kestrin::finance {

using kestrin::ui::Money;
using kestrin::ui::Quantity;

// The exact decimal typed, by the shared rule of amounts (a part of a cent is refused, so the
// figure shown is the figure saved); empty is 0. None for anything the rule refuses.
std::optional<Quantity> parseAmountText(const QString &text);
// Cents, halves away from zero; none when the value is out of range.
std::optional<Money> roundAmountToCents(const Quantity &amount);
inline Quantity toQuantity(Money amount) { return amount.toQuantity(); }
// "9000", "0", "-50" for whole amounts, else two decimals ("1234.50"); no group separators.
QString formatCellAmount(Money amount);

}  // namespace kestrin::finance
