// The figures and layout choices of the invoice workbench screen.
#pragma once

#include <QString>

namespace kestrin::finance {

inline constexpr int kWorkbenchWideWidth = 920;      // four action tiles, panels side by side
inline constexpr int kWorkbenchStatsWideWidth = 820;  // four statistics tiles
inline constexpr int kWorkbenchPanelBodyHeight = 254;
// Left and right of the workbench's column: the available width is the tab's less twice this.
inline constexpr int kWorkbenchPadding = 20;

int workbenchTilesPerRow(int availableWidth);
int workbenchStatTilesPerRow(int availableWidth);
bool workbenchPanelsSideBySide(int availableWidth);

// Blank: "-"; else the decimal (unreadable text as 0) with groups and two decimals.
QString formatStatAmount(const QString &text);
// Blank: "-"; a whole value as its integer ("12" for 12 and 12.0), else two decimals ("12.50").
QString formatStatCount(const QString &text);
// "待协同开票（3）".
QString pendingPanelTitle(qint64 total);

}  // namespace kestrin::finance
