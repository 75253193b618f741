// The workbench's statistics: the heading "统计概览" and four figure tiles (four a row from 820,
// else two). While loading, a figure without a value shows a placeholder bar.
#pragma once

#include "app/finance/invoice/invoice_records.h"

#include <QWidget>

namespace kestrin::finance {

// View key "desktop-invoice-workbench-stats"; the tiles "desktop-invoice-stat-" + index, their
// value labels "desktop-invoice-stat-value-" + index, placeholder bars "desktop-invoice-stat-bar-" + index.
class IssuingStatsPanel : public QWidget
{
    Q_OBJECT
public:
    IssuingStatsPanel(const IssuingStats &stats, bool loading, QWidget *parent = nullptr);
};

// The loading look's grey box (#F0F3F7) of the given size and corner radius.
QWidget *SkeletonBar(int width, int height, int radius, QWidget *parent = nullptr);
// Three bars one under the other (122 × 12, 196 × 14, 148 × 11).
QWidget *SkeletonRow(QWidget *parent = nullptr);
// rows SkeletonRows with 22-high divider lines between them.
QWidget *SkeletonRowList(int rows, QWidget *parent = nullptr);
// One bar 58 × 24, radius 8.
QWidget *SkeletonActionBar(QWidget *parent = nullptr);

}  // namespace kestrin::finance
