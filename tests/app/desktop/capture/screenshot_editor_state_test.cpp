/*
 * Feeds ScreenshotEditorState pointer events in view coordinates and checks the selection,
 * annotations and finish state it makes of them, without a widget. Results come back in image
 * pixels, so the expected numbers depend on how the image is scaled into the 800 x 600 view: 1600
 * x 1200 is halved, 800 x 600 stays as it is. The first drag makes the selection and switches to
 * the rectangle tool; drags after it annotate. Export and cancel close the state, and the last
 * tests check that just one of them gets through.
 */
#include "app/desktop/capture/screenshot_editor_state.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace kestrin::desktop;

namespace {

// Pointer calls take the set of buttons held, so a test can also pass a combination.
constexpr Qt::MouseButtons kLeft = Qt::LeftButton;

// An editor state showing an image of the given size in an 800 x 600 view.
class EditorStateTest : public ::testing::Test {
protected:
    // The image and the view size together fix the scale and the position of the image, so both
    // are set before pointer positions are sent.
    void show(QSize imageSize)
    {
        QImage image(imageSize, QImage::Format_RGB32);
        image.fill(Qt::gray);
        state.setImage(image);
        state.setViewSize(QSizeF(800, 600));
    }

    // The release carries no position: the drag ends where the last move was, which is why a move
    // to the end point comes first.
    void drag(QPointF from, QPointF to)
    {
        state.pointerDown(from, kLeft);
        state.pointerMove((from + to) / 2, kLeft);
        state.pointerMove(to, kLeft);
        state.pointerUp();
    }

    ScreenshotEditorState state;
};

} // namespace

TEST_F(EditorStateTest, StartsSelectingWithTheFirstColourAndStandardWidth)
{
    // No image has been set yet, so these are the values of a fresh state.
    EXPECT_EQ(state.tool(), CaptureTool::select);
    EXPECT_EQ(state.color(), QColor(0xE5, 0x39, 0x35));
    EXPECT_EQ(state.strokeWidth(), 4.0);
    EXPECT_FALSE(state.selection());
    EXPECT_FALSE(state.exporting());
    EXPECT_FALSE(state.finished());
}

TEST_F(EditorStateTest, SelectionDragEndsWithTheRectangleTool)
{
    show({1600, 1200});  // half size on screen
    drag({100, 50}, {300, 250});
    ASSERT_TRUE(state.selection());
    // One screen pixel is two image pixels: (100, 50) becomes (200, 100), and 200 pixels of drag
    // become 400.
    EXPECT_EQ(*state.selection(), QRectF(200, 100, 400, 400));
    // The tool has to change here, or the next drag would select again instead of drawing.
    EXPECT_EQ(state.tool(), CaptureTool::rectangle);
    EXPECT_FALSE(state.selectionAnchor());
}

TEST_F(EditorStateTest, ClicksAndSmallDragsLeaveNoSelection)
{
    show({800, 600});
    struct Case {
        const char *name;
        QPointF to;
        bool stays;
    };
    // Both sides must reach 8: 7 by 100 is dropped although it is tall enough.
    const Case cases[] = {
        {"click", {100, 100}, false},
        {"7 wide", {107, 200}, false},
        {"7 high", {200, 107}, false},
        {"8 by 8", {108, 108}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the cases independent of their order: once a selection stays, the rectangle tool
        // is current and a drag would not select.
        state.resetSelection();
        drag({100, 100}, c.to);
        EXPECT_EQ(state.selection().has_value(), c.stays);
        EXPECT_EQ(state.tool(), c.stays ? CaptureTool::rectangle : CaptureTool::select);
    }
}

TEST_F(EditorStateTest, SmallDragThresholdIsInScreenPixels)
{
    show({1600, 1200});  // 8 screen pixels are 16 image pixels
    // 7.5 screen pixels are 15 image pixels, one short of 16, though the height of 50 would do.
    // The failed drag leaves the select tool current, so the next one can follow without a reset.
    drag({100, 100}, {107.5, 150});
    EXPECT_FALSE(state.selection());
    drag({100, 100}, {108, 150});
    EXPECT_TRUE(state.selection());
}

TEST_F(EditorStateTest, SelectionDragLeavingTheImageEndsWhereThePointerWasLastOverIt)
{
    // The halved image is 300 high and centred, which leaves 150 free above and below.
    show({1600, 600});  // 800 x 300 on screen, from y = 150 to 450
    state.pointerDown({100, 200}, kLeft);
    state.pointerMove({300, 400}, kLeft);
    state.pointerMove({500, 500}, kLeft);  // below the image: ignored
    state.pointerUp();
    ASSERT_TRUE(state.selection());
    // The free space is taken off before scaling: y = 200 gives (200 - 150) * 2 = 100, and (300,
    // 400) gives (600, 500).
    EXPECT_EQ(*state.selection(), QRectF(QPointF(200, 100), QPointF(600, 500)));

    // A press outside the image starts nothing.
    state.resetSelection();
    // y = 100 is in the free band above the image, which starts at 150.
    state.pointerDown({100, 100}, kLeft);
    EXPECT_FALSE(state.selection());
}

TEST_F(EditorStateTest, OnlyThePrimaryButtonAloneDrags)
{
    show({800, 600});
    state.pointerDown({100, 100}, Qt::RightButton);
    state.pointerDown({100, 100}, Qt::LeftButton | Qt::RightButton);
    EXPECT_FALSE(state.selection());
    state.pointerDown({100, 100}, kLeft);
    state.pointerMove({200, 200}, Qt::LeftButton | Qt::MiddleButton);
    // The press sets an empty rectangle at its own position; the move with a second button held is
    // ignored, so the rectangle stays 0 x 0.
    EXPECT_EQ(*state.selection(), QRectF(100, 100, 0, 0));
}

TEST_F(EditorStateTest, DrawingToolsAnnotateInsideTheSelectionOnly)
{
    show({800, 600});
    // At scale 1 view and image positions are the same, so the selection runs from (100, 100) to
    // (400, 300).
    drag({100, 100}, {400, 300});
    // A drag starting outside the selection draws nothing.
    drag({50, 50}, {200, 200});
    EXPECT_TRUE(state.annotations().isEmpty());
    EXPECT_EQ(*state.selection(), QRectF(100, 100, 300, 200));

    drag({150, 150}, {250, 200});
    ASSERT_EQ(state.annotations().size(), 1);
    const CaptureAnnotation &rect = state.annotations()[0];
    EXPECT_EQ(rect.kind, CaptureAnnotationKind::rectangle);
    EXPECT_EQ(rect.start, QPointF(150, 150));
    EXPECT_EQ(rect.end, QPointF(250, 200));
    EXPECT_EQ(rect.color, QColor(0xE5, 0x39, 0x35));
    EXPECT_EQ(rect.strokeWidth, 4.0);

    // An arrow dragged beyond the selection ends on its edge.
    state.setTool(CaptureTool::arrow);
    state.setColor(QColor(0x1E, 0x88, 0xE5));
    drag({200, 200}, {600, 500});
    ASSERT_EQ(state.annotations().size(), 2);
    EXPECT_EQ(state.annotations()[1].kind, CaptureAnnotationKind::arrow);
    // The pointer went to (600, 500); each coordinate is held within the selection, which gives
    // its bottom right corner.
    EXPECT_EQ(state.annotations()[1].end, QPointF(400, 300));
    EXPECT_EQ(state.annotations()[1].color, QColor(0x1E, 0x88, 0xE5));
    EXPECT_EQ(state.annotations()[0].color, QColor(0xE5, 0x39, 0x35));  // kept its own

    // A pen press without movement is one point; a stroke keeps its points in order.
    state.setTool(CaptureTool::pen);
    state.pointerDown({300, 250}, kLeft);
    state.pointerUp();
    ASSERT_EQ(state.annotations().size(), 3);
    EXPECT_EQ(state.annotations()[2].points, QList<QPointF>{QPointF(300, 250)});
    state.pointerDown({120, 120}, kLeft);
    state.pointerMove({130, 125}, kLeft);
    state.pointerMove({90, 125}, kLeft);  // held at the left edge
    state.pointerUp();
    // The move to x = 90 is kept with x set to 100. This differs from a selection drag, where a
    // move off the image is ignored.
    EXPECT_EQ(state.annotations()[3].points,
              (QList<QPointF>{QPointF(120, 120), QPointF(130, 125), QPointF(100, 125)}));
    EXPECT_FALSE(state.activeAnnotation());
}

TEST_F(EditorStateTest, StrokeAndTextSizesFollowTheZoom)
{
    show({1600, 1200});  // 0.5 screen pixels per image pixel
    drag({100, 100}, {400, 300});
    state.setStrokeWidth(7);  // "粗线"
    drag({150, 150}, {200, 200});
    ASSERT_EQ(state.annotations().size(), 1);
    // The width is stored in image pixels: 7 on screen at half size is 7 / 0.5 = 14, so the line
    // looks as thick as chosen.
    EXPECT_DOUBLE_EQ(state.annotations()[0].strokeWidth, 14);

    state.setTool(CaptureTool::text);
    // With the text tool a press draws nothing and returns a request, which the caller gives back
    // with the text once it is known.
    const auto request = state.pointerDown({250, 250}, kLeft);
    state.pointerUp();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->at, QPointF(500, 500));
    EXPECT_DOUBLE_EQ(request->strokeWidth, 14);
    EXPECT_EQ(state.annotations().size(), 1);  // nothing until the text comes back

    state.setColor(Qt::white);  // the colour current when the text is added
    state.addTextAnnotation(*request, QStringLiteral("注意"));
    ASSERT_EQ(state.annotations().size(), 2);
    const CaptureAnnotation &text = state.annotations()[1];
    EXPECT_EQ(text.kind, CaptureAnnotationKind::text);
    EXPECT_EQ(text.text, QStringLiteral("注意"));
    // 36 image pixels appear as 18 on screen at half size.
    EXPECT_DOUBLE_EQ(*text.fontSize, 36);
    EXPECT_EQ(text.color, QColor(Qt::white));
    EXPECT_EQ(text.start, QPointF(500, 500));
}

TEST_F(EditorStateTest, UndoRemovesTheLastAnnotationAndResetStartsOver)
{
    show({800, 600});
    state.undoLastAnnotation();  // nothing to undo: no change
    drag({100, 100}, {400, 300});
    drag({150, 150}, {200, 200});
    state.setTool(CaptureTool::arrow);
    drag({150, 150}, {250, 250});
    ASSERT_EQ(state.annotations().size(), 2);
    state.undoLastAnnotation();
    ASSERT_EQ(state.annotations().size(), 1);
    // The arrow came last and goes first; the older rectangle is untouched.
    EXPECT_EQ(state.annotations()[0].kind, CaptureAnnotationKind::rectangle);

    state.resetSelection();
    EXPECT_FALSE(state.selection());
    EXPECT_TRUE(state.annotations().isEmpty());
    EXPECT_EQ(state.tool(), CaptureTool::select);
    // The next drag makes a new selection.
    drag({10, 10}, {50, 50});
    EXPECT_EQ(*state.selection(), QRectF(10, 10, 40, 40));
}

TEST_F(EditorStateTest, ExportGuardsEverythingElseAndFinishesOnce)
{
    show({800, 600});
    EXPECT_FALSE(state.beginExport());  // no selection yet
    drag({100, 100}, {400, 300});
    drag({150, 150}, {200, 200});

    // Set up after the drags, so the count below covers beginExport and not the signals of the
    // preparation.
    QSignalSpy changes(&state, &ScreenshotEditorState::changed);
    const auto job = state.beginExport();
    ASSERT_TRUE(job);
    EXPECT_EQ(job->selection, QRectF(100, 100, 300, 200));
    EXPECT_EQ(job->annotations.size(), 1);
    EXPECT_TRUE(state.exporting());
    EXPECT_EQ(changes.count(), 1);

    EXPECT_FALSE(state.beginExport());  // a second export
    // This call and the two after it would change the annotations or the selection at other times;
    // the checks below show that both survive.
    state.pointerDown({160, 160}, kLeft);
    state.undoLastAnnotation();
    state.resetSelection();
    EXPECT_FALSE(state.takeCancel());  // Escape during an export does nothing
    EXPECT_EQ(state.annotations().size(), 1);
    EXPECT_TRUE(state.selection());

    state.exportFailed();  // the user may try again
    EXPECT_FALSE(state.exporting());
    ASSERT_TRUE(state.beginExport());
    // A second beginExport was needed first, since the failure had ended the earlier export.
    state.exportSucceeded();
    EXPECT_TRUE(state.finished());
    EXPECT_FALSE(state.takeCancel());
}

TEST_F(EditorStateTest, CancelIsTakenOnce)
{
    show({800, 600});
    // True goes to the first caller alone, so whoever acts on it reports the cancel once.
    EXPECT_TRUE(state.takeCancel());
    EXPECT_TRUE(state.finished());
    EXPECT_FALSE(state.takeCancel());
    drag({100, 100}, {400, 300});
    EXPECT_FALSE(state.beginExport());  // cancelled: no PNG any more
}
