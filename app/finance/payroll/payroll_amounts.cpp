#include "app/finance/payroll/payroll_amounts.h"

namespace kestrin::finance {

std::optional<Quantity> parseAmountText(const QString &text)
{
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(','));
    if (cleaned.isEmpty())
        return Quantity{};
    return Quantity::parse(cleaned.toStdString());
}

std::optional<Money> roundAmountToCents(const Quantity &amount)
{
    try {
        return Money::fromYuan(1).times(amount, kestrin::ui::Rounding::halfUp);
    } catch (const kestrin::ui::MoneyOverflow &) {
        return std::nullopt;
    }
}

QString formatCellAmount(Money amount)
{
    if (amount.cents() % Money::kCentsPerYuan == 0)
        return QString::number(amount.cents() / Money::kCentsPerYuan);
    return amount.toString();
}

}  // namespace kestrin::finance
