/*
 * Measures and paints the rows of the hit list. The size hint and the painting wrap the snippet
 * with the same helper, font and width, so the text fits the height that was reserved for it. Any
 * change to the margins, padding, fonts or line limit has to reach both. The footer row only gets
 * a height here and is otherwise left blank.
 */
#include "app/messaging/history_search/chat_search_hit_delegate.h"

#include "app/messaging/history_search/chat_search_hit_model.h"
#include "app/ui/theme/theme_colors.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace kestrin::messaging {

namespace {

constexpr int kHitCardMarginX = 12;
constexpr int kHitCardMarginY = 5;
constexpr int kHitCardPadding = 14;
constexpr int kHitCardRadius = 10;
constexpr int kHitLineGap = 6;
constexpr int kHitSnippetMaxLines = 3;
constexpr int kHitSenderPixels = 14;
constexpr int kHitTimePixels = 12;
constexpr int kHitSnippetPixels = 13;

QFont hitFont(const QFont &base, int pixels, bool bold)
{
    // Sizes are set in pixels, so only the family and the other traits come from the view's font.
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The snippet's lines at this width, at most three, the last one elided when text is left over.
QStringList snippetLines(const QString &text, const QFont &font, int width)
{
    QStringList lines;
    // A list narrower than the card's margins and padding gives a width of zero or less, and then
    // there is nothing to lay out.
    if (width <= 0 || text.isEmpty())
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks at words where it can, but also inside a long run without spaces, such as a link,
    // which would otherwise run out of the card.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const QFontMetrics metrics(font);
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With two lines taken, this is the last one. It gets all the remaining text, not just
        // what the layout put on the line, so the ellipsis appears exactly when the rest is wider
        // than the card's content.
        if (lines.size() == kHitSnippetMaxLines - 1) {
            lines.append(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // The layout leaves the space at a break on the line before it, so the line is trimmed.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// Rows span the list's visible width, so the snippet wraps to the card the row will have.
int rowWidthOf(const QStyleOptionViewItem &option)
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport()->width();
    // Without an item view as the widget, the option's own rectangle is the only width at hand.
    return option.rect.width();
}

}  // namespace

QSize ChatSearchHitDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int rowWidth = rowWidthOf(option);
    if (index.data(ChatSearchHitModel::FooterRole).toBool())
        return {rowWidth, kFooterHeight};
    const QFont snippetFont = hitFont(option.font, kHitSnippetPixels, false);
    // The width left for text is the row less margin and padding on both sides: a row of 400 gives
    // 400 - 2 * (12 + 14) = 348.
    const QStringList snippet = snippetLines(index.data(ChatSearchHitModel::SnippetRole).toString(), snippetFont,
                                             rowWidth - 2 * (kHitCardMarginX + kHitCardPadding));
    // An empty text still reserves one line, so the card keeps its shape.
    const int lines = std::max(1, int(snippet.size()));
    // The height adds up as 38 for margins and padding, the sender line, a gap of 6, and one to
    // three snippet lines.
    const int height = 2 * (kHitCardMarginY + kHitCardPadding)
        + QFontMetrics(hitFont(option.font, kHitSenderPixels, true)).height() + kHitLineGap
        + lines * QFontMetrics(snippetFont).lineSpacing();
    return {rowWidth, height};
}

void ChatSearchHitDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (index.data(ChatSearchHitModel::FooterRole).toBool())
        return;
    // The painter is shared by all rows of the view, so the pen, font and render hint set here
    // must not leak into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The extra half pixel puts the middle of the 1 pixel outline on pixel centres: around x =
    // 12.5 it covers 12 to 13 and stays sharp under antialiasing.
    const QRectF card = QRectF(option.rect).adjusted(kHitCardMarginX + 0.5, kHitCardMarginY + 0.5,
                                                      -kHitCardMarginX - 0.5, -kHitCardMarginY - 0.5);
    QPainterPath path;
    path.addRoundedRect(card, kHitCardRadius, kHitCardRadius);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    painter->fillPath(path, QColor::fromRgb(hovered ? ui::colors::kHoverFill : ui::colors::kCard));
    painter->setPen(QPen(QColor::fromRgb(ui::colors::kOutlineVariant), 1));
    painter->drawPath(path);

    // Aligning rounds the card outwards and so takes the half pixels back. For a row of 400 the
    // card runs from 12.5 to 387.5, aligns to 12 to 388, and less the padding leaves 348, the
    // width used in the size hint.
    const QRect content = card.toAlignedRect().adjusted(kHitCardPadding, kHitCardPadding, -kHitCardPadding,
                                                         -kHitCardPadding);
    const QFont senderFont = hitFont(option.font, kHitSenderPixels, true);
    const QFont timeFont = hitFont(option.font, kHitTimePixels, false);
    const QFont snippetFont = hitFont(option.font, kHitSnippetPixels, false);
    const int headHeight = QFontMetrics(senderFont).height();

    const QString time = index.data(ChatSearchHitModel::TimeRole).toString();
    const int timeWidth = QFontMetrics(timeFont).horizontalAdvance(time);
    painter->setFont(timeFont);
    painter->setPen(QColor::fromRgb(ui::colors::kTextTertiary));
    // QRect::right() is the last pixel inside the rectangle, hence the + 1: with right at 373 and
    // a time 60 wide, the text takes 314 to 373.
    painter->drawText(QRect(content.right() - timeWidth + 1, content.top(), timeWidth, headHeight),
                      Qt::AlignRight | Qt::AlignVCenter, time);

    // The time is placed first and keeps its full width; the sender gets what is left after a gap
    // of 12 and is elided to that. The floor of 0 guards against a card narrower than its time.
    const int senderWidth = std::max(0, content.width() - timeWidth - 12);
    painter->setFont(senderFont);
    painter->setPen(QColor::fromRgb(ui::colors::kTextPrimary));
    painter->drawText(QRect(content.left(), content.top(), senderWidth, headHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(senderFont).elidedText(index.data(ChatSearchHitModel::SenderRole).toString(),
                                                          Qt::ElideRight, senderWidth));

    painter->setFont(snippetFont);
    painter->setPen(QColor::fromRgb(ui::colors::kTextSecondary));
    const int lineSpacing = QFontMetrics(snippetFont).lineSpacing();
    int top = content.top() + headHeight + kHitLineGap;
    for (const QString &line :
         snippetLines(index.data(ChatSearchHitModel::SnippetRole).toString(), snippetFont, content.width())) {
        painter->drawText(QRect(content.left(), top, content.width(), lineSpacing), Qt::AlignLeft | Qt::AlignVCenter,
                          line);
        top += lineSpacing;
    }
    painter->restore();
}

}  // namespace kestrin::messaging
