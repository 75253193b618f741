#pragma once
// The group management calls of a group conversation: role changes, hand-over, removal, profile
// edits, adding members (with the server's precheck), quitting and dissolving. The group id is
// always written as one path segment, percent-encoded; user ids in decimal. Every change holds the
// group's key in the space's change ledger (messaging_changes.h); owner is the panel waiting for it.

#include "app/backend/json_readers.h"
#include "app/messaging/chat_group.h"
#include "app/messaging/im_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace kestrin::messaging {

// "/im/groups/" + the percent-encoded group id.
QString groupRequestPath(const QString &groupId);

QCoro::Task<> grantGroupAdmin(ImRepository &repository, QString groupId, qint64 userId, const QObject *owner = nullptr);
QCoro::Task<> revokeGroupAdmin(ImRepository &repository, QString groupId, qint64 userId, const QObject *owner = nullptr);
QCoro::Task<> transferGroupOwner(ImRepository &repository, QString groupId, qint64 userId, const QObject *owner = nullptr);
QCoro::Task<> removeGroupMember(ImRepository &repository, QString groupId, qint64 userId, const QObject *owner = nullptr);

// The server's group after the rename; ApiException "群资料更新失败" when the answer holds none.
QCoro::Task<ChatGroup> renameGroup(ImRepository &repository, QString groupId, QString name, const QObject *owner = nullptr);
// An empty text clears the announcement.
QCoro::Task<> updateGroupAnnouncement(ImRepository &repository, QString announcement, QString groupId,
                                      const QObject *owner = nullptr);

struct GroupMemberPrecheck {
    bool conversionRequired = false;
    std::optional<QString> targetOrgName;
};

// A JSON bool as it is; any other value is true only when its text is "true" or "1".
GroupMemberPrecheck parseGroupMemberPrecheck(const backend::Json &data);
// The distinct ids above 0, in first-seen order.
QList<qint64> distinctMemberIds(const QList<qint64> &ids);

// Both fail with ApiException "请至少选择1位成员" before any request when no id is left.
QCoro::Task<GroupMemberPrecheck> precheckGroupMembers(ImRepository &repository, QString groupId, QList<qint64> memberIds);
QCoro::Task<> addGroupMembers(ImRepository &repository, bool convert, QString groupId, QList<qint64> memberIds,
                              const QObject *owner = nullptr);

// What the panel says of a failed change: for a lost answer that its outcome is unknown and
// "刷新资料" settles it; else the server's message or the fallback.
QString groupChangeFailureText(std::exception_ptr error, const QString &fallback);
inline const QString kGroupAnswerLostText =
    QStringLiteral("操作未收到答复，结果未知，可能已经生效。请点击“刷新资料”核对后再操作，避免重复提交");

QCoro::Task<> dismissGroup(ImRepository &repository, QString groupId, const QObject *owner = nullptr);
QCoro::Task<> quitGroup(ImRepository &repository, QString groupId, const QObject *owner = nullptr);

}  // namespace kestrin::messaging
