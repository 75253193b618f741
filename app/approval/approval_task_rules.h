// The rules that turn backend task values into the texts of an approval list entry: status, copy
// marker, comment clean-up, document number and display title.
#pragma once

#include "app/approval/approval_value_readers.h"

#include <QString>

#include <optional>

namespace kestrin::approval {

struct ApprovalTask;

// The upper-cased type code of a task: a map's "value", "name" or "code", else the value's text.
QString taskTypeCode(const Json &taskType);

// The Chinese status of a list entry from its status value (a text, or a map with "value",
// "label" or "name"), its claim time value and its task type code: 待阅/已阅 for copies ("CC"),
// 待签收/待审核 for pending tasks by claim time, 已通过, 已拒绝, 已转办, 已取消, else 审批中.
QString approvalStatusLabel(const Json &status, const Json &claimTime, const QString &taskTypeCode);

// Whether the record's "taskType" marks a copied item: the text CC or 4, or a map whose "code"
// is 4 or whose "value" or "name" is CC.
bool isCcTask(const Json &record);

// The trimmed comment with every standalone 13-digit millisecond and 10-digit second time
// replaced by its date (yyyy-MM-dd); runs that are not accepted as times stay. None stays none.
std::optional<QString> normalizeCommentTimestamps(const std::optional<QString> &comment);

// The first document number (1–8 letters, an optional "-" or "_", 4 or more letters or digits)
// in the upper-cased title.
std::optional<QString> documentNumberOf(const QString &title);

// The business part of a flow title: after the last "·", without a leading flow name and the
// document number; the fallback when nothing of its own remains.
std::optional<QString> displayTitleOf(const std::optional<QString> &documentNumber, const QString &flowDefName,
                                      const QString &flowTitle,
                                      const std::optional<QString> &fallback = std::nullopt);

// The first present business title among the form's known title keys.
std::optional<QString> businessTitleFromForm(const Json &form);

// Whether flow name and title speak of a contract, project, order, reimbursement, payment or advance.
bool mentionsBusinessDocument(const ApprovalTask &task);

}  // namespace kestrin::approval
