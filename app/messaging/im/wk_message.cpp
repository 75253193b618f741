#include "app/messaging/im/wk_message.h"

namespace kestrin::messaging::im {

WkMessage wkMessageFromSync(const SyncMessage &message)
{
    WkMessage stored;
    stored.clientMsgNo = message.clientMsgNo;
    stored.messageId = message.messageId;
    stored.messageSeq = message.messageSeq;
    stored.channelId = message.channelId;
    stored.channelType = message.channelType;
    stored.contentType = backend::intIfFits(backend::readIntValue(backend::jsonAt(message.payload, "type"))).value_or(0);
    stored.content = QString::fromStdString(message.payload.dump());
    stored.fromUid = message.fromUid;
    stored.timestamp = message.timestamp;
    stored.setting = message.setting;
    stored.status = message_status::sent;
    return stored;
}

QString wkDisplayText(int contentType, const QString &content)
{
    switch (contentType) {
    case 1: {
        const std::optional<Json> decoded = backend::decodeJsonText(content.toStdString());
        if (decoded && decoded->is_object())
            return backend::textOrFallback(backend::jsonAt(*decoded, "content"));
        return {};
    }
    case 2:
        return QStringLiteral("[图片]");
    case 4:
        return QStringLiteral("[语音]");
    case 5:
        return QStringLiteral("[视频]");
    case 7:
        return QStringLiteral("[名片]");
    default:
        return QStringLiteral("[未知消息]");
    }
}

}  // namespace kestrin::messaging::im
