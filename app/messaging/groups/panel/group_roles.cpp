/*
 * Decides what the viewer may do to each member and what the list says about them. GroupRoles
 * normalises the viewer's role once when built, and each rule combines it with the member's
 * status, id and role. groupMemberActionEntries turns the same rules into menu entries. These
 * checks only shape the controls; they send nothing themselves.
 */
#include "app/messaging/groups/panel/group_roles.h"

#include "app/messaging/groups/panel/group_panel_style.h"

#include <QStringList>

namespace kestrin::messaging {

namespace group_role_parts {

const QString kOwner = QStringLiteral("OWNER");
const QString kAdmin = QStringLiteral("ADMIN");
const QString kMember = QStringLiteral("MEMBER");

QString normalisedRole(const QString &role)
{
    return role.trimmed().toUpper();
}

}  // namespace group_role_parts


QString groupRoleLabel(const QString &role)
{
    const QString normal = group_role_parts::normalisedRole(role);
    if (normal == group_role_parts::kOwner)
        return QStringLiteral("群主");
    if (normal == group_role_parts::kAdmin)
        return QStringLiteral("管理员");
    return QStringLiteral("成员");
}

// Only MEMBER, in any case or padding, goes without a badge. A blank role is not MEMBER, so it
// does get the "成员" badge.
QString memberRoleBadge(const QString &role)
{
    return group_role_parts::normalisedRole(role) == group_role_parts::kMember ? QString() : groupRoleLabel(role);
}

// Unlike roles, the status is compared exactly: "active" or " ACTIVE" does not count.
bool isActiveGroupMember(const ChatGroupMember &member)
{
    return member.status == QStringLiteral("ACTIVE");
}

QList<ChatGroupMember> activeGroupMembers(const ChatGroup &group)
{
    QList<ChatGroupMember> active;
    for (const ChatGroupMember &member : group.members)
        if (isActiveGroupMember(member))
            active.append(member);
    return active;
}

// Account " 1001 " with organisation "甲" reads "账号：1001 · 甲"; if one of them is blank, its
// separator goes too.
QString groupMemberSubtitle(const ChatGroupMember &member)
{
    QStringList parts;
    const QString account = member.account.value_or(QString()).trimmed();
    if (!account.isEmpty())
        parts.append(QStringLiteral("账号：") + account);
    const QString org = member.orgName.value_or(QString()).trimmed();
    if (!org.isEmpty())
        parts.append(org);
    return parts.isEmpty() ? QStringLiteral("群成员") : parts.join(QStringLiteral(" · "));
}

// Without a group the role is empty and matches neither owner nor admin, so every permission below
// comes out false.
GroupRoles::GroupRoles(const std::optional<ChatGroup> &group, std::optional<qint64> currentUserId)
    : m_myRole(group ? group_role_parts::normalisedRole(group->myRole) : QString()), m_me(currentUserId)
{
}

bool GroupRoles::isGroupOwner() const
{
    return m_myRole == group_role_parts::kOwner;
}

bool GroupRoles::canManageGroup() const
{
    return isGroupOwner() || m_myRole == group_role_parts::kAdmin;
}

// With no current user id nobody is excluded as oneself, so the result rests on the status alone.
bool GroupRoles::isOtherActive(const ChatGroupMember &member) const
{
    return isActiveGroupMember(member) && !(m_me && *m_me == member.userId);
}

// Requires exactly MEMBER, so a member with an unknown role can be neither promoted nor demoted,
// though the owner may still hand the group over to them or remove them.
bool GroupRoles::canGrantAdmin(const ChatGroupMember &member) const
{
    return isGroupOwner() && isOtherActive(member) && group_role_parts::normalisedRole(member.role) == group_role_parts::kMember;
}

bool GroupRoles::canRevokeAdmin(const ChatGroupMember &member) const
{
    return isGroupOwner() && isOtherActive(member) && group_role_parts::normalisedRole(member.role) == group_role_parts::kAdmin;
}

bool GroupRoles::canTransferOwnerTo(const ChatGroupMember &member) const
{
    return isGroupOwner() && isOtherActive(member) && group_role_parts::normalisedRole(member.role) != group_role_parts::kOwner;
}

// An owner may remove admins and members, an admin only those who are neither owner nor admin. So
// admin on ADMIN gives false, admin on MEMBER true, owner on ADMIN true.
bool GroupRoles::canRemoveMember(const ChatGroupMember &member) const
{
    const QString role = group_role_parts::normalisedRole(member.role);
    return canManageGroup() && isOtherActive(member) && role != group_role_parts::kOwner &&
           (isGroupOwner() || role != group_role_parts::kAdmin);
}

// Has to cover the same four rules as groupMemberActionEntries. A rule added only there would
// leave its entry out of reach, and one added only here would offer an empty menu.
bool GroupRoles::hasMemberActions(const ChatGroupMember &member) const
{
    return canGrantAdmin(member) || canRevokeAdmin(member) || canTransferOwnerTo(member) || canRemoveMember(member);
}

// An owner looking at another active MEMBER gets setAdmin, transferOwner and remove; an admin
// looking at the same member gets remove only.
QList<GroupMemberActionEntry> groupMemberActionEntries(const GroupRoles &roles, const ChatGroupMember &member)
{
    QList<GroupMemberActionEntry> entries;
    if (roles.canGrantAdmin(member))
        entries.append({QStringLiteral("setAdmin"), QStringLiteral("设为管理员"), QStringLiteral("shield"), kGroupPrimaryColor});
    if (roles.canRevokeAdmin(member))
        entries.append({QStringLiteral("cancelAdmin"), QStringLiteral("取消管理员"), QStringLiteral("remove_moderator"), kGroupMutedColor});
    if (roles.canTransferOwnerTo(member))
        entries.append({QStringLiteral("transferOwner"), QStringLiteral("转让群主"), QStringLiteral("swap_horiz"), kGroupTransferColor});
    if (roles.canRemoveMember(member))
        entries.append({QStringLiteral("remove"), QStringLiteral("移除成员"), QStringLiteral("person_remove"), kGroupDangerColor});
    return entries;
}

}  // namespace kestrin::messaging
