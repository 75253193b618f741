// A workflow link of a notice in the frame: narrower than the split pane the compact approval page
// covers the window, loads its list and opens the item's compact detail on the same stack; wide,
// the frame switches to its approval section instead.
#include "frame_test_support.h"

#include "app/approval/views/approval_centre_page.h"
#include "app/approval/views/compact/compact_approval_centre_view.h"
#include "app/approval/views/compact/compact_task_list_model.h"
#include "app/frame/sidebar/desktop_sidebar.h"
#include "app/frame/sidebar/sidebar_nav_item.h"
#include "app/message_centre/message_centre_state.h"
#include "app/ui/controls/page_stack.h"
#include "fakes/fake_message_centre_backend.h"
#include "fakes/fake_workflow_backend.h"
#include "fakes/wait_for_task.h"
#include "support/eventually.h"
#include "support/screenshots.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

namespace kestrin::frame::shell_testing {
namespace {

// SetUp fills the fake backend, startAt signs in at the size that decides between narrow and wide,
// and followWorkflowLink opens the notice's link. The state and stack pointers are null until
// startAt has run.
class NoticeApprovalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The routes share this data object, so a test can still change it after SetUp, as long as
        // it does so before startAt.
        fakes::routeMessageCentreSnapshot(app.backend, data, QString::fromLatin1(fakes::FakeBackend::kContextPath));
        Json todo = Json::array();
        // Two tasks, with the one the link asks for in second place: opening simply the first row
        // would show the wrong item.
        todo.push_back(fakes::FakeWorkflowBackend::todoRow(100, 5000, QStringLiteral("采购申请-办公耗材")));
        todo.push_back(fakes::FakeWorkflowBackend::todoRow(101, 5001, QStringLiteral("差旅费报销-北京出差")));
        workflow.data().lists[QStringLiteral("/workflow/task/todo")] = todo;
        workflow.data().todoCount = 2;
        // Only instance 5001 gets its details here. Its pending task 101 matches the second row
        // and the taskId of the link.
        workflow.data().instanceDetails[5001] = Json::parse(R"({"id":5001,"title":"差旅费报销-北京出差",
            "flowDefName":"费用报销审批","statusName":"审批中","initiatorName":"申请人甲","currentNodeName":"财务审批",
            "canOperate":true,"formData":{"reason":"客户拜访","amount":"1,280.00"},
            "pendingTasks":[{"id":101,"nodeName":"财务审批","assigneeName":"财务"}],"returnableNodes":[]})");
    }

    void startAt(QSize size)
    {
        app.startSignedIn(enterpriseBootstrap(), size);
        ASSERT_TRUE(app.waitForShell());
        // The message section has to be opened first, as the tests start from the message centre
        // and look up its state by object name.
        app.find<SidebarNavItem>(QStringLiteral("desktop-sidebar-item-message"))->click();
        state = app.find<message_centre::MessageCentreState>(QStringLiteral("message-centre-state"));
        ASSERT_NE(state, nullptr);
        stack = app.shell()->windowStack();
    }

    // Hands back the task without waiting for it. The narrow tests keep it while they work on the
    // opened pages and wait for it once the stack is empty.
    QCoro::Task<> followWorkflowLink()
    {
        message_centre::NoticeItem notice;
        notice.id = 8;
        notice.title = QStringLiteral("审批提醒");
        notice.linkType = QStringLiteral("ROUTE");
        // The task and the instance have different ids: 101 picks the row, 5001 the details. The
        // checks below use one or the other.
        notice.linkValue = QStringLiteral("/workflow/task/todo?taskId=101&instanceId=5001");
        return state->openNoticeLink(notice, true);
    }

    // Must stay above the workflow backend, which is constructed from app.backend; members are
    // initialised in the order of their declaration.
    RunningApp app;
    fakes::FakeWorkflowBackend workflow{app.backend};
    std::shared_ptr<fakes::FakeCentreData> data = std::make_shared<fakes::FakeCentreData>();
    message_centre::MessageCentreState *state = nullptr;
    ui::PageStack *stack = nullptr;
};

// Collects the keys in the order of the model. Rows without a key are left out, so the result
// names the tasks alone.
QStringList listedKeys(const approval::CompactTaskListModel *model)
{
    QStringList keys;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString key = model->index(row).data(approval::CompactTaskListModel::ViewKeyRole).toString();
        if (!key.isEmpty())
            keys << key;
    }
    return keys;
}

}  // namespace

TEST_F(NoticeApprovalTest, NarrowTheCompactPageCoversTheWindowAndOpensTheItemThenGoesBack)
{
    startAt(QSize(900, 700));
    // Guards the premise of the test: at this size the link must take the compact way.
    ASSERT_FALSE(state->isWideCentreLayout());
    // Kept rather than waited for, because the clicks that close the opened pages come only later
    // in this test.
    auto opening = followWorkflowLink();

    // The compact approval page over the whole window, on the notice's bucket.
    approval::ApprovalCentrePage *page = nullptr;
    // The lookup is part of the condition, so each attempt repeats it and the pointer holds the
    // latest result.
    EVENTUALLY_TRUE((page = app.find<approval::ApprovalCentrePage>(QStringLiteral("mobile-approval-centre"))) != nullptr, 3000);
    // The page belongs to the window's stack and not to the section, which is what lets it cover
    // the sidebar as well.
    EXPECT_EQ(page->parentWidget(), stack);
    EXPECT_EQ(page->state().model()->currentBucket(), ui::ApprovalBucket::todo);
    EXPECT_EQ(app.shell()->displayedSection(), ui::AppShellTab::message);  // the frame stays where it was

    // Its list loads, then the requested item's detail is pushed over it on the same stack.
    auto *list = page->findChild<approval::CompactApprovalCentreView *>();
    ASSERT_NE(list, nullptr);
    // Two pushed pages are the approval page and the detail above it. The name is checked too, as
    // the count alone would not tell which page is on top.
    EVENTUALLY_TRUE(stack->pushedCount() == 2 && stack->topPage()->objectName() == QStringLiteral("mobile-approval-detail-page"),
                    5000);
    // Both tasks are listed although the link names one: the link opens an item but does not
    // filter the list.
    EXPECT_EQ(listedKeys(list->listModel()),
              QStringList({QStringLiteral("mobile-approval-task-100"), QStringLiteral("mobile-approval-task-101")}));
    QWidget *detail = stack->topPage();
    // The detail's rectangle in window coordinates must equal the whole window, so it starts at
    // 0,0 and leaves no strip uncovered.
    EXPECT_EQ(QRect(detail->mapTo(detail->window(), QPoint(0, 0)), detail->size()), detail->window()->rect());
    EXPECT_FALSE(app.shell()->sidebar()->isVisible());
    EXPECT_EQ(detail->findChild<QLabel *>(QStringLiteral("mobile-approval-summary-title"))->text(),
              QStringLiteral("差旅费报销-北京出差"));
    ASSERT_TRUE(page->state().compactDetail().has_value());
    // The state holds the task's id, 101, not the instance's 5001.
    EXPECT_EQ(page->state().compactDetail()->first.id, 101);
    kestrin::testing::saveScreenshot(detail->window(), QStringLiteral("frame-notice-compact-approval-detail"));

    // The detail's back shows the list again, whose back arrow returns to the message centre.
    QTest::mouseClick(detail->findChild<QWidget *>(QStringLiteral("mobile-approval-detail-back")), Qt::LeftButton);
    // The top page is compared with the earlier pointer, so the list must be the same page
    // uncovered again, not a new one.
    EVENTUALLY_TRUE(stack->pushedCount() == 1 && stack->topPage() == page && list->isVisible(), 2000);
    // Waited for on its own, as the state may drop the detail only after the stack has removed its
    // page.
    EVENTUALLY_TRUE(!page->state().compactDetail().has_value(), 2000);
    kestrin::testing::saveScreenshot(page->window(), QStringLiteral("frame-notice-compact-approval-list"));
    auto *back = page->findChild<QToolButton *>(QStringLiteral("mobile-approval-back"));
    ASSERT_TRUE(back->isVisible());
    QTest::mouseClick(back, Qt::LeftButton);
    // With the last page gone the task can finish; waiting here also proves that going back does
    // not leave it hanging.
    fakes::waitForTask(std::move(opening));
    EXPECT_EQ(stack->pushedCount(), 0);
    EXPECT_TRUE(app.shell()->sidebar()->isVisible());
    EXPECT_TRUE(app.find<QWidget>(QStringLiteral("message-centre-page"))->isVisible());
    // Deletion may come later than the removal from the stack, hence the wait. The pointers to the
    // page and its children must not be used after this.
    EVENTUALLY_TRUE(app.find<QWidget>(QStringLiteral("mobile-approval-centre")) == nullptr, 2000);
}

TEST_F(NoticeApprovalTest, NarrowTheNoticesOwnOpenButtonReachesTheCompactApproval)
{
    // Set before signing in, so that the first load of the message centre already delivers this
    // notice.
    data->notices = Json::parse(R"([{"id": 8, "title": "审批提醒", "content": "差旅费报销待审批",
        "linkType": "ROUTE", "linkValue": "/workflow/task/todo?taskId=101&instanceId=5001"}])");
    startAt(QSize(900, 700));
    // The notices arrive asynchronously, and first() below needs a list that is not empty.
    EVENTUALLY_TRUE(!state->data().notices.isEmpty(), 5000);
    auto opening = state->openNotice(state->data().notices.first(), false);
    QWidget *noticePage = nullptr;
    EVENTUALLY_TRUE((noticePage = app.find<QWidget>(QStringLiteral("mobile-notice-detail-page"))) != nullptr
                        && noticePage->isVisible(),
                    3000);
    QPushButton *open = nullptr;
    // The button is recognised by its label among all buttons of the notice page.
    for (QPushButton *button : noticePage->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("打开通知入口"))
            open = button;
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);

    // The approval page goes over the notice page and opens the requested item's detail.
    EVENTUALLY_TRUE(stack->topPage() && stack->topPage()->objectName() == QStringLiteral("mobile-approval-detail-page"), 5000);
    auto *page = app.find<approval::ApprovalCentrePage>(QStringLiteral("mobile-approval-centre"));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->state().compactDetail().has_value());
    EXPECT_EQ(page->state().compactDetail()->first.id, 101);
    // The notice page is still held by the stack beneath the approval page: following the link
    // adds to it and does not replace it.
    EXPECT_TRUE(noticePage->parentWidget() == stack);
    // Removes all pages in one step, which lets the task of the opened notice end.
    stack->popToRoot();
    fakes::waitForTask(std::move(opening));
    EXPECT_EQ(stack->pushedCount(), 0);
}

TEST_F(NoticeApprovalTest, NarrowApprovingInThePushedDetailClosesItOverTheListAndShowsTheResult)
{
    startAt(QSize(900, 700));
    auto opening = followWorkflowLink();
    EVENTUALLY_TRUE(stack->pushedCount() == 2, 5000);
    // Searched in the top page only, once the detail has been pushed, so no button of the covered
    // list can be taken for it.
    auto *approve = stack->topPage()->findChild<QPushButton *>(QStringLiteral("mobile-approval-action-approve"));
    ASSERT_NE(approve, nullptr);
    QTest::mouseClick(approve, Qt::LeftButton);
    // The confirmation sheet shows over the window although the page that asks for it is covered.
    QPushButton *confirm = nullptr;
    EVENTUALLY_TRUE((confirm = app.find<QPushButton>(QStringLiteral("mobile-approval-action-confirm"))) != nullptr
                        && confirm->isVisible(),
                    3000);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Exactly one request may reach the backend for the one confirmation.
    EVENTUALLY_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/approve")).size(), 1, 3000);
    // Nobody presses back here: the approval itself has to close the detail and leave the list on
    // top.
    EVENTUALLY_TRUE(stack->pushedCount() == 1, 3000);
    EXPECT_EQ(stack->topPage()->objectName(), QStringLiteral("mobile-approval-centre"));
    QLabel *result = nullptr;
    // Searched from the application and not in a certain page, as the result may be shown over the
    // window.
    EVENTUALLY_TRUE((result = app.find<QLabel>(QStringLiteral("mobile-approval-result-title"))) != nullptr && result->isVisible(),
                    3000);
    EXPECT_EQ(result->text(), QStringLiteral("审批通过"));
    stack->popToRoot();
    fakes::waitForTask(std::move(opening));
}

TEST_F(NoticeApprovalTest, AnotherSpaceClosesTheCompactPageAndItsDetail)
{
    startAt(QSize(900, 700));
    auto opening = followWorkflowLink();
    EVENTUALLY_TRUE(stack->pushedCount() == 2, 5000);
    // Signs in to another space while both pages are open; their items belong to the space just
    // left.
    app.shell()->store().applyLoginResult(personalBootstrap(), QStringLiteral("zhangsan"), app.backend.baseUrl());
    // Read without a wait: the stack must be empty as soon as the new login has been applied.
    EXPECT_EQ(stack->pushedCount(), 0);
    fakes::waitForTask(std::move(opening));
    EVENTUALLY_TRUE(app.find<QWidget>(QStringLiteral("mobile-approval-centre")) == nullptr, 2000);
}

TEST_F(NoticeApprovalTest, WideTheFrameSwitchesToItsApprovalSection)
{
    startAt(QSize(1400, 800));
    EVENTUALLY_TRUE(state->isWideCentreLayout(), 2000);
    // Can be waited for at once, as on a wide window no pushed page has to be closed first.
    fakes::waitForTask(followWorkflowLink());
    EXPECT_EQ(stack->pushedCount(), 0);
    EXPECT_EQ(app.shell()->displayedSection(), ui::AppShellTab::approval);
    // The compact page must not have been created at all, not even hidden.
    EXPECT_EQ(app.find<QWidget>(QStringLiteral("mobile-approval-centre")), nullptr);
    QWidget *section = app.shell()->sectionPage(ui::AppShellTab::approval);
    ASSERT_NE(section, nullptr);
    QWidget *detail = nullptr;
    // The wide detail carries the instance id in its name, 5001, whereas the compact tests compare
    // the task id.
    EVENTUALLY_TRUE((detail = section->findChild<QWidget *>(QStringLiteral("desktop-approval-detail-5001"))) != nullptr
                        && detail->isVisible(),
                    5000);
}

}  // namespace kestrin::frame::shell_testing
