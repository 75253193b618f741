#pragma once
// Sizes and colours of the mine page. Colours the theme names come from theme_colors.h.

#include "app/ui/theme/theme_colors.h"

namespace kestrin::frame::mine_style {

inline constexpr int kPagePadding = 24;
inline constexpr int kSectionGap = 20;
inline constexpr QRgb kTitle = ui::colors::kTextPrimary;      // #1D2939
inline constexpr QRgb kSubtitle = ui::colors::kTextSecondary;  // #5F6C7B
inline constexpr QRgb kMuted = ui::colors::kTextTertiary;      // #8B98A9
inline constexpr QRgb kBorder = ui::colors::kOutlineVariant;   // #DDE4ED
inline constexpr int kCardRadius = 12;

inline constexpr int kCardsSideBySideWidth = 880;  // page width from which the two entry cards stand side by side
inline constexpr int kProfileSideBySideWidth = 720;  // profile card width from which its parts stand side by side

inline constexpr int kAvatarSize = 60;
inline constexpr QRgb kSignedIn = 0xFF16845B;
inline constexpr QRgb kSignedInBackground = 0xFFEAF7F1;
inline constexpr QRgb kSignedInBorder = 0xFFC7E8D9;
inline constexpr QRgb kSpaceTile = ui::colors::kPrimaryContainer;  // #EAF2FC
inline constexpr QRgb kSpaceIcon = ui::colors::kPrimary;           // #245493
inline constexpr QRgb kSwitchBorder = 0xFFC8DAF0;

inline constexpr QRgb kEntryHover = ui::colors::kHoverFill;  // #F0F4F9
inline constexpr QRgb kEntryEmphasis = 0xFFFAFCFF;
inline constexpr int kEntryDividerIndent = 76;
inline constexpr int kEntryAnimationMs = 200;

inline constexpr QRgb kChronicle = 0xFF6D817C;
inline constexpr QRgb kChronicleBackground = 0xFFEEF3F1;
inline constexpr QRgb kPayroll = 0xFF16845B;
inline constexpr QRgb kPayrollBackground = 0xFFEAF7F1;
inline constexpr QRgb kNotifications = 0xFFD47A10;
inline constexpr QRgb kNotificationsBackground = 0xFFFFF5E5;
inline constexpr QRgb kAbout = ui::colors::kTextSecondary;
inline constexpr QRgb kAboutBackground = ui::colors::kChipDisabled;  // #F0F2F5

inline constexpr QRgb kLogout = ui::colors::kError;  // #C83B36
inline constexpr QRgb kLogoutBackground = 0xFFFFEEEE;
inline constexpr QRgb kLogoutBorder = 0xFFF0C9C7;

}  // namespace kestrin::frame::mine_style
