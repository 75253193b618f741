// The tax filing screens' colours and measures, in one place.
#pragma once

#include <QColor>

namespace kestrin::finance::tax_filing::style {

// Status roles of the workbench views.
inline const QColor kSuccess{0x16, 0x82, 0x5D};
inline const QColor kProgress{0x17, 0x69, 0xD2};
inline const QColor kAttention{0xB5, 0x47, 0x08};
inline const QColor kSyncFailure{0xD9, 0x2D, 0x20};
inline const QColor kPaymentFailure{0xC4, 0x32, 0x0A};
inline const QColor kNoticeText{0xB4, 0x23, 0x18};
inline const QColor kNoticeBackground{0xFF, 0xEE, 0xEE};
inline const QColor kSecondaryText{0x66, 0x70, 0x85};
inline const QColor kDarkText{0x1D, 0x29, 0x39};
inline const QColor kBorder{0xE4, 0xE7, 0xEC};
inline const QColor kPlaceholderBar{0xEA, 0xEC, 0xF0};
inline const QColor kHeaderTint{0xF8, 0xFA, 0xFC};
inline const QColor kSelectedRowTint{0xF0, 0xF6, 0xFF};
inline const QColor kCoverBackground{0xFF, 0xFF, 0xFF};
inline const QColor kFaintIcon{0xC0, 0xC8, 0xD2};
inline const QColor kMonthText{0x47, 0x54, 0x67};

// Tones of status texts: foreground on background.
struct Tone
{
    QColor background;
    QColor foreground;
    bool operator==(const Tone &) const = default;
};
inline const Tone kBlueTone{{0xE8, 0xF0, 0xFE}, {0x17, 0x69, 0xD2}};
inline const Tone kGreenTone{{0xE8, 0xF7, 0xF0}, {0x16, 0x82, 0x5D}};
inline const Tone kRedTone{{0xFF, 0xEE, 0xEE}, {0xD9, 0x2D, 0x20}};
inline const Tone kAmberTone{{0xFF, 0xF4, 0xE5}, {0xB7, 0x68, 0x00}};
inline const Tone kGreyTone{{0xF2, 0xF4, 0xF7}, {0x66, 0x70, 0x85}};

// Accents of the task groups: enterprise tax, individual income tax, social security, reports.
inline const QColor kEnterpriseAccent{0x17, 0x69, 0xD2};
inline const QColor kPayrollAccent{0x7A, 0x5A, 0xF8};
inline const QColor kSocialAccent{0x0E, 0x93, 0x84};
inline const QColor kReportAccent{0xB5, 0x47, 0x08};

// Layout breakpoints and fixed widths.
inline constexpr int kSidePanelMinimumPageWidth = 1180;
inline constexpr int kHeaderOneRowMinimumWidth = 820;
inline constexpr int kTaskTableMinimumWidth = 920;
inline constexpr int kSidePanelWidth = 288;
inline constexpr int kPeriodFieldWidth = 168;
inline constexpr int kPageMargin = 20;
inline constexpr int kSectionGap = 12;
inline constexpr int kPlaceholderHeaderHeight = 104;
inline constexpr int kPlaceholderStripHeight = 74;
inline constexpr int kCardRadius = 12;

// Task table columns (the task column takes what is left).
inline constexpr int kCheckColumnWidth = 44;
inline constexpr int kFigureColumnWidth = 140;
inline constexpr int kDeadlineColumnWidth = 88;
inline constexpr int kDataColumnWidth = 96;
inline constexpr int kStatusColumnWidth = 104;
inline constexpr int kActionColumnWidth = 176;

// Dialogs.
inline constexpr int kDialogWidth = 520;
inline constexpr int kValueLabelWidth = 96;
inline constexpr int kQrBoxSide = 188;

}  // namespace kestrin::finance::tax_filing::style
