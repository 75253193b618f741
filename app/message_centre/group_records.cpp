#include "app/message_centre/group_records.h"

#include "app/messaging/message_display.h"

namespace kestrin::message_centre {

namespace {

QString upperTextOr(const backend::Json &value, const QString &fallback)
{
    const std::optional<QString> text = backend::textOrNull(value);
    return text ? text->toUpper() : fallback;
}

}  // namespace

std::optional<ChatGroupMember> parseChatGroupMember(const backend::Json &json)
{
    const backend::Json map = backend::asStringKeyedMap(json);
    const std::optional<qint64> userId = backend::readIntValue(backend::jsonAt(map, "userId"));
    if (!userId || *userId <= 0)
        return std::nullopt;
    ChatGroupMember member;
    member.userId = *userId;
    member.account = backend::textOrNull(backend::jsonAt(map, "account"));
    const std::optional<QString> name = backend::textOrNull(backend::jsonAt(map, "name"));
    member.name = name ? *name : member.account ? *member.account : QStringLiteral("用户") + QString::number(*userId);
    member.avatar = backend::textOrNull(backend::jsonAt(map, "avatar"));
    member.orgName = backend::textOrNull(backend::jsonAt(map, "orgName"));
    member.role = upperTextOr(backend::jsonAt(map, "role"), QStringLiteral("MEMBER"));
    member.status = upperTextOr(backend::jsonAt(map, "status"), QStringLiteral("ACTIVE"));
    return member;
}

std::optional<ChatGroup> parseChatGroup(const backend::Json &json)
{
    const backend::Json map = backend::asStringKeyedMap(json);
    const std::optional<QString> groupId = backend::textOrNull(backend::jsonAt(map, "groupId"));
    if (!groupId)
        return std::nullopt;
    ChatGroup group;
    group.groupId = *groupId;
    group.name = backend::textOrNull(backend::jsonAt(map, "name")).value_or(QStringLiteral("群聊") + *groupId);
    group.avatar = backend::textOrNull(backend::jsonAt(map, "avatar"));
    group.announcement = backend::textOrNull(backend::jsonAt(map, "announcement"));
    group.scopeType = backend::textOrNull(backend::jsonAt(map, "scopeType")).value_or(QStringLiteral("ORGANIZATION"));
    group.sourceOrgId = backend::readIntValue(backend::jsonAt(map, "sourceOrgId"));
    group.myRole = upperTextOr(backend::jsonAt(map, "myRole"), QStringLiteral("MEMBER"));
    const backend::Json &members = backend::jsonAt(map, "members");
    if (members.is_array())
        for (const backend::Json &entry : members)
            if (std::optional<ChatGroupMember> member = parseChatGroupMember(entry))
                group.members.append(*member);
    group.memberCount = backend::readIntValue(backend::jsonAt(map, "memberCount")).value_or(group.members.size());
    return group;
}

messaging::AvatarMemberItem selfAvatarItem(const backend::SignedInUser &user)
{
    const QString name = user.name.trimmed();
    return {name.isEmpty() ? QStringLiteral("我") : name.left(1), messaging::avatarColorFor(user.name),
            user.avatar.value_or(QString())};
}

QList<messaging::AvatarMemberItem> groupAvatarItems(const backend::SignedInUser &user,
                                                    const QList<GroupMemberCandidate> &selected)
{
    QList<messaging::AvatarMemberItem> items{selfAvatarItem(user)};
    for (const GroupMemberCandidate &candidate : selected) {
        if (items.size() >= 9)
            break;
        items.append({candidate.initial, candidate.avatarColor, candidate.avatarUrl.value_or(QString())});
    }
    return items;
}

std::function<bool(const GroupMemberCandidate &)> isSelectedCandidate(const QList<qint64> &selectedIds)
{
    return [selectedIds](const GroupMemberCandidate &candidate) { return selectedIds.contains(candidate.userId); };
}

std::function<bool(const ConversationEntry &)> isGroupConversationOf(const QString &groupId)
{
    return [groupId](const ConversationEntry &entry) { return entry.channelType == 2 && entry.channelId == groupId; };
}

}  // namespace kestrin::message_centre
