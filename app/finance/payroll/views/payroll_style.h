// The payroll screens' colours and measures, in one place.
#pragma once

#include <QColor>

namespace kestrin::finance::payroll_style {

// Money by role: gross pay, deductions, net pay; and red for the month's tax and removal.
inline const QColor kGross{0x2D, 0x6F, 0xC2};
// The tax grid puts this pair, kGross and its background, on the header group of the month's own
// figures.
inline const QColor kGrossBackground{0xEE, 0xF5, 0xFD};
inline const QColor kDeduction{0xD4, 0x7A, 0x10};
inline const QColor kDeductionBackground{0xFF, 0xF7, 0xE8};
inline const QColor kNet{0x16, 0x84, 0x5B};
inline const QColor kNetBackground{0xED, 0xF8, 0xF3};
inline const QColor kDanger{0xC8, 0x3B, 0x36};
inline const QColor kDangerBackground{0xFD, 0xEE, 0xEE};
// Same value as kGross but a constant of its own, so either can change without the other.
inline const QColor kSpecialChip{0x2D, 0x6F, 0xC2};
inline const QColor kSpecialChipBackground{0xED, 0xF5, 0xFD};
inline const QColor kAutoChipBackground{0xFF, 0xF3, 0xDC};

// The rate table's style sheets in payroll_tax_dialogs.cpp spell this colour as #DDE4ED, so a new
// value here has to be carried over there by hand.
inline const QColor kBorder{0xDD, 0xE4, 0xED};
inline const QColor kDark{0x1D, 0x29, 0x39};
inline const QColor kSecondary{0x5F, 0x6C, 0x7B};
inline const QColor kMuted{0x8B, 0x98, 0xA9};
inline const QColor kSlate{71, 84, 103};
inline const QColor kLink{0x24, 0x54, 0x93};
inline const QColor kSelectedChipBackground{0xEA, 0xF2, 0xFC};
// The tax grid's employee group takes this constant, while the rate table's header row writes the
// same colour as #F4F7FB.
inline const QColor kHeaderBackground{0xF4, 0xF7, 0xFB};
inline const QColor kTotalsBackground{0xF7, 0xF9, 0xFC};
inline const QColor kHistorySelected{0xF4, 0xF8, 0xFD};
inline const QColor kSoftBox{0xF9, 0xFB, 0xFD};
inline const QColor kEmptyBox{0xF7, 0xF9, 0xFC};
inline const QColor kTabStrip{0xEF, 0xF3, 0xF8};
inline const QColor kMonthBorder{0xC9, 0xD3, 0xE0};
inline const QColor kErrorBorder{0xF0, 0xC8, 0xC5};
inline const QColor kTrendCardBorder{0xE8, 0xED, 0xF4};
inline const QColor kTrendTitle{0x1F, 0x29, 0x37};
inline const QColor kCompactPage{0xF6, 0xF8, 0xFC};
inline const QColor kWhite{0xFF, 0xFF, 0xFF};

// Trend series.
inline const QColor kTrendDeduction{0xE2, 0x55, 0x55};
inline const QColor kTrendNet{0x3F, 0xA9, 0x68};
inline const QColor kTrendGross{0x2E, 0x7B, 0xEF};

// Table measures.
inline constexpr int kFixedPartWidth = 236;
// Name and department together fill kFixedPartWidth, 108 + 128 = 236, so a change to one of the
// three needs a matching change in another.
inline constexpr int kNameWidth = 108;
inline constexpr int kDeptWidth = 128;
inline constexpr int kItemWidth = 112;
inline constexpr int kGroupTotalWidth = 116;
inline constexpr int kRemarkWidth = 190;
inline constexpr int kGroupRowHeight = 32;
inline constexpr int kSheetHeaderRowHeight = 38;
inline constexpr int kTaxHeaderRowHeight = 42;
inline constexpr int kRowHeight = 48;
inline constexpr int kTotalsRowHeight = 44;
inline constexpr int kScrollBarReserve = 12;
// Sum of the widths PayrollTaxModel::columns() gives after name and department: 628 for columns 2
// to 6, 680 for 7 to 11 and 562 for 12 to 15. Resizing or adding a column there changes this
// figure too.
inline constexpr int kTaxContentWidth = 1870;

// Layout breakpoints and sizes.
inline constexpr int kSectionsSideBySideWidth = 760;
inline constexpr int kTrendSlotWidth = 72;
inline constexpr int kTrendCardChartHeight = 220;
inline constexpr int kMonthAreaWidth = 68;
inline constexpr int kMonthAreaPickWidth = 120;
inline constexpr int kSpinnerSize = 14;

}  // namespace kestrin::finance::payroll_style
