#pragma once
// Sizes and colours of the attachment preview. Colours the theme names come from theme_colors.h.

#include "app/ui/theme/theme_colors.h"

namespace kestrin::backend::preview_style {

inline constexpr QRgb kShellBackground = 0xFFF4F5F7;
inline constexpr QRgb kHeaderBackground = 0xFFFFFFFF;
inline constexpr QRgb kHeaderBorder = ui::colors::kOutlineVariant;
inline constexpr int kHeaderHeightDialog = 58;
inline constexpr int kHeaderHeightPage = 60;
inline constexpr QRgb kHeaderActionText = 0xFF475467;
inline constexpr int kHeaderActionIcon = 17;
inline constexpr int kHeaderActionPageIcon = 20;

inline constexpr int kTextPreviewPixelSize = 14;  // 13.5 rounded to whole pixels
inline constexpr qreal kTextPreviewLineHeight = 1.65;

inline constexpr int kCardTile = 72;
inline constexpr int kCardIcon = 36;
inline constexpr int kCardNamePixelSize = 16;
inline constexpr int kCardHintMaxWidth = 420;

inline constexpr QRgb kKindPdf = 0xFFD92D20;
inline constexpr QRgb kKindText = 0xFF475467;
inline constexpr QRgb kKindOffice = 0xFF2E5AAC;
inline constexpr QRgb kKindArchive = 0xFFB54708;
inline constexpr QRgb kKindExternal = 0xFF475467;
inline constexpr QRgb kKindBlocked = 0xFFD92D20;

inline constexpr QRgb kErrorIcon = 0xFFD92D20;
inline constexpr int kErrorIconSize = 42;

inline constexpr QRgb kPageIndicatorBackground = 0xB8000000;  // black at 72 %

// Dialog frame.
inline constexpr int kDialogInset = 32;
inline constexpr int kDialogRadius = 12;
inline constexpr int kInfoDialogWidth = 560;
inline constexpr int kInfoDialogHeight = 420;
inline constexpr int kPreviewDialogWidth = 1120;
inline constexpr int kPreviewDialogHeight = 800;
inline constexpr int kCompactInfoInset = 24;
inline constexpr int kCompactInfoRadius = 16;
inline constexpr int kCompactInfoWidth = 520;
inline constexpr int kCompactInfoHeight = 560;

}  // namespace kestrin::backend::preview_style
