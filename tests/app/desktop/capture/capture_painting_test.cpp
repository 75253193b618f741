#include "app/desktop/capture/capture_annotation.h"
#include "app/desktop/capture/capture_export.h"
#include "app/desktop/capture/capture_style.h"
#include "app/desktop/capture/screenshot_overlay_painter.h"
#include "capture_test_support.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kestrin::desktop;
using kestrin::desktop::testing::patternImage;
using kestrin::desktop::testing::patternPixel;

namespace {

QImage whiteCanvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

bool isRed(QRgb px)
{
    return qRed(px) > 180 && qGreen(px) < 120 && qBlue(px) < 120;
}

// Rows and columns holding at least one pixel for which the test holds.
QRect extentOf(const QImage &image, const std::function<bool(QRgb)> &test)
{
    QRect extent;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                extent |= QRect(x, y, 1, 1);
    return extent;
}

CaptureAnnotation annotation(CaptureAnnotationKind kind, QColor color, double width, QPointF start)
{
    CaptureAnnotation a;
    a.kind = kind;
    a.color = color;
    a.strokeWidth = width;
    a.start = start;
    return a;
}

} // namespace

TEST(CapturePainting, ArrowHeadLengthAndSpread)
{
    struct Case {
        double strokeWidth;
        double length;
    };
    for (const Case c : {Case{2, 12}, Case{3, 12}, Case{4, 16}, Case{7, 28}}) {
        SCOPED_TRACE(c.strokeWidth);
        const QPointF start(10, 80), end(70, 20);  // up and to the right
        const auto [left, right] = arrowHeadPoints(start, end, c.strokeWidth);
        EXPECT_NEAR(std::hypot(left.x() - end.x(), left.y() - end.y()), c.length, 1e-9);
        EXPECT_NEAR(std::hypot(right.x() - end.x(), right.y() - end.y()), c.length, 1e-9);
        // Each stroke stands at pi/7 from the shaft, on either side.
        const double shaft = std::atan2(start.y() - end.y(), start.x() - end.x());
        const double a = std::atan2(left.y() - end.y(), left.x() - end.x()) - shaft;
        const double b = std::atan2(right.y() - end.y(), right.x() - end.x()) - shaft;
        EXPECT_NEAR(std::remainder(a, 2 * std::numbers::pi), -std::numbers::pi / 7, 1e-9);
        EXPECT_NEAR(std::remainder(b, 2 * std::numbers::pi), std::numbers::pi / 7, 1e-9);
    }
}

TEST(CapturePainting, WhiteTextGetsADarkShadowTheOtherPaletteColoursALightOne)
{
    const auto &palette = capture_style::palette();
    for (const QColor &color : palette) {
        SCOPED_TRACE(color.name().toStdString());
        const TextShadow shadow = textShadowFor(color);
        if (color == QColor(Qt::white)) {
            EXPECT_EQ(shadow.color, QColor(0, 0, 0, 153));
            EXPECT_EQ(shadow.blurRadius, 2);
        } else {
            EXPECT_EQ(shadow.color, QColor(255, 255, 255, 153));
            EXPECT_EQ(shadow.blurRadius, 1);
        }
    }
    EXPECT_NEAR(relativeLuminance(Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(relativeLuminance(Qt::black), 0.0, 1e-9);
    EXPECT_NEAR(relativeLuminance(QColor(0xFF, 0xC1, 0x07)), 0.59, 0.01);  // amber: bright, yet under 0.75
}

TEST(CapturePainting, PenWithOnePointIsADotOfTheStrokeWidth)
{
    QImage canvas = whiteCanvas(60, 60);
    CaptureAnnotation dot = annotation(CaptureAnnotationKind::pen, Qt::red, 10, {30, 30});
    dot.points = {QPointF(30, 30)};
    {
        QPainter painter(&canvas);
        paintAnnotation(painter, dot);
    }
    const QRect extent = extentOf(canvas, isRed);
    EXPECT_NEAR(extent.width(), 10, 1);
    EXPECT_NEAR(extent.height(), 10, 1);
    EXPECT_NEAR(QRectF(extent).center().x(), 30, 1);
}

TEST(CapturePainting, RectangleArrowAndPenStrokeWhereTheyAreGiven)
{
    QImage canvas = whiteCanvas(200, 200);
    CaptureAnnotation rect = annotation(CaptureAnnotationKind::rectangle, Qt::red, 4, {120, 140});
    rect.end = QPointF(20, 20);  // dragged up and left
    CaptureAnnotation pen = annotation(CaptureAnnotationKind::pen, Qt::blue, 3, {150, 20});
    pen.points = {QPointF(150, 20), QPointF(190, 20), QPointF(190, 60)};
    {
        QPainter painter(&canvas);
        paintAnnotation(painter, rect);
        paintAnnotation(painter, pen);
    }
    const QRect red = extentOf(canvas, isRed);
    EXPECT_NEAR(red.left(), 18, 1);
    EXPECT_NEAR(red.right(), 121, 1);
    EXPECT_EQ(canvas.pixel(70, 80), qRgb(255, 255, 255));  // stroked, not filled
    EXPECT_EQ(qBlue(canvas.pixel(170, 20)), 255);
    EXPECT_LT(qRed(canvas.pixel(170, 20)), 60);
    EXPECT_LT(qRed(canvas.pixel(190, 40)), 60);
}

TEST(CapturePainting, TextWrapsAt480AndShowsThreeLinesAtMost)
{
    QImage canvas = whiteCanvas(700, 300);
    CaptureAnnotation text = annotation(CaptureAnnotationKind::text, Qt::red, 4, {10, 10});
    text.text = QString(200, QChar(0x6807));  // "标" two hundred times: far more than three lines
    text.fontSize = 20;
    {
        QPainter painter(&canvas);
        paintAnnotation(painter, text);
    }
    const QRect red = extentOf(canvas, isRed);
    ASSERT_FALSE(red.isEmpty());
    EXPECT_LE(red.right(), 10 + 480);
    EXPECT_GT(red.right(), 10 + 400);  // it does fill the line
    // Three lines of 1.2 x 20 = 24 pixels each; nothing of a fourth.
    EXPECT_GT(red.bottom(), 10 + 2 * 24);
    EXPECT_LE(red.bottom(), 10 + 3 * 24);
}

TEST(CapturePainting, WhiteTextShowsOnWhiteThroughItsDarkShadow)
{
    QImage canvas = whiteCanvas(200, 60);
    CaptureAnnotation text = annotation(CaptureAnnotationKind::text, Qt::white, 4, {10, 10});
    text.text = QStringLiteral("标注");
    {
        QPainter painter(&canvas);
        paintAnnotation(painter, text);
    }
    const QRect shaded = extentOf(canvas, [](QRgb px) { return qRed(px) < 200; });
    ASSERT_FALSE(shaded.isEmpty());
    EXPECT_GE(shaded.top(), 5);
    EXPECT_LE(shaded.bottom(), 10 + 24 + 5);
}

TEST(CapturePainting, CanvasDimsOutsideTheSelectionAndCutsAnnotationsAtIt)
{
    const QImage image = patternImage(800, 600);  // shown at half size
    QList<CaptureAnnotation> none;
    QList<CaptureAnnotation> annotations;
    CaptureAnnotation rect = annotation(CaptureAnnotationKind::rectangle, Qt::red, 8, {300, 100});
    rect.end = QPointF(700, 500);  // only its left side crosses the selection
    annotations.append(rect);
    ScreenshotOverlayScene scene;
    scene.image = &image;
    scene.selection = QRectF(200, 200, 400, 200);  // on screen (100, 100) to (300, 200)
    const auto render = [&](const QList<CaptureAnnotation> &list) {
        scene.annotations = &list;
        QImage canvas(400, 300, QImage::Format_RGB32);
        QPainter painter(&canvas);
        paintScreenshotOverlay(painter, QSizeF(canvas.size()), scene);
        return canvas;
    };
    const QImage plain = render(none);
    const QImage annotated = render(annotations);

    // Inside: the image as it is (position 150, 150 on screen is image pixel 300, 300).
    EXPECT_NEAR(qRed(plain.pixel(120, 150)), qRed(patternPixel(240, 300)), 3);
    EXPECT_NEAR(qGreen(plain.pixel(120, 150)), qGreen(patternPixel(240, 300)), 3);
    // Outside: 60 % black over the image.
    EXPECT_NEAR(qRed(plain.pixel(50, 250)), qRed(patternPixel(100, 500)) * 0.4, 4);
    // The left side runs down x = 150 on screen: drawn inside the selection, cut away above it.
    EXPECT_TRUE(isRed(annotated.pixel(150, 150)));
    EXPECT_EQ(annotated.pixel(150, 75), plain.pixel(150, 75));
    EXPECT_EQ(annotated.pixel(150, 225), plain.pixel(150, 225));
    EXPECT_EQ(annotated.pixel(250, 150), plain.pixel(250, 150));

    // Without a selection: the whole image under 40 % black.
    scene.selection.reset();
    const QImage dimmed = render(none);
    EXPECT_NEAR(qRed(dimmed.pixel(120, 150)), qRed(patternPixel(240, 300)) * 0.6, 4);
}

TEST(CapturePainting, SizeLabelSitsBelowTheTopEdgeNearTheTopOfTheCanvasElseAboveIt)
{
    QImage white(400, 300, QImage::Format_RGB32);
    white.fill(Qt::white);
    ScreenshotOverlayScene scene;
    scene.image = &white;
    QList<CaptureAnnotation> none;
    scene.annotations = &none;
    QImage canvas(400, 300, QImage::Format_RGB32);
    // The label's box (80 % of #202328) is darker than the dimmed white around the selection.
    const auto darkAt = [&](QPoint p) { return qRed(canvas.pixel(p)) < 90; };

    scene.selection = QRectF(50, 20, 200, 100);  // top 20: label inside, from 25 to 47
    {
        QPainter painter(&canvas);
        paintScreenshotOverlay(painter, QSizeF(canvas.size()), scene);
    }
    EXPECT_TRUE(darkAt({53, 36}));
    EXPECT_FALSE(darkAt({53, 10}));

    scene.selection = QRectF(50, 120, 200, 100);  // top 120: label above, from 95 to 117
    {
        QPainter painter(&canvas);
        paintScreenshotOverlay(painter, QSizeF(canvas.size()), scene);
    }
    EXPECT_TRUE(darkAt({53, 106}));
    EXPECT_FALSE(darkAt({53, 136}));
}

TEST(CapturePainting, ExportHasTheCropsPixelsAndAnnotationsCutAtItsEdges)
{
    const QImage image = patternImage(300, 200);
    CaptureAnnotation rect = annotation(CaptureAnnotationKind::rectangle, Qt::red, 2, {40, 20});
    rect.end = QPointF(200, 150);  // its right and bottom sides lie beyond the crop
    const QByteArray png = renderCapturePng(image, QRectF(QPointF(10.4, 5), QPointF(100.2, 50)), {rect});
    QImage out;
    ASSERT_TRUE(out.loadFromData(png, "PNG"));
    ASSERT_EQ(out.size(), QSize(91, 45));
    EXPECT_EQ(out.pixel(0, 0) | 0xFF000000, patternPixel(10, 5));
    EXPECT_EQ(out.pixel(90, 44) | 0xFF000000, patternPixel(100, 49));
    EXPECT_EQ(out.pixel(5, 40) | 0xFF000000, patternPixel(15, 45));
    // The left and top sides are inside: at x = 40 - 10 and y = 20 - 5.
    EXPECT_TRUE(isRed(out.pixel(30, 30)));
    EXPECT_TRUE(isRed(out.pixel(60, 15)));
    EXPECT_FALSE(isRed(out.pixel(89, 30)));
}
