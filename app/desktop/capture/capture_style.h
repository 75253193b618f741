// Colours and sizes of the screenshot overlay. The overlay runs in its own engine and does not take
// the main application's theme, so its look is kept here in one place.
#pragma once

#include <QColor>

#include <array>

namespace kestrin::desktop::capture_style {

// Annotation palette, in toolbar order; the first is the initial colour.
inline const std::array<QColor, 6> &palette()
{
    static const std::array<QColor, 6> colors = {QColor(0xE5, 0x39, 0x35), QColor(0xFF, 0xC1, 0x07),
                                                 QColor(0x07, 0xC1, 0x60), QColor(0x1E, 0x88, 0xE5),
                                                 QColor(0xFF, 0xFF, 0xFF), QColor(0x20, 0x21, 0x24)};
    return colors;
}

// What the palette's colours are called, in the same order (the swatches' accessible names).
inline const std::array<const char *, 6> kPaletteNames = {"红色", "黄色", "绿色", "蓝色", "白色", "黑色"};

// Stroke widths in screen pixels: "细线", "标准" (initial), "粗线".
inline constexpr std::array<double, 3> kStrokeWidths = {2.0, 4.0, 7.0};
inline constexpr double kInitialStrokeWidth = 4.0;

// Canvas.
inline constexpr double kDimWithoutSelection = 0.40;
inline constexpr double kDimOutsideSelection = 0.60;
inline constexpr double kSelectionFrameWidth = 1.2;
inline const QColor kLabelBackground(0x20, 0x23, 0x28, qRound(255 * 0.80));

// Chips (hint, "正在生成截图...") and the toolbar panel.
inline const QColor kChipBackground(0x20, 0x23, 0x28, qRound(255 * 0.85));
inline constexpr int kChipRadius = 7;
inline constexpr int kChipTextPixelSize = 13;
inline const QColor kToolbarBackground(0x20, 0x23, 0x28, qRound(255 * 0.96));
inline constexpr int kToolbarRadius = 10;
inline constexpr int kToolbarHeight = 52;
inline constexpr int kToolbarMaxWidth = 980;
inline constexpr int kToolbarSideMargin = 12;
inline constexpr int kHintTop = 28;
inline const QColor kVeil(0, 0, 0, qRound(255 * 0.40));

// Toolbar pieces.
inline const QColor kToolSelectedBackground(0x3E, 0x44, 0x4D);
inline const QColor kSeparatorLine(0x4A, 0x4F, 0x58);
inline const QColor kSwatchRing(0x5F, 0x63, 0x6B, qRound(255 * 0.40));
inline const QColor kActionFill(0x1E, 0x88, 0xE5);
inline const QColor kActionFillDisabled(0x3E, 0x44, 0x4D);
inline const QColor kActionTextDisabled(0x8A, 0x8F, 0x98);

// Width menu and text prompt, both drawn inside the overlay.
inline constexpr int kMenuRadius = 8;
inline constexpr int kMenuItemHeight = 36;
inline constexpr int kMenuItemWidth = 120;
inline constexpr int kMenuGap = 6;
inline const QColor kMenuItemHover(0x3E, 0x44, 0x4D);
inline const QColor kPromptBarrier(0, 0, 0, qRound(255 * 0.30));
inline const QColor kPromptText(0x20, 0x21, 0x24);
inline constexpr int kPromptRadius = 8;

// Error view.
inline const QColor kErrorMessage(0xB8, 0xBD, 0xC6);

} // namespace kestrin::desktop::capture_style
