#pragma once
// What the message centre gives group creation: the member avatar items of a new group and the
// tests for selected candidates and for a group's conversation (the group records themselves are
// the messaging layer's).

#include "app/backend/json_readers.h"
#include "app/backend/session_store.h"
#include "app/message_centre/centre_view_records.h"
#include "app/message_centre/conversation_entry.h"
#include "app/messaging/chat_group.h"
#include "app/messaging/views/im_avatar_painter.h"

#include <functional>
#include <optional>

namespace kestrin::message_centre {

using messaging::ChatGroup;
using messaging::ChatGroupMember;
using messaging::parseChatGroup;
using messaging::parseChatGroupMember;

// The signed-in user as a group member: the first character of the trimmed name, or "我".
messaging::AvatarMemberItem selfAvatarItem(const backend::SignedInUser &user);
// The user first, then the selected candidates in order, at most 9 items.
QList<messaging::AvatarMemberItem> groupAvatarItems(const backend::SignedInUser &user,
                                                    const QList<GroupMemberCandidate> &selected);

std::function<bool(const GroupMemberCandidate &)> isSelectedCandidate(const QList<qint64> &selectedIds);
std::function<bool(const ConversationEntry &)> isGroupConversationOf(const QString &groupId);

}  // namespace kestrin::message_centre
