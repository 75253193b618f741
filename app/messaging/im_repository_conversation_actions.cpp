// Pinning and deleting a conversation of the list, calls of ImRepository.

#include "app/backend/api_exception.h"
#include "app/backend/path_segment.h"
#include "app/messaging/im_repository.h"

namespace kestrin::messaging {

namespace {

// "/im/conversations/<id>" with the id as one segment: "/" and "?" stay inside it, and a dot-only
// id, which a URL would read as "this" or "the parent" folder, is refused.
QString conversationPathOf(const QString &channelId)
{
    const QString dotsRemoved = QString(channelId).remove(QLatin1Char('.'));
    if (channelId.trimmed().isEmpty() || dotsRemoved.isEmpty())
        throw backend::ApiException(QStringLiteral("会话标识无效"));
    return QStringLiteral("/im/conversations/") + backend::pathSegment(channelId);
}

backend::QueryMap channelTypeQueryOf(int channelType)
{
    return {{QStringLiteral("channelType"), QString::number(channelType)}};
}

}  // namespace

QCoro::Task<void> ImRepository::postConversationPinned(QString channelId, int channelType, bool pinned)
{
    const backend::ApiClientPtr client = m_apiClient;
    const QString path = conversationPathOf(channelId) + QStringLiteral("/pin");
    backend::Json body = backend::Json::object();
    body["pinned"] = pinned;
    co_await backend::postJson(*client, path, channelTypeQueryOf(channelType), body);
}

QCoro::Task<void> ImRepository::deleteImConversation(QString channelId, int channelType)
{
    const backend::ApiClientPtr client = m_apiClient;
    const QString path = conversationPathOf(channelId);
    co_await backend::deleteJson(*client, path, channelTypeQueryOf(channelType));
}

}  // namespace kestrin::messaging
