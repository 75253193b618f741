#include "host/platform/desktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace kestrin::host::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The action a server invokes when the notification itself is clicked.
const QString kDefaultAction = QStringLiteral("default");

} // namespace

FreedesktopNotifier::FreedesktopNotifier(BusConnector connectToBus, QObject *parent)
    : DesktopNotifier(parent), m_connectToBus(std::move(connectToBus))
{
}

FreedesktopNotifier::~FreedesktopNotifier() = default;

QDBusConnection &FreedesktopNotifier::connection() const
{
    if (m_connection)
        return *m_connection;
    m_connection.emplace(m_connectToBus());
    if (m_connection->isConnected()) {
        auto *self = const_cast<FreedesktopNotifier *>(this);
        m_connection->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), self,
                              SLOT(onActionInvoked(uint, QString)));
        m_connection->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), self,
                              SLOT(onNotificationClosed(uint, uint)));
    }
    return *m_connection;
}

bool FreedesktopNotifier::canNotify() const
{
    return connection().isConnected();
}

void FreedesktopNotifier::show(const QString &title, const QString &body, Done done)
{
    if (!connection().isConnected()) {
        QMetaObject::invokeMethod(this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
        return;
    }
    const quint64 generation = m_generation;
    if (m_capabilitiesKnown) {
        notify(title, body, generation, std::move(done));
        return;
    }
    // Whether the server reads markup decides how the body is sent: the body is someone else's text.
    const QDBusMessage request =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto *watcher = new QDBusPendingCallWatcher(connection().asyncCall(request), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, body, generation, done = std::move(done)](QDBusPendingCallWatcher *call) mutable {
                call->deleteLater();
                const QDBusPendingReply<QStringList> reply = *call;
                if (reply.isError()) {
                    done(false);
                    return;
                }
                m_capabilitiesKnown = true;
                m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
                notify(title, body, generation, std::move(done));
            });
}

void FreedesktopNotifier::notify(const QString &title, const QString &body, quint64 generation, Done done)
{
    QDBusMessage request = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    request << QStringLiteral("Kestrin") << m_shownId << QString() << title
            << (m_bodyMarkup ? body.toHtmlEscaped() : body)
            << QStringList{kDefaultAction, QStringLiteral("打开Kestrin")} << hints << int(kTimeoutMs);
    auto *watcher = new QDBusPendingCallWatcher(connection().asyncCall(request), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation, done = std::move(done)](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                const QDBusPendingReply<uint> reply = *call;
                if (reply.isError()) {
                    done(false);
                    return;
                }
                if (generation != m_generation)
                    close(reply.value()); // withdrawn while the request was on its way
                else
                    m_shownId = reply.value();
                done(true);
            });
}

void FreedesktopNotifier::withdraw()
{
    ++m_generation;
    const uint id = m_shownId;
    m_shownId = 0;
    if (id != 0)
        close(id);
}

void FreedesktopNotifier::close(uint id)
{
    QDBusMessage request =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    request << id;
    connection().call(request, QDBus::NoBlock);
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString &actionKey)
{
    if (id == 0 || id != m_shownId || actionKey != kDefaultAction)
        return;
    m_shownId = 0;
    Q_EMIT clicked();
}

void FreedesktopNotifier::onNotificationClosed(uint id, uint)
{
    // Servers may send the click just before the close; the click has been handled by then.
    if (id != 0 && id == m_shownId)
        m_shownId = 0;
}

std::unique_ptr<DesktopNotifier> createDesktopNotifier()
{
    return std::make_unique<FreedesktopNotifier>([] { return QDBusConnection::sessionBus(); });
}

} // namespace kestrin::host::platform
