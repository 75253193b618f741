// The payroll dialogs that edit copies and answer them: add employees, item configuration,
// cumulative values; and the rate table. Each works on its inputs and sends nothing.
#pragma once

#include "app/finance/payroll/payroll_records.h"

#include <QCoroTask>
#include <QSet>

#include <optional>

class QWidget;

namespace kestrin::finance {

// ---- add employees

// Enabled, not on the sheet, and the trimmed lower-case keyword in the trimmed lower-case name or
// department; input order.
QList<PayrollEmployee> filterSelectableEmployees(const QList<PayrollEmployee> &employees, const QSet<qint64> &onSheet,
                                                 const QString &keyword);
// The ticked employees in input order.
QList<PayrollEmployee> chosenEmployees(const QList<PayrollEmployee> &employees, const QSet<qint64> &selected);

QCoro::Task<std::optional<QList<PayrollEmployee>>> showAddPayrollEmployeeDialog(QWidget *parent,
                                                                                QList<PayrollEmployee> employees,
                                                                                QSet<qint64> onSheet);

// ---- item configuration

bool isFixedDeduction(const PayrollItem &item);

// The working list of the item dialog and its checks.
class PayrollItemConfig
{
public:
    explicit PayrollItemConfig(QList<PayrollItem> items);

    const QList<PayrollItem> &items() const { return m_items; }
    const std::optional<QString> &error() const { return m_error; }
    QList<PayrollItem> grossItems() const;
    QList<PayrollItem> fixedDeductions() const;
    QList<PayrollItem> otherDeductions() const;

    // The new item's key.
    QString addConfigItem(PayrollItemType type, qint64 nowMicroseconds);
    void replaceConfigItem(const PayrollItem &changed);
    void removeConfigItem(const PayrollItem &item);
    // The trimmed list, or none with the error set.
    std::optional<QList<PayrollItem>> saveItemConfig();

private:
    QList<PayrollItem> m_items;
    std::optional<QString> m_error;
    int m_counter = 0;
};

QCoro::Task<std::optional<QList<PayrollItem>>> showPayrollItemConfigDialog(QWidget *parent, QList<PayrollItem> items);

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
