/*
 * Turns one static bracket table into both the withholding formula and the display rows, so a
 * changed bracket reaches both. Both walks rely on the brackets rising by limit and on only the
 * last one having none.
 */
#include "app/finance/payroll/payroll_tax_rates.h"
#include "app/ui/format/amount_format.h"

namespace kestrin::finance {

using kestrin::ui::Quantity;

namespace {

QString groupedYuan(qint64 yuan)
{
    return ui::groupThousands(QString::number(yuan));
}

}  // namespace

const QList<PayrollTaxBracket> &payrollTaxBrackets()
{
    static const QList<PayrollTaxBracket> brackets{
        {36000, 3, 0},        {144000, 10, 2520},   {300000, 20, 16920}, {420000, 25, 31920},
        {660000, 30, 52920},  {960000, 35, 85920},  {std::nullopt, 45, 181920},
    };
    return brackets;
}

Quantity cumulativeWithholdingTax(const Quantity &taxable)
{
    if (!taxable.isPositive())
        return Quantity{};
    for (const PayrollTaxBracket &bracket : payrollTaxBrackets()) {
        if (bracket.upperLimitYuan && taxable.compareTo(Quantity{*bracket.upperLimitYuan, 0}) > 0)
            continue;
        // The rate is a two-decimal fraction and the limit belongs to the lower bracket: 36,000
        // gives 36,000 × 0.03 = 1,080, while 50,000 gives 50,000 × 0.10 − 2,520 = 2,480.
        return taxable * Quantity{bracket.ratePercent, 2} + Quantity{-bracket.quickDeductionYuan, 0};
    }
    return Quantity{};
}

QList<PayrollTaxRateRowText> payrollTaxRateRowTexts()
{
    QList<PayrollTaxRateRowText> rows;
    std::optional<qint64> lowerLimit;
    const QList<PayrollTaxBracket> &brackets = payrollTaxBrackets();
    for (int i = 0; i < brackets.size(); ++i) {
        const PayrollTaxBracket &bracket = brackets[i];
        QString range;
        // Only the first row has no lower limit yet, and it dereferences its upper limit
        // unchecked, so the first bracket must have one.
        if (!lowerLimit)
            range = QStringLiteral("不超过 %1 元").arg(groupedYuan(*bracket.upperLimitYuan));
        else if (!bracket.upperLimitYuan)
            range = QStringLiteral("超过 %1 元").arg(groupedYuan(*lowerLimit));
        else
            range = QStringLiteral("超过 %1 至 %2 元").arg(groupedYuan(*lowerLimit), groupedYuan(*bracket.upperLimitYuan));
        rows.append({QString::number(i + 1), range, QStringLiteral("%1%").arg(bracket.ratePercent),
                     groupedYuan(bracket.quickDeductionYuan)});
        lowerLimit = bracket.upperLimitYuan;
    }
    return rows;
}

}  // namespace kestrin::finance
