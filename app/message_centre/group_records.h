#pragma once
// Chat groups as the backend describes them (created group, group detail), and what the
// message centre gives group creation: the member avatar items of a new group and the tests for
// selected candidates and for a group's conversation.

#include "app/backend/json_readers.h"
#include "app/backend/session_store.h"
#include "app/message_centre/centre_view_records.h"
#include "app/message_centre/conversation_entry.h"
#include "app/messaging/views/im_avatar_painter.h"

#include <functional>
#include <optional>

namespace kestrin::message_centre {

struct ChatGroupMember {
    qint64 userId = 0;
    QString name;
    std::optional<QString> account;
    std::optional<QString> avatar;
    std::optional<QString> orgName;
    QString role = QStringLiteral("MEMBER");
    QString status = QStringLiteral("ACTIVE");

    bool operator==(const ChatGroupMember &) const = default;
};

struct ChatGroup {
    QString groupId;
    QString name;
    std::optional<QString> avatar;
    std::optional<QString> announcement;
    QString scopeType = QStringLiteral("ORGANIZATION");
    std::optional<qint64> sourceOrgId;
    QString myRole = QStringLiteral("MEMBER");
    qint64 memberCount = 0;
    QList<ChatGroupMember> members;

    bool operator==(const ChatGroup &) const = default;
};

// None without a non-empty groupId.
std::optional<ChatGroup> parseChatGroup(const backend::Json &json);
// None without a userId above 0.
std::optional<ChatGroupMember> parseChatGroupMember(const backend::Json &json);

// The signed-in user as a group member: the first character of the trimmed name, or "我".
messaging::AvatarMemberItem selfAvatarItem(const backend::SignedInUser &user);
// The user first, then the selected candidates in order, at most 9 items.
QList<messaging::AvatarMemberItem> groupAvatarItems(const backend::SignedInUser &user,
                                                    const QList<GroupMemberCandidate> &selected);

std::function<bool(const GroupMemberCandidate &)> isSelectedCandidate(const QList<qint64> &selectedIds);
std::function<bool(const ConversationEntry &)> isGroupConversationOf(const QString &groupId);

}  // namespace kestrin::message_centre
