// Colours and sizes of the compact approval presentation: the page, the filter chips, the task
// cards, the detail cards, field tiles, line items, timeline and action bar.
#pragma once

#include <QColor>
#include <QRgb>

namespace kestrin::approval::compact_style {

// Page
inline constexpr QRgb kPageBackground = 0xFFF7F9FC;
// A caller that insets both sides by this amount loses 28 px of width, so a 360 px page leaves 332
// px for its content.
inline constexpr int kPagePadding = 14;
inline constexpr int kListBottomPadding = 20;
// Colours are written 0xAARRGGBB, here with alpha FF. A QColor built straight from a QRgb ignores
// the alpha byte, so a translucent value would need QColor::fromRgba or setAlpha where it is used.
inline constexpr QRgb kListTitle = 0xFF243042;
inline constexpr QRgb kTodayNew = 0xFF2E7D32;

// Filter chip bar
inline constexpr int kChipBarHeight = 38;
inline constexpr QRgb kChipBarBackground = 0xFFEDF2F7;
inline constexpr int kChipBarRadius = 12;
// Taken off above and below, this leaves 38 - 2 * 4 = 30 px of kChipBarHeight for a chip. Change
// the two together, or the chip height shifts.
inline constexpr int kChipBarPadding = 4;
inline constexpr int kChipGap = 2;
// Stays below kChipBarRadius (9 against 12), because a rounded shape set inside another needs a
// tighter curve for the gap to look even at the corners.
inline constexpr int kChipRadius = 9;
inline constexpr QRgb kChipSelectedBackground = 0xFFDCEBFF;
inline constexpr QRgb kChipSelectedText = 0xFF275D9F;
inline constexpr QRgb kChipText = 0xFF667085;
// Milliseconds, while the int constants around it are sizes.
inline constexpr int kChipAnimationMs = 140;

// Task card
inline constexpr QRgb kCardBorder = 0xFFE8EDF4;
inline constexpr int kCardRadius = 15;
inline constexpr int kCardGap = 12;
inline constexpr int kCardPadLeft = 13;
inline constexpr int kCardPadTop = 12;
// One pixel less than kCardPadTop; together they take 12 + 11 = 23 px of a card's height.
inline constexpr int kCardPadBottom = 11;
inline constexpr QRgb kCardTime = 0xFF8A94A6;
// Equal to kListTitle, kSectionTitle and kFieldValue but a constant of its own, so a change here
// leaves those three as they are.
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
// Equal to kTypeChipBackground; a new tint for one does not reach the other.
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
// Chip colours come in pairs of background and text. Change both together to keep the text
// readable.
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
// The same grey as kEmptyNote, kInfoLabel and kTimelineTime; to keep them alike, a change has to
// be made in all four.
inline constexpr QRgb kAttachmentChevron = 0xFF98A2B3;

}  // namespace kestrin::approval::compact_style
