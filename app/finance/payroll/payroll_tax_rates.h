// The annual cumulative withholding rate table for residents' wages (seven brackets): the numbers
// the computation uses and the texts the rate table dialog shows, both from the one table.
#pragma once

#include "app/ui/format/money.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::finance {

struct PayrollTaxBracket
{
    std::optional<qint64> upperLimitYuan;  // none for the last bracket
    int ratePercent = 0;
    qint64 quickDeductionYuan = 0;
};

const QList<PayrollTaxBracket> &payrollTaxBrackets();

// Tax on a cumulative taxable amount: amounts not above 0 count as 0; the first bracket whose
// limit is not below the amount gives amount × rate − quick deduction, exact (not rounded).
kestrin::ui::Quantity cumulativeWithholdingTax(const kestrin::ui::Quantity &taxable);

// One row of the rate table dialog: "1", "不超过 36,000 元", "3%", "0".
struct PayrollTaxRateRowText
{
    QString level;
    QString incomeRange;
    QString rate;
    QString quickDeduction;

    bool operator==(const PayrollTaxRateRowText &) const = default;
};

QList<PayrollTaxRateRowText> payrollTaxRateRowTexts();

}  // namespace kestrin::finance
