#include "app/messaging/chat_message.h"

namespace kestrin::messaging {

ChatMessage ChatMessage::copyWith(const ChatMessageChanges &changes) const
{
    ChatMessage copy = *this;
    if (changes.url)
        copy.url = changes.url;
    if (changes.name)
        copy.name = changes.name;
    if (changes.size)
        copy.size = changes.size;
    if (changes.mimeType)
        copy.mimeType = changes.mimeType;
    if (changes.width)
        copy.width = changes.width;
    if (changes.height)
        copy.height = changes.height;
    if (changes.uploadProgress)
        copy.uploadProgress = changes.uploadProgress;
    if (changes.deliveryStatus)
        copy.deliveryStatus = *changes.deliveryStatus;
    if (changes.failureText)
        copy.failureText = changes.failureText;
    if (changes.clearFailure)
        copy.failureText.reset();
    return copy;
}

QString messageIdentityKey(const ChatMessage &message)
{
    if (message.messageSeq > 0)
        return QStringLiteral("seq:") + QString::number(message.messageSeq);
    if (message.messageId && *message.messageId > 0)
        return QStringLiteral("id:") + QString::number(*message.messageId);
    const QString client = message.clientMsgNo.trimmed();
    if (!client.isEmpty())
        return QStringLiteral("client:") + client;
    return QStringLiteral("time:") + QString::number(message.timestamp) + QLatin1Char(':') + message.fromUid +
           QLatin1Char(':') + message.text;
}

bool compareMessagesBySeq(const ChatMessage &a, const ChatMessage &b)
{
    if (a.messageSeq != b.messageSeq)
        return a.messageSeq < b.messageSeq;
    return a.timestamp < b.timestamp;
}

}  // namespace kestrin::messaging
