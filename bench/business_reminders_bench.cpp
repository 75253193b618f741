// The business workbench's reminder aggregation: nine sources of 2,000 records each (the most the
// paged reads collect) through the reminder tests, builders and the hash-based dedupe, against a
// bare parse of the same payload. The aggregation should stay within a small multiple of the
// parse, so a reload never stalls the UI thread noticeably.
#include "app/business/workbench/business_reminders.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace kestrin::business;
using kestrin::backend::Json;

namespace {

constexpr int kRecordsPerSource = 2000;

// One source's reply text: records that mostly pass their source's test, with repeats so the
// dedupe has work.
std::string sourcePayload(int source)
{
    Json data = Json::array();
    for (int i = 0; i < kRecordsPerSource; ++i) {
        const int id = i % 1500 + 1;  // a quarter repeats
        Json record{{"id", id},
                    {"orderNo", "SO-" + std::to_string(id)},
                    {"orderName", "订单" + std::to_string(id)},
                    {"projectNo", source == 1 || source == 3 || source == 4 ? "P-" + std::to_string(id) : ""},
                    {"projectName", "项目" + std::to_string(id)},
                    {"partyName", "客户" + std::to_string(i % 97)},
                    {"approvalStatus", source <= 1 ? "APPROVING" : "APPROVED"},
                    {"status", "PERFORMING"},
                    {"projectStatus", "IN_PROGRESS"},
                    {"totalAmount", 1000 + i},
                    {"deliveredAmount", 1000 + i},
                    {"acceptanceRequired", true},
                    {"progressPercent", 100},
                    {"sourceType", source == 6 || source == 8 ? 3 : 2},
                    {"sourceId", id},
                    {"invoiceApplyId", "A-" + std::to_string(id)},
                    {"applyAmount", "1234.50"},
                    {"outstandingAmount", 10},
                    {"planDate", "2024-01-01"},
                    {"currentOwnerName", "负责人"}};
        data.push_back(record);
    }
    return Json{{"code", 0}, {"total", kRecordsPerSource}, {"data", data}}.dump();
}

const std::array<std::string, 9> &payloads()
{
    static const std::array<std::string, 9> texts = [] {
        std::array<std::string, 9> all;
        for (int i = 0; i < 9; ++i)
            all[i] = sourcePayload(i);
        return all;
    }();
    return texts;
}

ReminderSources parseSources()
{
    ReminderSources sources;
    for (int i = 0; i < 9; ++i) {
        const Json reply = Json::parse(payloads()[i]);
        for (const Json &record : reply.at("data"))
            sources[i].append(record);
    }
    return sources;
}

void BM_ParseOnly(benchmark::State &state)
{
    payloads();  // built once, outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(parseSources());
    state.SetItemsProcessed(state.iterations() * 9 * kRecordsPerSource);
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_ParseAndAggregate(benchmark::State &state)
{
    payloads();
    for (auto _ : state) {
        const ReminderSources sources = parseSources();
        benchmark::DoNotOptimize(aggregateBusinessReminders(sources));
    }
    state.SetItemsProcessed(state.iterations() * 9 * kRecordsPerSource);
}
BENCHMARK(BM_ParseAndAggregate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
