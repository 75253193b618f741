// The look of the message views (avatar, bubbles, image canvas, composer pieces): their colours,
// sizes and fonts, written once here.
#pragma once

#include <QColor>
#include <QFont>

namespace kestrin::messaging::style {

// Avatar.
inline constexpr QRgb kAvatarInitialText = 0xFFFFFFFF;
inline constexpr QRgb kAvatarGridBackground = 0xFFEFF3F8;
inline constexpr qreal kAvatarInitialScale = 0.34;      // initial font size per avatar size
inline constexpr qreal kAvatarCellMinimumFont = 9;
inline constexpr qreal kAvatarGridGapScale = 0.035;
inline constexpr qreal kAvatarGridPaddingScale = 0.06;
inline constexpr int kAvatarGridMaximumMembers = 9;

// Count badge on the avatar.
inline constexpr QRgb kBadgeFill = 0xFFFA5151;
inline constexpr QRgb kBadgeBorder = 0xFFFFFFFF;
inline constexpr QRgb kBadgeText = 0xFFFFFFFF;
inline constexpr qreal kBadgeBorderWidth = 1.5;
inline constexpr qreal kBadgeMinimumScale = 0.4;        // of the avatar size, both ways
inline constexpr qreal kBadgeHorizontalPadding = 5;
inline constexpr qreal kBadgeVerticalPadding = 1.5;
inline constexpr qreal kBadgeLargeFont = 10.5;
inline constexpr qreal kBadgeSmallFont = 9.5;
inline constexpr qreal kBadgeLargeFontFromSize = 48;
inline constexpr qreal kBadgeRaise = 4;                 // top edge above the avatar's top
inline constexpr qreal kBadgeOverhang = 6;              // right edge beyond the avatar's right

// A font of the theme's family list at a logical pixel size that may have a fraction.
QFont messageViewFont(qreal pixelSize, int weight = QFont::Normal);

}  // namespace kestrin::messaging::style
