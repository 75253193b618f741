#include "app/approval/approval_task.h"

#include "app/approval/approval_task_rules.h"
#include "app/ui/format/clock.h"

namespace kestrin::approval {

namespace {

template <typename T>
void replaceIfGiven(T &field, const std::optional<T> &replacement)
{
    if (replacement)
        field = *replacement;
}

}  // namespace

ApprovalTask copyApprovalTask(const ApprovalTask &task, const ApprovalTaskChanges &changes)
{
    ApprovalTask copy = task;
    replaceIfGiven(copy.displayTitle, changes.displayTitle);
    replaceIfGiven(copy.returnable, changes.returnable);
    replaceIfGiven(copy.claimed, changes.claimed);
    replaceIfGiven(copy.comment, changes.comment);
    replaceIfGiven(copy.status, changes.status);
    replaceIfGiven(copy.actionable, changes.actionable);
    replaceIfGiven(copy.urgeable, changes.urgeable);
    replaceIfGiven(copy.revocable, changes.revocable);
    replaceIfGiven(copy.nodeName, changes.nodeName);
    replaceIfGiven(copy.completeTime, changes.completeTime);
    replaceIfGiven(copy.claimTime, changes.claimTime);
    replaceIfGiven(copy.handlingResult, changes.handlingResult);
    return copy;
}

ApprovalTask normalizeApprovalTask(const Json &record, bool returnableAllowed)
{
    ApprovalTask task;
    task.id = parseIdOrZero(jsonAt(record, "id"));
    task.flowInstId = parseIdOrZero(jsonAt(record, "flowInstId"));
    task.flowTitle = textOrDefault(jsonAt(record, "flowTitle"), QStringLiteral("流程审批"));
    task.flowDefName = textOrDefault(jsonAt(record, "flowDefName"), QStringLiteral("流程审批"));
    task.nodeId = textOrDefault(jsonAt(record, "nodeId"));
    task.nodeName = textOrDefault(jsonAt(record, "nodeName"), QStringLiteral("-"));
    task.initiatorName = textOrDefault(jsonAt(record, "initiatorName"), QStringLiteral("-"));
    task.assigneeName = nonEmptyText(jsonAt(record, "assigneeName"));
    task.assigneeId = parseOptionalId(jsonAt(record, "assigneeId"));
    task.status = approvalStatusLabel(jsonAt(record, "status"), jsonAt(record, "claimTime"),
                                      taskTypeCode(jsonAt(record, "taskType")));
    const std::optional<QDateTime> createTime = parseTaskTime(jsonAt(record, "createTime"));
    task.createTime = createTime ? *createTime : kestrin::ui::currentDateTime();  // "now" only when missing
    task.dueTime = parseTaskTime(jsonAt(record, "dueTime"));
    task.completeTime = parseTaskTime(jsonAt(record, "completeTime"));
    task.claimTime = parseTaskTime(jsonAt(record, "claimTime"));
    task.comment = normalizeCommentTimestamps(nonEmptyText(jsonAt(record, "comment")));
    task.summary = task.comment;
    task.documentNumber = documentNumberOf(task.flowTitle);
    task.displayTitle = displayTitleOf(task.documentNumber, task.flowDefName, task.flowTitle);
    task.actionable = task.status == QStringLiteral("待审核") || task.status == QStringLiteral("待签收");
    task.isCc = isCcTask(record);
    task.returnable = returnableAllowed && !task.isCc;
    task.claimed = jsonAt(record, "claimTime").is_null() ? task.status != QStringLiteral("待签收") : true;
    return task;
}

}  // namespace kestrin::approval
