#pragma once
// The process-wide messaging service: turns the signed-in session into a messaging session
// (GET /im/bootstrap), sets up and connects the messaging client, keeps the session's IM API
// client for the client's sync callbacks, starts the daily store maintenance, reconnects through
// a watchdog, and publishes connection and message events.

#include "app/backend/api_client.h"
#include "app/messaging/cache_maintenance.h"
#include "app/messaging/im/reconnect_backoff.h"
#include "app/messaging/im/wk_client.h"
#include "app/messaging/im_event.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace kestrin::backend {
class SessionStore;
struct ServerConnection;
}  // namespace kestrin::backend

namespace kestrin::messaging {

// True when the trimmed base URL is not empty.
bool isRemote(const backend::ServerConnection &connection);

// What a service instance is set up with; the process-wide one takes the defaults.
struct ImServiceSettings {
    QString databaseFolder;  // where the per-user message databases live
    int reconnectIntervalMs = 15000;  // the watchdog's period and the first back-off wait
    int reconnectBackoffMaxMs = 300000;
    int channelSyncTimeoutMs = 20000;
    im::WkClientTimings clientTimings;
    CacheMaintenanceSettings maintenance;
};

class ImConnectionService : public QObject {
    Q_OBJECT
public:
    // Created on first use, never destroyed.
    static ImConnectionService &instance();

    explicit ImConnectionService(ImServiceSettings settings = {}, QObject *parent = nullptr);
    ~ImConnectionService() override;

    // The databases folder of the application start; set before the first session.
    void setDatabaseFolder(const QString &folder) { m_settings.databaseFolder = folder; }
    const ImServiceSettings &settings() const { return m_settings; }

    // Brings the messaging session in line with the store's user and connection (read when called).
    // Runs one at a time in call order; a run still waiting when a newer one is asked for is
    // skipped. Fails with ApiException for an incomplete bootstrap or a failed client set-up;
    // errors of the bootstrap request pass through, and the bootstrap is tried again with back-off
    // until it succeeds or the session changes.
    QCoro::Task<void> syncSession(backend::SessionStore &store);
    void disconnectIm(bool logout = false);
    // Connects now, also while automatic reconnects are held (the user asked for it).
    void connectIm();
    // Resumed (the application active again) connects unless reconnects are held; suspended
    // disconnects without logout.
    void handleAppLifecycleChange(Qt::ApplicationState state);
    // True after the server's DISCONNECT: while its back-off runs, and after another login of the
    // same account took over, until the session changes or connectIm is called.
    bool automaticReconnectHeld() const { return m_takenOver || m_serverDisconnectBackoff.isActive(); }

    bool isSessionReady() const;
    WuKongImConnectionPhase connectionPhase() const;
    bool isPersistentCacheActive() const { return m_persistentCacheEnabled; }
    void disablePersistentCache(const QString &reason);
    void runImCacheMaintenanceIfEnabled(const QString &uid);

    // "<user id>|<connection key>|2", empty while no session is set up.
    QString sessionKey() const { return m_sessionKey.value_or(QString()); }
    QString userId() const { return m_uid.value_or(QString()); }
    QString socketAddress() const { return m_socketAddress.value_or(QString()); }
    int connectionStatus() const { return m_connectionStatus; }
    backend::ApiClientPtr imApiClient() const { return m_imApiClient; }
    im::WkClient &client() { return m_client; }

    // Sends one event to every listener.
    void publishEvent(const WuKongImEvent &event);

Q_SIGNALS:
    void imEvent(const kestrin::messaging::WuKongImEvent &event);
    // Connection status changed, persistent cache turned off, or logged out.
    void changed();
    void syncRunFinished();

private:
    struct SessionSnapshot;
    QCoro::Task<void> syncSnapshot(SessionSnapshot snapshot);
    QCoro::Task<void> runSyncSession(SessionSnapshot snapshot, quint64 ticket);
    // Waits until no other run sets the client up; false when this run was overtaken meanwhile.
    QCoro::Task<bool> waitForSetUpSlot(quint64 ticket);
    QCoro::Task<void> retryBootstrap();
    void scheduleBootstrapRetry(const SessionSnapshot &snapshot);
    void cancelBootstrapRetry();
    void registerImListeners();
    void onConnectionStatus(int status, std::optional<int> reason);
    void holdAfterServerDisconnect(std::optional<int> reason);
    void releaseReconnectHold();
    void startReconnectWatchdog();
    void reconnectWatchdog();
    void reconnectAutomatically(const QString &why);
    // Connects without touching the reconnect hold or back-off.
    void startConnect();
    QString deviceId() const;

    ImServiceSettings m_settings;
    im::WkClient m_client;
    std::optional<QString> m_sessionKey;
    std::optional<QString> m_uid;
    std::optional<QString> m_socketAddress;
    backend::ApiClientPtr m_imApiClient;
    int m_connectionStatus = 0;
    bool m_ready = false;
    bool m_listenersRegistered = false;
    bool m_persistentCacheEnabled = true;
    QTimer *m_reconnectTimer = nullptr;
    quint64 m_syncTicket = 0;
    bool m_setUpRunning = false;
    im::ReconnectBackoff m_reconnectBackoff;
    QTimer m_serverDisconnectBackoff;
    QElapsedTimer m_connectedFor;
    bool m_takenOver = false;
    im::ReconnectBackoff m_bootstrapBackoff;
    QTimer m_bootstrapRetryTimer;
    std::unique_ptr<SessionSnapshot> m_bootstrapRetrySnapshot;
};

}  // namespace kestrin::messaging
