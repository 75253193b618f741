// Pinning and deleting a conversation of the list, calls of ImRepository.

#include "app/backend/api_exception.h"
#include "app/backend/path_segment.h"
#include "app/messaging/im_repository.h"
#include "app/messaging/messaging_changes.h"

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

QCoro::Task<void> ImRepository::postConversationPinned(QString channelId, int channelType, bool pinned,
                                                     const QObject *owner)
{
    const backend::ApiClientPtr client = m_apiClient;
    const QString path = conversationPathOf(channelId) + QStringLiteral("/pin");
    backend::Json body = backend::Json::object();
    body["pinned"] = pinned;
    backend::ChangeRequest change{{conversationChangeKey(channelId, channelType)},
                                  pinned ? QStringLiteral("置顶会话") : QStringLiteral("取消置顶"), owner};
    co_await backend::postChange(*client, std::move(change), path, channelTypeQueryOf(channelType), body);
}

QCoro::Task<void> ImRepository::deleteImConversation(QString channelId, int channelType, const QObject *owner)
{
    const backend::ApiClientPtr client = m_apiClient;
    const QString path = conversationPathOf(channelId);
    backend::ChangeRequest change{{conversationChangeKey(channelId, channelType)}, QStringLiteral("删除会话"), owner};
    co_await backend::deleteChange(*client, std::move(change), path, channelTypeQueryOf(channelType));
}

}  // namespace kestrin::messaging
