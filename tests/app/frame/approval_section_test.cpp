// The approval section of the started application: the frame shows the approval centre, and its
// start-approval, list and notice calls reach the page through the section.
#include "app/finance/spending/expense_reimbursement_form_state.h"
#include "app/finance/spending/personal_advance_form_state.h"
#include "app/finance/spending/views/spend_form_route_page.h"
#include "frame_test_support.h"
#include "fakes/fake_pre_apply_backend.h"
#include "fakes/fake_spend_backend.h"
#include "fakes/fake_workflow_backend.h"
#include "fakes/wait_for_task.h"
#include "support/snack_recorder.h"

#include "app/approval/views/approval_centre_page.h"
#include "app/approval/views/approval_task_list_model.h"
#include "app/approval/views/approval_task_table.h"
#include "app/approval/views/approval_wide_list_view.h"
#include "app/frame/shell/approval_section.h"
#include "app/frame/sidebar/sidebar_nav_item.h"
#include "app/frame/spaces/space_picker_dialog.h"
#include "app/ui/controls/page_stack.h"
#include "app/approval/views/start/start_business_views.h"
#include "app/business/item_applications/pre_apply_widgets.h"
#include "app/business/item_applications/pre_apply_workspace.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace kestrin::frame::shell_testing {
namespace {

class ApprovalSectionTest : public ::testing::Test {
protected:
    ApprovalSectionTest()
    {
        Json todo = Json::array();
        todo.push_back(fakes::FakeWorkflowBackend::todoRow(101, 5001, QStringLiteral("差旅费报销-北京出差")));
        workflow.data().lists[QStringLiteral("/workflow/task/todo")] = todo;
        Json initiated = Json::array();
        initiated.push_back(Json{{"id", 5002}, {"flowTitle", "请假审批-年假"}, {"flowDefName", "请假审批"},
                                 {"status", "RUNNING"}, {"currentNodeName", "部门审批"}, {"createTime", "2026-05-01T08:00:00"}});
        workflow.data().lists[QStringLiteral("/workflow/instance/my-initiated")] = initiated;
        workflow.data().instanceDetails[5001] = Json::parse(R"({"id":5001,"title":"差旅费报销-北京出差","statusName":"审批中",
            "canOperate":true,"pendingTasks":[{"id":101,"nodeName":"财务审批","assigneeName":"财务"}],"returnableNodes":[]})");
    }

    void startEnterprise()
    {
        app.startSignedIn(enterpriseBootstrap(), QSize(1400, 900));
        ASSERT_TRUE(app.waitForShell());
    }

    // Signed in and on the approval section, with 个人借支 published as a finance workflow.
    void startOnApprovalWithAdvanceWorkflow()
    {
        workflow.data().publishedDefinitions = Json::parse(R"([
            {"id":202,"name":"个人借支","category":"财务审批","code":"fin-personal-advance-approval"}])");
        startEnterprise();
        app.shell()->switchAppSection(ui::AppShellTab::approval);
    }

    ApprovalSectionPage *section() const
    {
        QWidget *page = app.shell()->sectionPage(ui::AppShellTab::approval);
        return page ? page->findChild<ApprovalSectionPage *>() : nullptr;
    }
    approval::ApprovalCentrePage *centre() const { return section() ? section()->centre() : nullptr; }

    // 审批 → 发起 → 个人借支, the form filled in; none when it did not open.
    QPointer<finance::SpendFormRoutePage> openAdvanceStartForm()
    {
        app.shell()->showStartApprovalWorkspace();
        QWidget *definition = nullptr;
        EXPECT_TRUE(kestrin::testing::waitFor(
            [&] { return (definition = app.shell()->window()->findChild<QWidget *>(
                              QStringLiteral("desktop-approval-definition-202"))) != nullptr && definition->isVisible(); },
            3000));
        if (!definition)
            return nullptr;
        QTest::mouseClick(definition, Qt::LeftButton);
        finance::SpendFormRoutePage *form = nullptr;
        EXPECT_TRUE(kestrin::testing::waitFor(
            [&] { return (form = app.shell()->window()->findChild<finance::SpendFormRoutePage *>(
                              QStringLiteral("desktop-approval-finance-create-personalAdvance"))) != nullptr; },
            3000));
        if (form) {
            auto &f = static_cast<finance::PersonalAdvanceFormState *>(form->form()->state())->fields();
            f.advanceType = QStringLiteral("差旅借支");
            f.amount = QStringLiteral("100");
            f.bankName = QStringLiteral("东城行");
            f.accountNo = QStringLiteral("6222");
            f.summary = QStringLiteral("出差");
        }
        return form;
    }
    // The spend form's leave question, answered 放弃修改 (leave) or 继续填写.
    void answerLeaveQuestion(bool leave)
    {
        QAbstractButton *button = nullptr;
        const QString key = leave ? QStringLiteral("desktop-finance-create-leave-confirm")
                                  : QStringLiteral("desktop-finance-create-leave-cancel");
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return (button = app.find<QAbstractButton>(key)) && button->isVisible(); }));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // After a failed save the form asks; 继续填写 keeps it open in the start workspace with what was typed.
    void keepTypedFormAfterFailedSave(const QPointer<finance::SpendFormRoutePage> &form)
    {
        answerLeaveQuestion(false);
        EVENTUALLY_TRUE(!app.find<QWidget>(QStringLiteral("desktop-finance-create-leave")), 3000);
        ASSERT_FALSE(form.isNull());
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->form()->state()->saving());
        EXPECT_EQ(static_cast<finance::PersonalAdvanceFormState *>(form->form()->state())->fields().amount,
                  QStringLiteral("100"));
        EXPECT_TRUE(centre()->state().startWorkspaceOpen());
    }
    // The 个人借支 start form, typed in, whose draft save the held spend fake keeps running.
    QPointer<finance::SpendFormRoutePage> typedAdvanceFormSavingItsDraft(fakes::FakeSpendBackend &spend)
    {
        QPointer<finance::SpendFormRoutePage> form = openAdvanceStartForm();
        if (form.isNull())
            return form;
        form->form()->state()->edited();
        spend.holdCreates();
        form->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-save-draft"))->click();
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return spend.createHeld(); }, 3000));
        return form;
    }
    // 切换空间 in the frame, the given space picked.
    void pickSpace(const QString &orgId)
    {
        app.shell()->chooseAndSwitchSpace();
        auto *dialog = waitForTopLevel<SpacePickerDialog>(QStringLiteral("desktop-space-picker"));
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("desktop-space-option-") + orgId), Qt::LeftButton);
    }
    qsizetype switchesSent() const { return app.backend.requestsTo(QStringLiteral("/userCenter/organization/switch")).size(); }
    // The start workspace's word that a space switch waits for the spend form's save.
    QWidget *switchWaiting() const { return app.find<QWidget>(QStringLiteral("desktop-approval-switch-waiting")); }
    bool switchWaitingShown() const
    {
        QWidget *waiting = switchWaiting();
        auto *text = waiting ? waiting->findChild<QLabel *>(QStringLiteral("desktop-approval-switch-waiting-text")) : nullptr;
        return waiting && waiting->isVisible() && text && text->text() == QStringLiteral("正在保存，保存完成后将切换到新的空间");
    }
    int listedRows() const { return centre()->wideList()->table()->model()->rowCount(); }
    QString currentPageKey() const
    {
        QWidget *page = app.shell()->pageStack()->currentWidget();
        return page ? page->objectName() : QString();
    }

    RunningApp app;
    fakes::FakeWorkflowBackend workflow{app.backend};
    kestrin::testing::SnackRecorder snacks;
};

}  // namespace

TEST_F(ApprovalSectionTest, TheSectionShowsTheCentreAndTheFramesCallsReachIt)
{
    startEnterprise();
    QTest::mouseClick(app.find<SidebarNavItem>(QStringLiteral("desktop-sidebar-item-approval")), Qt::LeftButton);
    ASSERT_EQ(currentPageKey(), QStringLiteral("desktop-section-page-approval"));
    ASSERT_NE(centre(), nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return centre()->wideList()->isVisible() && listedRows() == 1; }, 5000));
    EXPECT_EQ(centre()->state().model()->currentBucket(), ui::ApprovalBucket::initiated);  // an employee's first list
    EXPECT_EQ(centre()->wideList()->table()->model()->index(0).data(approval::ApprovalTaskListModel::ViewKeyRole).toString(),
              QStringLiteral("desktop-approval-task-5002"));

    // From another section: the start workspace, then the list again.
    app.shell()->switchAppSection(ui::AppShellTab::workbench);
    app.shell()->showStartApprovalWorkspace();
    EXPECT_EQ(currentPageKey(), QStringLiteral("desktop-section-page-approval"));
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] {
            auto *workspace = centre()->findChild<QWidget *>(QStringLiteral("desktop-approval-start-workspace"));
            return workspace && workspace->isVisible();
        },
        2000));
    app.shell()->openApprovalCentre();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return centre()->wideList()->isVisible(); }, 2000));

    // A notice opens its item in the to-do list.
    app.shell()->switchAppSection(ui::AppShellTab::mine);
    app.shell()->openMyPayroll();
    fakes::waitForTask(app.shell()->openApprovalFromNotification(ui::ApprovalBucket::todo, 101, 5001));
    EXPECT_EQ(app.shell()->displayedSection(), ui::AppShellTab::approval);
    EXPECT_FALSE(app.shell()->payrollOpen());
    EXPECT_EQ(centre()->state().model()->currentBucket(), ui::ApprovalBucket::todo);
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] {
            auto *detail = centre()->findChild<QWidget *>(QStringLiteral("desktop-approval-detail-5001"));
            return detail && detail->isVisible();
        },
        5000));
    EXPECT_NE(centre()->findChild<QPushButton *>(QStringLiteral("desktop-approval-action-approve")), nullptr);
}

TEST_F(ApprovalSectionTest, ASpaceSwitchRebuildsTheCentresModelAndAPersonalSpaceHasNone)
{
    startEnterprise();
    app.shell()->switchAppSection(ui::AppShellTab::approval);
    ASSERT_NE(centre(), nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return listedRows() == 1; }, 5000));
    const QPointer<approval::ApprovalCentreModel> before = centre()->state().model();
    const QString keyBefore = centre()->state().inputs().sessionKey;

    // Another space of the same kind: a new session key, a new model that loads again.
    const int requestsBefore = int(workflow.requestsTo(QStringLiteral("/workflow/instance/my-initiated")).size());
    switchToOtherEnterpriseSpace(app);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return centre() && centre()->state().inputs().sessionKey != keyBefore; }, 3000));
    EXPECT_TRUE(before.isNull());
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return int(workflow.requestsTo(QStringLiteral("/workflow/instance/my-initiated")).size()) > requestsBefore; },
        3000));

    // A personal space has no approval section: the frame's calls change nothing beyond it.
    app.backend.envelope("POST", QStringLiteral("/userCenter/organization/switch"), personalBootstrap());
    kestrin::fakes::waitForTask(app.shell()->store().switchSpace(QStringLiteral("200")));
    fakes::waitForTask(app.shell()->openApprovalFromNotification(ui::ApprovalBucket::todo, std::nullopt, 3));
    app.shell()->showStartApprovalWorkspace();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (currentPageKey()) == (QStringLiteral("desktop-section-page-workbench")); }));
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(currentPageKey(), QStringLiteral("desktop-section-page-workbench"));
    EXPECT_EQ(app.shell()->sectionPage(ui::AppShellTab::approval), nullptr);
}

TEST_F(ApprovalSectionTest, AWindowPageStaysForARenewedTokenAndGoesForAnotherSpace)
{
    startEnterprise();
    ui::PageStack *stack = app.shell()->windowStack();
    QPointer<QWidget> page = new QWidget;
    auto pushed = stack->push(page);
    ASSERT_EQ(stack->pushedCount(), 1);

    Json renewed = enterpriseBootstrap();
    renewed["token"] = "token-enterprise-2";
    app.shell()->store().applyLoginResult(renewed, QStringLiteral("zhangsan"), app.backend.baseUrl());
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.isNull());
    EXPECT_EQ(stack->pushedCount(), 1);

    app.shell()->store().applyLoginResult(personalBootstrap(), QStringLiteral("zhangsan"), app.backend.baseUrl());
    EVENTUALLY_TRUE(page.isNull(), 3000);
}

TEST_F(ApprovalSectionTest, ARenewedTokenKeepsTheCentreAndItsStartFormAndLaterRequestsCarryIt)
{
    fakes::FakeSpendBackend spend(app.backend);
    startOnApprovalWithAdvanceWorkflow();
    ASSERT_NE(centre(), nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return listedRows() == 1; }, 5000));
    const QPointer<approval::ApprovalCentreModel> model = centre()->state().model();
    centre()->state().setSearchText(QStringLiteral("请假"));
    const QPointer<finance::SpendFormRoutePage> form = openAdvanceStartForm();
    ASSERT_FALSE(form.isNull());

    Json renewed = enterpriseBootstrap();
    renewed["token"] = "token-enterprise-2";
    app.shell()->store().applyLoginResult(renewed, QStringLiteral("zhangsan"), app.backend.baseUrl());
    QCoreApplication::processEvents();
    EXPECT_EQ(centre()->state().model(), model.data());
    EXPECT_EQ(centre()->state().searchText(), QStringLiteral("请假"));
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());

    const int before = int(app.backend.requests().size());
    fakes::waitForTask(centre()->state().reloadApprovalCentre());
    ASSERT_GT(int(app.backend.requests().size()), before);
    EXPECT_EQ(app.backend.requests().last().header("Authorization"), "token-enterprise-2");

    // Another account on the same space starts the centre afresh.
    Json other = renewed;
    other["token"] = "token-other-user";
    other["userInfo"]["id"] = "u2";
    app.shell()->store().applyLoginResult(other, QStringLiteral("lisi"), app.backend.baseUrl());
    EVENTUALLY_TRUE(model.isNull(), 3000);
}

TEST_F(ApprovalSectionTest, TheStartWorkspaceGetsTheRealItemApplicationWorkspaceAndSpendForm)
{
    startEnterprise();
    app.shell()->switchAppSection(ui::AppShellTab::approval);
    ASSERT_NE(centre(), nullptr);

    // The frame gives the start workspace the item-application workspace and the spend form, not
    // the placeholders.
    QWidget host;
    QWidget *workspace = approval::startBusinessViewFactory().createPreApplyWorkspace(
        app.shell()->store(), QStringLiteral(" leave "), [] {}, [](std::optional<ui::PreApplySaveOutcome>) {}, &host);
    auto *real = qobject_cast<business::preapply::PreApplyWorkspace *>(workspace);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->objectName(), QStringLiteral("desktop-approval-pre-apply-workspace"));
    EXPECT_EQ(real->selectedType(), QStringLiteral("LEAVE"));
    QWidget *finance = approval::startBusinessViewFactory().createFinanceSpendForm(
        app.shell()->store(), ui::FinanceSpendScene::expenseReimbursement, [] {}, [](auto) {}, &host, {});
    auto *form = qobject_cast<finance::SpendFormRoutePage *>(finance);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), QStringLiteral("desktop-approval-finance-create-expenseReimbursement"));
    EXPECT_EQ(form->findChild<QWidget *>(QStringLiteral("desktop-finance-create-back"))->toolTip(),
              QStringLiteral("返回审批流程选择"));
    // The form's start-up requests end before the frame goes.
    auto *claim = qobject_cast<finance::ExpenseReimbursementFormState *>(form->form()->state());
    ASSERT_NE(claim, nullptr);
    EVENTUALLY_TRUE(!claim->optionsLoading(), 3000);
}

namespace {

TEST_F(ApprovalSectionTest, AnEmbeddedSpendFormKeepsItsSaveAndASaveThatOutlivesTheFormIsStillReported)
{
    fakes::FakeSpendBackend spend(app.backend);
    spend.holdCreates();
    startOnApprovalWithAdvanceWorkflow();

    // Back waits while the form saves; the outcome then moves the start page on.
    QPointer<finance::SpendFormRoutePage> submitted = openAdvanceStartForm();
    ASSERT_FALSE(submitted.isNull());
    submitted->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-submit"))->click();
    EVENTUALLY_TRUE(spend.createHeld(), 3000);
    auto *back = submitted->findChild<QAbstractButton *>(QStringLiteral("desktop-finance-create-back"));
    QTest::mouseClick(back, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(submitted.isNull());
    spend.releaseCreates();
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批已提交：请在“我发起的”中查看审批进度。")), 3000) << snacks.shownList().toStdString();
    EXPECT_EQ(spend.creates().size(), 1);

    // A form taken away with the section while its draft saves (a personal space has none) still
    // has its outcome said over the window, as the finance centre says it.
    QPointer<finance::SpendFormRoutePage> draft = openAdvanceStartForm();
    ASSERT_FALSE(draft.isNull());
    spend.holdCreates();
    draft->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-save-draft"))->click();
    EVENTUALLY_TRUE(spend.createHeld(), 3000);
    app.backend.envelope("POST", QStringLiteral("/userCenter/organization/switch"), personalBootstrap());
    kestrin::fakes::waitForTask(app.shell()->store().switchSpace(QStringLiteral("200")));
    EVENTUALLY_TRUE(draft.isNull(), 3000);
    EXPECT_FALSE(snacks.shownList().contains(QStringLiteral("个人借支草稿已保存"))) << snacks.shownList().toStdString();
    spend.releaseCreates();
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("个人借支草稿已保存")), 3000) << snacks.shownList().toStdString();
    EXPECT_EQ(spend.creates().size(), 2);
}

// A space switch while the embedded spend form saves waits, and says so, until the save has ended;
// the form's typed edits are then asked about as on leaving. A refusal keeps the old space and the
// form; leaving the form later lets the switch go on.
TEST_F(ApprovalSectionTest, ASpaceSwitchWaitsForTheEmbeddedSpendFormsSaveAndAsksBeforeItsTypedEditsGo)
{
    fakes::FakeSpendBackend spend(app.backend);
    startOnApprovalWithAdvanceWorkflow();
    ASSERT_NE(centre(), nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return listedRows() == 1; }, 5000));
    const QPointer<approval::ApprovalCentreModel> oldModel = centre()->state().model();
    const QString oldKey = centre()->state().inputs().sessionKey;
    spend.failCreates(QStringLiteral("服务繁忙"));
    const QPointer<finance::SpendFormRoutePage> form = typedAdvanceFormSavingItsDraft(spend);
    ASSERT_FALSE(form.isNull());

    switchToOtherEnterpriseSpace(app);
    // The wait is in sight on the workspace until the save has ended.
    EVENTUALLY_TRUE(switchWaitingShown(), 3000);
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(centre()->state().inputs().sessionKey, oldKey);
    EXPECT_EQ(centre()->state().model(), oldModel.data());

    // The save fails and the form asks; 继续填写 keeps the typed form and the old space.
    spend.releaseCreates();
    ASSERT_NO_FATAL_FAILURE(keepTypedFormAfterFailedSave(form));
    EXPECT_FALSE(switchWaitingShown());
    EXPECT_EQ(centre()->state().inputs().sessionKey, oldKey);
    EXPECT_FALSE(oldModel.isNull());

    // Left with its own back, given up: the waiting switch goes on.
    QTest::mouseClick(form->findChild<QAbstractButton *>(QStringLiteral("desktop-finance-create-back")), Qt::LeftButton);
    answerLeaveQuestion(true);
    EVENTUALLY_TRUE(centre()->state().inputs().sessionKey != oldKey, 3000);
    EXPECT_TRUE(oldModel.isNull());
    EXPECT_FALSE(centre()->state().startWorkspaceOpen());
    EVENTUALLY_TRUE(form.isNull(), 3000);
    EXPECT_EQ(spend.creates().size(), 1);
}

// A switch picked in the frame runs only once the start workspace's spend form may go. While its
// save runs the switch waits, in sight on the workspace, and nothing is sent; when the save has
// ended the form asks about its typed edits, and 继续填写 keeps the space and the form. A personal
// space, which has no approval section, waits the same; a saved form lets the switch run unasked.
TEST_F(ApprovalSectionTest, APickedSpaceSwitchWaitsInSightForTheEmbeddedSpendFormsSaveAndRunsOnlyWhenTheFormMayGo)
{
    fakes::FakeSpendBackend spend(app.backend);
    app.backend.envelope("POST", QStringLiteral("/userCenter/organization/switch"), personalBootstrap());
    startOnApprovalWithAdvanceWorkflow();
    ASSERT_NE(centre(), nullptr);
    spend.failCreates(QStringLiteral("服务繁忙"));
    const QPointer<finance::SpendFormRoutePage> form = typedAdvanceFormSavingItsDraft(spend);
    ASSERT_FALSE(form.isNull());

    ASSERT_NO_FATAL_FAILURE(pickSpace(QStringLiteral("200")));
    EVENTUALLY_TRUE(switchWaitingShown(), 3000);
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(switchesSent(), 0);
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());

    // The save fails; the form asks, and 继续填写 keeps the typed form and the space.
    spend.releaseCreates();
    ASSERT_NO_FATAL_FAILURE(keepTypedFormAfterFailedSave(form));
    EXPECT_FALSE(switchWaitingShown());
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(switchesSent(), 0);
    EXPECT_NE(section(), nullptr);

    // Picked again with the form idle: asked at once, and 放弃修改 lets the switch run.
    ASSERT_NO_FATAL_FAILURE(pickSpace(QStringLiteral("200")));
    answerLeaveQuestion(true);
    EVENTUALLY_EQ(switchesSent(), 1, 3000);
    EVENTUALLY_TRUE(form.isNull(), 3000);
    EVENTUALLY_TRUE(app.shell()->sectionPage(ui::AppShellTab::approval) == nullptr, 3000);
    EXPECT_EQ(spend.creates().size(), 1);
}

TEST_F(ApprovalSectionTest, APickedSpaceSwitchRunsUnaskedOnceTheEmbeddedSpendFormsSaveHasEndedTheForm)
{
    fakes::FakeSpendBackend spend(app.backend);
    app.backend.envelope("POST", QStringLiteral("/userCenter/organization/switch"), personalBootstrap());
    startOnApprovalWithAdvanceWorkflow();
    ASSERT_NE(centre(), nullptr);
    const QPointer<finance::SpendFormRoutePage> form = typedAdvanceFormSavingItsDraft(spend);
    ASSERT_FALSE(form.isNull());
    ASSERT_NO_FATAL_FAILURE(pickSpace(QStringLiteral("200")));
    EVENTUALLY_TRUE(switchWaitingShown(), 3000);
    EXPECT_EQ(switchesSent(), 0);

    spend.releaseCreates();
    EVENTUALLY_EQ(switchesSent(), 1, 3000);
    EXPECT_FALSE(app.find<QWidget>(QStringLiteral("desktop-finance-create-leave")));
    EVENTUALLY_TRUE(form.isNull(), 3000);
    EVENTUALLY_TRUE(app.shell()->sectionPage(ui::AppShellTab::approval) == nullptr, 3000);
    EXPECT_TRUE(snacks.takeShown(QStringLiteral("草稿已保存，可在“财务-支出”中继续编辑。"))) << snacks.shownList().toStdString();
}

// An item the frame asks for while the embedded spend form saves waits, and says so, until the save
// has ended: it opens after a save that ended the form; after a failed save the form keeps what was
// typed and asks, as on leaving, before the item takes its place.
TEST_F(ApprovalSectionTest, AnItemAskedForWhileTheEmbeddedSpendFormSavesOpensWhenTheSaveHasEnded)
{
    fakes::FakeSpendBackend spend(app.backend);
    startOnApprovalWithAdvanceWorkflow();
    const auto detailShown = [&] {
        auto *detail = centre()->findChild<QWidget *>(QStringLiteral("desktop-approval-detail-5001"));
        return detail && detail->isVisible();
    };
    // Submits the form, held at the server, and asks for the to-do item meanwhile.
    const auto submitAndAskForTheItem = [&](finance::SpendFormRoutePage *form) {
        spend.holdCreates();
        form->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-submit"))->click();
        ASSERT_TRUE(form->form()->state()->saving());
        EVENTUALLY_TRUE(spend.createHeld(), 3000);
        fakes::waitForTask(centre()->openApprovalItem(ui::ApprovalBucket::todo, 5001, 101));
        EXPECT_TRUE(snacks.takeShown(QStringLiteral("正在保存支出单据，保存完成后将打开该审批"))) << snacks.shownList().toStdString();
        auto *dropWaiting = app.find<QPushButton>(QStringLiteral("desktop-snack-bar-action"));
        ASSERT_NE(dropWaiting, nullptr);
        EXPECT_EQ(dropWaiting->text(), QStringLiteral("不再打开"));
        EXPECT_TRUE(centre()->state().startWorkspaceOpen());
        EXPECT_TRUE(form->isVisible());
    };

    // A submission that succeeds: the item opens after the form has said so.
    QPointer<finance::SpendFormRoutePage> form = openAdvanceStartForm();
    ASSERT_FALSE(form.isNull());
    submitAndAskForTheItem(form);
    spend.releaseCreates();
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批已提交：请在“我发起的”中查看审批进度。")), 3000) << snacks.shownList().toStdString();
    EVENTUALLY_TRUE(detailShown(), 5000);
    EXPECT_FALSE(centre()->state().startWorkspaceOpen());
    EXPECT_EQ(centre()->state().model()->currentBucket(), ui::ApprovalBucket::todo);

    // A submission that fails keeps the typed form: 继续填写 keeps it, and the item stays closed.
    form = openAdvanceStartForm();
    ASSERT_FALSE(form.isNull());
    form->form()->state()->edited();
    spend.failCreates(QStringLiteral("服务繁忙"));
    submitAndAskForTheItem(form);
    spend.releaseCreates();
    // The failure stays to be read; the word that the item waits goes with the save.
    EVENTUALLY_TRUE(snacks.takeShownWhere([](const QString &text) { return text.contains(QStringLiteral("服务繁忙")); }), 3000)
        << snacks.shownList().toStdString();
    EVENTUALLY_TRUE(!app.find<QPushButton>(QStringLiteral("desktop-snack-bar-action")), 3000);
    ASSERT_NO_FATAL_FAILURE(keepTypedFormAfterFailedSave(form));
    EXPECT_NE(app.find<QPushButton>(QStringLiteral("desktop-snack-bar-close")), nullptr);

    // Failed again, and given up: the item takes the form's place.
    submitAndAskForTheItem(form);
    spend.releaseCreates();
    answerLeaveQuestion(true);
    EVENTUALLY_TRUE(detailShown(), 5000);
    EXPECT_FALSE(centre()->state().startWorkspaceOpen());
    EVENTUALLY_TRUE(form.isNull(), 3000);
    EXPECT_EQ(spend.creates().size(), 3);
}

// A create whose answer was lost may have made the document: "我发起的" reloads while the form stays
// to say so.
TEST_F(ApprovalSectionTest, AnEmbeddedSpendCreateWhoseAnswerWasLostReloadsTheStartedList)
{
    fakes::FakeSpendBackend spend(app.backend);
    fakes::FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    app.backend.respond("POST", QStringLiteral("/financial/personal-advance"), dropped);
    // The advances cannot be read, so the form's check cannot settle the lost create.
    spend.setPageResponse("personal-advance", fakes::FakeResponse::envelope(nullptr, 500, QStringLiteral("服务繁忙")));
    startOnApprovalWithAdvanceWorkflow();
    ASSERT_NE(centre(), nullptr);
    fakes::waitForTask(centre()->state().switchApprovalBucket(ui::ApprovalBucket::initiated));
    QPointer<finance::SpendFormRoutePage> form = openAdvanceStartForm();
    ASSERT_FALSE(form.isNull());
    const int loads = int(workflow.requestsTo(QStringLiteral("/workflow/instance/my-initiated")).size());
    form->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-submit"))->click();
    EVENTUALLY_TRUE(form->form()->state()->sendLocked(), 5000);
    EVENTUALLY_TRUE(int(workflow.requestsTo(QStringLiteral("/workflow/instance/my-initiated")).size()) > loads, 3000);
    EXPECT_FALSE(form.isNull());
}

TEST_F(ApprovalSectionTest, AnEmbeddedItemApplicationSaveThatOutlivesItsWorkspaceIsStillReported)
{
    fakes::FakePreApplyBackend preApply(app.backend);
    preApply.setSaveDelayMs(300);
    startEnterprise();
    QWidget host;
    host.resize(1200, 860);
    host.show();
    std::optional<ui::PreApplySaveOutcome> told;
    // Saves the filled-in form of a new workspace and takes the workspace away while it saves.
    const auto saveAndDelete = [&](const char *button) {
        QWidget *workspace = approval::startBusinessViewFactory().createPreApplyWorkspace(
            app.shell()->store(), QStringLiteral("LEAVE"), [] {},
            [&told](std::optional<ui::PreApplySaveOutcome> outcome) { told = outcome; }, &host);
        workspace->show();
        auto *form = workspace->findChild<business::preapply::PreApplyFormPage *>(QStringLiteral("desktop-pre-apply-form-LEAVE"));
        ASSERT_NE(form, nullptr);
        EVENTUALLY_TRUE(!form->loading(), 3000);
        form->findChild<business::preapply::PreApplyTextInput *>(QStringLiteral("pre-apply-field-title"))->setText(QStringLiteral("年假"));
        form->findChild<business::preapply::PreApplyTextInput *>(QStringLiteral("pre-apply-field-summary"))->setText(QStringLiteral("探亲"));
        QTest::mouseClick(form->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
        ASSERT_TRUE(form->saving());
        delete workspace;
    };

    saveAndDelete("desktop-pre-apply-submit");
    EVENTUALLY_TRUE(told.has_value(), 3000);
    EXPECT_EQ(*told, ui::PreApplySaveOutcome::submitted);
    EXPECT_EQ(preApply.savedBodies().size(), 1);

    told.reset();
    preApply.failSaves(1, QStringLiteral("提交超时"));
    saveAndDelete("desktop-pre-apply-save-draft");
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("提交超时")), 3000) << snacks.shownList().toStdString();
    EXPECT_FALSE(told.has_value());
}

}  // namespace

TEST_F(ApprovalSectionTest, AFinanceWorkflowEmbedsTheSpendFormAndReportsItsOutcome)
{
    fakes::FakeSpendBackend spend(app.backend);
    startOnApprovalWithAdvanceWorkflow();

    QPointer<finance::SpendFormRoutePage> draft = openAdvanceStartForm();
    ASSERT_FALSE(draft.isNull());
    EXPECT_EQ(draft->findChild<QWidget *>(QStringLiteral("desktop-finance-create-back"))->toolTip(),
              QStringLiteral("返回审批流程选择"));
    draft->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-save-draft"))->click();
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("草稿已保存，可在“财务-支出”中继续编辑。")), 3000) << snacks.shownList().toStdString();

    QPointer<finance::SpendFormRoutePage> submitted = openAdvanceStartForm();
    ASSERT_FALSE(submitted.isNull());
    submitted->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-submit"))->click();
    EVENTUALLY_TRUE(snacks.takeShown(QStringLiteral("审批已提交：请在“我发起的”中查看审批进度。")), 3000) << snacks.shownList().toStdString();
    EXPECT_EQ(spend.creates().size(), 2);
}

}  // namespace kestrin::frame::shell_testing
