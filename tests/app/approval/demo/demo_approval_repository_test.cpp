// The demonstration approvals: seeding, paging and search, details and the action state machine.
#include "app/approval/approval_task_figures.h"
#include "app/approval/demo/demo_approval_data.h"
#include "app/approval/demo/demo_approval_repository.h"
#include "app/backend/app_errors.h"
#include "app/ui/format/clock.h"
#include "fakes/wait_for_task.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::fakes::waitForTask;

namespace {

class DemoApprovalTest : public ::testing::Test
{
protected:
    // 10:00 local time, so that every "−3 h" sample falls on the same day.
    kestrin::ui::ClockOverride clock{QDateTime(QDate(2026, 5, 6), QTime(10, 0))};
    DemoApprovalRepository repository;  // seeds on the pinned clock

    DemoApprovalTest() { resetDemoApprovalData(); seedDemoApprovalData(); }
    ~DemoApprovalTest() override { resetDemoApprovalData(); }

    static QList<qint64> idsOf(const QList<ApprovalTask> &tasks)
    {
        QList<qint64> ids;
        for (const ApprovalTask &task : tasks)
            ids.append(task.id);
        return ids;
    }
    static ApprovalTask rowOf(ApprovalBucket bucket, qint64 id)
    {
        for (const ApprovalTask &task : demoApprovalData().listOf(bucket)) {
            if (task.id == id)
                return task;
        }
        ADD_FAILURE() << "no row " << id;
        return {};
    }
    static void act(qint64 id, ApprovalActionType type, std::optional<QString> comment = std::nullopt,
                    std::optional<QString> target = std::nullopt)
    {
        applyDemoApprovalAction({id, type, std::move(comment), std::move(target)});
    }
};

}  // namespace

TEST_F(DemoApprovalTest, SeedsOnceAndTheFiltersSeeTheSamples)
{
    seedDemoApprovalData();
    EXPECT_EQ(idsOf(demoApprovalData().todo), (QList<qint64>{101, 102, 103}));
    EXPECT_EQ(demoApprovalData().details.size(), 5);
    EXPECT_EQ(demoApprovalData().todo[0].flowTitle, QStringLiteral("申请人甲 · 差旅费报销"));

    QList<qint64> overdue, pendingClaim;
    for (const ApprovalTask &task : demoApprovalData().todo) {
        if (approvalFilterMatches(task, ApprovalFilter::overdue))
            overdue.append(task.id);
        if (approvalFilterMatches(task, ApprovalFilter::pendingClaim))
            pendingClaim.append(task.id);
    }
    EXPECT_EQ(overdue, QList<qint64>{102});
    EXPECT_EQ(pendingClaim, QList<qint64>{103});
    EXPECT_EQ(demoApprovalCounts(), (ApprovalCounts{3, 3, 1, 1}));  // 102 and 103 arrived yesterday
}

TEST_F(DemoApprovalTest, PagesFilterByKeywordAndKeepTheTodoCounts)
{
    auto pending = repository.fetchApprovalPage(ApprovalBucket::cc, QString(), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(pending.isReady());  // it answers later, as a server would
    const ApprovalPage all = waitForTask(std::move(pending));
    EXPECT_EQ(all.total, 2);
    EXPECT_FALSE(all.hasMore);

    const ApprovalPage none = waitForTask(repository.fetchApprovalPage(ApprovalBucket::cc, QStringLiteral("没有这个"), 0));
    EXPECT_TRUE(none.tasks.isEmpty());
    EXPECT_EQ(none.total, 0);
    EXPECT_EQ(none.counts, demoApprovalCounts());

    const ApprovalPage byNumber = waitForTask(repository.fetchApprovalPage(ApprovalBucket::todo, QStringLiteral(" sq005002 "), 0));
    EXPECT_EQ(idsOf(byNumber.tasks), QList<qint64>{102});
    EXPECT_TRUE(waitForTask(repository.fetchApprovalPage(ApprovalBucket::todo, QString(), 1)).tasks.isEmpty());
}

TEST_F(DemoApprovalTest, DetailOfAnUnknownInstanceFails)
{
    EXPECT_EQ(waitForTask(repository.fetchApprovalDetail(5002)).title, QStringLiteral("供应商A · 付款申请"));
    try {
        kestrin::fakes::finishTask(repository.fetchApprovalDetail(77));
        FAIL() << "expected a failure";
    } catch (const kestrin::backend::StateError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("审批实例不存在: 77"));
    }
}

TEST_F(DemoApprovalTest, ApproveMovesTheRowAndClosesTheInstance)
{
    act(101, ApprovalActionType::approve);
    EXPECT_EQ(idsOf(demoApprovalData().todo), (QList<qint64>{102, 103}));
    EXPECT_EQ(idsOf(demoApprovalData().done), (QList<qint64>{101, 201, 202}));
    EXPECT_EQ(rowOf(ApprovalBucket::done, 101).handlingResult, QStringLiteral("已通过"));
    EXPECT_EQ(rowOf(ApprovalBucket::initiated, 301).status, QStringLiteral("已通过"));
    EXPECT_EQ(rowOf(ApprovalBucket::cc, 401).status, QStringLiteral("待阅"));  // another instance
    const ApprovalDetail detail = demoApprovalData().details.value(5001);
    ASSERT_FALSE(detail.timeline.isEmpty());
    EXPECT_EQ(detail.timeline.last().title, QStringLiteral("审批通过"));
    EXPECT_EQ(detail.timeline.last().comment, QStringLiteral("已审批通过"));
    for (const ApprovalTimelineEntry &entry : detail.timeline)
        EXPECT_FALSE(entry.isProjected);
    EXPECT_EQ(detail.statusLabel, QStringLiteral("已通过"));
    EXPECT_EQ(detail.currentNodeName, QStringLiteral("流程已完成"));
    EXPECT_TRUE(detail.pendingTasks.isEmpty());
    EXPECT_FALSE(detail.canOperate);
}

TEST_F(DemoApprovalTest, ApproveMarksTheCopyReadAndRejectLeavesIt)
{
    act(103, ApprovalActionType::reject, QStringLiteral("条款不清"));
    EXPECT_EQ(rowOf(ApprovalBucket::cc, 401).status, QStringLiteral("待阅"));
    EXPECT_EQ(rowOf(ApprovalBucket::done, 103).comment, QStringLiteral("条款不清"));
    EXPECT_EQ(demoApprovalData().details.value(5003).timeline.last().comment, QStringLiteral("条款不清"));

    resetDemoApprovalData();
    act(103, ApprovalActionType::approve);
    EXPECT_EQ(rowOf(ApprovalBucket::cc, 401).status, QStringLiteral("已阅"));
}

TEST_F(DemoApprovalTest, ReturnKeepsTheRowAtTheTargetNodeAndRefusesAnUnlistedTarget)
{
    act(101, ApprovalActionType::returnTo, std::nullopt, QStringLiteral("dept-manager"));
    EXPECT_EQ(rowOf(ApprovalBucket::todo, 101).nodeName, QStringLiteral("部门经理审批"));
    EXPECT_EQ(rowOf(ApprovalBucket::initiated, 301).status, QStringLiteral("已退回"));
    const ApprovalDetail detail = demoApprovalData().details.value(5001);
    EXPECT_EQ(detail.timeline.last().comment, QStringLiteral("已退回 → 部门经理审批"));
    EXPECT_FALSE(detail.returnableNodes.isEmpty());

    try {
        act(102, ApprovalActionType::returnTo, std::nullopt, QStringLiteral("nowhere"));
        FAIL() << "expected a failure";
    } catch (const kestrin::backend::StateError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("No element"));
    }
    EXPECT_EQ(rowOf(ApprovalBucket::todo, 102).nodeName, QStringLiteral("总经理审批"));
}

TEST_F(DemoApprovalTest, RevokeClosesEveryTodoRowOfTheInstanceAndUrgeAppendsEachTime)
{
    demoApprovalData().todo.append(demoApprovalData().todo[0]);
    act(301, ApprovalActionType::urge);
    act(301, ApprovalActionType::urge);
    EXPECT_FALSE(rowOf(ApprovalBucket::initiated, 301).urgeable);
    int urges = 0;
    for (const ApprovalTimelineEntry &entry : demoApprovalData().details.value(5001).timeline)
        urges += entry.title == QStringLiteral("发起人已催办");
    EXPECT_EQ(urges, 2);

    act(301, ApprovalActionType::revoke);
    EXPECT_EQ(idsOf(demoApprovalData().todo), (QList<qint64>{102, 103}));
    EXPECT_EQ(rowOf(ApprovalBucket::initiated, 301).status, QStringLiteral("已撤回"));
}

TEST_F(DemoApprovalTest, ClaimAndMarkReadChangeTheirRows)
{
    act(103, ApprovalActionType::claim);
    const ApprovalTask claimed = rowOf(ApprovalBucket::todo, 103);
    EXPECT_TRUE(claimed.claimed);
    EXPECT_EQ(claimed.status, QStringLiteral("待审核"));
    EXPECT_EQ(claimed.claimTime, kestrin::ui::currentDateTime());
    const ApprovalDetail contract = demoApprovalData().details.value(5003);
    EXPECT_TRUE(contract.timeline.last().isProjected);  // the new node sits before the nodes ahead
    EXPECT_EQ(contract.timeline[contract.timeline.size() - 2].title, QStringLiteral("任务已签收"));

    act(401, ApprovalActionType::markRead);
    EXPECT_EQ(rowOf(ApprovalBucket::cc, 401).status, QStringLiteral("已阅"));
}

TEST_F(DemoApprovalTest, AnActionOnAnUnknownIdWaitsAndChangesNothing)
{
    const auto before = demoApprovalData().todo;
    auto pending = repository.performApprovalAction({999, ApprovalActionType::approve, std::nullopt, std::nullopt}, {});
    QCoreApplication::processEvents();
    EXPECT_FALSE(pending.isReady());  // it answers later, as a server would
    waitForTask(std::move(pending));
    EXPECT_EQ(demoApprovalData().todo, before);
}
