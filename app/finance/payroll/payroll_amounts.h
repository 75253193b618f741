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
// The message for a cell holding a number the rule of amounts refuses for its digits ("金额最多保留
// 两位小数", "金额超出范围"); none when there is no such cell.
template <typename Cells>
std::optional<QString> firstCellAmountProblem(const Cells &cells)
{
    for (const auto &[key, cell] : cells) {
        const auto problem = ui::readTypedNumber(cell.text, ui::NumberKind::amount).problem;
        if (problem == ui::TypedNumberProblem::tooManyDecimals || problem == ui::TypedNumberProblem::outOfRange)
            return ui::typedNumberProblemText(ui::NumberKind::amount, problem);
    }
    return std::nullopt;
}
// Cents, halves away from zero; none when the value is out of range.
std::optional<Money> roundAmountToCents(const Quantity &amount);
inline Quantity toQuantity(Money amount) { return amount.toQuantity(); }
// "9000", "0", "-50" for whole amounts, else two decimals ("1234.50"); no group separators.
QString formatCellAmount(Money amount);

}  // namespace kestrin::finance
