// The approval actions of the centre state: the claim before them, the wide dialog and the compact
// sheet with their checks, busy controls, failures that keep what was typed, and result notices.
#include "approval_centre_state_fixture.h"

#include "app/approval/views/approval_action_sheet.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace approval_centre_state_testing;

// The tests start an action on a listed task, drive the form it opens through real widget clicks,
// and then check the requests that reached the fake backend and the notices shown. On a wide
// window the returned flow runs until its dialog is closed, so it is kept and awaited last; on a
// compact one it ends once the sheet is open. Delayed or failing answers are installed before the
// press that needs them. Forms are found by object name, so an earlier one must be gone before the
// next is looked up.
TEST_F(ApprovalCentreStateTest, WideApproveClaimsFirstThenConfirmsAndReportsInTheSnackBar)
{
    auto state = newState();
    auto flow = state->startApprovalAction(row(*state, 103), ApprovalActionType::approve);
    EVENTUALLY_TRUE(dialog() != nullptr, 3000);
    // Confirm has not been pressed yet, so the claim must be the only post so far.
    EXPECT_EQ(postedPaths(), QList<QByteArray>{"/harbor/workflow/task/103/claim"});  // before the dialog
    inHost<QPlainTextEdit>("desktop-approval-action-comment")->setPlainText(QStringLiteral("  同意 "));
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-confirm"), Qt::LeftButton);
    waitForTask(std::move(flow));

    const auto approvals = workflow.requestsTo(QStringLiteral("/workflow/task/approve"));
    ASSERT_EQ(approvals.size(), 1);
    // The whole body is compared, which fixes the key order and shows that the spaces around the
    // comment were trimmed.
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
    // A refused confirm leaves the flow waiting on the dialog, so the test has to cancel before it
    // can await the flow.
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-cancel"), Qt::LeftButton);
    waitForTask(std::move(reject));
    EVENTUALLY_TRUE(dialog() == nullptr, 3000);

    auto giveBack = state->startApprovalAction(row(*state, 101), ApprovalActionType::returnTo);  // 5001 lists no node
    EVENTUALLY_TRUE(dialog() != nullptr, 3000);
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-confirm"), Qt::LeftButton);
    EXPECT_EQ(inHost<QLabel>("desktop-approval-action-error")->text(), QStringLiteral("请选择退回节点"));
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-cancel"), Qt::LeftButton);
    waitForTask(std::move(giveBack));
    // This covers both halves: neither refusal sent its action, and starting on task 101 posted no
    // claim, unlike task 103.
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
    // Nobody picked a node, so "start" is the preset one. The untouched comment is sent as null,
    // not as an empty string.
    EXPECT_EQ(returns[0].body, QByteArray(R"({"taskId":103,"targetNodeId":"start","comment":null})"));
}

TEST_F(ApprovalCentreStateTest, AFailedClaimStopsTheActionWithItsText)
{
    auto state = newState();
    backend.respond("POST", QStringLiteral("/workflow/task/103/claim"), FakeResponse::json({{"code", 500}, {"msg", "任务已被签收"}}));
    // No dialog is there to close, so this wait ends only if the failed claim ends the flow by
    // itself.
    waitForTask(state->startApprovalAction(row(*state, 103), ApprovalActionType::approve));
    EXPECT_EQ(dialog(), nullptr);
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批处理失败：任务已被签收")), 3000) << snacks.shownList().toStdString();
    EXPECT_TRUE(workflow.requestsTo(QStringLiteral("/workflow/task/approve")).isEmpty());
}

TEST_F(ApprovalCentreStateTest, AFailedWideActionKeepsTheDialogAndWhatWasTyped)
{
    auto state = newState();
    // The 300 ms delay keeps the request running long enough for the busy checks below to see it.
    backend.handle("POST", QStringLiteral("/workflow/task/reject"), [](const auto &) {
        FakeResponse response = FakeResponse::json({{"code", 409}, {"msg", "已被他人处理"}});
        response.delayMs = 300;
        return response;
    });
    auto flow = state->startApprovalAction(row(*state, 101), ApprovalActionType::reject);
    EVENTUALLY_TRUE(dialog() != nullptr, 3000);
    // The pointers to the field and the button are used again after the failure, so the test
    // relies on the same dialog surviving, not on a new one with the text copied over.
    auto *comment = inHost<QPlainTextEdit>("desktop-approval-action-comment");
    comment->setPlainText(QStringLiteral("金额与发票不符"));
    auto *confirm = inHost<QPushButton>("desktop-approval-action-confirm");
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Open and busy while the request runs: a second press and a cancel do nothing.
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_FALSE(inHost<QPushButton>("desktop-approval-action-cancel")->isEnabled());
    // Disabled buttons do not cover this path: QDialog also calls reject() for the Escape key, and
    // the dialog has to ignore it while busy.
    dialog()->reject();
    EXPECT_TRUE(dialog()->isVisible());

    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批处理失败：已被他人处理")), 3000) << snacks.shownList().toStdString();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_EQ(comment->toPlainText(), QStringLiteral("金额与发票不符"));
    EXPECT_TRUE(confirm->isEnabled());
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/reject")).size(), 1);

    // This replaces the failing handler. The first flow is still waiting on the open dialog, so
    // the next press is a retry within it.
    backend.respond("POST", QStringLiteral("/workflow/task/reject"), FakeResponse::envelope(nullptr));
    QTest::mouseClick(confirm, Qt::LeftButton);
    waitForTask(std::move(flow));
    EVENTUALLY_TRUE(dialog() == nullptr, 3000);
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批拒绝：差旅费报销 已拒绝，流程状态已更新。")), 3000) << snacks.shownList().toStdString();
    const auto rejects = workflow.requestsTo(QStringLiteral("/workflow/task/reject"));
    ASSERT_EQ(rejects.size(), 2);
    // Index 1 is the retry, and it carries the text typed before the failure.
    EXPECT_EQ(rejects[1].body, QByteArray(R"({"taskId":101,"comment":"金额与发票不符"})"));
}

TEST_F(ApprovalCentreStateTest, ASecondPressWhileTheReturnNodesLoadOpensNothing)
{
    auto state = newState();
    // The delay holds the node load open, so the second start below falls within it.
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
    // All dialogs under the host are collected, because a lookup that returns one dialog could not
    // reveal a second.
    const QList<ApprovalActionDialog *> shown = host.findChildren<ApprovalActionDialog *>();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/instance/5003/detail")).size(), 1);
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/103/claim")).size(), 1);
    // Every dialog found is closed, so that both flows can end even when the count above was
    // wrong.
    for (ApprovalActionDialog *each : shown)
        each->reject();
    waitForTask(std::move(first));
    waitForTask(std::move(second));

    // Once that dialog has gone the action can start again.
    auto again = state->startApprovalAction(task, ApprovalActionType::returnTo);
    // Visibility is checked as well, since a dismissed dialog object can outlive its closing for a
    // moment.
    EVENTUALLY_TRUE(dialog() != nullptr && dialog()->isVisible(), 3000);
    QTest::mouseClick(inHost<QPushButton>("desktop-approval-action-cancel"), Qt::LeftButton);
    waitForTask(std::move(again));
}

TEST_F(ApprovalCentreStateTest, CompactSheetChecksInputAndStaysOpenOnFailure)
{
    auto state = newState(inputsOf(kestrin::ui::UserRole::finance, false));
    // Awaiting here would block on a wide window; the compact flow is done as soon as the sheet is
    // up.
    waitForTask(state->startApprovalAction(row(*state, 101), ApprovalActionType::reject));
    auto *sheet = inHost<ApprovalActionSheet>("mobile-approval-action-sheet");
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(inHost<QPushButton>("mobile-approval-action-confirm"), Qt::LeftButton);
    // The list must equal this single message, so the blank reject reported nothing else. The
    // later check uses contains, because this message may still be in the list.
    EVENTUALLY_EQ(sheetResults(), QStringList{QStringLiteral("拒绝时请填写审批意见。")}, 3000);

    backend.respond("POST", QStringLiteral("/workflow/task/reject"), FakeResponse::json({{"code", 500}, {"msg", "流程已结束"}}));
    inHost<QPlainTextEdit>("mobile-approval-action-comment")->setPlainText(QStringLiteral("金额不符"));
    QTest::mouseClick(inHost<QPushButton>("mobile-approval-action-confirm"), Qt::LeftButton);
    EVENTUALLY_TRUE(sheetResults().contains(QStringLiteral("流程已结束")), 3000);
    EXPECT_NE(inHost<ApprovalActionSheet>("mobile-approval-action-sheet"), nullptr);
    EXPECT_TRUE(inHost<QPushButton>("mobile-approval-action-confirm")->isEnabled());
    // The blank press sent nothing, so the first request is already the one with the typed reason.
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
        // Both passes share one backend, and the counts below expect no rejects first and then
        // exactly one.
        backend.clearRequests();
        auto state = newState(inputsOf(kestrin::ui::UserRole::finance, wide));
        auto flow = state->startApprovalAction(row(*state, 101), ApprovalActionType::reject);
        const char *key = wide ? "desktop-approval-action-comment" : "mobile-approval-action-comment";
        const char *confirm = wide ? "desktop-approval-action-confirm" : "mobile-approval-action-confirm";
        EVENTUALLY_TRUE(inHost<QPlainTextEdit>(key) != nullptr && inHost<QPlainTextEdit>(key)->isVisible(), 3000);
        // Held weakly: a form that took the text would close and take its fields with it.
        QPointer<QPlainTextEdit> comment = inHost<QPlainTextEdit>(key);
        // The compact sheet has no such label, so this stays null there and is read only in the
        // wide branch.
        QPointer<QLabel> error = inHost<QLabel>("desktop-approval-action-error");
        // One character past the limit of 500. Each is a single QChar, so the string length equals
        // the count in the message.
        const QString overlong(501, QChar(0x5B57));
        comment->setFocus();
        comment->insertPlainText(overlong);
        EXPECT_EQ(comment->toPlainText(), overlong);
        QTest::mouseClick(inHost<QPushButton>(confirm), Qt::LeftButton);
        if (wide)
            EVENTUALLY_TRUE(error && error->text() == refusal, 3000);
        else
            EVENTUALLY_TRUE(snacks.takeShown(refusal), 3000) << snacks.shownList().toStdString();
        // focusWidget() of the window is used because it gives the focused child even when the
        // window itself is not active.
        EVENTUALLY_TRUE(comment && comment->window()->focusWidget() == comment, 3000) << "the refused field takes the focus";
        // A request sent in error would need a moment to arrive; without this pause the empty
        // check could pass too early.
        kestrin::testing::waitToRuleOut(50);
        EXPECT_TRUE(workflow.requestsTo(QStringLiteral("/workflow/task/reject")).isEmpty());

        // Selecting first makes the insert replace the old text; otherwise the field would hold
        // 1001 characters.
        comment->selectAll();
        comment->insertPlainText(QString(500, QChar(0x5B57)));
        QTest::mouseClick(inHost<QPushButton>(confirm), Qt::LeftButton);
        EVENTUALLY_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/reject")).size(), 1, 3000);
        waitForTask(std::move(flow));
        const auto rejects = workflow.requestsTo(QStringLiteral("/workflow/task/reject"));
        // The limit counts characters, not bytes: these 500 take 1500 bytes in UTF-8 and are still
        // sent whole.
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
    // The action starts asynchronously after the click, so the button and spinner are checked only
    // once the model reports busy, within the 300 ms before the answer.
    EVENTUALLY_TRUE(state->model()->busy(), 2000);
    EXPECT_FALSE(inHost<QPushButton>("mobile-approval-action-confirm")->isEnabled());
    EXPECT_TRUE(inHost<QWidget>("mobile-approval-action-spinner")->isVisible());
    EVENTUALLY_TRUE(inHost<ApprovalActionSheet>("mobile-approval-action-sheet") == nullptr, 3000);
    // The node is "dept", so the click on the row replaced the preset "start".
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/return")).first().body,
              QByteArray(R"({"taskId":103,"targetNodeId":"dept","comment":null})"));
    EVENTUALLY_TRUE(sheetResults().contains(QStringLiteral("请假申请 已退回到指定节点，等待重新处理。")), 3000);
}
