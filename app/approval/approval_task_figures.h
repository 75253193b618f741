// The rules that act on loaded list entries: urgency, "created today", the to-do figures and the
// client-side filters of each list.
#pragma once

#include "app/approval/approval_page.h"

#include <QList>

namespace kestrin::approval {

// Overdue when due before now; urgent when due within 24 whole hours, or when created 24 hours
// ago or more and not completed; else normal. Now is the shared clock.
ApprovalUrgency approvalUrgencyOf(const ApprovalTask &task);
// The same against a "now" read once for a whole list.
ApprovalUrgency approvalUrgencyOf(const ApprovalTask &task, const QDateTime &now);
bool isCreatedToday(const ApprovalTask &task);
ApprovalCounts countApprovalTasks(const QList<ApprovalTask> &tasks);

bool approvalFilterMatches(const ApprovalTask &task, ApprovalFilter filter);
// The filters each list offers, in the order of the filter bar.
QList<ApprovalFilter> approvalFiltersOf(ApprovalBucket bucket);

}  // namespace kestrin::approval
