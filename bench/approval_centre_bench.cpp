// The wide approval list on large lists: (a) reading a 5,000-row to-do payload into tasks and
// building the table's model, against a bare JSON parse of the same payload (the floor any reader
// pays); (b) painting one viewport of the table with 100 and with 5,000 rows, which must not grow
// with the row count (only the rows in view are painted).

#include "app/approval/approval_task.h"
#include "app/approval/views/approval_task_list_model.h"
#include "app/approval/views/approval_task_row_delegate.h"
#include "app/approval/views/approval_task_table.h"
#include "app/ui/theme/theme.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <string>

namespace {

using kestrin::approval::ApprovalTask;
using kestrin::approval::Json;

std::string todoPayload(int rows)
{
    Json data = Json::array();
    for (int i = 0; i < rows; ++i) {
        data.push_back(Json{{"id", 100000 + i},
                            {"flowInstId", 500000 + i},
                            {"flowTitle", "费用报销审批-差旅费报销第" + std::to_string(i) + "单-2026-05-01"},
                            {"flowDefName", "费用报销审批"},
                            {"nodeId", "finance-review"},
                            {"nodeName", "财务审批"},
                            {"initiatorName", "申请人" + std::to_string(i % 50)},
                            {"status", "PENDING"},
                            {"claimTime", i % 3 == 0 ? Json() : Json("2026-05-01T09:00:00")},
                            {"createTime", "2026-05-01T08:00:00"},
                            {"dueTime", "2026-05-03T18:00:00"}});
    }
    return Json{{"code", 0}, {"msg", "ok"}, {"data", data}, {"total", rows}}.dump();
}

const std::string &largePayload()
{
    static const std::string payload = todoPayload(5000);
    return payload;
}

QList<ApprovalTask> readTasks(const std::string &payload)
{
    const Json document = Json::parse(payload);
    QList<ApprovalTask> tasks;
    tasks.reserve(qsizetype(document["data"].size()));
    for (const Json &record : document["data"])
        tasks.append(kestrin::approval::normalizeApprovalTask(record, true));
    return tasks;
}

void BM_BareJsonParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(largePayload()));
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

void BM_ReadTasksAndBuildModel(benchmark::State &state)
{
    for (auto _ : state) {
        kestrin::approval::ApprovalTaskListModel model;
        model.setTasks(kestrin::ui::ApprovalBucket::todo, readTasks(largePayload()));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ReadTasksAndBuildModel)->Unit(benchmark::kMillisecond);

// One 1,200 × 800 viewport of the page's scroll view, scrolled to the middle of the rows.
void BM_PaintViewport(benchmark::State &state)
{
    const int rows = int(state.range(0));
    auto *table = new kestrin::approval::ApprovalTaskTable;
    kestrin::approval::ApprovalBucketState bucket;
    bucket.visibleTasks = readTasks(todoPayload(rows));
    bucket.total = rows;
    table->setState(kestrin::ui::ApprovalBucket::todo, bucket);
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.setWidget(table);
    scroll.resize(1200, 800);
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
}
BENCHMARK(BM_PaintViewport)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond);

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
