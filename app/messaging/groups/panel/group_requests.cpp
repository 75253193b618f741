/*
 * Turns each group action into one HTTP call below the group's path. Changes carry a ChangeRequest
 * built by groupChange, which ties them to the group's key, while the precheck is sent as a read
 * and carries none. Precheck and add filter their member ids through the same helper, so both send
 * the same list for the same choice. Failures leave as exceptions through the awaited task, and
 * the panel turns them into text with groupChangeFailureText.
 */
#include "app/messaging/groups/panel/group_requests.h"

#include "app/backend/answer_lost.h"
#include "app/backend/api_exception.h"
#include "app/backend/user_error_text.h"
#include "app/backend/path_segment.h"
#include "app/messaging/messaging_changes.h"
#include "app/messaging/trimmed_text.h"


namespace kestrin::messaging {

namespace group_request_parts {

// For group "g1", collection "admins" and user 42 this gives "/im/groups/g1/admins/42". The
// collection is read as Latin-1 and not encoded, so pass plain ASCII literals only.
QString memberPath(const QString &groupId, const char *collection, qint64 userId)
{
    return groupRequestPath(groupId) + QLatin1Char('/') + QLatin1String(collection) + QLatin1Char('/') +
           QString::number(userId);
}

backend::Json memberIdList(const QList<qint64> &ids)
{
    // Starting from an explicit array keeps an empty list an array; a default-constructed value
    // would be null.
    backend::Json list = backend::Json::array();
    for (qint64 id : ids)
        list.push_back(id);
    return list;
}

// Filters first and then checks, so a list such as {0, -3} counts as empty. The callers are
// coroutines, so the exception reaches whoever awaits them.
QList<qint64> requireMemberIds(const QList<qint64> &ids)
{
    const QList<qint64> kept = distinctMemberIds(ids);
    if (kept.isEmpty())
        throw backend::ApiException(QStringLiteral("请至少选择1位成员"));
    return kept;
}

// The key depends on the group alone, so different actions on one group share it. The action is a
// UTF-8 literal in Chinese, hence fromUtf8.
backend::ChangeRequest groupChange(const QString &groupId, const char *action, const QObject *owner)
{
    return {{groupChangeKey(groupId)}, QString::fromUtf8(action), owner};
}

}  // namespace group_request_parts

using group_request_parts::groupChange;

QString groupRequestPath(const QString &groupId)
{
    return QStringLiteral("/im/groups/") + backend::pathSegment(groupId);
}

// Granting and revoking address the same "admins" path; only the method, PUT or DELETE, tells them
// apart.
QCoro::Task<> grantGroupAdmin(ImRepository &repository, QString groupId, qint64 userId, const QObject *owner)
{
    co_await backend::putChange(repository.apiClient(), groupChange(groupId, "设为管理员", owner),
                                group_request_parts::memberPath(groupId, "admins", userId));
}

QCoro::Task<> revokeGroupAdmin(ImRepository &repository, QString groupId, qint64 userId, const QObject *owner)
{
    co_await backend::deleteChange(repository.apiClient(), groupChange(groupId, "取消管理员", owner),
                                   group_request_parts::memberPath(groupId, "admins", userId));
}

// Unlike the other member changes, the user id travels in the body, because the path names the
// group's single owner.
QCoro::Task<> transferGroupOwner(ImRepository &repository, QString groupId, qint64 userId, const QObject *owner)
{
    co_await backend::putChange(repository.apiClient(), groupChange(groupId, "转让群主", owner),
                                groupRequestPath(groupId) + QStringLiteral("/owner"), backend::Json{{"targetOwnerUserId", userId}});
}

QCoro::Task<> removeGroupMember(ImRepository &repository, QString groupId, qint64 userId, const QObject *owner)
{
    co_await backend::deleteChange(repository.apiClient(), groupChange(groupId, "移除群成员", owner),
                                   group_request_parts::memberPath(groupId, "members", userId));
}

QCoro::Task<ChatGroup> renameGroup(ImRepository &repository, QString groupId, QString name, const QObject *owner)
{
    const backend::Json reply =
        co_await backend::patchChange(repository.apiClient(), groupChange(groupId, "修改群名称", owner),
                                      groupRequestPath(groupId) + QStringLiteral("/profile"), backend::Json{{"name", name.trimmed().toStdString()}});
    // Callers replace their own group with this result, so an answer without a readable group must
    // fail rather than hand back an empty one.
    std::optional<ChatGroup> group = parseChatGroup(backend::jsonAt(reply, "data"));
    if (!group)
        throw backend::ApiException(QStringLiteral("群资料更新失败"));
    co_return *group;
}

// The text comes before the group id, the reverse of renameGroup. Both are QStrings, so swapped
// arguments would still compile.
QCoro::Task<> updateGroupAnnouncement(ImRepository &repository, QString announcement, QString groupId, const QObject *owner)
{
    co_await backend::putChange(repository.apiClient(), groupChange(groupId, "编辑群公告", owner),
                                groupRequestPath(groupId) + QStringLiteral("/announcement"),
                                backend::Json{{"announcement", announcement.trimmed().toStdString()}});
}

// The flag is accepted as a bool or as text: "True" is lower-cased and counts as true, "yes"
// counts as false. An unrecognised value therefore means that no conversion is asked for.
GroupMemberPrecheck parseGroupMemberPrecheck(const backend::Json &data)
{
    const backend::Json map = backend::asStringKeyedMap(data);
    GroupMemberPrecheck precheck;
    const backend::Json &required = backend::jsonAt(map, "conversionRequired");
    if (required.is_boolean()) {
        precheck.conversionRequired = required.get<bool>();
    } else {
        const QString text = trimmedText(required).toLower();
        precheck.conversionRequired = text == QStringLiteral("true") || text == QStringLiteral("1");
    }
    precheck.targetOrgName = backend::textOrNull(backend::jsonAt(map, "targetOrgName"));
    return precheck;
}

// For example {5, 0, 5, -1, 3} becomes {5, 3}. The linear contains() keeps the order without a
// second container, which suits the short lists picked in a dialog.
QList<qint64> distinctMemberIds(const QList<qint64> &ids)
{
    QList<qint64> kept;
    for (qint64 id : ids)
        if (id > 0 && !kept.contains(id))
            kept.append(id);
    return kept;
}

// Ids and group id are taken by value because the coroutine may outlive the caller's arguments. It
// changes nothing in the group, so it takes no owner.
QCoro::Task<GroupMemberPrecheck> precheckGroupMembers(ImRepository &repository, QString groupId, QList<qint64> memberIds)
{
    const QList<qint64> ids = group_request_parts::requireMemberIds(memberIds);
    const backend::Json reply = co_await backend::postRead(repository.apiClient(), groupRequestPath(groupId) + QStringLiteral("/members/precheck"),
                                                           {}, backend::Json{{"memberUserIds", group_request_parts::memberIdList(ids)}});
    co_return parseGroupMemberPrecheck(backend::jsonAt(reply, "data"));
}

QCoro::Task<> addGroupMembers(ImRepository &repository, bool convert, QString groupId, QList<qint64> memberIds,
                              const QObject *owner)
{
    const QList<qint64> ids = group_request_parts::requireMemberIds(memberIds);
    backend::Json body{{"memberUserIds", group_request_parts::memberIdList(ids)}};
    // The field is sent only after a conversion was agreed to; otherwise it is left out altogether
    // rather than sent as false.
    if (convert)
        body["convertToOrganization"] = true;
    co_await backend::postChange(repository.apiClient(), groupChange(groupId, "添加群成员", owner),
                                 groupRequestPath(groupId) + QStringLiteral("/members"), {}, body);
}

// The lost answer is tested first because the change may have taken effect; the ordinary fallback
// would claim a failure and invite a repeat.
QString groupChangeFailureText(std::exception_ptr error, const QString &fallback)
{
    return backend::isAnswerLost(error) ? kGroupAnswerLostText : backend::apiMessageOr(error, fallback);
}

QCoro::Task<> dismissGroup(ImRepository &repository, QString groupId, const QObject *owner)
{
    co_await backend::postChange(repository.apiClient(), groupChange(groupId, "解散群聊", owner),
                                 groupRequestPath(groupId) + QStringLiteral("/dismiss"));
}

QCoro::Task<> quitGroup(ImRepository &repository, QString groupId, const QObject *owner)
{
    co_await backend::postChange(repository.apiClient(), groupChange(groupId, "退出群聊", owner),
                                 groupRequestPath(groupId) + QStringLiteral("/quit"));
}

}  // namespace kestrin::messaging
