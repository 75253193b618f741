// The nodes still ahead of a running instance: a walk of its process graph from the current node
// through the branches whose conditions hold, and the projected timeline rows of those nodes.
#pragma once

#include "app/approval/approval_detail.h"
#include "app/approval/process/process_graph.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::approval {

// Ascending y, then ascending x; ties keep their order.
QList<ProcessGraphNode> sortNodesByPosition(QList<ProcessGraphNode> nodes);

// One step of the walk: the approval nodes at the nearest level reachable from the frontier
// through condition, copy and start nodes, sorted by position. Excluded approval nodes end their
// branch; every target is visited at most once.
QList<ProcessGraphNode> nextApprovalStep(const QStringList &frontier, const QHash<QString, ProcessGraphNode> &nodesById,
                                         const QHash<QString, QList<ProcessGraphEdge>> &edgesBySource,
                                         const Json &values, const QSet<QString> &excluded);

// The approval nodes ahead, in discovery order: the current node when it is an approval node not
// yet in the history, then the nodes of each step from it. Without a current node every approval
// node not in the history, by position.
QList<ProcessGraphNode> findUpcomingApprovalNodes(const std::optional<QString> &processJson, const Json &timelineRecords,
                                                  const std::optional<QString> &currentNodeId, const Json &values);

// The names of approvers or roles in a node config list (texts, or maps with a label or name).
QStringList approverNamesOf(const Json &value);
// Who a node's approver is by its config: "审批人：…", "审批角色：…", … or "审批规则：待系统分配".
QString approverRuleText(const Json &config);

// The rows of the current node (待处理) and of the approval nodes ahead (未开始).
QList<ApprovalTimelineEntry> projectedTimelineEntries(const std::optional<QString> &currentNodeId,
                                                      const QString &currentNodeName, const Json &timelineRecords,
                                                      const QList<ApprovalPendingTask> &pendingTasks,
                                                      const std::optional<QString> &processJson, const Json &values);

}  // namespace kestrin::approval
