// The desktop services on a real X server (run under xvfb-run): the hotkey grab and its fallback
// when another client holds a key, the clipboard, and a whole capture through the overlay
// application loaded from the build's application library.
#include "host/desktop_channel.h"
#include "host/main_window.h"
#include "host/platform/clipboard.h"
#include "host/platform/global_hotkey.h"
#include "host/screenshot_overlay_window.h"

#include "host/host_fakes.h"
#include "fakes/wait_for_task.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

using namespace kestrin::channel;
using namespace kestrin::host;
using namespace kestrin::host::test;

namespace {

// How long the overlay may take to come up and a capture to finish: above the one ceiling, as the
// overlay grabs and draws the whole screen.
constexpr int kOverlayWaitMs = 45000;

// Another X client: holds keys and types on the keyboard.
class OtherClient {
public:
    OtherClient() : m_display(XOpenDisplay(nullptr)) {}
    ~OtherClient()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }

    void holdAlt(KeySym key)
    {
        XGrabKey(m_display, XKeysymToKeycode(m_display, key), Mod1Mask, DefaultRootWindow(m_display), True,
                 GrabModeAsync, GrabModeAsync);
        XSync(m_display, False);
    }

    void pressAlt(KeySym key)
    {
        const KeyCode alt = XKeysymToKeycode(m_display, XK_Alt_L);
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, alt, True, 0);
        XTestFakeKeyEvent(m_display, code, True, 0);
        XTestFakeKeyEvent(m_display, code, False, 0);
        XTestFakeKeyEvent(m_display, alt, False, 0);
        XSync(m_display, False);
    }

private:
    Display *m_display;
};

void appEntry(Engine *engine)
{
    engine->setRootView(new QLabel(QStringLiteral("应用")));
}

// Sets an environment variable (or removes it, for an empty value) for its lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

class X11DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under xvfb-run with the xcb platform";
        ASSERT_TRUE(other.ok());
    }

    OtherClient other;
    // An X11 session, whatever session the tests were started from.
    ScopedEnvironment noWaylandDisplay{"WAYLAND_DISPLAY", {}};
    ScopedEnvironment x11Session{"XDG_SESSION_TYPE", "x11"};
};

} // namespace

TEST_F(X11DesktopTest, HotkeyFallsBackWhenAnotherClientHoldsTheKey)
{
    auto hotkey = platform::createGlobalHotkey();
    QSignalSpy presses(hotkey.get(), &platform::GlobalHotkey::pressed);
    EXPECT_EQ(hotkey->registerHotkey(), QStringLiteral("Alt+A"));
    other.pressAlt(XK_a);
    ASSERT_TRUE(presses.wait(kestrin::testing::kWaitCeilingMs));
    hotkey->unregisterHotkey();

    other.holdAlt(XK_a);
    EXPECT_EQ(hotkey->registerHotkey(), QStringLiteral("Alt+Q"));
    EXPECT_TRUE(hotkey->isRegistered());
    other.pressAlt(XK_q);
    ASSERT_TRUE(presses.wait(kestrin::testing::kWaitCeilingMs));
    EXPECT_EQ(presses.count(), 2);
    // Alt+A belongs to the other client: no press for us.
    other.pressAlt(XK_a);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (presses.count()) == (2); }));
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(presses.count(), 2);

    // The host holds Alt+Q: a second host instance gets Alt+S; with all three held, nothing.
    auto second = platform::createGlobalHotkey();
    EXPECT_EQ(second->registerHotkey(), QStringLiteral("Alt+S"));
    auto third = platform::createGlobalHotkey();
    EXPECT_EQ(third->registerHotkey(), QString());
    EXPECT_FALSE(third->isRegistered());

    // Released keys are free again.
    hotkey->unregisterHotkey();
    EXPECT_EQ(third->registerHotkey(), QStringLiteral("Alt+Q"));
}

TEST_F(X11DesktopTest, WaylandSessionRegistersNoKeyThroughItsXServer)
{
    struct Case {
        const char *name;
        const char *variable;
        QByteArray value;
    };
    const Case cases[] = {
        {"Wayland display", "WAYLAND_DISPLAY", "wayland-0"},
        {"Wayland session type", "XDG_SESSION_TYPE", "wayland"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<platform::GlobalHotkey> onWayland;
        {
            const ScopedEnvironment wayland(c.variable, c.value);
            onWayland = platform::createGlobalHotkey();
            EXPECT_EQ(onWayland->registerHotkey(), QString());
            EXPECT_FALSE(onWayland->isRegistered());
        }
        // Alt+A was not grabbed: an X11 host still gets it.
        auto onX11 = platform::createGlobalHotkey();
        EXPECT_EQ(onX11->registerHotkey(), QStringLiteral("Alt+A"));
    }
}

TEST_F(X11DesktopTest, ClipboardWriteThenRead)
{
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));

    EXPECT_FALSE(platform::writeClipboardPng(QByteArray()));
    ASSERT_TRUE(platform::writeClipboardPng(png));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("image/png")});

    const EncodableList list = platform::readClipboardAttachments();
    ASSERT_EQ(list.size(), 1u);
    const auto *bytes = findKey(list[0], "bytes")->getIf<std::vector<uint8_t>>();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(bytes->data()), qsizetype(bytes->size())), png);
    EXPECT_TRUE(QString::fromStdString(*findKey(list[0], "name")->getIf<std::string>()).endsWith(".png"));
}

TEST_F(X11DesktopTest, HotkeyPressToPngThroughTheRealOverlay)
{
    // Something to find on the screen.
    QWidget marker;
    marker.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
    marker.setGeometry(80, 90, 400, 300);
    marker.setAutoFillBackground(true);
    QPalette palette = marker.palette();
    palette.setColor(QPalette::Window, QColor(200, 30, 40));
    marker.setPalette(palette);

    MainWindowServices services;
    services.trayIcon = std::make_shared<FakeTrayIcon>(true);
    services.notifier = std::make_shared<FakeNotifier>();
    services.attention = std::make_shared<RecordingAttention>();
    services.entry = &appEntry; // the main application is played by this test; the overlay is the real one
    // How long the overlay may take to draw is not what this test is about: it gets as long as the
    // test waits for it.
    services.overlayReadyTimeoutMs = kOverlayWaitMs;
    MainWindow window(EngineProject{QStringLiteral("data"), {}, {}}, services);
    ASSERT_TRUE(window.create(QStringLiteral("Kestrin"), QPoint(10, 10), QSize(1280, 800)));
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window.isVisible(); }));
    marker.show();
    marker.raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&marker, kestrin::testing::kWaitCeilingMs));
    // Exposed is not yet painted on the screen the capture grabs.
    const QPoint markerMiddle = marker.geometry().center();
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        const QImage grabbed = QGuiApplication::primaryScreen()->grabWindow(0, markerMiddle.x(), markerMiddle.y(), 1, 1).toImage();
        return !grabbed.isNull() && grabbed.pixelColor(0, 0) == QColor(200, 30, 40);
    })) << "the marker never showed on the screen";

    MethodChannel app(window.engine()->appMessenger(), DesktopChannel::kName);
    std::optional<MethodResponse> captured;
    app.setMethodCallHandler([&](const MethodCall &call, std::unique_ptr<MethodResult> result) {
        result->success();
        if (call.method == "screenCaptureHotkeyPressed")
            app.invokeMethod("beginScreenCapture", {}, [&](MethodResponse r) { captured = std::move(r); });
    });
    const MethodResponse label = kestrin::fakes::waitForTask(app.call("configureScreenCaptureHotkey"));
    ASSERT_TRUE(label.result == EncodableValue("Alt+A"));
    other.pressAlt(XK_a);

    ASSERT_TRUE(kestrin::testing::waitFor([&] { return window.overlayWindow() && window.overlayWindow()->isVisible(); }, kOverlayWaitMs));
    ScreenshotOverlayWindow *overlay = window.overlayWindow();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(overlay->geometry(), screen);
    // A second press while the overlay is open is not passed on.
    other.pressAlt(XK_a);

    auto *canvas = overlay->findChild<QWidget *>(QStringLiteral("desktop-screenshot-canvas"));
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return canvas->isVisible(); }, 5000));
    const QPoint from(100, 100), to(300, 250);
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    auto *keyboard = overlay->findChild<QWidget *>(QStringLiteral("desktop-screenshot-keyboard"));
    ASSERT_NE(keyboard, nullptr);
    QTest::keyClick(keyboard, Qt::Key_Return);

    ASSERT_TRUE(kestrin::testing::waitFor([&] { return captured.has_value(); }, kOverlayWaitMs));
    ASSERT_TRUE(captured->ok()) << captured->error.code;
    const auto *bytes = captured->result.getIf<std::vector<uint8_t>>();
    ASSERT_NE(bytes, nullptr);
    QImage png;
    ASSERT_TRUE(png.loadFromData(bytes->data(), int(bytes->size()), "PNG"));
    EXPECT_EQ(png.size(), QSize(200, 150));
    // The selection lies inside the marker window.
    EXPECT_EQ(QColor(png.pixel(100, 75)), QColor(200, 30, 40));
    EXPECT_EQ(window.overlayWindow(), nullptr);
    EXPECT_FALSE(window.captureInProgress());
    app.setMethodCallHandler({});
}
