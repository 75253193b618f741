/*
 * Paints three placeholder cards directly, without child widgets, at a fixed total height. The
 * height constant and the steps of y in paintEvent describe the same card, so they must be changed
 * together.
 */
#include "app/approval/views/compact/compact_card_skeleton.h"

#include "app/approval/views/approval_style.h"

#include <QPainter>

namespace kestrin::approval {

namespace cs = compact_style;

namespace {

constexpr int kSkeletonPadding = 14;
// Padding, then bars and gaps from top to bottom, then padding: 14 + 24 + 12 + 18 + 8 + 14 + 14 +
// 38 + 14 = 156.
constexpr int kSkeletonCardHeight = kSkeletonPadding + 24 + 12 + 18 + 8 + 14 + 14 + 38 + kSkeletonPadding;
constexpr int kSkeletonCards = 3;

}  // namespace

CompactCardSkeletonList::CompactCardSkeletonList(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mobile-approval-skeleton"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize CompactCardSkeletonList::sizeHint() const
{
    // Gaps lie only between cards, so three cards give 468 plus two gaps.
    return {320, kSkeletonCards * kSkeletonCardHeight + (kSkeletonCards - 1) * cs::kCardGap};
}

void CompactCardSkeletonList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel less than the widget, which together with the 0.5 offset keeps the outline inside.
    const qreal width = this->width() - 1;
    for (int card = 0; card < kSkeletonCards; ++card) {
        const qreal top = card * (kSkeletonCardHeight + cs::kCardGap) + 0.5;
        painter.setPen(QColor(cs::kCardBorder));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(0.5, top, width, kSkeletonCardHeight - 1), cs::kSkeletonRadius, cs::kSkeletonRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(cs::kSkeletonBar));
        const qreal left = kSkeletonPadding;
        const qreal inner = width - 2 * kSkeletonPadding;
        qreal y = top + kSkeletonPadding;
        painter.drawRoundedRect(QRectF(left, y, 136, 24), 12, 12);
        y += 24 + 12;
        painter.drawRoundedRect(QRectF(left, y, inner, 18), 10, 10);
        y += 18 + 8;
        // The short bar is 180 wide but shrinks with a narrow card.
        painter.drawRoundedRect(QRectF(left, y, qMin<qreal>(180, inner), 14), 10, 10);
        y += 14 + 14;
        // Three equal blocks with two gaps of 8. At a widget width of 320, inner is 291 and each
        // block is about 91.7 wide.
        const qreal third = (inner - 2 * 8) / 3;
        for (int i = 0; i < 3; ++i)
            painter.drawRoundedRect(QRectF(left + i * (third + 8), y, third, 38), 12, 12);
    }
}

}  // namespace kestrin::approval
