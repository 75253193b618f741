/*
 * Drives the screenshot overlay from the outside, with a fake host that answers its getCapture
 * call. A test starts an OverlayHost with a canned answer, waits for "ready", sends mouse and key
 * events to widgets looked up by object name, and then reads which calls the host has recorded. An
 * overlay ends once, with either the PNG bytes or a cancel, so several tests repeat the ending
 * input and check that the count stays at one. Calls arrive asynchronously: expected ones are
 * waited for, and unwanted ones get a short pause to show up before the count is read.
 */
#include "app/desktop/capture/capture_controls.h"
#include "app/desktop/capture/capture_geometry.h"
#include "app/desktop/capture/screenshot_editor.h"
#include "app/desktop/capture/screenshot_overlay_app.h"
#include "capture_test_support.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace kestrin::desktop;
using namespace kestrin::desktop::testing;
using kestrin::channel::EncodableValue;
using kestrin::channel::MethodResult;

namespace {

// Null when the root view is of another type, which is why the first test asserts on it before
// using it.
ScreenshotOverlayApp *overlayApp(OverlayHost &host)
{
    return qobject_cast<ScreenshotOverlayApp *>(host.engine.rootView());
}

// Searches the whole widget tree and gives null when no widget has both the name and the type T,
// so a null result can also be the expected outcome.
template <typename T = QWidget> T *find(OverlayHost &host, const char *key)
{
    return host.window.findChild<T *>(QLatin1String(key));
}

// Passes on the first "ready" and does not notice a second one; tests that care compare the count
// with 1 later.
[[nodiscard]] bool waitForReady(OverlayHost &host)
{
    return kestrin::testing::waitFor([&] { return host.count(QStringLiteral("ready")) > 0; }, 5000);
}

// Points are in canvas coordinates. The stop halfway gives the canvas two moves while the button
// is down: (50, 40) to (250, 160) passes through (150, 100).
void drag(QWidget *canvas, QPoint from, QPoint to)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
}

} // namespace

TEST(ScreenshotOverlayApp, CompletesWithThePngOfTheSelectedPixels)
{
    // The same 200x120 drag is used for both cases. With an 800x600 capture in a 400x300 window
    // each window pixel covers two capture pixels, so the crop is 400x240 and starts at (100, 80).
    struct Case {
        const char *name;
        QSize image;
        QSize window;
        QSize expected;  // the drag below, in capture pixels
        QPoint firstPixel;
    };
    const Case cases[] = {
        {"one to one", {400, 300}, {400, 300}, {200, 120}, {50, 40}},
        {"zoomed out", {800, 600}, {400, 300}, {400, 240}, {100, 80}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<OverlayHost> host(OverlayHost::answering(captureMapFor(patternImage(c.image.width(), c.image.height()))));
        host->start(c.window);
        ASSERT_TRUE(waitForReady(*host));
        // Compares the whole list, so the order counts too: the capture is fetched before "ready",
        // and nothing else is sent.
        EXPECT_EQ(host->calls, (QStringList{QStringLiteral("getCapture"), QStringLiteral("ready")}));
        ASSERT_NE(overlayApp(*host), nullptr);
        EXPECT_EQ(overlayApp(*host)->objectName(), QStringLiteral("desktop-screenshot-overlay"));
        auto *editor = find<ScreenshotEditor>(*host, "desktop-screenshot-keyboard");
        ASSERT_NE(editor, nullptr);
        // The key clicks below go to whichever widget has focus, so Return reaches the editor only
        // if it took the focus by itself.
        EXPECT_EQ(host->window.focusWidget(), editor);

        drag(find(*host, "desktop-screenshot-canvas"), {50, 40}, {250, 160});
        QTest::keyClick(host->window.focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !host->completed.isEmpty(); }, 5000));
        QTest::keyClick(host->window.focusWidget(), Qt::Key_Return);  // finished: nothing more
        QTest::keyClick(host->window.focusWidget(), Qt::Key_Escape);
        // Gives a late second call time to arrive; without the pause the counts below could pass
        // too early.
        kestrin::testing::waitToRuleOut(30);
        EXPECT_EQ(host->completed.size(), 1);
        EXPECT_EQ(host->count(QStringLiteral("cancel")), 0);
        EXPECT_EQ(host->count(QStringLiteral("ready")), 1);

        QImage png;
        ASSERT_TRUE(png.loadFromData(host->completed[0], "PNG"));
        ASSERT_EQ(png.size(), c.expected);
        const QPoint first = c.firstPixel;
        // Alpha is forced to opaque first, so the comparison does not depend on how the PNG stores
        // it.
        EXPECT_EQ(png.pixel(0, 0) | 0xFF000000, patternPixel(first.x(), first.y()));
        // Together with the first pixel this pins both offset and scale. The last pixel is (249,
        // 159) in the first case and (499, 319) in the second.
        EXPECT_EQ(png.pixel(png.width() - 1, png.height() - 1) | 0xFF000000,
                  patternPixel(first.x() + png.width() - 1, first.y() + png.height() - 1));
        EXPECT_TRUE(overlayApp(*host)->isFinished());
    }
}

TEST(ScreenshotOverlayApp, CompleteButtonSendsTheSamePng)
{
    std::unique_ptr<OverlayHost> host(OverlayHost::answering(captureMapFor(patternImage(400, 300))));
    host->start({400, 300});
    ASSERT_TRUE(waitForReady(*host));
    drag(find(*host, "desktop-screenshot-canvas"), {10, 10}, {110, 60});
    auto *editor = find<ScreenshotEditor>(*host, "desktop-screenshot-keyboard");
    // Both are dereferenced below, so a missing editor or selection has to stop the test here.
    ASSERT_TRUE(editor && editor->state().selection());
    // The editor fills the overlay, so a screen pixel is a capture pixel and the drag is the crop.
    EXPECT_EQ(editor->state().viewSize(), QSizeF(400, 300));
    EXPECT_EQ(*editor->state().selection(), QRectF(10, 10, 100, 50));
    auto *complete = find<QAbstractButton>(*host, "desktop-screenshot-complete");
    ASSERT_NE(complete, nullptr);
    EXPECT_EQ(complete->text(), QStringLiteral("完成"));
    QTest::mouseClick(complete, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !host->completed.isEmpty(); }, 5000));
    QImage png;
    ASSERT_TRUE(png.loadFromData(host->completed[0], "PNG"));
    EXPECT_EQ(png.size(), QSize(100, 50));
    EXPECT_EQ(png.pixel(0, 0) | 0xFF000000, patternPixel(10, 10));
    // The crop starts at (10, 10) and is 100x50, so its last pixel (99, 49) is capture pixel (109,
    // 59).
    EXPECT_EQ(png.pixel(99, 49) | 0xFF000000, patternPixel(109, 59));
}

TEST(ScreenshotOverlayApp, EscapeCancelsOnce)
{
    std::unique_ptr<OverlayHost> host(OverlayHost::answering(captureMapFor(patternImage(400, 300))));
    host->start({400, 300});
    ASSERT_TRUE(waitForReady(*host));
    QTest::keyClick(host->window.focusWidget(), Qt::Key_Escape);
    // Arrives when the overlay has already finished and must not send another cancel.
    QTest::keyClick(host->window.focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host->count(QStringLiteral("cancel")) > 0; }, 2000));
    kestrin::testing::waitToRuleOut(30);
    EXPECT_EQ(host->count(QStringLiteral("cancel")), 1);
    EXPECT_TRUE(host->completed.isEmpty());
}

TEST(ScreenshotOverlayApp, UnusableAnswersShowTheErrorViewAndStillSendReady)
{
    // A proper bitmap, so in the two width cases the width is the only thing wrong with the
    // answer.
    const QByteArray bmp = hostBmp(patternImage(40, 30));
    struct Case {
        const char *name;
        std::function<void(MethodResult &)> answer;
        QString message;
    };
    // Shared by the answers that arrive but cannot be used. A host error shows its code and
    // message instead, and an unserved call names the method and the channel.
    const QString invalid = QStringLiteral("Invalid screenshot capture");
    const Case cases[] = {
        {"no value", [](MethodResult &r) { r.success(); }, invalid},
        {"no bytes", [](MethodResult &r) { r.success(captureMap(QByteArray(), int32_t(40), int32_t(30))); }, invalid},
        {"zero width", [bmp](MethodResult &r) { r.success(captureMap(bmp, int32_t(0), int32_t(30))); }, invalid},
        {"width no number", [bmp](MethodResult &r) { r.success(captureMap(bmp, "abc", int32_t(30))); }, invalid},
        {"host error", [](MethodResult &r) { r.error("CAPTURE_FAILED", "Unable to capture the desktop"); },
         QStringLiteral("CAPTURE_FAILED: Unable to capture the desktop")},
        {"not served", [](MethodResult &r) { r.notImplemented(); },
         QStringLiteral("No implementation found for method getCapture on channel com.corvane.oa/screenshot_overlay")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OverlayHost host(c.answer);
        host.start({400, 300});
        // "ready" is needed even on failure: a host that keeps the window hidden until then would
        // otherwise never show the error.
        ASSERT_TRUE(waitForReady(host));
        auto *error = find<CaptureErrorView>(host, "desktop-screenshot-error");
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(find<QLabel>(host, "desktop-screenshot-error-title")->text(), QStringLiteral("截图读取失败"));
        EXPECT_EQ(error->message(), c.message);
        // The error view takes the place of the editor, which is not created at all here.
        EXPECT_EQ(find(host, "desktop-screenshot-keyboard"), nullptr);

        auto *back = find<QAbstractButton>(host, "desktop-screenshot-error-back");
        EXPECT_EQ(back->text(), QStringLiteral("返回"));
        QTest::mouseClick(back, Qt::LeftButton);
        // The second click checks that leaving the error view also cancels just once.
        QTest::mouseClick(back, Qt::LeftButton);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.count(QStringLiteral("cancel")) > 0; }, 2000));
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return (host.count(QStringLiteral("cancel"))) == (1); }));
        kestrin::testing::waitToRuleOut(30);
        EXPECT_EQ(host.count(QStringLiteral("cancel")), 1);
        EXPECT_EQ(host.count(QStringLiteral("ready")), 1);
    }
}

TEST(ScreenshotOverlayApp, SizeGivenAsTextIsRead)
{
    const QByteArray bmp = hostBmp(patternImage(40, 30));
    // Numbers sent as text are accepted, even with a leading space, whereas "abc" in the test
    // above is rejected.
    OverlayHost host([bmp](MethodResult &r) { r.success(captureMap(bmp, "40", " 30")); });
    host.start({400, 300});
    ASSERT_TRUE(waitForReady(host));
    auto *editor = find<ScreenshotEditor>(host, "desktop-screenshot-keyboard");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->state().image().size(), QSize(40, 30));
}

TEST(ScreenshotOverlayApp, CaptureThatDoesNotMatchItsSizeEndsInTheEditorsErrorView)
{
    const QByteArray bmp = hostBmp(patternImage(40, 30));
    // Both numbers are readable and positive, so the answer itself is accepted; the failure comes
    // from their not fitting the 40x30 bitmap.
    OverlayHost host([bmp](MethodResult &r) { r.success(captureMap(bmp, int32_t(1920), int32_t(1080))); });
    host.start({400, 300});
    ASSERT_TRUE(waitForReady(host));
    auto *error = find<CaptureErrorView>(host, "desktop-screenshot-error");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    QTest::keyClick(host.window.focusWidget(), Qt::Key_Return);  // nothing to export
    QTest::mouseClick(find<QAbstractButton>(host, "desktop-screenshot-error-back"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host.count(QStringLiteral("cancel")) == 1; }, 2000));
    EXPECT_TRUE(host.completed.isEmpty());
}

TEST(ScreenshotOverlayApp, AHiddenOverlaySendsReadySoTheHostCanShowIt)
{
    std::unique_ptr<OverlayHost> host(OverlayHost::answering(captureMapFor(patternImage(400, 300))));
    // The false keeps the window hidden, so "ready" cannot depend on the overlay having been
    // shown.
    host->start({400, 300}, false);
    ASSERT_TRUE(waitForReady(*host));
    host->window.show();  // what the host does on "ready"
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (host->count(QStringLiteral("ready"))) == (1); }));
    // Showing the window must not trigger a second "ready", so the count is read again after a
    // pause.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(host->count(QStringLiteral("ready")), 1);
    auto *editor = find<ScreenshotEditor>(*host, "desktop-screenshot-keyboard");
    ASSERT_NE(editor, nullptr);
    // A widget counts as visible only when its window is shown too, so this would fail before
    // show().
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(find(*host, "desktop-screenshot-hint")->isVisible());
}

TEST(ScreenshotOverlayApp, FinishWithEmptyBytesCancels)
{
    std::unique_ptr<OverlayHost> host(OverlayHost::answering(captureMapFor(patternImage(40, 30))));
    host->start({400, 300});
    ASSERT_TRUE(waitForReady(*host));
    overlayApp(*host)->finishOverlay(QByteArray());
    // The empty bytes above have already ended the overlay as cancelled, so these bytes must be
    // dropped and no "complete" sent.
    overlayApp(*host)->finishOverlay(QByteArray("PNG"));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return host->count(QStringLiteral("cancel")) == 1; }, 2000));
    kestrin::testing::waitToRuleOut(30);
    EXPECT_EQ(host->count(QStringLiteral("complete")), 0);
}
