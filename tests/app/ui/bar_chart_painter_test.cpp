#include "app/ui/painting/bar_chart_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace kestrin::ui::bar_chart_test {

const QColor kIncome(0x2E, 0x7B, 0xEF);
const QColor kExpense(0xE2, 0x55, 0x55);
const QColor kProfit(0x3F, 0xA9, 0x68);

// Three months: income with a negative last month, expense only for the first, profit as a line.
QList<FinanceChartSeries> sampleSeries()
{
    return {{QStringLiteral("收入"), kIncome, FinanceSeriesRender::bar, {100, 50, -25}},
            {QStringLiteral("支出"), kExpense, FinanceSeriesRender::bar, {200}},
            {QStringLiteral("利润"), kProfit, FinanceSeriesRender::line, {0, 100, 200}}};
}

const QStringList kMonths{QStringLiteral("1月"), QStringLiteral("2月"), QStringLiteral("3月")};

TEST(BarChartGeometry, BarsLinesAndLabelsFollowTheSlotsAndOneScale)
{
    // 400 × 220: plot 360 × 172, base line at 190, slots of 120 centred at 88, 208 and 328.
    const BarChartGeometry geometry = barChartGeometry(kMonths, sampleSeries(), QSizeF(400, 220));
    ASSERT_TRUE(geometry.drawn);
    EXPECT_EQ(geometry.gridYs, (QList<double>{18, 18 + 172.0 / 3, 18 + 2 * 172.0 / 3, 190}));
    EXPECT_EQ(geometry.baseline, 190);

    // Two bar series: pitch min(108 / 2, 16) = 16, width 13; scale 200; the short series draws once.
    ASSERT_EQ(geometry.bars.size(), 4);
    EXPECT_EQ(geometry.bars[0].rect, QRectF(72, 104, 13, 86));
    EXPECT_EQ(geometry.bars[0].colour, kIncome);
    EXPECT_EQ(geometry.bars[1].rect, QRectF(88, 18, 13, 172));
    EXPECT_EQ(geometry.bars[1].colour, kExpense);
    EXPECT_EQ(geometry.bars[2].rect, QRectF(192, 147, 13, 43));
    EXPECT_EQ(geometry.bars[3].rect, QRectF(312, 190, 13, 21.5));  // hangs below the base line

    ASSERT_EQ(geometry.lines.size(), 1);
    EXPECT_EQ(geometry.lines[0].points, (QList<QPointF>{{88, 190}, {208, 104}, {328, 18}}));
    ASSERT_EQ(geometry.labels.size(), 3);
    EXPECT_EQ(geometry.labels[1].text, QStringLiteral("2月"));
    EXPECT_EQ(geometry.labels[1].box.center().x(), 208);
    EXPECT_EQ(geometry.labels[1].box.top(), 198);
    EXPECT_EQ(geometry.labels[1].box.width(), 124);
}

TEST(BarChartGeometry, EdgeCases)
{
    // No labels, or no room: nothing at all.
    EXPECT_FALSE(barChartGeometry({}, sampleSeries(), QSizeF(400, 220)).drawn);
    EXPECT_FALSE(barChartGeometry(kMonths, sampleSeries(), QSizeF(40, 220)).drawn);
    EXPECT_FALSE(barChartGeometry(kMonths, sampleSeries(), QSizeF(400, 48)).drawn);

    // Lines only: grid, labels and lines, no bars.
    const QList<FinanceChartSeries> lineOnly{{QStringLiteral("利润"), kProfit, FinanceSeriesRender::line, {1, 2}}};
    const BarChartGeometry lines = barChartGeometry(kMonths, lineOnly, QSizeF(400, 220));
    EXPECT_TRUE(lines.bars.isEmpty());
    EXPECT_EQ(lines.labels.size(), 3);
    EXPECT_EQ(lines.lines[0].points.size(), 2);

    // Nothing above zero: the scale is 1, so -1 hangs one plot height down.
    const QList<FinanceChartSeries> negative{{QStringLiteral("收入"), kIncome, FinanceSeriesRender::bar, {0, -1}}};
    const BarChartGeometry low = barChartGeometry(kMonths, negative, QSizeF(400, 220));
    ASSERT_EQ(low.bars.size(), 2);
    EXPECT_EQ(low.bars[1].rect.height(), 172);
    // One bar series in a narrow slot: pitch (20 − 12) = 8 would give 5; the width is at least 4.
    const BarChartGeometry narrow = barChartGeometry(QStringList(5, QStringLiteral("月")), negative, QSizeF(140, 220));
    EXPECT_EQ(narrow.bars[0].rect.width(), 5);
    const BarChartGeometry tight = barChartGeometry(QStringList(6, QStringLiteral("月")), negative, QSizeF(130, 220));
    EXPECT_EQ(tight.bars[0].rect.width(), 4);
}

TEST(BarChartPainter, PaintsWhereTheGeometrySaysAndRepaintsOnlyForNewLists)
{
    const auto labels = std::make_shared<const QStringList>(kMonths);
    const auto series = std::make_shared<const QList<FinanceChartSeries>>(sampleSeries());
    QImage image(400, 220, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        BarChartPainter(labels, series).paint(painter, QRectF(0, 0, 400, 220));
    }
    EXPECT_EQ(image.pixelColor(78, 150), kIncome);        // inside the first income bar
    EXPECT_EQ(image.pixelColor(78, 80), QColor(Qt::white));  // above it
    EXPECT_EQ(image.pixelColor(94, 30), kExpense);
    EXPECT_EQ(image.pixelColor(318, 200), kIncome);       // the negative bar below the base line
    EXPECT_EQ(image.pixelColor(208, 104), QColor(Qt::white));  // the white centre of a line marker
    EXPECT_EQ(image.pixelColor(210, 104), kProfit);       // its coloured ring

    const BarChartPainter painted(labels, series);
    EXPECT_FALSE(BarChartPainter(labels, series).shouldRepaint(painted));
    EXPECT_TRUE(BarChartPainter(std::make_shared<const QStringList>(kMonths), series).shouldRepaint(painted));
    EXPECT_TRUE(BarChartPainter(labels, std::make_shared<const QList<FinanceChartSeries>>(sampleSeries()))
                    .shouldRepaint(painted));
}

}  // namespace kestrin::ui::bar_chart_test
