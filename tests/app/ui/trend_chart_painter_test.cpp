/*
 * Checks the chart at two levels: trendChartGeometry as plain numbers, then TrendChartPainter and
 * DashedLinePainter as pixels on a QImage. The geometry tests pass in short point lists and
 * compare bars, line points and labels with figures worked out by hand. The paint test uses the
 * same 400 by 200 area, so its sample pixels follow from that arithmetic, and a change to margins,
 * scale or bar width can move the expected values of both.
 */
#include "app/ui/format/amount_format.h"
#include "app/ui/painting/dashed_line_painter.h"
#include "app/ui/painting/trend_chart_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace kestrin::ui::trend_chart_test {

// TrendChartPainter is given no colours, so these have to equal the ones it picks itself.
const QColor kLower(0xE2, 0x55, 0x55);
const QColor kUpper(0x3F, 0xA9, 0x68);
const QColor kLine(0x2E, 0x7B, 0xEF);

TEST(TrendChartGeometry, StackedBarsAndTheLineShareOneScale)
{
    // 400 × 200: plot 366 × 148, base line at 172; two slots of 183, bars 22 wide.
    const QList<TrendChartPoint> points{{QStringLiteral("2026-04"), 500, 100, 300}, {QStringLiteral("05月"), 250, 0, 0}};
    const TrendChartGeometry geometry = trendChartGeometry(points, false, QSizeF(400, 200));
    ASSERT_TRUE(geometry.drawn);
    EXPECT_EQ(geometry.gridYs, (QList<double>{24, 24 + 148.0 / 3, 24 + 2 * 148.0 / 3, 172}));
    ASSERT_EQ(geometry.columns.size(), 2);
    const TrendChartGeometry::Column &april = geometry.columns[0];
    // The largest value, 500, fills the height, so 100 becomes 100 / 500 × 148 = 29.6 and the bar
    // starts at 172 − 29.6 = 142.4. The 300 stands on top of it, 88.8 high, and ends at 53.6.
    EXPECT_EQ(april.lowerBar, QRectF(104.5, 142.4, 22, 29.6));
    EXPECT_DOUBLE_EQ(april.upperBar.top(), 53.6);
    EXPECT_DOUBLE_EQ(april.upperBar.bottom(), 142.4);
    EXPECT_EQ(april.point, QPointF(115.5, 24));
    EXPECT_EQ(april.valueLabel, QStringLiteral("500.00"));
    EXPECT_EQ(april.valueBox.top(), 10);  // never above 10
    EXPECT_EQ(april.categoryLabel, QStringLiteral("04"));
    EXPECT_EQ(geometry.columns[1].categoryLabel, QStringLiteral("05月"));
    // The box starts 18 above its point: 250 is 74 high, so the point is at 98 and the box at 80.
    // April would get 24 − 18 = 6, which is raised to 10.
    EXPECT_EQ(geometry.columns[1].valueBox.top(), 172 - 74 - 18);

    EXPECT_FALSE(trendChartGeometry({}, false, QSizeF(400, 200)).drawn);
    // The side margins take 34, so this width leaves no plot.
    EXPECT_FALSE(trendChartGeometry(points, false, QSizeF(34, 200)).drawn);
    // Nothing above zero: the scale is 1.
    const TrendChartGeometry flat = trendChartGeometry({{QStringLiteral("1"), 0, 0, 0}}, false, QSizeF(400, 200));
    EXPECT_EQ(flat.columns[0].point.y(), 172);
}

TEST(TrendChartGeometry, NarrowSlotsLabelEveryFewValuesAndTheLast)
{
    QList<TrendChartPoint> year;
    for (int month = 1; month <= 12; ++month)
        year.append({QStringLiteral("2025-%1").arg(month, 2, 10, QLatin1Char('0')), month * 1000.0, 0, 0});
    const auto labelled = [](const TrendChartGeometry &geometry) {
        QList<int> indexes;
        for (int j = 0; j < geometry.columns.size(); ++j)
            if (!geometry.columns[j].valueLabel.isEmpty())
                indexes.append(j);
        return indexes;
    };
    // 400 wide: slots of 30.5, so every second value and the last.
    const TrendChartGeometry narrow = trendChartGeometry(year, false, QSizeF(400, 200));
    // Index 11 is off the step of two; it is there because the last value gets its label
    // regardless.
    EXPECT_EQ(labelled(narrow), (QList<int>{0, 2, 4, 6, 8, 10, 11}));
    EXPECT_EQ(narrow.columns[10].categoryLabel, QStringLiteral("11"));
    EXPECT_EQ(labelled(trendChartGeometry(year, true, QSizeF(400, 200))).size(), 12);
    // The card's chart: 360 wide, slots of (360 − 34) / 12, bars min(0.42 S, 22).
    const TrendChartGeometry card = trendChartGeometry(year, false, QSizeF(360, 220));
    EXPECT_EQ(labelled(card), (QList<int>{0, 2, 4, 6, 8, 10, 11}));
    // 0.42 × 27.17 is about 11.4, below the cap of 22; the single point further down has a slot of
    // 326 and reaches the cap.
    EXPECT_DOUBLE_EQ(card.columns[0].lowerBar.width(), 0.42 * 326 / 12);
    EXPECT_DOUBLE_EQ(card.columns[0].point.x(), 24 + 0.5 * 326 / 12);
    // One point: one slot, its bars 22 wide; the line has no segment.
    const TrendChartGeometry single = trendChartGeometry({year.first()}, false, QSizeF(360, 220));
    ASSERT_EQ(single.columns.size(), 1);
    EXPECT_EQ(single.columns[0].lowerBar.width(), 22);
    // A one-digit month is left whole, whereas 2026-04 is cut to 04.
    EXPECT_EQ(trendCategoryLabel(QStringLiteral("2025-3")), QStringLiteral("2025-3"));
}

TEST(TrendChartValueLabel, TenThousandsFromTenThousandOn)
{
    struct Case
    {
        double value;
        const char *text;
    };
    // The switch goes by magnitude, so -25000 is shortened too, and by the unrounded value, so
    // 9999.5 is still written in full.
    for (const Case c : {Case{12345, "1.2w"}, Case{-25000, "-2.5w"}, Case{9999.5, "9,999.50"}, Case{10000, "1.0w"},
                         Case{15500, "1.6w"}, Case{-50, "-50.00"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatAmountTenThousands(c.value), QString::fromUtf8(c.text));
    }
}

TEST(TrendChartPainter, PaintsTheBarsAndLegendMarkers)
{
    const auto points = std::make_shared<const QList<TrendChartPoint>>(
        QList<TrendChartPoint>{{QStringLiteral("2026-04"), 500, 100, 300}, {QStringLiteral("2026-05"), 250, 0, 0}});
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TrendChartPainter(points, false).paint(painter, QRectF(0, 0, 400, 200));
    }
    // The first bar spans x 104.5 to 126.5 and changes colour at y 142.4, so these two samples
    // fall inside its parts. They also lie left of the line, which starts at x 115.5.
    EXPECT_EQ(image.pixelColor(110, 160), kLower);
    EXPECT_EQ(image.pixelColor(110, 100), kUpper);
    EXPECT_EQ(image.pixelColor(298, 98), kLine);  // the second month's dot
    EXPECT_FALSE(TrendChartPainter(points, false).shouldRepaint(TrendChartPainter(points, false)));
    EXPECT_TRUE(TrendChartPainter(points, true).shouldRepaint(TrendChartPainter(points, false)));

    QImage legend(18, 8, QImage::Format_ARGB32);
    legend.fill(Qt::transparent);
    {
        QPainter painter(&legend);
        DashedLinePainter(kLine, true).paint(painter, QRectF(0, 0, 18, 8));
    }
    EXPECT_EQ(legend.pixelColor(1, 3), kLine);   // first dash, 0 to 4
    EXPECT_EQ(legend.pixelColor(5, 3).alpha(), 0);  // gap, 4 to 7
    EXPECT_EQ(legend.pixelColor(8, 4), kLine);   // second dash
    // The line covers rows 3 and 4 in the middle of the area, not its full height.
    EXPECT_EQ(legend.pixelColor(1, 0).alpha(), 0);
    legend.fill(Qt::transparent);
    {
        QPainter painter(&legend);
        DashedLinePainter(kUpper, false).paint(painter, QRectF(0, 0, 18, 8));
    }
    EXPECT_EQ(legend.pixelColor(9, 1), kUpper);  // the pill fills the area but its rounded ends
    EXPECT_EQ(legend.pixelColor(0, 0).alpha(), 0);
    EXPECT_TRUE(DashedLinePainter(kUpper, true).shouldRepaint(DashedLinePainter(kUpper, false)));
    EXPECT_FALSE(DashedLinePainter(kUpper, false).shouldRepaint(DashedLinePainter(kUpper, false)));
}

}  // namespace kestrin::ui::trend_chart_test
