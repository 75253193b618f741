// One entry of an approval list: a to-do or done task, an instance the user started, or a copy
// sent to the user. A value: a changed task is a new one made by copyApprovalTask.
#pragma once

#include "app/approval/approval_value_readers.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kestrin::approval {

struct ApprovalTask
{
    qint64 id = 0;  // task id; the instance id for initiated items, the copy id for copied items
    qint64 flowInstId = 0;
    QString flowTitle;
    QString flowDefName;
    QString nodeId;
    QString nodeName;
    QString initiatorName;
    std::optional<QString> assigneeName;
    std::optional<qint64> assigneeId;
    QString status;  // Chinese status text ("待签收", "已通过", ...)
    QDateTime createTime;
    std::optional<QDateTime> dueTime;
    std::optional<QDateTime> completeTime;
    std::optional<QDateTime> claimTime;
    std::optional<QString> comment;
    std::optional<QString> handlingResult;  // the user's own handling of a done item
    std::optional<QString> amountText;
    std::optional<QString> summary;
    std::optional<QString> documentNumber;
    std::optional<QString> displayTitle;
    bool actionable = false;
    bool returnable = false;
    bool urgeable = false;
    bool revocable = false;
    bool claimed = false;
    bool isCc = false;

    bool operator==(const ApprovalTask &) const = default;
};

// The fields a copy may replace; every field left empty is copied unchanged. A replaced comment
// leaves summary as it was.
struct ApprovalTaskChanges
{
    std::optional<std::optional<QString>> displayTitle;
    std::optional<bool> returnable;
    std::optional<bool> claimed;
    std::optional<std::optional<QString>> comment;
    std::optional<QString> status;
    std::optional<bool> actionable;
    std::optional<bool> urgeable;
    std::optional<bool> revocable;
    std::optional<QString> nodeName;
    std::optional<std::optional<QDateTime>> completeTime;
    std::optional<std::optional<QDateTime>> claimTime;
    std::optional<std::optional<QString>> handlingResult;
};

ApprovalTask copyApprovalTask(const ApprovalTask &task, const ApprovalTaskChanges &changes);

// A to-do record (returnableAllowed true) or a done record (false) of the backend.
ApprovalTask normalizeApprovalTask(const Json &record, bool returnableAllowed);

}  // namespace kestrin::approval
