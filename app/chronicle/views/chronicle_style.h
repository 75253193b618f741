// Every colour and size of the chronicle's views: a warm paper palette with a sage accent.
#pragma once

#include <QRgb>

namespace kestrin::chronicle::style {

inline constexpr QRgb kAccent = 0xFF78908B;
inline constexpr QRgb kAccentFill = 0xFFE6EFEA;    // the selected day
inline constexpr QRgb kAccentTint = 0xFFF1F6F2;    // a day with moments
inline constexpr QRgb kInk = 0xFF342F28;           // text
inline constexpr QRgb kMutedInk = 0xFF807565;      // secondary text, neighbouring days (42 %)
inline constexpr QRgb kBodyInk = 0xFF5A5247;       // moment text and chip labels
inline constexpr QRgb kPaper = 0xFFFFFAF3;         // page background, badge border
inline constexpr QRgb kCard = 0xFFFFFFFF;
inline constexpr QRgb kCardBorder = 0xFFEDE4D6;
inline constexpr QRgb kChip = 0xFFF6F0E6;
inline constexpr QRgb kHeldInk = 0xFFB45309;       // a moment whose change is held
inline constexpr QRgb kHeldFill = 0xFFFDF3E4;
inline constexpr QRgb kPlaceholder = 0xFFEFE8DC;   // picture placeholder fill
inline constexpr QRgb kViewerBackground = 0xFF0D0D0D;

inline constexpr int kHeaderHeight = 66;
inline constexpr int kListSideMargin = 24;
inline constexpr int kCompactSideMargin = 12;  // a narrow window
inline constexpr int kListTopMargin = 20;
inline constexpr int kListBottomMargin = 28;
inline constexpr int kLoadMoreDistance = 160;
inline constexpr int kHeroPictureEdge = 92;
inline constexpr double kHeroPictureOpacity = 0.52;
inline constexpr int kThumbnailEdge = 58;
inline constexpr int kThumbnailGap = 8;
inline constexpr int kEditorThumbnailEdge = 66;
inline constexpr int kCardRadius = 16;
inline constexpr int kCardPadding = 16;
inline constexpr int kCardGap = 12;

inline constexpr int kDayCellRadius = 10;
inline constexpr int kBadgeHeight = 15;
inline constexpr int kBadgeMinWidth = 15;
inline constexpr int kBadgePadding = 4;
inline constexpr int kBadgeOutside = 2;

}  // namespace kestrin::chronicle::style
