// Desktop notifications against a fake notification service on a private D-Bus session bus.
#include "host/platform/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using kestrin::host::platform::FreedesktopNotifier;

namespace {

// Runs the real FreedesktopNotifier against a recording server on a D-Bus daemon started for each
// test, so the desktop's own session bus is not touched. Server and notifier use separate
// connections, and requests, replies and signals cross the bus as they would in use. A test shows
// something, inspects what the server recorded, then has the server emit signals for chosen ids
// and checks which of them count as clicks. Everything arrives through the event loop, so checks
// wait for a result, or pause to rule one out.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The freedesktop notification service as far as the host uses it; records what it was sent.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One Notify request as received; Notify leaves out the icon and the hints. A replacesId of 0
    // asks for a new notification.
    struct Notification {
        QString appName;
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
        int timeout;
    };

    explicit FakeNotificationServer(QDBusConnection connection) : m_connection(std::move(connection)) {}

    std::vector<Notification> notifications;
    std::vector<uint> closed;
    // Without "body-markup" the body is expected unescaped. The markup test adds it before showing
    // anything.
    QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body")};

    // Sends the signal on the server's own connection, so it comes from the owner of the service
    // name. The id is not checked against the recorded notifications, which lets tests send clicks
    // for foreign or closed ones.
    void emitSignal(const QString &name, const QVariantList &arguments)
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, name);
        signal.setArguments(arguments);
        m_connection.send(signal);
    }

public Q_SLOTS:
    // The slots are exported under their C++ names, so these must match the method names of the
    // D-Bus interface exactly.
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &appName, uint replacesId, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int timeout)
    {
        notifications.push_back({appName, replacesId, summary, body, actions, timeout});
        // A replacement keeps its id. A new notification gets the number recorded so far plus 100:
        // the first is 101, and a second that replaces nothing is 102. The tests rely on these
        // numbers.
        return replacesId != 0 ? replacesId : uint(notifications.size() + 100);
    }
    void CloseNotification(uint id) { closed.push_back(id); }

private:
    QDBusConnection m_connection;
};

class DesktopNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        ASSERT_FALSE(daemon.isEmpty()) << "dbus-daemon is needed (scripts/setup installs it)";
        // With --nofork the daemon remains our child process, so TearDown can end it. It prints
        // its address to standard output, where it is read below.
        bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(bus.waitForStarted());
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return bus.canReadLine(); }, 5000) || bus.waitForReadyRead(kestrin::testing::kWaitCeilingMs));
        address = QString::fromUtf8(bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());

        // Connections are looked up by name, so server and client need different names to get one
        // each.
        serverConnection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "notify-server"));
        ASSERT_TRUE(serverConnection->isConnected());
        server = std::make_unique<FakeNotificationServer>(*serverConnection);
        ASSERT_TRUE(serverConnection->registerObject(kPath, server.get(), QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serverConnection->registerService(kService));

        // The notifier is given a way to connect and not a connection, so the tests can count how
        // often and see when it does so.
        notifier = std::make_unique<FreedesktopNotifier>([this] {
            ++busConnections;
            return QDBusConnection::connectToBus(address, "notify-client");
        });
    }

    // Objects go before the connections they use, and the daemon last. Disconnecting also frees
    // the connection names; otherwise the next test would get the old connection back instead of
    // one to its own bus.
    void TearDown() override
    {
        notifier.reset();
        QDBusConnection::disconnectFromBus("notify-client");
        server.reset();
        serverConnection.reset();
        QDBusConnection::disconnectFromBus("notify-server");
        bus.terminate();
        bus.waitForFinished(3000);
    }

    // Returns what the notifier reported. No answer within 5 seconds also gives false, but fails
    // the test as well.
    bool show(const QString &title, const QString &body)
    {
        std::optional<bool> shown;
        notifier->show(title, body, [&](bool s) { shown = s; });
        EXPECT_FALSE(shown.has_value()); // answered later, never inside show
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return shown.has_value(); }, 5000));
        return shown.value_or(false);
    }

    QProcess bus;
    QString address;
    int busConnections = 0;
    std::unique_ptr<QDBusConnection> serverConnection;
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<FreedesktopNotifier> notifier;
};

} // namespace

TEST_F(DesktopNotifierTest, ShowsReplacesAndReportsAClickOnTheShownOne)
{
    QSignalSpy clicks(notifier.get(), &FreedesktopNotifier::clicked);
    ASSERT_TRUE(show(QStringLiteral("Kestrin新消息"), QStringLiteral("张三: <b>你好</b> & 再见")));
    ASSERT_EQ(server->notifications.size(), 1u);
    const auto &first = server->notifications[0];
    EXPECT_EQ(first.appName, QStringLiteral("Kestrin"));
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.summary, QStringLiteral("Kestrin新消息"));
    // Without markup support the body goes as it is.
    EXPECT_EQ(first.body, QStringLiteral("张三: <b>你好</b> & 再见"));
    // "default" is the action a server invokes when the notification itself is clicked, so without
    // it no click would be reported.
    EXPECT_TRUE(first.actions.contains(QStringLiteral("default")));
    EXPECT_EQ(first.timeout, 5000);

    // The next one replaces it: one notification at a time.
    ASSERT_TRUE(show(QStringLiteral("t"), QStringLiteral("second")));
    // The id the server gave to the first notification: one recorded, plus 100.
    EXPECT_EQ(server->notifications[1].replacesId, 101u);

    // A click on another program's notification, or another action, is not ours.
    server->emitSignal(QStringLiteral("ActionInvoked"), {uint(7), QStringLiteral("default")});
    server->emitSignal(QStringLiteral("ActionInvoked"), {uint(101), QStringLiteral("reply")});
    server->emitSignal(QStringLiteral("ActionInvoked"), {uint(101), QStringLiteral("default")});
    ASSERT_TRUE(clicks.wait(kestrin::testing::kWaitCeilingMs));
    // Signals from one sender arrive in order, so the two foreign ones were handled before the
    // real click. The pause catches a click reported twice.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(clicks.count(), 1);

    // Clicked once; the server's later events for it change nothing.
    server->emitSignal(QStringLiteral("ActionInvoked"), {uint(101), QStringLiteral("default")});
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (clicks.count()) == (1); }));
    // The count is 1 already, so the wait above returns at once; this pause is what would reveal a
    // second click.
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(DesktopNotifierTest, ConnectsToTheBusOnFirstUseOnly)
{
    // Made at start-up, where the bus must not delay the first window.
    EXPECT_EQ(busConnections, 0);
    notifier->withdraw();  // nothing shown: nothing to close
    // Withdrawing with nothing shown must not open a connection just to find that out.
    EXPECT_EQ(busConnections, 0);
    EXPECT_TRUE(notifier->canNotify());
    ASSERT_TRUE(show(QStringLiteral("t"), QStringLiteral("body")));
    ASSERT_TRUE(show(QStringLiteral("t"), QStringLiteral("again")));
    // The check and both notifications share a single connection.
    EXPECT_EQ(busConnections, 1);
    EXPECT_EQ(server->notifications.size(), 2u);
}

TEST_F(DesktopNotifierTest, AWithdrawnOrClosedNotificationCannotBeClicked)
{
    QSignalSpy clicks(notifier.get(), &FreedesktopNotifier::clicked);
    ASSERT_TRUE(show(QStringLiteral("t"), QStringLiteral("body")));
    notifier->withdraw();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server->closed.size() == 1; }, 5000));
    EXPECT_EQ(server->closed[0], 101u);
    server->emitSignal(QStringLiteral("ActionInvoked"), {uint(101), QStringLiteral("default")});
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(clicks.count(), 0);

    // Closed by the server (expired or dismissed): a new notification starts fresh.
    ASSERT_TRUE(show(QStringLiteral("t"), QStringLiteral("again")));
    // Zero and not 101: a withdrawn notification is forgotten, so the next one does not try to
    // replace it.
    EXPECT_EQ(server->notifications.back().replacesId, 0u);
    // The second notification recorded, as a new one: 2 plus 100.
    const uint id = 102;
    server->emitSignal(QStringLiteral("NotificationClosed"), {id, uint(1)});
    QTest::qWait(200);  // the close is handled on its own before the click comes
    server->emitSignal(QStringLiteral("ActionInvoked"), {id, QStringLiteral("default")});
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(clicks.count(), 0);
}

// The withdrawal comes before the server's reply, so the id to close is not known yet. The
// notifier has to remember it and close the notification once the reply brings the id. The caller
// is still told that it was shown.
TEST_F(DesktopNotifierTest, WithdrawWhileTheRequestIsUnderwayClosesItOnArrival)
{
    std::optional<bool> shown;
    notifier->show(QStringLiteral("t"), QStringLiteral("body"), [&](bool s) { shown = s; });
    notifier->withdraw();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return shown.has_value() && server->closed.size() == 1; }, 5000));
    EXPECT_TRUE(*shown);
    EXPECT_EQ(server->closed[0], 101u);
}

TEST_F(DesktopNotifierTest, MarkupServersGetAnEscapedBody)
{
    server->capabilities << QStringLiteral("body-markup");
    ASSERT_TRUE(show(QStringLiteral("a <b>"), QStringLiteral("<a href=\"x\">点</a> & 1")));
    // A server with markup would read the tags as formatting, so the special characters are
    // escaped and appear as typed. The summary is plain text and goes out unchanged.
    EXPECT_EQ(server->notifications[0].body, QStringLiteral("&lt;a href=&quot;x&quot;&gt;点&lt;/a&gt; &amp; 1"));
    EXPECT_EQ(server->notifications[0].summary, QStringLiteral("a <b>"));
}

TEST_F(DesktopNotifierTest, NoServiceMeansNotShown)
{
    // The bus still runs, but nobody owns the service name, so the request fails and the answer is
    // false.
    serverConnection->unregisterService(kService);
    EXPECT_FALSE(show(QStringLiteral("t"), QStringLiteral("body")));

    // Here the bus itself cannot be reached. The callback must still be called, or the caller
    // would wait for good.
    FreedesktopNotifier disconnected(
        [] { return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "nowhere"); });
    std::optional<bool> shown;
    disconnected.show(QStringLiteral("t"), QStringLiteral("b"), [&](bool s) { shown = s; });
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return shown.has_value(); }, 5000));
    EXPECT_FALSE(*shown);
    QDBusConnection::disconnectFromBus("nowhere");
}

#include "desktop_notifier_test.moc"
