// The filing workbench state against the fake platform: declarations and payments, their
// follow-ups, and the locks that keep a sent task from going out twice.
#include "filing_workbench_fixture.h"
#include "app/backend/change_ledger.h"

#include <gtest/gtest.h>

namespace filing_workbench_sending_test_scope {
using namespace tax_filing_testing;
using namespace filing_workbench_testing;

namespace filing_workbench_sending_test {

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
            Json records = Json::array({Json{{"batchNo", "B0"}, {"status", "success"}}});
            if (recordReads >= 2)
                records.push_back(Json{{"batchNo", "B1"}, {"status", recordReads == 2 ? "processing" : c.finalStatus}});
            return FakeResponse::envelope(records);
        });
        prompts = RecordingWorkbenchPrompts();
        startLoaded();
        state->toggleTaskSelection(task("t2"), true);
        state->toggleTaskSelection(task("t1"), true);
        prompts.declarationAnswers.push_back(DeclarationConfirmation{true});
        waitForTask(state->confirmAndSubmitDeclarations());
        EXPECT_EQ(prompts.lastConfirmationTexts->text,
                  "本次提交1 个税费申报事项，预计应缴 100.00 元、1 个财务报表报送事项。提交后由后台异步处理并同步税局结果。");
        EXPECT_EQ(server.requestsTo("/fiscora/filing/direct-declare").constLast().body,
                  R"({"taskIds":["t1","t2"],"mode":"single","submissionChannel":"CLIENT_WORKBENCH","autoPayAfterSuccess":false,"declarationDataConfirmed":true})");
        EXPECT_TRUE(state->selectedTaskIds().isEmpty());
        EXPECT_EQ(state->lastBatchNo(), "B1");
        EXPECT_FALSE(state->submitting());
        EVENTUALLY_EQ(recordReads, 3, 3000);
        EVENTUALLY_EQ(taskReads(), 3, 3000);
        EVENTUALLY_EQ(prompts.snacks, c.snacks, 3000);
        EXPECT_EQ(state->lastBatchStatus(), QString::fromLatin1(c.finalStatus));
        EXPECT_EQ(server.requestsTo("/fiscora/filing/records").constLast().rawTarget,
                  "/api/fiscora/filing/records?subjectId=S1&submissionMonth=2026-04&mode=single");
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return (recordReads) == (3); }));
        kestrin::testing::waitToRuleOut(100);
        EXPECT_EQ(recordReads, 3);  // the polling ended at the final status
        state.reset();
        server.http().clearRequests();
    }
}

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
    EXPECT_EQ(state->selectedTaskIds(), QSet<QString>{"t1"});
    EXPECT_FALSE(state->lastBatchNo());
    EXPECT_FALSE(state->submitting());
}

TEST_F(FilingWorkbench, PaymentStartsWithTheConfirmedBodyAndIsFollowedToTheEnd)
{
    tasks[0]["declareStatus"] = "success";
    tasks[0]["payStatus"] = "waiting";
    tasks[0]["amountSource"] = "PROVIDER";
    tasks[0]["paymentActionAvailable"] = true;
    server.handle("POST", "/fiscora/filing/payments/start", [](const FakeRequest &) {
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
    prompts.paymentAnswers.push_back(PaymentConfirmation{QString()});
    auto paying = state->startTaxPayment(task("t1"));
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
    EXPECT_EQ(taskReads(), 3);

    // A task the platform cannot pay only gets its message.
    prompts.snacks.clear();
    FilingTask unpayable = task("t2");
    waitForTask(state->startTaxPayment(unpayable));
    unpayable.paymentActionMessage = QStringLiteral("请先完成申报");
    waitForTask(state->startTaxPayment(unpayable));
    EXPECT_EQ(prompts.snacks, (QStringList{"当前事项暂不支持缴款", "请先完成申报"}));
}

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
    EVENTUALLY_EQ(prompts.snacks, (QStringList{"已发起", QString::fromUtf8(kPaymentNotSyncedText)}), 5000);
    EXPECT_EQ(server.requestsTo("/fiscora/filing/payments/P1").size(), 4);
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
    setup.schedule.batchPolls = 1000;  // the batch is still followed when it ends below
    startLoaded();
    tasksFail = true;

    prompts.paymentAnswers = {PaymentConfirmation{}, PaymentConfirmation{}, PaymentConfirmation{}};
    waitForTask(state->startTaxPayment(task("t1")));
    // The lock is told in a notice that names the reload's error and stays until read.
    EXPECT_EQ(prompts.snacks, QStringList{"缴款任务已提交"});
    ASSERT_TRUE(state->loadError());
    const QString lockedText = sentTaskReloadFailedText(*state->loadError());
    EXPECT_TRUE(lockedText.contains(QStringLiteral("税局服务繁忙")));
    EXPECT_EQ(state->notices(), QStringList{lockedText});
    EXPECT_EQ(state->sentTaskIds(), QSet<QString>{"t1"});
    state->toggleTaskSelection(task("t2"), true);
    prompts.declarationAnswers = {DeclarationConfirmation{false}, DeclarationConfirmation{false}};
    waitForTask(state->confirmAndSubmitDeclarations());
    EXPECT_EQ(state->notices(), QStringList{lockedText});
    EXPECT_EQ(state->sentTaskIds(), (QSet<QString>{"t1", "t2"}));

    // The failed reloads and a reload that shows the same states keep both locked.
    for (bool fail : {true, false}) {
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
    EXPECT_EQ(prompts.asked.count(QStringLiteral("payment:t1")), 1);
    EXPECT_TRUE(task("t1").paymentActionAvailable);  // the platform's flag alone unlocks nothing

    // The payment's new state frees t1; the batch's end and a load after it free t2, which the
    // platform still shows as ready.
    tasks[0]["payStatus"] = "processing";
    waitForTask(state->loadFilingWorkbench(true));
    EXPECT_EQ(state->sentTaskIds(), QSet<QString>{"t2"});
    batchStatus = "failed";
    EVENTUALLY_TRUE(state->sentTaskIds().isEmpty(), 3000);
    state->toggleTaskSelection(task("t2"), true);
    EXPECT_EQ(state->selectedTaskIds(), QSet<QString>{"t2"});
}

// A declaration or a payment confirmed in one workbench while another sent the same task: nothing
// goes twice, and the dialog's confirmation ends with a word, not in silence.
TEST_F(FilingWorkbench, ATaskSentElsewhereWhileItsDialogWasOpenIsNotSentAgainAndSaysSo)
{
    makePayable(0);
    // This workbench's sends are still on their way when the other's dialogs close.
    FakeResponse paymentStarted = FakeResponse::envelope(jsonOf(R"({"paymentBatchNo":"P1","status":"queued"})"));
    paymentStarted.delayMs = 800;
    server.handle("POST", "/fiscora/filing/payments/start", [paymentStarted](const FakeRequest &) { return paymentStarted; });
    FakeResponse declared = FakeResponse::envelope(jsonOf(R"({"batchNo":"B1"})"));
    declared.delayMs = 800;
    server.handle("POST", "/fiscora/filing/direct-declare", [declared](const FakeRequest &) { return declared; });
    server.envelope("GET", "/fiscora/filing/payments/P1", jsonOf(R"({"status":"processing"})"));
    server.envelope("GET", "/fiscora/filing/records", jsonOf(R"([{"batchNo":"B1","status":"processing"}])"));
    startLoaded();
    RecordingWorkbenchPrompts otherPrompts;
    FilingWorkbenchState other(*store, otherPrompts, setup);
    other.start();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !other.loading(); }));
    const auto otherTask = [&other](const QString &id) {
        return *std::find_if(other.tasks().cbegin(), other.tasks().cend(), [&](const FilingTask &t) { return t.id == id; });
    };
    otherPrompts.confirmDelayMs = 400;
    otherPrompts.declarationAnswers = {DeclarationConfirmation{false}};
    otherPrompts.paymentAnswers = {PaymentConfirmation{}};
    other.toggleTaskSelection(otherTask("t2"), true);
    auto declaringElsewhere = other.confirmAndSubmitDeclarations();
    auto payingElsewhere = other.startTaxPayment(otherTask("t1"));

    prompts.declarationAnswers = {DeclarationConfirmation{false}};
    prompts.paymentAnswers = {PaymentConfirmation{}};
    state->toggleTaskSelection(task("t2"), true);
    auto declaring = state->confirmAndSubmitDeclarations();
    auto paying = state->startTaxPayment(task("t1"));
    waitForTask(std::move(declaringElsewhere));
    waitForTask(std::move(payingElsewhere));
    waitForTask(std::move(declaring));
    waitForTask(std::move(paying));
    EXPECT_EQ(server.requestsTo("/fiscora/filing/direct-declare").size(), 1);
    EXPECT_EQ(server.requestsTo("/fiscora/filing/payments/start").size(), 1);
    EXPECT_TRUE(otherPrompts.snacks.contains("所选事项已在别处提交，本次未重复申报，请点击“刷新”核对"))
        << otherPrompts.snacks.join(" | ").toStdString();
    EXPECT_TRUE(otherPrompts.snacks.contains("该事项的缴款已在别处发起，本次未重复发起，请点击“刷新”核对"))
        << otherPrompts.snacks.join(" | ").toStdString();
}

// A payment start or a declaration whose answer never came may have been carried out: the task
// stays locked through the page's own reloads until one shows it moved on, or the user refreshes.
TEST_F(FilingWorkbench, ASendWhoseAnswerWasLostKeepsItsTaskLockedUntilItsStateMovesOrTheUserRefreshes)
{
    makePayable(0);
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    FakeResponse silent;
    silent.neverAnswer = true;
    server.handle("POST", "/fiscora/filing/payments/start", [dropped](const FakeRequest &) { return dropped; });
    server.handle("POST", "/fiscora/filing/direct-declare", [silent](const FakeRequest &) { return silent; });
    startLoaded();
    const auto sends = [&](const char *path) { return server.requestsTo(QString::fromLatin1(path)).size(); };

    prompts.paymentAnswers = {PaymentConfirmation{}, PaymentConfirmation{}};
    waitForTask(state->startTaxPayment(task("t1")));
    EXPECT_EQ(prompts.snacks, QStringList{QString::fromUtf8(kPaymentAnswerLostText)});
    EXPECT_EQ(taskReads(), 2);
    EXPECT_EQ(state->sentTaskIds(), QSet<QString>{"t1"});
    const qsizetype paymentSends = sends("/fiscora/filing/payments/start");
    waitForTask(state->startTaxPayment(task("t1")));
    EXPECT_EQ(sends("/fiscora/filing/payments/start"), paymentSends);

    state->toggleTaskSelection(task("t2"), true);
    prompts.declarationAnswers = {DeclarationConfirmation{false}, DeclarationConfirmation{false}};
    // Only the declaration, the first request of this session, waits for a silent platform to time
    // out: the reload after it opens the session again with the client's own limits.
    ASSERT_TRUE(state->client() && state->client()->sessionApi());
    state->client()->sessionApi()->setTimeouts(kestrin::testing::shortHeadTimeouts(2000));
    waitForTask(state->confirmAndSubmitDeclarations());
    EXPECT_EQ(prompts.snacks.last(), QString::fromUtf8(kDeclarationAnswerLostText));
    EXPECT_EQ(sends("/fiscora/filing/direct-declare"), 1);
    EXPECT_TRUE(state->selectedTaskIds().isEmpty());
    state->toggleTaskSelection(task("t2"), true);
    waitForTask(state->confirmAndSubmitDeclarations());
    EXPECT_EQ(sends("/fiscora/filing/direct-declare"), 1);
    EXPECT_TRUE(state->sentTaskIds().contains("t2"));
    EXPECT_FALSE(state->submitting());
    EXPECT_TRUE(state->payingTaskIds().isEmpty());

    // A load showing the payment under way frees t1; t2 waits for the user's refresh.
    tasks[0]["payStatus"] = "processing";
    waitForTask(state->loadFilingWorkbench(true));
    EXPECT_EQ(state->sentTaskIds(), QSet<QString>{"t2"});

    // A month that does not list t2 frees nothing; the user's load of a month that shows it does.
    server.handle("GET", "/fiscora/filing/tasks", [this](const FakeRequest &request) {
        const bool january = request.query.queryItemValue(QStringLiteral("period")) == QLatin1String("2026-01");
        return FakeResponse::envelope(january ? Json::array() : tasks);
    });
    for (const QDate month : {QDate(2026, 1, 1), QDate(2026, 3, 1)}) {
        const int reads = taskReads();
        prompts.periodAnswers.push_back(month);
        waitForTask(state->chooseFilingPeriod());
        EVENTUALLY_TRUE(taskReads() > reads && !state->loading(), 3000);
        ASSERT_FALSE(state->loadError());
        if (month.month() == 1) {
            EXPECT_TRUE(taskIds().isEmpty());
            EXPECT_EQ(state->sentTaskIds(), QSet<QString>{"t2"});
        }
    }
    EXPECT_EQ(taskIds(), (QStringList{"t1", "t2", "t3"}));
    EXPECT_TRUE(state->sentTaskIds().isEmpty());
}

// A lost declaration's lock is not freed by a reload the page runs by itself (here another batch's
// end), which cannot tell whether the platform took the declaration; the refresh the user asks for
// afterwards frees it.
TEST_F(FilingWorkbench, ALostDeclarationOutlastsAnotherBatchsReloadAndIsFreedByTheUsersRefresh)
{
    server.handle("POST", "/fiscora/filing/direct-declare", [](const FakeRequest &request) {
        FakeResponse answer = FakeResponse::envelope(jsonOf(R"({"batchNo":"B1"})"));
        if (request.json()["taskIds"][0] != "t1")
            answer.cutAfterBodyBytes = 5;
        return answer;
    });
    const char *batchStatus = "processing";
    server.handle("GET", "/fiscora/filing/records", [&batchStatus](const FakeRequest &) {
        return FakeResponse::envelope(Json::array({Json{{"batchNo", "B1"}, {"status", batchStatus}}}));
    });
    server.envelope("POST", "/fiscora/filing/subjects/S1/periods/2026-03/refresh", jsonOf(R"({"jobId":"R1","status":"PROCESSING"})"));
    server.envelope("GET", "/fiscora/filing/refresh-jobs/R1", jsonOf(R"({"jobId":"R1","status":"SUCCESS"})"));
    setup.schedule.batchPolls = 1000;
    startLoaded();
    prompts.declarationAnswers = {DeclarationConfirmation{false}, DeclarationConfirmation{false}};
    state->toggleTaskSelection(task("t1"), true);
    waitForTask(state->confirmAndSubmitDeclarations());
    state->toggleTaskSelection(task("t2"), true);
    waitForTask(state->confirmAndSubmitDeclarations());
    ASSERT_EQ(prompts.snacks.last(), QString::fromUtf8(kDeclarationAnswerLostText));
    ASSERT_EQ(state->sentTaskIds(), (QSet<QString>{"t1", "t2"}));

    // B1 ends; its reload frees t1 and shows both tasks as they were.
    batchStatus = "failed";
    EVENTUALLY_TRUE(!state->sentTaskIds().contains("t1"), 5000);
    EXPECT_EQ(state->sentTaskIds(), QSet<QString>{"t2"});
    waitForTask(state->loadFilingWorkbench(true));
    EXPECT_EQ(state->sentTaskIds(), QSet<QString>{"t2"});
    state->toggleTaskSelection(task("t2"), true);
    EXPECT_TRUE(state->selectedTaskIds().isEmpty());

    // 同步清册 ends with a reload the user asked for.
    waitForTask(state->refreshFilingPeriod());
    EXPECT_TRUE(state->sentTaskIds().isEmpty());
    state->toggleTaskSelection(task("t2"), true);
    EXPECT_EQ(state->selectedTaskIds(), QSet<QString>{"t2"});
    EXPECT_EQ(server.requestsTo("/fiscora/filing/direct-declare").size(), 2);
}

// A follow-up that gives up (read failures, its poll limit) leaves the outcome unknown: the page's
// own reloads keep the task locked, and the user's next refresh frees it, as the pay button's
// tooltip promises.
TEST_F(FilingWorkbench, AFollowUpThatStopsFreesItsTaskAtTheUsersNextRefresh)
{
    makePayable(0);
    server.envelope("POST", "/fiscora/filing/payments/start", jsonOf(R"({"paymentBatchNo":"P1","status":"queued"})"));
    const auto busy = [](const FakeRequest &) { return FakeResponse::json(jsonOf(R"({"code":500,"msg":"busy"})"), 500); };
    server.handle("GET", "/fiscora/filing/payments/P1", busy);
    server.envelope("POST", "/fiscora/filing/direct-declare", jsonOf(R"({"batchNo":"B1"})"));
    server.handle("GET", "/fiscora/filing/records", busy);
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
    EVENTUALLY_EQ(server.requestsTo("/fiscora/filing/payments/P1").size(), 3, 5000);
    // The payment's follow-up says so as it stops; a reload of the page's own frees nothing.
    EVENTUALLY_TRUE(prompts.snacks.contains(QString::fromUtf8(kPaymentNotSyncedText)), 5000);
    waitForTask(state->loadFilingWorkbench(true));
    EXPECT_TRUE(state->sentTaskIds().contains("t1"));
    // The user's refresh once the last answers are handled frees both.
    EVENTUALLY_TRUE((waitForTask(state->loadFilingWorkbench(false, false, LoadCause::user)), state->sentTaskIds().isEmpty()), 5000);
    state->toggleTaskSelection(task("t2"), true);
    EXPECT_EQ(state->selectedTaskIds(), QSet<QString>{"t2"});
}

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
    EVENTUALLY_TRUE(server.requestsTo("/fiscora/filing/payments/P1").size() >= p1Reads + 3, 5000);
    EXPECT_FALSE(olderShown);
    EXPECT_EQ(state->paymentProgress()->status, "queued");
}

// A lost payment is held by the space's change ledger: the tab left and opened again holds the task
// too, sends nothing for it, and frees it only at the user's load that shows it.
TEST_F(FilingWorkbench, ALostPaymentHoldsItsTaskInAWorkbenchOpenedAgainUntilTheUsersLoad)
{
    makePayable(0);
    server.handle("POST", "/fiscora/filing/payments/start", [](const FakeRequest &) {
        FakeResponse dropped;
        dropped.closeWithoutResponse = true;
        return dropped;
    });
    startLoaded();
    prompts.paymentAnswers = {PaymentConfirmation{}};
    waitForTask(state->startTaxPayment(task("t1")));
    ASSERT_TRUE(state->sentTaskIds().contains("t1"));
    state.reset();  // the tab is left

    prompts = RecordingWorkbenchPrompts();
    startLoaded();
    EXPECT_TRUE(state->sentTaskIds().contains("t1"));
    EXPECT_TRUE(state->unknownOutcomeTaskIds().contains("t1"));
    prompts.paymentAnswers = {PaymentConfirmation{}};
    waitForTask(state->startTaxPayment(task("t1")));
    EXPECT_EQ(server.requestsTo("/fiscora/filing/payments/start").size(), 1);
    waitForTask(state->loadFilingWorkbench(true));  // the page's own load cannot tell
    EXPECT_TRUE(state->sentTaskIds().contains("t1"));
    waitForTask(state->loadFilingWorkbench(false, false, LoadCause::user));
    EXPECT_FALSE(state->sentTaskIds().contains("t1"));
    EXPECT_TRUE(store->changes()->isEmpty());
}

// After a lost send whose reload failed, one notice names both and the reload's own error, and
// stays until the user closes it (two snack bars in a row hid each other).
TEST_F(FilingWorkbench, ALostSendWhoseReloadFailedLeavesANoticeNamingTheErrorUntilRead)
{
    makePayable(0);
    server.handle("POST", "/fiscora/filing/payments/start", [this](const FakeRequest &) {
        server.handle("GET", "/fiscora/filing/tasks", [](const FakeRequest &) {
            return FakeResponse::json(jsonOf(R"({"code":500,"msg":"清册服务维护中"})"), 500);
        });
        FakeResponse dropped;
        dropped.closeWithoutResponse = true;
        return dropped;
    });
    startLoaded();
    prompts.paymentAnswers = {PaymentConfirmation{}};
    waitForTask(state->startTaxPayment(task("t1")));
    EXPECT_EQ(prompts.snacks, QStringList{QString::fromUtf8(kPaymentAnswerLostText)});
    ASSERT_EQ(state->notices().size(), 1);
    EXPECT_TRUE(state->notices()[0].contains(QString::fromUtf8(kPaymentAnswerLostText)));
    EXPECT_TRUE(state->notices()[0].contains(QStringLiteral("清册服务维护中")));
    waitForTask(state->loadFilingWorkbench(false, false, LoadCause::user));
    EXPECT_EQ(state->notices().size(), 1);  // read only when closed
    state->dismissNotice(0);
    EXPECT_TRUE(state->notices().isEmpty());
}

}  // namespace filing_workbench_sending_test

}  // namespace filing_workbench_sending_test_scope
