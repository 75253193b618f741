// Urgency, the to-do figures and the list filters on loaded items.
#include "app/approval/approval_task_figures.h"

#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"
#include "approval_test_support.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;

namespace {

const QDateTime kFiguresNow(QDate(2026, 5, 6), QTime(12, 0));

ApprovalTask taskAt(qint64 createdMinutesAgo, std::optional<qint64> dueMinutesAhead = std::nullopt, bool completed = false)
{
    ApprovalTask task;
    task.createTime = kFiguresNow.addSecs(-createdMinutesAgo * 60);
    if (dueMinutesAhead)
        task.dueTime = kFiguresNow.addSecs(*dueMinutesAhead * 60);
    if (completed)
        task.completeTime = kFiguresNow;
    return task;
}

}  // namespace

TEST(ApprovalTaskFigures, UrgencyByDueTimeAndAge)
{
    kestrin::ui::ClockOverride clock(kFiguresNow);
    const struct
    {
        ApprovalTask task;
        ApprovalUrgency urgency;
        const char *why;
    } cases[] = {
        {taskAt(60, -1), ApprovalUrgency::overdue, "due a minute ago"},
        {taskAt(60, 24 * 60 + 59), ApprovalUrgency::urgent, "due in 24 h 59 min"},
        {taskAt(60, 25 * 60), ApprovalUrgency::normal, "due in 25 h"},
        {taskAt(24 * 60, 25 * 60), ApprovalUrgency::urgent, "due in 25 h, created 24 h ago"},
        {taskAt(24 * 60, 25 * 60, true), ApprovalUrgency::normal, "created 24 h ago but completed"},
        {taskAt(23 * 60 + 59), ApprovalUrgency::normal, "created 23 h 59 min ago"},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(approvalUrgencyOf(entry.task), entry.urgency) << entry.why;
}

TEST(ApprovalTaskFigures, CountsAndTheUrgentFilterDifferOnOverdueItems)
{
    kestrin::ui::ClockOverride clock(kFiguresNow);
    const QList<ApprovalTask> tasks{taskAt(60, -5), taskAt(60, 60), taskAt(13 * 60), taskAt(30)};
    EXPECT_EQ(countApprovalTasks(tasks), (ApprovalCounts{4, 2, 1, 3}));  // 13 h ago was yesterday
    EXPECT_FALSE(approvalFilterMatches(tasks[0], ApprovalFilter::urgent));
    EXPECT_TRUE(approvalFilterMatches(tasks[0], ApprovalFilter::overdue));
    EXPECT_TRUE(approvalFilterMatches(tasks[1], ApprovalFilter::urgent));
}

TEST(ApprovalTaskFigures, FiltersCompareWholeTexts)
{
    ApprovalTask done;
    done.status = QStringLiteral("审批中");
    done.handlingResult = QStringLiteral("已通过");
    EXPECT_TRUE(approvalFilterMatches(done, ApprovalFilter::approved));  // the handling wins over the status
    EXPECT_TRUE(approvalFilterMatches(done, ApprovalFilter::running));
    ApprovalTask copy;
    copy.status = QStringLiteral("已阅 ");
    EXPECT_FALSE(approvalFilterMatches(copy, ApprovalFilter::read));
    EXPECT_EQ(approvalFiltersOf(ApprovalBucket::initiated),
              (QList<ApprovalFilter>{ApprovalFilter::all, ApprovalFilter::running, ApprovalFilter::approved,
                                     ApprovalFilter::rejected, ApprovalFilter::revoked}));
}

// In a zone eight hours from UTC a "Z" time near midnight falls on another local day.
TEST(ApprovalTaskFigures, TodayIsTheDateTheRowShows)
{
    const kestrin::approval::testing::ScopedTimeZone shanghai("Asia/Shanghai");
    kestrin::ui::ClockOverride clock(QDateTime(QDate(2026, 12, 17), QTime(7, 0), Qt::LocalTime));
    const struct
    {
        const char *createTime;
        bool today;
    } cases[] = {
        {"2026-12-17T06:00:00+08:00", false},  // shown as 2026-12-16 22:00
        {"2026-12-16T23:30:00Z", false},
        {"2026-12-17T00:10:00Z", true},
        {"2026-12-17T00:05:00", true},
        {"2026-12-16T23:59:00", false},
    };
    QList<ApprovalTask> tasks;
    for (const auto &c : cases) {
        ApprovalTask task;
        task.createTime = *parseTaskTime(Json(c.createTime));
        const bool shownToday = kestrin::ui::formatDateTimeMinutes(task.createTime).startsWith(QStringLiteral("2026-12-17"));
        EXPECT_EQ(shownToday, c.today) << c.createTime;
        EXPECT_EQ(isCreatedToday(task), c.today) << c.createTime;
        tasks.append(task);
    }
    EXPECT_EQ(countApprovalTasks(tasks).todayNew, 2);
}
