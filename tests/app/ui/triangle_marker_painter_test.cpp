/*
 * Paints a triangle marker on a transparent image and samples pixels to see which way it points.
 * The samples lie clearly inside or outside the shape, so a blended edge does not affect them:
 * inside the red must be exact, outside nothing may be painted. shouldRepaint is then checked by
 * changing one property at a time.
 */
#include "app/ui/painting/triangle_marker_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace kestrin::ui::triangle_marker_test {

QImage paintedMarker(bool pointsRight)
{
    QImage image(20, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    TriangleMarkerPainter(Qt::red, pointsRight).paint(painter, QRectF(0, 0, 20, 24));
    return image;
}

TEST(TriangleMarkerPainter, ApexPointsTowardsTheChosenSide)
{
    const QImage right = paintedMarker(true);
    EXPECT_EQ(right.pixelColor(1, 2), QColor(Qt::red));     // the flat side is on the left
    EXPECT_EQ(right.pixelColor(1, 21), QColor(Qt::red));
    EXPECT_EQ(right.pixelColor(16, 12), QColor(Qt::red));   // apex at the middle of the right edge
    // At x = 18 of 20 the triangle is little more than two pixels high around y = 12, so rows 2
    // and 21 are clear.
    EXPECT_EQ(right.pixelColor(18, 2).alpha(), 0);
    EXPECT_EQ(right.pixelColor(18, 21).alpha(), 0);

    const QImage left = paintedMarker(false);
    EXPECT_EQ(left.pixelColor(18, 2), QColor(Qt::red));
    EXPECT_EQ(left.pixelColor(3, 12), QColor(Qt::red));
    EXPECT_EQ(left.pixelColor(1, 2).alpha(), 0);
}

TEST(TriangleMarkerPainter, RepaintsOnlyForANewColourOrDirection)
{
    const TriangleMarkerPainter marker(Qt::red, true);
    EXPECT_FALSE(TriangleMarkerPainter(Qt::red, true).shouldRepaint(marker));
    EXPECT_TRUE(TriangleMarkerPainter(Qt::blue, true).shouldRepaint(marker));
    EXPECT_TRUE(TriangleMarkerPainter(Qt::red, false).shouldRepaint(marker));
}

}  // namespace kestrin::ui::triangle_marker_test
