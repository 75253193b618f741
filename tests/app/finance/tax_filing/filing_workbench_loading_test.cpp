// The filing workbench state against the fake platform: loading and its guards, the selection,
// the month, the account settings and the period refresh with its job.
#include "filing_workbench_fixture.h"

#include "app/backend/answer_lost.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace filing_workbench_loading_test_scope {
using namespace tax_filing_testing;
using namespace filing_workbench_testing;

namespace filing_workbench_loading_test {

// Each case spoils one of the three parts of a session and keeps the other two, so each part is
// shown to be required by itself. The base address and the token are blanks rather than empty
// strings, which must count as missing too.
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
    // The guard has to act before the platform is contacted, so not even the entry request may
    // have arrived.
    EXPECT_EQ(server.http().requestCount(), 0);
}

TEST_F(FilingWorkbench, StartsOnThePreviousMonthAndMergesAccess)
{
    // The last minute of 31 January tests both the step back over the year's end and a day that
    // many months lack: the month before 2027-01 is 2026-12.
    kestrin::ui::ClockOverride january(QDateTime(QDate(2027, 1, 31), QTime(23, 59)));
    startLoaded();
    EXPECT_EQ(state->period(), "2026-12");
    const FakeRequest read = server.requestsTo("/fiscora/filing/tasks").constLast();
    // rawTarget is the target as sent, with the /api prefix and the query, while requestsTo()
    // takes the path without either.
    EXPECT_EQ(read.rawTarget, "/api/fiscora/filing/tasks?subjectId=S1&period=2026-12");
    EXPECT_EQ(server.requestsTo("/fiscora/filing/subjects/S1/business-access").constLast().rawTarget,
              "/api/fiscora/filing/subjects/S1/business-access?period=2026-12");
    EXPECT_EQ(server.requestsTo("/fiscora/filing/subjects/S1/periods/2026-12/refresh/latest").size(), 1);
    EXPECT_EQ(taskIds(), (QStringList{"t1", "t2", "t3"}));
    // The task JSON has no access field, so this value can come only from the business-access
    // answer merged into the task.
    EXPECT_TRUE(task("t1").accessReady);
    // The JSON of t2 carries no category either; the state works it out while reading the task.
    EXPECT_EQ(task("t2").taxCategory, "FINANCIAL_REPORT");
    EXPECT_EQ(state->session()->subjectId, "S1");
    EXPECT_FALSE(state->refreshJob());
}

// With all three reads left unanswered, reads made one after another would stop at two requests,
// the entry and the first read. Reaching four shows that no read waits for another.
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

// A reload can fail before the answer's head, in the middle of its body, or with a whole body that
// is not JSON. Each way has its own text, and none may cost the user the tasks already shown.
TEST_F(FilingWorkbench, FailedReloadShowsTheBackendTextAndKeepsTasksAndSelection)
{
    FakeResponse silent;
    silent.neverAnswer = true;
    FakeResponse cut = FakeResponse::envelope(jsonOf(kReadyTasks));
    // The connection ends after 20 bytes of the body, so the head arrives in time but the JSON is
    // incomplete.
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
    // The lines below use the client and look up t1, so the test must stop here if the first load
    // failed.
    ASSERT_NO_FATAL_FAILURE(startLoaded());
    ASSERT_TRUE(state->client());
    // Kept so that the cases after the silent one run under the client's normal limits again.
    const kestrin::backend::ApiTimeouts ownLimits = state->client()->timeouts();
    state->toggleTaskSelection(task("t1"), true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        server.handle("GET", "/fiscora/filing/tasks", [answer = c.answer](const FakeRequest &) { return answer; });
        // Only the reload of a silent platform runs under a short limit, and every read it makes goes
        // unanswered, so no answered read can time out on a busy machine.
        const bool timesOut = c.answer.neverAnswer;
        if (timesOut) {
            server.handle("GET", "/fiscora/filing/subjects/S1/business-access", [silent](const FakeRequest &) { return silent; });
            server.handle("GET", "/fiscora/filing/subjects/S1/periods/*", [silent](const FakeRequest &) { return silent; });
        }
        state->client()->setTimeouts(timesOut ? kestrin::testing::shortHeadTimeouts(2000) : ownLimits);
        waitForTask(state->loadFilingWorkbench(true));
        if (timesOut) {
            // The other two reads answer again, which leaves the task read as the only failing one
            // in the next case.
            server.envelope("GET", "/fiscora/filing/subjects/S1/business-access", jsonOf(kReadyAccess));
            server.envelope("GET", "/fiscora/filing/subjects/S1/periods/*", nullptr);
        }
        EXPECT_EQ(state->loadError(), QString::fromUtf8(c.text));
        EXPECT_EQ(taskIds(), (QStringList{"t1", "t2", "t3"}));
        // t1 is selected once before the loop, so this also shows that the selection outlives
        // several failures in a row.
        EXPECT_EQ(state->selectedTaskIds(), QSet<QString>{"t1"});
        EXPECT_FALSE(state->loading());
    }
}

TEST_F(FilingWorkbench, ReloadKeepsOnlySelectedTasksThatStaySubmittable)
{
    startLoaded();
    state->selectAllSubmittable(true);
    EXPECT_EQ(state->selectedTaskIds(), (QSet<QString>{"t1", "t2"}));
    // t2 stays in the list but is no longer ready, which is enough to drop it from the selection.
    tasks[1]["dataStatus"] = "missing";
    waitForTask(state->loadFilingWorkbench(true));
    EXPECT_EQ(state->selectedTaskIds(), QSet<QString>{"t1"});
    // Removes t1 itself. The list still holds t2 and t3, neither of them submittable, so nothing
    // selected remains.
    tasks.erase(0);
    waitForTask(state->loadFilingWorkbench(true));
    EXPECT_TRUE(state->selectedTaskIds().isEmpty());
}

// A single toggle accepts t3 although it is not submittable. Selecting all then adds t1 and t2 to
// it, and deselecting all takes away just those two.
TEST_F(FilingWorkbench, SelectAllTouchesOnlySubmittableTasks)
{
    startLoaded();
    state->toggleTaskSelection(task("t3"), true);
    state->selectAllSubmittable(true);
    EXPECT_EQ(state->selectedTaskIds(), (QSet<QString>{"t1", "t2", "t3"}));
    state->selectAllSubmittable(false);
    EXPECT_EQ(state->selectedTaskIds(), QSet<QString>{"t3"});  // until the next load drops it
}

TEST_F(FilingWorkbench, AccountSettingsReloadWithAFreshSessionWithoutTheLoadingView)
{
    startLoaded();
    bool showedLoading = false;
    // Connected after the first load, so the flag records a loading view shown at any change
    // during the reload, not merely at its end.
    QObject::connect(state.get(), &FilingWorkbenchState::changed, [&] { showedLoading = showedLoading || state->loading(); });
    waitForTask(state->openTaxAccountSettings());
    EXPECT_EQ(prompts.asked, QStringList{"account"});
    EXPECT_EQ(prompts.lastAccountInputs->period, "2026-03");
    EXPECT_EQ(prompts.lastAccountInputs->client, state->client());
    // The first entry belongs to the initial load and the second to the reload after the dialog,
    // whose token the state must now hold.
    EXPECT_EQ(server.entryCount(), 2);
    EXPECT_EQ(state->session()->sessionToken, server.lastIssuedToken());
    EXPECT_EQ(taskReads(), 2);
    EXPECT_FALSE(showedLoading);
}

TEST_F(FilingWorkbench, AnOlderMonthsLateReplyDoesNotReplaceTheChosenMonth)
{
    // March is answered by the test once January is shown.
    const auto march = std::make_shared<kestrin::fakes::HeldResponse>();
    // March is held open while other months are answered at once with a task named after the month
    // asked for, so the id in the list tells which answer was used.
    server.handle("GET", "/fiscora/filing/tasks", [march](const FakeRequest &request) {
        const QString period = request.query.queryItemValue(QStringLiteral("period"));
        if (period == QLatin1String("2026-03")) {
            FakeResponse held;
            held.held = march;
            return held;
        }
        return FakeResponse::envelope(Json::array({Json{{"id", ("task-" + period).toStdString()}}}));
    });
    start();
    // March's read must have reached the platform before January is picked, or there would be no
    // late answer to test.
    EVENTUALLY_EQ(taskReads(), 1, 3000);
    prompts.periodAnswers.push_back(QDate(2026, 1, 20));
    waitForTask(state->chooseFilingPeriod());
    EXPECT_EQ(prompts.lastPeriodInitial, QDate(2026, 3, 1));
    EXPECT_EQ(state->period(), "2026-01");
    EVENTUALLY_EQ(taskIds(), QStringList{"task-2026-01"}, 3000);
    // Without a request still waiting for it, the held answer would go nowhere and the check below
    // would prove nothing.
    ASSERT_TRUE(march->isAttached());
    // The spy is set up before the write so that it cannot miss the signal.
    QSignalSpy marchSent(march.get(), &kestrin::fakes::HeldResponse::closedByClient);
    march->writeWhole(200, R"({"code":0,"msg":"ok","data":[{"id":"task-2026-03"}]})", "application/json");
    EVENTUALLY_EQ(marchSent.count(), 1, 3000);  // the whole answer is written and the connection closed
    kestrin::testing::waitToRuleOut(300);  // the client reads it over loopback
    EXPECT_EQ(taskIds(), QStringList{"task-2026-01"});
    EXPECT_FALSE(state->loading());

    // The same month again neither reloads nor clears the selection.
    const int reads = taskReads();
    // Another day of January: 20 and 3 January name the same month, so the day must not count as a
    // change.
    prompts.periodAnswers.push_back(QDate(2026, 1, 3));
    waitForTask(state->chooseFilingPeriod());
    EXPECT_EQ(taskReads(), reads);
}

TEST_F(FilingWorkbench, AMonthThatFailsToLoadLeavesTheShownMonthWithItsOwnTasks)
{
    startLoaded();
    // Fails for January alone, so the return to March further down can succeed with the same
    // handler.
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
    // The selection is cleared by the change of month even though the new month never appeared.
    EXPECT_TRUE(state->selectedTaskIds().isEmpty());

    // The next refresh and the picker start from the month shown.
    waitForTask(state->loadFilingWorkbench(true));
    EXPECT_EQ(server.requestsTo("/fiscora/filing/tasks").constLast().rawTarget,
              "/api/fiscora/filing/tasks?subjectId=S1&period=2026-03");
    EXPECT_FALSE(state->loadError());
    // No answer is queued this time; the call serves to record the date the picker opens on.
    waitForTask(state->chooseFilingPeriod());
    EXPECT_EQ(prompts.lastPeriodInitial, QDate(2026, 3, 1));
}

TEST_F(FilingWorkbench, RefreshJobIsFollowedThenReloadedThenReported)
{
    // The handler sends the same failure text with both final states, so the snack for FAILED and
    // the silence for SUCCESS depend on the status alone.
    for (const char *final : {"FAILED", "SUCCESS"}) {
        SCOPED_TRACE(final);
        int polls = 0;
        server.envelope("GET", "/fiscora/filing/subjects/S1/periods/*", jsonOf(R"({"jobId":"J 1","status":"PROCESSING"})"));
        server.handle("GET", "/fiscora/filing/refresh-jobs/*", [&polls, final](const FakeRequest &) {
            // Polls 1 and 2 report PROCESSING and poll 3 the final status, so exactly three polls
            // are expected.
            Json job = {{"jobId", "J 1"}, {"status", ++polls < 3 ? "PROCESSING" : final}, {"message", "税局数据同步失败"}};
            return FakeResponse::envelope(job);
        });
        prompts.snacks.clear();
        startLoaded();
        // From here on the month has no latest job. Otherwise the reload after the job's end would
        // find J 1 still processing.
        server.envelope("GET", "/fiscora/filing/subjects/S1/periods/*", nullptr);
        EVENTUALLY_EQ(polls, 3, 3000);
        // The request log is cleared after each round and the first load has already made one
        // read, so an even count means that the reload has gone out.
        EVENTUALLY_EQ(taskReads() % 2, 0, 3000);  // one silent reload after the first load
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return !server.requestsTo("/fiscora/filing/refresh-jobs/J 1").isEmpty(); }));
        // The space in the job id must be sent as %20; requestsTo() is given the plain form.
        EXPECT_EQ(server.requestsTo("/fiscora/filing/refresh-jobs/J 1").constLast().rawTarget,
                  "/api/fiscora/filing/refresh-jobs/J%201");
        // The reload's answer (its latest job: none) may come well after its request went out.
        EVENTUALLY_TRUE(!state->refreshJob().has_value() && !state->loading(), 3000);
        const QStringList told = QString::fromLatin1(final) == "FAILED" ? QStringList{"税局数据同步失败"} : QStringList{};
        EVENTUALLY_TRUE(prompts.snacks == told, 3000) << prompts.snacks.join(QLatin1Char('|')).toStdString();
        kestrin::testing::waitToRuleOut(100);
        EXPECT_EQ(prompts.snacks, told);
        // The state goes before the log is cleared, so the next round starts without a follower
        // and counts from zero.
        state.reset();
        server.http().clearRequests();
    }
}

TEST_F(FilingWorkbench, ARefreshJobIsFollowedOnceHoweverManyLoadsSeeIt)
{
    const char *status = "PROCESSING";
    server.envelope("GET", "/fiscora/filing/subjects/S1/periods/*", jsonOf(R"({"jobId":"R1","status":"PROCESSING"})"));
    // status is captured by reference, so assigning it below changes the answer to the next poll.
    server.handle("GET", "/fiscora/filing/refresh-jobs/R1", [&status](const FakeRequest &) {
        return FakeResponse::envelope(Json{{"jobId", "R1"}, {"status", status}, {"message", "税局数据同步失败"}});
    });
    setup.schedule.refreshPolls = 1000;  // the job is still followed when it ends below, however long the loads took
    startLoaded();
    waitForTask(state->loadFilingWorkbench(true));
    // The reload at the job's end must not be handed R1 as a running job again.
    server.envelope("GET", "/fiscora/filing/subjects/S1/periods/*", nullptr);
    // Taken while R1 is still processing, so the one read expected after it is the reload caused
    // by the job's end.
    const int readsBefore = taskReads();
    status = "FAILED";
    EVENTUALLY_EQ(prompts.snacks, QStringList{"税局数据同步失败"}, 3000);
    EVENTUALLY_EQ(taskReads(), readsBefore + 1, 3000);
    // A second follower of R1 would read it, reload and report within its poll interval.
    EXPECT_FALSE(kestrin::testing::holdsWithin(
        [&] { return prompts.snacks.size() > 1 || taskReads() > readsBefore + 1; }, 200));
    EXPECT_EQ(prompts.snacks, QStringList{"税局数据同步失败"});
}

TEST_F(FilingWorkbench, PeriodRefreshPostsAnEmptyBodyAndIgnoresASecondStart)
{
    server.handle("POST", "/fiscora/filing/subjects/S1/periods/2026-03/refresh", [](const FakeRequest &) {
        FakeResponse response = FakeResponse::envelope(jsonOf(R"({"jobId":"R1","status":"SUCCESS"})"));
        // The delay keeps the first refresh under way while the second is started.
        response.delayMs = 150;
        return response;
    });
    // The start already answers SUCCESS, yet the job is still read: the text told to the user
    // comes from this PARTIAL_SUCCESS answer.
    server.envelope("GET", "/fiscora/filing/refresh-jobs/R1", jsonOf(R"({"jobId":"R1","status":"PARTIAL_SUCCESS","message":"部分税种未同步"})"));
    startLoaded();
    // Not awaited yet. refreshing() must be true as soon as the call returns, since that is what
    // turns the second start away.
    auto refresh = state->refreshFilingPeriod();
    EXPECT_TRUE(state->refreshing());
    waitForTask(state->refreshFilingPeriod());
    waitForTask(std::move(refresh));
    const QList<FakeRequest> posts = server.requestsTo("/fiscora/filing/subjects/S1/periods/2026-03/refresh");
    ASSERT_EQ(posts.size(), 1);
    // The body is an empty JSON object, not a body of zero length.
    EXPECT_EQ(posts[0].body, "{}");
    EXPECT_FALSE(state->refreshing());
    EXPECT_EQ(prompts.snacks, QStringList{"部分税种未同步"});
}

// A refresh whose answer never came may have started the platform's job: no second one starts
// until a load of the month shows its latest job.
TEST_F(FilingWorkbench, APeriodRefreshWhoseAnswerWasLostStaysLockedUntilALoadShowsTheMonth)
{
    const QString refreshPath = QStringLiteral("/fiscora/filing/subjects/S1/periods/2026-03/refresh");
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    server.handle("POST", refreshPath, [dropped](const FakeRequest &) { return dropped; });
    startLoaded();
    bool tasksFail = true;  // the reload after it fails
    // Installed after startLoaded(), so the first load succeeds and just the reloads that follow
    // the lost answer fail. Clearing tasksFail later lets the same handler succeed.
    server.handle("GET", "/fiscora/filing/tasks", [&](const FakeRequest &) {
        return tasksFail ? FakeResponse::json(jsonOf(R"({"code":500,"msg":"busy"})"), 500) : FakeResponse::envelope(tasks);
    });
    const int readsBefore = taskReads();

    waitForTask(state->refreshFilingPeriod());
    EXPECT_EQ(prompts.snacks, QStringList{kestrin::backend::kAnswerLostNotice});
    EXPECT_GT(taskReads(), readsBefore);  // the reload was asked for
    EXPECT_FALSE(state->refreshing());  // nothing is known to sync
    EXPECT_TRUE(state->refreshOutcomeUnknown());
    waitForTask(state->refreshFilingPeriod());
    // Still the one request whose answer was lost: the second call returned without posting.
    EXPECT_EQ(server.requestsTo(refreshPath).size(), 1);

    // Picking the shown month again reloads it; a failed reload keeps the lock.
    const int readsBeforePick = taskReads();
    // A pick of the month already shown normally does nothing, but here the last reload failed and
    // the lock is still held, so it must load again.
    prompts.periodAnswers = {QDate(2026, 3, 1)};
    waitForTask(state->chooseFilingPeriod());
    EVENTUALLY_TRUE(taskReads() > readsBeforePick && !state->loading(), 3000);
    EXPECT_TRUE(state->refreshOutcomeUnknown());

    // The user's reload shows the month: the month may be synced again.
    tasksFail = false;
    // LoadCause::user marks this as a load the user asked for. It succeeds and shows March, which
    // lifts the lock.
    waitForTask(state->loadFilingWorkbench(false, false, LoadCause::user));
    EXPECT_FALSE(state->refreshOutcomeUnknown());
    server.envelope("POST", refreshPath, jsonOf(R"({"jobId":"R2","status":"SUCCESS"})"));
    server.envelope("GET", "/fiscora/filing/refresh-jobs/R2", jsonOf(R"({"jobId":"R2","status":"SUCCESS"})"));
    waitForTask(state->refreshFilingPeriod());
    // Two posts in all: the one that was dropped and the one sent after the lock was lifted.
    EXPECT_EQ(server.requestsTo(refreshPath).size(), 2);
}

}  // namespace filing_workbench_loading_test

}  // namespace filing_workbench_loading_test_scope
