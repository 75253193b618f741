/*
 * Decides from a message's type, owner, text and age which actions it offers, and builds the quote
 * and the recall tip. The functions share no state, and apart from the one-argument
 * canRecallMessage they leave the clock to the caller. A quote made by quoteOfMessage is later
 * compared with messages by messageMatchesQuote.
 */
#include "app/messaging/conversation/actions/message_action_rules.h"

#include "app/ui/format/clock.h"

namespace kestrin::messaging {

namespace {

// Text, image and file, the types forwardMessageTo has a case for; the two must change together.
// Recall uses the same set.
bool isForwardableType(int type)
{
    return type == 1 || type == 2 || type == 8;
}

}  // namespace

bool canCopyMessage(const ChatMessage &message)
{
    return message.type == 1 && !message.text.trimmed().isEmpty();
}

bool canRecallMessage(const ChatMessage &message, qint64 nowMs)
{
    if (!message.mine || !isForwardableType(message.type) || message.timestamp <= 0)
        return false;
    // An age of 600000 ms still passes and 600001 does not; an age of -1, a message stamped ahead
    // of nowMs, is refused.
    const qint64 age = nowMs - message.timestamp;
    return age >= 0 && age <= kRecallWindowMs;
}

bool canRecallMessage(const ChatMessage &message)
{
    return canRecallMessage(message, ui::currentDateTime().toMSecsSinceEpoch());
}

// An own text message five minutes old gets reply, copy, forward, recall and delete-local; another
// person's image gets reply, forward and delete-local; type 99 gets reply alone.
QList<MessageActionOffer> offeredMessageActions(const ChatMessage &message, qint64 nowMs)
{
    if (message.type == kLocalSystemTipType)
        return {};
    QList<MessageActionOffer> offers{{QStringLiteral("reply"), QStringLiteral("引用"), QStringLiteral("reply")}};
    if (canCopyMessage(message))
        offers.append({QStringLiteral("copy"), QStringLiteral("复制"), QStringLiteral("content_copy")});
    if (isForwardableType(message.type))
        offers.append({QStringLiteral("forward"), QStringLiteral("转发"), QStringLiteral("arrow_forward")});
    if (canRecallMessage(message, nowMs))
        offers.append({QStringLiteral("recall"), QStringLiteral("撤回"), QStringLiteral("undo")});
    if (message.type != 99)
        offers.append({QStringLiteral("delete-local"), QStringLiteral("删除"), QStringLiteral("delete_outline"), true});
    return offers;
}

QString quotePreviewText(const ChatMessage &message)
{
    // Text goes before type, so an image that has text is quoted by that text. Line breaks and
    // runs of spaces shrink to one space.
    const QString text = message.text.simplified();
    if (!text.isEmpty())
        return text;
    if (message.type == 2)
        return QStringLiteral("[图片]");
    if (message.type == 8) {
        const QString name = message.name.value_or(QString()).trimmed();
        return name.isEmpty() ? QStringLiteral("[文件]") : QStringLiteral("[文件] ") + name;
    }
    return QStringLiteral("消息");
}

MessageQuote quoteOfMessage(const ChatMessage &message, const QString &senderName)
{
    MessageQuote quote;
    quote.clientMsgNo = message.clientMsgNo;
    quote.messageId = message.messageId;
    quote.messageSeq = message.messageSeq;
    quote.senderUid = message.fromUid;
    quote.senderName = message.mine ? QStringLiteral("我") : senderName;
    quote.type = message.type;
    quote.text = quotePreviewText(message);
    return quote;
}

bool messageMatchesQuote(const ChatMessage &message, const MessageQuote &quote)
{
    // The first pair present on both sides decides alone: sequences 7 and 8 mean no match, even if
    // the ids are equal. A side without a sequence falls through to the id, then to the client
    // number.
    if (message.messageSeq > 0 && quote.messageSeq > 0)
        return message.messageSeq == quote.messageSeq;
    if (message.messageId.value_or(0) > 0 && quote.messageId.value_or(0) > 0)
        return *message.messageId == *quote.messageId;
    const QString client = message.clientMsgNo.trimmed();
    return !client.isEmpty() && client == quote.clientMsgNo.trimmed();
}

// The identifiers and the timestamp are carried over, so the tip can be matched to the recalled
// message and keeps its time. Its type makes offeredMessageActions return nothing for it.
ChatMessage recallTipOf(const ChatMessage &recalled)
{
    ChatMessage tip;
    tip.clientMsgNo = recalled.clientMsgNo;
    tip.messageId = recalled.messageId;
    tip.messageSeq = recalled.messageSeq;
    tip.channelId = recalled.channelId;
    tip.channelType = recalled.channelType;
    tip.timestamp = recalled.timestamp;
    tip.type = kLocalSystemTipType;
    tip.text = QStringLiteral("你撤回了一条消息");
    tip.mine = false;
    tip.deliveryStatus = MessageDeliveryStatus::sent;
    return tip;
}

}  // namespace kestrin::messaging
