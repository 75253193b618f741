// The payroll dialogs that edit copies and answer them: add employees and item configuration.
// Each works on its inputs and sends nothing.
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

}  // namespace kestrin::finance
