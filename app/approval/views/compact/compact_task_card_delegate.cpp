/*
 * Measures and draws the rows of the compact task list, which are either task cards or a footer
 * line. layoutCard() reads the model's roles and places each part once, relative to the card's
 * top-left corner. geometry() takes the row height and the action button's rectangle from that
 * layout, and paint() draws from a layout built the same way, so what is measured and what is
 * drawn agree as long as the width is the same. Nothing is cached: a layout is computed anew for
 * each call.
 */
#include "app/approval/views/compact/compact_task_card_delegate.h"

#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/compact/compact_task_list_model.h"
#include "app/approval/views/approval_list_texts.h"
#include "app/approval/views/compact/compact_text_rules.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrin::approval {

namespace cs = compact_style;
using Model = CompactTaskListModel;

namespace {

// 36 px in all: paint() leaves 14 above and 2 below, so 20 remain for the text.
constexpr int kFooterHeight = 14 + 20 + 2;

QFont cardFont(qreal pixelSize, QFont::Weight weight)
{
    return approvalFont(pixelSize, weight);
}

struct Chip
{
    QString text;
    QFont font;
    QColor foreground;
    QColor background;
    // Outer size with the padding, so placing and wrapping need no further allowance.
    QSizeF size;
};

Chip makeChip(const QString &text, qreal px, QFont::Weight weight, qreal padX, qreal padY, QColor fg, QColor bg)
{
    Chip chip{text, cardFont(px, weight), fg, bg, {}};
    const QFontMetricsF metrics(chip.font);
    // Padding counts on both sides: text 40 wide and 14 high with padding 9 and 4 gives a chip of
    // 58 by 22.
    chip.size = QSizeF(metrics.horizontalAdvance(text) + 2 * padX, metrics.height() + 2 * padY);
    return chip;
}

QList<Chip> topChips(const QModelIndex &index)
{
    const bool cc = index.data(Model::IsCcRole).toBool();
    QList<Chip> chips{makeChip(index.data(Model::FlowNameRole).toString(), 11, QFont::Bold, 9, 4,
                               QColor(cc ? cs::kCcChipText : cs::kTypeChipText),
                               QColor(cc ? cs::kCcChipBackground : cs::kTypeChipBackground))};
    const auto urgency = static_cast<kestrin::ui::ApprovalUrgency>(index.data(Model::UrgencyRole).toInt());
    // An urgency without chip text adds nothing, so the list has one chip or two, the flow name
    // first.
    if (const QString urgencyText = approvalUrgencyChipText(urgency); !urgencyText.isEmpty()) {
        chips.append(makeChip(urgencyText, 10, QFont::Bold, 8, 4, approvalUrgencyTextColor(urgency),
                              approvalUrgencyFillColor(urgency)));
    }
    return chips;
}

// Every part of a card placed from its top-left (0, 0) inside a card width wide.
struct CardLayout
{
    struct Text
    {
        QString text;
        QFont font;
        QColor color;
        QRectF rect;
    };
    QList<QPair<Chip, QPointF>> chips;
    QList<Text> texts;
    Chip badge;
    QPointF badgeAt;
    QRectF action;
    qreal height = 0;
};

// y runs down the card and is advanced by each part that is present, so an absent part takes no
// space. The view's row position plays no part here; paint() moves the painter instead.
CardLayout layoutCard(const QModelIndex &index, qreal width)
{
    CardLayout layout;
    const qreal left = cs::kCardPadLeft;
    // The left padding serves for the right side as well.
    const qreal inner = width - 2 * cs::kCardPadLeft;
    qreal y = cs::kCardPadTop;

    // Top line: the chips wrap on the left, the time on the right 3 px lower.
    const QFont timeFont = cardFont(11, QFont::Normal);
    const QString time = index.data(Model::TimeTextRole).toString();
    const qreal timeWidth = QFontMetricsF(timeFont).horizontalAdvance(time);
    // The chips leave the time its width plus a gap of 10. The floor of 40 keeps the limit
    // positive on a very narrow card.
    const qreal chipsWidth = qMax<qreal>(40, inner - timeWidth - 10);
    qreal x = 0, lineTop = 0, lineHeight = 0;
    for (const Chip &chip : topChips(index)) {
        // The test on x keeps a chip wider than the limit on the line it starts, without an empty
        // line above it. With a limit of 200, chips of 120 and 90 wrap: the second would run from
        // 127 to 217.
        if (x > 0 && x + chip.size.width() > chipsWidth) {
            x = 0;
            lineTop += lineHeight + 6;
            lineHeight = 0;
        }
        layout.chips.append({chip, QPointF(left + x, y + lineTop)});
        x += chip.size.width() + 7;
        lineHeight = qMax(lineHeight, chip.size.height());
    }
    const qreal timeHeight = QFontMetricsF(timeFont).height();
    layout.texts.append({time, timeFont, QColor(cs::kCardTime), QRectF(left + inner - timeWidth, y + 3, timeWidth, timeHeight)});
    // The time sits 3 px lower, so that offset counts when it reaches below the chips.
    y += qMax(lineTop + lineHeight, 3 + timeHeight);

    // Adds one full-width line and moves y past it. lineFactor stretches the line's box, not the
    // font; paint() centres the text vertically in it. Text that is too long is cut there, never
    // wrapped.
    const auto addLine = [&](qreal gap, const QString &text, const QFont &font, QRgb color, qreal lineFactor = 1.0) {
        y += gap;
        const qreal height = QFontMetricsF(font).height() * lineFactor;
        layout.texts.append({text, font, QColor(color), QRectF(left, y, inner, height)});
        y += height;
    };
    addLine(7, index.data(Model::TitleRole).toString(), cardFont(14.5, QFont::Bold), cs::kCardTitle);
    const QString number = index.data(Model::DocumentNumberRole).toString();
    if (!number.isEmpty())
        addLine(3, number, cardFont(12, QFont::Normal), cs::kCardNumber, 1.3);

    // The number of entries selects the form: one is a plain summary line, two are the amount and
    // a summary, either of which may be empty. With another count no line is added.
    const QStringList amounts = index.data(Model::AmountLinesRole).toStringList();
    const bool cc = index.data(Model::IsCcRole).toBool();
    if (amounts.size() == 1) {
        addLine(6, amounts[0], cardFont(12.5, QFont::Normal), cs::kCardSummary, 1.45);
    } else if (amounts.size() == 2) {
        if (!amounts[0].isEmpty())
            addLine(6, amounts[0], cc ? cardFont(13.5, QFont::Medium) : cardFont(16, QFont::Bold),
                    cc ? cs::kCardCcAmount : cs::kCardAmount);
        if (!amounts[1].isEmpty())
            addLine(6, amounts[1], cardFont(12.5, QFont::Normal), cs::kCardSummary, 1.45);
    }

    // Bottom line: meta, badge, then the action button.
    y += 8;
    const QString status = index.data(Model::StatusRole).toString();
    const QColor statusColor = compactCardStatusColor(status);
    QColor badgeBackground = statusColor;
    badgeBackground.setAlphaF(0.10);
    layout.badge = makeChip(status, 10.5, QFont::DemiBold, 8, 5, statusColor, badgeBackground);
    const bool hasAction = index.data(Model::HasActionRole).toBool();
    const QFont metaFont = cardFont(12, QFont::Normal);
    const qreal metaHeight = QFontMetricsF(metaFont).height() * 1.25;
    // The tallest of the three sets the row, and each is centred in it. Without an action the
    // button's height does not count.
    const qreal rowHeight = std::max({metaHeight, layout.badge.size.height(), hasAction ? qreal(cs::kActionHeight) : 0.0});
    // Moves left as parts are placed from the right edge. With that edge at 300, no action and a
    // badge 60 wide, the badge starts at 240 and the meta text ends at 232.
    qreal right = left + inner;
    if (hasAction) {
        layout.action = QRectF(right - cs::kActionWidth, y + (rowHeight - cs::kActionHeight) / 2, cs::kActionWidth,
                               cs::kActionHeight);
        right -= cs::kActionWidth + 6;
    }
    right -= layout.badge.size.width();
    layout.badgeAt = QPointF(right, y + (rowHeight - layout.badge.size.height()) / 2);
    const qreal metaRight = right - (hasAction ? 6 : 8);
    // The meta text gets what is left over. The width is held at 0 or more, since badge and button
    // are placed first and could use up a narrow card.
    layout.texts.append({index.data(Model::MetaTextRole).toString(), metaFont, QColor(cs::kCardMeta),
                         QRectF(left, y + (rowHeight - metaHeight) / 2, qMax<qreal>(0, metaRight - left), metaHeight)});
    y += rowHeight + cs::kCardPadBottom;
    layout.height = y;
    return layout;
}

void paintChip(QPainter *painter, const Chip &chip, QPointF at, qreal radius)
{
    const QRectF rect(at, chip.size);
    painter->setPen(Qt::NoPen);
    painter->setBrush(chip.background);
    // A negative radius asks for a pill with fully round ends; the status badge passes a fixed
    // radius instead.
    painter->drawRoundedRect(rect, radius < 0 ? rect.height() / 2 : radius, radius < 0 ? rect.height() / 2 : radius);
    painter->setFont(chip.font);
    painter->setPen(chip.foreground);
    painter->drawText(rect, Qt::AlignCenter, chip.text);
}

}  // namespace

CompactTaskCardDelegate::CompactTaskCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

// The rectangles are relative to the row's top-left corner, so a position in the view has to be
// shifted by the row's origin before comparing. The footer has neither card nor action, and both
// its rectangles are empty.
CompactCardGeometry CompactTaskCardDelegate::geometry(const QModelIndex &index, int width)
{
    if (index.data(Model::IsFooterRole).toBool())
        return {{}, {}, kFooterHeight};
    const CardLayout layout = layoutCard(index, width);
    // Rounded up so that a fractional card still fits: 100.2 takes 101 plus the gap. The gap
    // belongs to the row's height but not to the card's rectangle.
    return {QRectF(0, 0, width, layout.height), layout.action, int(std::ceil(layout.height)) + cs::kCardGap};
}

QSize CompactTaskCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The height is measured for at least 200 px, so a row whose width is still 0 does not get a
    // meaningless layout.
    return QSize(option.rect.width(), geometry(index, qMax(200, option.rect.width())).height);
}

void CompactTaskCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    if (index.data(Model::IsFooterRole).toBool()) {
        const QRectF row = QRectF(option.rect).adjusted(0, 14, 0, -2);
        const bool loading = index.data(Model::FooterLoadingRole).toBool();
        painter->setFont(cardFont(11, QFont::Normal));
        painter->setPen(QColor(loading ? 0xFF667085 : 0xFF98A2B3));
        painter->drawText(row, Qt::AlignCenter, index.data(Model::FooterTextRole).toString());
        painter->restore();
        return;
    }
    const CardLayout layout = layoutCard(index, option.rect.width());
    painter->translate(option.rect.topLeft());
    // Inset by half a pixel, so the 1 px border falls on whole pixels.
    const QRectF card(0.5, 0.5, option.rect.width() - 1.0, layout.height - 1.0);
    // A soft shadow below the card: a few widening translucent outlines.
    for (int i = 1; i <= 4; ++i) {
        QColor shade(0x0F, 0x17, 0x2A);
        shade.setAlphaF(0.010);
        painter->setPen(Qt::NoPen);
        painter->setBrush(shade);
        // Each outline grows by i and drops by 1.5 * i, so the last reaches 10 px below the card
        // and none shows above it. Where they overlap, the faint layers add up and darken towards
        // the card. The white card must be drawn afterwards to cover their middle.
        painter->drawRoundedRect(card.translated(0, 1.5 * i).adjusted(-i, -i, i, i), cs::kCardRadius + i, cs::kCardRadius + i);
    }
    painter->setPen(QPen(QColor(cs::kCardBorder), 1));
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(card, cs::kCardRadius, cs::kCardRadius);

    for (const auto &[chip, at] : layout.chips)
        paintChip(painter, chip, at, -1);
    for (const CardLayout::Text &text : layout.texts) {
        painter->setFont(text.font);
        painter->setPen(text.color);
        // Cuts the text to the width layoutCard() gave it, which is how the meta text yields to
        // badge and button.
        const QString shown = QFontMetricsF(text.font).elidedText(text.text, Qt::ElideRight, text.rect.width());
        painter->drawText(text.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    paintChip(painter, layout.badge, layout.badgeAt, 8);
    // The rectangle stays empty when the row has no action, so no button is drawn.
    if (!layout.action.isEmpty()) {
        painter->setPen(QPen(QColor(cs::kActionBorder), 1));
        painter->setBrush(QColor(cs::kActionBackground));
        painter->drawRoundedRect(layout.action.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter->setFont(cardFont(12, QFont::Bold));
        painter->setPen(QColor(cs::kActionText));
        painter->drawText(layout.action, Qt::AlignCenter, QStringLiteral("处理"));
    }
    painter->restore();
}

}  // namespace kestrin::approval
