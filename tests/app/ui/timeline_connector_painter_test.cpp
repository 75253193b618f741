#include "app/ui/painting/timeline_connector_painter.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <gtest/gtest.h>

namespace kestrin::ui::timeline_connector_test {

QImage paintedConnector(TimelineConnectorStyle style, qreal x = 10, int height = 28)
{
    QImage image(40, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TimelineConnectorPainter(x, style).paint(painter, QRectF(0, 0, 40, height));
    return image;
}

TEST(TimelineConnectorPainter, StylesDrawTheirLineAndEndDots)
{
    for (const TimelineConnectorStyle style : {TimelineConnectorStyle::stage, TimelineConnectorStyle::milestone}) {
        const QImage image = paintedConnector(style);
        // The line runs from top to bottom on x = 10, the edge between two pixel columns: both are tinted.
        EXPECT_NE(image.pixelColor(9, 14), QColor(Qt::white));
        EXPECT_NE(image.pixelColor(10, 14), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(13, 14), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(6, 14), QColor(Qt::white));
        // Dots centred 1.5 from each end, wider than the line.
        EXPECT_NE(image.pixelColor(8, 1), QColor(Qt::white));
        EXPECT_NE(image.pixelColor(8, 26), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(8, 14), QColor(Qt::white));
    }
    // Centred on a pixel's middle, the line covers that pixel fully: it comes out in the style's exact colour.
    const QImage milestone = paintedConnector(TimelineConnectorStyle::milestone, 10.5);
    EXPECT_EQ(milestone.pixelColor(10, 14), QColor("#8FA9CA"));
    EXPECT_EQ(milestone.pixelColor(10, 1), QColor("#5F83B3"));
    const QImage stage = paintedConnector(TimelineConnectorStyle::stage, 10.5);
    EXPECT_EQ(stage.pixelColor(10, 14), QColor("#AFC3DF"));
    EXPECT_EQ(stage.pixelColor(10, 26), QColor("#6F91BE"));
    // The milestone dot (radius 3) reaches a pixel the stage dot (2.7) leaves untouched.
    EXPECT_NE(milestone.pixelColor(12, 4), QColor(Qt::white));
    EXPECT_EQ(stage.pixelColor(12, 4), QColor(Qt::white));
}

TEST(TimelineConnectorPainter, RepaintsForANewPositionOrStyleAndAlwaysForNaN)
{
    const TimelineConnectorPainter stage(12, TimelineConnectorStyle::stage);
    EXPECT_FALSE(TimelineConnectorPainter(12, TimelineConnectorStyle::stage).shouldRepaint(stage));
    EXPECT_TRUE(TimelineConnectorPainter(13, TimelineConnectorStyle::stage).shouldRepaint(stage));
    EXPECT_TRUE(TimelineConnectorPainter(12, TimelineConnectorStyle::milestone).shouldRepaint(stage));
    const TimelineConnectorPainter nan(std::nan(""), TimelineConnectorStyle::stage);
    EXPECT_TRUE(TimelineConnectorPainter(std::nan(""), TimelineConnectorStyle::stage).shouldRepaint(nan));
}

TEST(TimelineConnectorPainter, ColumnCentres)
{
    // Stage rows: gap 30; milestone row: first column, gap 10.
    EXPECT_DOUBLE_EQ(connectorColumnCentre(390, 4, 1, 30), 75 + 30 + 37.5);
    EXPECT_DOUBLE_EQ(connectorColumnCentre(390, 4, 9, 30), connectorColumnCentre(390, 4, 3, 30));
    EXPECT_DOUBLE_EQ(connectorColumnCentre(390, 4, -2, 30), 37.5);
    EXPECT_DOUBLE_EQ(connectorColumnCentre(300, 0, 0, 30), 150);
    EXPECT_DOUBLE_EQ(connectorColumnCentre(320, 3, 0, 10), (320 - 20) / 3.0 / 2);
}

}  // namespace kestrin::ui::timeline_connector_test
