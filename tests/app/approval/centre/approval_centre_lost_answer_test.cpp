// Approval actions whose answer was lost: the item is held as an unknown outcome, across pages and
// a reopened page, a second press sends nothing, and only a load of its list begun after the loss
// that shows what happened frees it.
#include "approval_centre_state_fixture.h"

#include "app/approval/approval_change_keys.h"
#include "app/approval/views/approval_action_sheet.h"
#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace approval_centre_state_testing;

// An action whose answer never came may have been carried out: it is not offered again until a
// load of its list shows what happened.
TEST_F(ApprovalCentreStateTest, AnActionWhoseAnswerWasLostStaysLockedUntilItsListReloads)
{
    const QString unknownNotice = QStringLiteral("审批结果未知：") + kestrin::backend::kAnswerLostNotice;
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide" : "compact");
        backend.clearRequests();
        FakeWorkflowBackend answering{backend};  // the list answers again
        answering.data() = workflow.data();
        auto state = newState(inputsOf(kestrin::ui::UserRole::finance, wide));
        const ApprovalTask task = row(*state, 101);
        if (wide)
            waitForTask(state->openApprovalDetail(task));
        FakeResponse closed;
        closed.closeWithoutResponse = true;
        backend.respond("POST", QStringLiteral("/workflow/task/reject"), closed);
        // The reload after it fails: the item stays locked.
        backend.respond("GET", kTodo, FakeResponse::text("busy", 500));

        auto flow = state->startApprovalAction(task, ApprovalActionType::reject);
        const char *comment = wide ? "desktop-approval-action-comment" : "mobile-approval-action-comment";
        const char *confirm = wide ? "desktop-approval-action-confirm" : "mobile-approval-action-confirm";
        EVENTUALLY_TRUE(inHost<QPlainTextEdit>(comment) != nullptr, 3000);
        inHost<QPlainTextEdit>(comment)->setPlainText(QStringLiteral("金额不符"));
        QTest::mouseClick(inHost<QPushButton>(confirm), Qt::LeftButton);
        if (wide)
            EVENTUALLY_TRUE(snacks.takeShown(unknownNotice), 3000) << snacks.shownList().toStdString();
        else
            EVENTUALLY_TRUE(sheetResults().contains(kestrin::backend::kAnswerLostNotice), 3000);
        // The form closes: nothing in it can send the action again.
        EVENTUALLY_TRUE(dialog() == nullptr && inHost<ApprovalActionSheet>("mobile-approval-action-sheet") == nullptr, 3000);
        if (auto *cancel = inHost<QPushButton>(wide ? "desktop-approval-action-cancel" : "mobile-approval-action-cancel"))
            QTest::mouseClick(cancel, Qt::LeftButton);
        waitForTask(std::move(flow));
        EXPECT_FALSE(state->selectedTask().has_value());
        EXPECT_FALSE(state->compactDetail().has_value());
        // The reload after the loss has had its answer (a refresh while it runs would be that reload).
        EVENTUALLY_TRUE(!state->model()->busy() && !state->model()->isReadingFirstPage(ApprovalBucket::todo), 3000);
        EXPECT_GE(workflow.requestsTo(kTodo).size(), 2);  // the reload was asked for

        // A second press sends nothing and opens nothing.
        waitForTask(state->startApprovalAction(task, ApprovalActionType::reject));
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_EQ(inHost<ApprovalActionSheet>("mobile-approval-action-sheet"), nullptr);
        EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/reject")).size(), 1);

        // A load of the list that shows the state frees it.
        FakeWorkflowBackend shown{backend};
        shown.data() = workflow.data();
        waitForTask(state->model()->refreshCurrentBucket());
        auto again = state->startApprovalAction(task, ApprovalActionType::reject);
        EVENTUALLY_TRUE(inHost<QPlainTextEdit>(comment) != nullptr, 3000);
        QTest::mouseClick(inHost<QPushButton>(wide ? "desktop-approval-action-cancel" : "mobile-approval-action-cancel"),
                          Qt::LeftButton);
        waitForTask(std::move(again));
        EVENTUALLY_TRUE(dialog() == nullptr && inHost<ApprovalActionSheet>("mobile-approval-action-sheet") == nullptr, 3000);
    }
}

// A lost approve of task 101, then a load of 待审批 that does not list it: only a load of the whole
// unfiltered list shows it gone; the first page of a longer list, or a search, leaves it out
// without proving anything, so it stays held. A row listing it frees it.
TEST_F(ApprovalCentreStateTest, AHeldTaskMissingFromAPartOfItsListStaysHeld)
{
    struct Case
    {
        const char *name;
        int others;      // tasks 201.. listed before it
        bool listed;     // task 101 after them
        const char *keyword;
        bool heldAfter;
    };
    const Case cases[] = {
        {"gone from the whole list", 3, false, "", false},
        {"not on the first page of a longer list", 25, false, "", true},
        {"left out by a search", 3, false, "请假", true},
        {"listed", 3, true, "", false},
    };
    const QString key = approvalChangeKey(ApprovalActionType::approve, 101);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto state = newState();
        const auto ledger = store->changes();
        const auto ticket = ledger->enter({{key}, QStringLiteral("审批同意"), {}}, std::nullopt);
        ASSERT_TRUE(ticket);
        ledger->answerLost(*ticket);
        Json todo = Json::array();
        for (int i = 0; i < c.others; ++i)
            todo.push_back(FakeWorkflowBackend::todoRow(201 + i, 6001 + i, QStringLiteral("报销")));
        if (c.listed)
            todo.push_back(FakeWorkflowBackend::todoRow(101, 5001, QStringLiteral("差旅费报销")));
        workflow.data().lists[kTodo] = todo;
        if (*c.keyword)
            waitForTask(state->model()->setKeyword(QString::fromUtf8(c.keyword)));
        else
            waitForTask(state->model()->refreshCurrentBucket());
        ASSERT_TRUE(state->model()->currentBucketState().loadedOnce);
        EXPECT_EQ(ledger->isHeld(key), c.heldAfter);
        if (ledger->isHeld(key))
            ledger->settle(key, ledger->readBegins());
    }
}

// The claim sent before an action is an action of its own: a lost answer locks the item the same way.
TEST_F(ApprovalCentreStateTest, AClaimWhoseAnswerWasLostLocksTheItemUntilItsListReloads)
{
    const QString claimPath = QStringLiteral("/workflow/task/103/claim");
    auto state = newState();
    const ApprovalTask task = row(*state, 103);
    FakeResponse closed;
    closed.closeWithoutResponse = true;
    backend.respond("POST", claimPath, closed);
    backend.respond("GET", kTodo, FakeResponse::text("busy", 500));  // the reload after it fails

    waitForTask(state->startApprovalAction(task, ApprovalActionType::approve));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批结果未知：") + kestrin::backend::kAnswerLostNotice), 3000)
        << snacks.shownList().toStdString();
    EXPECT_EQ(state->heldText(ApprovalBucket::todo, task), QStringLiteral("结果未知，正在核对"));
    EXPECT_EQ(dialog(), nullptr);
    EVENTUALLY_TRUE(!state->model()->busy() && !state->model()->currentBucketState().loading, 3000);

    waitForTask(state->startApprovalAction(task, ApprovalActionType::approve));
    EXPECT_EQ(workflow.requestsTo(claimPath).size(), 1);
    EXPECT_EQ(dialog(), nullptr);

    // A load of the list frees it; the next press claims again.
    FakeWorkflowBackend shown{backend};
    shown.data() = workflow.data();
    waitForTask(state->model()->refreshCurrentBucket());
    EXPECT_EQ(state->heldText(ApprovalBucket::todo, task), QString());
    auto again = state->startApprovalAction(row(*state, 103), ApprovalActionType::approve);
    EVENTUALLY_TRUE(dialog() != nullptr && dialog()->isVisible(), 3000);
    EXPECT_EQ(workflow.requestsTo(claimPath).size(), 2);
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-cancel"), Qt::LeftButton);
    waitForTask(std::move(again));
}

// A start whose answer was lost is not ended by any load of the initiated list: only by one that
// shows it, a row not listed before the send with the title and form data sent. An identical
// earlier instance leaves it held.
TEST_F(ApprovalCentreStateTest, AnInitiatedListLoadEndsALostStartOnlyWhenARowShowsIt)
{
    const QString initiated = QStringLiteral("/workflow/instance/my-initiated");
    const Json earlier = Json::parse(R"({"id":500,"title":"年假","flowDefName":"请假申请","formData":{"days":2}})");
    workflow.data().lists[initiated] = Json::array({earlier});
    const auto ledger = store->changes();
    const QString processKey = QStringLiteral("approval-start:102");
    const auto ticket = ledger->enter({{QStringLiteral("create:approval-start:form-1"), processKey}, QStringLiteral("发起审批"), {}},
                                      Json::parse(R"({"flowDefId":102,"title":"年假","comment":null,"formData":{"days":2},"variables":null,"nextApprovers":null})"));
    ASSERT_TRUE(ticket);
    ledger->noteListedBefore(*ticket, {QStringLiteral("500")});
    ledger->answerLost(*ticket);

    auto state = newState(inputsOf(kestrin::ui::UserRole::finance, true, ApprovalBucket::initiated));
    ASSERT_EQ(state->model()->currentBucket(), ApprovalBucket::initiated);
    // The list's own load, then the read that compares.
    EVENTUALLY_TRUE(workflow.requestsTo(initiated).size() >= 2, 3000);
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(ledger->heldText(processKey), kestrin::backend::kChangeOutcomeUnknownText);

    Json made = earlier;
    made["id"] = 501;
    workflow.data().lists[initiated] = Json::array({made, earlier});
    waitForTask(state->reloadApprovalCentre());
    EVENTUALLY_TRUE(!ledger->isHeld(processKey), 3000);
}

// The action of an item is held by the signed-in space, not by the page that sent it: a page opened
// again while the answer is out, or after it was lost, shows the item held and sends nothing.
TEST_F(ApprovalCentreStateTest, AReopenedPageShowsAHeldItemAndASecondPressSendsNothing)
{
    const QString approvePath = QStringLiteral("/workflow/task/approve");
    const auto held = holdAnswer(approvePath);
    QSignalSpy told(store->changes().get(), &kestrin::backend::ChangeLedger::lateOutcome);
    auto page = std::make_unique<QWidget>(&host);
    page->show();
    auto first = newState(inputsOf(kestrin::ui::UserRole::finance), page.get());
    const ApprovalTask task = row(*first, 101);
    auto flow = first->startApprovalAction(task, ApprovalActionType::approve);
    EVENTUALLY_TRUE(page->findChild<QPushButton *>(QStringLiteral("desktop-approval-action-confirm")) != nullptr, 3000);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("desktop-approval-action-confirm")), Qt::LeftButton);
    EVENTUALLY_TRUE(held->isAttached(), 3000);

    // The page is left while the answer is out, and opened again.
    first.reset();
    page.reset();
    auto reopened = newState();
    EXPECT_EQ(row(*reopened, 101).status, QStringLiteral("处理中"));
    EXPECT_TRUE(reopened->offeredActions(task, std::nullopt).isEmpty());
    waitForTask(reopened->startApprovalAction(task, ApprovalActionType::approve));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(snacks.takeShown(QStringLiteral("审批处理中：") + kestrin::backend::kChangeHeldInFlightText))
        << snacks.shownList().toStdString();

    // Its answer is lost: the window is told, and the item stays held as an unknown outcome.
    FakeResponse failing = FakeResponse::text("busy", 500);
    backend.respond("GET", kTodo, failing);
    held->cut();
    EVENTUALLY_EQ(told.size(), 1, 3000);
    EXPECT_EQ(told.first().first().toString(), QStringLiteral("审批同意未收到答复，结果未知，请刷新核对后再操作"));
    EVENTUALLY_EQ(row(*reopened, 101).status, QStringLiteral("结果未知，正在核对"), 3000);
    waitForTask(reopened->startApprovalAction(task, ApprovalActionType::approve));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(workflow.requestsTo(approvePath).size(), 1);
    waitForTask(std::move(flow));
}

// Only a load begun after the answer was lost shows what the action did: a load of another page
// that was already running when it was lost frees nothing.
TEST_F(ApprovalCentreStateTest, AHeldItemIsFreedOnlyByALoadBegunAfterTheLoss)
{
    const QString rejectPath = QStringLiteral("/workflow/task/reject");
    const auto heldAction = holdAnswer(rejectPath);
    auto first = newState();
    const ApprovalTask task = row(*first, 101);
    auto flow = first->startApprovalAction(task, ApprovalActionType::reject);
    EVENTUALLY_TRUE(inHost<QPlainTextEdit>("desktop-approval-action-comment") != nullptr, 3000);
    inHost<QPlainTextEdit>("desktop-approval-action-comment")->setPlainText(QStringLiteral("金额不符"));
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-confirm"), Qt::LeftButton);
    EVENTUALLY_TRUE(heldAction->isAttached(), 3000);

    // A second page's load of the list begins before the loss and answers after it.
    auto heldList = std::make_shared<kestrin::fakes::HeldResponse>();
    int listReads = 0;
    backend.handle("GET", kTodo, [heldList, &listReads](const kestrin::fakes::FakeRequest &) {
        if (listReads++ > 0)
            return FakeResponse::text("busy", 500);
        FakeResponse response;
        response.held = heldList;
        return response;
    });
    auto second = std::make_unique<ApprovalCentreState>(*store, inputsOf(kestrin::ui::UserRole::finance), &host, true);
    EVENTUALLY_TRUE(heldList->isAttached(), 3000);
    heldAction->cut();
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批结果未知：") + kestrin::backend::kAnswerLostNotice), 3000)
        << snacks.shownList().toStdString();
    const Json page{{"code", 0}, {"msg", "ok"}, {"data", workflow.data().lists[kTodo]}, {"total", 2}, {"pageNumber", 0}};
    heldList->writeWhole(200, QByteArray::fromStdString(page.dump()), "application/json");
    waitUntilLoaded(*second);
    EXPECT_EQ(row(*second, 101).status, QStringLiteral("结果未知，正在核对"));
    waitForTask(second->startApprovalAction(task, ApprovalActionType::reject));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(workflow.requestsTo(rejectPath).size(), 1);

    // A load begun now shows the state and frees the item on every page.
    FakeWorkflowBackend shown{backend};
    shown.data() = workflow.data();
    waitForTask(second->model()->refreshCurrentBucket());
    EXPECT_EQ(row(*second, 101).status, task.status);
    EXPECT_EQ(row(*first, 101).status, task.status);
    auto again = second->startApprovalAction(task, ApprovalActionType::reject);
    EVENTUALLY_TRUE(dialog() != nullptr && dialog()->isVisible(), 3000);
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-cancel"), Qt::LeftButton);
    waitForTask(std::move(again));
    waitForTask(std::move(flow));
}

// Urging and revoking change an instance the user started. An answer that never came is told as an
// unknown outcome (never as a failure); the item stays held, and a second press sends nothing, until
// a load of its list begun after the loss shows what happened.
TEST_F(ApprovalCentreStateTest, AnUrgeOrRevokeWhoseAnswerWasLostIsHeldUntilItsListReloads)
{
    const QString mine = QStringLiteral("/workflow/instance/my-initiated");
    const QString unknownNotice = QStringLiteral("审批结果未知：") + kestrin::backend::kAnswerLostNotice;
    workflow.data().lists[mine] = Json::parse(R"([{"id":81,"title":"请假","status":"RUNNING"}])");
    for (const ApprovalActionType type : {ApprovalActionType::urge, ApprovalActionType::revoke}) {
        const bool urge = type == ApprovalActionType::urge;
        SCOPED_TRACE(urge ? "urge" : "revoke");
        const QString path = QStringLiteral("/workflow/instance/81/") + (urge ? QStringLiteral("urge") : QStringLiteral("revoke"));
        FakeWorkflowBackend answering{backend};
        answering.data() = workflow.data();
        FakeResponse closed;
        closed.closeWithoutResponse = true;
        backend.respond("POST", path, closed);
        auto state = newState(inputsOf(kestrin::ui::UserRole::finance, true, ApprovalBucket::initiated));
        const ApprovalTask task = row(*state, 81);

        auto flow = state->startApprovalAction(task, type);
        EVENTUALLY_TRUE(inHost<QPushButton>("desktop-approval-action-confirm") != nullptr, 3000);
        EXPECT_EQ(inHost<QPushButton>("desktop-approval-action-confirm")->text(), urge ? QStringLiteral("发送催办") : QStringLiteral("确认撤回"));
        backend.respond("GET", mine, FakeResponse::text("busy", 500));  // the reload after it fails
        QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-confirm"), Qt::LeftButton);
        EVENTUALLY_TRUE(snacks.takeShown(unknownNotice), 3000) << snacks.shownList().toStdString();
        EXPECT_FALSE(snacks.shownList().contains(QStringLiteral("失败"))) << snacks.shownList().toStdString();
        EVENTUALLY_TRUE(dialog() == nullptr, 3000);
        waitForTask(std::move(flow));
        EVENTUALLY_TRUE(!state->model()->busy() && !state->model()->currentBucketState().loading, 3000);
        EXPECT_EQ(state->heldText(ApprovalBucket::initiated, task), QStringLiteral("结果未知，正在核对"));
        EXPECT_EQ(row(*state, 81).status, QStringLiteral("结果未知，正在核对"));

        waitForTask(state->startApprovalAction(task, type));
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_TRUE(snacks.takeShown(unknownNotice)) << snacks.shownList().toStdString();
        EXPECT_EQ(workflow.requestsTo(path).size(), 1);

        // A load of the list begun now shows the instance: it is free again.
        FakeWorkflowBackend shown{backend};
        shown.data() = workflow.data();
        waitForTask(state->model()->refreshCurrentBucket());
        EXPECT_EQ(state->heldText(ApprovalBucket::initiated, task), QString());
        auto again = state->startApprovalAction(row(*state, 81), type);
        EVENTUALLY_TRUE(dialog() != nullptr && dialog()->isVisible(), 3000);
        QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-cancel"), Qt::LeftButton);
        waitForTask(std::move(again));
        EVENTUALLY_TRUE(dialog() == nullptr, 3000);
        backend.clearRequests();
    }
}
