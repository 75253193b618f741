#pragma once
// The message and conversation actions reached from the page (search, details, the group panel,
// a message's action sheet and context menu, finding a quoted message). The actions code installs
// them once at start; one not installed does nothing.

#include "app/messaging/chat_message.h"

#include <QPoint>

#include <functional>

namespace kestrin::messaging {

class ConversationPageState;

struct ConversationActionEntryPoints {
    std::function<void(ConversationPageState &)> openHistorySearch;
    std::function<void(ConversationPageState &)> openConversationDetails;
    // The group information panel, shown once the page holds the group's profile.
    std::function<void(ConversationPageState &)> showGroupInfoPanel;
    std::function<void(ConversationPageState &, const ChatMessage &)> openMessageActionSheet;
    std::function<void(ConversationPageState &, const ChatMessage &, QPoint globalPos)> openMessageContextMenu;
    std::function<void(ConversationPageState &, const MessageQuote &)> locateQuotedMessage;
};

ConversationActionEntryPoints &conversationActionEntryPoints();

}  // namespace kestrin::messaging
