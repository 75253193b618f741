/*
 * Builds the statistics block and the grey shapes used while data loads. The constructor formats
 * the figures and makes one tile for each; the panel keeps neither the figures nor the loading
 * flag, so new values need a new panel. The skeleton functions build on each other, from a single
 * bar to a row to a list of rows.
 */
#include "app/finance/invoice/workbench/issuing_stats_panel.h"

#include "app/finance/invoice/workbench/invoice_workbench_rules.h"
#include "app/ui/controls/column_grid.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/ui/controls/plain_text.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// label and tint point at string literals, so nothing is owned. value is already formatted, and
// "-" in it is the mark for a missing figure that statTile tests.
struct StatTile
{
    const char *label;
    const char *tint;
    QString value;
};

// A fully rounded bar 38 % of the tile's width wide and 30 high.
class ValuePlaceholder : public QWidget
{
public:
    using QWidget::QWidget;
    // Only the height matters here: the column stretches the widget to the tile's inner width,
    // from which the bar is measured when painted.
    QSize sizeHint() const override { return {40, 30}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor("#F1F4F8"));
        // A radius of 15 is half the height, which makes the ends round. In a widget 200 wide the
        // bar is 76.
        painter.drawRoundedRect(QRectF(0, 0, width() * 0.38, 30), 15, 15);
    }
};

QWidget *statTile(int index, const StatTile &tile, bool loading, QWidget *parent)
{
    auto *box = new QFrame(parent);
    const QString key = QStringLiteral("desktop-invoice-stat-%1").arg(index);
    box->setObjectName(key);
    // The name selector keeps border and background on the box; a rule without one would also
    // reach the labels inside.
    box->setStyleSheet(QStringLiteral("#%1{background:white;border:1px solid #E8EDF4;border-radius:12px;}").arg(key));
    auto *shadow = new QGraphicsDropShadowEffect(box);
    shadow->setColor(QColor(0x10, 0x18, 0x28, 10));
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 4);
    // The box takes ownership of the effect.
    box->setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    QLabel *label = ui::plainTextLabel(QString::fromUtf8(tile.label), box);
    label->setStyleSheet(QStringLiteral("font-size:11px;color:#667085;"));
    column->addWidget(label);
    // Only a missing figure becomes a bar. During a reload a known "12" stays readable, and "-"
    // stays as text once loading is over.
    if (loading && tile.value == QLatin1String("-")) {
        auto *bar = new ValuePlaceholder(box);
        bar->setObjectName(QStringLiteral("desktop-invoice-stat-bar-%1").arg(index));
        column->addWidget(bar);
    } else {
        QLabel *value = ui::plainTextLabel(tile.value, box);
        value->setObjectName(QStringLiteral("desktop-invoice-stat-value-%1").arg(index));
        value->setStyleSheet(QStringLiteral("background:%1;border-radius:14px;padding:6px 10px;font-size:15px;"
                                            "font-weight:800;color:#243042;")
                                 .arg(QString::fromLatin1(tile.tint)));
        // Left alignment keeps the tinted pill as wide as its text instead of the whole tile.
        column->addWidget(value, 0, Qt::AlignLeft);
    }
    return box;
}

}  // namespace

IssuingStatsPanel::IssuingStatsPanel(const IssuingStats &stats, bool loading, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-invoice-workbench-stats"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(10);
    QLabel *heading = ui::plainTextLabel(QStringLiteral("统计概览"), this);
    heading->setStyleSheet(QStringLiteral("font-size:13px;font-weight:700;color:#243042;"));
    column->addWidget(heading);
    // The rule itself is passed, not a fixed number of columns.
    auto *grid = new ui::ColumnGrid(workbenchStatTilesPerRow, 12, 12, this);
    grid->setObjectName(QStringLiteral("desktop-invoice-workbench-stats-grid"));
    // The order sets each tile's index and so its object names: the count is tile 1. It alone uses
    // the count format, so 12 shows without decimals.
    const StatTile tiles[] = {
        {"可用发票额度（元）", "#E8F0FE", formatStatAmount(stats.usableCreditLine)},
        {"本月开具数量（张）", "#E8F5E9", formatStatCount(stats.totalInvoiceCount)},
        {"蓝字发票开具金额（元）", "#FFF3E0", formatStatAmount(stats.blueInvoiceAmount)},
        {"红字发票开具金额（元）", "#FCE4EC", formatStatAmount(stats.redInvoiceAmount)},
    };
    int index = 0;
    for (const StatTile &tile : tiles)
        grid->addItem(statTile(index++, tile, loading, grid));
    column->addWidget(grid);
}

// The size is fixed, so a layout cannot stretch the bar. A radius of half the height gives round
// ends, as with 12 and 6.
QWidget *SkeletonBar(int width, int height, int radius, QWidget *parent)
{
    auto *bar = new QFrame(parent);
    bar->setFixedSize(width, height);
    bar->setStyleSheet(QStringLiteral("background:#F0F3F7;border-radius:%1px;").arg(radius));
    return bar;
}

QWidget *SkeletonRow(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(SkeletonBar(122, 12, 6, row));
    column->addSpacing(9);
    column->addWidget(SkeletonBar(196, 14, 6, row));
    column->addSpacing(8);
    column->addWidget(SkeletonBar(148, 11, 6, row));
    return row;
}

QWidget *SkeletonRowList(int rows, QWidget *parent)
{
    auto *list = new QWidget(parent);
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < rows; ++i) {
        // Dividers stand only between rows: three rows get two, and zero rows leave just the
        // stretch.
        if (i > 0)
            column->addWidget(invoiceDividerLine(22, list));
        column->addWidget(SkeletonRow(list));
    }
    // Takes the spare height, so the rows stay together at the top.
    column->addStretch(1);
    return list;
}

QWidget *SkeletonActionBar(QWidget *parent) { return SkeletonBar(58, 24, 8, parent); }

}  // namespace kestrin::finance
