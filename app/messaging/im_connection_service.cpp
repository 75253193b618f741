#include "app/messaging/im_connection_service.h"

#include "app/messaging/messaging_log.h"
#include "app/backend/api_exception.h"
#include "app/backend/app_errors.h"
#include "app/backend/session_store.h"
#include "app/messaging/im_address.h"
#include "app/messaging/im_sync_adapters.h"
#include "app/messaging/trimmed_text.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QSettings>
#include <QUuid>
#include <coroutine>

namespace kestrin::messaging {

namespace {

const char *kListenerKey = "oa-app";
const char *kDeviceIdKey = "oa_wk_device_id";
constexpr int kDeviceFlag = 2;
// The server's DISCONNECT reason when another login of the same account took the connection.
constexpr int kReasonConnectKick = 12;

QString orDash(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : QStringLiteral("-");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Sets the set-up flag for one run's set-up and clears it (telling the waiting runs) at its end.
class SyncRunGuard {
public:
    SyncRunGuard(ImConnectionService *service, bool &running, std::function<void()> done)
        : m_service(service), m_running(running), m_done(std::move(done))
    {
        m_running = true;
    }
    ~SyncRunGuard()
    {
        if (!m_service)
            return;
        m_running = false;
        m_done();
    }

private:
    QPointer<ImConnectionService> m_service;
    bool &m_running;
    std::function<void()> m_done;
};

}  // namespace

bool isRemote(const backend::ServerConnection &connection)
{
    return !connection.baseUrl.trimmed().isEmpty();
}

struct ImConnectionService::SessionSnapshot {
    std::optional<QString> userId;
    backend::ServerConnection connection;
};

ImConnectionService &ImConnectionService::instance()
{
    static auto *service = new ImConnectionService;
    return *service;
}

ImConnectionService::ImConnectionService(ImServiceSettings settings, QObject *parent)
    : QObject(parent),
      m_settings(std::move(settings)),
      m_reconnectBackoff(m_settings.reconnectIntervalMs, m_settings.reconnectBackoffMaxMs),
      m_bootstrapBackoff(m_settings.reconnectIntervalMs, m_settings.reconnectBackoffMaxMs)
{
    m_client.setTimings(m_settings.clientTimings);
    m_serverDisconnectBackoff.setSingleShot(true);
    connect(&m_serverDisconnectBackoff, &QTimer::timeout, this,
            [this] { reconnectAutomatically(QStringLiteral("server disconnect back-off")); });
    m_bootstrapRetryTimer.setSingleShot(true);
    connect(&m_bootstrapRetryTimer, &QTimer::timeout, this, [this] { retryBootstrap(); });
}

ImConnectionService::~ImConnectionService() = default;

bool ImConnectionService::isSessionReady() const
{
    return m_ready && m_uid && !m_uid->isEmpty() && m_socketAddress && !m_socketAddress->isEmpty();
}

WuKongImConnectionPhase ImConnectionService::connectionPhase() const
{
    if (!isSessionReady())
        return WuKongImConnectionPhase::idle;
    switch (m_connectionStatus) {
    case 1:
    case 3:
    case 6:
        return WuKongImConnectionPhase::connected;
    case 4:
        return WuKongImConnectionPhase::connecting;
    default:
        return WuKongImConnectionPhase::disconnected;
    }
}

QString ImConnectionService::deviceId() const
{
    QSettings preferences;
    QString id = preferences.value(QLatin1String(kDeviceIdKey)).toString();
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        preferences.setValue(QLatin1String(kDeviceIdKey), id);
    }
    return id;
}

namespace {

// Waits for the next end of a sync run and resumes on a later event-loop turn, once; never resumes
// when the service goes first. (QCoro's signal awaiter touches itself after resuming, which breaks
// when two ends are queued before the first is delivered.)
struct NextSyncRunEnd {
    ImConnectionService *service;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        QObject::connect(service, &ImConnectionService::syncRunFinished, service, [waiting] { waiting.resume(); },
                         static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept {}
};

}  // namespace

QCoro::Task<void> ImConnectionService::syncSession(backend::SessionStore &store)
{
    SessionSnapshot snapshot;
    if (store.user())
        snapshot.userId = store.user()->id;
    snapshot.connection = store.connection();
    cancelBootstrapRetry();
    co_await syncSnapshot(std::move(snapshot));
}

QCoro::Task<void> ImConnectionService::syncSnapshot(SessionSnapshot snapshot)
{
    const quint64 ticket = ++m_syncTicket;
    co_await runSyncSession(std::move(snapshot), ticket);
}

QCoro::Task<bool> ImConnectionService::waitForSetUpSlot(quint64 ticket)
{
    QPointer<ImConnectionService> self = this;
    while (self && m_setUpRunning)
        co_await NextSyncRunEnd{this};
    co_return self && ticket == m_syncTicket;
}

QCoro::Task<void> ImConnectionService::runSyncSession(SessionSnapshot snapshot, quint64 ticket)
{
    // Only one run touches the messaging client at a time, and a run that a newer one overtook
    // stops at its next step. The bootstrap request is outside that: a run still waiting for a
    // slow or unanswered bootstrap never holds back a newer session.
    if (!co_await waitForSetUpSlot(ticket))
        co_return;
    const backend::ServerConnection &connection = snapshot.connection;
    const QString baseUrl = connection.baseUrl.trimmed();
    const QString token = connection.token.trimmed();
    writeMessagingLine(QStringLiteral("syncSession start: user=") + orDash(snapshot.userId) + QStringLiteral(" remote=") +
              boolText(isRemote(connection)) + QStringLiteral(" baseUrl=") + baseUrl + QStringLiteral(" token=") +
              boolText(!token.isEmpty()));
    if (!snapshot.userId || baseUrl.isEmpty() || token.isEmpty()) {
        disconnectIm(true);
        co_return;
    }
    const QString userId = *snapshot.userId;
    const QString key = userId + QLatin1Char('|') + backend::sessionScopeKey(connection) + QLatin1Char('|') +
                        QString::number(kDeviceFlag);
    if (m_sessionKey == key && isSessionReady()) {
        writeMessagingLine(QStringLiteral("syncSession reuse ready session for uid=") + userId);
        startReconnectWatchdog();
        if (!automaticReconnectHeld())
            startConnect();
        co_return;
    }
    if (m_sessionKey && *m_sessionKey != key)
        disconnectIm(true);

    const QString tenant = connection.tenantId.trimmed();
    backend::ApiClientPtr client =
        backend::newApiClient(connection.baseUrl, token.isEmpty() ? std::nullopt : std::optional(connection.token),
                              tenant.isEmpty() ? std::nullopt : std::optional(connection.tenantId));
    QPointer<ImConnectionService> self = this;
    backend::Json response;
    try {
        response = co_await backend::getJson(*client, QStringLiteral("/im/bootstrap"));
    } catch (...) {
        if (!self || ticket != m_syncTicket)
            co_return;
        scheduleBootstrapRetry(snapshot);
        throw;
    }
    if (!self || ticket != m_syncTicket)
        co_return;
    cancelBootstrapRetry();
    const backend::Json data = backend::asStringKeyedMap(backend::jsonAt(response, "data"));
    const backend::Json &uidValue = backend::jsonAt(data, "uid");
    const QString uid = uidValue.is_null() ? userId : trimmedText(uidValue);
    const QString imToken = trimmedText(backend::jsonAt(data, "token"));
    const std::optional<ChosenImAddress> chosen = chooseImAddress(data);
    QString address;
    if (chosen)
        address = chosen->endpoint.kind == im::ImEndpoint::Kind::tcp
                      ? normalizeImAddress(chosen->raw).value_or(chosen->endpoint.text())
                      : chosen->endpoint.text();
    if (uid.isEmpty() || imToken.isEmpty() || !chosen) {
        writeMessagingLine(QStringLiteral("syncSession invalid bootstrap data: uid=") + uid + QStringLiteral(" token=") +
                  boolText(!imToken.isEmpty()) + QStringLiteral(" addr=") + (address.isEmpty() ? QStringLiteral("-") : address));
        throw backend::ApiException(QStringLiteral("IM 启动信息不完整，无法建立 WuKongIM 连接"));
    }

    im::WkClientOptions options;
    options.uid = uid;
    options.token = imToken;
    options.endpoint = chosen->endpoint;
    options.deviceFlag = kDeviceFlag;
    options.deviceId = deviceId();
    options.databaseFolder = m_settings.databaseFolder;
    if (!co_await waitForSetUpSlot(ticket))
        co_return;
    bool ready = false;
    {
        SyncRunGuard guard(this, m_setUpRunning, [this] { Q_EMIT syncRunFinished(); });
        ready = co_await m_client.setup(options);
    }
    if (!self || ticket != m_syncTicket)
        co_return;
    if (!ready) {
        writeMessagingLine(QStringLiteral("syncSession setup failed for uid=") + uid + QStringLiteral(" addr=") + address);
        throw backend::ApiException(QStringLiteral("WuKongIM SDK 初始化失败"));
    }

    m_imApiClient = client;
    releaseReconnectHold();
    registerImListeners();
    m_sessionKey = key;
    m_uid = uid;
    m_socketAddress = address;
    m_ready = true;
    m_persistentCacheEnabled = true;
    writeMessagingLine(QStringLiteral("syncSession setup ok: uid=") + uid + QStringLiteral(" addr=") + address +
              QStringLiteral(" deviceFlag=") + QString::number(kDeviceFlag));
    startReconnectWatchdog();
    runImCacheMaintenanceIfEnabled(uid);
    connectIm();
}

void ImConnectionService::registerImListeners()
{
    if (m_listenersRegistered)
        return;
    m_listenersRegistered = true;
    const QString key = QLatin1String(kListenerKey);
    m_client.addConnectionStatusListener(key, [this](int status, std::optional<int> reason,
                                                     std::optional<im::WkConnectionInfo> info) {
        m_connectionStatus = status;
        writeMessagingLine(QStringLiteral("connection status changed: status=") + QString::number(status) +
                  QStringLiteral(" reason=") + (reason ? QString::number(*reason) : QStringLiteral("-")) +
                  QStringLiteral(" node=") + (info ? QString::number(info->nodeId) : QStringLiteral("-")) +
                  QStringLiteral(" uid=") + orDash(m_uid));
        onConnectionStatus(status, reason);
        Q_EMIT changed();
        WuKongImEvent event;
        event.kind = WuKongImEventKind::connection;
        event.status = status;
        event.reason = reason;
        publishEvent(event);
    });
    m_client.addNewMessageListener(key, [this](const QList<im::WkMessage> &messages) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (const im::WkMessage &message : messages) {
            writeMessagingLine(QStringLiteral("new msg: channel=") + message.channelId + QStringLiteral(" type=") +
                      QString::number(message.channelType) + QStringLiteral(" from=") + message.fromUid +
                      QStringLiteral(" seq=") + QString::number(message.messageSeq));
            publishEvent({WuKongImEventKind::received, toWuKongImMessage(message, userId(), now), {}, {}});
        }
    });
    m_client.addRefreshedMessageListener(key, [this](const im::WkMessage &message) {
        writeMessagingLine(QStringLiteral("msg refreshed: channel=") + message.channelId + QStringLiteral(" type=") +
                  QString::number(message.channelType) + QStringLiteral(" from=") + message.fromUid +
                  QStringLiteral(" seq=") + QString::number(message.messageSeq));
        publishEvent({WuKongImEventKind::refreshed,
                      toWuKongImMessage(message, userId(), QDateTime::currentMSecsSinceEpoch()), {}, {}});
    });
    m_client.setConversationSyncCallback(
        [this](QString lastMsgSeqs, int, qint64 version) -> QCoro::Task<std::optional<im::ConversationSyncResult>> {
            co_return co_await syncConversationsFromServer(m_imApiClient, userId(), lastMsgSeqs, version);
        });
    m_client.setChannelSyncCallback([this](QString channelId, int channelType, qint64 startSeq, qint64 endSeq,
                                           int limit, int direction) {
        return syncChannelFromServer(m_imApiClient, channelId, channelType, startSeq, endSeq, limit, direction);
    });
}

void ImConnectionService::onConnectionStatus(int status, std::optional<int> reason)
{
    if (status == im::wk_status::connected)
        m_connectedFor.start();
    else if (status == im::wk_status::kicked)
        holdAfterServerDisconnect(reason);
}

void ImConnectionService::holdAfterServerDisconnect(std::optional<int> reason)
{
    if (reason == kReasonConnectKick) {
        // Reconnecting would take the connection back from the other login, which would do the same.
        m_takenOver = true;
        m_serverDisconnectBackoff.stop();
        writeMessagingLine(QStringLiteral("messaging session taken over by another login: uid=") + userId() +
                           QStringLiteral("; no automatic reconnect until the session changes"));
        return;
    }
    // A connection that stayed up longer than the longest wait starts the back-off afresh.
    if (m_connectedFor.isValid() && m_connectedFor.elapsed() >= m_reconnectBackoff.ceilingMs())
        m_reconnectBackoff.reset();
    m_connectedFor.invalidate();
    const int delay = m_reconnectBackoff.nextDelayMs();
    writeMessagingLine(QStringLiteral("reconnect after server disconnect in ") + QString::number(delay) +
                       QStringLiteral(" ms: uid=") + userId());
    m_serverDisconnectBackoff.start(delay);
}

void ImConnectionService::releaseReconnectHold()
{
    m_takenOver = false;
    m_serverDisconnectBackoff.stop();
    m_reconnectBackoff.reset();
    m_connectedFor.invalidate();
}

void ImConnectionService::scheduleBootstrapRetry(const SessionSnapshot &snapshot)
{
    m_bootstrapRetrySnapshot = std::make_unique<SessionSnapshot>(snapshot);
    const int delay = m_bootstrapBackoff.nextDelayMs();
    writeMessagingLine(QStringLiteral("bootstrap failed; retry in ") + QString::number(delay) + QStringLiteral(" ms"));
    m_bootstrapRetryTimer.start(delay);
}

void ImConnectionService::cancelBootstrapRetry()
{
    m_bootstrapRetryTimer.stop();
    m_bootstrapRetrySnapshot.reset();
    m_bootstrapBackoff.reset();
}

QCoro::Task<void> ImConnectionService::retryBootstrap()
{
    if (!m_bootstrapRetrySnapshot)
        co_return;
    SessionSnapshot snapshot = std::move(*m_bootstrapRetrySnapshot);
    m_bootstrapRetrySnapshot.reset();
    writeMessagingLine(QStringLiteral("bootstrap retry: user=") + orDash(snapshot.userId));
    try {
        co_await syncSnapshot(std::move(snapshot));
    } catch (...) {
        // A failed request has scheduled the next try already.
        writeMessagingLine(QStringLiteral("bootstrap retry failed: ") + backend::errorTextForm(std::current_exception()));
    }
}

void ImConnectionService::startReconnectWatchdog()
{
    if (m_reconnectTimer)
        return;
    m_reconnectTimer = new QTimer(this);
    connect(m_reconnectTimer, &QTimer::timeout, this, &ImConnectionService::reconnectWatchdog);
    m_reconnectTimer->start(m_settings.reconnectIntervalMs);
}

void ImConnectionService::reconnectWatchdog()
{
    reconnectAutomatically(QStringLiteral("desktop reconnect watchdog"));
}

void ImConnectionService::reconnectAutomatically(const QString &why)
{
    if (!isSessionReady() || connectionPhase() != WuKongImConnectionPhase::disconnected || m_takenOver)
        return;
    if (m_serverDisconnectBackoff.isActive())
        return;
    writeMessagingLine(why + QStringLiteral(": status=") + QString::number(m_connectionStatus) +
              QStringLiteral(" uid=") + userId());
    m_client.connectToServer();
}

void ImConnectionService::connectIm()
{
    if (!isSessionReady())
        return;
    releaseReconnectHold();
    startConnect();
}

void ImConnectionService::startConnect()
{
    if (!isSessionReady())
        return;
    writeMessagingLine(QStringLiteral("connect start: uid=") + userId() + QStringLiteral(" addr=") + socketAddress());
    m_client.connectToServer();
}

void ImConnectionService::disconnectIm(bool logout)
{
    writeMessagingLine(QStringLiteral("disconnect: logout=") + boolText(logout) + QStringLiteral(" uid=") + orDash(m_uid));
    m_client.disconnectFromServer(logout);
    if (!logout)
        return;
    cancelBootstrapRetry();
    releaseReconnectHold();
    if (m_reconnectTimer) {
        m_reconnectTimer->stop();
        m_reconnectTimer->deleteLater();
        m_reconnectTimer = nullptr;
    }
    m_sessionKey.reset();
    m_uid.reset();
    m_socketAddress.reset();
    m_imApiClient.reset();
    m_ready = false;
    m_persistentCacheEnabled = true;
    m_connectionStatus = 0;
    Q_EMIT changed();
}

void ImConnectionService::handleAppLifecycleChange(Qt::ApplicationState state)
{
    if (!isSessionReady())
        return;
    if (state == Qt::ApplicationActive) {
        if (!automaticReconnectHeld())
            startConnect();
    }
    else if (state == Qt::ApplicationSuspended)
        m_client.disconnectFromServer(false);
}

void ImConnectionService::disablePersistentCache(const QString &reason)
{
    if (!m_persistentCacheEnabled)
        return;
    m_persistentCacheEnabled = false;
    writeMessagingLine(QStringLiteral("persistent cache disabled for current session; remote fallback enabled: ") + reason);
    Q_EMIT changed();
}

void ImConnectionService::runImCacheMaintenanceIfEnabled(const QString &uid)
{
    if (isPersistentCacheActive())
        maintainPersistentCache(*this, uid);
}

void ImConnectionService::publishEvent(const WuKongImEvent &event)
{
    Q_EMIT imEvent(event);
}

}  // namespace kestrin::messaging
