// The item-application list's cards: appending pages of ten up to 2,000 items, and painting one
// viewport of cards with 10 and with 2,000 items in the model (the cost should not grow with the
// item count: only the visible cards are painted).

#include "app/business/item_applications/pre_apply_list_model.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QPixmap>

namespace {

using kestrin::backend::Json;
using kestrin::business::preapply::PreApplyCardDelegate;
using kestrin::business::preapply::PreApplyListModel;

// Makes ten cards with ids first to first + 9. Type alternates and status repeats every three
// items, so the mix repeats every six: item 0 is an approved, revocable LEAVE, item 1 a TRAVEL
// draft.
QList<Json> preApplyBenchPage(int first)
{
    QList<Json> page;
    for (int i = first; i < first + 10; ++i)
        page.append(Json{{"id", i},
                         {"title", "出差申请 " + std::to_string(i)},
                         {"applyType", i % 2 ? "TRAVEL" : "LEAVE"},
                         {"status", i % 3 ? "DRAFT" : "APPROVED"},
                         {"canRevoke", i % 3 == 0},
                         {"summary", "前往上海拜访客户并参加项目评审会议，预计三天"},
                         {"applicantName", "张三"},
                         {"startDate", "2024-03-01"},
                         {"endDate", "2024-03-03"},
                         {"dayCount", 3},
                         {"currentNode", "部门负责人审批"}});
    return page;
}

// The 200 pages, starting at 0, 10 and so on to 1990, are built before the loop, so making the
// JSON is not timed. Each pass fills a new model, as appending to one kept between passes would
// make it grow.
void BM_PreApplyAppendPagesTo2000(benchmark::State &state)
{
    QList<QList<Json>> pages;
    for (int first = 0; first < 2000; first += 10)
        pages.append(preApplyBenchPage(first));
    for (auto _ : state) {
        PreApplyListModel model;
        for (const QList<Json> &page : pages)
            model.appendItems(page);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_PreApplyAppendPagesTo2000)->Unit(benchmark::kMillisecond);

// The argument is the item count, loaded in whole pages: 10 takes one page, 2000 takes 200, and 15
// would give 20 items.
void BM_PreApplyPaintViewport(benchmark::State &state)
{
    PreApplyListModel model;
    for (int first = 0; first < state.range(0); first += 10)
        model.appendItems(preApplyBenchPage(first));
    QListView view;
    PreApplyCardDelegate delegate;
    // The view owns neither the model nor the delegate, so both are locals that last through the
    // loop.
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.resize(1000, 800);
    view.show();
    // Handles the events from showing the view before the timing starts, so that first-time work
    // stays out of the loop.
    QApplication::processEvents();
    for (auto _ : state) {
        // Renders the viewport into a new pixmap within the call, without waiting for a paint
        // event from the window system.
        const QPixmap shot = view.viewport()->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}
BENCHMARK(BM_PreApplyPaintViewport)->Arg(10)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, which is when Qt chooses its platform plugin; a value
    // already present is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
