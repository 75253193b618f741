// The filing workbench state against the fake platform: a task's own actions (snapshot,
// initialisation, outcome) and the platform pages.
#include "filing_workbench_fixture.h"
#include "app/backend/change_ledger.h"

#include <gtest/gtest.h>

namespace filing_workbench_task_actions_test_scope {
using namespace tax_filing_testing;
using namespace filing_workbench_testing;

namespace filing_workbench_task_actions_test {

TEST_F(FilingWorkbench, ATasksSnapshotOpensOnceWhilePressedAgain)
{
    server.handle("GET", "/fiscora/filing/tasks/t2/declaration", [](const FakeRequest &) {
        FakeResponse response = FakeResponse::envelope(jsonOf(R"({"status":"DONE"})"));
        response.delayMs = 300;
        return response;
    });
    startLoaded();
    ASSERT_EQ(taskActionFor(task("t2")), TaskAction::declarationSnapshot);
    state->runTaskAction(task("t2"));
    state->runTaskAction(task("t2"));
    EVENTUALLY_EQ(prompts.asked, QStringList{"snapshot:t2"}, 3000);
    // A second read would be answered after the same delay and ask once more.
    EXPECT_FALSE(kestrin::testing::holdsWithin(
        [&] { return prompts.asked.size() > 1 || server.requestsTo("/fiscora/filing/tasks/t2/declaration").size() > 1; }, 400));
    // Once shown and closed, it opens again.
    state->runTaskAction(task("t2"));
    EVENTUALLY_EQ(prompts.asked.size(), 2, 3000);
}

TEST_F(FilingWorkbench, InitialisationShowsTheReloadedTasksDataAndOutlivesThePage)
{
    int jobReads = 0;
    server.envelope("POST", "/fiscora/filing/tasks/t3/initialization", jsonOf(R"({"jobId":"I1","status":"PROCESSING"})"));
    server.handle("GET", "/fiscora/filing/initialization-jobs/I1", [&](const FakeRequest &) {
        if (++jobReads == 2)
            tasks[2]["declarationSnapshotAvailable"] = true;
        return FakeResponse::envelope(Json{{"jobId", "I1"}, {"status", jobReads < 2 ? "PROCESSING" : "SUCCESS"}});
    });
    server.envelope("GET", "/fiscora/filing/tasks/t3/declaration", jsonOf(R"({"status":"READY","submissionReady":true})"));
    startLoaded();
    state->toggleTaskSelection(task("t3"), true);
    state->runTaskAction(task("t3"));
    state->runTaskAction(task("t3"));  // pressed again while the data is fetched: nothing more
    EXPECT_TRUE(state->selectedTaskIds().isEmpty());
    EVENTUALLY_EQ(prompts.asked, QStringList{"snapshot:t3"}, 3000);
    EXPECT_EQ(prompts.snacks, QStringList{"印花税正在取数，离开页面也会继续执行"});
    ASSERT_EQ(server.requestsTo("/fiscora/filing/tasks/t3/initialization").size(), 1);
    EXPECT_EQ(server.requestsTo("/fiscora/filing/tasks/t3/initialization").constLast().body, "{}");
    EXPECT_EQ(prompts.lastSnapshot->status, "READY");

    // Left while the job runs: the job is still followed to its end, and nothing is shown or read.
    jobReads = 0;
    tasks[2]["declarationSnapshotAvailable"] = false;
    waitForTask(state->loadFilingWorkbench(true));
    prompts = RecordingWorkbenchPrompts();
    state->runTaskAction(task("t3"));
    EVENTUALLY_EQ(jobReads, 1, 2000);
    const int reads = taskReads();
    state.reset();
    EVENTUALLY_EQ(jobReads, 2, 3000);
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(taskReads(), reads);
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.snacks, QStringList{"印花税正在取数，离开页面也会继续执行"});
}

// An initialisation whose start was never answered, or whose job is no longer followed, may be
// fetching already: a second press starts nothing until a load shows the task's data changed or the
// user refreshes.
TEST_F(FilingWorkbench, AnInitialisationOfUnknownOutcomeIsNotStartedAgainBeforeTheUsersRefresh)
{
    for (const bool startLost : {true, false}) {
        SCOPED_TRACE(startLost);
        server.handle("POST", "/fiscora/filing/tasks/t3/initialization", [startLost](const FakeRequest &) {
            FakeResponse answer = FakeResponse::envelope(jsonOf(R"({"jobId":"I1","status":"PROCESSING"})"));
            if (startLost)
                answer.cutAfterBodyBytes = 5;
            return answer;
        });
        server.handle("GET", "/fiscora/filing/initialization-jobs/I1",
                      [](const FakeRequest &) { return FakeResponse::json(jsonOf(R"({"code":500,"msg":"busy"})"), 500); });
        const auto starts = [&] { return server.requestsTo("/fiscora/filing/tasks/t3/initialization").size(); };
        server.handle("GET", "/fiscora/filing/tasks", [this](const FakeRequest &request) {
            const bool january = request.query.queryItemValue(QStringLiteral("period")) == QLatin1String("2026-01");
            return FakeResponse::envelope(january ? Json::array() : tasks);
        });
        tasks = jsonOf(kReadyTasks);
        prompts = RecordingWorkbenchPrompts();
        startLoaded();
        waitForTask(state->initializeFilingTask(task("t3")));
        ASSERT_EQ(starts(), 1);
        EXPECT_EQ(prompts.snacks.last(), startLost ? QString::fromUtf8(kInitializationUnknownText)
                                                   : initializationReadFailedText(QStringLiteral("服务暂时不可用，请稍后重试")));
        waitForTask(state->loadFilingWorkbench(true));
        waitForTask(state->initializeFilingTask(task("t3")));
        EXPECT_EQ(starts(), 1);
        EXPECT_TRUE(prompts.asked.isEmpty());

        // The user's load of a month that does not list t3 keeps it held.
        const FilingTask t3 = task("t3");
        prompts.periodAnswers.push_back(QDate(2026, 1, 1));
        waitForTask(state->chooseFilingPeriod());
        EVENTUALLY_TRUE(!state->loading() && state->tasks().isEmpty(), 3000);
        waitForTask(state->initializeFilingTask(t3));
        EXPECT_EQ(starts(), 1);
        prompts.periodAnswers.push_back(QDate(2026, 3, 1));
        waitForTask(state->chooseFilingPeriod());
        EVENTUALLY_TRUE(!state->loading() && !state->tasks().isEmpty(), 3000);

        // The user's refresh frees it; so does a load showing the data changed.
        waitForTask(state->loadFilingWorkbench(false, false, LoadCause::user));
        waitForTask(state->initializeFilingTask(task("t3")));
        EXPECT_EQ(starts(), 2);
        tasks[2]["dataStatus"] = "processing";
        waitForTask(state->loadFilingWorkbench(true));
        waitForTask(state->initializeFilingTask(task("t3")));
        EXPECT_EQ(starts(), 3);
        // The space's ledger outlives the page: the next round starts from a settled one.
        waitForTask(state->loadFilingWorkbench(false, false, LoadCause::user));
        state.reset();
        server.http().clearRequests();
    }
}

// A 取数 followed no further says what happened: "未收到答复" only when the start's answer was
// lost; a failed job read names its error; polls that ran out say the job is still running.
TEST_F(FilingWorkbench, AnInitialisationFollowedNoFurtherNamesWhatStoppedIt)
{
    struct Case
    {
        const char *name;
        bool startLost;
        bool jobReadFails;
    };
    const Case cases[] = {{"start lost", true, false}, {"job read failed", false, true}, {"still running", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.handle("POST", "/fiscora/filing/tasks/t3/initialization", [c](const FakeRequest &) {
            FakeResponse answer = FakeResponse::envelope(jsonOf(R"({"jobId":"I1","status":"PROCESSING"})"));
            if (c.startLost)
                answer.closeWithoutResponse = true;
            return answer;
        });
        server.handle("GET", "/fiscora/filing/initialization-jobs/I1", [c](const FakeRequest &) {
            return c.jobReadFails ? FakeResponse::json(jsonOf(R"({"code":500,"msg":"取数服务维护中"})"), 500)
                                  : FakeResponse::envelope(jsonOf(R"({"jobId":"I1","status":"PROCESSING"})"));
        });
        setup.schedule.initializationPolls = 2;
        prompts = RecordingWorkbenchPrompts();
        startLoaded();
        waitForTask(state->initializeFilingTask(task("t3")));
        ASSERT_FALSE(prompts.snacks.isEmpty());
        const QString told = prompts.snacks.last();
        EXPECT_EQ(told.contains(QStringLiteral("未收到答复")), c.startLost) << told.toStdString();
        if (c.jobReadFails)
            EXPECT_TRUE(told.contains(QStringLiteral("取数服务维护中"))) << told.toStdString();
        if (!c.startLost && !c.jobReadFails)
            EXPECT_EQ(told, QString::fromUtf8(kInitializationStillRunningText));
        // A second press says the same; the user's refresh frees it.
        waitForTask(state->initializeFilingTask(task("t3")));
        EXPECT_EQ(prompts.snacks.last(), told);
        waitForTask(state->loadFilingWorkbench(false, false, LoadCause::user));
        EXPECT_TRUE(store->changes()->isEmpty());
        state.reset();
        server.http().clearRequests();
    }
}

TEST_F(FilingWorkbench, PlatformPagesNeedAPostEntryAndIgnoreLateResults)
{
    const struct
    {
        const char *method;
        std::optional<QString> error;
    } cases[] = {{"post", std::nullopt}, {"GET", QStringLiteral("Fiscora 未返回有效的安全页面入口")}};
    startLoaded();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        Json entry = jsonOf(R"({"tenantId":"T1","subjectId":"S1","webEntryUrl":"https://fiscora.test/entry","webEntryTicket":"tk"})");
        entry["webEntryMethod"] = c.method;
        server.setEntryData(entry);
        waitForTask(state->openEmbeddedFilingPage(editorPageFor(state->period(), task("t1"))));
        EXPECT_FALSE(state->openingPage());
        EXPECT_EQ(state->pageError(), c.error);
        EXPECT_EQ(state->pageSession().has_value(), !c.error);
        EXPECT_EQ(jsonOf(server.requestsTo("/fiscora/entry/oa-app").constLast().body.constData())["returnUrl"],
                  "/enterprise?taskId=t1&period=2026-03&embed=oa-windows");
    }
    EXPECT_EQ(state->session()->webEntryMethod, "post");

    // Closed while opening: the workbench stays shown.
    FakeResponse slow = FakeResponse::envelope(jsonOf(R"({"webEntryUrl":"https://x","webEntryTicket":"t","webEntryMethod":"POST"})"));
    slow.delayMs = 300;
    server.setEntryFailure(slow);
    prompts.snacks.clear();
    auto opening = state->openFilingRecordPage(QStringLiteral("t1"), QStringLiteral("增值税"));
    EXPECT_TRUE(state->openingPage());
    waitForTask(state->openFilingRecordPage(QStringLiteral("t2"), QStringLiteral("财务报表")));  // ignored meanwhile
    EXPECT_EQ(state->openPage()->taskId, "t1");
    EXPECT_TRUE(state->openPage()->isDialog);
    state->closeEmbeddedFilingPage();
    waitForTask(std::move(opening));
    EXPECT_FALSE(state->openPage());
    EXPECT_FALSE(state->pageSession());
    EXPECT_FALSE(state->openingPage());
}

TEST_F(FilingWorkbench, TaskActionsOpenTheirDialogs)
{
    tasks[0]["declareStatus"] = "processing";
    tasks[1]["declareStatus"] = "success";
    server.envelope("GET", "/fiscora/filing/tasks/t2/declaration", jsonOf(R"({"status":"DONE"})"));
    server.envelope("GET", "/fiscora/filing/records", jsonOf(R"([{"batchNo":"B1","tasks":[{"taskId":"t1"}]}])"));
    startLoaded();
    prompts.outcomeAnswers.push_back(true);
    waitForTask(state->showDeclarationOutcome(task("t1")));
    waitForTask(state->showDeclarationOutcome(task("t2")));
    EXPECT_EQ(prompts.asked, (QStringList{"outcome:t1", "records", "snapshot:t2"}));
    ASSERT_TRUE(prompts.lastRecords);
    EXPECT_EQ(prompts.lastRecords->first().tasks.first().taskId, "t1");
}

}  // namespace filing_workbench_task_actions_test

}  // namespace filing_workbench_task_actions_test_scope
