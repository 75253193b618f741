// Red-letter confirmation forms at scale: a 5,000-form answer read into records with each form's
// status label, colour and offered actions (what the ledger draws), against a bare parse of the
// same answer.
#include "app/finance/invoice/invoice_reply_lists.h"
#include "app/finance/red_invoice/red_confirmation_records.h"

#include <benchmark/benchmark.h>

using namespace kestrin::finance;

namespace {

constexpr int kForms = 5000;

const std::string &confirmationAnswer()
{
    static const std::string answer = [] {
        const char *codes[] = {"0", "4", "5", "6", "7", "81", "82", "83", "84", "", "9"};
        const char *texts[] = {"CONFIRMED", "WAIT_CONFIRM", "PENDING", "APPLIED", "INITIALIZED", "other"};
        Json forms = Json::array();
        for (int i = 0; i < kForms; ++i)
            forms.push_back(Json{{"taxpayerNum", "91310000MA1K0002"},
                                 {"redBillNo", i % 5 == 0 ? "" : "RB" + std::to_string(100000 + i)},
                                 {"redApplySerialNo", "KTRX" + std::to_string(1000000000000000LL + i)},
                                 {"blueAllEleInvNo", i % 3 == 0 ? "" : "2431" + std::to_string(10000000 + i)},
                                 {"invoiceCode", "031"},
                                 {"invoiceNo", std::to_string(880000 + i)},
                                 {"taskId", i % 7 == 0 ? "T" + std::to_string(i) : ""},
                                 {"processState", codes[i % 11]},
                                 {"confirmationStatus", texts[i % 6]},
                                 {"statusMsg", i % 4 == 0 ? "平台处理中" : ""},
                                 {"updateTime", "2024-05-01 10:00:00"}});
        return Json{{"code", 0}, {"msg", "ok"}, {"data", forms}}.dump();
    }();
    return answer;
}

void BM_BareParse(benchmark::State &state)
{
    for (auto _ : state) {
        Json reply = Json::parse(confirmationAnswer());
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);

void BM_FormsWithStatusAndOffers(benchmark::State &state)
{
    for (auto _ : state) {
        const Json reply = Json::parse(confirmationAnswer());
        const QList<RedConfirmationRecord> forms = dataListOf<RedConfirmationRecord>(reply, "data", parseRedConfirmation);
        int offers = 0;
        for (const RedConfirmationRecord &form : forms) {
            benchmark::DoNotOptimize(confirmationStatusLabel(form));
            benchmark::DoNotOptimize(confirmationStatusColor(form));
            offers += int(canReviewConfirmation(form)) + int(canWithdrawConfirmation(form)) + int(isConfirmationIssuable(form));
        }
        benchmark::DoNotOptimize(offers);
    }
}
BENCHMARK(BM_FormsWithStatusAndOffers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
