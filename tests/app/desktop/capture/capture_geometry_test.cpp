#include "app/desktop/capture/capture_geometry.h"

#include <gtest/gtest.h>

using namespace kestrin::desktop;

namespace {

void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.left(), expected.left(), 1e-9);
    EXPECT_NEAR(actual.top(), expected.top(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

} // namespace

TEST(CaptureGeometry, FitsTheImageCentredKeepingItsAspect)
{
    struct Case {
        QSizeF view;
        QSize image;
        QRectF fitted;
        double scale;
    };
    const Case cases[] = {
        {{800, 600}, {1600, 1200}, {0, 0, 800, 600}, 0.5},       // down
        {{800, 600}, {400, 300}, {0, 0, 800, 600}, 2.0},         // up
        {{1000, 600}, {1600, 1200}, {100, 0, 800, 600}, 0.5},    // wider view: bars left and right
        {{800, 800}, {1600, 1200}, {0, 100, 800, 600}, 0.5},     // taller view: bars above and below
        {{0, 600}, {1600, 1200}, {}, 1.0},                       // no view yet
        {{800, 600}, {0, 0}, {}, 1.0},                           // no image
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.view.width() << "x" << c.view.height() << " / " << c.image.width());
        const QRectF fitted = fittedImageRect(c.view, c.image);
        expectRect(fitted, c.fitted);
        EXPECT_DOUBLE_EQ(editorScale(fitted, c.image), c.scale);
    }
    EXPECT_DOUBLE_EQ(scaleDivisor(0.02), 0.1);
    EXPECT_DOUBLE_EQ(scaleDivisor(0.5), 0.5);
}

TEST(CaptureGeometry, ViewPositionsBecomeImagePixelsInsideTheFittedImageOnly)
{
    const QSize image(1600, 1200);
    const QRectF fitted = fittedImageRect({1000, 600}, image);  // (100, 0) 800 x 600, half size
    struct Case {
        QPointF view;
        std::optional<QPointF> expected;
    };
    const Case cases[] = {
        {{100, 0}, QPointF(0, 0)},            // left and top edges are inside
        {{500, 300}, QPointF(800, 600)},
        {{899.5, 599.5}, QPointF(1599, 1199)},
        {{900, 300}, std::nullopt},           // right edge is outside
        {{500, 600}, std::nullopt},           // bottom edge is outside
        {{99.9, 300}, std::nullopt},          // the bar beside the image
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.view.x() << "," << c.view.y());
        const auto p = toImagePoint(c.view, fitted, image);
        ASSERT_EQ(p.has_value(), c.expected.has_value());
        if (p) {
            EXPECT_DOUBLE_EQ(p->x(), c.expected->x());
            EXPECT_DOUBLE_EQ(p->y(), c.expected->y());
        }
    }
    EXPECT_FALSE(toImagePoint({10, 10}, QRectF(), image).has_value());

    // At one screen pixel per image pixel every whole screen position is exactly a whole pixel
    // (divided first, 110 became 110.00000000000001 and the export one column wider).
    const QSize same(400, 300);
    const QRectF oneToOne = fittedImageRect({400, 300}, same);
    for (int x = 0; x < 400; ++x) {
        const auto p = toImagePoint(QPointF(x, x % 300), oneToOne, same);
        ASSERT_TRUE(p.has_value());
        ASSERT_EQ(p->x(), double(x));
        ASSERT_EQ(p->y(), double(x % 300));
    }
}

TEST(CaptureGeometry, ToolbarGoesBelowInsideOrAboveTheSelection)
{
    const QSize image(800, 600);
    const QSizeF view(800, 600);
    const QRectF fitted = fittedImageRect(view, image);
    struct Case {
        const char *name;
        std::optional<QRectF> selection;
        double top;
    };
    const Case cases[] = {
        {"no selection", std::nullopt, 530},
        {"room below", QRectF(100, 100, 200, 200), 308},                 // 300 + 8
        {"below just fits", QRectF(100, 100, 200, 430), 538},            // 538 + 52 = 590 = 600 - 10
        {"inside at the bottom", QRectF(100, 100, 200, 431), 471},       // 531 - 60
        {"above", QRectF(100, 500, 200, 60), 440},                       // 500 - 60
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(toolbarTop(view, fitted, image, c.selection), c.top);
    }
    // Above a selection near the top of a short view: kept 10 from the top.
    const QSize strip(800, 100);
    EXPECT_DOUBLE_EQ(toolbarTop(QSizeF(strip), fittedImageRect(QSizeF(strip), strip), strip, QRectF(0, 20, 100, 40)), 10);
    EXPECT_DOUBLE_EQ(toolbarTop(QSizeF(800, 40), QRectF(), QSize(), std::nullopt), 8);
}

TEST(CaptureGeometry, SelectionSpanIsNormalisedAndLimitedToTheImage)
{
    const QSize image(400, 300);
    struct Case {
        QPointF anchor, pointer;
        QRectF expected;
    };
    const Case cases[] = {
        {{10, 20}, {110, 70}, {10, 20, 100, 50}},
        {{110, 70}, {10, 20}, {10, 20, 100, 50}},        // dragged up and left
        {{50, 50}, {50, 50}, {50, 50, 0, 0}},            // a click keeps its place
        {{350, 250}, {500, -40}, {350, 0, 50, 250}},     // beyond the image
    };
    for (const Case &c : cases)
        expectRect(selectionSpan(c.anchor, c.pointer, image), c.expected);

    const QRectF selection(10, 20, 100, 50);
    EXPECT_TRUE(selectionContains(selection, {10, 20}));
    EXPECT_FALSE(selectionContains(selection, {110, 40}));  // right edge outside
    EXPECT_FALSE(selectionContains(selection, {50, 70}));   // bottom edge outside
    EXPECT_EQ(clampToSelection({300, -5}, selection), QPointF(110, 20));
}

TEST(CaptureGeometry, ExportTakesWholePixelsAtTheCapturesOwnSize)
{
    const QSize image(1920, 1080);
    struct Case {
        QRectF selection;
        QRect crop;
        QSize output;
    };
    const Case cases[] = {
        {QRectF(QPointF(10.4, 5), QPointF(100.2, 50)), QRect(10, 5, 91, 45), {91, 45}},  // 10 to 101
        {QRectF(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), {1920, 1080}},
        {QRectF(QPointF(1900.5, 1070.2), QPointF(1920, 1080)), QRect(1900, 1070, 20, 10), {20, 10}},
        {QRectF(QPointF(7.9, 3.1), QPointF(8.2, 3.3)), QRect(7, 3, 2, 1), {2, 1}},
        // Edges a rounding error off a whole pixel count as on it.
        {QRectF(QPointF(10, 9.999999999999998), QPointF(110.00000000000001, 60)), QRect(10, 10, 100, 50), {100, 50}},
    };
    for (const Case &c : cases) {
        const ExportCrop crop = exportCrop(c.selection, image);
        EXPECT_EQ(crop.crop, c.crop);
        EXPECT_EQ(crop.outputSize, c.output);
    }
    EXPECT_TRUE(isExportableSelection(QRectF(0, 0, 1, 1)));
    EXPECT_FALSE(isExportableSelection(QRectF(0, 0, 0.9, 50)));
    EXPECT_FALSE(isExportableSelection(std::nullopt));
}

TEST(CaptureGeometry, SizeLabelTextAndPlacement)
{
    EXPECT_EQ(selectionSizeLabel(QRectF(3, 4, 799.5, 600.4)), QStringLiteral("800 × 600"));
    EXPECT_EQ(selectionSizeLabel(QRectF(0, 0, 0.49, 10.5)), QStringLiteral("0 × 11"));
    EXPECT_DOUBLE_EQ(sizeLabelTop(28), 33);    // at most 28 from the top: below the top edge
    EXPECT_DOUBLE_EQ(sizeLabelTop(0), 5);
    EXPECT_DOUBLE_EQ(sizeLabelTop(28.5), 3.5); // otherwise above it
    EXPECT_DOUBLE_EQ(sizeLabelTop(200), 175);
}
