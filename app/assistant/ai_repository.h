#pragma once
// The AI conversation service on the message centre's repository: list, create, rename and delete
// conversations and read a conversation's messages a page at a time. Each call keeps the
// repository (and so its API client) alive until it ends.

#include "app/assistant/ai_records.h"
#include "app/messaging/im_repository.h"

#include <QCoroTask>

#include <memory>

namespace kestrin::assistant {

// "ai-conversation:<id>" for a rename or a delete; "ai-conversation:new" for a create (one at a time).
QString aiConversationKey(std::optional<qint64> id);
inline const QString kAiConversationKeyPrefix = QStringLiteral("ai-conversation:");
// "ai-card-action:<conversation id>:<message id>:<action id>" for a structured card action the
// service carries out; a read of the conversation's messages begun after its answer was lost
// settles it, as the messages then show what became of it.
QString aiCardActionKey(qint64 conversationId, qint64 messageId, const QString &actionId);
QString aiCardActionKeyPrefix(qint64 conversationId);

class AiRepository {
public:
    explicit AiRepository(std::shared_ptr<messaging::ImRepository> repository) : m_repository(std::move(repository)) {}

    const std::shared_ptr<messaging::ImRepository> &imRepository() const { return m_repository; }
    backend::ApiClient &apiClient() const { return m_repository->apiClient(); }

    QCoro::Task<QList<AiConversation>> fetchAiConversations() const;
    // The changes are entered in the client's change ledger under aiConversationKey; owner is the
    // object waiting for the outcome (the window is told when it has gone).
    // Throws "AI 会话创建失败" when the answer holds no valid conversation.
    QCoro::Task<AiConversation> postAiConversation(const QObject *owner = nullptr) const;
    // A blank title throws "会话标题不能为空" and sends nothing.
    QCoro::Task<AiConversation> renameAiConversation(qint64 id, QString title, const QObject *owner = nullptr) const;
    QCoro::Task<> deleteAiConversation(qint64 id, const QObject *owner = nullptr) const;
    // Settles the conversation's card actions whose answer was lost before the read began.
    QCoro::Task<AiMessagePage> fetchAiMessages(qint64 id, int page = 1) const;

private:
    std::shared_ptr<messaging::ImRepository> m_repository;
};

}  // namespace kestrin::assistant
