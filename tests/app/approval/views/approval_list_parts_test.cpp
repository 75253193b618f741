// The parts of the wide list on their own: the bucket bar's chips and badge, the table's count,
// stats, skeleton, rows and footer for each combination of the bucket state.
#include "app/approval/views/approval_bucket_bar.h"
#include "app/approval/views/approval_list_states.h"
#include "app/approval/views/approval_task_list_model.h"
#include "app/approval/views/approval_task_table.h"
#include "app/backend/login_test_support.h"

#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin::approval;

namespace {

// Shows a bucket bar and a task table as real widgets, pushes one state after another into each
// through setState, and checks what their child widgets then show. The bar test ends with clicks
// whose effect depends on the state its loop left behind. The table test changes one
// ApprovalBucketState step by step, so later checks also rest on fields set earlier; the tasks
// built here fill its rows with distinct ids and titles.
ApprovalTask listTask(qint64 id)
{
    ApprovalTask task;
    task.id = id;
    task.flowInstId = id + 1000;
    task.flowTitle = QStringLiteral("报销审批-第%1单").arg(id);
    task.flowDefName = QStringLiteral("报销审批");
    task.status = QStringLiteral("待审核");
    task.createTime = QDateTime(QDate(2026, 5, 1), QTime(8, 0));
    return task;
}

}  // namespace

TEST(ApprovalListParts, BucketBarBadgeAndSelection)
{
    kestrin::backend::testing::applyAppTheme();
    ApprovalBucketBar bar;
    bar.show();
    QSignalSpy selected(&bar, &ApprovalBucketBar::bucketSelected);
    struct Case
    {
        ApprovalBucket current;
        int count;
        bool badgeShown;
        QString badge;
    };
    for (const Case &row : QList<Case>{{ApprovalBucket::todo, 0, false, QString()},
                                       {ApprovalBucket::todo, 99, true, QStringLiteral("99")},
                                       {ApprovalBucket::cc, 100, true, QStringLiteral("99+")}}) {
        bar.setState(row.current, row.count);
        ApprovalBucketChip *todo = bar.chip(ApprovalBucket::todo);
        EXPECT_EQ(!todo->badge()->isHidden(), row.badgeShown) << row.count;
        EXPECT_EQ(todo->badge()->text(), row.badge) << row.count;
        for (ApprovalBucket other : {ApprovalBucket::done, ApprovalBucket::initiated, ApprovalBucket::cc})
            EXPECT_TRUE(bar.chip(other)->badge()->isHidden());
    }
    // The current chip does nothing; another one selects its bucket.
    QTest::mouseClick(bar.chip(ApprovalBucket::cc), Qt::LeftButton);
    EXPECT_TRUE(selected.isEmpty());
    QTest::mouseClick(bar.findChild<ApprovalBucketChip *>(QStringLiteral("desktop-approval-bucket-initiated")), Qt::LeftButton);
    // Stops here when no signal came, since the next check reads the spy's first entry.
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].value<ApprovalBucket>(), ApprovalBucket::initiated);
}

TEST(ApprovalListParts, TableBodyFollowsTheBucketState)
{
    kestrin::backend::testing::applyAppTheme();
    ApprovalTaskTable table;
    table.resize(1100, 700);
    table.show();
    auto *skeleton = table.findChild<QWidget *>(QStringLiteral("desktop-approval-table-skeleton"));
    auto *footer = table.findChild<ApprovalListFooter *>();
    auto *stats = table.findChild<QLabel *>(QStringLiteral("desktop-approval-inline-stats"));

    ApprovalBucketState state;
    state.loading = true;
    table.setState(ApprovalBucket::todo, state);
    EXPECT_EQ(table.countLabel()->text(), QStringLiteral("正在加载"));
    EXPECT_FALSE(skeleton->isHidden());
    EXPECT_TRUE(table.rowsView()->isHidden());
    EXPECT_TRUE(stats->isHidden());

    // Loading again with rows shown keeps the rows and the count; no skeleton.
    for (qint64 id = 1; id <= 20; ++id)
        state.visibleTasks.append(listTask(id));
    // loading is still true from the first step. With 20 rows present the table prefers them to
    // the skeleton, and the count names both the total of 57 and the 20 loaded.
    state.total = 57;
    state.hasMore = true;
    state.counts = {57, 3, 1, 0};
    table.setState(ApprovalBucket::todo, state);
    EXPECT_TRUE(skeleton->isHidden());
    EXPECT_FALSE(table.rowsView()->isHidden());
    EXPECT_EQ(table.model()->rowCount(), 20);
    EXPECT_EQ(table.countLabel()->text(), QStringLiteral("共 57 条 · 已加载 20 条"));
    // The view is as tall as its rows, 20 * 73 - 1 = 1459 pixels, well past the 700 given to the
    // table, so its height follows the row count and not the window.
    EXPECT_EQ(table.rowsView()->height(), 20 * 73 - 1);
    EXPECT_FALSE(stats->isHidden());
    EXPECT_TRUE(stats->text().contains(QStringLiteral("紧急 ")) && stats->text().contains(QStringLiteral("已超时 ")));
    EXPECT_FALSE(stats->text().contains(QStringLiteral("今日新增")));
    EXPECT_EQ(footer->text(), QStringLiteral("继续上滑查看后续审批"));

    // hasMore stays true, so this also shows that the loading text takes precedence over the hint
    // to scroll on.
    state.loadingMore = true;
    table.setState(ApprovalBucket::todo, state);
    EXPECT_EQ(footer->text(), QStringLiteral("加载更多审批中"));

    // The same stats on another list are not shown; no more pages and no footer.
    state.loading = state.loadingMore = state.hasMore = false;
    table.setState(ApprovalBucket::done, state);
    EXPECT_TRUE(stats->isHidden());
    EXPECT_TRUE(footer->text().isEmpty());
    EXPECT_EQ(table.model()->index(0).data(ApprovalTaskListModel::ActionTextRole).toString(), QStringLiteral("查看"));
}
