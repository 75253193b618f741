// Named colours of the desktop light theme and of the shared controls.
// Everything that paints or styles reads its colours from here, so a colour is written once.
#pragma once

#include <QColor>

namespace kestrin::ui::colors {

// Colour scheme (light).
inline constexpr QRgb kPrimary = 0xFF245493;
inline constexpr QRgb kOnPrimary = 0xFFFFFFFF;
inline constexpr QRgb kPrimaryContainer = 0xFFEAF2FC;
inline constexpr QRgb kOnPrimaryContainer = 0xFF1D467B;
inline constexpr QRgb kSecondary = 0xFF4F6F99;
inline constexpr QRgb kOnSecondary = 0xFFFFFFFF;
inline constexpr QRgb kError = 0xFFC83B36;
inline constexpr QRgb kOnError = 0xFFFFFFFF;
inline constexpr QRgb kSurface = 0xFFFFFFFF;
inline constexpr QRgb kOnSurface = 0xFF1D2939;
inline constexpr QRgb kOutline = 0xFFC9D3E0;
inline constexpr QRgb kOutlineVariant = 0xFFDDE4ED;

// Further base colours: page background and canvas share one value.
inline constexpr QRgb kPageBackground = 0xFFF1F4F8;
inline constexpr QRgb kCanvas = 0xFFF1F4F8;
inline constexpr QRgb kCard = 0xFFFFFFFF;
inline constexpr QRgb kDivider = 0xFFDDE4ED;
inline constexpr QRgb kDisabledContent = 0xFFB8C1CC;

// Text colours of the text styles.
inline constexpr QRgb kTextPrimary = 0xFF1D2939;
inline constexpr QRgb kTextSecondary = 0xFF5F6C7B;
inline constexpr QRgb kTextTertiary = 0xFF8B98A9;

// Controls of the theme.
inline constexpr QRgb kFilledButtonDisabled = 0xFFB8C9DD;
inline constexpr QRgb kTextFieldDisabledBorder = 0xFFE8ECF1;
inline constexpr QRgb kHoverFill = 0xFFF0F4F9;        // icon button hover, data table row under the mouse
inline constexpr QRgb kChipBackground = 0xFFF7F9FC;   // also the data table heading row
inline constexpr QRgb kChipDisabled = 0xFFF0F2F5;
inline constexpr QRgb kScrollThumbDragged = 0xFF8997A8;
inline constexpr QRgb kScrollThumbHovered = 0xFFA4AFBC;
inline constexpr QRgb kScrollThumb = 0xFFC0C8D2;
inline constexpr QRgb kTooltipBackground = 0xFF2A3441;  // shown at 90 % opacity
inline constexpr QRgb kSnackBarBackground = 0xFF2A3441;
inline constexpr QRgb kShadow = 0xFF1D2939;             // dialogs 20 %, menus 14 %

// Search box.
inline constexpr QRgb kSearchText = 0xFF243042;
inline constexpr QRgb kSearchHint = 0xFF8A94A6;
inline constexpr QRgb kSearchIcon = 0xFF667085;
inline constexpr QRgb kSearchBorder = 0xFFE1E7F0;
inline constexpr QRgb kSearchBorderFocused = 0xFF8EAFDC;

// Compact page header.
inline constexpr QRgb kCompactHeaderTitle = 0xFF1F2937;
inline constexpr QRgb kCompactHeaderBorder = 0xFFE1E7F0;  // at 90 % opacity
inline constexpr QRgb kCompactShadow = 0xFF0F172A;        // header 4 %, plain tab items 6 % / 3 %

// Segmented tab bar.
inline constexpr QRgb kBadge = 0xFFF44336;
inline constexpr QRgb kTabLabelSelected = 0xFF163D78;
inline constexpr QRgb kTabLabel = 0xFF738198;
inline constexpr QRgb kTabPlainSelectedBorder = 0xFFDDE6F3;
inline constexpr QRgb kTabPlainBorder = 0xFFE7EDF5;
inline constexpr QRgb kTabFrameBackground = 0xFFF4F8FF;
inline constexpr QRgb kTabFrameBorder = 0xFFD7E2F2;
inline constexpr QRgb kTabFramedSelected = 0xFFD8E8FF;
inline constexpr QRgb kTabFramedSelectedBorder = 0xFFB7D0F6;
inline constexpr QRgb kTabFramedSelectedShadow = 0xFF1F4B8F;
inline constexpr QRgb kTabFramed = 0xFFF7FAFE;
inline constexpr QRgb kTabFramedBorder = 0xFFE7EEF7;

// A named colour at an opacity between 0 and 1.
inline QColor withOpacity(QRgb rgb, qreal opacity)
{
    QColor c = QColor::fromRgb(rgb);
    c.setAlphaF(float(opacity));
    return c;
}

}  // namespace kestrin::ui::colors
