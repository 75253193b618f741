// The wide approval centre page over the loopback workflow backend: the list with its buckets,
// search, filter and paging, the error and empty cards, and the road from a row through the
// detail to an approval.
#include "app/approval/views/approval_centre_page.h"

#include "app/approval/views/approval_bucket_bar.h"
#include "app/approval/views/approval_list_states.h"
#include "app/approval/views/approval_task_list_model.h"
#include "app/approval/views/approval_task_row_delegate.h"
#include "app/backend/answer_lost.h"
#include "app/approval/views/approval_task_table.h"
#include "app/approval/views/approval_wide_list_view.h"
#include "app/backend/login_test_support.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/search_box.h"
#include "fakes/fake_workflow_backend.h"
#include "support/plain_text_checks.h"
#include "support/snack_recorder.h"
#include "approval_view_test_support.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace kestrin::approval;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::FakeWorkflowBackend;
using kestrin::approval::testing::eventually;

namespace {

// The same two paths key the seeded lists, the overriding answers and the request checks, so a
// changed endpoint is changed here once.
const QString kWideTodoPath = QStringLiteral("/workflow/task/todo");
const QString kWideDonePath = QStringLiteral("/workflow/task/done");

// The constructor fills the server before a page exists: 25 to-do rows, one done row and the
// detail of instance 6003. A test then calls openPage() for the standard wide page or builds its
// own. Seed changes meant for the first load have to come before that.
class ApprovalWidePageTest : public ::testing::Test
{
protected:
    // Declaration order matters: workflow is built on backend and page on store, and C++ destroys
    // members in reverse, so each goes before what it was built on.
    FakeBackend backend;
    FakeWorkflowBackend workflow{backend};
    std::shared_ptr<kestrin::backend::SessionStore> store = kestrin::backend::testing::newStore();
    std::unique_ptr<ApprovalCentrePage> page;
    kestrin::testing::SnackRecorder snacks;
    // Counts calls of the start callback handed to the page: it stays 0 in the wide layout and
    // reaches 1 in the compact one.
    int startCallbacks = 0;

    ApprovalWidePageTest()
    {
        kestrin::backend::testing::applyAppTheme();
        // The login points the store at the loopback server's address, so it has to come before a
        // page is built on the store.
        store->applyLoginResult(kestrin::backend::testing::loginData(), QStringLiteral("zhangsan"), backend.baseUrl());
        Json todo = Json::array();
        // One index ties a row together: i = 3 gives task 1003, instance 6003 and the title ending
        // in 第3单. The 25 rows are more than the 20 of one page, which leaves 5 for the second.
        for (int i = 0; i < 25; ++i) {
            Json row = FakeWorkflowBackend::todoRow(1000 + i, 6000 + i, QStringLiteral("差旅费报销-第%1单").arg(i),
                                                    QStringLiteral("差旅费报销"));
            // This is the one row the 待签收 filter leaves, and the one whose task is claimed when
            // its detail opens.
            if (i == 3)
                row.erase("claimTime");  // 待签收
            todo.push_back(row);
        }
        workflow.data().lists[kWideTodoPath] = todo;
        // The badge's number is served apart from the list, so it has to be kept in step with the
        // 25 rows by hand.
        workflow.data().todoCount = 25;
        Json done = Json::array();
        // The done columns draw on these fields: 通过 and COMPLETED both read 已通过, and the time
        // shown is completeTime (2026-05-03 11:30), not createTime.
        done.push_back(Json{{"id", 2001}, {"flowInstId", 7001}, {"flowTitle", "采购审批-打印机"}, {"flowDefName", "采购审批"},
                            {"nodeName", "结束"}, {"initiatorName", "李四"}, {"status", "COMPLETED"}, {"action", "通过"},
                            {"createTime", "2026-05-02T10:00:00"}, {"completeTime", "2026-05-03T11:30:00"}});
        workflow.data().lists[kWideDonePath] = done;
        // Details are keyed by instance id, while the pending task inside carries the task id 1003
        // of the matching row. An opened row 1003 therefore finds this record under 6003.
        workflow.data().instanceDetails[6003] = Json::parse(R"({"id":6003,"title":"差旅费报销-第3单","statusName":"审批中",
            "flowDefName":"差旅费报销","initiatorName":"申请人甲","initiatorDeptName":"市场部","currentNodeName":"财务审批",
            "formData":{"事由":"北京出差"},
            "pendingTasks":[{"id":1003,"nodeName":"财务审批","assigneeName":"-"}],"returnableNodes":[]})");
    }

    ~ApprovalWidePageTest() override
    {
        // The page's loads still under way finish against the server before it goes.
        page.reset();
        // The wait runs the event loop while backend and store still exist, since members are
        // destroyed only after this body ends.
        QTest::qWait(300);
    }

    // Opens the wide page and returns once its first 20 rows can be clicked and scrolled. A
    // failing ASSERT here ends this helper and marks the test failed, but the calling test goes on
    // to its next line.
    void openPage(kestrin::ui::UserRole role = kestrin::ui::UserRole::finance)
    {
        // The third value chooses the wide layout; the compact tests pass false. The fourth can
        // name the bucket to open on, and left empty the page starts on the to-do list.
        ApprovalCentreInputs inputs{role, QStringLiteral("session"), true, std::nullopt, std::nullopt, std::nullopt};
        page = std::make_unique<ApprovalCentrePage>(*store, inputs, [this] { ++startCallbacks; }, true);
        page->resize(1200, 800);
        page->show();
        ASSERT_TRUE(eventually([&] { return page->state().model()->currentBucketState().loadedOnce; }));
        // The rows are laid out in the scroll view.
        ASSERT_TRUE(eventually([&] { return listScroll()->maximum() > 0; }));
    }

    // Looks a widget up by object name and type anywhere below the page. It gives null while there
    // is none, which the tests use to wait for a view to be built.
    template<typename W>
    W *find(const QString &key) const { return page->findChild<W *>(key); }
    // This and the helpers built on it go through wideList(), which is null in the compact layout,
    // so they serve wide pages alone.
    ApprovalTaskTable *table() const { return page->wideList()->table(); }
    ApprovalTaskListModel *rows() const { return table()->model(); }

    // The row whose view key is "desktop-approval-task-" + id, found by its model role.
    QModelIndex rowIndex(qint64 id) const
    {
        // The search covers loaded rows only: after openPage() those are tasks 1000 to 1019. One
        // hit is enough, and without a hit value(0) yields an invalid index instead of reading
        // past the list.
        const QModelIndexList found = rows()->match(rows()->index(0), ApprovalTaskListModel::ViewKeyRole,
                                                    QStringLiteral("desktop-approval-task-") + QString::number(id), 1,
                                                    Qt::MatchExactly);
        return found.value(0);
    }
    // Clicks the middle of a row, or its action button when onAction is set. The button's place
    // comes from the delegate's own rectangle for the current bucket, so the click follows a
    // changed layout.
    void clickRow(qint64 id, bool onAction = false)
    {
        const QModelIndex index = rowIndex(id);
        ASSERT_TRUE(index.isValid()) << id;
        const QRect rect = table()->rowsView()->visualRect(index);
        const QPoint at = onAction ? ApprovalTaskRowDelegate::actionButtonRect(rows()->bucket(), rect).center() : rect.center();
        // visualRect() is in viewport coordinates and an item view takes its mouse events there,
        // so the click goes to the viewport and not to the view.
        QTest::mouseClick(table()->rowsView()->viewport(), Qt::LeftButton, {}, at);
    }
    QScrollBar *listScroll() const { return page->wideList()->scrollArea()->verticalScrollBar(); }
    // Every request the server took has been answered, so none of the page's loads is still out.
    bool serverAnsweredAll() const
    {
        const QStringList traffic = backend.traffic();
        const auto count = [&](QChar sign) {
            return std::count_if(traffic.begin(), traffic.end(), [sign](const QString &line) { return line.startsWith(sign); });
        };
        return count(QLatin1Char('>')) == count(QLatin1Char('<'));
    }
    // Requests of the list itself (not of its count).
    int listRequests(const QString &path) const
    {
        int count = 0;
        for (const FakeRequest &request : workflow.requestsTo(path))
            count += request.path.endsWith(path) ? 1 : 0;
        return count;
    }
};

}  // namespace

TEST_F(ApprovalWidePageTest, ListShowsTheBucketPagesOnScrollAndKeepsEachBucketsOffset)
{
    openPage();
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-page-header-subtitle"))->text(),
              QStringLiteral("先签收再处理，优先跟进超时和紧急事项。"));
    // The label names the loaded part while rows are missing (20 of 25) and drops it once all are
    // there, as checked after the second page.
    EXPECT_EQ(table()->countLabel()->text(), QStringLiteral("共 25 条 · 已加载 20 条"));
    EXPECT_EQ(rows()->rowCount(), 20);
    const QModelIndex first = rowIndex(1000);
    // The row's title loses the definition name in front: the seeded 差旅费报销-第0单 is shown as 第0单.
    EXPECT_EQ(first.data(ApprovalTaskListModel::TitleRole).toString(), QStringLiteral("第0单"));
    EXPECT_EQ(first.data(ApprovalTaskListModel::CellTextsRole).toStringList(),
              (QStringList{QStringLiteral("申请人甲"), QStringLiteral("财务审批"), QStringLiteral("2026-05-01 08:00"),
                           QStringLiteral("待审核")}));
    EXPECT_EQ(first.data(ApprovalTaskListModel::ActionTextRole).toString(), QStringLiteral("处理"));
    auto *badge = page->wideList()->findChild<QLabel *>(QStringLiteral("desktop-approval-bucket-badge"));
    EXPECT_EQ(badge->text(), QStringLiteral("25"));
    // isHidden() reads the footer's own flag, so the answer does not depend on whether its parents
    // are on screen. The footer is there because 5 rows are still to come.
    EXPECT_FALSE(page->wideList()->findChild<QWidget *>(QStringLiteral("approval-list-footer"))->isHidden());

    // Scrolling to 220 px before the end loads the next page: its rows are inserted, the shown
    // ones stay.
    QSignalSpy inserted(rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(rows(), &QAbstractItemModel::modelReset);
    // The two positions sit on either side of the 220 px threshold: 230 px from the end must load
    // nothing, 215 px must load the next page. The pause in between gives an unwanted load time to
    // show itself.
    listScroll()->setValue(listScroll()->maximum() - 230);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (rows()->rowCount()) == (20); }));
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(rows()->rowCount(), 20);
    listScroll()->setValue(listScroll()->maximum() - 215);
    ASSERT_TRUE(eventually([&] { return rows()->rowCount() == 25; })) << rows()->rowCount();
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(table()->countLabel()->text(), QStringLiteral("共 25 条"));
    const auto pages = workflow.requestsTo(kWideTodoPath);
    // Page numbers count from 0, so the 5 remaining rows are page 1.
    EXPECT_EQ(pages.last().query.queryItemValue(QStringLiteral("pageNumber")), QStringLiteral("1"));

    // Another bucket: its own columns, texts and offset; back again restores the to-do offset.
    listScroll()->setValue(300);
    QTest::mouseClick(find<ApprovalBucketChip>(QStringLiteral("desktop-approval-bucket-done")), Qt::LeftButton);
    // The two lists differ in length, 25 rows against 1, so the row count tells when the done list
    // has replaced the to-do list.
    ASSERT_TRUE(eventually([&] { return rows()->rowCount() == 1; })) << rows()->rowCount();
    EXPECT_EQ(table()->findChild<ApprovalColumnHeader *>()->labels(),
              (QStringList{"审批事项", "申请人", "我的处理", "处理时间", "流程状态", "操作"}));
    EXPECT_EQ(rowIndex(2001).data(ApprovalTaskListModel::CellTextsRole).toStringList(),
              (QStringList{"李四", "已通过", "2026-05-03 11:30", "已通过"}));
    EXPECT_EQ(rowIndex(2001).data(ApprovalTaskListModel::ActionTextRole).toString(), QStringLiteral("查看"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-approval-table-title"))->text(), QStringLiteral("已处理记录"));
    EXPECT_EQ(badge->text(), QStringLiteral("25"));  // the badge stays on the to-do chip
    // The filter field's name ends in its bucket, so a lookup under -done also proves that the
    // filter was changed along with the list.
    EXPECT_TRUE(find<QComboBox>(QStringLiteral("desktop-approval-status-filter-field-done")) != nullptr);
    QTest::mouseClick(find<ApprovalBucketChip>(QStringLiteral("desktop-approval-bucket-todo")), Qt::LeftButton);
    // A scroll bar cuts a value down to its maximum, so 300 can hold only once the to-do rows are
    // laid out again. That is why it is waited for.
    ASSERT_TRUE(eventually([&] { return listScroll()->value() == 300; })) << listScroll()->value();
}

TEST_F(ApprovalWidePageTest, AListTheRowsDoNotFillLoadsTheNextPagesWithoutAScroll)
{
    Json done = Json::array();
    for (int i = 0; i < 3; ++i)
        done.push_back(FakeWorkflowBackend::todoRow(2100 + i, 7100 + i, QStringLiteral("采购-%1").arg(i)));
    workflow.data().lists[kWideDonePath] = done;
    // The three rows received fall far short of the total, yet the walk must go on over empty
    // pages: 50 records at 20 a page end with page 2.
    workflow.data().totals[kWideDonePath] = 50;  // pages 0, 1 and 2 announced; only page 0 has rows
    // Starting on the done bucket makes its page 0 the first list read, with no click needed to
    // get there.
    ApprovalCentreInputs inputs{kestrin::ui::UserRole::finance, QStringLiteral("session"), true, ApprovalBucket::done,
                                std::nullopt, std::nullopt};
    page = std::make_unique<ApprovalCentrePage>(*store, inputs, [] {}, true);
    // At this height three rows leave the view unfilled, so no scrolling can set off the next
    // page.
    page->resize(1200, 1600);
    page->show();
    // The window's activation as it first shows comes while page 0 is read (whatever ran before it
    // in this program): it is that read, not a second one.
    page->state().onApplicationStateChanged(Qt::ApplicationActive);
    // Gives the page numbers in the order they were asked for. Comparing the whole list also
    // catches a page read twice, which would show as 0,0,1.
    const auto pagesAsked = [this] {
        QStringList pages;
        for (const FakeRequest &request : workflow.requestsTo(kWideDonePath))
            pages << request.query.queryItemValue(QStringLiteral("pageNumber"));
        return pages;
    };
    ASSERT_TRUE(eventually([&] { return pagesAsked().size() == 3; })) << pagesAsked().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(pagesAsked(), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
    // The last page's answer ends the walk (it may come well after the request went out).
    ASSERT_TRUE(eventually([&] { return !page->state().model()->currentBucketState().hasMore; }));
    // Three requests were already reached above, so a fourth can only be ruled out by waiting on
    // after the list has reported its end.
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(pagesAsked().size(), 3) << "no page after the last one";
    EXPECT_EQ(rows()->rowCount(), 3);
}

TEST_F(ApprovalWidePageTest, SearchWaitsForTypingToStopAndNeverSearchesABucketSwitchedToMeanwhile)
{
    openPage();
    auto *search = find<kestrin::ui::SearchBox>(QStringLiteral("desktop-approval-search"));
    // The bucket is switched straight after the last key, while the search for abc is still
    // waiting for the typing to stop.
    QTest::keyClicks(search->lineEdit(), QStringLiteral("abc"));
    QTest::mouseClick(find<ApprovalBucketChip>(QStringLiteral("desktop-approval-bucket-done")), Qt::LeftButton);
    // This has to stay longer than the search delay. With a shorter wait the checks below would
    // run before a wrongly kept search could go out.
    kestrin::testing::waitToRuleOut(450);
    ASSERT_FALSE(workflow.requestsTo(kWideDonePath).isEmpty());
    // The loop covers requests to every path, so a late search for abc would be found in the to-do
    // list as well as in the done list. The assertion above makes sure the switch really loaded
    // something.
    for (const FakeRequest &request : backend.requests())
        EXPECT_FALSE(request.query.hasQueryItem(QStringLiteral("keyword"))) << request.path.toStdString();
    EXPECT_EQ(search->text(), QString());  // the field shows the done list's keyword

    QTest::mouseClick(find<ApprovalBucketChip>(QStringLiteral("desktop-approval-bucket-todo")), Qt::LeftButton);
    QTest::keyClicks(search->lineEdit(), QStringLiteral("xyz"));
    // An exact match also shows that the dropped text did not come back: had the field been filled
    // with abc again, the typed keys would have made it abcxyz.
    ASSERT_TRUE(eventually([&] { return workflow.requestsTo(kWideTodoPath).last().query.queryItemValue(QStringLiteral("keyword"))
                                 == QStringLiteral("xyz"); }));
}

TEST_F(ApprovalWidePageTest, StatusFilterNarrowsTheRowsAndEmptyCardNamesTheKeyword)
{
    openPage();
    auto *status = find<QComboBox>(QStringLiteral("desktop-approval-status-filter-field-todo"));
    ASSERT_NE(status, nullptr);
    QStringList labels;
    for (int i = 0; i < status->count(); ++i)
        labels << status->itemText(i);
    EXPECT_EQ(labels, (QStringList{"全部", "待签收", "紧急", "已超时"}));
    // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the test
    // emits it in the user's place.
    status->setCurrentIndex(1);
    Q_EMIT status->activated(1);
    // Checked without waiting: the filter works on the rows already loaded, and of those only 1003
    // is unclaimed.
    ASSERT_EQ(rows()->rowCount(), 1);
    EXPECT_TRUE(rowIndex(1003).isValid());

    // The filter goes back to 全部 first, so the empty card that follows is owed to the search
    // alone. With the server's list emptied, the search finds nothing whatever its keyword.
    status->setCurrentIndex(0);
    Q_EMIT status->activated(0);
    workflow.data().lists[kWideTodoPath] = Json::array();
    page->state().setSearchText(QStringLiteral("无此单"));
    auto *empty = page->findChild<ApprovalListEmptyView *>();
    // The card sits in a container that is shown and hidden with it, so the parent's flag is the
    // one to ask.
    ASSERT_TRUE(eventually([&] { return !empty->parentWidget()->isHidden(); }));
    EXPECT_EQ(empty->sentence(), QStringLiteral("没有搜索到和“无此单”相关的审批记录。"));
    EXPECT_TRUE(table()->rowsView()->isHidden());
}

TEST_F(ApprovalWidePageTest, AFailedNextPageReplacesTheRowsWithTheErrorCardAndRetryReloadsOnce)
{
    openPage();
    // Set after page 0 has loaded, so the first request to meet this answer is the one for page 1.
    // Its msg is the text the card has to show.
    backend.respond("GET", kWideTodoPath, FakeResponse::json({{"code", 500}, {"msg", "列表服务暂不可用"}}));
    listScroll()->setValue(listScroll()->maximum());
    auto *error = page->findChild<ApprovalListErrorView *>();
    ASSERT_TRUE(eventually([&] { return !error->parentWidget()->isHidden(); }));
    EXPECT_EQ(error->message(), QStringLiteral("列表服务暂不可用"));
    EXPECT_TRUE(table()->rowsView()->isHidden());

    // Counted once the error is on screen, so the difference is owed to the retry alone. The
    // failing answer still stands and the retry fails too; what is checked is that one click sends
    // one list request, although two pages had been asked for before.
    const int before = listRequests(kWideTodoPath);
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !page->state().model()->currentBucketState().loading; }));
    EXPECT_EQ(listRequests(kWideTodoPath), before + 1);
}

TEST_F(ApprovalWidePageTest, RefreshTurnsIntoASpinnerWhileTheRowsStay)
{
    openPage();
    FakeResponse slow = FakeResponse::json({{"code", 0}, {"msg", "ok"}, {"data", Json::array()}, {"total", 0}});
    // The checks on the spinner, the rows and the skeleton have to run inside these 300 ms, before
    // the empty answer arrives and replaces the 20 rows.
    slow.delayMs = 300;  // the bucket stays loading meanwhile
    backend.respond("GET", kWideTodoPath, slow);
    auto *refresh = find<QPushButton>(QStringLiteral("desktop-approval-refresh"));
    QTest::mouseClick(refresh, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !refresh->isEnabled(); }));
    EXPECT_FALSE(find<QWidget>(QStringLiteral("desktop-approval-refresh-spinner"))->isHidden());
    EXPECT_EQ(rows()->rowCount(), 20);
    // The skeleton is not for a refresh: as long as rows are loaded they stay on screen, and the
    // button alone shows that work is going on.
    EXPECT_TRUE(find<QWidget>(QStringLiteral("desktop-approval-table-skeleton"))->isHidden());
    ASSERT_TRUE(eventually([&] { return refresh->isEnabled(); }));
}

TEST_F(ApprovalWidePageTest, ARowOpensItsDetailWhoseApprovalEndsInTheSnackBarAndTheList)
{
    openPage();
    // The click lands on the action button of the unclaimed row, so opening the detail also has to
    // claim task 1003.
    clickRow(1003, true);
    ASSERT_TRUE(eventually([&] { return find<QWidget>(QStringLiteral("desktop-approval-detail-6003")) != nullptr; }));
    auto *detail = find<QWidget>(QStringLiteral("desktop-approval-detail-6003"));
    ASSERT_TRUE(eventually([&] { return detail->isVisible(); }));
    QStringList buttons;
    // Searching inside the action bar keeps the detail's other buttons out of the list. The
    // comparison fixes the order of the three as well as their texts.
    for (auto *button : detail->findChild<QWidget *>(QStringLiteral("desktop-approval-detail-actions"))->findChildren<QPushButton *>())
        buttons << button->text();
    EXPECT_EQ(buttons, (QStringList{"退回", "拒绝", "同意"}));

    // The detail's actions stay off while the row's task is being claimed.
    ASSERT_TRUE(eventually([&] {
        // The button is looked up again on each turn, so the wait copes with one that does not
        // exist yet.
        auto *approve = find<QPushButton>(QStringLiteral("desktop-approval-action-approve"));
        return approve && approve->isVisible() && approve->isEnabled();
    }));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("desktop-approval-action-approve")), Qt::LeftButton);
    // The first click only asks for confirmation; the approval goes out with the second.
    ASSERT_TRUE(eventually([&] { return find<QPushButton>(QStringLiteral("desktop-approval-action-confirm")) != nullptr; }));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("desktop-approval-action-confirm")), Qt::LeftButton);
    const QString done = QStringLiteral("审批通过：差旅费报销-第3单 已审批通过，并已同步刷新列表与详情。");
    ASSERT_TRUE(eventually([&] { return snacks.takeShown(done); })) << snacks.shownList().toStdString();
    ASSERT_TRUE(eventually([&] { return page->wideList()->isVisible(); }));
    // The server must see one approval and one claim. The claim's address carries the task id
    // 1003, not the instance id 6003.
    ASSERT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/approve")).size(), 1);
    EXPECT_EQ(workflow.requestsTo(QStringLiteral("/workflow/task/1003/claim")).size(), 1);
}

TEST_F(ApprovalWidePageTest, TheLoadingViewGoesBackToTheListAndAFailedDetailReportsIt)
{
    openPage();
    // envelope() takes the bare data object, where json() takes the whole body with code and msg.
    // The delay keeps the loading view up long enough to be used.
    FakeResponse slow = FakeResponse::envelope(Json::parse(R"({"id":6003,"title":"差旅费报销-第3单"})"));
    slow.delayMs = 400;
    backend.respond("GET", QStringLiteral("/workflow/instance/6003/detail"), slow);
    clickRow(1003);
    ASSERT_TRUE(eventually([&] {
        auto *loading = find<QWidget>(QStringLiteral("desktop-approval-detail-loading"));
        return loading && loading->isVisible();
    }));
    auto *loading = find<QWidget>(QStringLiteral("desktop-approval-detail-loading"));
    // The detail has not been answered yet, so this title can only come from the clicked row. It
    // is the full one, with the definition name that the list leaves out.
    EXPECT_EQ(loading->findChild<QLabel *>(QStringLiteral("desktop-page-header-subtitle"))->text(),
              QStringLiteral("差旅费报销-第3单"));
    QTest::mouseClick(loading->findChild<QPushButton *>(QStringLiteral("desktop-approval-detail-back")), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return page->wideList()->isVisible(); }));
    // 600 ms outlasts the 400 ms delay, so the answer has arrived by the time the list is checked.
    kestrin::testing::waitToRuleOut(600);  // the late detail is dropped: the list stays
    EXPECT_TRUE(page->wideList()->isVisible());
    EXPECT_EQ(find<QWidget>(QStringLiteral("desktop-approval-detail-6003")), nullptr);

    // Task 1004 belongs to instance 6004. The snack bar puts its own lead-in before the server's
    // msg, and the page stays on the list.
    backend.respond("GET", QStringLiteral("/workflow/instance/6004/detail"),
                    FakeResponse::json({{"code", 500}, {"msg", "流程实例不存在"}}));
    clickRow(1004);
    ASSERT_TRUE(eventually([&] { return snacks.takeShown(QStringLiteral("审批详情加载失败：流程实例不存在")); })) << snacks.shownList().toStdString();
    EXPECT_TRUE(page->wideList()->isVisible());
}

TEST_F(ApprovalWidePageTest, HoveredRowTakesTheHoverColour)
{
    openPage();
    const QRect rect = table()->rowsView()->visualRect(rowIndex(1001));
    // A blank point of the row: between the item cell's texts and the first data column.
    const QPoint blank(rect.left() + 8, rect.top() + 4);
    // Each call paints the viewport anew, so the wait below sees the current state and not an
    // earlier picture.
    const auto colourAt = [&] { return table()->rowsView()->viewport()->grab().toImage().pixelColor(blank); };
    EXPECT_EQ(colourAt(), QColor(0xFFFFFF));
    QTest::mouseMove(table()->rowsView()->viewport(), rect.center());
    ASSERT_TRUE(eventually([&] { return colourAt() == QColor(0xF0F4F9); }, 2000)) << colourAt().name().toStdString();
}

TEST_F(ApprovalWidePageTest, StartWorkspaceOpensInsideTheWidePageAndASubmissionShowsMyList)
{
    openPage();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("desktop-approval-start")), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return find<QWidget>(QStringLiteral("desktop-approval-start-workspace")) != nullptr; }));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("desktop-approval-start-workspace"))->isVisible());
    // The wide page opens the workspace itself, so the callback given by its creator must not run.
    EXPECT_EQ(startCallbacks, 0);

    // What the workspace calls once its form is submitted.
    page->state().showApprovalSubmittedNotice();
    ASSERT_TRUE(eventually([&] { return page->wideList()->isVisible(); }));
    // The table's title tells which bucket is shown: a submission leads to the user's own
    // requests, not back to the to-do list that was open before.
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-approval-table-title"))->text(), QStringLiteral("我发起的审批"));
    ASSERT_TRUE(eventually([&] { return snacks.takeShownWhere([](const QString &text) { return text.startsWith(QStringLiteral("审批已提交")); }); }))
        << snacks.shownList().toStdString();
}

TEST_F(ApprovalWidePageTest, AStartWhoseAnswerWasLostShowsMyListWithTheOutcomeUnknown)
{
    openPage();
    QTest::mouseClick(find<QPushButton>(QStringLiteral("desktop-approval-start")), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return find<QWidget>(QStringLiteral("desktop-approval-start-workspace")) != nullptr; }));
    // The flag marks a start whose answer never came. The way back to the user's own list is the
    // same, but the snack bar must not claim success; its text ends in the shared notice constant.
    page->state().showApprovalSubmittedNotice(true);
    ASSERT_TRUE(eventually([&] { return page->wideList()->isVisible(); }));
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-approval-table-title"))->text(), QStringLiteral("我发起的审批"));
    ASSERT_TRUE(eventually([&] { return snacks.takeShown(QStringLiteral("提交结果未知：") + kestrin::backend::kAnswerLostNotice); })) << snacks.shownList().toStdString();
}

TEST_F(ApprovalWidePageTest, TheCompactPageLeavesStartingToItsCreator)
{
    // With the third value false there is no wide list, so the fixture's table and row helpers
    // cannot be used on this page.
    ApprovalCentreInputs inputs{kestrin::ui::UserRole::finance, QStringLiteral("session"), false, std::nullopt, std::nullopt,
                                std::nullopt};
    page = std::make_unique<ApprovalCentrePage>(*store, inputs, [this] { ++startCallbacks; }, true);
    page->show();
    EXPECT_EQ(page->wideList(), nullptr);
    // Not pushed over another page: the compact view keeps its own stack, its list first.
    auto *compactView = page->findChild<QWidget *>(QStringLiteral("mobile-approval-page"));
    ASSERT_NE(compactView, nullptr);
    ASSERT_NE(page->compactStack(), nullptr);
    EXPECT_TRUE(compactView->isAncestorOf(page->compactStack()));
    EXPECT_TRUE(compactView->isAncestorOf(page->compactStack()->rootPage()));
    // The same call that would open the workspace in the wide layout hands over to the callback
    // here, at once and without marking a workspace as open.
    page->openStartWorkspace();
    EXPECT_EQ(startCallbacks, 1);
    EXPECT_FALSE(page->state().startWorkspaceOpen());
}

TEST_F(ApprovalWidePageTest, TheCompactDetailIsPushedOverTheListAndItsBackClosesIt)
{
    ApprovalCentreInputs inputs{kestrin::ui::UserRole::finance, QStringLiteral("session"), false, std::nullopt, std::nullopt,
                                std::nullopt};
    page = std::make_unique<ApprovalCentrePage>(*store, inputs, [] {}, true);
    page->show();
    ASSERT_TRUE(eventually([&] { return page->state().model()->currentBucketState().loadedOnce; }));
    kestrin::ui::PageStack *stack = page->compactStack();

    // Opening an item loads its detail and pushes the detail page.
    page->state().openApprovalDetail(page->state().model()->visibleApprovalTasks().at(3));
    ASSERT_TRUE(eventually([&] { return stack->pushedCount() == 1; }));
    EXPECT_EQ(stack->topPage()->objectName(), QStringLiteral("mobile-approval-detail-page"));
    ASSERT_TRUE(page->state().compactDetail().has_value());
    // The id held in the state is the instance's, 6003, not the task's 1003.
    EXPECT_EQ(page->state().compactDetail()->second.id, 6003);

    // Its back control pops it: the state forgets the detail.
    stack->pop();
    ASSERT_TRUE(eventually([&] { return !page->state().compactDetail().has_value(); }));

    // The state closing the detail (an action done) pops the page.
    page->state().openApprovalDetail(page->state().model()->visibleApprovalTasks().at(3));
    // A count of 1 after the second opening also shows that the first detail page did not stay on
    // the stack.
    ASSERT_TRUE(eventually([&] { return stack->pushedCount() == 1; }));
    page->state().closeCompactDetail();
    ASSERT_TRUE(eventually([&] { return stack->pushedCount() == 0; }));
}

// Titles, names, statuses, form values and comments of an approval come from the server and from other
// users: the wide and compact details show them as they stand.
TEST_F(ApprovalWidePageTest, DetailsShowOutsideTextAsPlainText)
{
    const std::string name = kestrin::testing::kMarkupName.toStdString();
    // Works on a copy of the seeded detail, which keeps what is not replaced, such as the ids and
    // the one pending task that is written to below.
    Json detail = workflow.data().instanceDetails[6003];
    for (const char *key : {"title", "statusName", "flowDefName", "initiatorName", "initiatorDeptName", "currentNodeName"})
        detail[key] = name;
    // The markup stands as both field name and value, since a form's labels come from the server
    // just as its contents do.
    detail["formData"] = Json{{name, name}};
    detail["pendingTasks"][0]["nodeName"] = name;
    detail["pendingTasks"][0]["assigneeName"] = name;
    detail["timeline"] = Json::array({Json{{"nodeName", name}, {"action", "APPROVE"}, {"operatorName", name},
                                           {"comment", name}, {"createTime", "2026-05-01T09:05:00"}}});
    // Both cases read this one record, so it has to be in place before the first page opens.
    workflow.data().instanceDetails[6003] = detail;

    struct Case {
        const char *where;
        bool desktop;
        // Returns null when the detail does not show in time, which the loop turns into a failure
        // under the case's name.
        std::function<QWidget *()> open;  // the detail, once shown
    };
    // The lambdas capture by reference and run inside the loop, after the matching page has been
    // built. The desktop flag and open belong together: clickRow() needs a wide page,
    // compactStack() a compact one.
    const std::vector<Case> cases = {
        {"wide detail", true,
         [&]() -> QWidget * {
             clickRow(1003);
             QWidget *shown = nullptr;
             // The assignment inside the condition keeps the widget found last, so the one
             // returned is the one that was seen visible.
             return eventually([&] { return (shown = find<QWidget>(QStringLiteral("desktop-approval-detail-6003"))) && shown->isVisible(); })
                        ? shown
                        : nullptr;
         }},
        {"compact detail", false,
         [&]() -> QWidget * {
             page->state().openApprovalDetail(page->state().model()->visibleApprovalTasks().at(3));
             kestrin::ui::PageStack *stack = page->compactStack();
             return eventually([&] { return stack->pushedCount() == 1; }) ? stack->topPage() : nullptr;
         }},
    };
    for (const Case &c : cases) {
        // Adds the case's name to failures from the loop body, helper calls included.
        SCOPED_TRACE(c.where);
        if (c.desktop) {
            openPage();
        } else {
            page = std::make_unique<ApprovalCentrePage>(
                *store, ApprovalCentreInputs{kestrin::ui::UserRole::finance, QStringLiteral("session"), false, std::nullopt,
                                             std::nullopt, std::nullopt},
                [] {}, true);
            page->resize(420, 860);
            page->show();
            ASSERT_TRUE(eventually([&] { return page->state().model()->currentBucketState().loadedOnce; }));
        }
        QWidget *view = c.open();
        ASSERT_NE(view, nullptr);
        kestrin::testing::expectShownAsPlainText(view);
        // The page's loads end against the server before the next case's page starts its own.
        ASSERT_TRUE(eventually([&] { return serverAnsweredAll(); }));
        page.reset();
    }
}
