#include "app/messaging/conversation_pin.h"

#include <QUrl>

namespace kestrin::messaging {

QCoro::Task<void> postConversationPinned(ImRepository &repository, QString channelId, int channelType, bool pinned)
{
    backend::Json body = backend::Json::object();
    body["pinned"] = pinned;
    const QString path = QStringLiteral("/im/conversations/") + QString::fromLatin1(QUrl::toPercentEncoding(channelId))
                         + QStringLiteral("/pin");
    co_await backend::postJson(repository.apiClient(), path, {{QStringLiteral("channelType"), QString::number(channelType)}},
                               body);
}

}  // namespace kestrin::messaging
