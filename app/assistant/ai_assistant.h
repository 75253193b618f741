#pragma once
// The AI assistant as the message centre sees it: its operations and the AI tab's panel, both for
// one centre state, whose controller they create or find.

#include "app/message_centre/ai_assistant_operations.h"
#include "app/message_centre/views/ai_tab.h"

#include <memory>

namespace kestrin::assistant {

class AiConversationController;

// Creates the state's controller (once) and the operations the centre calls on it; spaceName
// tells the views the current space's name.
std::shared_ptr<message_centre::AiAssistantOperations> createAiAssistant(message_centre::MessageCentreState &centre,
                                                                         std::function<QString()> spaceName = {});
AiConversationController &aiControllerOf(message_centre::MessageCentreState &centre);

// The AI tab's body: the entry panel in the message centre, the conversation column on the AI page.
QWidget *buildAiPanel(message_centre::MessageCentreState &centre, QWidget *parent);

}  // namespace kestrin::assistant
