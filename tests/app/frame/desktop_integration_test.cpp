// The application's side of the desktop channel against a host that answers, refuses or is absent.
#include "frame_test_support.h"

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
    void settle() { QTest::qWait(20); }

    channel::Engine engine{channel::EngineProject{}};
    std::unique_ptr<FakeDesktopHost> host = std::make_unique<FakeDesktopHost>(engine);
    DesktopIntegration &integration = DesktopIntegration::instance();
};

TEST_F(DesktopIntegrationTest, WithoutHostNothingIsSentAndInitializeIsTriedAgain)
{
    host.reset();  // no handler on the host side
    EXPECT_FALSE(QCoro::waitFor(integration.initializeDesktopChannel()));
    EXPECT_FALSE(integration.isInitialized());
    QCoro::waitFor(integration.showNotification(QStringLiteral("hi"), QStringLiteral("c1"), 1));
    EXPECT_FALSE(integration.lastNotification().has_value());

    host = std::make_unique<FakeDesktopHost>(engine);
    QCoro::waitFor(integration.setUnreadCount(3));
    EXPECT_EQ(host->count("initialize"), 1);
    EXPECT_EQ(host->unreadCounts(), (std::vector<int64_t>{3}));
    QCoro::waitFor(integration.setUnreadCount(4));
    EXPECT_EQ(host->count("initialize"), 1);  // cached once true
}

TEST_F(DesktopIntegrationTest, InitializeAnsweredWithoutTrueOrWithErrorYieldsFalse)
{
    hostAnswers("initialize", EncodableValue());
    EXPECT_FALSE(QCoro::waitFor(integration.initializeDesktopChannel()));
    hostFails("initialize");
    EXPECT_FALSE(QCoro::waitFor(integration.initializeDesktopChannel()));
    QCoro::waitFor(integration.setUnreadCount(2));
    EXPECT_EQ(host->count("setUnreadCount"), 0);
    host->answers.erase("initialize");
    EXPECT_TRUE(QCoro::waitFor(integration.initializeDesktopChannel()));
}

TEST_F(DesktopIntegrationTest, NegativeUnreadCountIsSentAsZeroAndHostErrorsAreIgnored)
{
    QCoro::waitFor(integration.setUnreadCount(-5));
    EXPECT_EQ(host->unreadCounts(), (std::vector<int64_t>{0}));
    hostFails("setUnreadCount");
    QCoro::waitFor(integration.setUnreadCount(1));  // completes without throwing
    EXPECT_EQ(host->count("setUnreadCount"), 2);
}

TEST_F(DesktopIntegrationTest, NotificationTextsAreCompacted)
{
    const QString longBody = QStringLiteral("第一行\n\n  第二行\t") + QString(100, QChar('x'));
    QCoro::waitFor(integration.showNotification(longBody, QStringLiteral("  c1 "), 1));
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
    };
    for (const Case &c : cases)
        EXPECT_EQ(desktop::compactNotificationText(c.text, c.limit), c.expected) << c.text.toStdString();
}

TEST_F(DesktopIntegrationTest, ClicksTurnTheLatestShownNotificationIntoOneRequest)
{
    QSignalSpy taps(&integration, &DesktopIntegration::pendingNotificationTapChanged);
    QCoro::waitFor(integration.showNotification(QStringLiteral("one"), QStringLiteral("c1"), 1));
    QCoro::waitFor(integration.showNotification(QStringLiteral("two"), QStringLiteral("c2"), 2));
    host->callApp("notificationClicked");
    ASSERT_TRUE(QTest::qWaitFor([&] { return taps.size() == 1; }, 2000));
    const auto request = integration.pendingNotificationTap();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->channelId, "c2");
    EXPECT_EQ(request->channelType, 2);
    const qint64 serial = request->serial;

    host->callApp("notificationClicked");
    settle();
    EXPECT_EQ(taps.size(), 1);

    QCoro::waitFor(integration.showNotification(QStringLiteral("three"), QStringLiteral("c3"), 1));
    host->callApp("notificationClicked");
    ASSERT_TRUE(QTest::qWaitFor([&] { return taps.size() == 2; }, 2000));
    EXPECT_EQ(integration.pendingNotificationTap()->serial, serial + 1);
}

TEST_F(DesktopIntegrationTest, NotificationsTheHostCannotClickProduceNoRequest)
{
    QSignalSpy taps(&integration, &DesktopIntegration::pendingNotificationTapChanged);
    // Not shown by the host: forgotten.
    hostAnswers("showNotification", EncodableValue(false));
    QCoro::waitFor(integration.showNotification(QStringLiteral("a"), QStringLiteral("c1"), 1));
    EXPECT_FALSE(integration.lastNotification().has_value());
    host->callApp("notificationClicked");
    // A host error keeps the target; a channel type of 0 or an empty id never makes a request.
    hostFails("showNotification");
    QCoro::waitFor(integration.showNotification(QStringLiteral("b"), QStringLiteral("c1"), 0));
    EXPECT_TRUE(integration.lastNotification().has_value());
    host->callApp("notificationClicked");
    host->answers.erase("showNotification");
    QCoro::waitFor(integration.showNotification(QStringLiteral("c"), QStringLiteral("   "), 1));
    host->callApp("notificationClicked");
    settle();
    EXPECT_EQ(taps.size(), 0);
}

TEST_F(DesktopIntegrationTest, HotkeyLabelFollowsTheHostAnswer)
{
    QSignalSpy labels(&integration, &DesktopIntegration::captureHotkeyLabelChanged);
    const QString start = integration.captureHotkeyLabel();

    hostAnswers("configureScreenCaptureHotkey", EncodableValue(std::string("  ")));
    EXPECT_FALSE(QCoro::waitFor(integration.configureScreenCaptureHotkey()).has_value());
    EXPECT_EQ(integration.captureHotkeyLabel(), start);

    hostAnswers("configureScreenCaptureHotkey", EncodableValue(std::string("Alt+Q")));
    EXPECT_EQ(QCoro::waitFor(integration.configureScreenCaptureHotkey()), QStringLiteral("Alt+Q"));
    EXPECT_EQ(QCoro::waitFor(integration.configureScreenCaptureHotkey()), QStringLiteral("Alt+Q"));
    EXPECT_EQ(labels.size(), start == "Alt+Q" ? 0 : 1);
    EXPECT_EQ(integration.captureHotkeyLabel(), "Alt+Q");

    hostFails("configureScreenCaptureHotkey");
    EXPECT_FALSE(QCoro::waitFor(integration.configureScreenCaptureHotkey()).has_value());
    hostAnswers("configureScreenCaptureHotkey", EncodableValue(std::string("Alt+A")));
    EXPECT_EQ(QCoro::waitFor(integration.configureScreenCaptureHotkey()), QStringLiteral("Alt+A"));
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
    QCoro::waitFor(integration.handleCaptureHotkey(&frame, busy, [&](const QString &t) { shown.append(t); }));
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(host->count("beginScreenCapture"), 0);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(*busy);

    integration.unregisterCaptureHandler(&page);
    EXPECT_FALSE(integration.hasCaptureHandler());
    // No page: the capture goes to the clipboard; a cancelled overlay shows nothing.
    QCoro::waitFor(integration.handleCaptureHotkey(&frame, busy, [&](const QString &t) { shown.append(t); }));
    EXPECT_EQ(host->count("beginScreenCapture"), 1);
    EXPECT_EQ(host->count("writeClipboardPng"), 0);
    EXPECT_TRUE(shown.isEmpty());

    // A press while busy is dropped.
    *busy = true;
    QCoro::waitFor(integration.handleCaptureHotkey(&frame, busy, [&](const QString &t) { shown.append(t); }));
    EXPECT_EQ(host->count("beginScreenCapture"), 1);
}

TEST_F(DesktopIntegrationTest, ClipboardWriteOfNothingSendsNothing)
{
    EXPECT_FALSE(QCoro::waitFor(integration.writeClipboardPng(QByteArray())));
    EXPECT_EQ(host->count("writeClipboardPng"), 0);
    EXPECT_TRUE(QCoro::waitFor(integration.writeClipboardPng(QByteArray("png"))));
    hostAnswers("writeClipboardPng", EncodableValue());
    EXPECT_FALSE(QCoro::waitFor(integration.writeClipboardPng(QByteArray("png"))));
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
