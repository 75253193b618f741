#pragma once
// The conversation page the split pane embeds beside the list. Until the conversation page can be
// embedded here this is a plain page with the conversation's title, keyed like the real one.

#include "app/message_centre/conversation_entry.h"

#include <QWidget>

namespace kestrin::message_centre {

class MessageCentreState;

// View key "desktop:" + the conversation key.
QWidget *createEmbeddedConversationPage(MessageCentreState &state, const ConversationEntry &entry, QWidget *parent);

}  // namespace kestrin::message_centre
