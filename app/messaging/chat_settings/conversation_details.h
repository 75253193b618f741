#pragma once
// The chat settings as the conversation page opens them: a dialog on the desktop (with a page
// stack of its own), a pushed page in the compact layout; and the two ways the settings report
// back to the page (a pin change, a group created).

#include "app/messaging/conversation_entry.h"

#include <QCoroTask>

#include <optional>

namespace kestrin::messaging {

class ConversationPageState;
struct ChatMessage;

// Nothing happens without a peer: neither a peer user id nor a numeric channel id.
QCoro::Task<> openConversationDetails(ConversationPageState &page);

// After the server took the change: the page's flag and its row in the conversation list.
QCoro::Task<> setChatSettingsPinned(ConversationPageState &page, bool pinned);

// Lists a group made from the settings (keeping the row the list may have) and pushes its
// conversation over the whole window.
QCoro::Task<> upsertGroupConversation(ConversationPageState &page, QString groupId, QString name,
                                      QList<AvatarMemberItem> avatarItems = {}, std::optional<QString> avatar = std::nullopt);

}  // namespace kestrin::messaging
