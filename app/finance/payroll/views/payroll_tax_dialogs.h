// The income tax dialogs of the payroll page: an employee's initial cumulative values (edits a
// copy and answers it, sends nothing) and the rate table.
#pragma once

#include "app/finance/payroll/payroll_records.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace kestrin::finance {

// ---- cumulative values

// "5000" for whole amounts, else two decimals; no group separators.
QString cumulativeValueText(Money amount);
// Trimmed, "," removed, empty 0; none when not a finite amount of 0 or more.
std::optional<Money> readCumulativeValue(const QString &text);

inline constexpr const char *kCumulativeValuesError = "累计金额只能填写大于或等于 0 的数字";

QCoro::Task<std::optional<TaxAdjustment>> showCumulativeValuesDialog(QWidget *parent, QList<TaxAdjustment> adjustments);

// ---- rate table

QCoro::Task<> showPayrollTaxRateDialog(QWidget *parent);

}  // namespace kestrin::finance
