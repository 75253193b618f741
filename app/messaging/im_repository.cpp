#include "app/messaging/im_repository.h"

#include "app/backend/api_exception.h"
#include "app/backend/change_ledger.h"
#include "app/backend/session_store.h"
#include "app/messaging/im_sync_adapters.h"
#include "app/messaging/message_content.h"
#include "app/messaging/messaging_changes.h"
#include "app/messaging/trimmed_text.h"

#include <QUrl>

#include <algorithm>

namespace kestrin::messaging {

using backend::jsonAt;

ImRepository::ImRepository(backend::ApiClientPtr apiClient, QString currentUserId)
    : m_apiClient(std::move(apiClient)), m_currentUserId(std::move(currentUserId))
{
}

std::shared_ptr<ImRepository> createImRepository(const backend::ServerConnection &connection,
                                                 const backend::SignedInUser &user,
                                                 std::shared_ptr<backend::ChangeLedger> changes)
{
    if (connection.baseUrl.trimmed().isEmpty() || connection.token.trimmed().isEmpty())
        return nullptr;
    const QString tenant = connection.tenantId.trimmed();
    backend::ApiClientPtr client = backend::newApiClient(connection.baseUrl, connection.token,
                                                         tenant.isEmpty() ? std::nullopt : std::optional(connection.tenantId));
    if (changes)
        client->setChanges(std::move(changes));
    return std::make_shared<ImRepository>(std::move(client), user.id);
}

std::optional<QString> ImRepository::resolveImMediaUrl(const QString &url) const
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QString baseText = m_apiClient->baseUrl().trimmed();
    if (!baseText.endsWith(QLatin1Char('/')))
        baseText += QLatin1Char('/');
    const QUrl base(baseText);
    const QUrl given(trimmed);
    if (!given.isRelative()) {
        const QString scheme = given.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            if (scheme == QLatin1String("data") && given.path().startsWith(QLatin1String("image/"), Qt::CaseInsensitive))
                return trimmed;
            return std::nullopt;
        }
        if (scheme == base.scheme().toLower() && given.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
            given.port(scheme == QLatin1String("https") ? 443 : 80) ==
                base.port(base.scheme().toLower() == QLatin1String("https") ? 443 : 80))
            return trimmed;
        const QUrl access = base.resolved(QUrl(QStringLiteral("file/download/access")));
        return access.toString(QUrl::FullyEncoded) + QStringLiteral("?url=") +
               QString::fromLatin1(QUrl::toPercentEncoding(trimmed));
    }
    const QString relative = trimmed.startsWith(QLatin1Char('/')) ? trimmed.mid(1) : trimmed;
    return base.resolved(QUrl(relative)).toString();
}

std::optional<ChatMessage> ImRepository::parseChatMessage(const backend::Json &value) const
{
    const backend::Json map = backend::asStringKeyedMap(value);
    const std::optional<QString> channelId = backend::textOrNull(jsonAt(map, "channelId"));
    if (!channelId)
        return std::nullopt;
    const bool localTip = jsonAt(backend::asStringKeyedMap(jsonAt(map, "header")), "localSystemTip") == true;
    ChatMessage message;
    message.channelId = *channelId;
    const QString fromUid = backend::textOrNull(jsonAt(map, "fromUid"))
                                .value_or(backend::textOrNull(jsonAt(map, "fromUID")).value_or(QString()));
    message.type = localTip ? kLocalSystemTipType : backend::intIfFits(backend::readIntValue(jsonAt(map, "type"))).value_or(1);
    const MessagePreview preview = parseMessageContent(jsonAt(map, "contentObject"), map, message.type,
                                                       [this](const QString &url) { return resolveImMediaUrl(url); });
    message.text = preview.text;
    message.url = preview.url;
    message.name = preview.name;
    message.size = preview.size;
    message.mimeType = preview.mimeType;
    message.width = preview.width;
    message.height = preview.height;
    message.reply = preview.quote;
    message.clientMsgNo = backend::textOrNull(jsonAt(map, "clientMsgNo")).value_or(QString());
    message.messageId = backend::readIntValue(jsonAt(map, "messageId"));
    if (!message.messageId)
        message.messageId = backend::readIntValue(jsonAt(map, "messageIdStr"));
    message.messageSeq = backend::readIntValue(jsonAt(map, "messageSeq")).value_or(0);
    message.channelType = backend::intIfFits(backend::readIntValue(jsonAt(map, "channelType"))).value_or(1);
    message.timestamp = readTimestampMillis(jsonAt(map, "timestamp"));
    message.mine = !localTip && fromUid == m_currentUserId;
    message.fromUid = localTip ? QString() : fromUid;
    message.deliveryStatus = MessageDeliveryStatus::sent;
    return message;
}

ChatMessage ImRepository::chatMessageFromImMessage(const WuKongImMessage &im) const
{
    backend::Json content = backend::Json::object();
    if (!im.content.isEmpty()) {
        std::optional<backend::Json> decoded = backend::decodeJsonText(im.content.toStdString());
        if (decoded && decoded->is_object()) {
            backend::Json wrapper = backend::Json::object();
            wrapper["type"] = im.contentType;
            wrapper["contentObject"] = std::move(*decoded);
            content = normalizeSyncContent(wrapper);
        }
    }
    ChatMessage message;
    message.reply = readMessageQuote(jsonAt(content, "reply"), QuoteTextRule::missingFallsBack);
    if (im.contentType == 2 || im.contentType == 8) {
        const auto textKey = [&](const char *key) {
            const backend::Json &value = jsonAt(content, key);
            return value.is_string() ? trimmedText(value) : QString();
        };
        QString url = textKey("url");
        if (url.isEmpty())
            url = textKey("remoteUrl");
        message.url = resolveImMediaUrl(url);
        const auto intKey = [&](const char *key) -> std::optional<qint64> {
            const backend::Json &value = jsonAt(content, key);
            return value.is_number_integer() ? backend::readIntValue(value) : std::nullopt;
        };
        if (im.contentType == 2) {
            message.width = intKey("width");
            message.height = intKey("height");
            message.text = QStringLiteral("[图片]");
        } else {
            QString name = textKey("name");
            if (name.isEmpty())
                name = textKey("fileName");
            if (name.isEmpty())
                name = textKey("filename");
            if (!name.isEmpty())
                message.name = name;
            message.size = intKey("size");
            if (!message.size)
                message.size = intKey("byteSize");
            message.mimeType = readAttachmentMimeType(content);
            message.text = name.isEmpty() ? QStringLiteral("[文件]") : QStringLiteral("[文件] ") + name;
        }
    } else {
        const QString text = trimmedText(jsonAt(content, "text"));
        message.text = text.isEmpty() ? im.text : text;
    }
    message.clientMsgNo = im.clientMsgNo;
    bool ok = false;
    const qint64 id = im.messageId.toLongLong(&ok);
    if (ok)
        message.messageId = id;
    message.messageSeq = im.messageSeq;
    message.channelId = im.channelId;
    message.channelType = im.channelType;
    message.type = im.contentType;
    message.fromUid = im.fromUid;
    message.timestamp = im.timestamp;
    message.mine = im.mine;
    message.deliveryStatus = MessageDeliveryStatus::sent;
    return message;
}

QCoro::Task<MessagePage> ImRepository::syncChannelMessages(QString channelId, int channelType, int direction, int limit,
                                                           qint64 startSeq)
{
    const backend::ApiClientPtr client = m_apiClient;
    backend::Json body = backend::Json::object();
    body["channelId"] = channelId.toStdString();
    body["channelType"] = channelType;
    body["startSeq"] = startSeq;
    body["endSeq"] = 0;
    body["limit"] = limit;
    body["direction"] = direction;
    const backend::Json response = co_await backend::postRead(*client, QStringLiteral("/im/messages/sync"), {}, body);
    const backend::Json data = backend::asStringKeyedMap(jsonAt(response, "data"));
    const backend::Json pageInfo = backend::asStringKeyedMap(jsonAt(data, "pageInfo"));
    MessagePage page;
    const backend::Json &messages = jsonAt(data, "messages");
    if (messages.is_array())
        for (const backend::Json &element : messages)
            if (auto message = parseChatMessage(element))
                page.messages.append(*message);
    std::stable_sort(page.messages.begin(), page.messages.end(), compareMessagesBySeq);
    page.more = backend::readIntValue(jsonAt(pageInfo, "more")) == 1;
    page.minSeq = backend::readIntValue(jsonAt(pageInfo, "minSeq"));
    page.maxSeq = backend::readIntValue(jsonAt(pageInfo, "maxSeq"));
    co_return page;
}

QCoro::Task<void> ImRepository::markConversationRead(QString channelId, int channelType, qint64 messageSeq)
{
    const backend::ApiClientPtr client = m_apiClient;
    if (messageSeq <= 0)
        co_return;
    backend::Json body = backend::Json::object();
    body["channelId"] = channelId.toStdString();
    body["channelType"] = channelType;
    body["messageSeq"] = messageSeq;
    // No owner: a mark-read lost or refused after its page went is not worth a notice over the
    // window. It only leaves the conversation unread on the server, and the next open marks it again.
    backend::ChangeRequest change{{backend::changeKey(u"conversation-read", QString::number(channelType) + QLatin1Char('/') + channelId +
                                                                             QLatin1Char('/') + QString::number(messageSeq))},
                                  QStringLiteral("标记会话已读"), {}};
    co_await backend::postChange(*client, std::move(change), QStringLiteral("/im/conversations/read"), {}, body);
}

QCoro::Task<void> ImRepository::recallChatMessage(QString channelId, int channelType, qint64 messageSeq,
                                                const QObject *owner)
{
    const backend::ApiClientPtr client = m_apiClient;
    if (channelId.trimmed().isEmpty())
        throw backend::ApiException(QStringLiteral("频道ID不能为空"));
    if (channelType < 1)
        throw backend::ApiException(QStringLiteral("频道类型不正确"));
    if (messageSeq <= 0)
        throw backend::ApiException(QStringLiteral("消息序列号不正确"));
    backend::Json body = backend::Json::object();
    body["channelId"] = channelId.toStdString();
    body["channelType"] = channelType;
    body["messageSeq"] = messageSeq;
    backend::ChangeRequest change{{recallChangeKey(channelId, channelType, messageSeq)}, QStringLiteral("撤回消息"), owner};
    co_await backend::postChange(*client, std::move(change), QStringLiteral("/im/messages/recall"), {}, body);
}

}  // namespace kestrin::messaging
