/*
 * Measures and paints one chat message row without creating widgets. layoutChatMessageRow turns
 * the input and the row width into rectangles, and paintChatMessageRow draws into them, with an
 * empty rectangle standing for a part that is absent. Text is wrapped once to measure and again to
 * paint, so both passes must use the same fonts, line heights and widths. The layout holds
 * geometry alone, so it must be painted with the same input it was computed from and computed
 * again when the message, the window width or the row width changes.
 */
#include "app/messaging/views/chat_message_row_painter.h"

#include "app/messaging/views/image_message_canvas.h"
#include "app/messaging/views/message_bubble_look.h"
#include "app/messaging/views/message_view_style.h"
#include "app/messaging/views/progress_ring_painter.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/painting/triangle_marker_painter.h"
#include "app/ui/theme/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace kestrin::messaging {

namespace {

constexpr qreal kNameHeight = 16;
constexpr qreal kNameGap = 4;
constexpr qreal kQuoteGap = 6;               // between the quoted block and the content
constexpr qreal kQuotePadH = 8;
constexpr qreal kQuotePadV = 6;
constexpr qreal kQuoteBarWidth = 3;
constexpr qreal kQuoteBarGap = 6;
constexpr qreal kQuoteFont = 12;
constexpr qreal kQuoteTitleLine = 16;
constexpr qreal kQuoteTextLine = 17;
constexpr qreal kQuoteTitleGap = 2;
constexpr int kQuoteTextLines = 2;
constexpr qreal kTipFont = 12;
constexpr qreal kTipIcon = 14;
constexpr qreal kTipIconGap = 4;
constexpr qreal kTipPadH = 10;
constexpr qreal kTipPadV = 4;
constexpr qreal kTipLine = 17;
constexpr qreal kHighlightRadius = 10;

// Lays the text out in lines of the given height at most maxWidth wide; the size it takes.
QSizeF layOutLines(QTextLayout &layout, qreal maxWidth, qreal lineHeight, int maxLines = -1)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    qreal width = 0;
    int lines = 0;
    // A negative maxLines means no limit. Otherwise the loop stops early and the remaining text
    // gets no line.
    while (maxLines < 0 || lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width comes first: a QTextLine has no height or natural width until setLineWidth has
        // filled it with text.
        line.setLineWidth(maxWidth);
        // Lines advance by the fixed lineHeight, not by their own height, so a line with taller
        // fallback glyphs does not change the pitch. The line is centred in its slot: one 15 high
        // in a slot of 17 starts 1 lower.
        line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
        width = qMax(width, line.naturalTextWidth());
        y += lineHeight;
        ++lines;
    }
    layout.endLayout();
    return {std::ceil(width), y};
}

qreal messageLineHeight(bool desktop)
{
    return style::kMessageTextSize * (desktop ? style::kMessageLineHeightDesktop : style::kMessageLineHeightMobile);
}

QSizeF messageTextSize(const QString &text, bool desktop, qreal maxWidth)
{
    QTextLayout layout(text, messageTextFont(desktop));
    return layOutLines(layout, maxWidth, messageLineHeight(desktop));
}

void drawMessageText(QPainter &painter, const QRectF &rect, const QString &text, bool desktop)
{
    // The rectangle can be narrower than the width used for measuring, yet the breaks agree: its
    // width holds the longest measured line, and a word that did not fit the wider limit does not
    // fit this one either.
    QTextLayout layout(text, messageTextFont(desktop));
    layOutLines(layout, rect.width(), messageLineHeight(desktop));
    painter.setPen(QColor::fromRgba(style::kMessageText));
    layout.draw(&painter, rect.topLeft());
}

// Lines of at most maxLines, the last one ending in an ellipsis when the text goes on.
QStringList elidedLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not just what Qt put on it.
        // simplified() turns line breaks and runs of blanks into single blanks, and elidedText
        // adds the ellipsis only if the result is too wide.
        if (lines.size() == maxLines - 1) {
            lines.append(QFontMetricsF(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

QSizeF localTipSize(const QString &text, qreal maxWidth)
{
    QTextLayout layout(text, style::messageViewFont(kTipFont));
    // Padding, icon and icon gap take 20 + 14 + 4 = 38 of the width, so a limit of 300 leaves 262
    // for the text. A single line gives a pill 17 + 8 = 25 high.
    const QSizeF textSize = layOutLines(layout, maxWidth - 2 * kTipPadH - kTipIcon - kTipIconGap, kTipLine);
    return {textSize.width() + 2 * kTipPadH + kTipIcon + kTipIconGap, qMax(textSize.height(), kTipLine) + 2 * kTipPadV};
}

void paintLocalTip(QPainter &painter, const QRectF &pill, const QString &text)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(style::kLocalTipFill));
    // The radius is half the height up to a limit of 12, so a tip of several lines becomes a
    // rounded box instead of a tall capsule.
    painter.drawRoundedRect(pill, qMin(pill.height() / 2, 12.0), qMin(pill.height() / 2, 12.0));
    const QColor colour = QColor::fromRgba(style::kLocalTipText);
    const QPixmap icon = ui::materialPixmap(QStringLiteral("info"), ui::IconStyle::outlined, colour, int(kTipIcon),
                                            painter.device()->devicePixelRatioF());
    // The icon is centred on the first text line, (17 - 14) / 2 = 1.5 below its top, and stays
    // there when the tip has more lines.
    const QRectF iconRect(pill.left() + kTipPadH, pill.top() + kTipPadV + (kTipLine - kTipIcon) / 2, kTipIcon, kTipIcon);
    // The source rectangle counts the pixmap's own pixels, so an icon rendered at twice the scale
    // still fills the 14-unit target.
    painter.drawPixmap(iconRect, icon, QRectF(QPointF(), icon.size()));
    // This leaves the pill's width minus the same 38 that localTipSize added; a change to one of
    // these gaps must reach both places, or the text wraps differently from its measured height.
    const QRectF textRect(iconRect.right() + kTipIconGap, pill.top() + kTipPadV,
                          pill.right() - kTipPadH - iconRect.right() - kTipIconGap, pill.height() - 2 * kTipPadV);
    QTextLayout layout(text, style::messageViewFont(kTipFont));
    layOutLines(layout, textRect.width(), kTipLine);
    painter.setPen(colour);
    layout.draw(&painter, textRect.topLeft());
}

void paintBubbleShadow(QPainter &painter, const QRectF &bubble, qreal radius)
{
    // A shadow of #08000000 one pixel down, its blur of 3 drawn as a few widening layers.
    painter.setPen(Qt::NoPen);
    const QColor shadow = QColor::fromRgba(style::kBubbleShadow);
    // The widest layer comes first. Spread 3 grows the bubble by 1.5 on each side with a third of
    // the alpha, spread 1 by 0.5 with all of it. The layers add up, so the shadow is darkest next
    // to the bubble.
    for (int spread = 3; spread >= 1; --spread) {
        QColor layer = shadow;
        layer.setAlphaF(shadow.alphaF() * (4 - spread) / 3);
        painter.setBrush(layer);
        const QRectF grown = bubble.translated(0, 1).adjusted(-spread / 2.0, -spread / 2.0, spread / 2.0, spread / 2.0);
        // The radius grows by the same amount as the sides, which keeps the corners of the layers
        // parallel to the bubble's.
        painter.drawRoundedRect(grown, radius + spread / 2.0, radius + spread / 2.0);
    }
}

// Statuses other than sending and failed draw nothing. The ring gets no progress value, so its
// movement comes from spinnerAngle, which the caller has to advance between repaints.
void paintDeliveryMark(QPainter &painter, const QRectF &mark, const ChatMessage &message, int spinnerAngle)
{
    if (message.deliveryStatus == MessageDeliveryStatus::sending) {
        paintProgressRing(painter, mark.adjusted(1, 1, -1, -1), std::nullopt,
                          {QColor(Qt::transparent), QColor::fromRgba(style::kSendingRing), 1.6}, spinnerAngle);
    } else if (message.deliveryStatus == MessageDeliveryStatus::failed) {
        const QPixmap icon = ui::materialPixmap(QStringLiteral("error"), ui::IconStyle::round,
                                                QColor::fromRgba(style::kRetryMark), int(style::kMarkSize),
                                                painter.device()->devicePixelRatioF());
        painter.drawPixmap(mark, icon, QRectF(QPointF(), icon.size()));
    }
}

}  // namespace

// Serves both measuring and drawing, so a change here alters row heights as well as looks. On
// desktop the listed families go before the theme's, which remain as fallbacks for glyphs the
// first ones lack.
QFont messageTextFont(bool desktop)
{
    QFont font = style::messageViewFont(style::kMessageTextSize);
    if (desktop) {
        QStringList families = {QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Microsoft YaHei"),
                                QStringLiteral("Segoe UI Emoji"), QStringLiteral("Segoe UI")};
        families += ui::appTheme().fontFamilies;
        font.setFamilies(families);
    }
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return font;
}

// Picks the avatar in order of preference. An own message uses the own picture and leaves members
// empty. Another person's message uses the sender's address, and if that is blank, the
// conversation's picture together with its members. The initial and colour are filled in every
// case.
ImAvatarLook messageAvatarLook(const MessageBubbleInput &input)
{
    ImAvatarLook look;
    look.size = style::kMessageAvatarSize;
    look.cornerFactor = input.desktop ? style::kMessageAvatarCornerDesktop : style::kMessageAvatarCornerMobile;
    if (input.message.mine) {
        look.initial = input.ownInitial.trimmed().isEmpty() ? QStringLiteral("我") : input.ownInitial;
        look.backgroundColor = input.ownColour;
        look.imageUrl = input.ownAvatarUrl;
        return look;
    }
    look.initial = input.sender.initial;
    look.backgroundColor = input.sender.colour;
    const bool senderHasAddress = !input.sender.avatarUrl.trimmed().isEmpty();
    look.imageUrl = senderHasAddress ? input.sender.avatarUrl : input.conversationAvatarUrl;
    if (!senderHasAddress)
        look.members = input.conversationMembers;
    return look;
}

// The angle is in radians: pi / 16 is 11.25 degrees. With Qt's downward y axis a positive angle
// turns clockwise, so the tails of own and other messages lean in mirrored directions.
qreal bubbleTailRotation(bool own) { return (own ? -1 : 1) * M_PI / 16; }

void paintBubbleTail(QPainter &painter, const QRectF &tail, const QColor &colour, bool own)
{
    painter.save();
    // Moving the origin to the tail's centre makes the rotation turn the triangle in place; around
    // the painter's origin it would swing away from the bubble.
    painter.translate(tail.center());
    painter.rotate(qRadiansToDegrees(bubbleTailRotation(own)));
    ui::TriangleMarkerPainter(colour, own).paint(painter, QRectF(-tail.width() / 2, -tail.height() / 2, tail.width(), tail.height()));
    painter.restore();
}

QSizeF quotedBlockSize(const MessageQuote &quote, qreal maxWidth)
{
    const QFont titleFont = style::messageViewFont(kQuoteFont, QFont::Bold);
    const QFont textFont = style::messageViewFont(kQuoteFont);
    // The space beside the text is 2 * 8 + 3 + 6 = 25. paintQuotedBlock subtracts the same amounts
    // step by step, so both must change together.
    const qreal chrome = 2 * kQuotePadH + kQuoteBarWidth + kQuoteBarGap;
    const qreal natural = qMax(QFontMetricsF(titleFont).horizontalAdvance(quotedBlockTitle(quote.senderName)),
                               QFontMetricsF(textFont).horizontalAdvance(quote.text.trimmed()));
    // The width follows the longer of title and text, but is at least kQuoteMinWidth; maxWidth is
    // applied last and wins over that minimum. A natural width of 100.4 asks for 101 + 25 = 126.
    const qreal width = qMin(maxWidth, qMax(style::kQuoteMinWidth, std::ceil(natural) + chrome));
    const int lines = int(elidedLines(quote.text.trimmed(), textFont, width - chrome, kQuoteTextLines).size());
    // One text line gives 12 + 16 + 2 + 17 = 47, two give 64. An empty quote still keeps room for
    // one line.
    return {width, 2 * kQuotePadV + kQuoteTitleLine + kQuoteTitleGap + qMax(1, lines) * kQuoteTextLine};
}

void paintQuotedBlock(QPainter &painter, const QRectF &rect, const MessageQuote &quote)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(style::kQuoteBox));
    painter.drawRoundedRect(rect, 6, 6);
    painter.setBrush(QColor::fromRgba(style::kQuoteBar));
    const QRectF bar(rect.left() + kQuotePadH, rect.top() + kQuotePadV, kQuoteBarWidth, rect.height() - 2 * kQuotePadV);
    painter.drawRoundedRect(bar, kQuoteBarWidth / 2, kQuoteBarWidth / 2);
    const qreal left = bar.right() + kQuoteBarGap;
    // This equals the block's width minus 25, the width at which quotedBlockSize counted the
    // lines, so the text breaks as measured and stays inside the block.
    const qreal width = rect.right() - kQuotePadH - left;
    const QFont titleFont = style::messageViewFont(kQuoteFont, QFont::Bold);
    painter.setFont(titleFont);
    painter.setPen(QColor::fromRgba(style::kQuoteTitle));
    const QRectF title(left, rect.top() + kQuotePadV, width, kQuoteTitleLine);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(quotedBlockTitle(quote.senderName), Qt::ElideRight, width));
    const QFont textFont = style::messageViewFont(kQuoteFont);
    painter.setFont(textFont);
    painter.setPen(QColor::fromRgba(style::kQuoteText));
    qreal y = title.bottom() + kQuoteTitleGap;
    for (const QString &line : elidedLines(quote.text.trimmed(), textFont, width, kQuoteTextLines)) {
        painter.drawText(QRectF(left, y, width, kQuoteTextLine), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += kQuoteTextLine;
    }
    painter.restore();
}

// Works from the outside in and back: the row width limits the bubble, the bubble limits quote and
// content, and their real sizes then give the bubble, the row height and the positions. The
// painting code relies on parts that do not apply staying empty.
ChatMessageRowLayout layoutChatMessageRow(const MessageBubbleInput &input, qreal rowWidth)
{
    const ChatMessage &message = input.message;
    const bool desktop = input.desktop;
    const qreal margin = desktop ? style::kRowMarginDesktop : style::kRowMarginMobile;
    // Both pairs add up to 10: a continuation gets 5 and 5, another message 6 and 4, so continuing
    // shifts the content by one without changing the row's height.
    const qreal top = input.continuation ? 5 : 6;
    const qreal bottom = input.continuation ? 5 : 4;
    ChatMessageRowLayout layout;
    const MessageBubbleKind kind = messageBubbleKind(message);

    if (kind == MessageBubbleKind::localTip) {
        const qreal maxWidth = qMin(bubbleMaxWidth(message, desktop, input.windowWidth), rowWidth - 2 * margin);
        const QSizeF pill = localTipSize(message.text, maxWidth);
        layout.localTip = QRectF((rowWidth - pill.width()) / 2, top, pill.width(), pill.height());
        layout.size = QSizeF(rowWidth, top + pill.height() + bottom);
        // A tip has no avatar, bubble or mark. paintChatMessageRow recognises it by its non-empty
        // localTip and returns just as early.
        return layout;
    }

    const bool own = message.mine;
    const qreal avatar = style::kMessageAvatarSize;
    // Own messages reserve the mark's room even when already sent; otherwise the text could wrap
    // anew, and the row change height, when the status changes.
    const qreal markSpace = own ? style::kMarkSize + style::kMarkGap : 0;
    const qreal available = rowWidth - 2 * margin - avatar - style::kAvatarGap - markSpace;
    // In a very narrow row the fixed parts can exceed the row width; the lower bound of 0 keeps
    // negative widths out of the text layout.
    const qreal maxBubble = qMax(0.0, qMin(bubbleMaxWidth(message, desktop, input.windowWidth), available));
    const BubbleColours colours = bubbleColours(message, desktop);
    const QMarginsF pad = colours.padding;
    const qreal innerMax = qMax(0.0, maxBubble - pad.left() - pad.right());

    QSizeF quote(0, 0);
    if (message.reply)
        quote = quotedBlockSize(*message.reply, qMin(quotedBlockMaxWidth(desktop, input.windowWidth), innerMax));
    QSizeF content;
    switch (kind) {
    case MessageBubbleKind::image:
        content = imageCanvasSize(desktop, input.windowWidth);
        break;
    case MessageBubbleKind::file:
        // A narrow row shrinks the card's width and leaves its height as the caller gave it.
        content = QSizeF(qMin(input.fileCardSize.width(), innerMax), input.fileCardSize.height());
        break;
    default:
        content = messageTextSize(message.text, desktop, innerMax);
        break;
    }
    // The wider of quote and content sets the bubble's inner width; the narrower one keeps its own
    // width and starts at the same left edge.
    const qreal innerWidth = qMax(content.width(), quote.width());
    const qreal innerHeight = quote.height() + (quote.isEmpty() ? 0 : kQuoteGap) + content.height();
    QSizeF bubble(innerWidth + pad.left() + pad.right(), innerHeight + pad.top() + pad.bottom());
    if (kind == MessageBubbleKind::text)
        bubble.setHeight(qMax(bubble.height(), style::kTextBubbleMinHeight));

    const bool showName = !own && input.showSenderName && !input.sender.name.trimmed().isEmpty();
    const qreal nameSpace = showName ? kNameHeight + kNameGap : 0;
    const qreal columnHeight = nameSpace + bubble.height();
    // The row must hold the avatar too, so a bubble with its name that is lower than the avatar
    // does not reduce the height further.
    layout.size = QSizeF(rowWidth, top + qMax(avatar, columnHeight) + bottom);
    layout.highlight = QRectF(margin / 2, 0, rowWidth - margin, layout.size.height());

    if (own) {
        layout.avatar = QRectF(rowWidth - margin - avatar, top, avatar, avatar);
        layout.bubble = QRectF(layout.avatar.left() - style::kAvatarGap - bubble.width(), top + nameSpace, bubble.width(),
                               bubble.height());
    } else {
        layout.avatar = QRectF(margin, top, avatar, avatar);
        layout.bubble = QRectF(layout.avatar.right() + style::kAvatarGap, top + nameSpace, bubble.width(), bubble.height());
    }
    if (showName)
        layout.senderName = QRectF(layout.bubble.left(), top, maxBubble, kNameHeight);
    const QPointF inner = layout.bubble.topLeft() + QPointF(pad.left(), pad.top());
    if (!quote.isEmpty())
        layout.quote = QRectF(inner, quote);
    layout.content = QRectF(inner + QPointF(0, quote.isEmpty() ? 0 : quote.height() + kQuoteGap), content);

    const qreal tailTop = layout.bubble.top() + (kind == MessageBubbleKind::image ? style::kTailTopImage : style::kTailTopOther);
    // The tail's outer edge lies kTailReach beyond the bubble on the avatar's side: past the right
    // edge for own messages, past the left edge for others.
    const qreal tailLeft = own ? layout.bubble.right() + style::kTailReach - style::kTailWidth
                               : layout.bubble.left() - style::kTailReach;
    layout.tail = QRectF(tailLeft, tailTop, style::kTailWidth, style::kTailHeight);

    if (own && message.deliveryStatus != MessageDeliveryStatus::sent) {
        // The mark is centred on the bubble's height up to kTextBubbleMinHeight, so beside a
        // taller bubble it stays near the top instead of moving to the middle.
        const qreal markTop = layout.bubble.top() + (qMin(layout.bubble.height(), style::kTextBubbleMinHeight) - style::kMarkSize) / 2;
        layout.mark = QRectF(layout.bubble.left() - style::kMarkGap - style::kMarkSize, markTop, style::kMarkSize,
                             style::kMarkSize);
    }
    return layout;
}

// Draws from back to front: highlight, name, shadow, bubble, tail, quote, content, avatar, mark. A
// cleared paint flag in the state leaves its part out, while the layout keeps the room for it.
void paintChatMessageRow(QPainter &painter, const ChatMessageRowLayout &layout, const MessageBubbleInput &input,
                         const ChatMessageRowPaintState &state)
{
    const ChatMessage &message = input.message;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!layout.localTip.isEmpty()) {
        paintLocalTip(painter, layout.localTip, message.text);
        painter.restore();
        return;
    }
    if (state.highlight > 0) {
        QColor highlight = QColor::fromRgba(style::kHighlight);
        // The strength scales the colour's own alpha and is limited to 1, so 0.5 shows half of it
        // and a fade that overshoots does no harm.
        highlight.setAlphaF(highlight.alphaF() * qBound(0.0, state.highlight, 1.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(highlight);
        painter.drawRoundedRect(layout.highlight, kHighlightRadius, kHighlightRadius);
    }
    if (!layout.senderName.isEmpty()) {
        const QFont font = style::messageViewFont(style::kSenderNameSize);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(style::kSenderName));
        painter.drawText(layout.senderName, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(input.sender.name.trimmed(), Qt::ElideRight, layout.senderName.width()));
    }
    const BubbleColours colours = bubbleColours(message, input.desktop);
    const qreal radius = bubbleCornerRadius(input.desktop);
    if (colours.shadow)
        paintBubbleShadow(painter, layout.bubble, radius);
    if (colours.background.isValid()) {
        painter.setBrush(colours.background);
        // An invalid border colour means no outline. The pen is set in both cases because the name
        // or shadow step before it leaves its own pen behind.
        painter.setPen(colours.border.isValid() ? QPen(colours.border, 1) : QPen(Qt::NoPen));
        painter.drawRoundedRect(layout.bubble.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    // The tail comes after the bubble, so where the two overlap it covers the bubble's outline.
    if (state.paintTail)
        paintBubbleTail(painter, layout.tail, colours.tail, message.mine);
    // A non-empty quote rectangle is what permits reading message.reply, since the layout sets it
    // just for messages with a reply. A layout kept from another message would break that.
    if (state.paintQuote && !layout.quote.isEmpty())
        paintQuotedBlock(painter, layout.quote, *message.reply);
    switch (messageBubbleKind(message)) {
    case MessageBubbleKind::image:
        if (state.paintImage) {
            ImageCanvasLook canvas;
            canvas.thumb = state.imageThumb;
            canvas.desktop = input.desktop;
            canvas.sending = message.deliveryStatus == MessageDeliveryStatus::sending;
            canvas.uploadProgress = message.uploadProgress;
            paintImageCanvas(painter, layout.content, canvas, state.spinnerAngle);
        }
        break;
    case MessageBubbleKind::text:
        drawMessageText(painter, layout.content, message.text, input.desktop);
        break;
    // For a file message the layout provides the content rectangle, but nothing is drawn in it
    // here.
    default:
        break;
    }
    if (state.paintAvatar)
        paintImAvatar(painter, layout.avatar, messageAvatarLook(input));
    if (state.paintMark && !layout.mark.isEmpty())
        paintDeliveryMark(painter, layout.mark, message, state.spinnerAngle);
    painter.restore();
}

}  // namespace kestrin::messaging
