// The combined bar-and-line chart of the finance trend card: grouped rounded bars and marked lines
// over one scale from 0, with the category labels under the plot. The geometry is worked out apart
// from the painting so that it can be checked with exact numbers.
#pragma once

#include "app/ui/app_enums.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;

namespace kestrin::ui {

using feature_local::FinanceSeriesRender;

struct FinanceChartSeries
{
    QString name;
    QColor colour;
    FinanceSeriesRender render = FinanceSeriesRender::bar;
    // One per category; a shorter list leaves the last categories without bar or point.
    QList<double> values;
};

struct BarChartGeometry
{
    struct Bar
    {
        QRectF rect;
        QColor colour;
    };
    struct Line
    {
        QColor colour;
        QList<QPointF> points;
    };
    struct Label
    {
        QString text;
        QRectF box;  // top at the label's top, as wide as its widest allowed line
    };

    bool drawn = false;  // false: nothing at all is painted
    QList<double> gridYs;
    double baseline = 0;
    double plotLeft = 0;
    double plotRight = 0;
    QList<Bar> bars;
    QList<Line> lines;
    QList<Label> labels;
};

// Where everything of the chart goes on a canvas of this size (origin at its top left).
BarChartGeometry barChartGeometry(const QStringList &labels, const QList<FinanceChartSeries> &series, QSizeF size);

class BarChartPainter
{
public:
    using Labels = std::shared_ptr<const QStringList>;
    using SeriesList = std::shared_ptr<const QList<FinanceChartSeries>>;

    BarChartPainter(Labels labels, SeriesList series) : m_labels(std::move(labels)), m_series(std::move(series)) {}
    void paint(QPainter &painter, const QRectF &area) const;
    // An owner that wants a redraw hands over new lists; the same lists paint the same chart.
    bool shouldRepaint(const BarChartPainter &previous) const
    {
        return previous.m_labels != m_labels || previous.m_series != m_series;
    }

private:
    Labels m_labels;
    SeriesList m_series;
};

}  // namespace kestrin::ui
