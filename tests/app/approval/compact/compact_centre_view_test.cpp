// The compact approval centre over a loopback backend: tabs, chips, title line and cards found by
// their view key, paging by scrolling, and the road from a card to the pushed detail, its action
// sheet and back.
#include "app/approval/views/compact/compact_approval_centre_view.h"

#include "app/approval/centre/approval_centre_state.h"
#include "app/approval/views/approval_action_sheet.h"
#include "app/approval/views/approval_list_states.h"
#include "app/approval/views/compact/compact_approval_detail_page.h"
#include "app/approval/views/compact/compact_filter_chip_bar.h"
#include "app/approval/views/compact/compact_task_card_delegate.h"
#include "app/approval/views/compact/compact_task_list_model.h"
#include "app/backend/login_test_support.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/format/clock.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/controls/segmented_tab_bar.h"
#include "fakes/fake_workflow_backend.h"
#include "fakes/wait_for_task.h"
#include "support/eventually.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::backend::testing::newStore;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeWorkflowBackend;
using kestrin::fakes::waitForTask;

namespace {

const QString kCompactTodoPath = QStringLiteral("/workflow/task/todo");

// Puts the view, its state and a page stack together over a fake server. The constructor fills the
// backend before it creates the state, because the state starts loading on its own, and returns
// once the first page is there. Tests then change the fake data or click widgets and poll for the
// effect. The workflow fake takes the backend by reference, so it has to stay declared after it.
class CompactCentreViewTest : public ::testing::Test
{
protected:
    FakeBackend backend;
    FakeWorkflowBackend workflow{backend};
    std::shared_ptr<kestrin::backend::SessionStore> store = newStore();
    kestrin::ui::PageStack stack;
    // Becomes part of the stack's widget tree through setRootPage, which is why find() can reach
    // the view from the stack and why nothing here deletes it.
    QWidget *root = new QWidget;
    std::unique_ptr<ApprovalCentreState> state;
    CompactApprovalCentreView *view = nullptr;
    int createCalls = 0;

    CompactCentreViewTest()
    {
        kestrin::backend::testing::applyAppTheme();
        store->applyLoginResult(kestrin::backend::testing::loginData(), QStringLiteral("zhangsan"), backend.baseUrl());
        Json todo = Json::array();
        // 25 rows are more than one page of 20, so a second page of five remains. Row i has task
        // 101 + i and instance 5001 + i, which means the last one is task 125 with instance 5025.
        for (int i = 0; i < 25; ++i)
            todo.push_back(FakeWorkflowBackend::todoRow(101 + i, 5001 + i, QStringLiteral("差旅费报销-第%1笔").arg(i + 1)));
        workflow.data().lists[kCompactTodoPath] = todo;
        workflow.data().todoCount = 25;
        // The detail behind the first card. The form carries bizSourceId besides the reason and
        // the amount, so that a test can see it being left out of the field grid.
        workflow.data().instanceDetails[5001] = Json::parse(R"({"id":5001,"title":"差旅费报销-第1笔","flowDefName":"费用报销审批",
            "statusName":"审批中","initiatorName":"申请人甲","currentNodeName":"财务审批","canOperate":true,
            "formData":{"reason":"客户拜访","amount":"1,280.00","bizSourceId":"9"},
            "pendingTasks":[{"id":101,"nodeName":"财务审批","assigneeName":"财务"}],"returnableNodes":[]})");
        stack.setRootPage(root);
        stack.resize(420, 820);
        // The false selects the compact layout, and the three empty optionals ask for no
        // particular list or item, so the state chooses its own starting list.
        state = std::make_unique<ApprovalCentreState>(
            *store, ApprovalCentreInputs{kestrin::ui::UserRole::finance, QStringLiteral("session"), false, std::nullopt, std::nullopt, std::nullopt}, &stack, true);
        view = new CompactApprovalCentreView(*state, [this] { ++createCalls; }, root);
        auto *layout = new QVBoxLayout(root);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        stack.show();
        // EXPECT is used because the fatal ASSERT macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return state->model()->currentBucketState().loadedOnce; }, 3000));
    }
    // Loads and actions still running end before the backend goes.
    void TearDown() override
    {
        EVENTUALLY_TRUE(!state->model()->currentBucketState().loading && !state->model()->busy(), 3000);
        // The condition above covers the model's own flags; the extra 100 ms of event loop let
        // already queued work run while the members still exist.
        QTest::qWait(100);
    }
    // Searches the whole stack, pushed pages included, and gives null for an unknown key. When two
    // views are on the stack the same key exists twice, so a test has to search from the view it
    // means.
    template<typename W = QWidget>
    W *find(const QString &key) const { return stack.findChild<W *>(key); }
    // The index is invalid while no loaded row has this key, which lets tests poll isValid() to
    // see a page arrive.
    QModelIndex row(const QString &viewKey) const { return view->listModel()->indexOfViewKey(viewKey); }
    // Cards are rows painted by a delegate and not widgets, so a click has to go to the list's
    // viewport at a point worked out from the row. inRow counts from the row's top left corner.
    void clickAt(const QModelIndex &index, QPoint inRow)
    {
        // Scrolling comes first because visualRect is relative to the viewport: a rectangle taken
        // earlier would point to where the row used to be.
        view->listView()->scrollTo(index);
        const QRect rect = view->listView()->visualRect(index);
        QTest::mouseClick(view->listView()->viewport(), Qt::LeftButton, {}, rect.topLeft() + inRow);
    }
};

}  // namespace

TEST_F(CompactCentreViewTest, HeaderTabsChipsAndCardsFollowTheState)
{
    auto *tabs = find<kestrin::ui::SegmentedTabBar>(QStringLiteral("mobile-approval-tabs"));
    // The 25 is the count the server reports; only the first 20 rows are loaded at this point.
    EXPECT_EQ(tabs->counts(), (QList<int>{25, 0, 0, 0}));
    EXPECT_TRUE(find(QStringLiteral("mobile-approval-filter-bar"))->isVisible());
    EXPECT_EQ(find<QLabel>(QStringLiteral("mobile-approval-list-title"))->text(), QStringLiteral("待审批列表"));
    ASSERT_TRUE(row(QStringLiteral("mobile-approval-task-101")).isValid());
    EXPECT_EQ(row(QStringLiteral("mobile-approval-task-101")).data(CompactTaskListModel::MetaTextRole).toString(),
              QStringLiteral("申请人 申请人甲 · 当前节点 财务审批"));
    EXPECT_EQ(view->listModel()->rowCount(), 21);  // 20 cards and the footer
    EXPECT_EQ(view->listModel()->index(20).data(CompactTaskListModel::FooterTextRole).toString(),
              QStringLiteral("继续上滑查看后续审批"));

    QTest::mouseClick(find(QStringLiteral("mobile-approval-create")), Qt::LeftButton);
    EXPECT_EQ(createCalls, 1);
    EXPECT_FALSE(find(QStringLiteral("mobile-approval-back"))->isVisible());  // the first page has nowhere to go back to
    EXPECT_FALSE(find(QStringLiteral("mobile-approval-today-new"))->isVisible());  // nothing arrived today

    // Pressing the chip already chosen asks again; another chip filters.
    QSignalSpy chosen(find<CompactFilterChipBar>(QStringLiteral("mobile-approval-filter-bar")), &CompactFilterChipBar::filterChosen);
    QTest::mouseClick(find(QStringLiteral("mobile-approval-filter-all")), Qt::LeftButton);
    QTest::mouseClick(find(QStringLiteral("mobile-approval-filter-pendingClaim")), Qt::LeftButton);
    // The spy sees both presses, so the chip that was already chosen must emit its signal too.
    EXPECT_EQ(chosen.count(), 2);
    // The filter reaches the state through the chip's signal and is therefore polled for.
    EVENTUALLY_EQ(state->model()->currentBucketState().filter, ApprovalFilter::pendingClaim, 2000);
    // No row is left under this filter, so the page now showing in the stacked widget must be the
    // one that holds the empty view, not the list.
    EXPECT_EQ(find(QStringLiteral("mobile-approval-page"))->findChild<QStackedWidget *>()->currentWidget()->findChild<ApprovalListEmptyView *>() != nullptr,
              true);

    // Another list: its own title and chips; the empty card names the list.
    QTest::mouseClick(find(QStringLiteral("mobile-segmented-tab-1")), Qt::LeftButton);
    EVENTUALLY_EQ(find<QLabel>(QStringLiteral("mobile-approval-list-title"))->text(), QStringLiteral("已处理记录"), 3000);
    // The chips differ from list to list, so this one is looked up by key after the switch until
    // it exists.
    EVENTUALLY_TRUE(find(QStringLiteral("mobile-approval-filter-approved")) != nullptr, 3000);
    EXPECT_FALSE(find(QStringLiteral("mobile-approval-today-new"))->isVisible());
}

TEST_F(CompactCentreViewTest, EmptyToDoListHidesTheChipsAndAFailureShowsTheErrorCard)
{
    // The rows and the count on the tab come from separate answers, so both are emptied to keep
    // the fake server consistent.
    workflow.data().lists[kCompactTodoPath] = Json::array();
    workflow.data().todoCount = 0;
    // Awaiting the refresh lets the checks that follow read the widgets directly without polling.
    waitForTask(state->model()->refreshCurrentBucket());
    EXPECT_FALSE(find(QStringLiteral("mobile-approval-filter-bar"))->isVisible());
    auto *empty = view->findChild<ApprovalListEmptyView *>();
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->sentence(), QStringLiteral("待审批列表当前为空。"));
    // An empty list can be pulled down to load again.
    const qsizetype loadsBefore = workflow.requestsTo(kCompactTodoPath).size();
    QWidget *emptyArea = find<QAbstractScrollArea>(QStringLiteral("mobile-approval-empty-area"))->viewport();
    // The pull is 70 px downwards, from y = 10 to y = 80, given as a press and a release without a
    // move between them. It goes to the viewport because that is the widget of a scroll area that
    // receives the mouse.
    QTest::mousePress(emptyArea, Qt::LeftButton, {}, QPoint(60, 10));
    QTest::mouseRelease(emptyArea, Qt::LeftButton, {}, QPoint(60, 80));
    EVENTUALLY_TRUE(workflow.requestsTo(kCompactTodoPath).size() > loadsBefore, 3000);
    // The pull's load has to end before the handler is replaced, or the failure could answer that
    // load instead of the search.
    EVENTUALLY_TRUE(!state->model()->currentBucketState().loading, 3000);

    // From here on the to-do list fails for the rest of the test. The failure is a code inside the
    // JSON answer, and its message is expected on the card word for word.
    backend.handle("GET", kCompactTodoPath, [](const kestrin::fakes::FakeRequest &) {
        return kestrin::fakes::FakeResponse::json({{"code", 400}, {"msg", "审批服务繁忙"}});
    });
    // A new search starts the list afresh: its failure shows the error card.
    state->setSearchText(QStringLiteral("繁忙"));
    auto *error = view->findChild<ApprovalListErrorView *>();
    EVENTUALLY_TRUE(error->isVisible(), 3000);
    EXPECT_EQ(error->message(), QStringLiteral("审批服务繁忙"));
}

TEST_F(CompactCentreViewTest, ScrollingToTheEndInsertsTheNextPage)
{
    // Both signals are watched because a next page must arrive as inserted rows: a model reset
    // would make the view drop its scroll position and selection.
    QSignalSpy inserted(view->listModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(view->listModel(), &QAbstractItemModel::modelReset);
    QScrollBar *bar = view->listView()->verticalScrollBar();
    // The range is 0 until the list has been laid out, and setting the bar to its maximum would
    // then move nothing.
    EVENTUALLY_TRUE(bar->maximum() > 0, 2000);
    bar->setValue(bar->maximum());
    // Task 125 is the last of the 25 rows, so its presence means the second page is there in full.
    EVENTUALLY_TRUE(row(QStringLiteral("mobile-approval-task-125")).isValid(), 3000);
    // At least one, since the number of steps in which the rows are inserted is left open.
    EXPECT_GE(inserted.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(view->listModel()->rowCount(), 25);  // nothing more to load: no footer
}

TEST_F(CompactCentreViewTest, ACardOpensTheDetailOnTheStackAndItsActionRunsTheSheet)
{
    const QModelIndex first = row(QStringLiteral("mobile-approval-task-101"));
    // The geometry is asked for with the width the row really has in the list, so the action's
    // rectangle lies where it was painted. It is relative to the row, as clickAt expects.
    const CompactCardGeometry geometry = CompactTaskCardDelegate::geometry(first, view->listView()->visualRect(first).width());
    ASSERT_FALSE(geometry.action.isEmpty());  // to-do cards carry "处理"
    clickAt(first, geometry.action.center().toPoint());
    // The page is pushed after the detail has been fetched, so the click has no immediate effect
    // to check.
    EVENTUALLY_TRUE(stack.pushedCount() == 1, 3000);
    auto *page = qobject_cast<CompactApprovalDetailPage *>(stack.topPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("mobile-approval-summary-title"))->text(), QStringLiteral("差旅费报销-第1笔"));
    ASSERT_NE(page->findChild<QWidget *>(QStringLiteral("mobile-approval-custom-form-detail")), nullptr);
    QStringList labels;
    // The labels are compared as one ordered list, name before value. That also proves that
    // bizSourceId shows up nowhere in the grid.
    for (QLabel *label : page->findChild<QWidget *>(QStringLiteral("mobile-approval-field-grid"))->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("申请事由"), QStringLiteral("客户拜访"), QStringLiteral("金额"), QStringLiteral("1,280.00")}));

    // Back closes the page and lets the state drop the detail.
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("mobile-approval-detail-back")), Qt::LeftButton);
    // The stack and the state are checked together: a detail still held after its page has closed
    // would leave the two out of step.
    EVENTUALLY_TRUE(stack.pushedCount() == 0 && !state->compactDetail(), 2000);

    // The card body opens it too; "同意" confirms in the sheet and the page goes once approved.
    clickAt(first, QPoint(30, 20));
    EVENTUALLY_TRUE(stack.pushedCount() == 1, 3000);
    // Fetched again because the earlier pointer named the page that has just been closed.
    page = qobject_cast<CompactApprovalDetailPage *>(stack.topPage());
    auto *approve = page->findChild<QPushButton *>(QStringLiteral("mobile-approval-action-approve"));
    ASSERT_NE(approve, nullptr);
    EXPECT_NE(page->findChild<QPushButton *>(QStringLiteral("mobile-approval-action-reject")), nullptr);
    QTest::mouseClick(approve, Qt::LeftButton);
    QPushButton *confirm = nullptr;
    // The sheet lies outside the detail page, so the button is searched from the stack. The
    // assignment sits inside the condition so that each poll looks again and the last look leaves
    // the pointer in confirm.
    EVENTUALLY_TRUE((confirm = stack.findChild<QPushButton *>(QStringLiteral("mobile-approval-action-confirm"))) != nullptr, 3000);
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The checks follow the order of events for the user: a single approve request, the page
    // leaving the stack, then the result.
    EVENTUALLY_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/approve")).size(), 1, 3000);
    EVENTUALLY_TRUE(stack.pushedCount() == 0, 3000);
    EVENTUALLY_TRUE(stack.findChild<QLabel *>(QStringLiteral("mobile-approval-result-title")) != nullptr, 3000);
    EXPECT_EQ(stack.findChild<QLabel *>(QStringLiteral("mobile-approval-result-title"))->text(), QStringLiteral("审批通过"));
}

TEST_F(CompactCentreViewTest, ItemsOfTodayAreCountedAndAPushedPageGoesBack)
{
    // The time comes from the app's own clock, so that "today" in the rows and "today" in the
    // count follow the same source.
    const QString now = kestrin::ui::currentDateTime().toString(Qt::ISODate);
    // The rows are changed in place in the fake server. The list already loaded keeps its old
    // times until the refresh below.
    for (Json &row : workflow.data().lists[kCompactTodoPath])
        row["createTime"] = now.toStdString();
    waitForTask(state->model()->refreshCurrentBucket());
    EVENTUALLY_TRUE(find(QStringLiteral("mobile-approval-today-new"))->isVisible(), 3000);
    // The number is taken from the state, so the label is tested against the count and not against
    // a fixed value. The check for more than zero keeps a pair of zeros from passing.
    EXPECT_EQ(find<QLabel>(QStringLiteral("mobile-approval-today-new"))->text(),
              QStringLiteral("今日新增 ") + QString::number(state->model()->currentBucketState().counts.todayNew));
    EXPECT_GT(state->model()->currentBucketState().counts.todayNew, 0);

    // Opened as a page of its own over another: the back arrow closes it.
    auto *pushed = new CompactApprovalCentreView(*state, {});
    // The stack and the page are passed as parameters and not captured: parameters are kept in the
    // coroutine's frame, while the closure is gone after this statement. The test does not wait
    // for the push to finish.
    [](kestrin::ui::PageStack *on, QWidget *page) -> QCoro::Task<> { co_await on->push(page); }(&stack, pushed);
    // Searched from the pushed view, because the view on the root page has an arrow with the same
    // name.
    QWidget *back = pushed->findChild<QWidget *>(QStringLiteral("mobile-approval-back"));
    EVENTUALLY_TRUE(back->isVisible(), 2000);
    QTest::mouseClick(back, Qt::LeftButton);
    EVENTUALLY_EQ(stack.pushedCount(), 0, 2000);
}

TEST_F(CompactCentreViewTest, SearchAsksAfterThePauseAndClearingAtOnce)
{
    auto *search = find<kestrin::ui::SearchBox>(QStringLiteral("mobile-approval-search"));
    QTest::keyClicks(search->lineEdit(), QStringLiteral("SQ"));
    // Typing asks only after a pause, so the keyword is polled for. Clearing further down is
    // checked without any wait.
    EVENTUALLY_EQ(state->model()->currentBucketState().keyword, QStringLiteral("SQ"), 3000);
    EVENTUALLY_TRUE(!state->model()->currentBucketState().loading, 3000);
    // The last request is the one to look at, since the first load was sent without this keyword.
    EXPECT_EQ(workflow.requestsTo(kCompactTodoPath).last().query.queryItemValue(QStringLiteral("keyword")), QStringLiteral("SQ"));

    QTest::mouseClick(search->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_TRUE(state->model()->currentBucketState().keyword.isEmpty());  // no pause before clearing
}

TEST_F(CompactCentreViewTest, RowsThatDoNotFillTheListLoadTheNextPagesWithoutAScroll)
{
    // Gives the page numbers in the order they were asked for, so a repeated or a skipped page
    // shows as well as a missing one.
    const auto pagesAsked = [this](const QString &path) {
        QStringList pages;
        for (const auto &request : workflow.requestsTo(path))
            pages << request.query.queryItemValue(QStringLiteral("pageNumber"));
        return pages;
    };
    const QString done = QStringLiteral("/workflow/task/done");
    Json full = Json::array();
    for (int i = 0; i < 25; ++i)
        full.push_back(FakeWorkflowBackend::todoRow(301 + i, 7001 + i, QStringLiteral("采购-%1").arg(i)));
    workflow.data().lists[done] = full;
    waitForTask(state->switchApprovalBucket(ApprovalBucket::done));
    // Row 320 is the twentieth of the rows that start at 301, the last one of page 0.
    EVENTUALLY_TRUE(row(QStringLiteral("mobile-approval-task-320")).isValid(), 3000);
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(pagesAsked(done), QStringList{QStringLiteral("0")}) << "a full list waits for a scroll";

    const QString mine = QStringLiteral("/workflow/instance/my-initiated");
    // Three cards do not fill a window 820 px high, so no scroll could ever trigger the next page
    // and the view has to ask by itself.
    workflow.data().lists[mine] = Json::parse(R"([{"id":81,"title":"请假"},{"id":82,"title":"请假"},{"id":83,"title":"请假"}])");
    workflow.data().totals[mine] = 50;  // pages 0, 1 and 2 announced; only page 0 has rows
    waitForTask(state->switchApprovalBucket(ApprovalBucket::initiated));
    // Pages 1 and 2 come back empty and the list stays short, so loading must go on until the
    // announced total is covered. With 20 to a page, 50 rows end on page 2.
    EVENTUALLY_EQ(pagesAsked(mine), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}), 3000);
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(pagesAsked(mine).size(), 3) << "no page after the last one";
    // The end is worked out from the pages asked for and not from the rows received: three pages
    // cover the 50 announced although just three rows came. No footer remains either.
    EXPECT_FALSE(state->model()->currentBucketState().hasMore);
    EXPECT_EQ(view->listModel()->rowCount(), 3);
}

TEST_F(CompactCentreViewTest, AModelRebuiltForNewInputsIsFollowed)
{
    workflow.data().lists[QStringLiteral("/workflow/task/done")] =
        Json::array({FakeWorkflowBackend::todoRow(301, 7001, QStringLiteral("采购-1")),
                     FakeWorkflowBackend::todoRow(302, 7002, QStringLiteral("采购-2"))});
    // Three rebuilds in a row, with the first list coming back at the end, show that the view lets
    // go of one model and follows the next more than once.
    for (const ApprovalBucket bucket : {ApprovalBucket::done, ApprovalBucket::todo, ApprovalBucket::done}) {
        ApprovalCentreInputs inputs = state->inputs();
        inputs.initialBucket = bucket;
        state->setInputs(inputs);
        // Only the new model tells that its rows arrived.
        EVENTUALLY_TRUE(state->model()->currentBucketState().loadedOnce, 3000);
        // The last row of the first page: 302 of the two finished ones, or 101 + 19 = 120 of the
        // to-do rows.
        const QString lastRow = bucket == ApprovalBucket::done ? QStringLiteral("mobile-approval-task-302")
                                                               : QStringLiteral("mobile-approval-task-120");
        EVENTUALLY_TRUE(row(lastRow).isValid(), 3000);
        // The rows being in the list model is not enough; the list must also be the part on show,
        // not the loading, empty or error view.
        EXPECT_TRUE(view->listView()->isVisible());
    }
}
