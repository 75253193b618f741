#pragma once
// What the messaging client keeps and hands out: a stored message, and the sync records the
// application's sync callbacks answer with.

#include "app/backend/json_readers.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::messaging::im {

using backend::Json;

// Delivery state of a stored message.
namespace message_status {
inline constexpr int sending = 0;
inline constexpr int sent = 1;
inline constexpr int failed = 2;
}  // namespace message_status

// One message as the client stores it.
struct WkMessage {
    QString clientMsgNo;
    QString messageId;  // text form; empty while the server has not assigned one
    qint64 messageSeq = 0;
    QString channelId;
    int channelType = 0;
    int contentType = 0;
    QString content;  // the payload JSON as text
    QString fromUid;
    qint64 timestamp = 0;  // seconds
    int setting = 0;
    qint64 orderSeq = 0;  // messageSeq × 1000, or the channel's largest + 1 without a sequence
    int status = message_status::sent;
    bool isDeleted = false;

    bool operator==(const WkMessage &) const = default;
};

// A message of a sync page.
struct SyncMessage {
    QString messageId;
    qint64 messageSeq = 0;
    QString clientMsgNo;
    QString fromUid;
    QString channelId;
    int channelType = 0;
    qint64 timestamp = 0;  // seconds
    int setting = 0;
    Json payload = Json::object();
};

struct ChannelSyncPage {
    qint64 more = 0;  // 1: more pages exist
    QList<SyncMessage> messages;
};

struct SyncConversation {
    QString channelId;
    int channelType = 0;
    qint64 lastMsgSeq = 0;
    qint64 timestamp = 0;  // seconds
    qint64 unread = 0;
    qint64 version = 0;
    QString lastClientMsgNo;
    QList<SyncMessage> recents;
};

struct ConversationSyncResult {
    QList<SyncConversation> conversations;
};

// The stored form of a sync message.
WkMessage wkMessageFromSync(const SyncMessage &message);

// The display text of a message's content: the text of a text message, a bracketed label for the
// other built-in kinds ("[图片]", "[语音]", "[视频]", "[名片]"), else "[未知消息]".
QString wkDisplayText(int contentType, const QString &content);

}  // namespace kestrin::messaging::im
