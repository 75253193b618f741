// The finance report screens' colours, measures and style-sheet pieces, in one place: the views
// name these instead of writing colours of their own.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace kestrin::finance::reports::style {

// Status colours: met, near the limit, missed, no value.
inline const QColor kGreen{0x16, 0xA3, 0x4A};
inline const QColor kAmber{0xD9, 0x77, 0x06};
inline const QColor kRed{0xD9, 0x2D, 0x20};
inline const QColor kNeutral{0x47, 0x54, 0x67};
inline const QColor kUp{0x2E, 0x7D, 0x32};
inline const QColor kDown = kRed;
inline const QColor kAlertRed{0xB4, 0x23, 0x18};
inline const QColor kWarnBrown{0xB5, 0x47, 0x08};

// Text, darkest first.
inline const QColor kInk{0x1D, 0x29, 0x39};         // the frame's and dialogs' titles, table cells
inline const QColor kDark{0x24, 0x30, 0x42};        // titles and figures
inline const QColor kBody{0x34, 0x40, 0x54};        // running text and row labels
inline const QColor kLabel{0x47, 0x54, 0x67};       // captions, chips and column headings
inline const QColor kHeaderSubtitle{0x5C, 0x66, 0x7B};
inline const QColor kSlate{0x5F, 0x6C, 0x7B};       // table headings and the back button
inline const QColor kGrey{0x66, 0x70, 0x85};        // secondary text
inline const QColor kFaint{0x8B, 0x98, 0xA9};       // the frame's note
inline const QColor kLightGrey{0x98, 0xA2, 0xB3};   // hints, notes and subtitles
inline const QColor kLink{0x24, 0x54, 0x93};

// Surfaces.
inline const QColor kWhite{Qt::white};
inline const QColor kShellBackground{0xF1, 0xF4, 0xF8};
inline const QColor kSoftSurface{0xF8, 0xFA, 0xFC};        // boxes inside cards, the filter bar
inline const QColor kTableHeaderSurface{0xF7, 0xF9, 0xFC};
inline const QColor kRowStripe{0xFA, 0xFB, 0xFD};          // every second row of the statement and budget tables
inline const QColor kDetailRowStripe{0xF9, 0xFB, 0xFD};    // every second row of the analysis detail tables
inline const QColor kDetailTableSurface{0xFC, 0xFD, 0xFE};
inline const QColor kHighlightSurface{0xF6, 0xF8, 0xFC};   // the statement dialog's closing balance
inline const QColor kDialogSurface{0xF5, 0xF7, 0xFB};      // the category detail dialog
inline const QColor kHoverSurface{0xF2, 0xF4, 0xF7};
inline const QColor kValueChipSurface{0xF4, 0xF6, 0xF8};   // a list row's value at its right
inline const QColor kTrack{0xEF, 0xF2, 0xF6};              // the empty part of a structure bar
inline const QColor kTagSurface{0xE8, 0xF5, 0xE9};         // the executive summary's tags
// The budget summary card's three figure boxes.
inline const QColor kBudgetFigureSurface{0xF5, 0xF7, 0xFA};
inline const QColor kActualFigureSurface{0xEE, 0xF6, 0xFF};
inline const QColor kVarianceFigureSurface{0xFF, 0xF4, 0xE8};
inline const QColor kErrorSurface{0xFE, 0xF3, 0xF2};
inline const QColor kErrorBorder{0xFA, 0xC5, 0xC0};
// The header card's chips, and the choice chips selected and not.
inline const QColor kHeaderChipSurface{0xFF, 0xFF, 0xFF, 219};
inline const QColor kHeaderChipBorder{0xE3, 0xE8, 0xEF};
inline const QColor kChipSelectedSurface{0xE8, 0xF0, 0xFE};
inline const QColor kChipSelectedBorder{0x93, 0xAF, 0xE7};
inline const QColor kChipSelectedText{0x1F, 0x4B, 0x8F};
inline const QColor kChipBorder{0xE5, 0xEA, 0xF2};
inline const QColor kFocusBorder{0x94, 0xB8, 0xFF};

// Borders and rules.
inline const QColor kBorder{0xE5, 0xEA, 0xF3};
inline const QColor kTableBorder{0xDD, 0xE4, 0xED};
inline const QColor kFaintBorder{0xEA, 0xEF, 0xF5};     // the trend plot and the analysis detail tables
inline const QColor kInsightBorder{0xE2, 0xE8, 0xF0};
inline const QColor kDivider{0xF0, 0xF2, 0xF5};
inline const QColor kMetricRule{0xF2, 0xF4, 0xF7};
inline const QColor kCardShadow{0x10, 0x18, 0x28, 10};

// Accents of the three report pages.
inline const QColor kAnalysisAccent{0x2E, 0x7D, 0x32};
inline const QColor kStatementsAccent{0x7C, 0x4D, 0xFF};
inline const QColor kBudgetAccent{0x3F, 0x51, 0xB5};

// The categories' palette: summary keys, expense categories and asset groups.
inline const QColor kAssetBlue{0x3B, 0x82, 0xF6};
inline const QColor kLiabilityViolet{0x8B, 0x5C, 0xF6};
inline const QColor kPaletteGreen{0x5F, 0xA3, 0x6A};
inline const QColor kPaletteBlue{0x6D, 0x8F, 0xE5};
inline const QColor kPaletteBrown{0xC9, 0x8B, 0x44};
inline const QColor kPaletteGold{0xE3, 0xB3, 0x5A};
inline const QColor kPaletteGrey{0x8B, 0x98, 0xAB};
inline const QColor kPaletteSlate{0x47, 0x55, 0x69};
inline const QColor kPaletteSky{0x9D, 0xB9, 0xE8};
inline const QColor kAgingDefault{0x5B, 0x8F, 0xF9};

// Series of the trend charts.
inline const QColor kSeriesBlue{0x5B, 0x8F, 0xF9};
inline const QColor kSeriesLightBlue{0x60, 0xA5, 0xFA};
inline const QColor kSeriesPaleBlue{0x93, 0xC5, 0xFD};
inline const QColor kSeriesCyan{0x38, 0xBD, 0xF8};
inline const QColor kSeriesTeal{0x13, 0xB8, 0xA6};
inline const QColor kSeriesGreen{0x22, 0xC5, 0x5E};
inline const QColor kSeriesApricot{0xF8, 0xC7, 0x8D};
inline const QColor kSeriesGrey{0xCB, 0xD5, 0xE1};
inline const QColor kSeriesSlate{0x47, 0x55, 0x69};
inline const QColor kSeriesNavy{0x0F, 0x17, 0x2A};
// A statements trend card's series by position, repeating.
inline const QList<QColor> kTrendCardPalette{QColor(0x7A, 0xA2, 0xF7), QColor(0xCB, 0xD5, 0xE1), QColor(0x38, 0xB2, 0xAC)};

// The budget trend: each series' budget bars light, its actual bars strong; months after the one
// shown are stubs.
struct BudgetSeriesColours
{
    QColor light;
    QColor strong;
};
inline const BudgetSeriesColours kIncomeSeries{QColor(0xB9, 0xE4, 0xD4), QColor(0x1F, 0x8F, 0x68)};
inline const BudgetSeriesColours kExpenseSeries{QColor(0xFF, 0xD3, 0xBF), QColor(0xD7, 0x5A, 0x2F)};
inline const BudgetSeriesColours kSurplusSeries{QColor(0xC7, 0xD6, 0xFF), QColor(0x4C, 0x68, 0xD7)};
inline const QColor kStub = kBorder;

inline constexpr int kHeaderBarSideBySideWidth = 760;
inline constexpr int kDetailTableCellWidth = 104;

// A colour as style sheets write it: #RRGGBB, or #AARRGGBB when it is translucent.
QString css(const QColor &colour);
// A text look: size in pixels, weight (left to the font when not given) and colour.
QString textCss(int px, const QColor &colour);
QString textCss(int px, int weight, const QColor &colour);
// A rounded pill of text: the look on a background, padded 2 down and padX across.
QString pillCss(int px, int weight, const QColor &colour, const QColor &background, int radius, int padX);
// "background" and "border-radius" of a widget's own style sheet, and a 1-pixel border.
QString fillCss(const QColor &background, int radius = 0);
QString borderCss(const QColor &border);
// The frame with this object name: background, a 1-pixel border and rounded corners.
QString panelCss(const QString &key, const QColor &background, const QColor &border, int radius);
// A white card, and a soft box inside a card, each with the report border.
QString cardCss(const QString &key, int radius);
QString softBoxCss(const QString &key, int radius);
// The frame with this object name, ruled off below.
QString bottomRuleCss(const QString &key, const QColor &rule);

}  // namespace kestrin::finance::reports::style
