#include "app/ui/painting/trend_chart_painter.h"

#include "app/ui/format/amount_format.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kestrin::ui {

namespace trend_chart_look {

constexpr double kLeft = 24;
constexpr double kRight = 10;
constexpr double kTop = 24;
constexpr double kBottom = 28;
constexpr double kBarShare = 0.42;
constexpr double kMaxBarWidth = 22;
constexpr double kBarRadius = 6;
constexpr double kLabelledSlot = 44;  // narrower slots label only every few values
constexpr double kValueLabelRise = 18;
constexpr double kValueLabelMinTop = 10;
constexpr double kValueLabelExtraWidth = 12;
constexpr double kValueLabelHeight = 14;
constexpr double kCategoryGap = 6;

const QColor kGridColour(0xE9, 0xEE, 0xF5);
const QColor kBaselineColour(0xD8, 0xE0, 0xEC);
const QColor kLowerColour(0xE2, 0x55, 0x55);
const QColor kUpperColour(0x3F, 0xA9, 0x68);
const QColor kLineColour(0x2E, 0x7B, 0xEF);
const QColor kCategoryColour(0x98, 0xA2, 0xB3);

}  // namespace trend_chart_look

QString trendCategoryLabel(const QString &label)
{
    using namespace trend_chart_look;
    return label.size() >= 7 ? label.mid(5) : label;
}

TrendChartGeometry trendChartGeometry(const QList<TrendChartPoint> &points, bool scrollable, QSizeF size)
{
    using namespace trend_chart_look;
    TrendChartGeometry geometry;
    const double plotWidth = size.width() - kLeft - kRight;
    const double plotHeight = size.height() - kTop - kBottom;
    if (points.isEmpty() || plotWidth <= 0 || plotHeight <= 0)
        return geometry;
    geometry.drawn = true;
    const double base = size.height() - kBottom;
    geometry.baseline = base;
    geometry.plotLeft = kLeft;
    geometry.plotRight = size.width() - kRight;
    for (int k = 0; k <= 3; ++k)
        geometry.gridYs.append(kTop + k * (base - kTop) / 3);

    double maximum = 0;
    for (const TrendChartPoint &point : points)
        maximum = std::max({maximum, point.line, point.lower + point.upper});
    if (maximum <= 0)
        maximum = 1;

    const int count = int(points.size());
    const double slot = plotWidth / count;
    const double barWidth = std::min(kBarShare * slot, kMaxBarWidth);
    const int step = !scrollable && slot < kLabelledSlot ? std::max(1, int(std::ceil(kLabelledSlot / slot))) : 1;
    for (int j = 0; j < count; ++j) {
        const TrendChartPoint &point = points.at(j);
        const double centre = kLeft + j * slot + slot / 2;
        TrendChartGeometry::Column column;
        const double lowerTop = base - point.lower / maximum * plotHeight;
        column.lowerBar = QRectF(QPointF(centre - barWidth / 2, lowerTop), QPointF(centre + barWidth / 2, base)).normalized();
        const double upperTop = lowerTop - point.upper / maximum * plotHeight;
        column.upperBar =
            QRectF(QPointF(centre - barWidth / 2, upperTop), QPointF(centre + barWidth / 2, lowerTop)).normalized();
        column.point = QPointF(centre, base - point.line / maximum * plotHeight);
        if (j % step == 0 || j == count - 1) {
            column.valueLabel = formatAmountTenThousands(point.line);
            const double width = slot + kValueLabelExtraWidth;
            column.valueBox = QRectF(centre - width / 2, std::max(column.point.y() - kValueLabelRise, kValueLabelMinTop),
                                     width, kValueLabelHeight);
        }
        column.categoryLabel = trendCategoryLabel(point.label);
        column.categoryBox = QRectF(centre - slot / 2, base + kCategoryGap, slot, kBottom - kCategoryGap);
        geometry.columns.append(column);
    }
    return geometry;
}

void TrendChartPainter::paint(QPainter &painter, const QRectF &area) const
{
    using namespace trend_chart_look;
    if (!m_points)
        return;
    const TrendChartGeometry geometry = trendChartGeometry(*m_points, m_scrollable, area.size());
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

    QFont valueFont = painter.font();
    valueFont.setPixelSize(9);
    valueFont.setWeight(QFont::Bold);
    QFont categoryFont = painter.font();
    categoryFont.setPixelSize(10);
    for (const TrendChartGeometry::Column &column : geometry.columns) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kLowerColour);
        painter.drawRoundedRect(column.lowerBar, kBarRadius, kBarRadius);
        painter.setBrush(kUpperColour);
        painter.drawRoundedRect(column.upperBar, kBarRadius, kBarRadius);
        if (!column.valueLabel.isEmpty()) {
            painter.setFont(valueFont);
            painter.setPen(kLineColour);
            painter.drawText(column.valueBox, Qt::AlignHCenter | Qt::AlignTop, column.valueLabel);
        }
        painter.setFont(categoryFont);
        painter.setPen(kCategoryColour);
        painter.drawText(column.categoryBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, column.categoryLabel);
    }

    // The payable line, dashed 6 on and 4 off (the pattern is in pen widths), then its dots.
    QPainterPath path(geometry.columns.first().point);
    for (qsizetype j = 1; j < geometry.columns.size(); ++j)
        path.lineTo(geometry.columns.at(j).point);
    QPen dashed(kLineColour, 2, Qt::SolidLine, Qt::FlatCap);
    dashed.setDashPattern({3, 2});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLineColour);
    for (const TrendChartGeometry::Column &column : geometry.columns)
        painter.drawEllipse(column.point, 3, 3);
    painter.restore();
}

}  // namespace kestrin::ui
