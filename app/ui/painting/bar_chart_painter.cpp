#include "app/ui/painting/bar_chart_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kestrin::ui {

namespace bar_chart_look {

constexpr double kLeft = 28;
constexpr double kRight = 12;
constexpr double kTop = 18;
constexpr double kBottom = 30;
constexpr double kBarGroupPadding = 12;
constexpr double kMaxBarPitch = 16;
constexpr double kBarGap = 3;
constexpr double kMinBarWidth = 4;
constexpr double kBarRadius = 4;
constexpr double kLabelGap = 8;
constexpr double kLabelExtraWidth = 4;
constexpr double kLabelHeight = kBottom - 8;  // down to the canvas bottom

const QColor kGridColour(0xE9, 0xEE, 0xF5);
const QColor kBaselineColour(0xD8, 0xE0, 0xEC);
const QColor kLabelColour(0x8A, 0x98, 0xAB);

double scaleMaximum(const QList<FinanceChartSeries> &series)
{
    double maximum = 0;
    for (const FinanceChartSeries &one : series)
        for (double value : one.values)
            maximum = std::max(maximum, value);
    return maximum > 0 ? maximum : 1;
}

}  // namespace bar_chart_look

BarChartGeometry barChartGeometry(const QStringList &labels, const QList<FinanceChartSeries> &series, QSizeF size)
{
    using namespace bar_chart_look;
    BarChartGeometry geometry;
    const double width = size.width();
    const double plotWidth = width - kLeft - kRight;
    const double plotHeight = size.height() - kTop - kBottom;
    if (labels.isEmpty() || plotWidth <= 0 || plotHeight <= 0)
        return geometry;
    geometry.drawn = true;
    geometry.baseline = size.height() - kBottom;
    geometry.plotLeft = kLeft;
    geometry.plotRight = width - kRight;
    for (int k = 0; k <= 3; ++k)
        geometry.gridYs.append(kTop + k * plotHeight / 3);

    const double maximum = bar_chart_look::scaleMaximum(series);
    const double base = geometry.baseline;
    const int count = int(labels.size());
    const double slot = plotWidth / count;
    const auto centre = [&](int j) { return kLeft + j * slot + slot / 2; };
    const auto heightOf = [&](double value) { return value * plotHeight / maximum; };

    const int barSeries = int(std::count_if(series.begin(), series.end(), [](const FinanceChartSeries &one) {
        return one.render == FinanceSeriesRender::bar;
    }));
    const double pitch = barSeries == 0 ? 0 : std::min((slot - kBarGroupPadding) / barSeries, kMaxBarPitch);
    const double barWidth = std::max(pitch - kBarGap, kMinBarWidth);
    for (int j = 0; j < count; ++j) {
        int barIndex = 0;
        for (const FinanceChartSeries &one : series) {
            if (one.render != FinanceSeriesRender::bar)
                continue;
            if (j < one.values.size()) {
                const double left = centre(j) - pitch * barSeries / 2 + barIndex * pitch;
                const double top = base - heightOf(one.values.at(j));
                // A negative value hangs below the base line.
                geometry.bars.append({QRectF(QPointF(left, std::min(top, base)), QPointF(left + barWidth, std::max(top, base))),
                                      one.colour});
            }
            ++barIndex;
        }
        const double labelWidth = slot + kLabelExtraWidth;
        geometry.labels.append({labels.at(j), QRectF(centre(j) - labelWidth / 2, base + kLabelGap, labelWidth, kLabelHeight)});
    }
    for (const FinanceChartSeries &one : series) {
        if (one.render != FinanceSeriesRender::line)
            continue;
        BarChartGeometry::Line line{one.colour, {}};
        for (int j = 0; j < std::min(count, int(one.values.size())); ++j)
            line.points.append(QPointF(centre(j), base - heightOf(one.values.at(j))));
        geometry.lines.append(std::move(line));
    }
    return geometry;
}

void BarChartPainter::paint(QPainter &painter, const QRectF &area) const
{
    using namespace bar_chart_look;
    if (!m_labels || !m_series)
        return;
    const BarChartGeometry geometry = barChartGeometry(*m_labels, *m_series, area.size());
    if (!geometry.drawn)
        return;
    painter.save();
    painter.translate(area.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(QPen(kGridColour, 1));
    for (double y : geometry.gridYs)
        painter.drawLine(QPointF(geometry.plotLeft, y), QPointF(geometry.plotRight, y));
    painter.setPen(QPen(kBaselineColour, 1));
    painter.drawLine(QPointF(geometry.plotLeft, geometry.baseline), QPointF(geometry.plotRight, geometry.baseline));

    painter.setPen(Qt::NoPen);
    for (const BarChartGeometry::Bar &bar : geometry.bars) {
        painter.setBrush(bar.colour);
        painter.drawRoundedRect(bar.rect, kBarRadius, kBarRadius);
    }

    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(kLabelColour);
    for (const BarChartGeometry::Label &label : geometry.labels)
        painter.drawText(label.box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, label.text);

    for (const BarChartGeometry::Line &line : geometry.lines) {
        if (line.points.isEmpty())
            continue;
        QPainterPath path(line.points.first());
        for (qsizetype i = 1; i < line.points.size(); ++i)
            path.lineTo(line.points.at(i));
        painter.setPen(QPen(line.colour, 2.4));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        for (const QPointF &point : line.points) {
            painter.setBrush(line.colour);
            painter.drawEllipse(point, 3.5, 3.5);
            painter.setBrush(Qt::white);
            painter.drawEllipse(point, 1.8, 1.8);
        }
    }
    painter.restore();
}

}  // namespace kestrin::ui
