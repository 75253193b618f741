// The look of the message views (avatar, bubbles, image canvas, composer views): their colours,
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

// Message bubbles.
inline constexpr QRgb kOwnBubble = 0xFFCFEBC4;
inline constexpr QRgb kOwnBubbleBorder = 0xFFC4DEB7;
inline constexpr QRgb kPeerBubbleDesktop = 0xFFF0F1F3;
inline constexpr QRgb kPeerBubbleMobile = 0xFFFFFFFF;
inline constexpr QRgb kPeerBubbleBorderDesktop = 0xFFDFE3E8;
inline constexpr QRgb kPeerBubbleBorderMobile = 0xFFE2E8F0;
inline constexpr QRgb kOwnFileBubble = 0xFFF7F8FA;
inline constexpr QRgb kPeerFileBubble = 0xFFFFFFFF;
inline constexpr QRgb kFileBubbleBorder = 0xFFDDE2E8;
inline constexpr QRgb kBareImageOwnTail = 0xFFCFEBC4;
inline constexpr QRgb kBareImagePeerTail = 0xFFFFFFFF;
inline constexpr QRgb kBubbleShadow = 0x08000000;
inline constexpr QRgb kMessageText = 0xFF111111;
inline constexpr QRgb kSenderName = 0xFF8A94A6;
inline constexpr QRgb kRetryMark = 0xFFD92D20;
inline constexpr QRgb kSendingRing = 0xFFA0A8B4;
inline constexpr QRgb kHighlight = 0x2607C160;
inline constexpr QRgb kLocalTipFill = 0xFFE9ECF0;
inline constexpr QRgb kLocalTipText = 0xFF667085;
inline constexpr QRgb kQuoteBox = 0x0F000000;       // a light grey over any bubble colour
inline constexpr QRgb kQuoteBar = 0xFFB8C1CC;
inline constexpr QRgb kQuoteTitle = 0xFF475467;
inline constexpr QRgb kQuoteText = 0xFF667085;
inline constexpr QRgb kTimeDividerFill = 0xFFE4E7EC;
inline constexpr QRgb kTimeDividerText = 0xFF667085;
inline constexpr qreal kBubbleRadiusDesktop = 9;
inline constexpr qreal kBubbleRadiusMobile = 6;
inline constexpr qreal kTextBubbleMaxDesktop = 420;
inline constexpr qreal kTextBubbleMaxMobileScale = 0.68;
inline constexpr qreal kMediaBubbleMaxDesktop = 360;
inline constexpr qreal kMediaBubbleMaxMobileScale = 0.6;
inline constexpr qreal kTextBubbleMinHeight = 36;
inline constexpr qreal kMessageAvatarSize = 36;
inline constexpr qreal kMessageAvatarCornerDesktop = 0.14;
inline constexpr qreal kMessageAvatarCornerMobile = 0.1;
inline constexpr qreal kMessageTextSize = 14;
inline constexpr qreal kMessageLineHeightDesktop = 1.45;
inline constexpr qreal kMessageLineHeightMobile = 1.35;
inline constexpr qreal kSenderNameSize = 12;
inline constexpr qreal kAvatarGap = 8;               // between avatar and bubble column
inline constexpr qreal kMarkSize = 16;
inline constexpr qreal kMarkGap = 6;
inline constexpr qreal kTailWidth = 10;
inline constexpr qreal kTailHeight = 12;
inline constexpr qreal kTailReach = 4;               // beyond the bubble's edge
inline constexpr qreal kTailTopImage = 16;
inline constexpr qreal kTailTopOther = 14;
inline constexpr qreal kRowMarginDesktop = 20;
inline constexpr qreal kRowMarginMobile = 10;
inline constexpr int kHighlightMs = 220;
inline constexpr qreal kLocalTipMaxDesktop = 520;
inline constexpr qreal kLocalTipMaxMobile = 320;
inline constexpr qreal kQuoteMinWidth = 150;
inline constexpr qreal kQuoteMaxDesktop = 300;
inline constexpr qreal kQuoteMobileScale = 0.62;
inline constexpr qreal kQuoteMobileMin = 180;
inline constexpr qreal kQuoteMobileMax = 260;

// Image canvas and thumbnails.
inline constexpr QRgb kCanvasBackground = 0xFFF0F2F5;
inline constexpr QRgb kCanvasVeil = 0x3D000000;
inline constexpr QRgb kCanvasRingTrack = 0x55FFFFFF;
inline constexpr QRgb kCanvasRingValue = 0xFFFFFFFF;
inline constexpr QRgb kThumbPlaceholder = 0xFFE9EDF2;
inline constexpr QRgb kThumbPlaceholderIcon = 0xFF98A2B3;
inline constexpr QRgb kThumbFailureFill = 0xFFEEF0F3;
inline constexpr QRgb kThumbRingValue = 0xFF16A34A;
inline constexpr QRgb kThumbFailureText = 0xFF777777;
inline constexpr qreal kCanvasDesktopWidth = 340;
inline constexpr qreal kCanvasDesktopHeight = 220;

// A font of the theme's family list at a logical pixel size that may have a fraction.
QFont messageViewFont(qreal pixelSize, int weight = QFont::Normal);

}  // namespace kestrin::messaging::style
