// The 报税 tab while a follow-up runs: what one poll costs to draw. The workbench is shown over a
// local fake platform with 10 and 100 tasks; each iteration is one poll of a running refresh job
// whose progress moved (read outside the timing), then the drawing of that change as the page does
// it, with the layout it asks for.
#include "app/backend/session_store.h"
#include "app/finance/tax_filing/filing_workbench_state.h"
#include "app/finance/tax_filing/views/tax_filing_workbench.h"
#include "fakes/fake_fiscora_server.h"
#include "fakes/memory_secure_storage.h"
#include "fakes/wait_for_task.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

using namespace kestrin::finance::tax_filing;
using kestrin::fakes::FakeFiscoraServer;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using Json = nlohmann::ordered_json;

namespace {

Json tasksOf(int count)
{
    const char *types[] = {"增值税", "企业所得税", "个人所得税", "财务报表", "印花税"};
    Json tasks = Json::array();
    for (int i = 0; i < count; ++i)
        tasks.push_back(Json{{"id", "t" + std::to_string(i)},
                             {"taxType", types[i % 5]},
                             {"dataStatus", "ready"},
                             {"declarationSnapshotAvailable", true},
                             {"declarationSubmissionReady", i % 3 == 0},
                             {"payableAmount", std::to_string(100 + i) + ".50"},
                             {"amountSource", "DECLARATION"},
                             {"deadline", "2026-04-15"}});
    return tasks;
}

std::unique_ptr<kestrin::backend::SessionStore> signedIn()
{
    auto store = std::make_unique<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    Json login = Json::parse(R"({"userInfo":{"id":"7","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"财务部","spaceType":"STANDARD"}]})");
    // The token comes from the fake server's own constant, and the current organisation must be an
    // id from orgList above.
    login["token"] = FakeFiscoraServer::kOaToken;
    login["currentOrgId"] = "100";
    store->applyLoginResult(login, QStringLiteral("zs"), QStringLiteral("http://127.0.0.1:1/harbor"));
    return store;
}

// Runs the event loop on this thread so that replies can arrive while waiting. There is no
// timeout, so the condition must be one that comes true.
void waitUntil(const std::function<bool()> &done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_PollRedraw(benchmark::State &state)
{
    // Declared before the workbench and so destroyed after it: the server is there for as long as
    // the workbench can call it.
    FakeFiscoraServer server;
    Json entry = Json::parse(R"({"tenantId":"T1","subjectId":"S1","subjectName":"测试企业","taxpayerNum":"91440300MA5ABCDEFG",
        "loginStatus":"valid"})");
    // The subject id S1 here is the one in the paths registered below; change them together.
    server.setEntryData(entry);
    const Json tasks = tasksOf(int(state.range(0)));
    server.handle("GET", "/fiscora/filing/tasks", [tasks](const FakeRequest &) { return FakeResponse::envelope(tasks); });
    server.envelope("GET", "/fiscora/filing/subjects/S1/business-access",
                    Json::parse(R"({"enterpriseTaxAccess":{"status":"VALID","ready":true}})"));
    server.envelope("GET", "/fiscora/filing/subjects/S1/periods/*", nullptr);
    // The job handler captures this by reference, so each poll reports the value set just before
    // it.
    int progress = 0;
    server.handle("GET", "/fiscora/filing/refresh-jobs/R1", [&progress](const FakeRequest &) {
        return FakeResponse::envelope(Json{{"jobId", "R1"}, {"status", "PROCESSING"}, {"progress", progress}});
    });

    const auto store = std::shared_ptr<kestrin::backend::SessionStore>(signedIn());
    TaxFilingScreenSetup setup;
    setup.connection.baseUrl = server.baseUrl();
    setup.connection.schedule.refreshIntervalMs = 0;
    setup.connection.schedule.refreshPolls = 1;
    TaxFilingWorkbench workbench(store, QStringLiteral("scope"), {}, true, setup);
    workbench.resize(1280, 860);
    workbench.show();
    FilingWorkbenchState &filing = *workbench.state();
    // Both conditions are needed: "not loading" alone would also accept a state that has no tasks
    // yet.
    waitUntil([&] { return !filing.loading() && !filing.tasks().isEmpty(); });
    QApplication::processEvents();
    // An empty name matches any timer, so this takes the first QTimer that is a direct child of
    // the workbench. Another direct timer added there could be picked instead.
    QTimer *render = workbench.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    if (!render) {
        state.SkipWithError("the workbench has drawn nothing");
        return;
    }

    for (auto _ : state) {
        state.PauseTiming();
        // Runs through 0 to 99 and wraps, so the value differs from the previous poll's every time
        // and there is a change to draw.
        progress = (progress + 1) % 100;
        // Waiting for the poll runs the event loop, where the render timer could fire and draw
        // outside the timing. With its signals blocked, a timeout passes without drawing, and the
        // change is left for the timed part.
        render->blockSignals(true);
        kestrin::fakes::waitForTask(filing.pollRefreshJob(QStringLiteral("R1")));
        render->blockSignals(false);
        state.ResumeTiming();
        // Starts the timer with the interval it already has, so any such delay is part of the
        // measured time. The loop ends once the timer is inactive, which relies on it not
        // repeating.
        render->start();
        while (render->isActive())
            QApplication::processEvents();
        // Delivers events the drawing has posted, such as layout requests, so their cost counts in
        // this iteration and does not leak into the next.
        QApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_PollRedraw)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before the benchmarks run because they build widgets, which need an application
    // object.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
