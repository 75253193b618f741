// The payroll history chart: per month a lower bar (deductions) with an upper bar (net pay)
// stacked on it and a dashed line (payable wages) with value labels, over one scale from 0. The
// geometry is worked out apart from the painting so that it can be checked with exact numbers.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;

namespace kestrin::ui {

struct TrendChartPoint
{
    QString label;
    double line = 0;
    double lower = 0;
    double upper = 0;
};

struct TrendChartGeometry
{
    struct Column
    {
        QRectF lowerBar;
        QRectF upperBar;
        QPointF point;
        QString valueLabel;  // empty when this column's value is not labelled
        QRectF valueBox;
        QString categoryLabel;
        QRectF categoryBox;
    };

    bool drawn = false;
    QList<double> gridYs;
    double baseline = 0;
    double plotLeft = 0;
    double plotRight = 0;
    QList<Column> columns;
};

// "03" for "2025-03": a label of seven or more characters from its sixth character on.
QString trendCategoryLabel(const QString &label);
// Where everything of the chart goes on a canvas of this size. A scrollable chart labels every
// value; otherwise narrow slots label every few.
TrendChartGeometry trendChartGeometry(const QList<TrendChartPoint> &points, bool scrollable, QSizeF size);

class TrendChartPainter
{
public:
    using Points = std::shared_ptr<const QList<TrendChartPoint>>;

    TrendChartPainter(Points points, bool scrollable) : m_points(std::move(points)), m_scrollable(scrollable) {}
    void paint(QPainter &painter, const QRectF &area) const;
    bool shouldRepaint(const TrendChartPainter &previous) const
    {
        return previous.m_points != m_points || previous.m_scrollable != m_scrollable;
    }

private:
    Points m_points;
    bool m_scrollable;
};

}  // namespace kestrin::ui
