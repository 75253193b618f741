#pragma once
// The one in-memory form of a chat message that every conversation view works with, its quote,
// its identity key and its order.

#include "app/ui/app_enums.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestrin::messaging {

using kestrin::ui::MessageDeliveryStatus;

// The quoted message inside a message's content (its "reply").
struct MessageQuote {
    QString clientMsgNo;
    std::optional<qint64> messageId;
    qint64 messageSeq = 0;
    QString senderUid;
    QString senderName;
    int type = 1;
    QString text;

    bool operator==(const MessageQuote &) const = default;
};

// Replacements for ChatMessage::copyWith; unset fields are carried over.
struct ChatMessageChanges {
    std::optional<QString> url;
    std::optional<QString> name;
    std::optional<qint64> size;
    std::optional<QString> mimeType;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<double> uploadProgress;
    std::optional<MessageDeliveryStatus> deliveryStatus;
    std::optional<QString> failureText;
    bool clearFailure = false;  // the failure text becomes absent, whatever failureText says
};

struct ChatMessage {
    QString clientMsgNo;
    std::optional<qint64> messageId;
    qint64 messageSeq = 0;  // 0 while not stored by the server
    QString channelId;
    int channelType = 1;
    int type = 1;  // 1 text, 2 image, 8 file, -100 a local system tip
    QString text;
    std::optional<QString> url;
    std::optional<QString> name;
    std::optional<qint64> size;
    std::optional<QString> mimeType;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<QByteArray> localPreview;
    std::optional<double> uploadProgress;
    std::optional<MessageQuote> reply;
    QString fromUid;
    qint64 timestamp = 0;  // ms since the epoch
    bool mine = false;
    MessageDeliveryStatus deliveryStatus = MessageDeliveryStatus::sent;
    std::optional<QString> failureText;

    ChatMessage copyWith(const ChatMessageChanges &changes) const;
    bool operator==(const ChatMessage &) const = default;
};

inline constexpr int kLocalSystemTipType = -100;

// "seq:<n>", else "id:<n>", else "client:<no>", else "time:<ms>:<from>:<text>".
QString messageIdentityKey(const ChatMessage &message);
// Sequence ascending; equal sequences by timestamp ascending.
bool compareMessagesBySeq(const ChatMessage &a, const ChatMessage &b);

}  // namespace kestrin::messaging

// Its members move by their bytes (texts, byte arrays and optionals of them), so long lists of
// messages grow by a block move instead of copying every message.
Q_DECLARE_TYPEINFO(kestrin::messaging::MessageQuote, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(kestrin::messaging::ChatMessage, Q_RELOCATABLE_TYPE);
