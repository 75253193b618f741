// What the approval data sources hand to the centre: one page of a list with the to-do figures,
// and the request of an action on an item.
#pragma once

#include "app/approval/approval_task.h"
#include "app/ui/app_enums.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::approval {

using kestrin::ui::ApprovalActionType;
using kestrin::ui::ApprovalBucket;
using kestrin::ui::ApprovalFilter;
using kestrin::ui::ApprovalUrgency;

// Figures of the to-do list.
struct ApprovalCounts
{
    int total = 0;
    int urgent = 0;   // urgent or overdue
    int overdue = 0;
    int todayNew = 0; // created on the current local date

    bool operator==(const ApprovalCounts &) const = default;
};

struct ApprovalPage
{
    ApprovalCounts counts;  // with first pages only; zeros on later pages
    QList<ApprovalTask> tasks;
    int total = 0;
    int pageNumber = 0;
    bool hasMore = false;
};

inline constexpr int kApprovalPageSize = 20;

// id: the task for approve, reject, returnTo and claim; the instance for urge and revoke; the copy
// for markRead.
struct ApprovalActionRequest
{
    qint64 id = 0;
    ApprovalActionType type = ApprovalActionType::approve;
    std::optional<QString> comment;
    std::optional<QString> targetNodeId;  // returnTo only

    bool operator==(const ApprovalActionRequest &) const = default;
};

}  // namespace kestrin::approval
