// The 12-month salary trend: the chart (painted, in a horizontal scroll view when wider than its
// place), its legend, the card of the personal view, the full-screen dialog and the compact page.
#pragma once

#include "app/finance/payroll/views/payroll_view_rules.h"
#include "app/ui/painting/trend_chart_painter.h"

#include <QWidget>

#include <memory>

class QScrollArea;

namespace kestrin::finance {

using PayrollTrendPoints = std::shared_ptr<const QList<kestrin::ui::TrendChartPoint>>;

PayrollTrendPoints payrollTrendChartPoints(const QList<PayrollTrendPoint> &points);
// The chart's drawing width: scrollable charts take at least 72 per point.
int payrollTrendDrawingWidth(int availableWidth, int pointCount, bool scrollable);

// The painted canvas; it repaints only for another point list or flag.
class PayrollTrendCanvas : public QWidget
{
    Q_OBJECT
public:
    PayrollTrendCanvas(PayrollTrendPoints points, bool scrollable, QWidget *parent = nullptr);
    void setPoints(PayrollTrendPoints points, bool scrollable);
    const PayrollTrendPoints &points() const { return m_points; }
    int paintCount() const { return m_paintCount; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PayrollTrendPoints m_points;
    bool m_scrollable;
    int m_paintCount = 0;
};

class PayrollTrendChart : public QWidget
{
    Q_OBJECT
public:
    PayrollTrendChart(PayrollTrendPoints points, int height, bool scrollable, QWidget *parent = nullptr);
    PayrollTrendCanvas *canvas() const { return m_canvas; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QScrollArea *m_scroll;
    PayrollTrendCanvas *m_canvas;
    bool m_scrollable;
};

QWidget *payrollTrendLegend(QWidget *parent = nullptr);

// "最近 12 个月工资趋势" with "全屏查看" (a dialog when openAsDialog, else the compact page).
class PayrollTrendCard : public QWidget
{
    Q_OBJECT
public:
    PayrollTrendCard(const QList<PayrollTrendPoint> &points, bool openAsDialog, QWidget *parent = nullptr);
    // Keeps the chart (no repaint) when the points are the same.
    void setPoints(const QList<PayrollTrendPoint> &points);
    PayrollTrendChart *chart() const { return m_chart; }

private:
    QList<PayrollTrendPoint> m_points;
    PayrollTrendChart *m_chart;
    bool m_openAsDialog;
};

// Shows the dialog over parent's window with the points of the moment; returns once it is open.
void openPayrollTrendDialog(QWidget *parent, const QList<PayrollTrendPoint> &points);
// The compact page ("mobile-payroll-trend-page"); its back control runs close.
QWidget *payrollTrendPage(const QList<PayrollTrendPoint> &points, std::function<void()> close);

}  // namespace kestrin::finance
