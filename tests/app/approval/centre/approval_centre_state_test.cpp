// The centre page state over a loopback backend: the data source it picks, the action flow with
// the wide dialog and the compact sheet, the result notices, opening items and notices.
#include "app/approval/approval_change_keys.h"
#include "app/approval/centre/approval_centre_state.h"

#include "app/approval/demo/demo_approval_data.h"
#include "app/approval/demo/demo_approval_repository.h"
#include "app/approval/views/approval_action_dialog.h"
#include "app/approval/views/approval_action_sheet.h"
#include "app/approval/workflow/demo_workflow_repository.h"
#include "app/approval/workflow/live_workflow_repository.h"
#include "app/backend/answer_lost.h"
#include "app/backend/login_test_support.h"
#include "app/backend/change_ledger.h"
#include "fakes/fake_workflow_backend.h"
#include "support/eventually.h"
#include "support/snack_recorder.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::backend::testing::newStore;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::FakeWorkflowBackend;
using kestrin::fakes::waitForTask;

namespace {

const QString kTodo = QStringLiteral("/workflow/task/todo");

ApprovalCentreInputs inputsOf(kestrin::ui::UserRole role, bool wide = true, std::optional<ApprovalBucket> bucket = std::nullopt,
                              std::optional<qint64> taskId = std::nullopt, std::optional<qint64> instanceId = std::nullopt)
{
    return ApprovalCentreInputs{role, QStringLiteral("session"), wide, bucket, taskId, instanceId};
}

class ApprovalCentreStateTest : public ::testing::Test
{
protected:
    FakeBackend backend;
    FakeWorkflowBackend workflow{backend};
    std::shared_ptr<kestrin::backend::SessionStore> store = newStore();
    QWidget host;
    kestrin::testing::SnackRecorder snacks{&host};

    ApprovalCentreStateTest()
    {
        store->applyLoginResult(kestrin::backend::testing::loginData(), QStringLiteral("zhangsan"), backend.baseUrl());
        Json todo = Json::array();
        todo.push_back(FakeWorkflowBackend::todoRow(101, 5001, QStringLiteral("差旅费报销")));
        Json unclaimed = FakeWorkflowBackend::todoRow(103, 5003, QStringLiteral("请假申请"), QStringLiteral("请假审批"));
        unclaimed.erase("claimTime");
        todo.push_back(unclaimed);
        workflow.data().lists[kTodo] = todo;
        workflow.data().lists[QStringLiteral("/workflow/cc")] =
            Json::parse(R"([{"id":401,"flowInstId":5003,"flowTitle":"抄送通知","isRead":false}])");
        workflow.data().instanceDetails[5001] = Json::parse(R"({"id":5001,"title":"差旅费报销","statusName":"审批中","canOperate":true,
            "pendingTasks":[{"id":101,"nodeName":"财务审批","assigneeName":"财务"}],"returnableNodes":[]})");
        workflow.data().instanceDetails[5003] = Json::parse(R"({"id":5003,"title":"请假申请","statusName":"审批中",
            "returnableNodes":[{"nodeId":"start","nodeName":"发起人修改","nodeType":"start","operatorName":"申请人"},
                               {"nodeId":"dept","nodeName":"部门审批","nodeType":"approval","operatorName":"经理"}]})");
        host.resize(900, 700);
        host.show();
    }

    std::unique_ptr<ApprovalCentreState> newState(ApprovalCentreInputs inputs = inputsOf(kestrin::ui::UserRole::finance),
                                                  QWidget *page = nullptr)
    {
        auto state = std::make_unique<ApprovalCentreState>(*store, inputs, page ? page : &host, true);
        waitUntilLoaded(*state);
        return state;
    }
    static void waitUntilLoaded(const ApprovalCentreState &state)
    {
        EVENTUALLY_TRUE(state.model()->currentBucketState().loadedOnce
                                     || state.model()->currentBucketState().errorText, 3000);
    }
    ApprovalTask row(const ApprovalCentreState &state, qint64 id) const
    {
        for (const ApprovalTask &task : state.model()->visibleApprovalTasks()) {
            if (task.id == id)
                return task;
        }
        ADD_FAILURE() << "no row " << id;
        return {};
    }
    ApprovalActionDialog *dialog() const { return host.findChild<ApprovalActionDialog *>(QStringLiteral("desktop-approval-action-dialog")); }
    template<typename W>
    W *inHost(const char *key) const { return host.findChild<W *>(QString::fromLatin1(key)); }
    QStringList sheetResults() const
    {
        QStringList texts;
        for (auto *label : host.findChildren<QLabel *>(QStringLiteral("mobile-approval-result-message")))
            texts << label->text();
        return texts;
    }
    // The answers to the action's requests stay out until the test writes or cuts them.
    std::shared_ptr<kestrin::fakes::HeldResponse> holdAnswer(const QString &path)
    {
        auto held = std::make_shared<kestrin::fakes::HeldResponse>();
        backend.handle("POST", path, [held](const kestrin::fakes::FakeRequest &) {
            FakeResponse response;
            response.held = held;
            return response;
        });
        return held;
    }
    QList<QByteArray> postedPaths() const
    {
        QList<QByteArray> paths;
        for (const auto &request : backend.requests()) {
            if (request.method == "POST")
                paths << request.path.toUtf8();
        }
        return paths;
    }
};

}  // namespace

TEST(ApprovalCentreSource, WithoutAServerAProductionBuildFailsAndOthersShowTheSamples)
{
    resetDemoApprovalData();
    auto store = newStore();
    QWidget host;
    store->applyLoginResult(kestrin::backend::testing::loginData(), QStringLiteral("zhangsan"), QStringLiteral("  "));
    ApprovalCentreState production(*store, inputsOf(kestrin::ui::UserRole::boss), &host, true);
    EVENTUALLY_TRUE(production.model()->currentBucketState().errorText.has_value(), 3000);
    EXPECT_EQ(*production.model()->currentBucketState().errorText, QStringLiteral("当前登录状态不可用，请重新登录后再试"));

    ApprovalCentreState demo(*store, inputsOf(kestrin::ui::UserRole::employee), &host, false);
    EXPECT_TRUE(std::dynamic_pointer_cast<DemoApprovalRepository>(demo.model()->repository()));
    EXPECT_EQ(demo.model()->currentBucket(), ApprovalBucket::initiated);
    EVENTUALLY_EQ(demo.model()->currentBucketState().tasks.size(), 2, 3000);
    resetDemoApprovalData();
}

TEST_F(ApprovalCentreStateTest, WideApproveClaimsFirstThenConfirmsAndReportsInTheSnackBar)
{
    auto state = newState();
    auto flow = state->startApprovalAction(row(*state, 103), ApprovalActionType::approve);
    EVENTUALLY_TRUE(dialog() != nullptr, 3000);
    EXPECT_EQ(postedPaths(), QList<QByteArray>{"/harbor/workflow/task/103/claim"});  // before the dialog
    inHost<QPlainTextEdit>("desktop-approval-action-comment")->setPlainText(QStringLiteral("  同意 "));
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-confirm"), Qt::LeftButton);
    waitForTask(std::move(flow));

    const auto approvals = workflow.requestsTo(QStringLiteral("/workflow/task/approve"));
    ASSERT_EQ(approvals.size(), 1);
    EXPECT_EQ(approvals[0].body, QByteArray(R"({"taskId":103,"comment":"同意"})"));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批通过：请假申请 已审批通过，并已同步刷新列表与详情。")), 3000) << snacks.shownList().toStdString();
    EXPECT_FALSE(state->model()->busy());
}

TEST_F(ApprovalCentreStateTest, WideDialogRefusesABlankRejectAndAReturnWithoutNode)
{
    auto state = newState();
    auto reject = state->startApprovalAction(row(*state, 101), ApprovalActionType::reject);
    EVENTUALLY_TRUE(dialog() != nullptr, 3000);
    inHost<QPlainTextEdit>("desktop-approval-action-comment")->setPlainText(QStringLiteral("   "));
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-confirm"), Qt::LeftButton);
    EXPECT_EQ(inHost<QLabel>("desktop-approval-action-error")->text(), QStringLiteral("请填写拒绝原因"));
    EXPECT_TRUE(dialog()->isVisible());
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-cancel"), Qt::LeftButton);
    waitForTask(std::move(reject));
    EVENTUALLY_TRUE(dialog() == nullptr, 3000);

    auto giveBack = state->startApprovalAction(row(*state, 101), ApprovalActionType::returnTo);  // 5001 lists no node
    EVENTUALLY_TRUE(dialog() != nullptr, 3000);
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-confirm"), Qt::LeftButton);
    EXPECT_EQ(inHost<QLabel>("desktop-approval-action-error")->text(), QStringLiteral("请选择退回节点"));
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-cancel"), Qt::LeftButton);
    waitForTask(std::move(giveBack));
    EXPECT_TRUE(postedPaths().isEmpty());
}

TEST_F(ApprovalCentreStateTest, WideReturnSendsThePresetFirstNode)
{
    auto state = newState();
    auto giveBack = state->startApprovalAction(row(*state, 103), ApprovalActionType::returnTo);
    EVENTUALLY_TRUE(dialog() != nullptr, 3000);
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-confirm"), Qt::LeftButton);
    waitForTask(std::move(giveBack));
    const auto returns = workflow.requestsTo(QStringLiteral("/workflow/task/return"));
    ASSERT_EQ(returns.size(), 1);
    EXPECT_EQ(returns[0].body, QByteArray(R"({"taskId":103,"targetNodeId":"start","comment":null})"));
}

TEST_F(ApprovalCentreStateTest, AFailedClaimStopsTheActionWithItsText)
{
    auto state = newState();
    backend.respond("POST", QStringLiteral("/workflow/task/103/claim"), FakeResponse::json({{"code", 500}, {"msg", "任务已被签收"}}));
    waitForTask(state->startApprovalAction(row(*state, 103), ApprovalActionType::approve));
    EXPECT_EQ(dialog(), nullptr);
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批处理失败：任务已被签收")), 3000) << snacks.shownList().toStdString();
    EXPECT_TRUE(workflow.requestsTo(QStringLiteral("/workflow/task/approve")).isEmpty());
}

TEST_F(ApprovalCentreStateTest, AFailedWideActionKeepsTheDialogAndWhatWasTyped)
{
    auto state = newState();
    backend.handle("POST", QStringLiteral("/workflow/task/reject"), [](const auto &) {
        FakeResponse response = FakeResponse::json({{"code", 409}, {"msg", "已被他人处理"}});
        response.delayMs = 300;
        return response;
    });
    auto flow = state->startApprovalAction(row(*state, 101), ApprovalActionType::reject);
    EVENTUALLY_TRUE(dialog() != nullptr, 3000);
    auto *comment = inHost<QPlainTextEdit>("desktop-approval-action-comment");
    comment->setPlainText(QStringLiteral("金额与发票不符"));
    auto *confirm = inHost<QPushButton>("desktop-approval-action-confirm");
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Open and busy while the request runs: a second press and a cancel do nothing.
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_FALSE(inHost<QPushButton>("desktop-approval-action-cancel")->isEnabled());
    dialog()->reject();
    EXPECT_TRUE(dialog()->isVisible());

    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批处理失败：已被他人处理")), 3000) << snacks.shownList().toStdString();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_EQ(comment->toPlainText(), QStringLiteral("金额与发票不符"));
    EXPECT_TRUE(confirm->isEnabled());
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/reject")).size(), 1);

    backend.respond("POST", QStringLiteral("/workflow/task/reject"), FakeResponse::envelope(nullptr));
    QTest::mouseClick(confirm, Qt::LeftButton);
    waitForTask(std::move(flow));
    EVENTUALLY_TRUE(dialog() == nullptr, 3000);
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批拒绝：差旅费报销 已拒绝，流程状态已更新。")), 3000) << snacks.shownList().toStdString();
    const auto rejects = workflow.requestsTo(QStringLiteral("/workflow/task/reject"));
    ASSERT_EQ(rejects.size(), 2);
    EXPECT_EQ(rejects[1].body, QByteArray(R"({"taskId":101,"comment":"金额与发票不符"})"));
}

TEST_F(ApprovalCentreStateTest, ASecondPressWhileTheReturnNodesLoadOpensNothing)
{
    auto state = newState();
    backend.handle("GET", QStringLiteral("/workflow/instance/5003/detail"), [this](const auto &) {
        FakeResponse response = FakeResponse::envelope(workflow.data().instanceDetails[5003]);
        response.delayMs = 300;
        return response;
    });
    const ApprovalTask task = row(*state, 103);
    auto first = state->startApprovalAction(task, ApprovalActionType::returnTo);
    auto second = state->startApprovalAction(task, ApprovalActionType::returnTo);
    EVENTUALLY_TRUE(dialog() != nullptr, 3000);
    kestrin::testing::waitToRuleOut(400);  // a second load of the nodes would have answered by now
    const QList<ApprovalActionDialog *> shown = host.findChildren<ApprovalActionDialog *>();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/instance/5003/detail")).size(), 1);
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/103/claim")).size(), 1);
    for (ApprovalActionDialog *each : shown)
        each->reject();
    waitForTask(std::move(first));
    waitForTask(std::move(second));

    // Once that dialog has gone the action can start again.
    auto again = state->startApprovalAction(task, ApprovalActionType::returnTo);
    EVENTUALLY_TRUE(dialog() != nullptr && dialog()->isVisible(), 3000);
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-cancel"), Qt::LeftButton);
    waitForTask(std::move(again));
}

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

TEST_F(ApprovalCentreStateTest, CompactSheetChecksInputAndStaysOpenOnFailure)
{
    auto state = newState(inputsOf(kestrin::ui::UserRole::finance, false));
    waitForTask(state->startApprovalAction(row(*state, 101), ApprovalActionType::reject));
    auto *sheet = inHost<ApprovalActionSheet>("mobile-approval-action-sheet");
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(inHost<QPushButton>("mobile-approval-action-confirm"), Qt::LeftButton);
    EVENTUALLY_EQ(sheetResults(), QStringList{QStringLiteral("拒绝时请填写审批意见。")}, 3000);

    backend.respond("POST", QStringLiteral("/workflow/task/reject"), FakeResponse::json({{"code", 500}, {"msg", "流程已结束"}}));
    inHost<QPlainTextEdit>("mobile-approval-action-comment")->setPlainText(QStringLiteral("金额不符"));
    QTest::mouseClick(inHost<QPushButton>("mobile-approval-action-confirm"), Qt::LeftButton);
    EVENTUALLY_TRUE(sheetResults().contains(QStringLiteral("流程已结束")), 3000);
    EXPECT_NE(inHost<ApprovalActionSheet>("mobile-approval-action-sheet"), nullptr);
    EXPECT_TRUE(inHost<QPushButton>("mobile-approval-action-confirm")->isEnabled());
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/reject")).first().body,
              QByteArray(R"({"taskId":101,"comment":"金额不符"})"));
}

// An opinion beyond its 500 characters is kept whole and refused at its field, in the dialog's own
// error line or the sheet's snack bar; nothing is sent. At its limit it goes out.
TEST_F(ApprovalCentreStateTest, AnOpinionBeyondItsLimitIsRefusedAtItsFieldAndOneAtItIsSent)
{
    const QString refusal = QStringLiteral("拒绝原因：最多 500 个字，已输入 501 个字");
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "wide" : "compact");
        backend.clearRequests();
        auto state = newState(inputsOf(kestrin::ui::UserRole::finance, wide));
        auto flow = state->startApprovalAction(row(*state, 101), ApprovalActionType::reject);
        const char *key = wide ? "desktop-approval-action-comment" : "mobile-approval-action-comment";
        const char *confirm = wide ? "desktop-approval-action-confirm" : "mobile-approval-action-confirm";
        EVENTUALLY_TRUE(inHost<QPlainTextEdit>(key) != nullptr && inHost<QPlainTextEdit>(key)->isVisible(), 3000);
        // Held weakly: a form that took the text would close and take its fields with it.
        QPointer<QPlainTextEdit> comment = inHost<QPlainTextEdit>(key);
        QPointer<QLabel> error = inHost<QLabel>("desktop-approval-action-error");
        const QString overlong(501, QChar(0x5B57));
        comment->setFocus();
        comment->insertPlainText(overlong);
        EXPECT_EQ(comment->toPlainText(), overlong);
        QTest::mouseClick(inHost<QPushButton>(confirm), Qt::LeftButton);
        if (wide)
            EVENTUALLY_TRUE(error && error->text() == refusal, 3000);
        else
            EVENTUALLY_TRUE(snacks.takeShown(refusal), 3000) << snacks.shownList().toStdString();
        EVENTUALLY_TRUE(comment && comment->window()->focusWidget() == comment, 3000) << "the refused field takes the focus";
        kestrin::testing::waitToRuleOut(50);
        EXPECT_TRUE(workflow.requestsTo(QStringLiteral("/workflow/task/reject")).isEmpty());

        comment->selectAll();
        comment->insertPlainText(QString(500, QChar(0x5B57)));
        QTest::mouseClick(inHost<QPushButton>(confirm), Qt::LeftButton);
        EVENTUALLY_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/reject")).size(), 1, 3000);
        waitForTask(std::move(flow));
        const auto rejects = workflow.requestsTo(QStringLiteral("/workflow/task/reject"));
        EXPECT_EQ(rejects.first().body, QByteArray(R"({"taskId":101,"comment":")") + QString(500, QChar(0x5B57)).toUtf8() + R"("})");
    }
}

TEST_F(ApprovalCentreStateTest, CompactConfirmShowsASpinnerWhileActingThenCloses)
{
    auto state = newState(inputsOf(kestrin::ui::UserRole::finance, false));
    backend.handle("POST", QStringLiteral("/workflow/task/return"), [](const auto &) {
        FakeResponse response = FakeResponse::envelope(nullptr);
        response.delayMs = 300;
        return response;
    });
    waitForTask(state->startApprovalAction(row(*state, 103), ApprovalActionType::returnTo));
    EXPECT_TRUE(inHost<QRadioButton>("mobile-approval-action-node-start")->isChecked());  // the first node is preset
    QTest::mouseClick(inHost<QRadioButton>("mobile-approval-action-node-dept"), Qt::LeftButton);  // anywhere on the row
    QTest::mouseClick(inHost<QPushButton>("mobile-approval-action-confirm"), Qt::LeftButton);
    EVENTUALLY_TRUE(state->model()->busy(), 2000);
    EXPECT_FALSE(inHost<QPushButton>("mobile-approval-action-confirm")->isEnabled());
    EXPECT_TRUE(inHost<QWidget>("mobile-approval-action-spinner")->isVisible());
    EVENTUALLY_TRUE(inHost<ApprovalActionSheet>("mobile-approval-action-sheet") == nullptr, 3000);
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/return")).first().body,
              QByteArray(R"({"taskId":103,"targetNodeId":"dept","comment":null})"));
    EVENTUALLY_TRUE(sheetResults().contains(QStringLiteral("请假申请 已退回到指定节点，等待重新处理。")), 3000);
}

TEST_F(ApprovalCentreStateTest, OpeningAnUnreadCopyMarksItReadOnceAndAFailedDetailClearsTheSelection)
{
    auto state = newState(inputsOf(kestrin::ui::UserRole::finance, true, ApprovalBucket::cc));
    waitForTask(state->openApprovalDetail(row(*state, 401)));
    EXPECT_TRUE(state->selectedDetail());
    EVENTUALLY_EQ(workflow.requestsTo(QStringLiteral("/workflow/cc/401/read")).size(), 1, 3000);

    ApprovalTask gone = row(*state, 401);
    gone.flowInstId = 777;
    gone.status = QStringLiteral("已阅");
    waitForTask(state->openApprovalDetail(gone));
    EXPECT_FALSE(state->selectedTask());
    EXPECT_FALSE(state->detailLoading());
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批详情加载失败：记录不存在")), 3000) << snacks.shownList().toStdString();
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/cc/401/read")).size(), 1);
}

TEST_F(ApprovalCentreStateTest, NoticeFindsTheRowOrBuildsItFromTheDetail)
{
    auto state = newState();
    waitForTask(state->openApprovalItem(ApprovalBucket::todo, std::nullopt, 999));
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批事项未找到：该审批可能已被处理，请刷新列表后重试。")), 3000) << snacks.shownList().toStdString();

    waitForTask(state->openApprovalItem(ApprovalBucket::todo, 5001, std::nullopt));
    ASSERT_TRUE(state->selectedTask());
    EXPECT_EQ(state->selectedTask()->id, 101);  // the loaded row

    workflow.data().instanceDetails[6000] = Json::parse(R"({"id":6000,"title":"已完成的报销","statusName":"已完成",
        "pendingTasks":[{"id":61,"assigneeName":"-"},{"id":62,"assigneeName":"王五"}]})");
    waitForTask(state->openApprovalItem(ApprovalBucket::done, 6000, 62));
    ASSERT_TRUE(state->selectedTask());
    const ApprovalTask built = *state->selectedTask();
    EXPECT_EQ(built.id, 62);
    EXPECT_EQ(built.nodeId, QStringLiteral("notice-open"));
    EXPECT_EQ(built.assigneeName, QStringLiteral("-"));  // of the first pending task
    EXPECT_TRUE(built.actionable);
    EXPECT_TRUE(built.claimed);
    EXPECT_FALSE(built.returnable);
    EXPECT_EQ(state->model()->currentBucket(), ApprovalBucket::done);
}

TEST_F(ApprovalCentreStateTest, CompactRequestedItemOpensOncePerInputs)
{
    ApprovalCentreInputs inputs{kestrin::ui::UserRole::finance, QStringLiteral("k"), false, ApprovalBucket::todo, 103, 5003};
    auto state = newState(inputs);
    EVENTUALLY_TRUE(state->compactDetail().has_value(), 3000);
    EXPECT_EQ(state->compactDetail()->first.id, 103);
    state->closeCompactDetail();

    state->setInputs(inputs);  // the same configuration opens nothing again
    kestrin::testing::waitToRuleOut(300);
    EXPECT_FALSE(state->compactDetail());

    inputs.initialInstanceId = 777;
    inputs.initialTaskId = 1;
    state->setInputs(inputs);
    EVENTUALLY_TRUE(sheetResults().contains(QStringLiteral("记录不存在")), 3000);
    EXPECT_FALSE(state->compactDetail());
}

TEST_F(ApprovalCentreStateTest, NewInputsRebuildTheModelAndScrollingNearTheEndLoadsMore)
{
    workflow.data().totals[kTodo] = 60;
    auto state = newState();
    const ApprovalCentreModel *first = state->model();
    state->setSearchText(QStringLiteral("差旅"));
    EVENTUALLY_EQ(state->model()->currentBucketState().keyword, QStringLiteral("差旅"), 3000);
    EVENTUALLY_TRUE(!state->model()->currentBucketState().loading, 3000);

    const int before = int(workflow.requestsTo(kTodo).size());
    state->onApprovalListScrolled(500, 900);  // 400 px from the end: nothing
    EXPECT_EQ(int(workflow.requestsTo(kTodo).size()), before);
    state->onApprovalListScrolled(690, 900);
    EVENTUALLY_TRUE(int(workflow.requestsTo(kTodo).size()) > before, 3000);
    EXPECT_EQ(workflow.requestsTo(kTodo).last().query.queryItemValue(QStringLiteral("pageNumber")), QStringLiteral("1"));
    EXPECT_EQ(state->scrollOffset(ApprovalBucket::todo), 690);

    ApprovalCentreInputs changed = state->inputs();
    changed.initialTaskId = 5;
    state->setInputs(changed);
    EXPECT_NE(state->model(), first);
    EXPECT_TRUE(state->searchText().isEmpty());
    EXPECT_EQ(state->scrollOffset(ApprovalBucket::todo), 0);
    waitUntilLoaded(*state);
}

TEST_F(ApprovalCentreStateTest, ResumingRefreshesAndAStateGoneMidLoadIsLeftAlone)
{
    auto state = newState();
    int before = int(workflow.requestsTo(kTodo).size());
    state->onApplicationStateChanged(Qt::ApplicationActive);
    EVENTUALLY_TRUE(int(workflow.requestsTo(kTodo).size()) > before, 3000);

    backend.handle("GET", kTodo, [](const auto &) {
        FakeResponse response = FakeResponse::json({{"code", 0}, {"data", Json::array()}, {"total", 0}});
        response.delayMs = 200;
        return response;
    });
    before = int(workflow.requestsTo(kTodo).size());
    auto gone = std::make_unique<ApprovalCentreState>(*store, inputsOf(kestrin::ui::UserRole::finance, true, std::nullopt, 1, 5001),
                                                      &host, true);
    auto search = gone->switchApprovalBucket(ApprovalBucket::todo, true);
    gone.reset();  // the loads in flight find the state and its model gone
    waitForTask(std::move(search));
    kestrin::testing::waitToRuleOut(400);  // the answers arrive after the state went (a touch of it would stop the sanitised run)
    EXPECT_GE(int(workflow.requestsTo(kTodo).size()), before + 2);
}

TEST(WorkflowSource, ChosenLikeTheApprovalSource)
{
    auto store = newStore();
    store->applyLoginResult(kestrin::backend::testing::loginData(), QStringLiteral("zhangsan"), QStringLiteral(" "));
    EXPECT_TRUE(std::dynamic_pointer_cast<EmptyWorkflowRepository>(chooseWorkflowRepository(*store, true)));
    EXPECT_TRUE(std::dynamic_pointer_cast<DemoWorkflowRepository>(chooseWorkflowRepository(*store, false)));
    store->applyLoginResult(kestrin::backend::testing::loginData(), QStringLiteral("zhangsan"), QStringLiteral("http://127.0.0.1:9/harbor"));
    EXPECT_TRUE(std::dynamic_pointer_cast<LiveWorkflowRepository>(chooseWorkflowRepository(*store, true)));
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
