// The colours and sizes of the approval screens. Everything else comes from the theme and the
// shared controls; a colour here carries a meaning (a status, a kind of file) or is one of the
// approval screens' own surfaces.
#pragma once

#include <QColor>
#include <QRgb>

namespace kestrin::approval::style {

// Surfaces
inline constexpr QRgb kWidePageBackground = 0xFFF1F4F8;
inline constexpr QRgb kCompactPageBackground = 0xFFF7F9FC;
inline constexpr QRgb kCardBackground = 0xFFFFFFFF;
inline constexpr QRgb kCardBorder = 0xFFDDE4ED;
inline constexpr QRgb kSoftCardBorder = 0xFFE8EDF4;
inline constexpr QRgb kSoftFill = 0xFFF7F9FC;         // column header, overview cells, tiles
inline constexpr QRgb kSectionDivider = 0xFFEEF2F6;
inline constexpr QRgb kRowHover = 0xFFF0F4F9;
inline constexpr QRgb kSkeletonBar = 0xFFF1F5F9;
inline constexpr QRgb kAccentFill = 0xFFEAF2FC;        // icon boxes, the current bucket chip
inline constexpr QRgb kAccent = 0xFF245493;
inline constexpr QRgb kSectionBar = 0xFF2F5FA8;
inline constexpr QRgb kLinkText = 0xFF1F4B8F;
inline constexpr QRgb kBadge = 0xFFC83B36;
inline constexpr QRgb kErrorCardBorder = 0xFFF1D5D5;
inline constexpr QRgb kErrorIcon = 0xFFB42318;
inline constexpr QRgb kEntryDot = 0xFFD0D5DD;

// Texts
inline constexpr QRgb kTextStrong = 0xFF1D2939;
inline constexpr QRgb kTextTitle = 0xFF243042;
inline constexpr QRgb kTextBody = 0xFF5F6C7B;
inline constexpr QRgb kTextMuted = 0xFF667085;
inline constexpr QRgb kTextFaint = 0xFF8B98A9;
inline constexpr QRgb kTextQuiet = 0xFF98A2B3;
inline constexpr QRgb kTextEmptyHint = 0xFF8A94A6;
inline constexpr QRgb kTextChipIdle = 0xFF5F6C7B;
inline constexpr QRgb kTextTodayNew = 0xFF2E7D32;

// Status pill colours (whole-text match)
inline constexpr QRgb kPillApproved = 0xFF2E7D32;
inline constexpr QRgb kPillRejected = 0xFFC62828;
inline constexpr QRgb kPillRunning = 0xFFE65100;
inline constexpr QRgb kPillWithdrawn = 0xFF7B1FA2;
inline constexpr QRgb kPillOther = 0xFF667085;

// Handling cell colours (whole-text match)
inline constexpr QRgb kHandledApproved = 0xFF16845B;
inline constexpr QRgb kHandledRejected = 0xFFC83B36;
inline constexpr QRgb kHandledReturned = 0xFFD47A10;
inline constexpr QRgb kHandledWithdrawn = 0xFF7B1FA2;
inline constexpr QRgb kHandledOther = 0xFF5F6C7B;

// Urgency chips: text on background
inline constexpr QRgb kUrgencyNormalText = 0xFF667085;
inline constexpr QRgb kUrgencyNormalFill = 0xFFF2F4F7;
inline constexpr QRgb kUrgencyUrgentText = 0xFFE65100;
inline constexpr QRgb kUrgencyUrgentFill = 0xFFFFF3E0;
inline constexpr QRgb kUrgencyOverdueText = 0xFFC62828;
inline constexpr QRgb kUrgencyOverdueFill = 0xFFFFEBEE;

// Inline stats of the to-do table
inline constexpr QRgb kStatUrgent = 0xFFD47A10;
inline constexpr QRgb kStatOverdue = 0xFFC83B36;
inline constexpr QRgb kStatTodayNew = 0xFF16845B;

// Action buttons of the detail
inline constexpr QRgb kReturnAction = 0xFFD47A10;
inline constexpr QRgb kRejectAction = 0xFFC83B36;

// File kinds
inline constexpr QRgb kFileImage = 0xFF2D6FC2;
inline constexpr QRgb kFilePdf = 0xFFC83B36;
inline constexpr QRgb kFileSheet = 0xFF16845B;
inline constexpr QRgb kFileArchive = 0xFFD47A10;
inline constexpr QRgb kFileOther = 0xFF245493;

// Image preview
inline constexpr QRgb kPreviewBackground = 0xFF101318;
inline constexpr QRgb kPreviewHeader = 0xFF1C222B;
inline constexpr QRgb kPreviewHeaderBorder = 0xFF303844;
inline constexpr QRgb kPreviewTitle = 0xFFDDE3EA;

// Building blocks of the item-application pages
inline constexpr QRgb kRecordDot = 0xFF5B5FC7;
inline constexpr QRgb kChipStripFill = 0xFFF8FAFC;
inline constexpr QRgb kNeutralChipBorder = 0xFFE5EAF2;
inline constexpr QRgb kNeutralChipText = 0xFF52627A;
inline constexpr QRgb kPillButtonDefault = 0xFF315B9A;
inline constexpr QRgb kIconLineIcon = 0xFF98A2B3;

// Sizes of the wide list
inline constexpr int kWideRowHeight = 72;
inline constexpr int kWideColumnHeaderHeight = 38;
inline constexpr int kWideTitleBarHeight = 54;
inline constexpr int kWideActionColumnWidth = 64;
inline constexpr int kWideSidePadding = 16;

// Breakpoints of the wide detail
inline constexpr int kDetailTwoColumnWidth = 960;   // process card beside the main column
inline constexpr int kDetailProcessCardWidth = 340;
inline constexpr int kDetailContentMaxWidth = 1220;
inline constexpr int kOverviewFourCellWidth = 680;
inline constexpr int kFormGridTwoColumnWidth = 620;

// A colour with the given opacity (0..1).
inline QColor withAlpha(QRgb rgb, qreal opacity)
{
    QColor colour(rgb);
    colour.setAlphaF(float(opacity));
    return colour;
}

}  // namespace kestrin::approval::style

// The compact presentation (list cards, compact detail, its sections and tiles).
namespace kestrin::approval::compact_style {

// Page
inline constexpr QRgb kPageBackground = 0xFFF7F9FC;
inline constexpr int kPagePadding = 14;
inline constexpr int kListBottomPadding = 20;
inline constexpr QRgb kListTitle = 0xFF243042;
inline constexpr QRgb kTodayNew = 0xFF2E7D32;

// Filter chip bar
inline constexpr int kChipBarHeight = 38;
inline constexpr QRgb kChipBarBackground = 0xFFEDF2F7;
inline constexpr int kChipBarRadius = 12;
inline constexpr int kChipBarPadding = 4;
inline constexpr int kChipGap = 2;
inline constexpr int kChipRadius = 9;
inline constexpr QRgb kChipSelectedBackground = 0xFFDCEBFF;
inline constexpr QRgb kChipSelectedText = 0xFF275D9F;
inline constexpr QRgb kChipText = 0xFF667085;
inline constexpr int kChipAnimationMs = 140;

// Task card
inline constexpr QRgb kCardBorder = 0xFFE8EDF4;
inline constexpr int kCardRadius = 15;
inline constexpr int kCardGap = 12;
inline constexpr int kCardPadLeft = 13;
inline constexpr int kCardPadTop = 12;
inline constexpr int kCardPadBottom = 11;
inline constexpr QRgb kCardTime = 0xFF8A94A6;
inline constexpr QRgb kCardTitle = 0xFF243042;
inline constexpr QRgb kCardNumber = 0xFF7B8798;
inline constexpr QRgb kCardMeta = 0xFF7B8798;
inline constexpr QRgb kCardSummary = 0xFF667085;
inline constexpr QRgb kCardAmount = 0xFFE53935;
inline constexpr QRgb kCardCcAmount = 0xFF667085;
inline constexpr QRgb kTypeChipText = 0xFF1565C0;
inline constexpr QRgb kTypeChipBackground = 0xFFE9F2FF;
inline constexpr QRgb kCcChipText = 0xFFE65100;
inline constexpr QRgb kCcChipBackground = 0xFFFFF3E0;
inline constexpr int kActionWidth = 64;
inline constexpr int kActionHeight = 38;
inline constexpr QRgb kActionBackground = 0xFFE9F2FF;
inline constexpr QRgb kActionBorder = 0xFFC9DAF4;
inline constexpr QRgb kActionText = 0xFF2F5FA8;
inline constexpr QRgb kSkeletonBar = 0xFFF1F5F9;
inline constexpr int kSkeletonRadius = 18;

// Detail
inline constexpr QRgb kDetailBackground = 0xFFF5F7FA;
inline constexpr QRgb kDetailAppBarText = 0xFF1F2937;
inline constexpr QRgb kDetailCardBorder = 0xFFE8EDF3;
inline constexpr int kDetailCardRadius = 12;
inline constexpr int kDetailCardPadding = 14;
inline constexpr int kDetailGap = 12;
inline constexpr QRgb kSectionTitle = 0xFF243042;
inline constexpr QRgb kSectionAccent = 0xFF2F5FA8;
inline constexpr QRgb kPreApplyAccent = 0xFF7A5AF8;
inline constexpr QRgb kCommercialAccent = 0xFF1570EF;
inline constexpr QRgb kEmptyNote = 0xFF98A2B3;
inline constexpr QRgb kSummaryFlow = 0xFF667085;
inline constexpr QRgb kSummaryTitle = 0xFF1D2939;
inline constexpr QRgb kInfoBoxBackground = 0xFFF8FAFC;
inline constexpr QRgb kInfoBoxBorder = 0xFFEDF1F5;
inline constexpr QRgb kInfoLabel = 0xFF98A2B3;
inline constexpr QRgb kInfoValue = 0xFF344054;
inline constexpr int kFieldGap = 9;
inline constexpr int kFieldTwoColumnWidth = 320;
inline constexpr QRgb kFieldLabel = 0xFF8A94A6;
inline constexpr QRgb kFieldValue = 0xFF243042;
inline constexpr QRgb kFieldEmphasised = 0xFF1F4B8F;
inline constexpr QRgb kItemBadgeBackground = 0xFFFFF7ED;
inline constexpr QRgb kItemBadgeText = 0xFFB54708;
inline constexpr QRgb kItemSubtitle = 0xFF667085;
inline constexpr QRgb kPlainChipBackground = 0xFFF2F4F7;
inline constexpr QRgb kPlainChipText = 0xFF667085;
inline constexpr QRgb kAmountChipBackground = 0xFFEFF4FF;
inline constexpr QRgb kAmountChipText = 0xFF1F4B8F;
inline constexpr QRgb kTimelineLine = 0xFFE4E9F0;
inline constexpr QRgb kTimelineTime = 0xFF98A2B3;
inline constexpr QRgb kTimelineActor = 0xFF667085;
inline constexpr QRgb kCommentCaption = 0xFF8A94A6;
inline constexpr QRgb kCommentText = 0xFF475467;
inline constexpr QRgb kActionBarBorder = 0xFFE7ECF2;
inline constexpr QRgb kAttachmentChevron = 0xFF98A2B3;

}  // namespace kestrin::approval::compact_style
