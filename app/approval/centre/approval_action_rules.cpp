#include "app/approval/centre/approval_action_rules.h"

namespace kestrin::approval {

ApprovalActionTexts approvalActionTexts(ApprovalActionType type)
{
    switch (type) {
    case ApprovalActionType::approve:
        return {QStringLiteral("审批通过"), QStringLiteral("确认通过"), QStringLiteral("审批意见（选填）"),
                QStringLiteral("可填写审批意见"), QColor(0x2F, 0x5F, 0xA8), QStringLiteral(" 已审批通过，并已同步刷新列表与详情。")};
    case ApprovalActionType::reject:
        return {QStringLiteral("审批拒绝"), QStringLiteral("确认拒绝"), QStringLiteral("拒绝原因"),
                QStringLiteral("请填写拒绝原因"), QColor(0xC6, 0x28, 0x28), QStringLiteral(" 已拒绝，流程状态已更新。")};
    case ApprovalActionType::returnTo:
        return {QStringLiteral("审批退回"), QStringLiteral("确认退回"), QStringLiteral("退回说明"),
                QStringLiteral("请填写退回说明"), QColor(0xE6, 0x51, 0x00), QStringLiteral(" 已退回到指定节点，等待重新处理。")};
    case ApprovalActionType::revoke:
        return {QStringLiteral("撤回流程"), QStringLiteral("确认撤回"), std::nullopt, std::nullopt, QColor(0x7B, 0x1F, 0xA2),
                QStringLiteral(" 已撤回，相关待办已同步关闭。")};
    case ApprovalActionType::claim:
        return {QStringLiteral("签收任务"), QStringLiteral("确认签收"), std::nullopt, std::nullopt, QColor(0x2F, 0x5F, 0xA8),
                QStringLiteral(" 已签收，现在可以直接处理审批。")};
    case ApprovalActionType::urge:
        return {QStringLiteral("催办提醒"), QStringLiteral("发送催办"), std::nullopt, std::nullopt, QColor(0xE6, 0x51, 0x00),
                QStringLiteral(" 已发送催办提醒，当前流程仍保持审批中。")};
    case ApprovalActionType::markRead:
        return {QStringLiteral("标记已阅"), QStringLiteral("确认已阅"), std::nullopt, std::nullopt, QColor(0x2F, 0x5F, 0xA8),
                QStringLiteral(" 已标记为已阅。")};
    }
    return {approvalActionResultTitle(type), QString(), std::nullopt, std::nullopt, QColor(), QString()};
}

QString approvalActionResultTitle(ApprovalActionType type)
{
    switch (type) {
    case ApprovalActionType::approve:
        return QStringLiteral("审批通过");
    case ApprovalActionType::reject:
        return QStringLiteral("审批拒绝");
    case ApprovalActionType::returnTo:
        return QStringLiteral("审批退回");
    case ApprovalActionType::claim:
        return QStringLiteral("签收任务");
    case ApprovalActionType::urge:
        return QStringLiteral("催办提醒");
    case ApprovalActionType::revoke:
        return QStringLiteral("撤回流程");
    case ApprovalActionType::markRead:
        return QStringLiteral("标记已阅");
    }
    return QString();
}

QString approvalActionPrompt(ApprovalActionType type, const ApprovalTask &task)
{
    switch (type) {
    case ApprovalActionType::revoke:
        return QStringLiteral("撤回后当前待办会被关闭，可重新编辑并提交：") + task.flowTitle;
    case ApprovalActionType::claim:
        return QStringLiteral("签收后即可处理 ") + task.flowTitle + QStringLiteral("。");
    case ApprovalActionType::urge:
        return QStringLiteral("将向当前审批人发送一次催办提醒：") + task.flowTitle;
    case ApprovalActionType::markRead:
        return QStringLiteral("确认已查看该抄送审批：") + task.flowTitle;
    default:
        return task.flowTitle;
    }
}

QString approvalActionResultText(ApprovalActionType type, const QString &taskTitle)
{
    return taskTitle + approvalActionTexts(type).successSentence;
}

bool approvalActionTakesComment(ApprovalActionType type)
{
    return type == ApprovalActionType::approve || type == ApprovalActionType::reject || type == ApprovalActionType::returnTo;
}

std::variant<ApprovalActionInput, ApprovalInputProblem> checkApprovalActionInput(ApprovalActionType type, const QString &comment,
                                                                                const std::optional<QString> &nodeId)
{
    const QString reason = comment.trimmed();
    const bool hasNode = nodeId && !nodeId->isEmpty();
    if (type == ApprovalActionType::reject && reason.isEmpty())
        return ApprovalInputProblem::missingRejectReason;
    if (type == ApprovalActionType::returnTo && !hasNode)
        return ApprovalInputProblem::missingReturnNode;
    ApprovalActionInput input;
    if (approvalActionTakesComment(type) && !reason.isEmpty())
        input.comment = reason;
    if (type == ApprovalActionType::returnTo)
        input.targetNodeId = nodeId;
    return input;
}

bool isApprovalOperable(ApprovalBucket bucket, const ApprovalTask &task, const std::optional<ApprovalDetail> &detail)
{
    if (detail && detail->canOperate)
        return true;
    return bucket == ApprovalBucket::todo && task.actionable;
}

QList<ApprovalActionType> offeredApprovalActions(ApprovalBucket bucket, const ApprovalTask &task,
                                                 const std::optional<ApprovalDetail> &detail)
{
    QList<ApprovalActionType> actions;
    if (isApprovalOperable(bucket, task, detail)) {
        actions << ApprovalActionType::approve << ApprovalActionType::reject;
        if (task.returnable)
            actions << ApprovalActionType::returnTo;
    }
    if (bucket == ApprovalBucket::initiated && detail && detail->canRevoke)
        actions << ApprovalActionType::revoke;
    return actions;
}

ApprovalTask approvalTaskFromDetail(const ApprovalDetail &detail, qint64 instanceId, std::optional<qint64> taskId)
{
    const ApprovalPendingTask *matching = nullptr;
    if (taskId) {
        for (const ApprovalPendingTask &pending : detail.pendingTasks) {
            if (pending.taskId == *taskId) {
                matching = &pending;
                break;
            }
        }
    }
    ApprovalTask task;
    task.id = taskId.value_or(instanceId);
    task.flowInstId = instanceId;
    task.flowTitle = detail.title;
    task.flowDefName = detail.flowDefName;
    task.nodeId = detail.returnableNodes.isEmpty() ? QStringLiteral("notice-open") : detail.returnableNodes.first().nodeId;
    task.nodeName = detail.currentNodeName;
    task.initiatorName = detail.initiatorName;
    if (!detail.pendingTasks.isEmpty())
        task.assigneeName = detail.pendingTasks.first().assigneeName;
    task.status = detail.statusLabel;
    task.createTime = detail.startTime;
    task.actionable = detail.canOperate || matching;
    task.returnable = !detail.returnableNodes.isEmpty();
    task.revocable = detail.canRevoke;
    task.claimed = !matching || matching->assigneeName != QStringLiteral("-");
    return task;
}

}  // namespace kestrin::approval
