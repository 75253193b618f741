#include "app/messaging/chat_group.h"

#include "app/backend/api_exception.h"

#include <QUrl>

namespace kestrin::messaging {

using namespace backend;

std::optional<ChatGroupMember> parseChatGroupMember(const Json &value)
{
    const Json map = asStringKeyedMap(value);
    const std::optional<qint64> userId = readIntValue(jsonAt(map, "userId"));
    if (!userId || *userId <= 0)
        return std::nullopt;
    ChatGroupMember member;
    member.userId = *userId;
    member.account = textOrNull(jsonAt(map, "account"));
    const QString name = textOrFallback(jsonAt(map, "name")).trimmed();
    const QString account = member.account.value_or(QString()).trimmed();
    member.name = !name.isEmpty() ? name : (!account.isEmpty() ? account : QStringLiteral("用户") + QString::number(*userId));
    member.avatar = textOrNull(jsonAt(map, "avatar"));
    member.orgName = textOrNull(jsonAt(map, "orgName"));
    member.role = textOrFallback(jsonAt(map, "role"), QStringLiteral("MEMBER")).toUpper();
    member.status = textOrFallback(jsonAt(map, "status"), QStringLiteral("ACTIVE")).toUpper();
    return member;
}

std::optional<ChatGroup> parseChatGroup(const Json &value)
{
    const Json map = asStringKeyedMap(value);
    const QString groupId = textOrFallback(jsonAt(map, "groupId")).trimmed();
    if (groupId.isEmpty())
        return std::nullopt;
    ChatGroup group;
    group.groupId = groupId;
    group.name = textOrFallback(jsonAt(map, "name"), QStringLiteral("群聊") + groupId);
    group.avatar = textOrNull(jsonAt(map, "avatar"));
    group.announcement = textOrNull(jsonAt(map, "announcement"));
    group.scopeType = textOrFallback(jsonAt(map, "scopeType"), QStringLiteral("ORGANIZATION"));
    group.sourceOrgId = readIntValue(jsonAt(map, "sourceOrgId"));
    group.myRole = textOrFallback(jsonAt(map, "myRole"), QStringLiteral("MEMBER")).toUpper();
    const Json &members = jsonAt(map, "members");
    if (members.is_array())
        for (const Json &entry : members)
            if (auto member = parseChatGroupMember(entry))
                group.members.append(*member);
    group.memberCount = readIntValue(jsonAt(map, "memberCount")).value_or(group.members.size());
    return group;
}

QCoro::Task<ChatGroup> fetchGroupDetail(ImRepository &repository, QString groupId)
{
    const Json reply = co_await getJson(repository.apiClient(),
                                        QStringLiteral("/im/groups/") + QString::fromLatin1(QUrl::toPercentEncoding(groupId)));
    auto group = parseChatGroup(jsonAt(reply, "data"));
    if (!group)
        throw ApiException(QStringLiteral("群详情加载失败"));
    co_return *group;
}

}  // namespace kestrin::messaging
