#include "app/approval/approval_task_figures.h"

#include "app/ui/format/clock.h"

namespace kestrin::approval {

namespace {

qint64 wholeHoursBetween(const QDateTime &from, const QDateTime &to)
{
    return from.secsTo(to) / 3600;  // integer division truncates toward zero
}

QString resultOrStatusOf(const ApprovalTask &task)
{
    return task.handlingResult ? *task.handlingResult : task.status;
}

}  // namespace

ApprovalUrgency approvalUrgencyOf(const ApprovalTask &task)
{
    return approvalUrgencyOf(task, kestrin::ui::currentDateTime());
}

ApprovalUrgency approvalUrgencyOf(const ApprovalTask &task, const QDateTime &now)
{
    if (task.dueTime) {
        if (*task.dueTime < now)
            return ApprovalUrgency::overdue;
        if (wholeHoursBetween(now, *task.dueTime) <= 24)
            return ApprovalUrgency::urgent;
    }
    if (wholeHoursBetween(task.createTime, now) >= 24 && !task.completeTime)
        return ApprovalUrgency::urgent;
    return ApprovalUrgency::normal;
}

// The date the row shows: the time's own fields, never moved to another zone (a "Z" or offset
// time shows its UTC fields), against the local calendar date of now.
bool isCreatedToday(const ApprovalTask &task)
{
    return task.createTime.date() == kestrin::ui::currentDateTime().toLocalTime().date();
}

ApprovalCounts countApprovalTasks(const QList<ApprovalTask> &tasks)
{
    ApprovalCounts counts;
    counts.total = int(tasks.size());
    for (const ApprovalTask &task : tasks) {
        const ApprovalUrgency urgency = approvalUrgencyOf(task);
        if (urgency != ApprovalUrgency::normal)
            ++counts.urgent;
        if (urgency == ApprovalUrgency::overdue)
            ++counts.overdue;
        if (isCreatedToday(task))
            ++counts.todayNew;
    }
    return counts;
}

bool approvalFilterMatches(const ApprovalTask &task, ApprovalFilter filter)
{
    switch (filter) {
    case ApprovalFilter::all:
        return true;
    case ApprovalFilter::pendingClaim:
        return !task.claimed;
    case ApprovalFilter::urgent:
        return approvalUrgencyOf(task) == ApprovalUrgency::urgent;
    case ApprovalFilter::overdue:
        return approvalUrgencyOf(task) == ApprovalUrgency::overdue;
    case ApprovalFilter::approved:
        return resultOrStatusOf(task) == QStringLiteral("已通过");
    case ApprovalFilter::rejected:
        return resultOrStatusOf(task) == QStringLiteral("已拒绝");
    case ApprovalFilter::running:
        return task.status == QStringLiteral("审批中") || task.status == QStringLiteral("待审核")
            || task.status == QStringLiteral("待签收");
    case ApprovalFilter::unread:
        return task.status == QStringLiteral("待阅");
    case ApprovalFilter::read:
        return task.status == QStringLiteral("已阅");
    case ApprovalFilter::revoked:
        return task.status == QStringLiteral("已撤回");
    }
    return false;
}

QList<ApprovalFilter> approvalFiltersOf(ApprovalBucket bucket)
{
    using F = ApprovalFilter;
    switch (bucket) {
    case ApprovalBucket::todo:
        return {F::all, F::pendingClaim, F::urgent, F::overdue};
    case ApprovalBucket::done:
        return {F::all, F::approved, F::rejected};
    case ApprovalBucket::initiated:
        return {F::all, F::running, F::approved, F::rejected, F::revoked};
    case ApprovalBucket::cc:
        return {F::all, F::unread, F::read};
    }
    return {F::all};
}

}  // namespace kestrin::approval
