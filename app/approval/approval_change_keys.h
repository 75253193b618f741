// The keys an approval change is held under in the signed-in space's ledger, so that every page
// showing an item (the centre's lists, a reopened detail, the compact pages) agrees on it:
//   "approval-task:<task id>"          claim, approve, reject, return (a to-do item)
//   "approval-instance:<instance id>"  urge, revoke (an item the user started)
//   "approval-cc:<cc id>"              marking a copy read
//   "create:approval-start:<uuid>"     starting an approval (no id yet: the form's own identity)
// Each kind is shown by one list: a load of that list begun after a lost answer settles its entries.
#pragma once

#include "app/approval/approval_page.h"

#include <QString>
#include <QStringList>

namespace kestrin::approval {

QString approvalChangeKey(ApprovalActionType type, qint64 id);
// The key of a row of bucket, whatever action was sent on it.
QString approvalRowChangeKey(ApprovalBucket bucket, const ApprovalTask &task);
// What the window calls the action when its page has gone ("审批同意").
QString approvalChangeAction(ApprovalActionType type);
// The key prefixes ("approval-task:") of the entries a load of bucket shows.
QStringList approvalKeyPrefixesShownBy(ApprovalBucket bucket);
// The key of a start form's submit, made once per opened form.
QString newApprovalStartKey();

}  // namespace kestrin::approval
