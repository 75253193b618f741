// The collaboration record list with many loaded records: appending a page of 20 and a refresh
// whose first page did not change must cost what they cost with 100 records loaded (only the
// page's rows are built and measured; the model is never reset). And the summaries of 5,000
// records against a bare parse of the payload they come in.
#include "app/business/collaboration/collaboration_rows.h"
#include "app/business/collaboration/views/collaboration_row_list.h"

#include <QApplication>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <string>

using namespace kestrin::business;
using kestrin::backend::Json;

namespace {

constexpr int kPage = 20;

Json outboundRecord(int i)
{
    return Json{{"id", i},
                {"sourceNo", "SO-2026-" + std::to_string(10000 + i)},
                {"sourceType", i % 3 == 0 ? "PROJECT" : "SALES_ORDER"},
                {"sourceId", 100 + i},
                {"partyName", "客户" + std::to_string(i % 97)},
                {"applicationTime", "2026-03-05 10:20:00"},
                {"requestedQuantity", 10 + i % 7},
                {"completedQuantity", i % 11},
                {"pendingQuantity", 3.5},
                {"taskCount", i % 2},
                {"saleNo", i % 5 == 0 ? Json("XS-" + std::to_string(i)) : Json()}};
}

CollaborationRowItem rowItem(const Json &record)
{
    const auto actions = centreRowActions(BusinessCollaborationKind::outbound, record);
    return {toCollaborationRecordRow(buildCollaborationSummary(BusinessCollaborationKind::outbound, record), [] {}, actions), {}, false};
}

QList<CollaborationRowItem> rowItems(int first, int count)
{
    QList<CollaborationRowItem> items;
    for (int i = first; i < first + count; ++i)
        items.append(rowItem(outboundRecord(i)));
    return items;
}

// A list of `loaded` rows shown as the list page shows it: 1000 wide in a 600 high scroll area.
struct LoadedList
{
    QScrollArea area;
    CollaborationRowModel model{QStringLiteral("row-")};
    CollaborationRowListView *view = new CollaborationRowListView(&model, CollaborationRowForm::desktopRow);

    explicit LoadedList(int loaded)
    {
        area.setWidgetResizable(true);
        area.setWidget(view);
        area.resize(1000, 600);
        area.show();
        model.setItems(rowItems(0, loaded));
        QApplication::processEvents();
    }
};

void BM_AppendPageOfTwenty(benchmark::State &state)
{
    const int loaded = int(state.range(0));
    std::vector<Json> page;
    for (int i = 0; i < kPage; ++i)
        page.push_back(outboundRecord(loaded + i));
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<LoadedList>(loaded);
        state.ResumeTiming();
        QList<CollaborationRowItem> added;
        for (const Json &record : page)
            added.append(rowItem(record));
        list->model.appendItems(std::move(added));
        QApplication::processEvents();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendPageOfTwenty)->Arg(100)->Arg(5000)->Iterations(3)->Unit(benchmark::kMillisecond);

// A refresh whose first page is what the first rows already show: the page's rows are rebuilt
// and updated in place, the rows past it go in one removal.
void BM_RefreshWithUnchangedFirstPage(benchmark::State &state)
{
    const int loaded = int(state.range(0));
    std::vector<Json> page;
    for (int i = 0; i < kPage; ++i)
        page.push_back(outboundRecord(i));
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<LoadedList>(loaded);
        state.ResumeTiming();
        QList<CollaborationRowItem> fresh;
        for (const Json &record : page)
            fresh.append(rowItem(record));
        list->model.setItems(std::move(fresh));
        QApplication::processEvents();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RefreshWithUnchangedFirstPage)->Arg(100)->Arg(5000)->Iterations(3)->Unit(benchmark::kMillisecond);

const std::string &payload()
{
    static const std::string text = [] {
        Json data = Json::array();
        for (int i = 0; i < 5000; ++i)
            data.push_back(outboundRecord(i));
        return Json{{"code", 0}, {"total", 5000}, {"data", data}}.dump();
    }();
    return text;
}

void BM_SummariesOfFiveThousand(benchmark::State &state)
{
    const auto kinds = collaborationKinds();
    for (auto _ : state) {
        const Json reply = Json::parse(payload());
        int index = 0;
        for (const Json &record : reply["data"]) {
            benchmark::DoNotOptimize(buildCollaborationSummary(kinds[index % kinds.size()], record));
            ++index;
        }
    }
}
BENCHMARK(BM_SummariesOfFiveThousand)->Unit(benchmark::kMillisecond);

void BM_FiveThousandBareParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(payload()));
}
BENCHMARK(BM_FiveThousandBareParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
