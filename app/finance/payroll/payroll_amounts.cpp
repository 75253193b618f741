/*
 * Converts typed cell text to exact quantities, quantities to cents and cents back to cell text,
 * reporting bad input as an empty optional.
 */
#include "app/finance/payroll/payroll_amounts.h"

namespace kestrin::finance {

std::optional<Quantity> parseAmountText(const QString &text)
{
    const auto read = ui::readTypedNumber(text, ui::NumberKind::amount);
    // Checked first, because the reader reports a blank cell as a problem although it counts as 0
    // here.
    if (read.problem == ui::TypedNumberProblem::blank)
        return Quantity{};
    return read.value;
}

std::optional<Money> roundAmountToCents(const Quantity &amount)
{
    try {
        // The conversion signals a value out of range by throwing, which becomes an empty result
        // here.
        return Money::fromQuantity(amount);
    } catch (const kestrin::ui::MoneyOverflow &) {
        return std::nullopt;
    }
}

QString formatCellAmount(Money amount)
{
    const Quantity value = amount.toQuantity();
    return value.isWhole() ? value.shortestText() : amount.toString();
}

}  // namespace kestrin::finance
