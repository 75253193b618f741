/*
 * Builds fixed payroll data in memory, creating fresh lists on each call and sharing no state
 * between calls. Two private builders carry the common values: one derives an item's edit and
 * delete rights from its builtin flag, the other fills a record from whole-yuan amounts. The
 * public functions list their results through these builders, and the month lookup filters the
 * full record list. Item keys tie the parts together, because a record's gross and deduction maps
 * use the same keys as the default items.
 */
#include "app/finance/payroll/payroll_demo_data.h"

namespace kestrin::finance {

namespace {

// A builtin item starts out neither editable nor deletable, and any other item is both; callers
// that need another mix change the fields afterwards.
PayrollItem demoPayrollItem(const char *key, const char *name, PayrollItemType type, bool builtin, bool special,
                            bool autoComputed)
{
    PayrollItem item;
    item.itemKey = QString::fromLatin1(key);
    item.name = QString::fromUtf8(name);
    item.itemType = type;
    item.builtin = builtin;
    item.editable = !builtin;
    item.deletable = !builtin;
    item.specialDeduction = special;
    item.autoComputed = autoComputed;
    return item;
}

Money yuan(qint64 amount) { return Money::fromCents(amount * Money::kCentsPerYuan); }

// Net pay is passed in, not computed, so it must agree with the other figures. For May 2026, gross
// is 9000 + 1800 = 10800, deductions are 500 + 120 + 30 + 420 + 180 = 1250, and net is 9550.
PayrollRecord demoPayrollRecord(qint64 id, const char *month, qint64 basic, qint64 bonus, qint64 tax, qint64 net,
                                std::optional<QString> remark)
{
    PayrollRecord record;
    record.id = id;
    record.employeeId = 1;
    record.employeeName = QStringLiteral("陈晓");
    record.deptName = QStringLiteral("销售部");
    record.payrollMonth = QString::fromLatin1(month);
    record.grossValues = {{"basic-salary", yuan(basic)}, {"bonus", yuan(bonus)}};
    record.deductionValues = {{"basic-pension", yuan(500)}, {"basic-medical", yuan(120)},
                              {"unemployment-insurance", yuan(30)}, {"housing-fund", yuan(420)},
                              {"personal-tax", yuan(tax)}};
    record.grossTotal = yuan(basic + bonus);
    record.deductionTotal = record.deductionValues.sum();
    record.netSalary = yuan(net);
    record.bankPayment = yuan(net);
    record.remark = std::move(remark);
    return record;
}

}  // namespace

QList<PayrollItem> demoPayrollItems()
{
    using T = PayrollItemType;
    return {
        demoPayrollItem("basic-salary", "基础工资", T::gross, false, false, false),
        demoPayrollItem("seniority-salary", "工龄工资", T::gross, false, false, false),
        demoPayrollItem("bonus", "奖金", T::gross, false, false, false),
        demoPayrollItem("basic-pension", "基本养老保险费", T::deduction, true, true, false),
        demoPayrollItem("basic-medical", "基本医疗保险费", T::deduction, true, true, false),
        demoPayrollItem("unemployment-insurance", "失业保险费", T::deduction, true, true, false),
        demoPayrollItem("housing-fund", "住房公积金", T::deduction, true, true, false),
        demoPayrollItem("personal-tax", "个税", T::deduction, true, false, true),
    };
}

QList<PayrollItem> demoPayrollRootItems()
{
    PayrollItem gross = demoPayrollItem(kGrossRootKey, "应付工资", PayrollItemType::gross, true, false, false);
    gross.id = 1001;
    // Overrides the builder, which locks builtin items: a root can be edited but still not
    // deleted.
    gross.editable = true;
    PayrollItem deduction = demoPayrollItem(kDeductionRootKey, "扣除事项", PayrollItemType::deduction, true, false, false);
    deduction.id = 1002;
    deduction.editable = true;
    return {gross, deduction};
}

QList<PayrollEmployee> demoPayrollEmployees()
{
    return {{1, QStringLiteral("陈晓"), 11, QStringLiteral("销售部"), true},
            {2, QStringLiteral("林雨"), 21, QStringLiteral("财务部"), true}};
}

QList<PayrollRecord> demoPayrollRecords()
{
    return {demoPayrollRecord(1, "2026-05", 9000, 1800, 180, 9550, QStringLiteral("5月绩效已计入奖金")),
            demoPayrollRecord(2, "2026-04", 9000, 1200, 120, 9010, std::nullopt)};
}

QList<PayrollRecord> demoPayrollRecordsOf(const QString &month)
{
    QList<PayrollRecord> records = demoPayrollRecords();
    // Matches the month text exactly, so a month without a record gives an empty list.
    records.removeIf([&month](const PayrollRecord &record) { return record.payrollMonth != month; });
    return records;
}

}  // namespace kestrin::finance
