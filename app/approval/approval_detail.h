// An approval instance's detail as every detail view shows it: status, summary rows, labelled
// form values, the timeline with the nodes still ahead, the open tasks, the nodes it may be
// returned to, the action flags and the card of its business document. A value built whole.
#pragma once

#include "app/approval/card/business_card.h"
#include "app/approval/text_rows.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kestrin::approval {

struct ApprovalPendingTask
{
    qint64 taskId = 0;
    QString nodeName;
    QString assigneeName;
    QString createdAtText;

    bool operator==(const ApprovalPendingTask &) const = default;
};

// A node the instance may be returned to, with who last handled it.
struct ReturnableNode
{
    QString nodeId;
    QString nodeName;
    QString nodeType;
    QString operatorName;

    bool operator==(const ReturnableNode &) const = default;
};

// One row of the process timeline: a recorded step, or a node still ahead (isProjected).
struct ApprovalTimelineEntry
{
    QString id;
    QString title;
    QString timeText;
    QString actionLabel;
    QString actorText;
    QString comment;
    bool isProjected = false;
    QColor accentColor;

    bool operator==(const ApprovalTimelineEntry &) const = default;
};

struct ApprovalDetail
{
    qint64 id = 0;
    QString title;
    QString statusLabel;
    QString flowDefName;
    QString initiatorName;
    QString initiatorDeptName;
    QString currentNodeName;
    QDateTime startTime;
    TextRows formValues;
    std::optional<ApprovalBusinessCard> businessCard;
    TextRows summary;
    QList<ApprovalTimelineEntry> timeline;
    QList<ApprovalPendingTask> pendingTasks;
    QList<ReturnableNode> returnableNodes;
    bool canOperate = false;
    bool claimed = false;  // the detail document does not carry it: false when read from the server
    bool canRevoke = false;
    bool canUrge = false;  // false when read from the server; only demonstration data sets it
    QList<qint64> pendingTaskIds;

    bool operator==(const ApprovalDetail &) const = default;
};

}  // namespace kestrin::approval
