// The stock query with a 2,000-row answer: reading the reply and modelling its table rows against
// a bare JSON parse of the same text (the modelling should stay a small multiple of the parse), and
// painting one viewport of the table at 50 and at 2,000 rows (only exposed rows are painted, so the
// two should cost about the same).
#include "app/backend/business_fields.h"
#include "app/business/inventory/inventory_data_table.h"
#include "app/business/inventory/inventory_values.h"
#include "app/business/inventory/stock_query_page.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

using namespace kestrin::business;
using kestrin::backend::Json;

namespace {

constexpr int kStockRows = 2000;

const std::string &stockAnswer()
{
    static const std::string text = [] {
        Json records = Json::array();
        for (int i = 0; i < kStockRows; ++i)
            records.push_back(Json{{"productId", i + 1},
                                   {"warehouseId", i % 7 + 1},
                                   {"productCode", "P" + std::to_string(i + 1)},
                                   {"productName", "商品" + std::to_string(i + 1)},
                                   {kestrin::backend::kStockVariantKey, "规格" + std::to_string(i % 13)},
                                   {"unitName", "个"},
                                   {"warehouseName", "仓库" + std::to_string(i % 7 + 1)},
                                   {"quantity", i % 5 == 0 ? Json("12.5") : Json(i % 300)},
                                   {"averagePrice", 3.25 + i % 11},
                                   {"minStock", 10},
                                   {"maxStock", 250}});
        return Json{{"code", 0}, {"data", Json{{"records", records}, {"total", kStockRows}}}}.dump();
    }();
    return text;
}

void BM_BareParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(stockAnswer()));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

void BM_ReadAndModel(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<Json> records = readRecordsFromResponse(Json::parse(stockAnswer()));
        benchmark::DoNotOptimize(stockTableRows(records, false, [](const Json &) {}));
    }
}
BENCHMARK(BM_ReadAndModel)->Unit(benchmark::kMillisecond);

void BM_PaintViewport(benchmark::State &state)
{
    const QList<Json> records = readRecordsFromResponse(Json::parse(stockAnswer())).mid(0, int(state.range(0)));
    InventoryDataTable table(QStringLiteral("bench"),
                             {{"商品编码", 13}, {"商品名称", 17}, {"规格", 12}, {"单位", 10, 58, Qt::AlignHCenter}, {"仓库", 13},
                              {"当前库存", 11}, {"平均单价", 11}, {"库存金额", 12}, {"状态", 10, 92, Qt::AlignHCenter},
                              {"操作", 10, 82, Qt::AlignHCenter}},
                             900, QStringLiteral("空"));
    table.resize(1200, 100);
    table.setRows(stockTableRows(records, false, [](const Json &) {}));
    QImage viewport(1200, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        table.canvas()->render(&viewport, QPoint(), QRegion(0, 0, 1200, 800));
        benchmark::DoNotOptimize(viewport.constBits());
    }
}
BENCHMARK(BM_PaintViewport)->Arg(50)->Arg(kStockRows)->Unit(benchmark::kMicrosecond);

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
