// Red-letter confirmation forms at scale: a 5,000-form answer read into records with each form's
// status label, colour and offered actions (what the ledger draws), against a bare parse of the
// same answer; and the ledger's painted list with 50 and 5,000 forms: one viewport of the page's
// scroll area painted, and a new list built over the rows (the page builds one on every change).
#include "app/finance/invoice/invoice_reply_lists.h"
#include "app/finance/red_invoice/red_confirmation_records.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/red_invoice/views/red_confirmation_list_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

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

QList<RedConfirmationRecord> ledgerForms(int count)
{
    const QList<RedConfirmationRecord> all =
        dataListOf<RedConfirmationRecord>(Json::parse(confirmationAnswer()), "data", parseRedConfirmation);
    return all.mid(0, count);
}

// One viewport (1,000 × 800) of the page's scroll area, scrolled to the middle of the ledger, the
// list in its card as the page shows it.
void BM_LedgerViewportPaint(benchmark::State &state)
{
    RedConfirmationListModel model;
    model.setRows(RedConfirmationListKind::ledger, ledgerForms(int(state.range(0))), {});
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    auto *view = new RedConfirmationListView(&model);
    column->addWidget(InvoiceSectionCard(view, body));
    column->addStretch(1);
    scroll.setWidget(body);
    scroll.resize(1000, 800);
    scroll.show();
    QApplication::processEvents();
    scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum() / 2);
    QApplication::processEvents();
    for (auto _ : state) {
        const QPixmap shot = scroll.viewport()->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    state.counters["rows_painted"] = view->rowsInLastPaint();
}
BENCHMARK(BM_LedgerViewportPaint)->Arg(50)->Arg(5000)->Unit(benchmark::kMillisecond);

// A new list over rows already in the model, laid out at the page's width.
void BM_LedgerViewBuild(benchmark::State &state)
{
    RedConfirmationListModel model;
    model.setRows(RedConfirmationListKind::ledger, ledgerForms(int(state.range(0))), {});
    for (auto _ : state) {
        RedConfirmationListView view(&model);
        view.resize(968, view.height());
        benchmark::DoNotOptimize(view.height());
    }
}
BENCHMARK(BM_LedgerViewBuild)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
