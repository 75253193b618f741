#pragma once
// What the message centre asks of the AI assistant: the four operations its AI-only page starts
// with, the AI input's text and the reset for a new repository. The AI assistant implements them; each reports its own failures in
// the AI pane and never throws.

#include <QCoroTask>
#include <QString>

#include <optional>

namespace kestrin::message_centre {

class AiAssistantOperations {
public:
    virtual ~AiAssistantOperations() = default;

    // Loads the AI conversation list (when it has not been loaded yet, or always with force) and
    // the messages of the current conversation.
    virtual QCoro::Task<> refreshAiAssistant(bool force) = 0;
    virtual QCoro::Task<> createAiConversation() = 0;
    virtual QCoro::Task<> openAiConversation(qint64 conversationId) = 0;
    // Sends the AI input's trimmed text to the current conversation (creating one first when none is).
    virtual QCoro::Task<> sendAiChatText() = 0;
    virtual void setAiInputText(const QString &text) = 0;
    // Forgets every AI conversation and message shown and stops the running reply: the centre
    // calls it whenever it builds a repository for another account or space.
    virtual void resetAiState() {}
};

// How the AI-only page starts: open this conversation, or a new one, and put a prompt into the AI
// input, sending it when told.
struct AiStartOptions {
    std::optional<qint64> conversationId;
    std::optional<QString> startPrompt;
    bool sendPrompt = false;
    bool newConversation = false;
};

}  // namespace kestrin::message_centre
