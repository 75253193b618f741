// The texts every approval list derives from a task (title, second line, flow name, current node),
// the labels of buckets and filters, and the colours of status texts. Pure functions.
#pragma once

#include "app/approval/approval_detail.h"
#include "app/approval/approval_page.h"

#include <QColor>
#include <QString>

#include <optional>

namespace kestrin::approval {

// Removes one trailing date ("-2024-05-06", " 2024-05-06", "：2024-05-06") and trims the rest.
QString stripTrailingDate(const QString &text);
// The flow title without a leading flow name; the flow name, or "流程审批", when there is no title.
QString taskHeadline(const ApprovalTask &task);
// The business title of a task unless it only repeats the document number; none then.
std::optional<QString> taskDisplayTitle(const ApprovalTask &task);

struct TaskTitleParts
{
    QString primary;
    std::optional<QString> secondary;
};
TaskTitleParts taskTitleParts(const ApprovalTask &task);
// The title of a list entry: the secondary part when it has text, else the primary.
QString taskListTitle(const ApprovalTask &task);
// The part of the flow title before its first "-", else the flow name.
QString flowNameOf(const ApprovalTask &task);
// The same rule over a detail's title and flow name.
QString detailFlowName(const ApprovalDetail &detail);
// "金额 " + amount unless the amount already begins with an amount label.
QString amountWithLabel(const QString &amount);
// Number, summary and amount joined by " · ", leaving out what the title already says; the flow
// name when none of them is there.
QString taskSecondaryLine(const ApprovalTask &task, const QString &title);
// The second line of a list entry: taskSecondaryLine, or the flow name when that is empty.
QString taskListSecondLine(const ApprovalTask &task, const QString &title);
// The node name; "—" for a finished item whose node is an end node.
QString currentNodeText(const ApprovalTask &task);

// The enumeration name that view keys carry: "todo", "done", "initiated", "cc".
QString approvalBucketKey(ApprovalBucket bucket);
QString approvalBucketLabel(ApprovalBucket bucket);
QString approvalBucketSearchHint(ApprovalBucket bucket);
QString approvalBucketListTitle(ApprovalBucket bucket);
QString approvalBucketWideSubtitle(ApprovalBucket bucket);
QString approvalFilterLabel(ApprovalFilter filter);
// "99" up to 99, else "99+".
QString approvalBadgeText(int count);
// "正在加载", "共 N 条 · 已加载 M 条" or "共 N 条".
QString approvalTableCountText(bool loading, int visibleCount, int total);
// The empty list's sentence: the keyword when there is one, else the bucket's own.
QString approvalEmptyListText(const QString &keyword, ApprovalBucket bucket);

// Colours of status texts, matched on the whole text.
QColor approvalStatusPillColor(const QString &status);
QColor approvalHandlingColor(const QString &result);
QString approvalUrgencyLabel(ApprovalUrgency urgency);
// The urgency chip a list row paints beside its title; none (empty) for a normal item.
QString approvalUrgencyChipText(ApprovalUrgency urgency);
QColor approvalUrgencyTextColor(ApprovalUrgency urgency);
QColor approvalUrgencyFillColor(ApprovalUrgency urgency);

}  // namespace kestrin::approval
