// The filing workbench state against the fake platform: loading and its guards, the follow-ups
// (refresh job, declaration batch, payment, initialisation), the actions' bodies and guards, and
// the platform pages.
#include "app/backend/api_client.h"
#include "app/ui/format/clock.h"
#include "tax_filing_test_support.h"

#include <gtest/gtest.h>

namespace filing_workbench_test_scope {
using namespace tax_filing_testing;

namespace filing_workbench_test {

// Three tasks in a fixed order, which tests edit by position: tasks[0] is t1, tasks[1] is t2,
// tasks[2] is t3. The first two are complete enough to submit; t3 has no data yet and can merely
// be initialised. The 100 payable on t1 is what later shows up as "100.00" in confirmation and
// payment texts.
const char *const kReadyTasks = R"([
    {"id":"t1","taxType":"增值税","declarationSchemaCode":"VAT_X","dataStatus":"ready","declarationSnapshotAvailable":true,
     "declarationSubmissionReady":true,"payableAmount":100},
    {"id":"t2","taxType":"财务报表","dataStatus":"ready","declarationSnapshotAvailable":true,"declarationSubmissionReady":true},
    {"id":"t3","taxType":"印花税","initializable":true}])";
// Answers the separate business-access read. The load merges it into the tasks, which is why t1
// ends up with accessReady although its own JSON says nothing about access.
const char *const kReadyAccess = R"({"enterpriseTaxAccess":{"status":"VALID","ready":true}})";

// Fixture that runs one workbench state against an in-process fake platform, with recorded prompts
// in place of dialogs and a fixed clock. A test adjusts the server's handlers, tasks and setup
// first, then calls start() or startLoaded(), then drives the state and checks requests, prompts
// and public getters. Members are destroyed in reverse order of declaration, so the state goes
// before the prompts, store and server it was built with; keep it declared after them.
class FilingWorkbench : public ::testing::Test
{
protected:
    FakeFiscoraServer server;
    std::unique_ptr<kestrin::backend::SessionStore> store = oaSession();
    RecordingWorkbenchPrompts prompts;
    std::unique_ptr<FilingWorkbenchState> state;
    // With today fixed at 2026-04-15, the default filing period is the month before, 2026-03,
    // while the submission month sent with record reads is 2026-04.
    kestrin::ui::ClockOverride clock{QDateTime(QDate(2026, 4, 15), QTime(10, 0))};
    // The default task handler reads this member at request time, so changing it alters what the
    // next load returns and leaves what the state already shows untouched.
    Json tasks = jsonOf(kReadyTasks);
    // Built from the server, so it must be declared after it. Tests that change timeouts or poll
    // limits do so before start(), which hands the setup to the new state.
    FiscoraConnectionSetup setup = setupFor(server);

    FilingWorkbench()
    {
        // The lambda captures the fixture rather than a copy of the JSON; capturing by value would
        // freeze the answer and break the tests that change tasks between loads.
        server.handle("GET", "/fiscora/filing/tasks", [this](const FakeRequest &) { return FakeResponse::envelope(tasks); });
        server.envelope("GET", "/fiscora/filing/subjects/S1/business-access", jsonOf(kReadyAccess));
        // A null payload means the period has no refresh job, so by default no load starts
        // following one.
        server.envelope("GET", "/fiscora/filing/subjects/S1/periods/*", nullptr);
    }

    // Replaces any earlier state, which lets a test with several rounds call it again. It returns
    // while the first load is still running.
    void start()
    {
        state = std::make_unique<FilingWorkbenchState>(*store, prompts, setup);
        state->start();
    }

    // Waits for the first load and requires it to succeed. A failing ASSERT here returns from this
    // helper alone, so the calling test goes on unless it wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    void startLoaded()
    {
        start();
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !state->loading(); }));
        ASSERT_FALSE(state->loadError()) << state->loadError()->toStdString();
    }

    // Counts the loads that reached the platform: 1 after startLoaded(), one more for each reload.
    // Tests with several rounds clear the recorded requests between them to start again from zero.
    int taskReads() const { return int(server.requestsTo("/fiscora/filing/tasks").size()); }

    // Declared and waiting for its payment, which the platform offers.
    void makePayable(int index)
    {
        // The index is a position in the tasks JSON, 0 for t1, and the change shows up at the next
        // load, so call this before startLoaded().
        tasks[index]["declareStatus"] = "success";
        tasks[index]["payStatus"] = "waiting";
        tasks[index]["paymentActionAvailable"] = true;
    }

    QStringList taskIds() const
    {
        QStringList ids;
        for (const FilingTask &task : state->tasks())
            ids.append(task.id);
        return ids;
    }

    // Searches the state's current list, so a call after a reload sees the reloaded values. The id
    // must be listed: the iterator is dereferenced without comparing it to the end.
    const FilingTask &task(const QString &id) const
    {
        return *std::find_if(state->tasks().cbegin(), state->tasks().cend(), [&](const FilingTask &t) { return t.id == id; });
    }
};

// Each case blanks one of the three things a session needs: the base address (two spaces), the
// enterprise (empty) and the token (one space). Whitespace has to count as missing for the first
// and last to pass.
TEST_F(FilingWorkbench, LoadNeedsAnOaSessionWithAnEnterprise)
{
    const struct
    {
        const char *baseUrl;
        const char *org;
        const char *token;
    } cases[] = {{"  ", "100", "oa-token"}, {"http://127.0.0.1:1/harbor", "", "oa-token"}, {"http://127.0.0.1:1/harbor", "100", " "}};
    for (const auto &c : cases) {
        store = oaSession(QString::fromUtf8(c.baseUrl), c.org, c.token);
        start();
        EVENTUALLY_TRUE(!state->loading(), 2000);
        EXPECT_EQ(state->loadError(), kNeedsOaSessionText);
    }
    // Checked after the loop, so it covers all three cases: the load must give up before sending
    // even the entry request.
    EXPECT_EQ(server.http().requestCount(), 0);
}

// Covers the year boundary from the last minute of a 31-day month: 2027-01-31 23:59 must give
// 2026-12, neither month 0 nor a month of 2027.
TEST_F(FilingWorkbench, StartsOnThePreviousMonthAndMergesAccess)
{
    // Overrides the fixture's April clock for this test and has to exist before startLoaded(),
    // since the period is chosen when the state starts.
    kestrin::ui::ClockOverride january(QDateTime(QDate(2027, 1, 31), QTime(23, 59)));
    startLoaded();
    EXPECT_EQ(state->period(), "2026-12");
    const FakeRequest read = server.requestsTo("/fiscora/filing/tasks").constLast();
    // rawTarget is the request line as sent, with the /api prefix and the query, whereas
    // requestsTo() takes the path without either.
    EXPECT_EQ(read.rawTarget, "/api/fiscora/filing/tasks?subjectId=S1&period=2026-12");
    EXPECT_EQ(server.requestsTo("/fiscora/filing/subjects/S1/business-access").constLast().rawTarget,
              "/api/fiscora/filing/subjects/S1/business-access?period=2026-12");
    EXPECT_EQ(server.requestsTo("/fiscora/filing/subjects/S1/periods/2026-12/refresh/latest").size(), 1);
    EXPECT_EQ(taskIds(), (QStringList{"t1", "t2", "t3"}));
    EXPECT_TRUE(task("t1").accessReady);
    // The JSON for t2 carries just the tax type and no category, so this value is derived while
    // the answer is read.
    EXPECT_EQ(task("t2").taxCategory, "FINANCIAL_REPORT");
    EXPECT_EQ(state->session()->subjectId, "S1");
    EXPECT_FALSE(state->refreshJob());
}

// Silent handlers make the order of sending visible. If the reads ran one after another, the first
// would hang and the count would stop at 2, the entry and one read, instead of 4.
TEST_F(FilingWorkbench, TheThreeReadsAreAllSentBeforeAnyIsAnswered)
{
    for (const char *path : {"/fiscora/filing/tasks", "/fiscora/filing/subjects/S1/business-access",
                             "/fiscora/filing/subjects/S1/periods/*"}) {
        server.handle("GET", QString::fromLatin1(path), [](const FakeRequest &) {
            FakeResponse silent;
            silent.neverAnswer = true;
            return silent;
        });
    }
    start();
    EVENTUALLY_EQ(server.http().requestCount(), 4, 3000);  // the entry and the three reads
    EXPECT_TRUE(state->loading());
}

// Three ways a reload can fail without a usable platform message: no answer at all, a body cut
// after 20 bytes, and HTML where JSON is expected. Each needs its own text, and none may cost the
// user the list or the selection.
TEST_F(FilingWorkbench, FailedReloadShowsTheBackendTextAndKeepsTasksAndSelection)
{
    FakeResponse silent;
    silent.neverAnswer = true;
    FakeResponse cut = FakeResponse::envelope(jsonOf(kReadyTasks));
    cut.cutAfterBodyBytes = 20;
    const struct
    {
        FakeResponse answer;
        const char *text;
    } cases[] = {
        {silent, kestrin::backend::kHeadTimeoutText},
        {cut, "网络请求中断，请稍后重试"},
        {FakeResponse::text("<html>busy</html>"), kestrin::backend::kBadFormatText},
    };
    // Only this test waits for a silent platform to time out.
    setup.timeouts.emplace();
    // These members exist once the optional has been filled. The silent case has to wait out the
    // full 2000 ms, and the 10 ms retry unit keeps any retries from adding much to that.
    setup.timeouts->headMs = 2000;
    setup.timeouts->retryDelayUnitMs = 10;
    // The wrapper ends the test if the first load failed; otherwise task("t1") below would search
    // an empty list.
    ASSERT_NO_FATAL_FAILURE(startLoaded());
    state->toggleTaskSelection(task("t1"), true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The answer is copied into the handler, so it does not depend on the loop variable.
        server.handle("GET", "/fiscora/filing/tasks", [answer = c.answer](const FakeRequest &) { return answer; });
        waitForTask(state->loadFilingWorkbench(true));
        EXPECT_EQ(state->loadError(), QString::fromUtf8(c.text));
        EXPECT_EQ(taskIds(), (QStringList{"t1", "t2", "t3"}));
        // The selection made once before the loop must survive all three failures in a row, not
        // just the first.
        EXPECT_EQ(state->selectedTaskIds(), QSet<QString>{"t1"});
        EXPECT_FALSE(state->loading());
    }
}

// A successful reload prunes the selection: {t1, t2} becomes {t1} when t2's data goes missing,
// then empty when t1 itself is gone from the list.
TEST_F(FilingWorkbench, ReloadKeepsOnlySelectedTasksThatStaySubmittable)
{
    startLoaded();
    state->selectAllSubmittable(true);
    EXPECT_EQ(state->selectedTaskIds(), (QSet<QString>{"t1", "t2"}));
    tasks[1]["dataStatus"] = "missing";
    waitForTask(state->loadFilingWorkbench(true));
    EXPECT_EQ(state->selectedTaskIds(), QSet<QString>{"t1"});
    // Removes t1 from the array, so from here on tasks[0] is t2.
    tasks.erase(0);
    waitForTask(state->loadFilingWorkbench(true));
    EXPECT_TRUE(state->selectedTaskIds().isEmpty());
}

// t3 can be ticked by hand although it is not submittable. Select-all adds t1 and t2 beside it,
// and clearing takes away just those two, so the two directions are not a plain fill and empty.
TEST_F(FilingWorkbench, SelectAllTouchesOnlySubmittableTasks)
{
    startLoaded();
    state->toggleTaskSelection(task("t3"), true);
    state->selectAllSubmittable(true);
    EXPECT_EQ(state->selectedTaskIds(), (QSet<QString>{"t1", "t2", "t3"}));
    state->selectAllSubmittable(false);
    EXPECT_EQ(state->selectedTaskIds(), QSet<QString>{"t3"});  // until the next load drops it
}

// The account dialog may change what the platform grants, so closing it leads to a second entry
// request and a second task read, both behind the list already on screen.
TEST_F(FilingWorkbench, AccountSettingsReloadWithAFreshSessionWithoutTheLoadingView)
{
    startLoaded();
    bool showedLoading = false;
    // Samples loading() at every change signal, because a brief flash of the loading view would be
    // over before the final check.
    QObject::connect(state.get(), &FilingWorkbenchState::changed, [&] { showedLoading = showedLoading || state->loading(); });
    waitForTask(state->openTaxAccountSettings());
    EXPECT_EQ(prompts.asked, QStringList{"account"});
    EXPECT_EQ(prompts.lastAccountInputs->period, "2026-03");
    EXPECT_EQ(prompts.lastAccountInputs->client, state->client());
    EXPECT_EQ(server.entryCount(), 2);
    // Compares with the token issued last, which proves that the state adopted the second entry's
    // session and did not merely request it.
    EXPECT_EQ(state->session()->sessionToken, server.lastIssuedToken());
    EXPECT_EQ(taskReads(), 2);
    EXPECT_FALSE(showedLoading);
}

// Task ids carry the requested period, so the list itself shows which reply won. March is answered
// after 700 ms and January at once, so the replies arrive in the opposite order to the requests.
TEST_F(FilingWorkbench, AnOlderMonthsLateReplyDoesNotReplaceTheChosenMonth)
{
    server.handle("GET", "/fiscora/filing/tasks", [](const FakeRequest &request) {
        const QString period = request.query.queryItemValue(QStringLiteral("period"));
        FakeResponse response = FakeResponse::envelope(Json::array({Json{{"id", ("task-" + period).toStdString()}}}));
        response.delayMs = period == QLatin1String("2026-03") ? 700 : 0;
        return response;
    });
    start();
    // Makes sure the March request is really under way before the month changes; without this
    // there might be no late reply to ignore.
    EVENTUALLY_EQ(taskReads(), 1, 3000);
    // The day is dropped: the 20th selects 2026-01, and the 3rd, picked further down, counts as
    // the same month. The picker itself is opened on the first of the current month.
    prompts.periodAnswers.push_back(QDate(2026, 1, 20));
    waitForTask(state->chooseFilingPeriod());
    EXPECT_EQ(prompts.lastPeriodInitial, QDate(2026, 3, 1));
    EXPECT_EQ(state->period(), "2026-01");
    EVENTUALLY_EQ(taskIds(), QStringList{"task-2026-01"}, 3000);
    kestrin::testing::waitToRuleOut(1000);  // the March reply has landed by now
    EXPECT_EQ(taskIds(), QStringList{"task-2026-01"});
    EXPECT_FALSE(state->loading());

    // The same month again neither reloads nor clears the selection.
    const int reads = taskReads();
    prompts.periodAnswers.push_back(QDate(2026, 1, 3));
    waitForTask(state->chooseFilingPeriod());
    EXPECT_EQ(taskReads(), reads);
}

// The chosen month takes effect when its tasks arrive. January's load fails here, so the period
// must stay at 2026-03; otherwise March's tasks would stand under January's heading and be
// submitted for it.
TEST_F(FilingWorkbench, AMonthThatFailsToLoadLeavesTheShownMonthWithItsOwnTasks)
{
    startLoaded();
    server.handle("GET", "/fiscora/filing/tasks", [this](const FakeRequest &request) {
        if (request.query.queryItemValue(QStringLiteral("period")) == QLatin1String("2026-01"))
            return FakeResponse::json(jsonOf(R"({"code":500,"msg":"税局服务繁忙"})"), 500);
        return FakeResponse::envelope(tasks);
    });
    state->toggleTaskSelection(task("t1"), true);
    prompts.periodAnswers.push_back(QDate(2026, 1, 1));
    waitForTask(state->chooseFilingPeriod());
    EVENTUALLY_TRUE(!state->loading(), 3000);
    EXPECT_EQ(state->loadError(), "税局服务繁忙");
    EXPECT_EQ(state->period(), "2026-03");
    EXPECT_EQ(taskIds(), (QStringList{"t1", "t2", "t3"}));
    // Unlike a failed reload of the same month, a failed change of month does clear the selection.
    EXPECT_TRUE(state->selectedTaskIds().isEmpty());

    // The next refresh and the picker start from the month shown.
    waitForTask(state->loadFilingWorkbench(true));
    EXPECT_EQ(server.requestsTo("/fiscora/filing/tasks").constLast().rawTarget,
              "/api/fiscora/filing/tasks?subjectId=S1&period=2026-03");
    EXPECT_FALSE(state->loadError());
    // No answer is queued for this call, so what it checks is the month the picker opens on.
    waitForTask(state->chooseFilingPeriod());
    EXPECT_EQ(prompts.lastPeriodInitial, QDate(2026, 3, 1));
}

// A running refresh job found by a load is polled to its end, then the tasks are reloaded, then a
// failure is reported. The job sends the same message in both rounds, so the silence after SUCCESS
// is a decision by status and not a missing text.
TEST_F(FilingWorkbench, RefreshJobIsFollowedThenReloadedThenReported)
{
    for (const char *final : {"FAILED", "SUCCESS"}) {
        SCOPED_TRACE(final);
        int polls = 0;
        // The space in the id is deliberate: it must be percent-encoded as J%201 when it becomes
        // part of the polling path.
        server.envelope("GET", "/fiscora/filing/subjects/S1/periods/*", jsonOf(R"({"jobId":"J 1","status":"PROCESSING"})"));
        server.handle("GET", "/fiscora/filing/refresh-jobs/*", [&polls, final](const FakeRequest &) {
            // The counter is raised before the comparison, so polls 1 and 2 say PROCESSING and the
            // third gives the final status.
            Json job = {{"jobId", "J 1"}, {"status", ++polls < 3 ? "PROCESSING" : final}, {"message", "税局数据同步失败"}};
            return FakeResponse::envelope(job);
        });
        prompts.snacks.clear();
        startLoaded();
        // From now on the platform reports no latest job. Otherwise the reload after the job's end
        // would find the same running job again and the expected empty refreshJob() would not
        // hold.
        server.envelope("GET", "/fiscora/filing/subjects/S1/periods/*", nullptr);
        EVENTUALLY_EQ(polls, 3, 3000);
        // startLoaded() has already brought the count to 1, so an even number means the reload has
        // happened and the count is 2.
        EVENTUALLY_EQ(taskReads() % 2, 0, 3000);  // one silent reload after the first load
        (void)kestrin::testing::waitFor([&] { return !server.requestsTo("/fiscora/filing/refresh-jobs/J 1").isEmpty(); });
        kestrin::testing::waitToRuleOut(100);
        EXPECT_EQ(server.requestsTo("/fiscora/filing/refresh-jobs/J 1").constLast().rawTarget,
                  "/api/fiscora/filing/refresh-jobs/J%201");
        EXPECT_EQ(state->refreshJob(), std::nullopt);  // the reload's latest job
        EXPECT_EQ(prompts.snacks, QString::fromLatin1(final) == "FAILED" ? QStringList{"税局数据同步失败"} : QStringList{});
        state.reset();
        server.http().clearRequests();
    }
}

// Follows a batch from the button to its end. The first records read does not list B1 yet, the
// second shows it processing, the third gives the final status, so polling must survive a batch
// that is not yet visible.
TEST_F(FilingWorkbench, SubmitSendsTheSelectionFollowsTheBatchAndReloads)
{
    const struct
    {
        const char *finalStatus;
        QStringList snacks;
    } cases[] = {
        {"Partial", {"已提交后台处理，可在申报记录查看进度"}},
        {"waiting_user", {"已提交后台处理，可在申报记录查看进度", "税局返回了需要确认的提示，请点击“处理税局提示”后继续申报"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.finalStatus);
        int recordReads = 0;
        server.envelope("POST", "/fiscora/filing/direct-declare", jsonOf(R"({"batchNo":"B1"})"));
        server.handle("GET", "/fiscora/filing/records", [&recordReads, &c](const FakeRequest &) {
            ++recordReads;
            // B0 is another batch that has already succeeded. It is listed in every answer, and
            // taking its status for B1's would end the polling at the first read.
            Json records = Json::array({Json{{"batchNo", "B0"}, {"status", "success"}}});
            if (recordReads >= 2)
                records.push_back(Json{{"batchNo", "B1"}, {"status", recordReads == 2 ? "processing" : c.finalStatus}});
            return FakeResponse::envelope(records);
        });
        // Assigns into the same object, so the prompts the state was given stay in place and
        // merely lose their records and queued answers.
        prompts = RecordingWorkbenchPrompts();
        startLoaded();
        // Ticked in the order t2, t1 although the body below must list t1 first: the ids follow
        // the task list, not the order of clicking.
        state->toggleTaskSelection(task("t2"), true);
        state->toggleTaskSelection(task("t1"), true);
        prompts.declarationAnswers.push_back(DeclarationConfirmation{true});
        waitForTask(state->confirmAndSubmitDeclarations());
        // The two kinds are counted apart: t1 is the one tax item, with its 100 as the amount due,
        // and t2 is the one financial report, which adds nothing to the amount.
        EXPECT_EQ(prompts.lastConfirmationTexts->text,
                  "本次提交1 个税费申报事项，预计应缴 100.00 元、1 个财务报表报送事项。提交后由后台异步处理并同步税局结果。");
        // Compared as text, so the key order and the explicit false count as well as the values.
        EXPECT_EQ(server.requestsTo("/fiscora/filing/direct-declare").constLast().body,
                  R"({"taskIds":["t1","t2"],"mode":"single","submissionChannel":"CLIENT_WORKBENCH","autoPayAfterSuccess":false,"declarationDataConfirmed":true})");
        EXPECT_TRUE(state->selectedTaskIds().isEmpty());
        EXPECT_EQ(state->lastBatchNo(), "B1");
        EXPECT_FALSE(state->submitting());
        EVENTUALLY_EQ(recordReads, 3, 3000);
        // Three reads: the first load, the reload after the submission, and the reload once the
        // batch has ended.
        EVENTUALLY_EQ(taskReads(), 3, 3000);
        EVENTUALLY_EQ(prompts.snacks, c.snacks, 3000);
        EXPECT_EQ(state->lastBatchStatus(), QString::fromLatin1(c.finalStatus));
        // The month here is that of submission, 2026-04 by the fixed clock, not the filing period
        // 2026-03.
        EXPECT_EQ(server.requestsTo("/fiscora/filing/records").constLast().rawTarget,
                  "/api/fiscora/filing/records?subjectId=S1&submissionMonth=2026-04&mode=single");
        (void)kestrin::testing::waitFor([&] { return (recordReads) == (3); });
        kestrin::testing::waitToRuleOut(100);
        EXPECT_EQ(recordReads, 3);  // the polling ended at the final status
        state.reset();
        server.http().clearRequests();
    }
}

// With nothing selected no dialog opens, and the second call opens one that gets no answer, so a
// single "declaration" is recorded for two calls.
TEST_F(FilingWorkbench, SubmitGuardsAndFailure)
{
    startLoaded();
    waitForTask(state->confirmAndSubmitDeclarations());  // nothing selected
    state->toggleTaskSelection(task("t1"), true);
    waitForTask(state->confirmAndSubmitDeclarations());  // dismissed
    EXPECT_EQ(prompts.asked, QStringList{"declaration"});
    server.handle("POST", "/fiscora/filing/direct-declare", [](const FakeRequest &) {
        return FakeResponse::json(jsonOf(R"({"code":500,"msg":"申报通道维护中"})"), 500);
    });
    prompts.declarationAnswers.push_back(DeclarationConfirmation{false});
    waitForTask(state->confirmAndSubmitDeclarations());
    EXPECT_EQ(prompts.snacks, QStringList{"申报通道维护中"});
    // The platform answered with a refusal, so nothing was sent on and the user can retry with the
    // same selection. A lost answer is treated differently: there the selection is cleared and the
    // task locked.
    EXPECT_EQ(state->selectedTaskIds(), QSet<QString>{"t1"});
    EXPECT_FALSE(state->lastBatchNo());
    EXPECT_FALSE(state->submitting());
}

// The start is answered after 200 ms, which leaves a window for a second press. The three polls
// then give an error, PROCESSING and success, so one failed poll must not end the follow-up.
TEST_F(FilingWorkbench, PaymentStartsWithTheConfirmedBodyAndIsFollowedToTheEnd)
{
    tasks[0]["declareStatus"] = "success";
    tasks[0]["payStatus"] = "waiting";
    tasks[0]["amountSource"] = "PROVIDER";
    tasks[0]["paymentActionAvailable"] = true;
    server.handle("POST", "/fiscora/filing/payments/start", [](const FakeRequest &) {
        // The empty message makes the state fall back to its own text, 缴款任务已提交; a filled one would
        // be shown instead. The upper-case status must be understood as well.
        FakeResponse response = FakeResponse::envelope(jsonOf(R"({"paymentBatchNo":"P1","amount":100,"status":"QUEUED","message":""})"));
        response.delayMs = 200;
        return response;
    });
    int reads = 0;
    server.handle("GET", "/fiscora/filing/payments/P1", [&reads](const FakeRequest &) {
        ++reads;
        if (reads == 1)
            return FakeResponse::json(jsonOf(R"({"code":500,"msg":"busy"})"), 500);
        return FakeResponse::envelope(reads == 2 ? jsonOf(R"({"status":"PROCESSING"})") : jsonOf(R"({"status":"success"})"));
    });
    startLoaded();
    // A null agreement number has to travel as JSON null, not as an empty string.
    prompts.paymentAnswers.push_back(PaymentConfirmation{QString()});
    auto paying = state->startTaxPayment(task("t1"));
    // Waits until the start is in flight; pressing earlier would not test the guard on a running
    // start.
    EVENTUALLY_TRUE(state->payingTaskIds().contains("t1"), 2000);
    waitForTask(state->startTaxPayment(task("t1")));  // a second press while the start runs does nothing
    waitForTask(std::move(paying));
    EXPECT_EQ(prompts.lastDueText, "100.00");
    const QList<FakeRequest> starts = server.requestsTo("/fiscora/filing/payments/start");
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].body, R"({"taskIds":["t1"],"agreementNo":null,"allPeriodArrearsConfirmed":true})");
    EXPECT_TRUE(state->payingTaskIds().isEmpty());
    EVENTUALLY_EQ(prompts.snacks, (QStringList{"缴款任务已提交", "缴款成功"}), 3000);
    EXPECT_EQ(state->paymentProgress()->status, "success");
    EXPECT_EQ(reads, 3);
    // The first load, the reload after the start and the reload after the payment's end.
    EXPECT_EQ(taskReads(), 3);

    // A task the platform cannot pay only gets its message.
    prompts.snacks.clear();
    // A copy, so the message set on it below does not touch the state's own list. Without a
    // message the default text appears; with one, the platform's words replace it.
    FilingTask unpayable = task("t2");
    waitForTask(state->startTaxPayment(unpayable));
    unpayable.paymentActionMessage = QStringLiteral("请先完成申报");
    waitForTask(state->startTaxPayment(unpayable));
    EXPECT_EQ(prompts.snacks, (QStringList{"当前事项暂不支持缴款", "请先完成申报"}));
}

// All polls fail, so the limit of 4 is what ends the follow-up: exactly four reads, then one
// closing message instead of one for each failure.
TEST_F(FilingWorkbench, PaymentPollsSurviveFailuresAndTheLastFailureIsReported)
{
    tasks[0]["paymentActionAvailable"] = true;
    server.envelope("POST", "/fiscora/filing/payments/start", jsonOf(R"({"paymentBatchNo":"P1","message":"已发起"})"));
    server.handle("GET", "/fiscora/filing/payments/P1",
                  [](const FakeRequest &) { return FakeResponse::json(jsonOf(R"({"code":500,"msg":"busy"})"), 500); });
    setup.schedule.paymentPolls = 4;
    startLoaded();
    prompts.paymentAnswers.push_back(PaymentConfirmation{QStringLiteral("AG-7")});
    waitForTask(state->startTaxPayment(task("t1")));
    EXPECT_EQ(server.requestsTo("/fiscora/filing/payments/start").constLast().body,
              R"({"taskIds":["t1"],"agreementNo":"AG-7","allPeriodArrearsConfirmed":true})");
    EVENTUALLY_EQ(prompts.snacks, (QStringList{"已发起", "缴款状态暂未同步，请稍后下拉刷新"}), 5000);
    EXPECT_EQ(server.requestsTo("/fiscora/filing/payments/P1").size(), 4);
    // Neither the start's answer nor any poll supplied a status, so the banner stays at the
    // initial "queued" instead of claiming success or failure.
    EXPECT_EQ(state->paymentProgress()->status, "queued");
}

// A payment started or a declaration submitted cannot be sent again for the same task until a
// load after it shows the task moved on, or the follow-up ended and a load after that succeeded.
TEST_F(FilingWorkbench, ASentTaskIsNotPaidOrDeclaredAgainBeforeAReloadShowsItsNewState)
{
    tasks[0]["declareStatus"] = "success";
    tasks[0]["payStatus"] = "waiting";
    tasks[0]["amountSource"] = "PROVIDER";
    tasks[0]["paymentActionAvailable"] = true;
    server.envelope("POST", "/fiscora/filing/payments/start", jsonOf(R"({"paymentBatchNo":"P1","status":"queued"})"));
    server.envelope("GET", "/fiscora/filing/payments/P1", jsonOf(R"({"status":"processing"})"));
    server.envelope("POST", "/fiscora/filing/direct-declare", jsonOf(R"({"batchNo":"B1"})"));
    // Captured by reference, so pointing it at another text further down changes what the running
    // polls receive.
    const char *batchStatus = "processing";
    server.handle("GET", "/fiscora/filing/records", [&batchStatus](const FakeRequest &) {
        return FakeResponse::envelope(Json::array({Json{{"batchNo", "B1"}, {"status", batchStatus}}}));
    });
    bool tasksFail = false;
    server.handle("GET", "/fiscora/filing/tasks", [&](const FakeRequest &) {
        if (tasksFail)
            return FakeResponse::json(jsonOf(R"({"code":500,"msg":"税局服务繁忙"})"), 500);
        return FakeResponse::envelope(tasks);
    });
    const auto starts = [&] { return server.requestsTo("/fiscora/filing/payments/start").size(); };
    const auto declarations = [&] { return server.requestsTo("/fiscora/filing/direct-declare").size(); };
    const QString lockedText = QString::fromUtf8(kSentTaskReloadFailedText);
    setup.schedule.batchPolls = 1000;  // the batch is still followed when it ends below
    startLoaded();
    // Set after the first load has succeeded, so the reloads that follow the two sends are the
    // ones that fail.
    tasksFail = true;

    // More answers are queued than should be used. If the lock failed, a second press would be
    // confirmed and show up as a second start, rather than being hidden by an unanswered dialog.
    prompts.paymentAnswers = {PaymentConfirmation{}, PaymentConfirmation{}, PaymentConfirmation{}};
    waitForTask(state->startTaxPayment(task("t1")));
    EXPECT_EQ(prompts.snacks, (QStringList{"缴款任务已提交", lockedText}));
    EXPECT_EQ(state->sentTaskIds(), QSet<QString>{"t1"});
    state->toggleTaskSelection(task("t2"), true);
    prompts.declarationAnswers = {DeclarationConfirmation{false}, DeclarationConfirmation{false}};
    waitForTask(state->confirmAndSubmitDeclarations());
    EXPECT_EQ(prompts.snacks.last(), lockedText);
    EXPECT_EQ(state->sentTaskIds(), (QSet<QString>{"t1", "t2"}));

    // The failed reloads and a reload that shows the same states keep both locked.
    for (bool fail : {true, false}) {
        // The first round's load fails; the second succeeds but still shows t1 waiting for payment
        // and t2 ready. Neither is proof that the platform has taken the sends in.
        tasksFail = fail;
        waitForTask(state->loadFilingWorkbench(true));
        waitForTask(state->startTaxPayment(task("t1")));
        state->toggleTaskSelection(task("t2"), true);
        state->selectAllSubmittable(true);
        waitForTask(state->confirmAndSubmitDeclarations());
        EXPECT_EQ(starts(), 1);
        EXPECT_EQ(declarations(), 1);
        EXPECT_TRUE(state->selectedTaskIds().isEmpty());
        EXPECT_EQ(state->sentTaskIds(), (QSet<QString>{"t1", "t2"}));
    }
    // A locked task must be stopped before its confirmation opens, not after it.
    EXPECT_EQ(prompts.asked.count(QStringLiteral("payment:t1")), 1);
    EXPECT_TRUE(task("t1").paymentActionAvailable);  // the platform's flag alone unlocks nothing

    // The payment's new state frees t1; the batch's end and a load after it free t2, which the
    // platform still shows as ready.
    tasks[0]["payStatus"] = "processing";
    // P1 is still reported as processing by its polls; it is the changed payStatus in the task
    // list that frees t1. Nothing changed for t2, so it stays locked.
    waitForTask(state->loadFilingWorkbench(true));
    EXPECT_EQ(state->sentTaskIds(), QSet<QString>{"t2"});
    batchStatus = "failed";
    // No load is called here: the follow-up notices the batch's end on its next poll and its own
    // reload frees t2.
    EVENTUALLY_TRUE(state->sentTaskIds().isEmpty(), 3000);
    state->toggleTaskSelection(task("t2"), true);
    EXPECT_EQ(state->selectedTaskIds(), QSet<QString>{"t2"});
}

// A payment start or a declaration whose answer never came may have been carried out: the task
// stays locked through the reload that follows, and only a later load frees it.
TEST_F(FilingWorkbench, ASendWhoseAnswerWasLostKeepsItsTaskLockedUntilALaterLoad)
{
    makePayable(0);
    // Two ways of losing an answer: the connection closed without a reply for the payment, and
    // silence until the 2000 ms timeout for the declaration.
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    FakeResponse silent;
    silent.neverAnswer = true;
    server.handle("POST", "/fiscora/filing/payments/start", [dropped](const FakeRequest &) { return dropped; });
    server.handle("POST", "/fiscora/filing/direct-declare", [silent](const FakeRequest &) { return silent; });
    setup.timeouts.emplace();
    setup.timeouts->headMs = 2000;
    startLoaded();
    const auto sends = [&](const char *path) { return server.requestsTo(QString::fromLatin1(path)).size(); };

    prompts.paymentAnswers = {PaymentConfirmation{}, PaymentConfirmation{}};
    waitForTask(state->startTaxPayment(task("t1")));
    EXPECT_EQ(prompts.snacks, QStringList{QString::fromUtf8(kPaymentAnswerLostText)});
    // The reload after the lost answer did happen and succeeded, yet the next check still finds t1
    // locked: it may have been answered before the platform recorded the payment.
    EXPECT_EQ(taskReads(), 2);
    EXPECT_EQ(state->sentTaskIds(), QSet<QString>{"t1"});
    // Takes the count after the first press as the baseline, so the check below rests on the
    // second press adding nothing.
    const qsizetype paymentSends = sends("/fiscora/filing/payments/start");
    waitForTask(state->startTaxPayment(task("t1")));
    EXPECT_EQ(sends("/fiscora/filing/payments/start"), paymentSends);

    state->toggleTaskSelection(task("t2"), true);
    prompts.declarationAnswers = {DeclarationConfirmation{false}, DeclarationConfirmation{false}};
    waitForTask(state->confirmAndSubmitDeclarations());
    EXPECT_EQ(prompts.snacks.last(), QString::fromUtf8(kDeclarationAnswerLostText));
    EXPECT_EQ(sends("/fiscora/filing/direct-declare"), 1);
    EXPECT_TRUE(state->selectedTaskIds().isEmpty());
    state->toggleTaskSelection(task("t2"), true);
    waitForTask(state->confirmAndSubmitDeclarations());
    EXPECT_EQ(sends("/fiscora/filing/direct-declare"), 1);
    // Asks for t2 alone, because for t1 the reload after the declaration already counts as a later
    // load and may have freed it.
    EXPECT_TRUE(state->sentTaskIds().contains("t2"));
    EXPECT_FALSE(state->submitting());
    EXPECT_TRUE(state->payingTaskIds().isEmpty());

    // A later load shows the platform's state and frees them.
    waitForTask(state->loadFilingWorkbench(true));
    // The task data is the same as at the start, so the later load itself does the freeing here,
    // not a changed state.
    EXPECT_TRUE(state->sentTaskIds().isEmpty());
}

// A follow-up that gives up (read failures, its poll limit) marks its end: the next load frees the
// task, as the pay button's tooltip promises.
TEST_F(FilingWorkbench, AFollowUpThatStopsFreesItsTaskAtTheNextLoad)
{
    // Neither follow-up can reach a final status: the payment stays at processing and the records
    // reads all fail. The limits of 3 polls are what ends them.
    makePayable(0);
    server.envelope("POST", "/fiscora/filing/payments/start", jsonOf(R"({"paymentBatchNo":"P1","status":"queued"})"));
    server.envelope("GET", "/fiscora/filing/payments/P1", jsonOf(R"({"status":"processing"})"));
    server.envelope("POST", "/fiscora/filing/direct-declare", jsonOf(R"({"batchNo":"B1"})"));
    server.handle("GET", "/fiscora/filing/records",
                  [](const FakeRequest &) { return FakeResponse::json(jsonOf(R"({"code":500,"msg":"busy"})"), 500); });
    setup.schedule.batchPolls = 3;
    setup.schedule.paymentPolls = 3;
    startLoaded();
    prompts.paymentAnswers.push_back(PaymentConfirmation{});
    waitForTask(state->startTaxPayment(task("t1")));
    state->toggleTaskSelection(task("t2"), true);
    prompts.declarationAnswers.push_back(DeclarationConfirmation{false});
    waitForTask(state->confirmAndSubmitDeclarations());
    EXPECT_EQ(state->sentTaskIds(), (QSet<QString>{"t1", "t2"}));

    // Each failed records read is tried again up to the limit.
    EVENTUALLY_EQ(server.requestsTo("/fiscora/filing/records").size(), 3, 5000);
    // The count reaches 3 when the request arrives, before its answer has been handled. That is
    // why the check below repeats the load until the locks are gone instead of loading once.
    EVENTUALLY_EQ(server.requestsTo("/fiscora/filing/payments/P1").size(), 3, 5000);
    // A load once the last answers are handled frees both.
    EVENTUALLY_TRUE((waitForTask(state->loadFilingWorkbench(true)), state->sentTaskIds().isEmpty()), 5000);
    state->toggleTaskSelection(task("t2"), true);
    EXPECT_EQ(state->selectedTaskIds(), QSet<QString>{"t2"});
}

// Two payments are followed at once and the banner belongs to the one started last. P1 reports
// "processing" and P2 "queued", so the status alone reveals whose answer was shown.
TEST_F(FilingWorkbench, AnOlderPaymentsPollNeverRewritesTheNewerBanner)
{
    makePayable(0);
    makePayable(1);
    server.handle("POST", "/fiscora/filing/payments/start", [](const FakeRequest &request) {
        const bool first = request.json()["taskIds"][0] == "t1";
        return FakeResponse::envelope(Json{{"paymentBatchNo", first ? "P1" : "P2"}, {"status", "queued"}});
    });
    server.envelope("GET", "/fiscora/filing/payments/P1", jsonOf(R"({"paymentBatchNo":"P1","status":"processing"})"));
    server.envelope("GET", "/fiscora/filing/payments/P2", jsonOf(R"({"paymentBatchNo":"P2","status":"queued"})"));
    // High enough that P1 is still being polled while the test watches; with a small limit its
    // follow-up could end and the check would prove nothing.
    setup.schedule.paymentPolls = 1000;
    startLoaded();
    prompts.paymentAnswers = {PaymentConfirmation{}, PaymentConfirmation{}};
    waitForTask(state->startTaxPayment(task("t1")));
    waitForTask(state->startTaxPayment(task("t2")));
    bool olderShown = false;
    QObject::connect(state.get(), &FilingWorkbenchState::changed, [&] {
        olderShown = olderShown || state->paymentProgress()->status == "processing";
    });
    const qsizetype p1Reads = server.requestsTo("/fiscora/filing/payments/P1").size();
    // Waits for three further P1 reads, so that the older payment has had answers arriving while
    // the listener was attached.
    EVENTUALLY_TRUE(server.requestsTo("/fiscora/filing/payments/P1").size() >= p1Reads + 3, 5000);
    EXPECT_FALSE(olderShown);
    EXPECT_EQ(state->paymentProgress()->status, "queued");
}

// Both the first load and the explicit reload report R1 as running. Two followers would show the
// failure twice and reload twice, hence the exact counts at the end.
TEST_F(FilingWorkbench, ARefreshJobIsFollowedOnceHoweverManyLoadsSeeIt)
{
    const char *status = "PROCESSING";
    server.envelope("GET", "/fiscora/filing/subjects/S1/periods/*", jsonOf(R"({"jobId":"R1","status":"PROCESSING"})"));
    server.handle("GET", "/fiscora/filing/refresh-jobs/R1", [&status](const FakeRequest &) {
        return FakeResponse::envelope(Json{{"jobId", "R1"}, {"status", status}, {"message", "税局数据同步失败"}});
    });
    startLoaded();
    waitForTask(state->loadFilingWorkbench(true));
    server.envelope("GET", "/fiscora/filing/subjects/S1/periods/*", nullptr);
    // Taken before the status turns to FAILED, so the one reload caused by the job's end is
    // counted from here.
    const int readsBefore = taskReads();
    status = "FAILED";
    EVENTUALLY_EQ(prompts.snacks, QStringList{"税局数据同步失败"}, 3000);
    EVENTUALLY_EQ(taskReads(), readsBefore + 1, 3000);
    QTest::qWait(200);  // a second follower of R1 would have ended by now
    EXPECT_EQ(prompts.snacks, QStringList{"税局数据同步失败"});
    EXPECT_EQ(taskReads(), readsBefore + 1);
}

// The 300 ms delay keeps the first read open while the button is pressed again. The guard must
// last until the snapshot has been shown and then let go, which the third press checks.
TEST_F(FilingWorkbench, ATasksSnapshotOpensOnceWhilePressedAgain)
{
    server.handle("GET", "/fiscora/filing/tasks/t2/declaration", [](const FakeRequest &) {
        FakeResponse response = FakeResponse::envelope(jsonOf(R"({"status":"DONE"})"));
        response.delayMs = 300;
        return response;
    });
    startLoaded();
    // Confirms that t2's action really is the snapshot; with another action the test below would
    // press the wrong thing.
    ASSERT_EQ(taskActionFor(task("t2")), TaskAction::declarationSnapshot);
    state->runTaskAction(task("t2"));
    state->runTaskAction(task("t2"));
    EVENTUALLY_EQ(prompts.asked, QStringList{"snapshot:t2"}, 3000);
    QTest::qWait(400);  // a second read would have been answered by now
    EXPECT_EQ(prompts.asked, QStringList{"snapshot:t2"});
    EXPECT_EQ(server.requestsTo("/fiscora/filing/tasks/t2/declaration").size(), 1);
    // Once shown and closed, it opens again.
    state->runTaskAction(task("t2"));
    EVENTUALLY_EQ(prompts.asked.size(), 2, 3000);
}

// Starting the job, polling it, reloading the tasks and opening the snapshot form one chain, and
// the second half destroys the state in the middle of it.
TEST_F(FilingWorkbench, InitialisationShowsTheReloadedTasksDataAndOutlivesThePage)
{
    int jobReads = 0;
    server.envelope("POST", "/fiscora/filing/tasks/t3/initialization", jsonOf(R"({"jobId":"I1","status":"PROCESSING"})"));
    server.handle("GET", "/fiscora/filing/initialization-jobs/I1", [&](const FakeRequest &) {
        // The snapshot becomes available with the poll that reports SUCCESS. A reload made before
        // the job's end would still see the old flag, so the dialog can open just from data loaded
        // afterwards.
        if (++jobReads == 2)
            tasks[2]["declarationSnapshotAvailable"] = true;
        return FakeResponse::envelope(Json{{"jobId", "I1"}, {"status", jobReads < 2 ? "PROCESSING" : "SUCCESS"}});
    });
    server.envelope("GET", "/fiscora/filing/tasks/t3/declaration", jsonOf(R"({"status":"READY","submissionReady":true})"));
    startLoaded();
    state->toggleTaskSelection(task("t3"), true);
    state->runTaskAction(task("t3"));
    state->runTaskAction(task("t3"));  // pressed again while the data is fetched: nothing more
    // t3 was ticked by hand above; starting its initialisation takes it out of the selection at
    // once, before any answer.
    EXPECT_TRUE(state->selectedTaskIds().isEmpty());
    EVENTUALLY_EQ(prompts.asked, QStringList{"snapshot:t3"}, 3000);
    EXPECT_EQ(prompts.snacks, QStringList{"印花税正在取数，离开页面也会继续执行"});
    ASSERT_EQ(server.requestsTo("/fiscora/filing/tasks/t3/initialization").size(), 1);
    EXPECT_EQ(server.requestsTo("/fiscora/filing/tasks/t3/initialization").constLast().body, "{}");
    EXPECT_EQ(prompts.lastSnapshot->status, "READY");

    // Left while the job runs: the job is still followed to its end, and nothing is shown or read.
    jobReads = 0;
    // Puts t3 back to having no snapshot, and the load after it makes the state see that, so that
    // the same button starts an initialisation again rather than opening the data.
    tasks[2]["declarationSnapshotAvailable"] = false;
    waitForTask(state->loadFilingWorkbench(true));
    prompts = RecordingWorkbenchPrompts();
    state->runTaskAction(task("t3"));
    EVENTUALLY_EQ(jobReads, 1, 2000);
    const int reads = taskReads();
    // Destroys the state after the first poll. The second poll must still arrive, so following the
    // job cannot depend on the state being alive, while the reload and the dialog must.
    state.reset();
    EVENTUALLY_EQ(jobReads, 2, 3000);
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(taskReads(), reads);
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.snacks, QStringList{"印花税正在取数，离开页面也会继续执行"});
}

// The start's answer already says SUCCESS, but the message expected at the end exists solely in
// the job's own answer, so the job has to be read regardless.
TEST_F(FilingWorkbench, PeriodRefreshPostsAnEmptyBodyAndIgnoresASecondStart)
{
    server.handle("POST", "/fiscora/filing/subjects/S1/periods/2026-03/refresh", [](const FakeRequest &) {
        FakeResponse response = FakeResponse::envelope(jsonOf(R"({"jobId":"R1","status":"SUCCESS"})"));
        response.delayMs = 150;
        return response;
    });
    server.envelope("GET", "/fiscora/filing/refresh-jobs/R1", jsonOf(R"({"jobId":"R1","status":"PARTIAL_SUCCESS","message":"部分税种未同步"})"));
    startLoaded();
    // Not awaited, so the checks below run while the start is still waiting for its answer, which
    // takes 150 ms.
    auto refresh = state->refreshFilingPeriod();
    EXPECT_TRUE(state->refreshing());
    waitForTask(state->refreshFilingPeriod());
    waitForTask(std::move(refresh));
    const QList<FakeRequest> posts = server.requestsTo("/fiscora/filing/subjects/S1/periods/2026-03/refresh");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].body, "{}");
    EXPECT_FALSE(state->refreshing());
    EXPECT_EQ(prompts.snacks, QStringList{"部分税种未同步"});
}

// The entry method is compared without regard to case, so "post" is accepted, while "GET" gives an
// error and no page session.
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
        // Every opening requests a new entry, and the page wanted travels in its returnUrl
        // together with the task and the period.
        EXPECT_EQ(jsonOf(server.requestsTo("/fiscora/entry/oa-app").constLast().body.constData())["returnUrl"],
                  "/enterprise?taskId=t1&period=2026-03&embed=oa-windows");
    }
    // The last entry said GET and was refused, so the session must still be the one from the
    // accepted entry before it.
    EXPECT_EQ(state->session()->webEntryMethod, "post");

    // Closed while opening: the workbench stays shown.
    FakeResponse slow = FakeResponse::envelope(jsonOf(R"({"webEntryUrl":"https://x","webEntryTicket":"t","webEntryMethod":"POST"})"));
    slow.delayMs = 300;
    // Used here to deliver a complete custom response: the answer itself is a valid POST entry,
    // merely 300 ms late, so that only the closing can be the reason for showing no page.
    server.setEntryFailure(slow);
    prompts.snacks.clear();
    auto opening = state->openFilingRecordPage(QStringLiteral("t1"), QStringLiteral("增值税"));
    EXPECT_TRUE(state->openingPage());
    waitForTask(state->openFilingRecordPage(QStringLiteral("t2"), QStringLiteral("财务报表")));  // ignored meanwhile
    EXPECT_EQ(state->openPage()->taskId, "t1");
    EXPECT_TRUE(state->openPage()->isDialog);
    state->closeEmbeddedFilingPage();
    waitForTask(std::move(opening));
    // The valid answer arrived after the page was closed; taking it would reopen a page the user
    // had already left.
    EXPECT_FALSE(state->openPage());
    EXPECT_FALSE(state->pageSession());
    EXPECT_FALSE(state->openingPage());
}

// The outcome shown depends on the declaration's state: t1 is still processing, so it gets the
// outcome dialog, and the queued true leads on to the records. t2 has succeeded and goes straight
// to its snapshot, with no dialog in between.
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

}  // namespace filing_workbench_test

}  // namespace filing_workbench_test_scope
