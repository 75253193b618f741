// The built-in payroll data of the demonstration source: items, tree roots, employees and two
// months of one employee's payroll.
#pragma once

#include "app/finance/payroll/payroll_records.h"

namespace kestrin::finance {

// The eight default items, all enabled, in sheet order.
QList<PayrollItem> demoPayrollItems();
// The gross and deduction roots.
QList<PayrollItem> demoPayrollRootItems();
QList<PayrollEmployee> demoPayrollEmployees();
// May and April 2026 of employee 1.
QList<PayrollRecord> demoPayrollRecords();
QList<PayrollRecord> demoPayrollRecordsOf(const QString &month);

inline constexpr const char *kDemoPayrollApprover = "周敏";

}  // namespace kestrin::finance
