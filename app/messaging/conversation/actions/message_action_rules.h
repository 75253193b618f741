#pragma once
// Which actions a message offers and the values those actions are built from: the quote a reply
// carries and the tip that takes a recalled message's place.

#include "app/messaging/chat_message.h"

#include <QList>
#include <QString>

namespace kestrin::messaging {

// A recall is allowed up to ten minutes after sending, the bound included.
inline constexpr qint64 kRecallWindowMs = 600000;

struct MessageActionOffer {
    QString value;  // "reply", "copy", "forward", "recall", "delete-local"
    QString label;
    QString icon;
    bool destructive = false;
};

// A text message whose trimmed text is not empty.
bool canCopyMessage(const ChatMessage &message);
// An own text, image or file message sent 0 to 600000 ms before nowMs (a future one does not qualify).
bool canRecallMessage(const ChatMessage &message, qint64 nowMs);
// The same against the local clock.
bool canRecallMessage(const ChatMessage &message);

// The actions offered for a message, always in the same order; none for a local tip.
QList<MessageActionOffer> offeredMessageActions(const ChatMessage &message, qint64 nowMs);

// The one-line text of a quote: the collapsed text, "[图片]", "[文件] name" / "[文件]", else "消息".
QString quotePreviewText(const ChatMessage &message);
MessageQuote quoteOfMessage(const ChatMessage &message, const QString &senderName);
// Same positive sequence, else same positive id, else same non-blank trimmed client number.
bool messageMatchesQuote(const ChatMessage &message, const MessageQuote &quote);

// The local tip "你撤回了一条消息" that replaces a recalled message in the list.
ChatMessage recallTipOf(const ChatMessage &recalled);

}  // namespace kestrin::messaging
