#pragma once
// The local messages a send puts into the list at once, the friendship refusal, and the uploaded
// image's entry in the media cache.

#include "app/messaging/chat_message.h"
#include "app/messaging/conversation/composer_rules.h"

#include <QCoroTask>

#include <exception>

namespace kestrin::messaging {

// What the page keeps to retry a failed attachment message.
struct AttachmentRetryRecord {
    PickedFile file;
    QString kind;
    std::optional<MessageQuote> quote;
};

struct LocalMessageBase {
    QString channelId;
    int channelType = 1;
    std::optional<qint64> currentUserId;
};

// "app-" + uid + "-" + micros
QString localMessageBaseId(const std::optional<qint64> &currentUserId, qint64 micros);
ChatMessage localTextMessage(const LocalMessageBase &base, const QString &clientMsgNo, const QString &text,
                             const std::optional<MessageQuote> &quote, qint64 timestamp);
ChatMessage localAttachmentMessage(const LocalMessageBase &base, const QString &clientMsgNo,
                                   const PendingAttachment &attachment, const std::optional<MessageQuote> &quote,
                                   qint64 timestamp);
inline const QString kFriendshipTipText = QStringLiteral("对方还不是你的好友，无法发送消息");
ChatMessage friendshipTipMessage(const QString &channelId, int channelType, qint64 micros);

// The tip's text for a backend refusal because the two users are not friends; none otherwise.
std::optional<QString> friendshipErrorText(std::exception_ptr error);
// The error's own message for an ApiException, else fallback.
QString sendFailureText(std::exception_ptr error, const QString &fallback);

// The progress to show for sent of total bytes when shown is on screen: none for an unknown total
// or a step below 0.01 (1.0 always shows).
std::optional<double> nextUploadProgress(double shown, qint64 sent, qint64 total);

// The file extension under which the uploaded image is cached: from the name, else from the URL's
// last path segment; "img" when neither gives 1 to 10 of a-z and 0-9.
QString mediaCacheExtension(const QString &name, const QString &url);
// Puts the uploaded image into the message media cache under the key of its new URL (14 days), from
// the bytes or else the file at path. False on any failure; never throws.
QCoro::Task<bool> cacheUploadedImage(std::optional<QByteArray> bytes, QString name, QString path,
                                     QString scope, QString url);

}  // namespace kestrin::messaging
