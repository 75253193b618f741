#pragma once
// The conversation page opened from the message centre: embedded in the split pane beside the
// list, or pushed over the centre in the narrow layout. Its inputs come from the centre's state.

#include "app/message_centre/conversation_entry.h"

#include <QWidget>

namespace kestrin::message_centre {

class MessageCentreState;

// The page of the conversation; embedded ones carry the view key "desktop:" + the conversation key.
QWidget *createConversationPage(MessageCentreState &state, const ConversationEntry &entry, bool embedded,
                                QWidget *parent);
// The page the split pane embeds.
QWidget *createEmbeddedConversationPage(MessageCentreState &state, const ConversationEntry &entry, QWidget *parent);

}  // namespace kestrin::message_centre
