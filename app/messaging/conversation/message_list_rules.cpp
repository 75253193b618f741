/*
 * Answers content questions about chat messages without keeping state between calls: equality,
 * order, local hiding, separators and preview or time texts. Ordering goes through
 * displayOrderKey, which compareForDisplay compares field by field. Hiding goes through
 * messageKeyForms, whose strings isLocallyDeleted looks up in the set the caller passes.
 */
#include "app/messaging/conversation/message_list_rules.h"

#include <QRegularExpression>

namespace kestrin::messaging {

// One matching criterion is enough, even when the others differ: a shown message with client
// number "a" and sequence 0 is the same as an incoming "a" with sequence 12.
bool isSameMessage(const ChatMessage &shown, const ChatMessage &incoming)
{
    if (!shown.clientMsgNo.isEmpty() && shown.clientMsgNo == incoming.clientMsgNo)
        return true;
    // Testing one id for being positive is enough, since the ids must also be equal.
    if (shown.messageId && incoming.messageId && *shown.messageId > 0 && *shown.messageId == *incoming.messageId)
        return true;
    return shown.messageSeq > 0 && shown.messageSeq == incoming.messageSeq;
}

std::strong_ordering DisplayOrderKey::operator<=>(const DisplayOrderKey &other) const
{
    if (auto c = sequence <=> other.sequence; c != 0)
        return c;
    if (auto c = timestamp <=> other.timestamp; c != 0)
        return c;
    // Plain case-sensitive text comparison, not locale collation, so the result is equal exactly
    // when the defaulted operator== agrees.
    const int text = QStringView(clientMsgNo).compare(QStringView(other.clientMsgNo));
    return text <=> 0;
}

DisplayOrderKey displayOrderKey(const ChatMessage &message)
{
    // Sequence 0 becomes 1073741824, so an unsequenced message sorts after sequence 41 even with
    // an earlier timestamp.
    return {message.messageSeq < 1 ? kUnsequencedOrder : message.messageSeq, message.timestamp, message.clientMsgNo};
}

int compareForDisplay(const ChatMessage &a, const ChatMessage &b)
{
    const auto order = displayOrderKey(a) <=> displayOrderKey(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

QStringList messageKeyForms(const ChatMessage &message)
{
    QStringList keys{messageIdentityKey(message)};
    if (message.messageSeq > 0)
        keys.append(QStringLiteral("seq:") + QString::number(message.messageSeq));
    if (message.messageId && *message.messageId > 0)
        keys.append(QStringLiteral("id:") + QString::number(*message.messageId));
    // The client number is trimmed here, unlike in isSameMessage, so a stored "client:" key must
    // hold the trimmed form.
    const QString client = message.clientMsgNo.trimmed();
    if (!client.isEmpty())
        keys.append(QStringLiteral("client:") + client);
    return keys;
}

bool isLocallyDeleted(const ChatMessage &message, const QSet<QString> &deletedKeys)
{
    // Skips building the key strings when nothing is hidden.
    if (deletedKeys.isEmpty())
        return false;
    for (const QString &key : messageKeyForms(message))
        if (deletedKeys.contains(key))
            return true;
    return false;
}

QList<ChatMessage> visibleMessages(const QList<ChatMessage> &messages, const QSet<QString> &deletedKeys)
{
    if (deletedKeys.isEmpty())
        return messages;
    QList<ChatMessage> visible;
    visible.reserve(messages.size());
    for (const ChatMessage &message : messages)
        if (!isLocallyDeleted(message, deletedKeys))
            visible.append(message);
    return visible;
}

// Needs a list in display order. For sequences 7, 9, 0, 0 it steps over the two zeros and returns
// 9.
qint64 latestSequence(const QList<ChatMessage> &messages)
{
    // Sequenced messages come before unsequenced ones, so the last sequenced one is the largest.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it)
        if (it->messageSeq > 0)
            return it->messageSeq;
    return 0;
}

bool needsTimeSeparator(const ChatMessage *previous, const ChatMessage &message)
{
    if (message.type == kLocalSystemTipType)
        return false;
    if (message.timestamp <= 0)
        return previous == nullptr;
    if (!previous || previous->timestamp <= 0)
        return true;
    const QDate day = QDateTime::fromMSecsSinceEpoch(message.timestamp).date();
    const QDate previousDay = QDateTime::fromMSecsSinceEpoch(previous->timestamp).date();
    // 23:59 to 00:01 gets a separator because the day changes; 10:00 to 10:04 gets none, 10:05
    // does. A timestamp that goes backwards within one day gives a negative gap and no separator.
    return day != previousDay || message.timestamp - previous->timestamp >= 300000;
}

QString conversationPreviewText(const ChatMessage &message)
{
    const QString text = message.text.trimmed();
    if (message.type == kLocalSystemTipType)
        return text.isEmpty() ? QStringLiteral("系统消息") : text;
    if (!text.isEmpty()) {
        // Static, so the pattern is built once and not for each preview.
        static const QRegularExpression whitespace(QStringLiteral("\\s+"));
        return QString(text).replace(whitespace, QStringLiteral(" "));
    }
    if (message.type == 2)
        return QStringLiteral("[图片]");
    if (message.type == 8) {
        const QString name = message.name.value_or(QString()).trimmed();
        return name.isEmpty() ? QStringLiteral("[文件]") : QStringLiteral("[文件] ") + name;
    }
    return QStringLiteral("新消息");
}

QString conversationTimeLabel(qint64 epochMillis, const QDateTime &now)
{
    if (epochMillis < 1)
        return QString();
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(epochMillis).toLocalTime();
    // Counts calendar days, not spans of 24 hours: a message from 23:50 read at 00:10 is one day
    // old. A future day gives a negative count and falls through to the date.
    const qint64 days = time.date().daysTo(now.toLocalTime().date());
    if (days == 0)
        return time.toString(QStringLiteral("HH:mm"));
    if (days == 1)
        return QStringLiteral("昨天");
    // Stops at 6 because 7 days back has the same weekday name as today.
    if (days >= 2 && days <= 6) {
        static const QStringList names{QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                                       QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
                                       QStringLiteral("周日")};
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, the list from 0.
        return names.at(time.date().dayOfWeek() - 1);
    }
    return time.toString(QStringLiteral("MM/dd"));
}

// The channel id is filled in last, so a "%1" inside it is not taken for a placeholder.
QString deletionKey(const std::optional<qint64> &currentUserId, int channelType, const QString &channelId)
{
    return QStringLiteral("im_local_deleted_messages:%1:%2:%3")
        .arg(currentUserId.value_or(0))
        .arg(channelType)
        .arg(channelId.trimmed());
}

}  // namespace kestrin::messaging
