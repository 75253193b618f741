#include "app/approval/process/upcoming_approval_nodes.h"

#include "app/approval/process/condition_rules.h"

#include <algorithm>

namespace kestrin::approval {

namespace {

const QString kApprovalKind = QStringLiteral("approval");

bool continuesThrough(const QString &kind)
{
    return kind == QLatin1String("condition") || kind == QLatin1String("cc") || kind == QLatin1String("start");
}

QSet<QString> visitedNodeIds(const Json &timelineRecords)
{
    QSet<QString> visited;
    for (const Json &record : kestrin::backend::asJsonList(timelineRecords)) {
        if (const auto id = nonEmptyText(jsonAt(kestrin::backend::asJsonMap(record), "nodeId")))
            visited.insert(*id);
    }
    return visited;
}

QString pendingAssigneesText(const QList<ApprovalPendingTask> &pendingTasks)
{
    QStringList names;
    for (const ApprovalPendingTask &task : pendingTasks) {
        const QString name = task.assigneeName.trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names.join(QStringLiteral("、"));
}

}  // namespace

QList<ProcessGraphNode> sortNodesByPosition(QList<ProcessGraphNode> nodes)
{
    std::stable_sort(nodes.begin(), nodes.end(), [](const ProcessGraphNode &a, const ProcessGraphNode &b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return nodes;
}

QList<ProcessGraphNode> nextApprovalStep(const QStringList &frontier, const QHash<QString, ProcessGraphNode> &nodesById,
                                         const QHash<QString, QList<ProcessGraphEdge>> &edgesBySource,
                                         const Json &values, const QSet<QString> &excluded)
{
    QSet<QString> seen;
    QStringList queue = frontier;
    QList<ProcessGraphNode> found;
    while (!queue.isEmpty() && found.isEmpty()) {
        QStringList nextQueue;
        for (const QString &id : queue) {
            const auto node = nodesById.constFind(id);
            QList<ProcessGraphEdge> edges = node == nodesById.constEnd() ? QList<ProcessGraphEdge>() : edgesBySource.value(id);
            if (node != nodesById.constEnd() && node->kind == QLatin1String("condition"))
                edges = selectConditionEdges(edges, values);
            for (const ProcessGraphEdge &edge : edges) {
                if (edge.target.isEmpty() || seen.contains(edge.target))
                    continue;
                seen.insert(edge.target);
                const auto target = nodesById.constFind(edge.target);
                if (target == nodesById.constEnd())
                    continue;
                if (target->kind == kApprovalKind) {
                    if (!excluded.contains(target->id))
                        found.append(*target);
                } else if (continuesThrough(target->kind)) {
                    nextQueue.append(target->id);
                }
            }
        }
        queue = nextQueue;
    }
    return sortNodesByPosition(found);
}

QList<ProcessGraphNode> findUpcomingApprovalNodes(const std::optional<QString> &processJson, const Json &timelineRecords,
                                                  const std::optional<QString> &currentNodeId, const Json &values)
{
    const ApprovalProcessGraph graph = parseProcessGraph(processJson);
    if (graph.nodes.isEmpty())
        return {};
    QHash<QString, ProcessGraphNode> nodesById;
    for (const ProcessGraphNode &node : graph.nodes)
        nodesById.insert(node.id, node);
    QHash<QString, QList<ProcessGraphEdge>> edgesBySource;
    for (const ProcessGraphEdge &edge : graph.edges)
        edgesBySource[edge.source].append(edge);
    const QSet<QString> visited = visitedNodeIds(timelineRecords);

    if (!currentNodeId) {
        QList<ProcessGraphNode> pending;
        for (const ProcessGraphNode &node : graph.nodes) {
            if (node.kind == kApprovalKind && !visited.contains(node.id))
                pending.append(node);
        }
        return sortNodesByPosition(pending);
    }

    QList<ProcessGraphNode> result;
    QSet<QString> added;
    const auto current = nodesById.constFind(*currentNodeId);
    if (current != nodesById.constEnd() && current->kind == kApprovalKind && !visited.contains(current->id)) {
        result.append(*current);
        added.insert(current->id);
    }
    QStringList frontier{*currentNodeId};
    while (true) {
        const QList<ProcessGraphNode> step = nextApprovalStep(frontier, nodesById, edgesBySource, values, visited + added);
        if (step.isEmpty())
            break;
        frontier.clear();
        for (const ProcessGraphNode &node : step) {
            if (!added.contains(node.id)) {
                result.append(node);
                added.insert(node.id);
            }
            frontier.append(node.id);
        }
    }
    return result;
}

QStringList approverNamesOf(const Json &value)
{
    QStringList names;
    if (!value.is_array())
        return names;
    for (const Json &element : value) {
        const QString name = element.is_string()
            ? kestrin::backend::fromJsonString(element.get<std::string>()).trimmed()
            : firstTextOf(kestrin::backend::asJsonMap(element), {"label", "name", "realName", "username"}).value_or(QString());
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QString approverRuleText(const Json &config)
{
    const QString type = textOrDefault(jsonAt(config, "approverType"));
    if (type == QLatin1String("SPECIFIED_USER")) {
        if (const QStringList names = approverNamesOf(jsonAt(config, "approverUsers")); !names.isEmpty())
            return QStringLiteral("审批人：") + names.join(QStringLiteral("、"));
    } else if (type == QLatin1String("ROLE") || type == QLatin1String("DEPT_ROLE")) {
        if (const QStringList names = approverNamesOf(jsonAt(config, "approverRoles")); !names.isEmpty())
            return QStringLiteral("审批角色：") + names.join(QStringLiteral("、"));
    } else if (type == QLatin1String("DEPT_LEADER")) {
        return QStringLiteral("审批人：部门主管");
    } else if (type == QLatin1String("FORM_FIELD")) {
        if (const auto field = nonEmptyText(jsonAt(config, "fieldName")))
            return QStringLiteral("审批人来自字段：") + *field;
    } else if (type == QLatin1String("INITIATOR_SELF")) {
        return QStringLiteral("审批人：发起人自选");
    }
    return QStringLiteral("审批规则：待系统分配");
}

QList<ApprovalTimelineEntry> projectedTimelineEntries(const std::optional<QString> &currentNodeId,
                                                      const QString &currentNodeName, const Json &timelineRecords,
                                                      const QList<ApprovalPendingTask> &pendingTasks,
                                                      const std::optional<QString> &processJson, const Json &values)
{
    QList<ProcessGraphNode> nodes = findUpcomingApprovalNodes(processJson, timelineRecords, currentNodeId, values);
    if (nodes.isEmpty() && !currentNodeId)
        return {};
    const QString assignees = pendingAssigneesText(pendingTasks);
    if (nodes.isEmpty())
        nodes.append(ProcessGraphNode{*currentNodeId, kApprovalKind, currentNodeName, 0, 0, Json::object()});

    QList<ApprovalTimelineEntry> rows;
    for (const ProcessGraphNode &node : nodes) {
        ApprovalTimelineEntry row;
        row.id = QStringLiteral("node-") + node.id;
        row.title = node.name;
        row.isProjected = true;
        if (currentNodeId && node.id == *currentNodeId) {
            row.actionLabel = QStringLiteral("待处理");
            row.actorText = QStringLiteral("当前审批人：") + (assignees.isEmpty() ? approverRuleText(node.config) : assignees);
            row.comment = QStringLiteral("当前节点待处理");
            row.accentColor = QColor(0xE6, 0x51, 0x00);
        } else {
            row.timeText = QStringLiteral("待开始");
            row.actionLabel = QStringLiteral("未开始");
            row.actorText = approverRuleText(node.config);
            row.accentColor = QColor(0x98, 0xA2, 0xB3);
        }
        rows.append(row);
    }
    return rows;
}

}  // namespace kestrin::approval
