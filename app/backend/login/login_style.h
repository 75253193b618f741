#pragma once
// Sizes and colours of the sign-in pages (login, registration, password reset, toast).

#include "app/ui/theme/theme_colors.h"

namespace kestrin::backend::login_style {

// Compact below either size.
inline constexpr int kCompactWidth = 420;
inline constexpr int kCompactHeight = 860;
// Version footer shown from this window size on.
inline constexpr int kFooterMinWidth = 720;
inline constexpr int kFooterMinHeight = 620;
inline constexpr int kFooterRight = 22;
inline constexpr int kFooterBottom = 14;

inline constexpr QRgb kBackground = 0xFFF3F6FF;
inline constexpr QRgb kBackgroundTint = 0xFFE6EDFF;
inline constexpr QRgb kCircleTopLeft = 0xFFD6E2FF;
inline constexpr QRgb kCircleBottomRight = 0xFFDDEBFF;

inline constexpr int kCardMaxWidth = 560;
inline constexpr qreal kCardOpacity = 0.90;
inline constexpr int kCardRadius = 34;
inline constexpr int kCardRadiusCompact = 28;
inline constexpr int kCardPaddingX = 30;
inline constexpr int kCardPaddingY = 32;
inline constexpr int kCardPaddingXCompact = 22;
inline constexpr int kCardPaddingYCompact = 24;

inline constexpr int kBrandWidth = 252;
inline constexpr int kBrandWidthCompact = 220;
inline constexpr QRgb kSlogan = 0xFF5F6C7B;

inline constexpr int kFieldHeight = 48;
inline constexpr int kFieldHeightCompact = 44;
inline constexpr QRgb kFieldIcon = 0xFF8B98A9;
inline constexpr QRgb kNote = 0xFF8B98A9;

// Gradient of the main buttons.
inline constexpr QRgb kGradientStart = 0xFF2F6FD6;
inline constexpr QRgb kGradientEnd = 0xFF1F4B8F;
inline constexpr QRgb kGradientDisabledStart = 0xFF9DB7E0;
inline constexpr QRgb kGradientDisabledEnd = 0xFF8EA6CC;
inline constexpr int kButtonHeight = 50;
inline constexpr int kButtonHeightCompact = 46;
inline constexpr int kButtonRadius = 14;
inline constexpr int kCrossFadeMs = 200;

inline constexpr QRgb kLink = ui::colors::kPrimary;

// Toast.
inline constexpr QRgb kToast = 0xFFE74C3C;
inline constexpr int kToastMs = 2000;
inline constexpr int kToastRadius = 14;
inline constexpr int kToastTop = 12;
inline constexpr int kToastSide = 20;
inline constexpr int kToastMaxWidth = 520;
inline constexpr int kToastEnterMs = 300;
// Room around the toast's box for its shadow.
inline constexpr int kToastShadowRoom = 18;
// The toast enters from this share of its box height above its place.
inline constexpr qreal kToastSlideShare = 0.30;

// Registration and reset forms.
inline constexpr int kFormLabelMinWidth = 60;
inline constexpr QRgb kFormLabel = ui::colors::kTextPrimary;

}  // namespace kestrin::backend::login_style
