// The finance reports with large replies: a statements dashboard of 2,000 metrics indexed and its
// three statements built from the catalogue, against a bare JSON parse of the same text (the
// indexing should stay a small multiple of the parse); a 1,000-row budget execution detail
// modelled; and one viewport of the detail table painted at 50 and at 1,000 rows (only exposed
// rows are painted, so the two should cost about the same).
#include "app/finance/reports/statement_rules.h"
#include "app/finance/reports/views/budget_detail_table.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

using namespace kestrin::finance::reports;

namespace {

constexpr int kMetrics = 2000;
constexpr int kBudgetRows = 1000;

const std::string &dashboardText()
{
    static const std::string text = [] {
        Json sections = Json::array();
        Json groups = Json::array();
        for (int s = 0; s < 20; ++s) {
            Json metrics = Json::array();
            for (int i = 0; i < kMetrics / 40; ++i) {
                const int n = s * 100 + i;
                metrics.push_back(Json{{"key", "metric_" + std::to_string(n)}, {"label", "指标（" + std::to_string(n) + "）"}, {"value", n * 12.5}});
            }
            sections.push_back(Json{{"key", "s" + std::to_string(s)}, {"title", "报表" + std::to_string(s)}, {"metrics", metrics}});
            groups.push_back(Json{{"metrics", metrics}});
        }
        sections[0]["metrics"].push_back(Json{{"key", "bankDeposit"}, {"label", "银行存款"}, {"value", "1,000"}});
        sections[1]["metrics"].push_back(Json{{"key", "salesExpense"}, {"label", "销售费用"}, {"value", 100}});
        return Json{{"code", 0}, {"data", Json{{"reportSections", sections}, {"fieldCatalogGroups", groups}}}}.dump();
    }();
    return text;
}

const Json &budgetRows()
{
    static const Json rows = [] {
        Json list = Json::array();
        for (int i = 0; i < kBudgetRows; ++i)
            list.push_back(Json{{"itemName", "预算项目" + std::to_string(i)}, {"itemType", i % 10 == 0 ? 1 : 2}, {"categoryId", i + 1},
                                {"parentId", i % 10 == 0 ? Json() : Json(i / 10 * 10 + 1)}, {"status", i % 7 == 0 ? "超支" : "正常"},
                                {"monthBudget", 1000 + i}, {"monthActual", "1,0" + std::to_string(i % 100) + ".5"}});
        return list;
    }();
    return rows;
}

void BM_BareParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(dashboardText()));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

void BM_IndexAndCatalogue(benchmark::State &state)
{
    for (auto _ : state) {
        const Json reply = Json::parse(dashboardText());
        benchmark::DoNotOptimize(statementSections(reply.at("data")));
    }
}
BENCHMARK(BM_IndexAndCatalogue)->Unit(benchmark::kMillisecond);

void BM_ModelBudgetDetail(benchmark::State &state)
{
    BudgetDetailModel model;
    for (auto _ : state) {
        model.setRows(budgetRows(), budgetRows(), QStringLiteral("month"), std::nullopt);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ModelBudgetDetail)->Unit(benchmark::kMillisecond);

void BM_PaintViewport(benchmark::State &state)
{
    Json rows = Json::array();
    for (int i = 0; i < int(state.range(0)); ++i)
        rows.push_back(budgetRows()[size_t(i)]);
    BudgetDetailTable table([](const Json &) {});
    table.resize(1200, 800);
    table.detailModel()->setRows(rows, budgetRows(), QStringLiteral("month"), std::nullopt);
    QImage viewport(1200, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        table.render(&viewport);
        benchmark::DoNotOptimize(viewport.constBits());
    }
}
BENCHMARK(BM_PaintViewport)->Arg(50)->Arg(kBudgetRows)->Unit(benchmark::kMicrosecond);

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
