// The "审批流程" section of the compact detail: one row per timeline entry with its marker and
// connector, title and time, action chip and actor, and the comment box when it adds something.
#pragma once

#include "app/approval/approval_detail.h"

#include <QWidget>

namespace kestrin::approval {

// View key "mobile-approval-timeline".
QWidget *newCompactTimelineSection(const QList<ApprovalTimelineEntry> &timeline);
// The caption of an entry's comment box: "申请说明" for the submission, else "审批意见".
QString timelineCommentCaption(const ApprovalTimelineEntry &entry);
// Whether the entry shows a comment box.
bool timelineShowsComment(const ApprovalTimelineEntry &entry);

}  // namespace kestrin::approval
