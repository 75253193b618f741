// The process timeline of an instance: its recorded steps and, while it runs, the nodes ahead.
#pragma once

#include "app/approval/approval_detail.h"
#include "app/approval/approval_value_readers.h"

#include <QColor>
#include <QList>

namespace kestrin::approval {

// The Chinese action of a code (SUBMIT 提交, APPROVE 通过, ...); other texts unchanged, "处理"
// when missing.
QString timelineActionLabel(const Json &action);
// 通过 green, 拒绝 red, 退回/转办/加签 orange, 撤回/取消 purple, anything else blue.
QColor timelineActionColor(const QString &actionLabel);

// One recorded step of the "timeline" list.
ApprovalTimelineEntry parseTimelineEntry(const Json &record);

// The recorded steps, followed while the status is exactly "审批中" by the projected nodes ahead.
QList<ApprovalTimelineEntry> buildApprovalTimeline(const Json &document, const QList<ApprovalPendingTask> &pendingTasks,
                                                   const QString &statusLabel);

}  // namespace kestrin::approval
