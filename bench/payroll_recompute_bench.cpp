// One keystroke in a payroll sheet cell: the income tax of every row recomputed over the year's
// twelve cached months and written back into the personal-tax cells, at 100 and 1,000 employees
// (the caches are indexed by employee, so the cost should grow about linearly with the rows).
#include "app/finance/payroll/payroll_page_state.h"
#include "app/ui/format/clock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace kestrin::finance;

namespace {

QList<PayrollItem> benchPayrollItems()
{
    QList<PayrollItem> items;
    const auto add = [&items](const char *key, PayrollItemType type, bool special) {
        PayrollItem item;
        item.itemKey = QString::fromLatin1(key);
        item.name = item.itemKey;
        item.itemType = type;
        item.specialDeduction = special;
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
    return items;
}

QList<PayrollRecord> benchPayrollRecords(int employees, const QString &month)
{
    QList<PayrollRecord> records;
    for (int i = 1; i <= employees; ++i) {
        PayrollRecord record;
        record.employeeId = i;
        record.employeeName = QStringLiteral("员工%1").arg(i);
        record.deptName = QStringLiteral("部门%1").arg(i % 17);
        record.payrollMonth = month;
        record.grossValues = {{"basic-salary", Money::fromYuan(8000 + i % 5000)}, {"bonus", Money::fromCents(123456)}};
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
    explicit BenchPayrollRepository(int employees) : m_employees(employees) {}

    QCoro::Task<QList<PayrollItem>> fetchAllItems() override { co_return benchPayrollItems(); }
    QCoro::Task<QList<PayrollItem>> fetchSheetItems() override { co_return benchPayrollItems(); }
    QCoro::Task<> initDefaultItems() override { co_return; }
    QCoro::Task<PayrollItem> createItem(PayrollItem item) override { co_return item; }
    QCoro::Task<PayrollItem> updateItem(PayrollItem item) override { co_return item; }
    QCoro::Task<> deleteItem(qint64) override { co_return; }
    QCoro::Task<QList<PayrollEmployee>> fetchEmployees() override { co_return {}; }
    QCoro::Task<QList<PayrollRecord>> fetchMyPayrollHistory() override { co_return {}; }
    QCoro::Task<PayrollSheet> fetchSheet(QString month) override
    {
        co_return PayrollSheet{PayrollSheetSummary{}, benchPayrollRecords(m_employees, month)};
    }
    QCoro::Task<> saveRecords(QString, QList<PayrollRecordInput>) override { co_return; }
    QCoro::Task<> saveTaxAdjustments(QString, QList<TaxAdjustment>) override { co_return; }
    QCoro::Task<PayrollSheetSummary> submitSheet(QString) override { co_return {}; }
    QCoro::Task<PayrollMonthBatch<PayrollRecord>> fetchRecordsForMonths(QStringList months) override
    {
        PayrollMonthBatch<PayrollRecord> batch;
        for (const QString &month : months)
            batch.append({month, benchPayrollRecords(m_employees, month)});
        co_return batch;
    }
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
};

void BM_PayrollKeystrokeRecompute(benchmark::State &bench)
{
    const int employees = int(bench.range(0));
    const kestrin::ui::ClockOverride december(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    kestrin::backend::SignedInUser user;
    user.permissionButtons = {QStringLiteral("*")};
    PayrollPageState state(PayrollPageInputs{std::make_shared<BenchPayrollRepository>(employees), nullptr, user,
                                             PayrollViewTab::management, false, false, {}, {}, {}});
    state.start();
    QElapsedTimer waited;
    waited.start();
    while ((state.loading() || !state.isYearToDateCached()) && waited.elapsed() < 60000)
        QCoreApplication::processEvents();
    if (!state.isYearToDateCached()) {
        bench.SkipWithError("the year was not loaded");
        return;
    }
    const QString key = payrollAmountCellKey(employees / 2, PayrollItemType::gross, QStringLiteral("bonus"));
    int keystroke = 0;
    for (auto _ : bench) {
        state.editSheetCell(key, QString::number(1000 + (++keystroke % 2) * 5000));
        benchmark::DoNotOptimize(state.sheetCellText(key));
    }
    bench.SetComplexityN(employees);
    bench.SetItemsProcessed(bench.iterations() * employees);
}

}  // namespace

BENCHMARK(BM_PayrollKeystrokeRecompute)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
