/*
 * Maps conversation operations onto REST calls under /ai/conversations and parses the "data"
 * member of the replies that carry a result. Create, rename and delete go through the change
 * helpers with a ledger key from aiConversationKey, while the two reads are plain GETs. Reading
 * messages also follows up card actions: it takes a mark from the ledger, fetches, then settles
 * the keys that share the conversation's prefix.
 */
#include "app/assistant/ai_repository.h"

#include "app/backend/api_exception.h"
#include "app/backend/change_ledger.h"

namespace kestrin::assistant {

namespace {

QString conversationPath(qint64 id) { return QStringLiteral("/ai/conversations/") + QString::number(id); }

}  // namespace

QString aiConversationKey(std::optional<qint64> id)
{
    return backend::changeKey(u"ai-conversation", id ? QString::number(*id) : QStringLiteral("new"));
}

QString aiCardActionKeyPrefix(qint64 conversationId)
{
    // The closing colon belongs to the prefix: without it, conversation 7 would also match the
    // keys of conversation 71.
    return backend::changeKey(u"ai-card-action", QString::number(conversationId)) + QLatin1Char(':');
}

QString aiCardActionKey(qint64 conversationId, qint64 messageId, const QString &actionId)
{
    return aiCardActionKeyPrefix(conversationId) + QString::number(messageId) + QLatin1Char(':') + actionId;
}

QCoro::Task<QList<AiConversation>> AiRepository::fetchAiConversations() const
{
    // Copied into the coroutine's frame before the first suspension; nothing after the co_await
    // reads a member, so the AiRepository itself may be gone by then.
    const auto repository = m_repository;
    const Json reply = co_await backend::getJson(repository->apiClient(), QStringLiteral("/ai/conversations/page"),
                                                 {{QStringLiteral("pageNumber"), QStringLiteral("0")},
                                                  {QStringLiteral("pageSize"), QStringLiteral("100")},
                                                  {QStringLiteral("sceneCode"), kAiSceneCode}});
    co_return parseAiConversationList(backend::jsonAt(reply, "data"));
}

QCoro::Task<AiConversation> AiRepository::postAiConversation(const QObject *owner) const
{
    const auto repository = m_repository;
    const Json reply = co_await backend::postChange(repository->apiClient(),
                                                    {{aiConversationKey(std::nullopt)}, QStringLiteral("新建 AI 会话"), owner},
                                                    QStringLiteral("/ai/conversations"), {},
                                                    Json{{"sceneCode", backend::toJsonString(kAiSceneCode)}});
    const auto conversation = parseAiConversation(backend::jsonAt(reply, "data"));
    // The request has already returned here, so this throw means an unreadable answer, not that
    // the service created nothing.
    if (!conversation)
        throw backend::ApiException(QStringLiteral("AI 会话创建失败"));
    co_return *conversation;
}

QCoro::Task<AiConversation> AiRepository::renameAiConversation(qint64 id, QString title, const QObject *owner) const
{
    const auto repository = m_repository;
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        throw backend::ApiException(QStringLiteral("会话标题不能为空"));
    const Json reply = co_await backend::patchChange(repository->apiClient(),
                                                     {{aiConversationKey(id)}, QStringLiteral("重命名 AI 会话"), owner},
                                                     conversationPath(id), Json{{"title", backend::toJsonString(trimmed)}});
    const auto conversation = parseAiConversation(backend::jsonAt(reply, "data"));
    if (!conversation)
        throw backend::ApiException(QStringLiteral("AI 会话重命名失败"));
    co_return *conversation;
}

QCoro::Task<> AiRepository::deleteAiConversation(qint64 id, const QObject *owner) const
{
    const auto repository = m_repository;
    co_await backend::deleteChange(repository->apiClient(), {{aiConversationKey(id)}, QStringLiteral("删除 AI 会话"), owner},
                                   conversationPath(id));
}

QCoro::Task<AiMessagePage> AiRepository::fetchAiMessages(qint64 id, int page) const
{
    const auto repository = m_repository;
    const std::shared_ptr<backend::ChangeLedger> ledger = repository->apiClient().changes();
    // Taken before the request goes out: an action whose answer is lost after this mark may be
    // missing from the messages read, so this read must not settle it.
    const quint64 begunAt = ledger->readBegins();
    const Json reply = co_await backend::getJson(repository->apiClient(), conversationPath(id) + QStringLiteral("/messages"));
    const QString prefix = aiCardActionKeyPrefix(id);
    // Reached only when the read succeeded; if the request throws, the ledger entries stay as they
    // were.
    for (const backend::ChangeEntry &entry : ledger->entriesWithPrefix(prefix))
        for (const QString &key : entry.keys)
            ledger->settle(key, begunAt);
    // The request carries no page number, so the page is cut here from the messages that came
    // back.
    co_return pageAiMessages(backend::jsonAt(reply, "data"), page);
}

}  // namespace kestrin::assistant
