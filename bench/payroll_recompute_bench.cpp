// One keystroke in a payroll sheet cell: the income tax of every row recomputed over the year's
// twelve cached months and written back into the personal-tax cells, at 100 and 1,000 employees
// (the caches are indexed by employee, so the cost should grow about linearly with the rows).
#include "app/finance/payroll/payroll_page_state.h"
#include "payroll_bench_repository.h"
#include "app/ui/format/clock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace kestrin::finance;

namespace {

using payroll_bench::BenchPayrollRepository;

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
