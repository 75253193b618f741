// A payroll repository answering at once from memory for the payroll benchmarks: the same
// employees in every month of the year, with gross and deduction items.
#pragma once

#include "app/finance/payroll/payroll_repository.h"

namespace payroll_bench {

using namespace kestrin::finance;

// The basic items, then extraGross gross and extraDeduction deduction items more.
inline QList<PayrollItem> benchPayrollItems(int extraGross = 0, int extraDeduction = 0)
{
    QList<PayrollItem> items;
    // The lambda takes a Latin-1 key, uses it as the display name too, and appends to the list it
    // captures by reference, so the order of the calls below is the order of the items.
    const auto add = [&items](const char *key, PayrollItemType type, bool special) {
        PayrollItem item;
        item.itemKey = QString::fromLatin1(key);
        item.name = item.itemKey;
        item.itemType = type;
        item.specialDeduction = special;
        // Taken before the append, so numbering starts at 1: basic-salary gets 1, personal-tax
        // gets 7 and the first extra item gets 8.
        item.sortOrder = items.size() + 1;
        items.append(item);
    };
    add("basic-salary", PayrollItemType::gross, false);
    add("seniority-salary", PayrollItemType::gross, false);
    add("bonus", PayrollItemType::gross, false);
    add("basic-pension", PayrollItemType::deduction, true);
    add("basic-medical", PayrollItemType::deduction, true);
    add("housing-fund", PayrollItemType::deduction, true);
    add("personal-tax", PayrollItemType::deduction, false);
    // The extras follow the seven basic items, so 3 extra gross and 2 extra deduction items make
    // 12. The byte array behind constData() lives until the call ends, long enough for add to copy
    // it into a QString. A count of zero or less adds nothing.
    for (int i = 0; i < extraGross; ++i)
        add(QStringLiteral("allowance-%1").arg(i).toLatin1().constData(), PayrollItemType::gross, false);
    for (int i = 0; i < extraDeduction; ++i)
        add(QStringLiteral("fee-%1").arg(i).toLatin1().constData(), PayrollItemType::deduction, false);
    return items;
}

// Builds one record per employee with ids 1 to employees. The values depend on the id alone, so
// two months differ just in payrollMonth; a count of zero gives an empty list.
inline QList<PayrollRecord> benchPayrollRecords(int employees, const QString &month)
{
    QList<PayrollRecord> records;
    for (int i = 1; i <= employees; ++i) {
        PayrollRecord record;
        record.employeeId = i;
        record.employeeName = QStringLiteral("员工%1").arg(i);
        // The remainder spreads employees over 17 departments numbered 0 to 16: employee 16 is in
        // 16, employee 17 in 0.
        record.deptName = QStringLiteral("部门%1").arg(i % 17);
        record.payrollMonth = month;
        // Salaries run from 8000 to 12999 yuan: employee 1 gets 8001 and employee 5000 is back at
        // 8000. The bonus is 1234.56 yuan. Items without an entry here, such as seniority-salary
        // and the extras, have no value in the record.
        record.grossValues = {{"basic-salary", Money::fromYuan(8000 + i % 5000)}, {"bonus", Money::fromCents(123456)}};
        // Fixed amounts, 1760 yuan together, whatever the salary. personal-tax gets no value here.
        record.deductionValues = {{"basic-pension", Money::fromYuan(640)}, {"basic-medical", Money::fromYuan(160)},
                                  {"housing-fund", Money::fromYuan(960)}};
        records.append(record);
    }
    return records;
}

// Answers at once from memory: the same employees in every month of 2026.
class BenchPayrollRepository final : public PayrollRepository
{
public:
    explicit BenchPayrollRepository(int employees, int extraGross = 0, int extraDeduction = 0)
        : m_employees(employees), m_extraGross(extraGross), m_extraDeduction(extraDeduction)
    {
    }

    // There is no co_await in these coroutines, so none of them waits for the event loop before
    // its result is ready.
    QCoro::Task<QList<PayrollItem>> fetchAllItems() override { co_return benchPayrollItems(m_extraGross, m_extraDeduction); }
    QCoro::Task<QList<PayrollItem>> fetchSheetItems() override { co_return benchPayrollItems(m_extraGross, m_extraDeduction); }
    QCoro::Task<> initDefaultItems() override { co_return; }
    // Hands the item back as it came, with no id assigned and nothing stored; a later
    // fetchAllItems still gives the generated list.
    QCoro::Task<PayrollItem> createItem(PayrollItem item) override { co_return item; }
    QCoro::Task<PayrollItem> updateItem(PayrollItem item) override { co_return item; }
    QCoro::Task<> deleteItem(qint64) override { co_return; }
    QCoro::Task<QList<PayrollEmployee>> fetchEmployees() override { co_return {}; }
    QCoro::Task<QList<PayrollRecord>> fetchMyPayrollHistory() override { co_return {}; }
    // The month is taken by value, so the coroutine holds its own copy. It is not checked: any
    // string gets the same employees, under a default summary.
    QCoro::Task<PayrollSheet> fetchSheet(QString month) override
    {
        co_return PayrollSheet{PayrollSheetSummary{}, benchPayrollRecords(m_employees, month)};
    }
    // Saved records and adjustments are dropped, so a later fetch returns the generated values
    // again and runs do not affect each other.
    QCoro::Task<> saveRecords(QString, QList<PayrollRecordInput>) override { co_return; }
    QCoro::Task<> saveTaxAdjustments(QString, QList<TaxAdjustment>) override { co_return; }
    QCoro::Task<PayrollSheetSummary> submitSheet(QString) override { co_return {}; }
    // Gives one entry per requested month, in the order asked and with repeats kept; an empty
    // request gives an empty batch.
    QCoro::Task<PayrollMonthBatch<PayrollRecord>> fetchRecordsForMonths(QStringList months) override
    {
        PayrollMonthBatch<PayrollRecord> batch;
        for (const QString &month : months)
            batch.append({month, benchPayrollRecords(m_employees, month)});
        co_return batch;
    }
    // Uses the same ids 1 to m_employees as the records, so each record has an adjustment of 1000
    // yuan for its month. Twelve months of 1,000 employees make 12,000 adjustments.
    QCoro::Task<PayrollMonthBatch<TaxAdjustment>> fetchTaxAdjustmentsForMonths(QStringList months) override
    {
        PayrollMonthBatch<TaxAdjustment> batch;
        for (const QString &month : months) {
            QList<TaxAdjustment> adjustments;
            for (int i = 1; i <= m_employees; ++i) {
                TaxAdjustment adjustment;
                adjustment.employeeId = i;
                adjustment.payrollMonth = month;
                adjustment.additionalDeduction = Money::fromYuan(1000);
                adjustments.append(adjustment);
            }
            batch.append({month, adjustments});
        }
        co_return batch;
    }

private:
    int m_employees;
    int m_extraGross;
    int m_extraDeduction;
};

}  // namespace payroll_bench
