// The application's side of the desktop channel against a host that answers, refuses or is absent.
#include "frame_test_support.h"

#include <QDateTime>
#include <QSignalSpy>

namespace kestrin::frame::shell_testing {
namespace {

using desktop::DesktopIntegration;

class DesktopIntegrationTest : public ::testing::Test {
protected:
    DesktopIntegrationTest() { integration.bindEngine(&engine); }

    // The host answers the call with an error code.
    void hostFails(const std::string &method)
    {
        host->answers[method] = [](const channel::MethodCall &, std::unique_ptr<channel::MethodResult> r) {
            r->error("HOST_ERROR", "refused");
        };
    }
    void hostAnswers(const std::string &method, EncodableValue value)
    {
        host->answers[method] = [value](const channel::MethodCall &, std::unique_ptr<channel::MethodResult> r) {
            r->success(value);
        };
    }
    // The host's click reaches the app in order after every earlier call; once it is answered, a tap
    // it would raise has been raised.
    void clickNotificationAndWaitForTheAnswer() { ASSERT_TRUE(host->callAppAndWait("notificationClicked").ok()); }

    channel::Engine engine{channel::EngineProject{}};
    std::unique_ptr<FakeDesktopHost> host = std::make_unique<FakeDesktopHost>(engine);
    DesktopIntegration &integration = DesktopIntegration::instance();
};

TEST_F(DesktopIntegrationTest, WithoutHostNothingIsSentAndInitializeIsTriedAgain)
{
    host.reset();  // no handler on the host side
    EXPECT_FALSE(kestrin::fakes::waitForTask(integration.initializeDesktopChannel()));
    EXPECT_FALSE(integration.isInitialized());
    kestrin::fakes::waitForTask(integration.showNotification(QStringLiteral("hi"), QStringLiteral("c1"), 1));
    EXPECT_FALSE(integration.lastNotification().has_value());

    host = std::make_unique<FakeDesktopHost>(engine);
    kestrin::fakes::waitForTask(integration.setUnreadCount(3));
    EXPECT_EQ(host->count("initialize"), 1);
    EXPECT_EQ(host->unreadCounts(), (std::vector<int64_t>{3}));
    kestrin::fakes::waitForTask(integration.setUnreadCount(4));
    EXPECT_EQ(host->count("initialize"), 1);  // cached once true
}

TEST_F(DesktopIntegrationTest, InitializeAnsweredWithoutTrueOrWithErrorYieldsFalse)
{
    hostAnswers("initialize", EncodableValue());
    EXPECT_FALSE(kestrin::fakes::waitForTask(integration.initializeDesktopChannel()));
    hostFails("initialize");
    EXPECT_FALSE(kestrin::fakes::waitForTask(integration.initializeDesktopChannel()));
    kestrin::fakes::waitForTask(integration.setUnreadCount(2));
    EXPECT_EQ(host->count("setUnreadCount"), 0);
    host->answers.erase("initialize");
    EXPECT_TRUE(kestrin::fakes::waitForTask(integration.initializeDesktopChannel()));
}

TEST_F(DesktopIntegrationTest, HostThatCannotNotifyStillGetsTheUnreadCountAndNotifications)
{
    // No tray and no notification service: the host still marks its window and answers each call.
    hostAnswers("initialize", EncodableValue(false));
    EXPECT_FALSE(kestrin::fakes::waitForTask(integration.initializeDesktopChannel()));
    kestrin::fakes::waitForTask(integration.setUnreadCount(3));
    EXPECT_EQ(host->unreadCounts(), (std::vector<int64_t>{3}));
    kestrin::fakes::waitForTask(integration.showNotification(QStringLiteral("hi"), QStringLiteral("c1"), 1));
    EXPECT_EQ(host->count("showNotification"), 1);
    ASSERT_TRUE(integration.lastNotification().has_value());
    EXPECT_EQ(integration.lastNotification()->channelId, "c1");
    EXPECT_EQ(host->count("initialize"), 3); // asked again each time, as it never said true
}

TEST_F(DesktopIntegrationTest, HostWithoutUnreadCountOrNotificationsIsIgnored)
{
    for (const char *method : {"setUnreadCount", "showNotification"}) {
        host->answers[method] = [](const channel::MethodCall &, std::unique_ptr<channel::MethodResult> r) {
            r->notImplemented();
        };
    }
    EXPECT_NO_THROW(kestrin::fakes::waitForTask(integration.setUnreadCount(2)));
    EXPECT_NO_THROW(kestrin::fakes::waitForTask(integration.showNotification(QStringLiteral("hi"), QStringLiteral("c1"), 1)));
    EXPECT_EQ(host->count("setUnreadCount"), 1);
    EXPECT_EQ(host->count("showNotification"), 1);
    // Never shown, so never clicked.
    EXPECT_FALSE(integration.lastNotification().has_value());
}

TEST_F(DesktopIntegrationTest, NegativeUnreadCountIsSentAsZeroAndHostErrorsAreIgnored)
{
    kestrin::fakes::waitForTask(integration.setUnreadCount(-5));
    EXPECT_EQ(host->unreadCounts(), (std::vector<int64_t>{0}));
    hostFails("setUnreadCount");
    kestrin::fakes::waitForTask(integration.setUnreadCount(1));  // completes without throwing
    EXPECT_EQ(host->count("setUnreadCount"), 2);
}

TEST_F(DesktopIntegrationTest, NotificationTextsAreCompacted)
{
    const QString longBody = QStringLiteral("第一行\n\n  第二行\t") + QString(100, QChar('x'));
    kestrin::fakes::waitForTask(integration.showNotification(longBody, QStringLiteral("  c1 "), 1));
    ASSERT_EQ(host->count("showNotification"), 1);
    const EncodableValue &args = host->calls.back().arguments;
    EXPECT_EQ(textOf(args, "title"), "Kestrin新消息");
    const QString body = textOf(args, "body");
    EXPECT_EQ(body.size(), 80);
    EXPECT_TRUE(body.startsWith("第一行 第二行 xxx"));
    EXPECT_TRUE(body.endsWith(QChar(0x2026)));
    ASSERT_TRUE(integration.lastNotification().has_value());
    EXPECT_EQ(integration.lastNotification()->channelId, "c1");
}

TEST_F(DesktopIntegrationTest, CompactNotificationTextTable)
{
    struct Case {
        QString text;
        int limit;
        QString expected;
    };
    const Case cases[] = {
        {" a \n\t b ", 10, "a b"},
        {"abcdef", 6, "abcdef"},
        {"abcdefg", 6, QStringLiteral("abcde") + QChar(0x2026)},
        {"   ", 5, ""},
        {"abc", 1, "a"},
        {"a", 1, "a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(desktop::compactNotificationText(c.text, c.limit), c.expected) << c.text.toStdString();
}

TEST_F(DesktopIntegrationTest, ClicksTurnTheLatestShownNotificationIntoOneRequest)
{
    QSignalSpy taps(&integration, &DesktopIntegration::pendingNotificationTapChanged);
    kestrin::fakes::waitForTask(integration.showNotification(QStringLiteral("one"), QStringLiteral("c1"), 1));
    kestrin::fakes::waitForTask(integration.showNotification(QStringLiteral("two"), QStringLiteral("c2"), 2, 9007199254740993));
    host->callApp("notificationClicked");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return taps.size() == 1; }, 2000));
    const auto request = integration.pendingNotificationTap();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->channelId, "c2");
    EXPECT_EQ(request->channelType, 2);
    EXPECT_EQ(request->messageSeq, 9007199254740993);
    const qint64 serial = request->serial;

    clickNotificationAndWaitForTheAnswer();
    EXPECT_EQ(taps.size(), 1);

    kestrin::fakes::waitForTask(integration.showNotification(QStringLiteral("three"), QStringLiteral("c3"), 1));
    host->callApp("notificationClicked");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return taps.size() == 2; }, 2000));
    EXPECT_EQ(integration.pendingNotificationTap()->serial, serial + 1);
}

TEST_F(DesktopIntegrationTest, NotificationsTheHostCannotClickProduceNoRequest)
{
    QSignalSpy taps(&integration, &DesktopIntegration::pendingNotificationTapChanged);
    // Not shown by the host: forgotten.
    hostAnswers("showNotification", EncodableValue(false));
    kestrin::fakes::waitForTask(integration.showNotification(QStringLiteral("a"), QStringLiteral("c1"), 1));
    EXPECT_FALSE(integration.lastNotification().has_value());
    host->callApp("notificationClicked");
    // A host error keeps the target; a channel type of 0 or an empty id never makes a request.
    hostFails("showNotification");
    kestrin::fakes::waitForTask(integration.showNotification(QStringLiteral("b"), QStringLiteral("c1"), 0));
    EXPECT_TRUE(integration.lastNotification().has_value());
    host->callApp("notificationClicked");
    host->answers.erase("showNotification");
    kestrin::fakes::waitForTask(integration.showNotification(QStringLiteral("c"), QStringLiteral("   "), 1));
    clickNotificationAndWaitForTheAnswer();
    EXPECT_EQ(taps.size(), 0);
}

TEST_F(DesktopIntegrationTest, HotkeyLabelFollowsTheHostAnswer)
{
    QSignalSpy labels(&integration, &DesktopIntegration::captureHotkeyLabelChanged);
    const QString start = integration.captureHotkeyLabel();

    hostAnswers("configureScreenCaptureHotkey", EncodableValue(std::string("  ")));
    EXPECT_FALSE(kestrin::fakes::waitForTask(integration.configureScreenCaptureHotkey()).has_value());
    EXPECT_EQ(integration.captureHotkeyLabel(), start);

    hostAnswers("configureScreenCaptureHotkey", EncodableValue(std::string("Alt+Q")));
    EXPECT_EQ(kestrin::fakes::waitForTask(integration.configureScreenCaptureHotkey()), QStringLiteral("Alt+Q"));
    EXPECT_EQ(kestrin::fakes::waitForTask(integration.configureScreenCaptureHotkey()), QStringLiteral("Alt+Q"));
    EXPECT_EQ(labels.size(), start == "Alt+Q" ? 0 : 1);
    EXPECT_EQ(integration.captureHotkeyLabel(), "Alt+Q");

    hostFails("configureScreenCaptureHotkey");
    EXPECT_FALSE(kestrin::fakes::waitForTask(integration.configureScreenCaptureHotkey()).has_value());
    hostAnswers("configureScreenCaptureHotkey", EncodableValue(std::string("Alt+A")));
    EXPECT_EQ(kestrin::fakes::waitForTask(integration.configureScreenCaptureHotkey()), QStringLiteral("Alt+A"));
}

TEST_F(DesktopIntegrationTest, HostCallsAreAnsweredAndCounted)
{
    QSignalSpy presses(&integration, &DesktopIntegration::capturePressesChanged);
    const int before = integration.capturePresses();
    int answered = 0;
    auto call = [&](const std::string &method) { answered += host->callAppAndWait(method).ok() ? 1 : 0; };
    call("screenCaptureHotkeyPressed");
    call("screenCaptureHotkeyPressed");
    call("someFutureMethod");
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(integration.capturePresses(), before + 2);
    EXPECT_EQ(presses.size(), 2);
}

TEST_F(DesktopIntegrationTest, CaptureGoesToTheRegisteredConversationFirst)
{
    QObject page;
    int offered = 0;
    integration.registerCaptureHandler(&page, [&offered]() -> QCoro::Task<bool> {
        ++offered;
        co_return true;
    });
    QObject otherPage;
    integration.unregisterCaptureHandler(&otherPage);  // not the owner: stays registered
    auto busy = std::make_shared<bool>(false);
    QStringList shown;
    QObject frame;
    kestrin::fakes::waitForTask(integration.handleCaptureHotkey(&frame, busy, [&](const QString &t) { shown.append(t); }));
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(host->count("beginScreenCapture"), 0);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(*busy);

    integration.unregisterCaptureHandler(&page);
    EXPECT_FALSE(integration.hasCaptureHandler());
    // No page: the capture goes to the clipboard; a cancelled overlay shows nothing.
    kestrin::fakes::waitForTask(integration.handleCaptureHotkey(&frame, busy, [&](const QString &t) { shown.append(t); }));
    EXPECT_EQ(host->count("beginScreenCapture"), 1);
    EXPECT_EQ(host->count("writeClipboardPng"), 0);
    EXPECT_TRUE(shown.isEmpty());

    // A press while busy is dropped.
    *busy = true;
    kestrin::fakes::waitForTask(integration.handleCaptureHotkey(&frame, busy, [&](const QString &t) { shown.append(t); }));
    EXPECT_EQ(host->count("beginScreenCapture"), 1);
}

TEST_F(DesktopIntegrationTest, ClipboardWriteOfNothingSendsNothing)
{
    EXPECT_FALSE(kestrin::fakes::waitForTask(integration.writeClipboardPng(QByteArray())));
    EXPECT_EQ(host->count("writeClipboardPng"), 0);
    EXPECT_TRUE(kestrin::fakes::waitForTask(integration.writeClipboardPng(QByteArray("png"))));
    hostAnswers("writeClipboardPng", EncodableValue());
    EXPECT_FALSE(kestrin::fakes::waitForTask(integration.writeClipboardPng(QByteArray("png"))));
}

TEST_F(DesktopIntegrationTest, ClipboardFilesAreReadAndUnusableOnesDropped)
{
    using channel::EncodableList;
    using channel::EncodableMap;
    auto entry = [](std::initializer_list<std::pair<const char *, EncodableValue>> fields) {
        EncodableMap map;
        for (const auto &[key, value] : fields)
            map[EncodableValue(key)] = value;
        return EncodableValue(map);
    };
    const EncodableList answer{
        // Path only, size as decimal text.
        entry({{"name", " 报告.pdf "}, {"size", " 2048 "}, {"path", " /tmp/报告.pdf "}}),
        // Bytes as a list of integers; a size that is no integer gives the byte count.
        entry({{"name", "a.png"}, {"size", "big"}, {"bytes", EncodableValue(EncodableList{1, 2, 3})}}),
        // Bytes and an integer size: the size is taken as sent.
        entry({{"name", "b.bin"}, {"size", int64_t(7)}, {"bytes", EncodableValue(std::vector<uint8_t>{9, 9})}}),
        entry({{"name", "   "}, {"size", int32_t(5)}, {"path", "/tmp/x"}}),        // blank name
        entry({{"name", "zero"}, {"size", int32_t(0)}, {"path", "/tmp/z"}}),       // size 0
        entry({{"name", "nothing"}, {"size", int32_t(5)}, {"path", "  "}}),         // neither path nor bytes
        entry({{"name", "hex"}, {"size", "0x10"}, {"path", "/tmp/h"}}),            // not a decimal size
        entry({{"name", "odd"}, {"size", int32_t(3)}, {"bytes", EncodableValue(EncodableList{"x"})}}),
        EncodableValue(std::string("not a map")),
    };
    hostAnswers("readClipboardAttachments", EncodableValue(answer));
    const QList<desktop::ClipboardAttachment> files = kestrin::fakes::waitForTask(integration.readClipboardAttachments());
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].name, QStringLiteral("报告.pdf"));
    EXPECT_EQ(files[0].size, 2048);
    EXPECT_EQ(files[0].path, QStringLiteral("/tmp/报告.pdf"));
    EXPECT_FALSE(files[0].bytes.has_value());
    EXPECT_EQ(files[1].name, "a.png");
    EXPECT_EQ(files[1].size, 3);
    EXPECT_EQ(files[1].bytes, QByteArray("\x01\x02\x03", 3));
    EXPECT_FALSE(files[1].path.has_value());
    EXPECT_EQ(files[2].size, 7);
    EXPECT_EQ(files[2].bytes, QByteArray("\x09\x09", 2));

    hostAnswers("readClipboardAttachments", EncodableValue());
    EXPECT_TRUE(kestrin::fakes::waitForTask(integration.readClipboardAttachments()).isEmpty());
    hostFails("readClipboardAttachments");
    EXPECT_TRUE(kestrin::fakes::waitForTask(integration.readClipboardAttachments()).isEmpty());
}

// Whatever the host does (no channel, an error code), no operation throws and each gives its
// documented fallback.
TEST_F(DesktopIntegrationTest, HostFailuresNeverReachTheApplication)
{
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "host without the channel" : "host answering errors");
        if (missing) {
            host.reset();
        } else {
            host.reset();
            host = std::make_unique<FakeDesktopHost>(engine);
            for (const char *method : {"initialize", "configureScreenCaptureHotkey", "disableScreenCaptureHotkey",
                                       "readClipboardAttachments", "writeClipboardPng", "quit"})
                hostFails(method);
        }
        EXPECT_FALSE(kestrin::fakes::waitForTask(integration.initializeDesktopChannel()));
        EXPECT_FALSE(kestrin::fakes::waitForTask(integration.configureScreenCaptureHotkey()).has_value());
        EXPECT_NO_THROW(kestrin::fakes::waitForTask(integration.disableScreenCaptureHotkey()));
        EXPECT_TRUE(kestrin::fakes::waitForTask(integration.readClipboardAttachments()).isEmpty());
        EXPECT_FALSE(kestrin::fakes::waitForTask(integration.writeClipboardPng(QByteArray("png"))));
        EXPECT_NO_THROW(kestrin::fakes::waitForTask(integration.requestHostQuit()));
        EXPECT_NO_THROW(kestrin::fakes::waitForTask(integration.setUnreadCount(2)));
        EXPECT_NO_THROW(kestrin::fakes::waitForTask(integration.showNotification("x", "c1", 1)));
        if (missing)
            EXPECT_FALSE(kestrin::fakes::waitForTask(integration.beginScreenCapture()).has_value());
    }
    // A host error on a capture is the one failure that reaches the caller, as CaptureStartError.
    hostFails("beginScreenCapture");
    auto failureOf = [](QCoro::Task<std::optional<QByteArray>> task) -> QCoro::Task<QString> {
        try {
            co_await std::move(task);
        } catch (const desktop::CaptureStartError &) {
            co_return QStringLiteral("start");
        } catch (const desktop::DesktopHostError &e) {
            co_return e.code;
        }
        co_return QString();
    };
    EXPECT_EQ(kestrin::fakes::waitForTask(failureOf(integration.beginScreenCapture())), "HOST_ERROR");
    EXPECT_EQ(kestrin::fakes::waitForTask(failureOf(integration.captureToClipboard())), "start");
}

TEST_F(DesktopIntegrationTest, HotkeyCaptureOnTheClipboardTellsTheUser)
{
    const QByteArray png("\x89PNG-bytes", 10);
    struct Case {
        const char *name;
        std::function<void(FakeDesktopHost &)> arrange;
        QStringList shown;
        int clipboardWrites;
    };
    auto capturing = [png](FakeDesktopHost &h) {
        h.answers["beginScreenCapture"] = [png](const channel::MethodCall &, std::unique_ptr<channel::MethodResult> r) {
            r->success(EncodableValue(std::vector<uint8_t>(png.begin(), png.end())));
        };
    };
    const QString copied = QStringLiteral("截图已复制到剪贴板，打开会话后可直接粘贴");
    const Case cases[] = {
        {"captured", capturing, {copied}, 1},
        {"clipboard refused",
         [&](FakeDesktopHost &h) {
             capturing(h);
             h.answers["writeClipboardPng"] = [](const channel::MethodCall &, std::unique_ptr<channel::MethodResult> r) {
                 r->success(EncodableValue(false));
             };
         },
         {copied}, 1},
        {"busy host",
         [](FakeDesktopHost &h) {
             h.answers["beginScreenCapture"] = [](const channel::MethodCall &, std::unique_ptr<channel::MethodResult> r) {
                 r->error("CAPTURE_BUSY", "A screenshot is already active");
             };
         },
         {QStringLiteral("无法启动截图，请稍后重试")}, 0},
        {"cancelled", [](FakeDesktopHost &) {}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.reset();  // first: the old host would take the new one's handler with it
        host = std::make_unique<FakeDesktopHost>(engine);
        c.arrange(*host);
        auto busy = std::make_shared<bool>(false);
        QStringList shown;
        QObject frame;
        kestrin::fakes::waitForTask(integration.handleCaptureHotkey(&frame, busy, [&](const QString &t) { shown.append(t); }));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(host->count("writeClipboardPng"), c.clipboardWrites);
        if (c.clipboardWrites > 0 && !host->calls.empty()) {
            const EncodableValue *bytes = channel::findKey(host->calls.back().arguments, "bytes");
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(*bytes, EncodableValue(std::vector<uint8_t>(png.begin(), png.end())));
        }
        EXPECT_FALSE(*busy);
    }

    // The frame went away while the overlay was open: nothing is shown.
    host.reset();
    host = std::make_unique<FakeDesktopHost>(engine);
    capturing(*host);
    auto busy = std::make_shared<bool>(false);
    QStringList shown;
    auto *frame = new QObject;
    host->answers["beginScreenCapture"] = [&, frame](const channel::MethodCall &, std::unique_ptr<channel::MethodResult> r) {
        delete frame;
        r->success(EncodableValue(std::vector<uint8_t>(png.begin(), png.end())));
    };
    kestrin::fakes::waitForTask(integration.handleCaptureHotkey(frame, busy, [&](const QString &t) { shown.append(t); }));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(*busy);
}

TEST_F(DesktopIntegrationTest, SigningOutForgetsNotificationClicks)
{
    QSignalSpy taps(&integration, &DesktopIntegration::pendingNotificationTapChanged);
    kestrin::fakes::waitForTask(integration.showNotification(QStringLiteral("one"), QStringLiteral("c1"), 1));
    host->callApp("notificationClicked");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return taps.size() == 1; }, 2000));
    const qint64 serial = integration.pendingNotificationTap()->serial;

    // A second notification is shown, then the user signs out before clicking it.
    kestrin::fakes::waitForTask(integration.showNotification(QStringLiteral("two"), QStringLiteral("c2"), 1));
    integration.forgetNotificationTap();
    EXPECT_FALSE(integration.pendingNotificationTap().has_value());
    EXPECT_FALSE(integration.lastNotification().has_value());
    EXPECT_EQ(taps.size(), 2);  // the listeners learn that nothing is pending any more
    clickNotificationAndWaitForTheAnswer();
    EXPECT_EQ(taps.size(), 2);
    EXPECT_FALSE(integration.pendingNotificationTap().has_value());

    integration.forgetNotificationTap();  // nothing pending: nobody notified
    EXPECT_EQ(taps.size(), 2);

    // The next user's notifications work as before; serials never repeat.
    kestrin::fakes::waitForTask(integration.showNotification(QStringLiteral("three"), QStringLiteral("c3"), 2));
    host->callApp("notificationClicked");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return taps.size() == 3; }, 2000));
    EXPECT_EQ(integration.pendingNotificationTap()->channelId, "c3");
    EXPECT_EQ(integration.pendingNotificationTap()->serial, serial + 1);
}

// A conversation page as the composer wires it: sending and capturing flags, the images added to its
// composer and its toasts.
struct FakeConversationPage : QObject {
    bool sending = false;
    bool capturing = false;
    QList<bool> capturingChanges;
    QList<desktop::CaptureAttachment> images;
    QStringList toasts;

    desktop::ConversationCaptureTarget target()
    {
        desktop::ConversationCaptureTarget t;
        t.page = this;
        t.canCapture = [this] { return !sending && !capturing; };
        t.setCapturing = [this](bool on) {
            capturing = on;
            capturingChanges.append(on);
        };
        t.addImage = [this](const desktop::CaptureAttachment &image) { images.append(image); };
        t.showToast = [this](const QString &text) { toasts.append(text); };
        return t;
    }
    void registerWith(DesktopIntegration &integration)
    {
        integration.registerCaptureHandler(this, [this, &integration] {
            return integration.captureIntoConversation(target());
        });
    }
};

TEST_F(DesktopIntegrationTest, HotkeyCaptureGoesIntoTheOpenConversationWhenItIsFree)
{
    const std::vector<uint8_t> png{0x89, 'P', 'N', 'G'};
    host->answers["beginScreenCapture"] = [png](const channel::MethodCall &, std::unique_ptr<channel::MethodResult> r) {
        r->success(EncodableValue(png));
    };
    FakeConversationPage page;
    page.registerWith(integration);
    auto busy = std::make_shared<bool>(false);
    QStringList snacks;
    QObject frame;
    auto press = [&] {
        kestrin::fakes::waitForTask(integration.handleCaptureHotkey(&frame, busy, [&](const QString &t) { snacks.append(t); }));
    };

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    press();
    ASSERT_EQ(page.images.size(), 1);
    const QString name = page.images[0].name;
    ASSERT_TRUE(name.startsWith("screenshot-") && name.endsWith(".png")) << name.toStdString();
    const qint64 stamp = name.mid(11, name.size() - 15).toLongLong();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, QDateTime::currentMSecsSinceEpoch());
    EXPECT_EQ(page.images[0].bytes, QByteArray("\x89PNG", 4));
    EXPECT_EQ(page.images[0].size(), 4);
    EXPECT_EQ(host->count("writeClipboardPng"), 1);  // on the clipboard too
    EXPECT_EQ(page.capturingChanges, (QList<bool>{true, false}));
    EXPECT_TRUE(snacks.isEmpty());

    // While the page is sending the frame takes the clipboard path.
    page.sending = true;
    press();
    EXPECT_EQ(page.images.size(), 1);
    EXPECT_EQ(host->count("writeClipboardPng"), 2);
    EXPECT_EQ(snacks, QStringList{QStringLiteral("截图已复制到剪贴板，打开会话后可直接粘贴")});
    page.sending = false;

    // The host refuses: the page says so itself and frees its button.
    host->answers["beginScreenCapture"] = [](const channel::MethodCall &, std::unique_ptr<channel::MethodResult> r) {
        r->error("CAPTURE_BUSY", "A screenshot is already active");
    };
    press();
    EXPECT_EQ(page.toasts, QStringList{QStringLiteral("无法启动截图，请稍后重试")});
    EXPECT_FALSE(page.capturing);
    EXPECT_EQ(snacks.size(), 1);
    integration.unregisterCaptureHandler(&page);
}

TEST_F(DesktopIntegrationTest, ConversationCaptureOutcomes)
{
    // Cancelled in the overlay: nothing added, nothing said, the button free again.
    FakeConversationPage page;
    EXPECT_TRUE(kestrin::fakes::waitForTask(integration.captureIntoConversation(page.target())));
    EXPECT_TRUE(page.images.isEmpty());
    EXPECT_TRUE(page.toasts.isEmpty());
    EXPECT_FALSE(page.capturing);

    // A failing attachment step is reported as a failed screenshot.
    host->answers["beginScreenCapture"] = [](const channel::MethodCall &, std::unique_ptr<channel::MethodResult> r) {
        r->success(EncodableValue(std::vector<uint8_t>{1, 2}));
    };
    desktop::ConversationCaptureTarget failing = page.target();
    failing.addImage = [](const desktop::CaptureAttachment &) { throw std::runtime_error("too many files"); };
    EXPECT_TRUE(kestrin::fakes::waitForTask(integration.captureIntoConversation(failing)));
    EXPECT_EQ(page.toasts, QStringList{QStringLiteral("截图失败，请稍后重试")});
    EXPECT_FALSE(page.capturing);

    // Busy capturing: the page does not take it.
    page.capturing = true;
    EXPECT_FALSE(kestrin::fakes::waitForTask(integration.captureIntoConversation(page.target())));
    page.capturing = false;

    // The page closed while the overlay was open: nothing is touched.
    auto *closing = new FakeConversationPage;
    desktop::ConversationCaptureTarget target = closing->target();
    bool touched = false;
    target.setCapturing = [&touched](bool on) { touched = !on; };
    target.addImage = [&touched](const desktop::CaptureAttachment &) { touched = true; };
    host->answers["beginScreenCapture"] = [closing](const channel::MethodCall &, std::unique_ptr<channel::MethodResult> r) {
        delete closing;
        r->success(EncodableValue(std::vector<uint8_t>{1, 2}));
    };
    EXPECT_TRUE(kestrin::fakes::waitForTask(integration.captureIntoConversation(target)));
    EXPECT_FALSE(touched);
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
