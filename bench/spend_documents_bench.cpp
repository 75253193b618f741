// The spend list's merge: three page answers of 2,000 documents each read into records, merged and
// sorted newest first, against a bare JSON parse of the same three texts (reading and sorting
// should stay a small multiple of the parse).
#include "app/finance/spending/spend_records.h"

#include <benchmark/benchmark.h>

#include <array>

using namespace kestrin::finance;

namespace {

constexpr int kDocumentsPerKind = 2000;
constexpr std::array kScenes = {FinanceSpendScene::expenseReimbursement, FinanceSpendScene::paymentRequest,
                                FinanceSpendScene::personalAdvance};

// The kind number picks the id range and the code prefix and shifts the days, so the three answers
// differ while staying the same on every run.
std::string pageAnswer(int kind)
{
    Json data = Json::array();
    for (int i = 0; i < kDocumentsPerKind; ++i) {
        // Days stay within 1 to 28, so every month gets a valid date. For kind 2 and i = 5, the
        // day is 1 + 37 % 28 = 10 and the minute 65 % 60 = 5, giving 2026-06-10 05:05:00.
        // Neighbouring rows are out of date order, which leaves the sort real work.
        const int day = 1 + (i * 7 + kind) % 28;
        const int minute = (i * 13) % 60;
        char submitTime[32];
        std::snprintf(submitTime, sizeof submitTime, "2026-%02d-%02d %02d:%02d:00", 1 + i % 12, day, i % 24, minute);
        // Ids run on from kind to kind (1 to 2000, 2001 to 4000, 4001 to 6000), so no two
        // documents share one after the merge. The reader also has to cope with mixed input: null
        // workflow ids, amounts as text or as numbers, and "-" for a submit time on every 97th
        // row.
        data.push_back(Json{{"id", kind * kDocumentsPerKind + i + 1},
                            {"workflowInstanceId", i % 3 == 0 ? Json(nullptr) : Json(9000 + i)},
                            {"title", "单据 " + std::to_string(i)},
                            {"code", "SP-" + std::to_string(kind) + "-" + std::to_string(i)},
                            {"applicant", "员工" + std::to_string(i % 50)},
                            {"department", "部门" + std::to_string(i % 9)},
                            {"amount", i % 4 == 0 ? Json(std::to_string(i) + ".50") : Json(1200.25 + i)},
                            {"status", i % 5 == 0 ? "APPROVAL" : "paid"},
                            {"submitTime", i % 97 == 0 ? "-" : submitTime},
                            {"summary", "说明 " + std::to_string(i)},
                            {"advanceType", "差旅借支"},
                            {"payeeName", "供应商" + std::to_string(i % 30)},
                            {"paymentType", "供应商付款"},
                            {"category", "日常费用报销"},
                            {"relatedProject", "P-" + std::to_string(i % 40)},
                            {"remainingAmount", i % 2 == 0 ? 300 : 0}});
    }
    return Json{{"code", 0}, {"msg", "ok"}, {"data", data}, {"total", kDocumentsPerKind}, {"pageNumber", 0}}.dump();
}

const std::array<std::string, 3> &pageAnswers()
{
    // The position in this array is the kind, and the merge pairs it with the same position in
    // kScenes, so the two arrays must keep equal length and order.
    static const std::array<std::string, 3> answers = {pageAnswer(0), pageAnswer(1), pageAnswer(2)};
    return answers;
}

void BM_BareParse(benchmark::State &state)
{
    for (auto _ : state)
        for (const std::string &answer : pageAnswers())
            benchmark::DoNotOptimize(Json::parse(answer));
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

void BM_ReadMergeAndSort(benchmark::State &state)
{
    for (auto _ : state) {
        // A fresh list for each iteration: a kept one would grow and would reach the sort already
        // ordered.
        QList<SpendDocument> merged;
        for (size_t i = 0; i < kScenes.size(); ++i)
            merged.append(readSpendDocumentPage(kScenes[i], Json::parse(pageAnswers()[i])).items);
        sortNewestFirst(merged);
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(BM_ReadMergeAndSort)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
