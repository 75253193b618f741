// The report charts on QPainter: the multi-series trend chart (legend over a BarChartPainter plot),
// the twelve-month budget chart, structure bars, the asset and liability gauge and the list of
// structure changes. Each draws what its pure geometry works out.
#pragma once

#include "app/finance/reports/report_chart_geometry.h"
#include "app/ui/painting/bar_chart_painter.h"

#include <QWidget>

namespace kestrin::finance::reports {

// The plot box's inner area (padded 6 across and 8 at the top inside a 220-high box).
class FinanceTrendPlot : public QWidget
{
public:
    FinanceTrendPlot(QStringList labels, QList<ui::FinanceChartSeries> series, QWidget *parent = nullptr);
    // Where the painter draws, in this widget's coordinates.
    QRectF plotArea() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ui::BarChartPainter m_painter;
};

// Legend and plot, or "当前周期暂无趋势点。" without labels or series.
QWidget *financeTrendChart(const QStringList &labels, const QList<ui::FinanceChartSeries> &series, QWidget *parent = nullptr);
// "按周期查看关键指标变化" / "暂无趋势数据" card over points, one series per key (bar ... bar, line).
QWidget *financeTrendCard(const QString &title, const Json &points, const QStringList &valueKeys, const QStringList &seriesLabels,
                          QWidget *parent = nullptr);
// The x labels and series of a trend card: each point's period, the palette by key index.
QStringList trendLabels(const Json &points);
QList<ui::FinanceChartSeries> trendCardSeries(const Json &points, const QStringList &valueKeys, const QStringList &seriesLabels);

class BudgetTrendChartView : public QWidget
{
public:
    BudgetTrendChartView(QList<BudgetTrendColumn> columns, QColor budgetColour, QColor actualColour, QWidget *parent = nullptr);
    // The bar rectangles of a month (0-based) in this widget's coordinates: budget, actual.
    QPair<QRectF, QRectF> barRects(int month) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<BudgetTrendColumn> m_columns;
    QColor m_budgetColour;
    QColor m_actualColour;
};

struct FinanceStructureItem
{
    QString label;
    double value = 0;
    QString valueText;
    QColor colour;
};
QWidget *financeStructureCard(const QString &title, const QList<FinanceStructureItem> &items, QWidget *parent = nullptr);
QWidget *assetLiabilityGauge(const Json &structure, double assetLiabilityRatio, QWidget *parent = nullptr);
QWidget *assetStructureList(const Json &structure, QWidget *parent = nullptr);
QWidget *chartLegendItem(const QString &label, const QColor &colour, QWidget *parent = nullptr);

}  // namespace kestrin::finance::reports
