// The payroll sheet grid with 12 items: the model built over 1,000 employees, one viewport of the
// scrolling part painted at 50 and 1,000 rows (only exposed rows are painted, so it should stay
// flat), and one keystroke in a cell through the management view: the cell, the row's figures,
// the totals and the income tax of every row updated in place; and one keystroke on the tax tab.
#include "app/finance/payroll/views/payroll_grid.h"
#include "app/finance/payroll/views/payroll_management_view.h"
#include "app/finance/payroll/views/payroll_sheet_model.h"
#include "app/finance/payroll/views/payroll_tax_model.h"
#include "app/ui/format/clock.h"
#include "payroll_bench_repository.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollArea>

using namespace kestrin::finance;

namespace {

constexpr int kExtraGross = 3;      // 6 gross items in all
constexpr int kExtraDeduction = 2;  // 6 deduction items in all

// A management state of December with the year loaded.
std::unique_ptr<PayrollPageState> loadedPayrollState(int employees)
{
    kestrin::backend::SignedInUser user;
    user.permissionButtons = {QStringLiteral("*")};
    PayrollPageInputs inputs;
    inputs.repository = std::make_shared<payroll_bench::BenchPayrollRepository>(employees, kExtraGross, kExtraDeduction);
    inputs.user = user;
    inputs.initialView = PayrollViewTab::management;
    auto state = std::make_unique<PayrollPageState>(std::move(inputs));
    state->start();
    QElapsedTimer waited;
    waited.start();
    while ((state->loading() || !state->isYearToDateCached()) && waited.elapsed() < 60000)
        QCoreApplication::processEvents();
    return state;
}

// The state of bench.range(0) employees, none (the bench skipped) when the year did not load.
std::unique_ptr<PayrollPageState> yearLoadedState(benchmark::State &bench)
{
    auto state = loadedPayrollState(int(bench.range(0)));
    if (state->isYearToDateCached())
        return state;
    bench.SkipWithError("the year was not loaded");
    return nullptr;
}

// The management view over the state in a scroll area as on the page, so that the window stays
// one screen high, following the state's changes; on the given tab once its data is loaded.
std::unique_ptr<QScrollArea> shownManagementView(PayrollPageState &state, DesktopPayrollManagementTab tab)
{
    auto page = std::make_unique<QScrollArea>();
    page->setWidgetResizable(true);
    auto *view = new PayrollManagementView(state, {});
    page->setWidget(view);
    QObject::connect(&state, &PayrollPageState::changed, view, &PayrollManagementView::showState);
    page->resize(1280, 800);
    state.switchManagementTab(tab);
    QElapsedTimer waited;
    waited.start();
    while ((state.loadingTaxData() || !state.isYearToDateCached()) && waited.elapsed() < 60000)
        QCoreApplication::processEvents();
    view->showState();
    page->show();
    QCoreApplication::processEvents();
    return page;
}

PayrollManagementView *managementViewOf(const QScrollArea &page)
{
    return static_cast<PayrollManagementView *>(page.widget());
}

void BM_PayrollSheetModelBuild(benchmark::State &bench)
{
    const kestrin::ui::ClockOverride december(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    const auto state = loadedPayrollState(int(bench.range(0)));
    for (auto _ : bench) {
        PayrollSheetModel model(*state, {});
        model.refresh();
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void BM_PayrollSheetViewportPaint(benchmark::State &bench)
{
    const kestrin::ui::ClockOverride december(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    const auto state = loadedPayrollState(int(bench.range(0)));
    auto *model = new PayrollSheetModel(*state, {});
    model->refresh();
    PayrollGridTable table(model, QStringLiteral("bench-table"), QStringLiteral("bench-scroll"));
    table.resize(1200, table.height());
    table.show();
    QCoreApplication::processEvents();
    QImage viewport(1000, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : bench) {
        table.scrollView()->viewport()->render(&viewport, QPoint(), QRegion(0, 0, 1000, 800));
        benchmark::DoNotOptimize(viewport.constBits());
    }
}

void BM_PayrollSheetKeystroke(benchmark::State &bench)
{
    const kestrin::ui::ClockOverride december(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    const int employees = int(bench.range(0));
    const auto state = yearLoadedState(bench);
    if (!state)
        return;
    const auto page = shownManagementView(*state, DesktopPayrollManagementTab::table);
    PayrollSheetModel *model = managementViewOf(*page)->sheetModel();
    const QModelIndex cell = model->indexOfKey(QStringLiteral("desktop-payroll-amount-%1-bonus").arg(employees / 2));
    if (!cell.isValid()) {
        bench.SkipWithError("no bonus cell");
        return;
    }
    int keystroke = 0;
    for (auto _ : bench) {
        model->editCell(model->employeeRowOf(cell.row()), cell.column(), QString::number(1000 + (++keystroke % 2) * 5000));
        QCoreApplication::processEvents();
    }
}

// One keystroke in an employee's 专项附加扣除 cell on the tax tab: that employee's year, the
// personal tax cell and the table's figures updated in place.
void BM_PayrollTaxTabKeystroke(benchmark::State &bench)
{
    const kestrin::ui::ClockOverride december(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    const int employees = int(bench.range(0));
    const auto state = yearLoadedState(bench);
    if (!state)
        return;
    const auto page = shownManagementView(*state, DesktopPayrollManagementTab::tax);
    PayrollTaxModel *model = managementViewOf(*page)->taxModel();
    const QString key = QStringLiteral("desktop-payroll-tax-additional-%1").arg(employees / 2);
    QModelIndex cell;
    for (int row = PayrollGridModel::kHeaderRows; row < model->rowCount() && !cell.isValid(); ++row)
        if (model->index(row, 5).data(kPayrollViewKeyRole).toString() == key)
            cell = model->index(row, 5);
    if (!cell.isValid() || !(cell.flags() & Qt::ItemIsEditable)) {
        bench.SkipWithError("no editable tax cell");
        return;
    }
    int keystroke = 0;
    for (auto _ : bench) {
        model->editCell(model->employeeRowOf(cell.row()), cell.column(), QString::number(1000 + (++keystroke % 2) * 500));
        QCoreApplication::processEvents();
    }
}

}  // namespace

BENCHMARK(BM_PayrollSheetModelBuild)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayrollSheetViewportPaint)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayrollSheetKeystroke)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayrollTaxTabKeystroke)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
