// The sales-order records page: appending a page of 20 rows to a list that already holds 5,000
// (rows built from the records, then inserted into the painted list's model), against parsing that
// page's reply. The append should cost about as much as the parse, whatever the number of rows
// already held.
#include "app/business/sales/order_records_page.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

using namespace kestrin::business;
using kestrin::backend::Json;

namespace {

constexpr int kHeldRows = 5000;
constexpr int kPageRows = 20;

Json salesRecord(int i)
{
    return Json{{"id", i},
                {"saleNo", "CK-" + std::to_string(i)},
                {"billDate", "2025-03-01"},
                {"applicationTime", "2025-03-02 10:00"},
                {"saleStatus", i % 3 == 0 ? "2" : "1"},
                {"taskStatus", Json{{"code", 1}, {"value", "待出库"}}},
                {"requestedQuantity", 12.5},
                {"completedQuantity", "10"},
                {"pendingQuantity", 2.5}};
}

const std::string &pagePayload()
{
    static const std::string text = [] {
        Json data = Json::array();
        for (int i = 0; i < kPageRows; ++i)
            data.push_back(salesRecord(kHeldRows + i));
        return Json{{"code", 0}, {"total", kHeldRows + kPageRows}, {"data", data}}.dump();
    }();
    return text;
}

QList<RecordsPageRow> heldRows()
{
    QList<Json> records;
    for (int i = 0; i < kHeldRows; ++i)
        records.append(salesRecord(i));
    return recordsPageRows(SalesOrderCollaborationKind::outbound, records);
}

void BM_ParsePage(benchmark::State &state)
{
    for (auto _ : state) {
        Json reply = Json::parse(pagePayload());
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_ParsePage);

void BM_AppendPageToHeldRows(benchmark::State &state)
{
    const QList<RecordsPageRow> held = heldRows();
    const Json reply = Json::parse(pagePayload());
    QList<Json> page;
    for (const Json &record : reply.at("data"))
        page.append(record);
    std::optional<RecordsPageRowModel> model;
    for (auto _ : state) {
        state.PauseTiming();
        model.reset();  // dropping the previous 5,020 rows is not part of an append
        model.emplace();
        QList<RecordsPageRow> owned = held;
        owned.detach();  // the page's model owns its rows alone
        model->replaceRows(std::move(owned));
        state.ResumeTiming();
        model->appendRows(recordsPageRows(SalesOrderCollaborationKind::outbound, page));
        benchmark::DoNotOptimize(model->rowCount());
    }
}
BENCHMARK(BM_AppendPageToHeldRows);

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
