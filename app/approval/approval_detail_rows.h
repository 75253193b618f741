// Pure readers of the instance detail document: status label, summary rows, labelled form
// values, open tasks and returnable nodes.
#pragma once

#include "app/approval/approval_detail.h"
#include "app/approval/approval_value_readers.h"

#include <QList>

#include <optional>

namespace kestrin::approval {

// The Chinese label of an instance status (a text, a map, or the JSON text of a map with
// "value", "label", "name" or "statusName"): RUNNING 审批中, COMPLETED 已通过, REJECTED 已拒绝,
// REVOKED 已撤回, CANCELLED 已取消 (or their Chinese names); any other status as it came.
QString instanceStatusLabel(const Json &status);
// The status label of an instance document or list row: its "statusName", else its "status"
// when "statusName" is null or absent.
QString instanceStatusOf(const Json &document);

// "-" for none, else the date-time as "yyyy-MM-dd HH:mm".
QString dateTimeMinutesOrDash(const std::optional<QDateTime> &dateTime);

// The assignee of the first open task, "-" without one.
QString currentAssigneeText(const Json &document);

// 当前状态, 当前步骤, 当前审批人, 发起人, 发起部门, 发起时间, in this order.
TextRows approvalSummaryRows(const Json &document, const QString &statusLabel);

// The field descriptors of the start form as submitted: from the first start record of the
// timeline whose "formDataSnapshot" holds at least one map with a "key".
QList<Json> startFormSnapshotFields(const Json &timeline);

// The form data under display labels: snapshot fields first (a repeated label gets its key in
// full-width brackets), then the remaining keys under their own names. Hidden keys and values that
// are blank or "-" are left out.
TextRows labelledFormValues(const Json &document);

ApprovalPendingTask parsePendingTask(const Json &entry);
ReturnableNode parseReturnableNode(const Json &entry);

}  // namespace kestrin::approval
