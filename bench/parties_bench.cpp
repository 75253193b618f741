// The party detail's figures: 1,000 contracts, sales orders, projects and receivable plans
// through the determined/hidden split, the plan totals and the metrics, against a bare parse of
// the same payload; and the determined-business list (painted cards, no widget per row), which
// should open and paint 3,000 rows about as fast as 30.
#include "app/business/parties/party_contract_detail_data.h"
#include "app/business/parties/party_transaction_views.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <string>

using namespace kestrin::business;
using kestrin::backend::Json;

namespace {

constexpr int kRecords = 1000;

std::string partyPayload()
{
    Json detail{{"id", 1}, {"partyName", "星河"}};
    Json contracts = Json::array(), orders = Json::array(), projects = Json::array(), plans = Json::array();
    for (int i = 0; i < kRecords; ++i) {
        contracts.push_back({{"id", i + 1}, {"contractNo", "HT" + std::to_string(i)}, {"contractName", "合同" + std::to_string(i)},
                             {"status", {{"code", 1 + i % 5}, {"label", "状态"}}}, {"amount", 1000 + i}});
        orders.push_back({{"id", 10000 + i}, {"orderNo", "SO" + std::to_string(i)}, {"orderName", "订单" + std::to_string(i)},
                          {"contractId", i % 3 == 0 ? Json(i + 1) : Json()}, {"status", 1 + i % 8}, {"approvalStatus", 2 + i % 3},
                          {"totalAmount", std::to_string(500 + i)}, {"receivedAmount", 100}});
        projects.push_back({{"id", 20000 + i}, {"projectNo", "XM" + std::to_string(i)}, {"projectName", "项目" + std::to_string(i)},
                            {"contractId", i % 4 == 0 ? Json(i + 1) : Json()}, {"projectStatus", {{"code", i % 4}}},
                            {"approvalStatus", i % 3}, {"progressStatus", i % 2}, {"totalAmount", 800 + i}, {"receivedAmount", "50.5"}});
        plans.push_back({{"id", 30000 + i}, {"contractId", 1 + i % 700}, {"receivedAmount", 10}, {"outstandingAmount", 20}});
    }
    detail["relatedContracts"] = contracts;
    detail["relatedSalesOrders"] = orders;
    detail["relatedProjects"] = projects;
    detail["relatedReceivablePlans"] = plans;
    return detail.dump();
}

const std::string &payload()
{
    static const std::string text = partyPayload();
    return text;
}

void BM_PartyPayloadBareParse(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(payload()));
}
BENCHMARK(BM_PartyPayloadBareParse)->Unit(benchmark::kMillisecond);

void BM_PartyPayloadParseAndDerive(benchmark::State &state)
{
    for (auto _ : state) {
        const PartyFigures figures = derivePartyFigures(Json::parse(payload()));
        benchmark::DoNotOptimize(figures.determined.size());
    }
}
BENCHMARK(BM_PartyPayloadParseAndDerive)->Unit(benchmark::kMillisecond);

// Builds the list with n rows, shows it and paints one frame.
void BM_DeterminedListOpen(benchmark::State &state)
{
    QList<DeterminedBusinessRow> rows;
    for (int i = 0; i < state.range(0); ++i)
        rows.append({RelatedRecordRef{RelatedDetailKind::contract, i + 1, "合同"}, "合同", "HT" + QString::number(i), "合同名称",
                     "-", kestrin::ui::Quantity{1000 + i, 0}, kestrin::ui::Quantity{10, 0}, kestrin::ui::Quantity{990, 0}, "执行中"});
    for (auto _ : state) {
        PaintedCardList *list = determinedBusinessList(rows);
        list->resize(800, list->height());
        const QPixmap frame = list->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        delete list;
    }
}
BENCHMARK(BM_DeterminedListOpen)->Arg(30)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
