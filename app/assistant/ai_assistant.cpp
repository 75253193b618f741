#include "app/assistant/ai_assistant.h"

#include "app/assistant/ai_conversation_controller.h"
#include "app/assistant/views/ai_conversation_column.h"
#include "app/assistant/views/ai_entry_panel.h"
#include "app/message_centre/message_centre_state.h"

namespace kestrin::assistant {

namespace {

// Forwards to the controller while it lives (it goes with its centre state).
class AiAssistantOperationsImpl : public message_centre::AiAssistantOperations {
public:
    explicit AiAssistantOperationsImpl(AiConversationController &controller) : m_controller(&controller) {}

    QCoro::Task<> refreshAiAssistant(bool force) override
    {
        if (const QPointer<AiConversationController> controller = m_controller)
            co_await controller->refreshAiAssistant(force);
    }
    QCoro::Task<> createAiConversation() override
    {
        if (const QPointer<AiConversationController> controller = m_controller)
            co_await controller->createAiConversation();
    }
    QCoro::Task<> openAiConversation(qint64 conversationId) override
    {
        if (const QPointer<AiConversationController> controller = m_controller)
            co_await controller->openAiConversation(conversationId);
    }
    QCoro::Task<> sendAiChatText() override
    {
        if (const QPointer<AiConversationController> controller = m_controller)
            co_await controller->sendAiChatText();
    }
    void setAiInputText(const QString &text) override
    {
        if (m_controller)
            m_controller->setInputText(text);
    }
    void resetAiState() override
    {
        if (m_controller)
            m_controller->resetAiState();
    }

private:
    QPointer<AiConversationController> m_controller;
};

}  // namespace

AiConversationController &aiControllerOf(message_centre::MessageCentreState &centre)
{
    if (AiConversationController *existing = AiConversationController::of(centre))
        return *existing;
    return *new AiConversationController(centre);
}

std::shared_ptr<message_centre::AiAssistantOperations> createAiAssistant(message_centre::MessageCentreState &centre,
                                                                         std::function<QString()> spaceName)
{
    AiConversationController &controller = aiControllerOf(centre);
    if (spaceName)
        controller.setSpaceNameSource(std::move(spaceName));
    return std::make_shared<AiAssistantOperationsImpl>(controller);
}

QWidget *buildAiPanel(message_centre::MessageCentreState &centre, QWidget *parent)
{
    AiConversationController &controller = aiControllerOf(centre);
    if (centre.isAiOnly())
        return new AiConversationColumn(controller, parent);
    return new AiEntryPanel(controller, parent);
}

}  // namespace kestrin::assistant
