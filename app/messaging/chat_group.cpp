#include "app/messaging/chat_group.h"

#include "app/backend/api_exception.h"
#include "app/backend/path_segment.h"


namespace kestrin::messaging {

using namespace backend;

namespace {

// The trimmed text upper-cased, or the fallback when blank.
QString upperTextOr(const Json &value, const QString &fallback)
{
    const std::optional<QString> text = textOrNull(value);
    return text ? text->toUpper() : fallback;
}

}  // namespace

std::optional<ChatGroupMember> parseChatGroupMember(const Json &value)
{
    const Json map = asStringKeyedMap(value);
    const std::optional<qint64> userId = readIntValue(jsonAt(map, "userId"));
    if (!userId || *userId <= 0)
        return std::nullopt;
    ChatGroupMember member;
    member.userId = *userId;
    member.account = textOrNull(jsonAt(map, "account"));
    const std::optional<QString> name = textOrNull(jsonAt(map, "name"));
    member.name = name ? *name : member.account ? *member.account : QStringLiteral("用户") + QString::number(*userId);
    member.avatar = textOrNull(jsonAt(map, "avatar"));
    member.orgName = textOrNull(jsonAt(map, "orgName"));
    member.role = upperTextOr(jsonAt(map, "role"), QStringLiteral("MEMBER"));
    member.status = upperTextOr(jsonAt(map, "status"), QStringLiteral("ACTIVE"));
    return member;
}

std::optional<ChatGroup> parseChatGroup(const Json &value)
{
    const Json map = asStringKeyedMap(value);
    const std::optional<QString> groupId = textOrNull(jsonAt(map, "groupId"));
    if (!groupId)
        return std::nullopt;
    ChatGroup group;
    group.groupId = *groupId;
    group.name = textOrNull(jsonAt(map, "name")).value_or(QStringLiteral("群聊") + *groupId);
    group.avatar = textOrNull(jsonAt(map, "avatar"));
    group.announcement = textOrNull(jsonAt(map, "announcement"));
    group.scopeType = textOrNull(jsonAt(map, "scopeType")).value_or(QStringLiteral("ORGANIZATION"));
    group.sourceOrgId = readIntValue(jsonAt(map, "sourceOrgId"));
    group.myRole = upperTextOr(jsonAt(map, "myRole"), QStringLiteral("MEMBER"));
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
                                        QStringLiteral("/im/groups/") + backend::pathSegment(groupId));
    auto group = parseChatGroup(jsonAt(reply, "data"));
    if (!group)
        throw ApiException(QStringLiteral("群详情加载失败"));
    co_return *group;
}

}  // namespace kestrin::messaging
