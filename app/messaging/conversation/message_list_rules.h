#pragma once
// The content rules of a conversation's message list: which two messages are the same, the display
// order, where a time separator goes, which messages the user hid on this device, and the preview
// and time texts a conversation shows in the message centre.

#include "app/messaging/chat_message.h"

#include <QDateTime>

#include <compare>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kestrin::messaging {

// Same client number (both non-empty), same positive id or same positive sequence. No trimming.
bool isSameMessage(const ChatMessage &shown, const ChatMessage &incoming);

// The position a message takes in a conversation: sequence (an unsequenced one, below 1, after
// every sequenced one), then timestamp, then client number as text.
struct DisplayOrderKey {
    qint64 sequence = 0;
    qint64 timestamp = 0;
    QString clientMsgNo;

    std::strong_ordering operator<=>(const DisplayOrderKey &other) const;
    bool operator==(const DisplayOrderKey &) const = default;
};
inline constexpr qint64 kUnsequencedOrder = 1073741824;
DisplayOrderKey displayOrderKey(const ChatMessage &message);
// Negative, 0 or positive like a comparator.
int compareForDisplay(const ChatMessage &a, const ChatMessage &b);

// Every key under which a hidden message may have been stored: its identity key, and the "seq:",
// "id:" and "client:" forms of the sequence, id and client number it has now. A message keeps being
// hidden when the server assigns its sequence after the user hid it.
QStringList messageKeyForms(const ChatMessage &message);
bool isLocallyDeleted(const ChatMessage &message, const QSet<QString> &deletedKeys);
QList<ChatMessage> visibleMessages(const QList<ChatMessage> &messages, const QSet<QString> &deletedKeys);

// The largest positive sequence, else 0.
qint64 latestSequence(const QList<ChatMessage> &messages);

// A separator opens a new local calendar day or a gap of 5 minutes (300000 ms) or more; a local tip
// never has one, and a message without a timestamp only as the first of the list.
bool needsTimeSeparator(const ChatMessage *previous, const ChatMessage &message);

// One line: a tip's text or "系统消息", a non-empty text with white space collapsed, "[图片]",
// "[文件] " + name (or "[文件]"), else "新消息".
QString conversationPreviewText(const ChatMessage &message);
// "" below 1 ms; "HH:mm" today; "昨天"; "周一".."周日" 2 to 6 days back; else "MM/dd".
QString conversationTimeLabel(qint64 epochMillis, const QDateTime &now);

// "im_local_deleted_messages:<user or 0>:<channel type>:<trimmed channel id>"
QString deletionKey(const std::optional<qint64> &currentUserId, int channelType, const QString &channelId);

}  // namespace kestrin::messaging
