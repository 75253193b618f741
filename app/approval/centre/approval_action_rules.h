// Which actions the centre offers for an open item, the texts of their confirmations and results,
// and the row built from a detail when a notice names an item the lists do not hold.
#pragma once

#include "app/approval/approval_detail.h"
#include "app/approval/approval_page.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace kestrin::approval {

struct ApprovalActionTexts
{
    QString title;
    QString confirmLabel;
    std::optional<QString> commentLabel;  // wide field label; none: no comment field
    std::optional<QString> commentHint;   // compact field hint
    QColor compactConfirmColor;
    QString successSentence;  // appended to the task title
};

// Texts of each action's dialog and sheet: its title, confirm label, comment field (approve, reject,
// returnTo only), the compact confirm colour and the sentence a success appends to the title.
ApprovalActionTexts approvalActionTexts(ApprovalActionType type);
// The title of the result message of any action ("签收任务", "标记已阅", ...).
QString approvalActionResultTitle(ApprovalActionType type);
QString approvalActionPrompt(ApprovalActionType type, const ApprovalTask &task);
QString approvalActionResultText(ApprovalActionType type, const QString &taskTitle);
// Whether the action takes a comment (approve, reject, returnTo).
bool approvalActionTakesComment(ApprovalActionType type);

// What a confirmed dialog or sheet yields.
struct ApprovalActionInput
{
    std::optional<QString> comment;
    std::optional<QString> targetNodeId;

    bool operator==(const ApprovalActionInput &) const = default;
};

// The checks a confirmation's input must pass before its action runs.
enum class ApprovalInputProblem { missingRejectReason, missingReturnNode };
// What a confirmation yields from its typed comment (trimmed here; an empty one, or one the action
// does not take, is left out) and its chosen node (returnTo only), or the first check it fails: a
// reject needs a reason, a return needs a node.
std::variant<ApprovalActionInput, ApprovalInputProblem> checkApprovalActionInput(ApprovalActionType type, const QString &comment,
                                                                                const std::optional<QString> &nodeId);

// The detail's canOperate, else on the to-do list the row's actionable flag.
bool isApprovalOperable(ApprovalBucket bucket, const ApprovalTask &task, const std::optional<ApprovalDetail> &detail);
// approve and reject when operable, returnTo also when the row is returnable, revoke on "我发起的"
// when the detail allows it.
QList<ApprovalActionType> offeredApprovalActions(ApprovalBucket bucket, const ApprovalTask &task,
                                                 const std::optional<ApprovalDetail> &detail);

// The row of a notice's item built from its detail (instance id, optional task id).
ApprovalTask approvalTaskFromDetail(const ApprovalDetail &detail, qint64 instanceId, std::optional<qint64> taskId);

}  // namespace kestrin::approval
