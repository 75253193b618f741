// The chronicle's moment list on long histories: (a) appending page 100 (twenty moments) to a list
// already holding 99 pages, which lays out only the new cards; (b) painting one viewport of the
// list with 20 and with 2,000 moments, which must cost the same (only the cards in view are laid
// out and painted).
#include "app/chronicle/moment_list_model.h"
#include "app/chronicle/views/moment_list_view.h"
#include "app/ui/theme/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <string>

namespace {

using kestrin::backend::Json;

QList<Json> moments(int count, int firstId)
{
    QList<Json> list;
    for (int i = 0; i < count; ++i) {
        const int id = firstId + i;
        list.append(Json{{"id", id},
                         {"title", "第 " + std::to_string(id) + " 个傍晚"},
                         {"content", "晚风吹过阳台，楼下有人在弹吉他。今天把拖了很久的事做完了，心里轻了一些。"
                                     "想记下这一刻的声音和气味，留给以后的自己。"},
                         {"mood", "平静"},
                         {"weather", "sunny"},
                         {"location", "杭州市西湖区"},
                         {"tags", Json::array({"日常", "晚风"})},
                         {"photos", Json::array()},
                         {"occurredAt", "2026-05-08 21:07:33"}});
    }
    return list;
}

void BM_AppendPageHundred(benchmark::State &state)
{
    const QList<Json> held = moments(99 * 20, 1);
    const QList<Json> page = moments(20, 99 * 20 + 1);
    for (auto _ : state) {
        state.PauseTiming();
        kestrin::chronicle::MomentListModel model;
        kestrin::chronicle::MomentListView view(&model);
        view.resize(900, 10);
        model.replaceAll(held);
        state.ResumeTiming();
        model.append(page);
        benchmark::DoNotOptimize(view.height());
    }
}
BENCHMARK(BM_AppendPageHundred)->Unit(benchmark::kMicrosecond);

// One 960 × 800 viewport of a scroll view over the list, scrolled to the middle.
void BM_PaintViewport(benchmark::State &state)
{
    const int rows = int(state.range(0));
    kestrin::chronicle::MomentListModel model;
    model.replaceAll(moments(rows, 1));
    auto *view = new kestrin::chronicle::MomentListView(&model);
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.setWidget(view);
    scroll.resize(960, 800);
    scroll.show();
    QApplication::processEvents();
    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum() / 2);
    QApplication::processEvents();
    QWidget *viewport = scroll.viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        viewport->render(&painter);
    }
    state.counters["rows"] = rows;
    state.counters["painted"] = view->lastPaintedRows();
}
BENCHMARK(BM_PaintViewport)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kestrin::ui::applyTheme(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
