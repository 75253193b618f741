/*
 * Presets a ui::SurfacePanel with the card's fill, border, radius and shadow, leaving the child
 * and the padding to the caller.
 */
#include "app/messaging/views/surface_card.h"

namespace kestrin::messaging {

namespace {

constexpr QRgb kSurfaceCardFill = 0xF7FFFFFF;    // white, slightly translucent
constexpr QRgb kSurfaceCardBorder = 0xFFE4E9F0;
// The top byte is alpha: 0x14 is 20 of 255, about 8 percent, which keeps the shadow faint.
constexpr QRgb kSurfaceCardShadow = 0x140F172A;
constexpr qreal kSurfaceCardRadius = 16;

}  // namespace

SurfaceCard::SurfaceCard(QWidget *child, const QMargins &padding, QWidget *parent) : ui::SurfacePanel(child, parent)
{
    setObjectName(QStringLiteral("surface-card"));
    setBackground(QColor::fromRgba(kSurfaceCardFill));
    setBorderColor(QColor::fromRgba(kSurfaceCardBorder));
    setRadius(kSurfaceCardRadius);
    setPadding(padding);
    setShadows({{QColor::fromRgba(kSurfaceCardShadow), QPointF(0, 4), 16}});
}

}  // namespace kestrin::messaging
