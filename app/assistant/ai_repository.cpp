#include "app/assistant/ai_repository.h"

#include "app/backend/api_exception.h"

namespace kestrin::assistant {

namespace {

QString conversationPath(qint64 id) { return QStringLiteral("/ai/conversations/") + QString::number(id); }

}  // namespace

QCoro::Task<QList<AiConversation>> AiRepository::fetchAiConversations() const
{
    const auto repository = m_repository;
    const Json reply = co_await backend::getJson(repository->apiClient(), QStringLiteral("/ai/conversations/page"),
                                                 {{QStringLiteral("pageNumber"), QStringLiteral("0")},
                                                  {QStringLiteral("pageSize"), QStringLiteral("100")},
                                                  {QStringLiteral("sceneCode"), kAiSceneCode}});
    co_return parseAiConversationList(backend::jsonAt(reply, "data"));
}

QCoro::Task<AiConversation> AiRepository::postAiConversation() const
{
    const auto repository = m_repository;
    const Json reply = co_await backend::postJson(repository->apiClient(), QStringLiteral("/ai/conversations"), {},
                                                  Json{{"sceneCode", backend::toJsonString(kAiSceneCode)}});
    const auto conversation = parseAiConversation(backend::jsonAt(reply, "data"));
    if (!conversation)
        throw backend::ApiException(QStringLiteral("AI 会话创建失败"));
    co_return *conversation;
}

QCoro::Task<AiConversation> AiRepository::renameAiConversation(qint64 id, QString title) const
{
    const auto repository = m_repository;
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        throw backend::ApiException(QStringLiteral("会话标题不能为空"));
    const Json reply = co_await backend::patchJson(repository->apiClient(), conversationPath(id),
                                                   Json{{"title", backend::toJsonString(trimmed)}});
    const auto conversation = parseAiConversation(backend::jsonAt(reply, "data"));
    if (!conversation)
        throw backend::ApiException(QStringLiteral("AI 会话重命名失败"));
    co_return *conversation;
}

QCoro::Task<> AiRepository::deleteAiConversation(qint64 id) const
{
    const auto repository = m_repository;
    co_await backend::deleteJson(repository->apiClient(), conversationPath(id));
}

QCoro::Task<AiMessagePage> AiRepository::fetchAiMessages(qint64 id, int page) const
{
    const auto repository = m_repository;
    const Json reply = co_await backend::getJson(repository->apiClient(), conversationPath(id) + QStringLiteral("/messages"));
    co_return pageAiMessages(backend::jsonAt(reply, "data"), page);
}

}  // namespace kestrin::assistant
