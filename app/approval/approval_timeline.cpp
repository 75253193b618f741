#include "app/approval/approval_timeline.h"

#include "app/approval/approval_detail_rows.h"
#include "app/approval/process/upcoming_approval_nodes.h"

namespace kestrin::approval {

using kestrin::backend::asJsonList;
using kestrin::backend::asJsonMap;

QString timelineActionLabel(const Json &action)
{
    static const std::pair<const char *, const char *> labels[] = {
        {"SUBMIT", "提交"}, {"APPROVE", "通过"}, {"REJECT", "拒绝"}, {"RETURN", "退回"},   {"DELEGATE", "转办"},
        {"ADD_SIGN", "加签"}, {"COMMENT", "评论"}, {"REVOKE", "撤回"}, {"CANCEL", "取消"},
    };
    const QString text = statusSourceText(action).value_or(textOrDefault(action, QStringLiteral("处理")));
    const QString upper = text.toUpper();
    for (const auto &[code, label] : labels) {
        if (upper == QLatin1String(code))
            return QString::fromUtf8(label);
    }
    return text;
}

QColor timelineActionColor(const QString &actionLabel)
{
    if (actionLabel == QStringLiteral("通过"))
        return QColor(0x2E, 0x7D, 0x32);
    if (actionLabel == QStringLiteral("拒绝"))
        return QColor(0xC6, 0x28, 0x28);
    if (actionLabel == QStringLiteral("退回") || actionLabel == QStringLiteral("转办") || actionLabel == QStringLiteral("加签"))
        return QColor(0xE6, 0x51, 0x00);
    if (actionLabel == QStringLiteral("撤回") || actionLabel == QStringLiteral("取消"))
        return QColor(0x7B, 0x1F, 0xA2);
    return QColor(0x19, 0x76, 0xD2);
}

ApprovalTimelineEntry parseTimelineEntry(const Json &recordValue)
{
    const Json record = asJsonMap(recordValue);
    const QString action = timelineActionLabel(jsonAt(record, "action"));
    ApprovalTimelineEntry entry;
    entry.id = firstTextOf(record, {"id", "taskId", "nodeId"}).value_or(action);
    const bool isStart = textOrDefault(jsonAt(record, "nodeId")) == QLatin1String("start")
        || textOrDefault(jsonAt(record, "nodeName")).contains(QStringLiteral("开始"));
    entry.title = isStart ? QStringLiteral("提交申请") : textOrDefault(jsonAt(record, "nodeName"), action);
    entry.timeText = dateTimeMinutesOrDash(parseTaskTime(jsonAt(record, "createTime")));
    entry.actionLabel = action;
    entry.actorText = QStringLiteral("处理人：") + textOrDefault(jsonAt(record, "operatorName"), QStringLiteral("-"));
    entry.comment = textOrDefault(jsonAt(record, "comment"), action);
    entry.isProjected = false;
    entry.accentColor = timelineActionColor(action);
    return entry;
}

QList<ApprovalTimelineEntry> buildApprovalTimeline(const Json &document, const QList<ApprovalPendingTask> &pendingTasks,
                                                   const QString &statusLabel)
{
    const Json records = asJsonList(jsonAt(document, "timeline"));
    QList<ApprovalTimelineEntry> timeline;
    for (const Json &record : records)
        timeline.append(parseTimelineEntry(record));
    if (statusLabel != QStringLiteral("审批中"))
        return timeline;

    Json values = asJsonMap(jsonAt(document, "formData"));
    const Json variables = asJsonMap(jsonAt(document, "variables"));
    for (const auto &[key, value] : variables.items())
        values[key] = value;
    timeline.append(projectedTimelineEntries(nonEmptyText(jsonAt(document, "currentNodeId")),
                                             textOrDefault(jsonAt(document, "currentNodeName"), QStringLiteral("-")),
                                             records, pendingTasks, nonEmptyText(jsonAt(document, "processJson")),
                                             values));
    return timeline;
}

}  // namespace kestrin::approval
