/*
 * Turns a message into look values without keeping any state. messageBubbleKind sorts the message
 * first, and colours, padding and maximum width are then chosen by that kind, so a change to its
 * rules reaches them all. The remaining functions make the quote's width and title, the retry
 * tooltip and the time label.
 */
#include "app/messaging/views/message_bubble_look.h"

#include "app/messaging/chat_message.h"
#include "app/messaging/views/message_view_style.h"
#include "app/ui/format/clock.h"

namespace kestrin::messaging {

namespace {

constexpr int kImageMessageType = 2;
constexpr int kFileMessageType = 8;

// Makes a missing text and one of only whitespace look the same to the callers.
QString trimmedOrEmpty(const std::optional<QString> &text) { return text ? text->trimmed() : QString(); }

}  // namespace

MessageBubbleKind messageBubbleKind(const ChatMessage &message)
{
    // The order matters: a tip is recognised by type alone, while images and files also need
    // something to show or they fall through to text. A file message with a blank address but the
    // name "a.pdf" is still a file; with both blank it is text.
    if (message.type == kLocalSystemTipType)
        return MessageBubbleKind::localTip;
    if (message.type == kImageMessageType &&
        (!trimmedOrEmpty(message.url).isEmpty() || (message.localPreview && !message.localPreview->isEmpty())))
        return MessageBubbleKind::image;
    if (message.type == kFileMessageType && (!trimmedOrEmpty(message.url).isEmpty() || !trimmedOrEmpty(message.name).isEmpty()))
        return MessageBubbleKind::file;
    return MessageBubbleKind::text;
}

bool isBareImage(const ChatMessage &message)
{
    return messageBubbleKind(message) == MessageBubbleKind::image && !message.reply;
}

BubbleColours bubbleColours(const ChatMessage &message, bool desktop)
{
    const bool own = message.mine;
    const qreal vertical = desktop ? 8 : 6;
    BubbleColours look;
    switch (messageBubbleKind(message)) {
    case MessageBubbleKind::localTip:
        look.background = QColor::fromRgba(style::kLocalTipFill);
        look.padding = QMarginsF(10, 4, 10, 4);
        look.shadow = false;
        break;
    case MessageBubbleKind::image:
        // A bare image returns early, leaving background and border invalid and the padding zero;
        // only its tail has a colour.
        if (!message.reply) {
            look.tail = QColor::fromRgba(own ? style::kBareImageOwnTail : style::kBareImagePeerTail);
            look.shadow = false;
            return look;
        }
        // A quoted image takes the text bubble's colours by falling through, but keeps this
        // padding of 4 because the text case sets its own only where none is set yet.
        look.padding = QMarginsF(4, 4, 4, 4);
        [[fallthrough]];
    case MessageBubbleKind::text:
        look.background = QColor::fromRgba(own ? style::kOwnBubble
                                               : (desktop ? style::kPeerBubbleDesktop : style::kPeerBubbleMobile));
        look.border = QColor::fromRgba(own ? style::kOwnBubbleBorder
                                           : (desktop ? style::kPeerBubbleBorderDesktop : style::kPeerBubbleBorderMobile));
        if (look.padding.isNull())
            look.padding = QMarginsF(12, vertical, 12, vertical);
        break;
    case MessageBubbleKind::file:
        look.background = QColor::fromRgba(own ? style::kOwnFileBubble : style::kPeerFileBubble);
        look.border = QColor::fromRgba(style::kFileBubbleBorder);
        look.padding = QMarginsF(12, vertical, 12, vertical);
        break;
    }
    // The tail takes the bubble's fill so that both look like one shape.
    look.tail = look.background;
    return look;
}

qreal bubbleCornerRadius(bool desktop) { return desktop ? style::kBubbleRadiusDesktop : style::kBubbleRadiusMobile; }

qreal bubbleMaxWidth(const ChatMessage &message, bool desktop, qreal windowWidth)
{
    switch (messageBubbleKind(message)) {
    case MessageBubbleKind::image:
    case MessageBubbleKind::file:
        // On desktop the limit is fixed and windowWidth has no effect; on mobile it is a share of
        // the window.
        return desktop ? style::kMediaBubbleMaxDesktop : style::kMediaBubbleMaxMobileScale * windowWidth;
    case MessageBubbleKind::localTip:
        return desktop ? style::kLocalTipMaxDesktop : style::kLocalTipMaxMobile;
    case MessageBubbleKind::text:
        break;
    }
    return desktop ? style::kTextBubbleMaxDesktop : style::kTextBubbleMaxMobileScale * windowWidth;
}

qreal quotedBlockMaxWidth(bool desktop, qreal windowWidth)
{
    if (desktop)
        return style::kQuoteMaxDesktop;
    // The share of the window is held between the minimum and the maximum, so neither a very
    // narrow nor a very wide window takes the quote beyond them.
    return qBound(style::kQuoteMobileMin, style::kQuoteMobileScale * windowWidth, style::kQuoteMobileMax);
}

QString retryTooltip(const ChatMessage &message)
{
    const QString failure = trimmedOrEmpty(message.failureText);
    if (failure.isEmpty())
        return QStringLiteral("发送失败，点击重试");
    // A non-blank failure text implies the optional has a value. The text is used untrimmed;
    // trimming served only the blank check.
    return *message.failureText + QStringLiteral("\n点击重试");
}

QString formatMessageTimeLabel(qint64 epochMillis)
{
    if (epochMillis < 1)
        return QStringLiteral("刚刚");
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(epochMillis).toLocalTime();
    // Counts calendar days in local time, not spans of 24 hours: a message from 23:50 seen at
    // 00:10 is already yesterday's. A time on a later date gives a negative count and gets the
    // month and day form.
    const qint64 days = time.date().daysTo(ui::currentDateTime().toLocalTime().date());
    const QString clock = time.toString(QStringLiteral("HH:mm"));
    if (days == 0)
        return clock;
    if (days == 1)
        return QStringLiteral("昨天 ") + clock;
    return time.toString(QStringLiteral("MM-dd ")) + clock;
}

QString quotedBlockTitle(const QString &senderName)
{
    const QString trimmed = senderName.trimmed();
    // A name of only spaces counts as missing and gets the fallback title.
    return trimmed.isEmpty() ? QStringLiteral("引用消息") : trimmed;
}

}  // namespace kestrin::messaging
