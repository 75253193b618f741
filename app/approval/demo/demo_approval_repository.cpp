#include "app/approval/demo/demo_approval_repository.h"

#include "app/approval/demo/demo_approval_data.h"
#include "app/backend/app_errors.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <QCoroTimer>

#include <chrono>

namespace kestrin::approval {

using namespace std::chrono_literals;
using kestrin::backend::StateError;

namespace {

// What an action writes into the instance's detail.
enum class DemoDetailStep { closing, intermediate, returning };

struct DemoDetailUpdate
{
    DemoDetailStep step;
    ApprovalTimelineEntry entry;
    QString currentNode;
    QString status;
    std::optional<QString> approver;  // intermediate step only
    std::optional<bool> canUrge;      // intermediate step only
};

void updateDemoDetail(DemoApprovalData &data, qint64 instanceId, const DemoDetailUpdate &update)
{
    auto found = data.details.find(instanceId);
    if (found == data.details.end())
        return;
    ApprovalDetail detail = *found;
    QList<ApprovalTimelineEntry> recorded;
    QList<ApprovalTimelineEntry> projected;
    for (const ApprovalTimelineEntry &entry : detail.timeline)
        (entry.isProjected ? projected : recorded).append(entry);
    setTextRow(detail.summary, QStringLiteral("当前状态"), update.status);
    detail.currentNodeName = update.currentNode;
    detail.statusLabel = update.status;
    const auto currentApprover = [&]() -> QString {
        for (const TextRow &row : detail.summary) {
            if (row.first == QStringLiteral("当前审批人"))
                return row.second;
        }
        return QStringLiteral("-");
    };
    switch (update.step) {
    case DemoDetailStep::closing:
        setTextRow(detail.summary, QStringLiteral("当前审批人"), QStringLiteral("-"));
        detail.timeline = recorded << update.entry;
        detail.pendingTasks.clear();
        detail.returnableNodes.clear();
        detail.canOperate = false;
        detail.canUrge = false;
        detail.canRevoke = false;
        break;
    case DemoDetailStep::intermediate:
        setTextRow(detail.summary, QStringLiteral("当前审批人"), update.approver.value_or(currentApprover()));
        detail.timeline = recorded << update.entry << projected;
        if (update.canUrge)
            detail.canUrge = *update.canUrge;
        break;
    case DemoDetailStep::returning:
        setTextRow(detail.summary, QStringLiteral("当前审批人"), currentApprover());
        detail.timeline = recorded << update.entry;
        break;
    }
    *found = detail;
}

ApprovalTask *findDemoRow(QList<ApprovalTask> &list, qint64 id)
{
    for (ApprovalTask &task : list) {
        if (task.id == id)
            return &task;
    }
    return nullptr;
}

ApprovalTask *firstRowOfInstance(QList<ApprovalTask> &list, qint64 instanceId)
{
    for (ApprovalTask &task : list) {
        if (task.flowInstId == instanceId)
            return &task;
    }
    return nullptr;
}

QString returnTargetName(const DemoApprovalData &data, qint64 instanceId, const std::optional<QString> &targetNodeId)
{
    const auto found = data.details.constFind(instanceId);
    if (found == data.details.constEnd())
        return QStringLiteral("发起节点");
    for (const ReturnableNode &node : found->returnableNodes) {
        if (targetNodeId && node.nodeId == *targetNodeId)
            return node.nodeName.isEmpty() ? QStringLiteral("发起节点") : node.nodeName;
    }
    throw StateError(QStringLiteral("No element"));
}

const char *actionWord(ApprovalActionType type)
{
    return kestrin::ui::enumValueName(type).data();
}

}  // namespace

bool matchesApprovalKeyword(const ApprovalTask &task, const QString &lowerKeyword)
{
    const auto has = [&](const QString &text) { return text.toLower().contains(lowerKeyword); };
    return has(task.flowTitle) || has(task.flowDefName) || has(task.initiatorName) || has(task.documentNumber.value_or(QString()))
        || has(task.summary.value_or(QString()));
}

void applyDemoApprovalAction(const ApprovalActionRequest &request)
{
    DemoApprovalData &data = demoApprovalData();
    const QDateTime now = kestrin::ui::currentDateTime();
    QList<ApprovalTask> *searched = &data.todo;
    if (request.type == ApprovalActionType::urge || request.type == ApprovalActionType::revoke)
        searched = &data.initiated;
    else if (request.type == ApprovalActionType::markRead)
        searched = &data.cc;
    ApprovalTask *found = findDemoRow(*searched, request.id);
    if (!found)
        return;
    const ApprovalTask row = *found;
    const auto node = [&](const QString &title, const QString &action, const QString &actor, const QString &comment,
                          QColor color) {
        return ApprovalTimelineEntry{QStringLiteral("%1-%2-%3").arg(QString::fromLatin1(actionWord(request.type)))
                                         .arg(row.id)
                                         .arg(now.toString(Qt::ISODateWithMs)),
                                     title,
                                     kestrin::ui::formatDateTimeMinutes(now),
                                     action,
                                     actor,
                                     comment,
                                     false,
                                     color};
    };
    const QString approverActor = QStringLiteral("审批人：") + row.assigneeName.value_or(QStringLiteral("当前用户"));
    const QString initiatorActor = QStringLiteral("发起人：") + row.initiatorName;

    switch (request.type) {
    case ApprovalActionType::claim:
        *found = copyApprovalTask(row, {.claimed = true, .status = QStringLiteral("待审核"), .claimTime = now});
        updateDemoDetail(data, row.flowInstId,
                         {DemoDetailStep::intermediate,
                          node(QStringLiteral("任务已签收"), QStringLiteral("签收"), approverActor,
                               QStringLiteral("已签收任务，开始处理审批。"), QColor(0x15, 0x65, 0xC0)),
                          row.nodeName, QStringLiteral("审批中"), row.assigneeName, std::nullopt});
        return;
    case ApprovalActionType::approve:
    case ApprovalActionType::reject: {
        const bool approved = request.type == ApprovalActionType::approve;
        const QString result = approved ? QStringLiteral("已通过") : QStringLiteral("已拒绝");
        const ApprovalTask done = copyApprovalTask(row, {.returnable = false,
                                                         .comment = request.comment,
                                                         .status = result,
                                                         .actionable = false,
                                                         .urgeable = false,
                                                         .completeTime = now,
                                                         .handlingResult = result});
        data.todo.removeIf([&](const ApprovalTask &task) { return task.id == row.id; });
        data.done.prepend(done);
        if (ApprovalTask *started = firstRowOfInstance(data.initiated, row.flowInstId))
            *started = copyApprovalTask(*started, {.status = result, .urgeable = false, .revocable = false,
                                                   .nodeName = row.nodeName, .completeTime = now});
        if (approved) {
            if (ApprovalTask *copy = firstRowOfInstance(data.cc, row.flowInstId))
                *copy = copyApprovalTask(*copy, {.status = QStringLiteral("已阅")});
        }
        updateDemoDetail(data, row.flowInstId,
                         {DemoDetailStep::closing,
                          approved ? node(QStringLiteral("审批通过"), QStringLiteral("通过"), approverActor,
                                          request.comment.value_or(QStringLiteral("已审批通过")), QColor(0x2E, 0x7D, 0x32))
                                   : node(QStringLiteral("审批拒绝"), QStringLiteral("拒绝"), approverActor,
                                          request.comment.value_or(QStringLiteral("审批未通过")), QColor(0xC6, 0x28, 0x28)),
                          approved ? QStringLiteral("流程已完成") : QStringLiteral("流程已终止"), result, std::nullopt,
                          std::nullopt});
        return;
    }
    case ApprovalActionType::returnTo: {
        const QString target = returnTargetName(data, row.flowInstId, request.targetNodeId);
        *found = copyApprovalTask(row, {.comment = request.comment, .nodeName = target});
        if (ApprovalTask *started = firstRowOfInstance(data.initiated, row.flowInstId))
            *started = copyApprovalTask(*started, {.status = QStringLiteral("已退回"), .urgeable = false, .revocable = false,
                                                   .nodeName = target, .completeTime = now});
        updateDemoDetail(data, row.flowInstId,
                         {DemoDetailStep::returning,
                          node(QStringLiteral("审批退回"), QStringLiteral("退回"), approverActor,
                               request.comment.value_or(QStringLiteral("已退回")) + QStringLiteral(" → ") + target,
                               QColor(0xE6, 0x51, 0x00)),
                          target, QStringLiteral("已退回"), std::nullopt, std::nullopt});
        return;
    }
    case ApprovalActionType::urge:
        *found = copyApprovalTask(row, {.urgeable = false});
        updateDemoDetail(data, row.flowInstId,
                         {DemoDetailStep::intermediate,
                          node(QStringLiteral("发起人已催办"), QStringLiteral("催办"), initiatorActor,
                               QStringLiteral("已向当前审批人发送催办提醒。"), QColor(0xE6, 0x51, 0x00)),
                          row.nodeName, QStringLiteral("审批中"), row.assigneeName, false});
        return;
    case ApprovalActionType::revoke:
        *found = copyApprovalTask(row, {.status = QStringLiteral("已撤回"), .urgeable = false, .revocable = false,
                                        .nodeName = QStringLiteral("流程已撤回"), .completeTime = now});
        data.todo.removeIf([&](const ApprovalTask &task) { return task.flowInstId == row.flowInstId; });
        if (ApprovalTask *copy = firstRowOfInstance(data.cc, row.flowInstId))
            *copy = copyApprovalTask(*copy, {.status = QStringLiteral("已撤回")});
        updateDemoDetail(data, row.flowInstId,
                         {DemoDetailStep::closing,
                          node(QStringLiteral("发起人撤回流程"), QStringLiteral("撤回"), initiatorActor,
                               QStringLiteral("流程已撤回，可修改后重新提交。"), QColor(0x8E, 0x24, 0xAA)),
                          QStringLiteral("流程已撤回"), QStringLiteral("已撤回"), std::nullopt, std::nullopt});
        return;
    case ApprovalActionType::markRead: {
        *found = copyApprovalTask(row, {.status = QStringLiteral("已阅")});
        const auto detail = data.details.constFind(row.flowInstId);
        std::optional<QString> approver;
        QString currentNode = row.nodeName;
        QString status = row.status;
        if (detail != data.details.constEnd()) {
            for (const TextRow &summaryRow : detail->summary) {
                if (summaryRow.first == QStringLiteral("当前审批人"))
                    approver = summaryRow.second;
            }
            if (!detail->currentNodeName.isEmpty())
                currentNode = detail->currentNodeName;
            if (!detail->statusLabel.isEmpty())
                status = detail->statusLabel;
        }
        updateDemoDetail(data, row.flowInstId,
                         {DemoDetailStep::intermediate,
                          node(QStringLiteral("抄送已阅"), QStringLiteral("已阅"), QStringLiteral("抄送人：当前用户"),
                               QStringLiteral("已查看该审批流转记录。"), QColor(0x2E, 0x7D, 0x32)),
                          currentNode, status, approver, std::nullopt});
        return;
    }
    }
}

DemoApprovalRepository::DemoApprovalRepository()
{
    seedDemoApprovalData();
}

QCoro::Task<ApprovalPage> DemoApprovalRepository::fetchApprovalPage(ApprovalBucket bucket, QString keyword, int pageNumber)
{
    co_await QCoro::sleepFor(140ms);
    const QString lowerKeyword = keyword.trimmed().toLower();
    QList<ApprovalTask> matching;
    for (const ApprovalTask &task : demoApprovalData().listOf(bucket)) {
        if (lowerKeyword.isEmpty() || matchesApprovalKeyword(task, lowerKeyword))
            matching.append(task);
    }
    const int start = pageNumber * kApprovalPageSize;
    ApprovalPage page;
    if (start < matching.size())
        page.tasks = matching.mid(start, kApprovalPageSize);
    page.counts = demoApprovalCounts();
    page.total = int(matching.size());
    page.pageNumber = pageNumber;
    page.hasMore = start + page.tasks.size() < matching.size();
    co_return page;
}

QCoro::Task<ApprovalCounts> DemoApprovalRepository::fetchTodoCounts(QString, QList<ApprovalTask>, ApprovalReadSuperseded)
{
    co_await QCoro::sleepFor(40ms);
    co_return demoApprovalCounts();
}

QCoro::Task<ApprovalDetail> DemoApprovalRepository::fetchApprovalDetail(qint64 instanceId)
{
    co_await QCoro::sleepFor(120ms);
    const auto &details = demoApprovalData().details;
    const auto found = details.constFind(instanceId);
    if (found == details.constEnd())
        throw StateError(QStringLiteral("审批实例不存在: ") + QString::number(instanceId));
    co_return *found;
}

QCoro::Task<> DemoApprovalRepository::performApprovalAction(ApprovalActionRequest request, QPointer<const QObject>)
{
    co_await QCoro::sleepFor(220ms);
    applyDemoApprovalAction(request);
}

}  // namespace kestrin::approval
