#include "app/approval/approval_change_keys.h"

#include "app/backend/change_ledger.h"

#include <QUuid>

namespace kestrin::approval {

namespace {

const QString kTaskKind = QStringLiteral("approval-task");
const QString kInstanceKind = QStringLiteral("approval-instance");
const QString kCcKind = QStringLiteral("approval-cc");
const QString kStartKind = QStringLiteral("create:approval-start");

const QString &kindOf(ApprovalActionType type)
{
    switch (type) {
    case ApprovalActionType::urge:
    case ApprovalActionType::revoke:
        return kInstanceKind;
    case ApprovalActionType::markRead:
        return kCcKind;
    default:
        return kTaskKind;
    }
}

const QString &kindOf(ApprovalBucket bucket)
{
    switch (bucket) {
    case ApprovalBucket::initiated:
        return kInstanceKind;
    case ApprovalBucket::cc:
        return kCcKind;
    default:
        return kTaskKind;
    }
}

}  // namespace

QString approvalChangeKey(ApprovalActionType type, qint64 id)
{
    return kestrin::backend::changeKey(kindOf(type), QString::number(id));
}

QString approvalRowChangeKey(ApprovalBucket bucket, const ApprovalTask &task)
{
    return kestrin::backend::changeKey(kindOf(bucket), QString::number(task.id));
}

QString approvalChangeAction(ApprovalActionType type)
{
    switch (type) {
    case ApprovalActionType::approve:
        return QStringLiteral("审批同意");
    case ApprovalActionType::reject:
        return QStringLiteral("审批拒绝");
    case ApprovalActionType::returnTo:
        return QStringLiteral("审批退回");
    case ApprovalActionType::claim:
        return QStringLiteral("认领审批");
    case ApprovalActionType::urge:
        return QStringLiteral("催办审批");
    case ApprovalActionType::revoke:
        return QStringLiteral("撤回审批");
    case ApprovalActionType::markRead:
        return QStringLiteral("标记抄送已读");
    }
    return QString();
}

QStringList approvalKeyPrefixesShownBy(ApprovalBucket bucket)
{
    switch (bucket) {
    case ApprovalBucket::done:
        return {};
    case ApprovalBucket::initiated:
        return {kInstanceKind + QLatin1Char(':')};
    default:
        return {kindOf(bucket) + QLatin1Char(':')};
    }
}

QString newApprovalStartKey()
{
    return kestrin::backend::changeKey(kStartKind, QUuid::createUuid().toString(QUuid::WithoutBraces));
}

QString approvalStartKeyPrefix()
{
    return kStartKind + QLatin1Char(':');
}

QString approvalStartProcessKey(qint64 definitionId)
{
    return kestrin::backend::changeKey(u"approval-start", QString::number(definitionId));
}

}  // namespace kestrin::approval
