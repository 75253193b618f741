// Sizes and colours of the signed-in frame and its sidebar. Colours that the theme names come
// from theme_colors.h; the ones below belong to the frame alone.
#pragma once

#include "app/ui/theme/theme_colors.h"

namespace kestrin::frame::shell_style {

// Frame.
inline constexpr int kWideBreakpoint = 1080;  // wide from this width on
inline constexpr int kContentMaxWidth = 1440;
inline constexpr int kContentPaddingWide = 18;
inline constexpr int kContentPaddingCompact = 12;
inline constexpr QRgb kFrameBackground = ui::colors::kPageBackground;
inline constexpr QRgb kPanelBackground = 0xFFF7F9FC;
inline constexpr QRgb kPanelBorder = ui::colors::kOutlineVariant;
inline constexpr int kPanelRadius = 16;
inline constexpr qreal kPanelShadowOpacity = 0.05;  // of colors::kShadow
inline constexpr int kPanelShadowOffsetY = 6;
inline constexpr int kPanelShadowBlur = 18;

// Sidebar.
inline constexpr int kSidebarExpandedWidth = 232;
inline constexpr int kSidebarCollapsedWidth = 82;
inline constexpr int kSidebarWidthAnimationMs = 180;
inline constexpr QRgb kSidebarBackground = 0xFFF8FAFD;
inline constexpr QRgb kSidebarDivider = ui::colors::kDivider;
inline constexpr int kBrandHeaderHeight = 76;
inline constexpr int kBrandPaddingExpanded = 18;
inline constexpr int kBrandPaddingCollapsed = 20;
inline constexpr int kBrandImageSize = 36;
inline constexpr int kBrandGap = 12;
inline constexpr QRgb kBrandTitle = 0xFF1F2937;
inline constexpr int kBrandTitlePixelSize = 17;
inline constexpr int kBrandTitleWeight = 800;
inline constexpr QRgb kBrandSubtitle = 0xFF8A94A6;
inline constexpr int kBrandSubtitlePixelSize = 11;
inline constexpr int kEntryListPaddingY = 12;

// Sidebar entries.
inline constexpr int kNavItemHeight = 46;
inline constexpr int kNavItemPaddingXExpanded = 12;
inline constexpr int kNavItemPaddingXCollapsed = 10;
inline constexpr int kNavItemPaddingY = 3;
inline constexpr int kNavItemInnerPadding = 14;
inline constexpr int kNavItemIconSize = 22;
inline constexpr int kNavItemIconGap = 14;
inline constexpr int kNavItemRadius = 8;
inline constexpr int kNavItemLabelPixelSize = 13;
inline constexpr int kNavItemBackgroundAnimationMs = 200;
inline constexpr QRgb kNavItemSelected = ui::colors::kPrimary;
inline constexpr QRgb kNavItemIdle = ui::colors::kTextSecondary;
inline constexpr QRgb kNavItemSelectedBackground = ui::colors::kPrimaryContainer;
inline constexpr QRgb kNavItemHover = ui::colors::kHoverFill;
inline constexpr QRgb kNavItemFocusRing = ui::colors::kPrimary;
inline constexpr QRgb kNavBadgeBackground = ui::colors::kBadge;
inline constexpr int kNavBadgeHeight = 16;
inline constexpr int kNavBadgePixelSize = 10;

// Account footer.
inline constexpr int kFooterAvatarExpanded = 38;
inline constexpr int kFooterAvatarCollapsed = 36;
inline constexpr int kFooterNamePixelSize = 13;
inline constexpr int kFooterSpacePixelSize = 11;
inline constexpr int kFooterMenuItemHeight = 48;
inline constexpr int kFooterIconSize = 20;

}  // namespace kestrin::frame::shell_style
