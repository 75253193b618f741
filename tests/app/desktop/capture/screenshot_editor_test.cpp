/*
 * Runs the whole ScreenshotEditor in a real window with synthetic mouse and key events, and checks
 * both what it shows and what it reports. The editor answers its owner through two callbacks,
 * which the fixture records: readyCalls counts the ready reports, and finishes collects the
 * results. Results can arrive after the event that caused them, so tests use waitFor with a limit,
 * and waitToRuleOut where nothing more may come. Widgets are found by object name, so renaming one
 * breaks its test. Pixel checks rely on patternPixel, whose colours tell the position.
 */
#include "app/desktop/capture/capture_controls.h"
#include "app/desktop/capture/capture_text_dialog.h"
#include "app/desktop/capture/capture_toolbar.h"
#include "app/desktop/capture/screenshot_editor.h"
#include "capture_test_support.h"
#include "support/pixel_checks.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kestrin::desktop;
using namespace kestrin::desktop::testing;

namespace {

// The window is the editor's parent and deletes it, so the fixture keeps a plain pointer, which is
// null until open() has run.
class EditorWidgetTest : public ::testing::Test {
protected:
    // Shows an editor for the image in a window of the given size and waits for the decoded image.
    void open(const QImage &image, QSize view, std::optional<QSize> declared = std::nullopt)
    {
        // A declared size that differs from the image makes the decode fail, which is how a test
        // reaches the error view.
        const QSize size = declared.value_or(image.size());
        window.resize(view);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        editor = new ScreenshotEditor(
            ScreenCapture{hostBmp(image), size.width(), size.height()}, [this] { ++readyCalls; },
            [this](std::optional<QByteArray> bytes) { finishes.append(bytes); }, &window);
        layout->addWidget(editor);
        window.show();
        // Ready is reported for a capture that cannot be decoded as well, so the wait also serves
        // the error test. A fatal failure here leaves open() but not the test that called it.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return readyCalls > 0; }, 5000));
    }

    // Null when the name is missing or the widget is of another type, so asking for a concrete
    // type checks the type too.
    template <typename T = QWidget> T *find(const char *key) const
    {
        return window.findChild<T *>(QLatin1String(key));
    }

    QWidget *canvas() const { return find("desktop-screenshot-canvas"); }

    // Positions are relative to the canvas. The moves go to the middle and then to the end, since
    // the state takes the end point from a move and not from the release.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas(), (from + to) / 2);
        QTest::mouseMove(canvas(), to);
        QTest::mouseRelease(canvas(), Qt::LeftButton, {}, to);
    }

    // The check names the key in its message, so a missing button is reported instead of being
    // clicked through a null pointer.
    void click(const char *key)
    {
        auto *button = find<QAbstractButton>(key);
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // A function that returns a value cannot use ASSERT, so the failure is recorded and the
    // pointer, possibly null, goes to the caller, who has to check it.
    CaptureTextDialog *waitForTextDialog()
    {
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return editor->textDialog() && editor->textDialog()->isVisible(); }, 2000));
        return editor->textDialog();
    }

    QWidget window;
    ScreenshotEditor *editor = nullptr;
    int readyCalls = 0;
    // An entry without a value is a cancel, one with a value holds the PNG. A list rather than a
    // single value makes a second report visible.
    QList<std::optional<QByteArray>> finishes;
};

} // namespace

TEST_F(EditorWidgetTest, ReadyComesOnceAfterTheImageIsDrawnAndTheEditorTakesTheFocus)
{
    open(patternImage(400, 300), {400, 300});
    EXPECT_EQ(readyCalls, 1);
    // Asks the window for its focus widget, which works even if the window is not the active one
    // on the desktop.
    EXPECT_EQ(window.focusWidget(), editor);
    EXPECT_EQ(editor->objectName(), QStringLiteral("desktop-screenshot-keyboard"));
    for (int i = 0; i < 3; ++i) {
        // repaint() draws at once instead of queueing an update, so three separate paints really
        // happen.
        editor->repaint();
        kestrin::testing::waitToRuleOut(20);  // a repaint never tells ready again
    }
    drag({10, 10}, {100, 100});
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (readyCalls) == (1); }));
    kestrin::testing::waitToRuleOut(20);
    EXPECT_EQ(readyCalls, 1);
}

TEST_F(EditorWidgetTest, HintUntilASelectionThenTheToolbarBelowIt)
{
    open(patternImage(800, 600), {800, 600});
    auto *hint = find<CaptureHintChip>("desktop-screenshot-hint");
    auto *toolbar = find("desktop-screenshot-toolbar");
    ASSERT_TRUE(hint && toolbar);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("按住鼠标左键框选截图区域 · Esc 取消"));
    EXPECT_EQ(hint->geometry().top(), 28);
    EXPECT_NEAR(hint->geometry().center().x(), 400, 1);
    EXPECT_FALSE(toolbar->isVisible());

    drag({100, 100}, {500, 300});
    EXPECT_FALSE(hint->isVisible());
    ASSERT_TRUE(toolbar->isVisible());
    // The selection ends at 300 and the toolbar keeps a gap of 8.
    EXPECT_EQ(toolbar->geometry().top(), 308);
    EXPECT_EQ(toolbar->height(), 52);
    // 400 is the middle of the editor; the middle of the selection would be 300.
    EXPECT_NEAR(toolbar->geometry().center().x(), 400, 1);
    EXPECT_LE(toolbar->width(), 800 - 24);
    EXPECT_EQ(editor->state().tool(), CaptureTool::rectangle);
    EXPECT_TRUE(find<CaptureToolButton>("desktop-screenshot-tool-rectangle")->isSelected());

    // A narrow editor: the toolbar keeps 12 on each side and scrolls.
    window.resize(300, 600);
    // The resize may reach the toolbar through later events, so the new width of 276 is waited
    // for.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (toolbar->width()) == (300 - 24); }));
    EXPECT_EQ(toolbar->width(), 300 - 24);
}

TEST_F(EditorWidgetTest, ToolbarChoosesToolColourAndWidthAndUndoes)
{
    open(patternImage(400, 300), {400, 300});
    drag({50, 50}, {350, 250});
    auto *undo = find<QAbstractButton>("desktop-screenshot-undo");
    ASSERT_NE(undo, nullptr);
    // The selection is not an annotation, so it gives undo nothing to remove.
    EXPECT_FALSE(undo->isEnabled());
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);  // nothing to undo
    EXPECT_TRUE(editor->state().selection());

    click("desktop-screenshot-tool-arrow");
    click("desktop-screenshot-color-3");
    // Colours exclude each other: choosing 3 takes the mark off 0, the one chosen at the start.
    EXPECT_TRUE(find<CaptureColorSwatch>("desktop-screenshot-color-3")->isSelected());
    EXPECT_FALSE(find<CaptureColorSwatch>("desktop-screenshot-color-0")->isSelected());
    EXPECT_EQ(find<QAbstractButton>("desktop-screenshot-width")->toolTip(), QStringLiteral("线条粗细"));
    click("desktop-screenshot-width");
    // The entry is looked up after the click that opens the menu.
    auto *thick = find<QAbstractButton>("desktop-screenshot-width-2");
    ASSERT_NE(thick, nullptr);
    EXPECT_EQ(thick->text(), QStringLiteral("粗线"));
    EXPECT_TRUE(find<QAbstractButton>("desktop-screenshot-width-1")->isChecked()); // "标准" at first
    QTest::mouseClick(thick, Qt::LeftButton);
    // Choosing a width closes the menu by itself.
    EXPECT_FALSE(find("desktop-screenshot-width-menu")->isVisible());
    EXPECT_EQ(editor->state().strokeWidth(), 7);
    EXPECT_TRUE(thick->isChecked());

    drag({100, 100}, {200, 150});
    ASSERT_EQ(editor->state().annotations().size(), 1);
    const CaptureAnnotation &arrow = editor->state().annotations()[0];
    EXPECT_EQ(arrow.kind, CaptureAnnotationKind::arrow);
    EXPECT_EQ(arrow.color, QColor(0x1E, 0x88, 0xE5));
    // The image is shown at scale 1, so the stored width equals the chosen 7.
    EXPECT_EQ(arrow.strokeWidth, 7);
    EXPECT_TRUE(undo->isEnabled());

    click("desktop-screenshot-tool-pen");
    drag({120, 120}, {140, 140});
    ASSERT_EQ(editor->state().annotations().size(), 2);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->state().annotations().size(), 1);
    // The extra Shift makes it another shortcut, so the arrow must still be there afterwards.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // not Ctrl+Z alone
    EXPECT_EQ(editor->state().annotations().size(), 1);
    click("desktop-screenshot-undo");
    EXPECT_TRUE(editor->state().annotations().isEmpty());
    EXPECT_FALSE(undo->isEnabled());

    // "重选": back to the hint; the next drag selects again.
    drag({100, 100}, {200, 150});
    // This button does more than change the tool: it drops the selection and the annotations with
    // it, because they were drawn for that selection.
    click("desktop-screenshot-tool-select");
    EXPECT_FALSE(editor->state().selection());
    EXPECT_TRUE(editor->state().annotations().isEmpty());
    EXPECT_TRUE(find("desktop-screenshot-hint")->isVisible());
    drag({20, 20}, {60, 60});
    EXPECT_EQ(*editor->state().selection(), QRectF(20, 20, 40, 40));
}

TEST_F(EditorWidgetTest, TextDialogAddsTrimmedTextAndNothingOnCancelOrBlank)
{
    open(patternImage(400, 300), {400, 300});
    drag({50, 50}, {350, 250});
    click("desktop-screenshot-tool-text");

    // With the text tool a click is enough; no drag is needed to open the prompt.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(100, 100));
    CaptureTextDialog *dialog = waitForTextDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("添加文字"));
    EXPECT_EQ(dialog->field()->placeholderText(), QStringLiteral("输入标注内容"));
    EXPECT_EQ(dialog->field()->width(), 360);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("desktop-screenshot-text-cancel")), Qt::LeftButton);
    EXPECT_TRUE(editor->state().annotations().isEmpty());

    // At once, before the closed prompt has been deleted: a new prompt opens.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(100, 100));
    // The old prompt still exists at this point, so a different address proves that a new one was
    // made and the closed one was not handed out again.
    EXPECT_TRUE(editor->textDialog() && editor->textDialog() != dialog);
    dialog = waitForTextDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->field(), QStringLiteral("   "));
    auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("desktop-screenshot-text-ok"));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());  // blank: "确定" does nothing
    // Replaces the three blanks typed before. The spaces around the words are there to be trimmed.
    dialog->field()->setPlainText(QStringLiteral("  看这里  "));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return editor->state().annotations().size() == 1; }, 2000));
    const CaptureAnnotation &text = editor->state().annotations()[0];
    EXPECT_EQ(text.kind, CaptureAnnotationKind::text);
    EXPECT_EQ(text.text, QStringLiteral("看这里"));
    // The text stands where the canvas was clicked, not where the prompt appeared; at scale 1 the
    // numbers are the same as on screen.
    EXPECT_EQ(text.start, QPointF(100, 100));
    // 18 at scale 1; the state test has 36 for an image shown at half size.
    EXPECT_EQ(text.fontSize, 18.0);

    // Enter in the field submits like "确定".
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(200, 150));
    dialog = waitForTextDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->field(), QStringLiteral("two"));
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return editor->state().annotations().size() == 2; }, 2000));
    // Adding text is not a result of the capture, and the Enter typed in the field must not have
    // reached the editor as an export.
    EXPECT_TRUE(finishes.isEmpty());
}

// The overlay is a top-most window the window manager does not manage: the width menu and the text
// prompt open inside it, never as windows of their own that could end up behind it.
TEST_F(EditorWidgetTest, WidthMenuAndTextPromptOpenInsideTheOverlay)
{
    open(patternImage(800, 600), {800, 600});
    drag({100, 100}, {700, 400});

    click("desktop-screenshot-width");
    auto *menu = find("desktop-screenshot-width-menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_FALSE(menu->isWindow());
    // Together with the line before, this shows that the menu is a child inside the editor's own
    // top-level window.
    EXPECT_EQ(menu->window(), editor->window());
    QWidget *panel = find("desktop-screenshot-width-panel");
    ASSERT_NE(panel, nullptr);
    // The panel's own geometry is relative to its parent, so it is mapped into the editor before
    // it is compared with the editor's rectangle.
    const QRect panelInEditor(panel->mapTo(editor, QPoint(0, 0)), panel->size());
    EXPECT_TRUE(editor->rect().contains(panelInEditor));
    // Opened under the width button.
    auto *widthButton = find("desktop-screenshot-width");
    const QRect buttonInEditor(widthButton->mapTo(editor, QPoint(0, 0)), widthButton->size());
    EXPECT_EQ(panelInEditor.left(), buttonInEditor.left());
    // bottom() is the last row inside the button, so a greater top means that the two do not
    // overlap.
    EXPECT_GT(panelInEditor.top(), buttonInEditor.bottom());
    // A click outside closes the menu and draws nothing.
    QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(150, 150)); // inside the selection
    EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(editor->state().annotations().isEmpty());
    // Closing the menu this way chooses nothing: the width is still the 4 it started with.
    EXPECT_EQ(editor->state().strokeWidth(), 4);

    click("desktop-screenshot-tool-text");
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(200, 200));
    CaptureTextDialog *dialog = waitForTextDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isWindow());
    EXPECT_EQ(dialog->window(), editor->window());
    // The prompt covers the whole editor, which is how it takes the clicks that miss its field.
    EXPECT_EQ(dialog->geometry(), editor->rect());
    // The field has the focus at once, so the user can type without clicking into it.
    EXPECT_EQ(window.focusWidget(), dialog->field());
    // Modal: a click beside the prompt neither closes it nor reaches the canvas; Enter on the
    // prompt does not export.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dialog->isVisible());
    // The key goes to the prompt itself, not to its field: it neither submits the text nor passes
    // on to the editor.
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_FALSE(editor->state().exporting());
    EXPECT_TRUE(dialog->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("desktop-screenshot-text-cancel")), Qt::LeftButton);
    // No wait is needed, as the prompt is hidden within the click, whenever it is deleted.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(editor->state().annotations().isEmpty());
    EXPECT_TRUE(finishes.isEmpty());
}

TEST_F(EditorWidgetTest, EscapeWhileTheTextDialogIsOpenCancelsTheWholeCapture)
{
    open(patternImage(400, 300), {400, 300});
    drag({50, 50}, {350, 250});
    click("desktop-screenshot-tool-text");
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, QPoint(100, 100));
    CaptureTextDialog *dialog = waitForTextDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->field(), QStringLiteral("abc"));
    // Sent to the field, which has the focus while typing, so the key has to find its way from
    // there to the editor's cancel.
    QTest::keyClick(dialog->field(), Qt::Key_Escape);
    // Checked without a wait: the cancel is reported while the key is being handled, and the
    // prompt itself may go later.
    ASSERT_EQ(finishes.size(), 1);
    EXPECT_FALSE(finishes[0].has_value());
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !editor->textDialog(); }, 2000));
    // The typed "abc" is dropped with the prompt.
    EXPECT_TRUE(editor->state().annotations().isEmpty());
}

TEST_F(EditorWidgetTest, EscapeAndCancelFinishOnceWithNothing)
{
    open(patternImage(400, 300), {400, 300});
    drag({50, 50}, {350, 250});
    // The first of three ways to end the capture. Escape and Enter follow at once, and the single
    // entry in finishes shows that both found it already finished.
    click("desktop-screenshot-cancel");
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(finishes.size(), 1);
    EXPECT_FALSE(finishes[0].has_value());
}

TEST_F(EditorWidgetTest, EnterExportsTheSelectionBehindAVeil)
{
    open(patternImage(800, 600), {400, 300});  // half size on screen
    QTest::keyClick(editor, Qt::Key_Return);  // no selection: nothing
    EXPECT_FALSE(editor->state().exporting());

    drag({50, 40}, {250, 160});  // image (100, 80) to (500, 320)
    // On the image this rectangle runs from (120, 120) to (240, 200), clear of the pixels compared
    // at the end.
    drag({60, 60}, {120, 100});  // a rectangle
    QTest::keyClick(editor, Qt::Key_Return);
    // The state changes within the key press, before the PNG is there, so the keys sent below meet
    // a running export.
    EXPECT_TRUE(editor->state().exporting());
    auto *veil = find("desktop-screenshot-exporting");
    ASSERT_NE(veil, nullptr);
    EXPECT_TRUE(veil->isVisible());
    EXPECT_EQ(find<CaptureHintChip>("desktop-screenshot-exporting-chip")->text(), QStringLiteral("正在生成截图..."));
    EXPECT_FALSE(find<QAbstractButton>("desktop-screenshot-complete")->isEnabled());
    QTest::keyClick(editor, Qt::Key_Escape);  // ignored during the export
    QTest::keyClick(editor, Qt::Key_Return);

    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !finishes.isEmpty(); }, 5000));
    // Gives a second report the time to arrive, in case the Enter sent during the export had
    // started another one.
    kestrin::testing::waitToRuleOut(20);
    ASSERT_EQ(finishes.size(), 1);
    ASSERT_TRUE(finishes[0].has_value());
    QImage png;
    ASSERT_TRUE(png.loadFromData(*finishes[0], "PNG"));
    // The selection is 200 x 120 on screen and 400 x 240 in the image: the PNG has the full
    // resolution of the capture, not that of the view.
    EXPECT_EQ(png.size(), QSize(400, 240));
    // The crop starts at image (100, 80), so its last pixel (399, 239) is (499, 319) there. The
    // alpha bits are set on the left side because patternPixel is opaque and just the colour
    // matters.
    EXPECT_EQ(png.pixel(399, 239) | 0xFF000000, patternPixel(499, 319));
    // A second place, (400, 85) in the image, away from the corner and from the drawn rectangle.
    EXPECT_EQ(png.pixel(300, 5) | 0xFF000000, patternPixel(400, 85));
}

TEST_F(EditorWidgetTest, UndecodableCaptureShowsTheErrorViewAndBackCancels)
{
    // The file is 40 wide and declared as 41, so the decoder refuses it.
    open(patternImage(40, 30), {400, 300}, QSize(41, 30));
    EXPECT_EQ(readyCalls, 1);
    auto *error = find<CaptureErrorView>("desktop-screenshot-error");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(find<QLabel>("desktop-screenshot-error-title")->text(), QStringLiteral("截图读取失败"));
    EXPECT_FALSE(canvas()->isVisible());
    EXPECT_TRUE(editor->state().loadError().has_value());
    const QImage icon = find("desktop-screenshot-error-icon")->grab().toImage();
    // More than 400 white pixels, so an icon that was left blank does not pass.
    EXPECT_GT(kestrin::test_support::pixelsNear(icon, Qt::white, 0, {}, 255), 40 * 40 / 4);
    click("desktop-screenshot-error-back");
    // The second click must not add a result: going back is a cancel, and a cancel is taken once.
    click("desktop-screenshot-error-back");
    ASSERT_EQ(finishes.size(), 1);
    EXPECT_FALSE(finishes[0].has_value());
}

// What the editor draws after a selection and one annotation of each kind: the image undimmed in
// the selection and dimmed around it, each annotation in its colour where it was dragged, and the
// toolbar below the selection with the current tool highlighted.
TEST_F(EditorWidgetTest, DrawsTheSelectionTheAnnotationsAndTheToolbar)
{
    open(patternImage(1200, 800), {900, 600});  // three quarters: image pixel = view position / 0.75
    drag({150, 120}, {700, 420});
    drag({200, 170}, {420, 300});  // rectangle
    click("desktop-screenshot-tool-arrow");
    click("desktop-screenshot-color-1");
    drag({650, 160}, {480, 260});
    click("desktop-screenshot-tool-pen");
    click("desktop-screenshot-color-2");
    QTest::mousePress(canvas(), Qt::LeftButton, {}, QPoint(220, 340));
    // A wave of 20 moves, 12 apart in x. At i = 10 the pointer is at (340, 336), since 25 * sin(10
    // / 3) is about -4.8 and is cut to -4; the green check below looks around that point.
    for (int i = 1; i <= 20; ++i)
        QTest::mouseMove(canvas(), QPoint(220 + i * 12, 340 + int(25 * std::sin(i / 3.0))));
    QTest::mouseRelease(canvas(), Qt::LeftButton, {}, QPoint(460, 340));
    click("desktop-screenshot-color-4");
    // Goes to the state directly, without the prompt. The position is in image pixels, unlike the
    // drags above, which are in view positions.
    editor->state().addTextAnnotation({QPointF(650, 500), 4}, QStringLiteral("这里需要修改 Check here"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (editor->state().annotations().size()) == (4); }));
    ASSERT_EQ(editor->state().annotations().size(), 4);
    // Taken once all four annotations are in the state; every colour check below reads this one
    // picture.
    const QImage shot = window.grab().toImage();
    using kestrin::test_support::pixelsNear;

    // Inside the selection the image as it is; below it, 60 % black over the image.
    const QRgb inside = shot.pixel(180, 400);  // image (240, 533)
    // Red and green change by 1 from pixel to pixel, so scaling moves them little and 8 is enough
    // leeway. Blue changes by 7 or 13 and is not compared. Expected here are red 240 and green 533
    // - 512 = 21.
    EXPECT_NEAR(qRed(inside), qRed(patternPixel(240, 533)), 8);
    EXPECT_NEAR(qGreen(inside), qGreen(patternPixel(240, 533)), 8);
    const QRgb outside = shot.pixel(180, 560);  // image (240, 746)
    // 60 % black leaves 40 % of the image: red 240 becomes 96, and green 746 - 512 = 234 becomes
    // about 94.
    EXPECT_NEAR(qRed(outside), qRed(patternPixel(240, 746)) * 0.4, 8);
    EXPECT_NEAR(qGreen(outside), qGreen(patternPixel(240, 746)) * 0.4, 8);

    // The red rectangle's left side, the yellow arrow's middle, the green stroke, the white text.
    EXPECT_GT(pixelsNear(shot, QColor(0xE5, 0x39, 0x35), 40, QRect(196, 220, 9, 30)), 30);
    // The arrow runs from (650, 160) to (480, 260), so its middle is (565, 210), the centre of
    // this box.
    EXPECT_GT(pixelsNear(shot, QColor(0xFF, 0xC1, 0x07), 40, QRect(560, 205, 11, 11)), 10);
    EXPECT_GT(pixelsNear(shot, QColor(0x07, 0xC1, 0x60), 40, QRect(335, 328, 11, 15)), 10);
    // The text starts at image (650, 500), on screen (487.5, 375), and nothing white is above it.
    EXPECT_GT(pixelsNear(shot, Qt::white, 30, QRect(485, 362, 220, 30)), 60);
    EXPECT_EQ(pixelsNear(shot, Qt::white, 30, QRect(485, 300, 220, 30)), 0);

    // The toolbar 8 below the selection, centred, the pen highlighted and every tool's icon drawn.
    auto *toolbar = find("desktop-screenshot-toolbar");
    EXPECT_EQ(toolbar->geometry().top(), 420 + 8);
    EXPECT_NEAR(toolbar->geometry().center().x(), 450, 1);
    for (const char *key :
         {"desktop-screenshot-tool-select", "desktop-screenshot-tool-rectangle", "desktop-screenshot-tool-arrow",
          "desktop-screenshot-tool-pen", "desktop-screenshot-tool-text"}) {
        QWidget *tool = find(key);
        // The picture was taken of the window, so the button's place is mapped to the window too.
        const QRect box(tool->mapTo(&window, QPoint(0, 0)), tool->size());
        const bool current = QLatin1String(key) == QLatin1String("desktop-screenshot-tool-pen");
        EXPECT_GT(pixelsNear(shot, Qt::white, 60, box), 10) << key;
        // Compared with current, so it checks both ways: the pen's highlight must cover more than
        // half of its box, and the other tools must stay at or below half.
        EXPECT_EQ(pixelsNear(shot, QColor(0x3E, 0x44, 0x4D), 2, box) > box.width() * box.height() / 2, current) << key;
    }
}

// Each toolbar button has a name for assistive technology and shows its icon.
TEST_F(EditorWidgetTest, ToolbarButtonsAreNamedAndShowTheirIcons)
{
    open(patternImage(900, 400), {900, 400});
    // The toolbar is hidden until there is a selection, so one is made before the buttons are
    // looked at.
    drag({50, 50}, {850, 300});
    struct Case {
        const char *key;
        const char *name;
        const char *tooltip;
    };
    // Name and tooltip are separate texts: undo shows its shortcut in the tooltip alone, and a
    // colour button names its colour in the accessible name alone. Cancel and complete are
    // expected without a tooltip.
    const Case cases[] = {
        {"desktop-screenshot-tool-select", "重选", "重选"},
        {"desktop-screenshot-tool-rectangle", "矩形", "矩形"},
        {"desktop-screenshot-tool-arrow", "箭头", "箭头"},
        {"desktop-screenshot-tool-pen", "画笔", "画笔"},
        {"desktop-screenshot-tool-text", "文字", "文字"},
        {"desktop-screenshot-width", "线条粗细", "线条粗细"},
        {"desktop-screenshot-undo", "撤销", "撤销 Ctrl+Z"},
        {"desktop-screenshot-color-0", "标注颜色：红色", "标注颜色"},
        {"desktop-screenshot-color-5", "标注颜色：黑色", "标注颜色"},
        {"desktop-screenshot-cancel", "取消", ""},
        {"desktop-screenshot-complete", "完成", ""},
    };
    for (const Case &c : cases) {
        auto *button = find<QAbstractButton>(c.key);
        ASSERT_NE(button, nullptr) << c.key;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(face, nullptr) << c.key;
        // Compared as UTF-8 so that a failure prints readable text.
        EXPECT_EQ(face->text(QAccessible::Name).toStdString(), c.name) << c.key;
        EXPECT_EQ(face->role(), QAccessible::Button) << c.key;
        EXPECT_EQ(button->toolTip().toStdString(), c.tooltip) << c.key;
    }
    // The icon buttons draw their icon, white (undo: grey while there is nothing to undo).
    using kestrin::test_support::pixelsNear;
    // Each button is drawn by itself, so white from a neighbour cannot count for it.
    for (const char *key : {"desktop-screenshot-tool-select", "desktop-screenshot-width"})
        EXPECT_GT(pixelsNear(find(key)->grab().toImage(), Qt::white, 30), 15) << key;
    EXPECT_GT(pixelsNear(find("desktop-screenshot-undo")->grab().toImage(), QColor(0x8A, 0x8F, 0x98), 20), 15);
    // "完成" leads with its white check mark, left of the text.
    auto *complete = find<CaptureActionButton>("desktop-screenshot-complete");
    // Measured in the button's own font, since the place of the mark depends on how wide the text
    // is drawn.
    const int textWidth = QFontMetrics(complete->font()).horizontalAdvance(complete->text());
    // Mark, gap and text are centred as one block, 24 wider than the text, and the 18 x 18 mark is
    // at its left end. With a button 100 wide and a text of 28 the mark would start at (100 - 28 -
    // 24) / 2 = 24.
    const QRect checkBox((complete->width() - textWidth - 24) / 2, (complete->height() - 18) / 2, 18, 18);
    EXPECT_GT(pixelsNear(complete->grab().toImage(), Qt::white, 60, checkBox), 10);
}
