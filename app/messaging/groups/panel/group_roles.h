#pragma once
// Who may do what in a group: the viewer's role (from the group) and id decide which member
// controls show. Every role is compared trimmed and upper-cased; nobody acts on themself.

#include "app/messaging/chat_group.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace kestrin::messaging {

// "群主", "管理员", or "成员" for anything else.
QString groupRoleLabel(const QString &role);
// Nothing for MEMBER, else the role's label (so an unknown role reads "成员").
QString memberRoleBadge(const QString &role);
bool isActiveGroupMember(const ChatGroupMember &member);
QList<ChatGroupMember> activeGroupMembers(const ChatGroup &group);
// "账号：<account>" and the organisation joined with " · ", or "群成员" when both are blank.
QString groupMemberSubtitle(const ChatGroupMember &member);

class GroupRoles {
public:
    // No group gives a blank role; no current user means no member is me.
    GroupRoles(const std::optional<ChatGroup> &group, std::optional<qint64> currentUserId);

    bool isGroupOwner() const;
    bool canManageGroup() const;
    bool canGrantAdmin(const ChatGroupMember &member) const;
    bool canRevokeAdmin(const ChatGroupMember &member) const;
    bool canTransferOwnerTo(const ChatGroupMember &member) const;
    bool canRemoveMember(const ChatGroupMember &member) const;
    bool hasMemberActions(const ChatGroupMember &member) const;

private:
    // Active, not me, with the rest of the rule left to the caller.
    bool isOtherActive(const ChatGroupMember &member) const;

    QString m_myRole;
    std::optional<qint64> m_me;
};

struct GroupMemberActionEntry {
    QString key;  // setAdmin, cancelAdmin, transferOwner, remove
    QString label;
    QString icon;
    QColor color;
};

// The member menu's entries in order, each only when its rule holds.
QList<GroupMemberActionEntry> groupMemberActionEntries(const GroupRoles &roles, const ChatGroupMember &member);

}  // namespace kestrin::messaging
