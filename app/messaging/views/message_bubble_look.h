// What a chat message bubble looks like, decided from the message alone: its kind, colours,
// padding, width limits, the failure tooltip, and the time divider's label.
#pragma once

#include <QColor>
#include <QMarginsF>
#include <QString>

namespace kestrin::messaging {

struct ChatMessage;

enum class MessageBubbleKind { localTip, text, image, file };

// An image needs a non-blank address or preview bytes; a file a non-blank address or file name;
// anything else is shown as its text.
MessageBubbleKind messageBubbleKind(const ChatMessage &message);
// An image without a quote: drawn without background, border or shadow.
bool isBareImage(const ChatMessage &message);

struct BubbleColours {
    QColor background;  // invalid for none
    QColor border;      // invalid for none
    QColor tail;
    QMarginsF padding;
    bool shadow = true;
};
BubbleColours bubbleColours(const ChatMessage &message, bool desktop);

qreal bubbleCornerRadius(bool desktop);
// Widest a bubble of the message may be on a window of the given width.
qreal bubbleMaxWidth(const ChatMessage &message, bool desktop, qreal windowWidth);
// Width range of the quoted block.
qreal quotedBlockMaxWidth(bool desktop, qreal windowWidth);

// Tooltip of the failure mark: the failure text, a line break and "点击重试"; "发送失败，点击重试"
// when the failure text is blank.
QString retryTooltip(const ChatMessage &message);

// "刚刚" below 1 ms; "HH:mm" today; "昨天 HH:mm" yesterday; "MM-dd HH:mm" for any other day.
QString formatMessageTimeLabel(qint64 epochMillis);

// The title of a quoted block: the trimmed sender name, else "引用消息".
QString quotedBlockTitle(const QString &senderName);

}  // namespace kestrin::messaging
