// The AI-only page of MessageCentreState: opening it and its start step.

#include "app/message_centre/message_centre_state.h"

namespace kestrin::message_centre {

namespace {

// The AI operations report their own failures; one that throws anyway does not stop the start.
QCoro::Task<> runAiStep(QCoro::Task<> step)
{
    try {
        co_await std::move(step);
    } catch (...) {
    }
}

}  // namespace

QCoro::Task<> MessageCentreState::applyAiStartOptions()
{
    if (m_aiStartApplied)
        co_return;
    m_aiStartApplied = true;
    const std::shared_ptr<AiAssistantOperations> assistant = m_aiAssistant;
    if (!assistant)
        co_return;
    const AiStartOptions options = m_aiStart;
    const QPointer<MessageCentreState> self(this);
    const auto shown = [&] { return self && m_hostPage; };
    co_await runAiStep(assistant->refreshAiAssistant(true));
    if (!shown())
        co_return;
    if (options.newConversation)
        co_await runAiStep(assistant->createAiConversation());
    else if (options.conversationId && *options.conversationId > 0)
        co_await runAiStep(assistant->openAiConversation(*options.conversationId));
    const QString prompt = options.startPrompt.value_or(QString()).trimmed();
    if (prompt.isEmpty() || !shown())
        co_return;
    assistant->setAiInputText(prompt);
    if (options.sendPrompt)
        co_await runAiStep(assistant->sendAiChatText());
}

QCoro::Task<> MessageCentreState::openMessagesPage(AiStartOptions options)
{
    const MessagesPagePusher pusher = m_pushMessagesPage;  // kept for the wait, whatever becomes of this state
    if (!pusher)
        co_return;
    const QPointer<MessageCentreState> self(this);
    co_await pusher(std::move(options));
    if (!self || !m_hostPage || !m_aiAssistant)
        co_return;
    const std::shared_ptr<AiAssistantOperations> assistant = m_aiAssistant;
    co_await runAiStep(assistant->refreshAiAssistant(true));
}

}  // namespace kestrin::message_centre
