// The desktop channel between the real main window and the application side of its messenger:
// captures with a stand-in overlay application, the hotkey, notifications, the unread count and
// the clipboard, with recording fakes for the desktop services.
#include "app/desktop/desktop_integration.h"
#include "host/desktop_channel.h"
#include "host/main_window.h"
#include "host/screen_capture.h"
#include "host/screenshot_overlay_window.h"

#include "host_fakes.h"
#include "fakes/wait_for_task.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kestrin::channel;
using namespace kestrin::host;
using namespace kestrin::host::test;

namespace {

// Each test runs a real MainWindow and talks to it the way its application would, over a
// MethodChannel on the engine's appMessenger. The overlay is reached the same way through its own
// engine, which exists only while a capture is open. Fakes for the tray, notifier, attention and
// hotkey are shared between fixture and window, so a test can change them or read their records
// while the window uses them. Most requests block until answered. A capture is answered only when
// its overlay finishes, so it is started without waiting, the overlay is driven next, and the
// pending answer is checked last.
void appEntry(Engine *engine)
{
    engine->setRootView(new QLabel(QStringLiteral("应用")));
}

// The label sends nothing on the overlay channel, so a test decides itself when "ready",
// "complete" or "cancel" arrives.
void overlayEntry(Engine *engine)
{
    engine->setRootView(new QLabel(QStringLiteral("截图")));
}

// An 8 by 4 image whose top left corner is at x = -8, as on a screen left of the origin. The
// result must be equal on each run, because the round trip test calls this again to compare it
// with what the overlay received.
std::optional<EncodableValue> fakeCapture()
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    return captureMap(image, QPoint(-8, 0));
}

using Pending = std::shared_ptr<std::optional<MethodResponse>>;

// Every test starts with a visible window. A test that needs other services assigns a new
// makeWindow() result to window. The new window is then built before the old one is destroyed, and
// both use the same fakes, so their records carry on across the change.
class DesktopChannelTest : public ::testing::Test {
protected:
    void SetUp() override { window = makeWindow(); }

    // Fills in the default services, lets adjust override single fields, and returns once the
    // window is visible. The checks are EXPECTs because ASSERT cannot be used in a function that
    // returns a value, so a failed create still hands back the window.
    std::unique_ptr<MainWindow> makeWindow(std::function<void(MainWindowServices &)> adjust = {})
    {
        MainWindowServices services;
        services.trayIcon = tray;
        services.fileLauncher = std::make_shared<RecordingFileLauncher>();
        services.notifier = notifier;
        services.attention = attention;
        services.hotkey = hotkey;
        services.captureScreen = &fakeCapture;
        services.entry = &appEntry;
        services.overlayEntry = &overlayEntry;
        services.trayTimings = {40, 150};
        if (adjust)
            adjust(services);
        auto w = std::make_unique<MainWindow>(EngineProject{QStringLiteral("data"), {}, {}}, services);
        EXPECT_TRUE(w->create(QStringLiteral("Kestrin"), QPoint(10, 10), QSize(1280, 800)));
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return w->isVisible(); }));
        return w;
    }

    // Sends one request from the application side and waits for its answer. The local channel
    // lives until the answer is in. Don't use it for a capture that is expected to open: that
    // answer comes only after the overlay is done, and the overlay could not be driven meanwhile.
    MethodResponse call(const std::string &method, EncodableValue arguments = {})
    {
        MethodChannel app(window->engine()->appMessenger(), DesktopChannel::kName);
        return kestrin::fakes::waitForTask(app.call(method, std::move(arguments)));
    }

    // Sends a request and returns at once. The callback owns a share of the result, so the answer
    // may arrive after this function and its local channel are gone. An empty optional means no
    // answer yet, which stays distinct from an answer whose result is null.
    Pending start(const std::string &method, EncodableValue arguments = {})
    {
        auto pending = std::make_shared<std::optional<MethodResponse>>();
        MethodChannel app(window->engine()->appMessenger(), DesktopChannel::kName);
        app.invokeMethod(method, arguments, [pending](MethodResponse r) { *pending = std::move(r); });
        return pending;
    }

    // The overlay window must exist, as its pointer is used unchecked. Tests therefore wait for
    // overlayWindow() to be non-null before the first call.
    MethodResponse callOverlay(const std::string &method, EncodableValue arguments = {})
    {
        MethodChannel overlay(window->overlayWindow()->engine()->appMessenger(), ScreenshotOverlayWindow::kChannelName);
        return kestrin::fakes::waitForTask(overlay.call(method, std::move(arguments)));
    }

    // Calls the host makes into the application.
    void listenToHost()
    {
        // Kept in a member because the handler has to stay in place for the rest of the test,
        // while calls from the host arrive through the event loop.
        hostCalls = std::make_unique<MethodChannel>(window->engine()->appMessenger(), DesktopChannel::kName);
        hostCalls->setMethodCallHandler([this](const MethodCall &c, std::unique_ptr<MethodResult> r) {
            // The host's calls carry a method name and nothing else. Whatever else the application
            // needs to know about the event it must have kept itself.
            EXPECT_TRUE(c.arguments.isNull());
            received.push_back(c.method);
            r->success();
        });
    }

    // Waits because activation by the window system can come after the call returns. A failed
    // ASSERT leaves this helper but not the test that called it.
    void showInFront()
    {
        window->showMainWindow();
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->isWindowInFront(); }));
    }

    std::shared_ptr<FakeTrayIcon> tray = std::make_shared<FakeTrayIcon>(true);
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    std::shared_ptr<RecordingAttention> attention = std::make_shared<RecordingAttention>();
    std::shared_ptr<FakeHotkey> hotkey = std::make_shared<FakeHotkey>();
    std::unique_ptr<MainWindow> window;
    // Declared after window, so it is destroyed first, while the engine whose messenger it uses
    // still exists.
    std::unique_ptr<MethodChannel> hostCalls;
    std::vector<std::string> received;
};

// Returns a reference into r. With a temporary response it is valid only within the same full
// expression, which is enough inside EXPECT_EQ. An answer of another kind fails the test, but the
// code is still returned and compared.
const std::string &errorCode(const MethodResponse &r)
{
    EXPECT_EQ(r.kind, MethodResponse::Kind::Error);
    return r.error.code;
}

} // namespace

// Follows one capture from the request to the PNG bytes, with a second request and several refused
// results in between, then starts another to show that the first left nothing behind.
TEST_F(DesktopChannelTest, CaptureRoundTripThroughTheOverlay)
{
    // Started without waiting, since this request stays open until the overlay completes or
    // cancels.
    const Pending first = start("beginScreenCapture");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->overlayWindow() != nullptr; }));
    ScreenshotOverlayWindow *overlay = window->overlayWindow();
    EXPECT_FALSE(overlay->isVisible()); // hidden until the overlay application has drawn
    EXPECT_EQ(overlay->windowTitle(), QStringLiteral("Kestrin截图"));
    // Position and size come from the capture map: the offset (-8, 0) and the 8 by 4 image of
    // fakeCapture().
    EXPECT_EQ(overlay->geometry(), QRect(-8, 0, 8, 4));
    EXPECT_TRUE(overlay->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(overlay->windowFlags() & Qt::FramelessWindowHint);

    // A second request is refused at once instead of being queued, so waiting for its answer here
    // does not block. It leaves the first request pending.
    EXPECT_EQ(errorCode(call("beginScreenCapture")), "CAPTURE_BUSY");
    EXPECT_EQ(call("beginScreenCapture").error.message, "A screenshot is already active");

    const MethodResponse capture = callOverlay("getCapture");
    ASSERT_TRUE(capture.ok());
    EXPECT_TRUE(capture.result == *fakeCapture());

    EXPECT_TRUE(callOverlay("ready").result.isNull());
    EXPECT_TRUE(overlay->isVisible());
    // The spy is made after the first "ready", so a count of 0 shows that the repeated one is
    // answered but does not announce readiness again.
    QSignalSpy readies(overlay, &ScreenshotOverlayWindow::becameReady);
    EXPECT_TRUE(callOverlay("ready").ok());
    EXPECT_EQ(readies.count(), 0);

    // Empty bytes, a string in place of bytes, and no arguments at all are refused with the same
    // code. A refusal does not end the capture: the overlay stays up and the first request stays
    // open, so the overlay can still send a valid result.
    const MethodResponse empty = callOverlay("complete", EncodableMap{{"bytes", std::vector<uint8_t>{}}});
    EXPECT_EQ(errorCode(empty), "INVALID_CAPTURE");
    EXPECT_EQ(empty.error.message, "Screenshot bytes are empty");
    EXPECT_EQ(errorCode(callOverlay("complete", EncodableMap{{"bytes", "text"}})), "INVALID_CAPTURE");
    EXPECT_EQ(errorCode(callOverlay("complete")), "INVALID_CAPTURE");
    EXPECT_EQ(callOverlay("unknown").kind, MethodResponse::Kind::NotImplemented);
    EXPECT_FALSE(first->has_value());
    EXPECT_TRUE(overlay->isVisible());

    // Turns null when the overlay is deleted. The raw overlay pointer must not be used after the
    // capture completes.
    QPointer<ScreenshotOverlayWindow> guard = overlay;
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_TRUE(callOverlay("complete", EncodableMap{{"bytes", png}}).result.isNull());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return first->has_value(); }));
    ASSERT_TRUE((*first)->ok());
    EXPECT_TRUE((*first)->result == EncodableValue(png));
    // Checked without a further wait: by the time the application has its answer, the overlay is
    // already destroyed and the window is idle.
    EXPECT_TRUE(guard.isNull());
    EXPECT_FALSE(window->captureInProgress());

    // Idle again: the next capture starts.
    const Pending second = start("beginScreenCapture");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->overlayWindow() != nullptr; }));
    EXPECT_TRUE(callOverlay("cancel").ok());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return second->has_value(); }));
    // A cancelled capture is a success with a null result, which lets the application tell it from
    // a failure.
    EXPECT_TRUE((*second)->ok());
    EXPECT_TRUE((*second)->result.isNull());
}

TEST_F(DesktopChannelTest, OnlyTheFirstResultCounts)
{
    // complete after cancel changes nothing; a begin before the hand-over is still busy.
    const Pending first = start("beginScreenCapture");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->overlayWindow() != nullptr; }));
    MethodChannel overlay(window->overlayWindow()->engine()->appMessenger(), ScreenshotOverlayWindow::kChannelName);
    std::vector<MethodResponse> answers;
    // Sent with invokeMethod and not callOverlay, because waiting for the cancel would let the
    // capture finish. This way both results and the new request are on their way before the event
    // loop handles the first of them.
    overlay.invokeMethod("cancel", {}, [&](MethodResponse r) { answers.push_back(r); });
    overlay.invokeMethod("complete", EncodableMap{{"bytes", std::vector<uint8_t>{1}}},
                         [&](MethodResponse r) { answers.push_back(r); });
    const Pending between = start("beginScreenCapture");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return first->has_value() && between->has_value(); }));
    // Null is the result of the cancel; had the later complete won, this would be the single byte
    // 1.
    EXPECT_TRUE((*first)->result.isNull());
    EXPECT_EQ(errorCode(**between), "CAPTURE_BUSY");
    // The cancel is answered; the complete behind it finds the overlay's engine gone, and its caller hears
    // that nobody will answer.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return answers.size() == 2u; }));
    EXPECT_TRUE(answers[0].ok());
    EXPECT_EQ(errorCode(answers[1]), "NO_ANSWER");
    EXPECT_FALSE(window->captureInProgress());
}

// Closing the overlay window itself, with no message from its application, has the same outcome as
// "cancel": a successful null result and no overlay left.
TEST_F(DesktopChannelTest, ClosingTheOverlayCancels)
{
    const Pending first = start("beginScreenCapture");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->overlayWindow() != nullptr; }));
    callOverlay("ready");
    window->overlayWindow()->close();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return first->has_value(); }));
    EXPECT_TRUE((*first)->ok());
    EXPECT_TRUE((*first)->result.isNull());
    EXPECT_EQ(window->overlayWindow(), nullptr);
}

TEST_F(DesktopChannelTest, AnOverlayThatNeverDrawsIsCancelledAfterTheTimeOut)
{
    // Replaces the window from SetUp by one that gives the overlay 200 ms to report ready, so the
    // test need not sit out the default.
    window = makeWindow([](MainWindowServices &s) { s.overlayReadyTimeoutMs = 200; });
    const Pending first = start("beginScreenCapture");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->overlayWindow() != nullptr; }));
    // Half of the 200 ms limit: the request must still be open here, which shows that the overlay
    // is ended by the limit and not straight after opening.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_FALSE(first->has_value());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return first->has_value(); }, 3000));
    // The application sees the time-out as an ordinary cancel and not as an error.
    EXPECT_TRUE((*first)->ok());
    EXPECT_TRUE((*first)->result.isNull());
    EXPECT_FALSE(window->captureInProgress());

    // An overlay that did draw in time is not cut off.
    const Pending second = start("beginScreenCapture");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->overlayWindow() != nullptr; }));
    // Has to arrive within 200 ms of the overlay opening, or the time-out ends this capture too.
    callOverlay("ready");
    // Twice the 200 ms limit, so a timer that "ready" had failed to stop would have fired by now.
    // The capture must then still accept a result.
    kestrin::testing::waitToRuleOut(400);
    EXPECT_FALSE(second->has_value());
    ASSERT_NE(window->overlayWindow(), nullptr);
    EXPECT_TRUE(window->overlayWindow()->isVisible());
    callOverlay("complete", EncodableMap{{"bytes", std::vector<uint8_t>{7}}});
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return second->has_value(); }));
    EXPECT_TRUE((*second)->result == EncodableValue(std::vector<uint8_t>{7}));
}

// Three ways to fail before an overlay is up. Each must be answered with an error, and where the
// window could not be opened it must also be idle again, or later requests would be turned away as
// busy.
TEST_F(DesktopChannelTest, CaptureFailures)
{
    // No capture at all is reported as CAPTURE_FAILED, a different code from that of an overlay
    // that cannot be opened.
    window = makeWindow([](MainWindowServices &s) { s.captureScreen = [] { return std::optional<EncodableValue>(); }; });
    const MethodResponse failed = call("beginScreenCapture");
    EXPECT_EQ(errorCode(failed), "CAPTURE_FAILED");
    EXPECT_EQ(failed.error.message, "Unable to capture the desktop");

    window = makeWindow([](MainWindowServices &s) {
        // The capture itself succeeds, but a width of 0 leaves nothing to cover, so the failure
        // belongs to opening the overlay window.
        s.captureScreen = [] { return std::optional<EncodableValue>(EncodableMap{{"width", 0}, {"height", 10}}); };
    });
    const MethodResponse noSize = call("beginScreenCapture");
    EXPECT_EQ(errorCode(noSize), "CAPTURE_WINDOW_FAILED");
    EXPECT_EQ(noSize.error.message, "Unable to open the screenshot overlay");
    EXPECT_FALSE(window->captureInProgress());

    // The overlay's application library cannot be loaded.
    auto noLibrary = std::make_unique<MainWindow>(EngineProject{QStringLiteral("no-such-data"), {}, {}}, [&] {
        // overlayEntry is left unset, so the overlay depends on the library from the project's
        // data path, which does not exist. entry is set, so the main window still starts.
        MainWindowServices s;
        s.trayIcon = tray;
        s.notifier = notifier;
        s.attention = attention;
        s.hotkey = hotkey;
        s.captureScreen = &fakeCapture;
        s.entry = &appEntry;
        return s;
    }());
    ASSERT_TRUE(noLibrary->create(QStringLiteral("Kestrin"), QPoint(10, 10), QSize(1280, 800)));
    // call() talks to the fixture's window, so this second window needs a channel of its own.
    MethodChannel app(noLibrary->engine()->appMessenger(), DesktopChannel::kName);
    EXPECT_EQ(errorCode(kestrin::fakes::waitForTask(app.call("beginScreenCapture"))), "CAPTURE_WINDOW_FAILED");
    EXPECT_FALSE(noLibrary->captureInProgress());
}

// The host drops the pending capture unanswered; the application's side of the channel turns that into the
// error "NO_ANSWER", so the caller is not left waiting.
TEST_F(DesktopChannelTest, EndingTheHostDuringACaptureLeavesTheCallUnanswered)
{
    const Pending first = start("beginScreenCapture");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->overlayWindow() != nullptr; }));
    QPointer<ScreenshotOverlayWindow> overlay = window->overlayWindow();
    // Destroys the overlay before it returns, as the next line checks without waiting. The
    // application's answer still has to pass through the event loop.
    window->quitHost();
    EXPECT_TRUE(overlay.isNull());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return first->has_value(); }, 1000));
    EXPECT_EQ(errorCode(**first), "NO_ANSWER");
}

// Configuring tries the keys in a fixed order, A before Q, and answers with the label of the one
// it got.
TEST_F(DesktopChannelTest, HotkeyRegistersTheFirstFreeKeyAndReportsPresses)
{
    listenToHost();
    const MethodResponse label = call("configureScreenCaptureHotkey");
    EXPECT_TRUE(label.result == EncodableValue("Alt+A"));
    EXPECT_TRUE(window->hotkeyRegistered());
    // Again: released and registered once more, same label.
    EXPECT_TRUE(call("configureScreenCaptureHotkey").result == EncodableValue("Alt+A"));
    // The second call gave up the registration of the first before taking the key again, hence one
    // release.
    EXPECT_EQ(hotkey->releases, 1);

    // With A taken by another program the next candidate, Q, is used. With A, Q and S all taken no
    // candidate is left, and the window reports no registered key.
    hotkey->taken = {'A'};
    EXPECT_TRUE(call("configureScreenCaptureHotkey").result == EncodableValue("Alt+Q"));
    hotkey->taken = {'A', 'Q', 'S'};
    EXPECT_TRUE(call("configureScreenCaptureHotkey").result == EncodableValue(""));
    EXPECT_FALSE(window->hotkeyRegistered());
    hotkey->taken.clear();
    // The search begins at the first candidate again each time, so once A is free it is preferred
    // over Q.
    EXPECT_TRUE(call("configureScreenCaptureHotkey").result == EncodableValue("Alt+A"));

    hotkey->press();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return received.size() == 1; }));
    EXPECT_EQ(received.front(), "screenCaptureHotkeyPressed");

    // Ignored while an overlay is open.
    const Pending capture = start("beginScreenCapture");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->overlayWindow() != nullptr; }));
    // The key is still registered here; it is the open overlay that keeps this press from reaching
    // the application.
    hotkey->press();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (received.size()) == (1u); }));
    // The size is 1 already, so the wait above ends at once and proves nothing about late calls.
    // This pause gives a wrongly sent second call time to arrive.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(received.size(), 1u);
    callOverlay("cancel");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return capture->has_value(); }));

    EXPECT_TRUE(call("disableScreenCaptureHotkey").result.isNull());
    EXPECT_FALSE(hotkey->isRegistered());
    EXPECT_FALSE(window->hotkeyRegistered());
    hotkey->press();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (received.size()) == (1u); }));
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(received.size(), 1u);

    // The window's end releases the key.
    call("configureScreenCaptureHotkey");
    // The listener uses the messenger of the window's engine, so it is taken down before the host
    // quits.
    hostCalls.reset();
    window->quitHost();
    EXPECT_FALSE(hotkey->isRegistered());
}

// With the window in front the request is answered with false, meaning not shown: nothing reaches
// the notifier and the taskbar does not flash.
TEST_F(DesktopChannelTest, NotificationsWhileTheWindowIsInFront)
{
    showInFront();
    const MethodResponse r = call("showNotification", EncodableMap{{"title", "T"}, {"body", "B"}});
    EXPECT_TRUE(r.result == EncodableValue(false));
    EXPECT_TRUE(notifier->shown.empty());
    EXPECT_EQ(attention->flashes, 0);
}

// A hidden window has no taskbar entry to flash, so the tray icon blinks instead, after a delay.
// The test goes through delay, blinking, a restart of the delay, and the click that ends it all.
TEST_F(DesktopChannelTest, NotificationWhileHiddenBlinksAfterTheDelayAndAClickOpens)
{
    listenToHost();
    window->hide();
    const std::string longTitle(100, 't');
    const MethodResponse r = call("showNotification", EncodableMap{{"title", longTitle}, {"body", "你好"}});
    EXPECT_TRUE(r.result == EncodableValue(true));
    ASSERT_EQ(notifier->shown.size(), 1u);
    // A title is cut to 63 characters, so 63 of the 100 sent remain.
    EXPECT_EQ(notifier->shown[0].title, QString(63, QLatin1Char('t')));
    EXPECT_EQ(notifier->shown[0].body, QStringLiteral("你好"));
    EXPECT_TRUE(window->tray().blinkDelayPending());
    EXPECT_FALSE(window->tray().blinkTimerRunning());
    EXPECT_EQ(attention->flashes, 0);

    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->tray().blinkTimerRunning(); }, 2000));
    EXPECT_FALSE(window->tray().blinkDelayPending());
    // The frames alternate: blank first, then the program icon.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return tray->frames.size() >= 4; }, 2000));
    // Compares just the last two frames, because the number recorded depends on timing. Four
    // frames are enough to know that the icon goes on alternating.
    const size_t n = tray->frames.size();
    EXPECT_NE(tray->frames[n - 1], tray->frames[n - 2]);

    // A second notification during the delay restarts it.
    call("showNotification", EncodableMap{{"body", "再来"}});
    EXPECT_TRUE(window->tray().blinkDelayPending());
    EXPECT_FALSE(window->tray().blinkTimerRunning());
    // Blinking stops as the delay restarts, and the icon is put back, so the tray is not left on a
    // blank frame. False is the icon, true the blank.
    EXPECT_FALSE(tray->frames.back());

    notifier->click();
    // The window is opened and the blinking ended inside click(), so no wait is needed. The
    // message to the application travels through the event loop and is waited for below.
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->tray().blinkDelayPending());
    EXPECT_FALSE(window->tray().blinkTimerRunning());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return received.size() == 1; }));
    EXPECT_EQ(received.front(), "notificationClicked");
}

// A minimised window still has a taskbar entry, so that flashes at once and the tray delay is not
// started. Bringing the window to the front stops the flashing exactly once.
TEST_F(DesktopChannelTest, NotificationWhileMinimisedFlashesTheTaskbar)
{
    window->showMinimized();
    EXPECT_TRUE(call("showNotification", EncodableMap{{"body", "消息"}}).result == EncodableValue(true));
    EXPECT_EQ(attention->flashes, 1);
    EXPECT_TRUE(window->tray().taskbarFlashing());
    EXPECT_FALSE(window->tray().blinkDelayPending());
    showInFront();
    EXPECT_FALSE(window->tray().taskbarFlashing());
    EXPECT_EQ(attention->stops, 1);
}

TEST_F(DesktopChannelTest, NotificationsNotShown)
{
    window->hide();
    notifier->accepts = false;
    // The answer tells whether the notification was really shown, so a refusal by the notifier
    // comes back as false although the request was valid.
    EXPECT_TRUE(call("showNotification", EncodableMap{{"title", "t"}, {"body", "b"}}).result == EncodableValue(false));
    notifier->accepts = true;
    struct Case {
        const char *name;
        EncodableValue arguments;
    };
    // None of these has a usable body. In the second, 0xC3 opens a two-byte UTF-8 sequence, but
    // 0x28 is no continuation byte. They are answered with false and not with an error.
    const std::vector<Case> cases = {
        {"empty body with a title", EncodableMap{{"title", "标题"}, {"body", ""}}},
        {"body that is not UTF-8", EncodableMap{{"title", "t"}, {"body", std::string("\xC3\x28")}}},
        {"body of another type", EncodableMap{{"body", 42}}},
        {"no map", EncodableList{"body"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(call("showNotification", c.arguments).result == EncodableValue(false));
    }
    // The single entry is the request the notifier refused above. The four cases were turned away
    // before reaching it, although it was accepting again.
    EXPECT_EQ(notifier->shown.size(), 1u);
}

TEST_F(DesktopChannelTest, UnreadCountDrivesTheTooltipAndAttention)
{
    // Before initialize the tray icon is added already; in front only the tooltip changes.
    showInFront();
    EXPECT_TRUE(call("setUnreadCount", EncodableMap{{"count", 3}}).result.isNull());
    EXPECT_TRUE(tray->added);
    EXPECT_EQ(tray->toolTips.back(), QStringLiteral("Kestrin - 3 条未读"));
    EXPECT_EQ(attention->flashes, 0);
    EXPECT_FALSE(window->tray().blinkTimerRunning());

    // Hidden: blinking starts at once.
    window->hide();
    call("setUnreadCount", EncodableMap{{"count", 4}});
    // Unlike a notification, an unread count starts the blinking with no delay, so the first,
    // blank frame is already there.
    EXPECT_TRUE(window->tray().blinkTimerRunning());
    EXPECT_TRUE(tray->frames.back());

    struct Case {
        EncodableValue arguments;
        QString tip;
    };
    // A negative count, a count of the wrong type and missing arguments all mean zero.
    const std::vector<Case> zeroes = {
        {EncodableMap{{"count", -5}}, "Kestrin"},
        {EncodableMap{{"count", "7"}}, "Kestrin"},
        {EncodableValue(), "Kestrin"},
    };
    // Taken as a starting value, since earlier steps may have withdrawn something. Each pass must
    // add exactly one: raising the count to 2 withdraws nothing, dropping it to zero withdraws
    // once.
    int withdrawals = notifier->withdrawals;
    for (const Case &c : zeroes) {
        call("setUnreadCount", EncodableMap{{"count", 2}});
        call("setUnreadCount", c.arguments);
        EXPECT_EQ(tray->toolTips.back(), c.tip);
        EXPECT_EQ(window->tray().unreadCount(), 0);
        EXPECT_FALSE(window->tray().blinkTimerRunning());
        EXPECT_FALSE(tray->frames.back());
        // Nothing unread (also when the signed-in frame ends): a notification still shown is withdrawn.
        EXPECT_EQ(notifier->withdrawals, ++withdrawals);
    }

    call("setUnreadCount", EncodableMap{{"count", 5}});
    // Closing to the tray with unread messages blinks at once.
    call("initialize", EncodableMap{{"closeToTray", true}});
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->tray().blinkTimerRunning());
    EXPECT_FALSE(window->tray().blinkDelayPending());
}

TEST_F(DesktopChannelTest, TrayMenuAndClicks)
{
    call("initialize", EncodableMap{{"closeToTray", true}});
    // Set to show that closeToTray takes precedence: closing hides the window although it is set
    // to quit on close.
    window->setQuitOnClose(true);
    QSignalSpy quit(window.get(), &HostWindow::quitRequested);
    window->close();
    EXPECT_FALSE(window->isVisible());
    tray->handlers.activated();
    EXPECT_TRUE(window->isVisible());
    window->close();
    tray->handlers.openRequested();
    EXPECT_TRUE(window->isVisible());
    tray->handlers.quitRequested();
    // The spy has been listening since before both closes, so a count of 1 means that only the
    // tray's quit entry asked to quit.
    EXPECT_EQ(quit.count(), 1);
    EXPECT_FALSE(tray->added);
}

TEST_F(DesktopChannelTest, ClipboardRoundTrip)
{
    EXPECT_TRUE(call("writeClipboardPng", EncodableMap{{"bytes", std::vector<uint8_t>{}}}).result ==
                EncodableValue(false));
    EXPECT_TRUE(call("writeClipboardPng").result == EncodableValue(false));
    // Starts like a PNG but is not a decodable image. Getting the same bytes back shows that they
    // are stored as given, not decoded and encoded again.
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0, 1};
    EXPECT_TRUE(call("writeClipboardPng", EncodableMap{{"bytes", png}}).result == EncodableValue(true));
    const MethodResponse read = call("readClipboardAttachments");
    // Points into read, so the response has to stay alive while the list is used.
    const auto *list = read.result.getIf<EncodableList>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_TRUE(*findKey((*list)[0], "bytes") == EncodableValue(png));
}

namespace {

// The application's own side of the channel, not a raw messenger, against the real main window.
TEST_F(DesktopChannelTest, ApplicationIntegrationRoundTrip)
{
    using kestrin::desktop::DesktopIntegration;
    // One instance serves the whole process, so it outlives this test's window. It is unbound at
    // the end, before the fixture destroys the engine it points to.
    DesktopIntegration &integration = DesktopIntegration::instance();
    integration.bindEngine(window->engine());

    EXPECT_TRUE(kestrin::fakes::waitForTask(integration.initializeDesktopChannel()));
    kestrin::fakes::waitForTask(integration.setUnreadCount(3));
    ASSERT_FALSE(tray->toolTips.empty());
    EXPECT_EQ(tray->toolTips.back(), QStringLiteral("Kestrin - 3 条未读"));
    EXPECT_EQ(kestrin::fakes::waitForTask(integration.configureScreenCaptureHotkey()), std::optional<QString>(QStringLiteral("Alt+A")));

    // The counter belongs to the shared instance and may hold presses from before, so the check is
    // for one more and not for a fixed number.
    const int presses = integration.capturePresses();
    hotkey->press();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return integration.capturePresses() == presses + 1; }, 2000));

    window->hide();
    // Runs of white space, line breaks included, become one space each before the text reaches the
    // notifier, which keeps the body on one line.
    kestrin::fakes::waitForTask(integration.showNotification(QStringLiteral("张三：  明天\n开会"), QStringLiteral("c-7"), 2));
    ASSERT_EQ(notifier->shown.size(), 1u);
    EXPECT_EQ(notifier->shown[0].body, QStringLiteral("张三： 明天 开会"));
    notifier->click();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return integration.pendingNotificationTap().has_value(); }, 2000));
    // The host's click message has no arguments, so the channel id and type are those the
    // integration kept from showNotification.
    EXPECT_EQ(integration.pendingNotificationTap()->channelId, QStringLiteral("c-7"));
    EXPECT_EQ(integration.pendingNotificationTap()->channelType, 2);

    // A capture the overlay completes comes back to the application as the PNG bytes.
    std::optional<QByteArray> captured;
    bool done = false;
    // The coroutine refers to the lambda and, through it, to captured and done. All three are
    // locals of the test, which is why the test waits for done before it goes on to its end.
    auto capture = [&]() -> QCoro::Task<> {
        captured = co_await integration.beginScreenCapture();
        done = true;
    };
    // A QCoro task starts running when called, so the request is sent without awaiting the
    // returned task.
    capture();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window->overlayWindow() != nullptr; }, 2000));
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 7};
    EXPECT_TRUE(callOverlay("complete", EncodableMap{{"bytes", png}}).ok());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return done; }, 2000));
    EXPECT_EQ(captured, std::optional<QByteArray>(QByteArray("\x89PNG\x07")));

    integration.bindEngine(nullptr);
}

TEST_F(DesktopChannelTest, WithoutATrayNotificationsAndTheUrgencyMarkStillReachTheUser)
{
    using kestrin::desktop::DesktopIntegration;
    // SetUp has already created the window, but the tray must be gone before initialize, which
    // would otherwise add the icon.
    tray->present = false;
    DesktopIntegration &integration = DesktopIntegration::instance();
    integration.bindEngine(window->engine());

    // True although there is no tray: being able to show notifications is enough.
    EXPECT_TRUE(kestrin::fakes::waitForTask(integration.initializeDesktopChannel()));
    window->showMinimized();
    kestrin::fakes::waitForTask(integration.showNotification(QStringLiteral("新消息"), QStringLiteral("c-1"), 1));
    ASSERT_EQ(notifier->shown.size(), 1u);
    EXPECT_EQ(notifier->shown[0].body, QStringLiteral("新消息"));
    EXPECT_EQ(attention->flashes, 1);
    // The count is kept without a tray icon to show it, and the minimised window is marked a
    // second time, after the notification's own flash.
    kestrin::fakes::waitForTask(integration.setUnreadCount(2));
    EXPECT_EQ(window->tray().unreadCount(), 2);
    EXPECT_EQ(attention->flashes, 2);
    EXPECT_FALSE(tray->added);

    // Not even a notification service: initialize says so, and the window is still marked.
    notifier->available = false;
    // Bound afresh so that the integration initialises again, now against a host whose notifier is
    // unavailable.
    integration.bindEngine(nullptr);
    integration.bindEngine(window->engine());
    EXPECT_FALSE(kestrin::fakes::waitForTask(integration.initializeDesktopChannel()));
    kestrin::fakes::waitForTask(integration.setUnreadCount(5));
    EXPECT_EQ(window->tray().unreadCount(), 5);
    // One flash for the notification and one for each of the two unread counts.
    EXPECT_EQ(attention->flashes, 3);

    integration.bindEngine(nullptr);
}

} // namespace
