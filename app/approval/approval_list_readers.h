// Readers of the rows of the remote approval lists beyond the to-do reader: done, initiated and
// copied items, and the amount, summary and document number an item derives from its form data.
#pragma once

#include "app/approval/approval_task.h"
#include "app/approval/business_source_link.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace kestrin::approval {

// A done record: the to-do reader without return, then the user's handling from "action".
ApprovalTask parseDoneTask(const Json &record);
// An instance the user started (the row's id is the instance id).
ApprovalTask parseInitiatedTask(const Json &record);
// A copy sent to the user: "已阅" only when "isRead" is the JSON boolean true.
ApprovalTask parseCcTask(const Json &record);

// "已通过", "已拒绝", "已退回", "已撤回", "已取消", "已转办", else "已处理".
QString approvalActionLabel(const Json &action);

// The first amount key of the form with two decimals (half-up), a "¥" text without its sign, or
// the amount of a structured "detail" text; none otherwise.
std::optional<QString> approvalAmountText(const Json &form);
// The one-line summary of a form, by the link's business scene when it has one.
QString approvalSummaryText(const Json &form, const BusinessSourceLink &link);
QString genericFormSummary(const Json &form);
std::optional<QString> documentNumberFromForm(const Json &form);

// A "key:value;key:value" text with at least two pairs.
bool isStructuredDetail(const QString &text);
// The pairs of such a text in order; a repeated key keeps its later value.
QList<QPair<QString, QString>> parseDetailPairs(const QString &text);

}  // namespace kestrin::approval
