// The finance report screens' colours and measures, in one place.
#pragma once

#include <QColor>

namespace kestrin::finance::reports::style {

// Status colours: met, near the limit, missed, no value.
inline const QColor kGreen{0x16, 0xA3, 0x4A};
inline const QColor kAmber{0xD9, 0x77, 0x06};
inline const QColor kRed{0xD9, 0x2D, 0x20};
inline const QColor kNeutral{0x47, 0x54, 0x67};
inline const QColor kUp{0x2E, 0x7D, 0x32};
inline const QColor kDown = kRed;
inline const QColor kGrey{0x66, 0x70, 0x85};
inline const QColor kLightGrey{0x98, 0xA2, 0xB3};
inline const QColor kDark{0x24, 0x30, 0x42};
inline const QColor kAssetBlue{0x3B, 0x82, 0xF6};
inline const QColor kLiabilityViolet{0x8B, 0x5C, 0xF6};
inline const QColor kAlertRed{0xB4, 0x23, 0x18};
inline const QColor kWarnBrown{0xB5, 0x47, 0x08};
inline const QColor kAgingDefault{0x5B, 0x8F, 0xF9};
inline const QColor kBorder{0xE5, 0xEA, 0xF3};
inline const QColor kTableBorder{0xDD, 0xE4, 0xED};
inline const QColor kLink{0x24, 0x54, 0x93};
inline const QColor kStub{0xE5, 0xEA, 0xF3};

// Accents of the three report pages.
inline const QColor kAnalysisAccent{0x2E, 0x7D, 0x32};
inline const QColor kStatementsAccent{0x7C, 0x4D, 0xFF};
inline const QColor kBudgetAccent{0x3F, 0x51, 0xB5};

inline constexpr int kHeaderBarSideBySideWidth = 760;
inline constexpr int kDetailTableCellWidth = 104;

}  // namespace kestrin::finance::reports::style
