// The keys an approval change is held under in the signed-in space's ledger, so that every page
// showing an item (the centre's lists, a reopened detail, the compact pages) agrees on it:
//   "approval-task:<task id>"          claim, approve, reject, return (a to-do item)
//   "approval-instance:<instance id>"  urge, revoke (an item the user started)
//   "approval-cc:<cc id>"              marking a copy read
//   "create:approval-start:<uuid>"     starting an approval (no id yet: the form's own identity),
//   with "approval-start:<definition id>"  held as well, so every start form of the process sees it
// Each kind of action is shown by one list: a load of that list begun after a lost answer settles
// its entries. A start is decided only by a read of the initiated list that compares what was sent
// (lost_start_check.h).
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
// "create:approval-start:": the prefix of every start form's key.
QString approvalStartKeyPrefix();
// "approval-start:<definition id>": what every start of the process is held under too.
QString approvalStartProcessKey(qint64 definitionId);

}  // namespace kestrin::approval
