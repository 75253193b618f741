#pragma once
// The update client's state machine: restores a downloaded release, checks the release service
// once shortly after the signed-in frame starts, downloads, postpones to the next start, and hands
// the installation to the updater. Every change emits changed() until the controller is released.

#include "app/backend/api_client.h"
#include "app/desktop/update/update_release.h"
#include "app/desktop/update/update_service.h"
#include "app/desktop/update/update_verifier_config.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::desktop {

enum class WindowsUpdateState { idle, checking, available, downloading, ready, scheduled, installing, failed };

class UpdateController : public QObject {
    Q_OBJECT
public:
    UpdateController(UpdateService service, UpdateVerifierConfig config, QObject *parent = nullptr);
    ~UpdateController() override;

    WindowsUpdateState state() const { return m_state; }
    const std::optional<UpdateRelease> &release() const { return m_release; }
    const std::optional<PendingUpdateRecord> &pendingRecord() const { return m_pendingRecord; }
    bool mandatory() const { return m_mandatory; }
    qint64 receivedBytes() const { return m_receivedBytes; }
    qint64 totalBytes() const { return m_totalBytes; }
    const QString &message() const { return m_message; }
    bool isDisposed() const { return m_disposed; }
    const UpdateVerifierConfig &config() const { return m_config; }

    // The pause between start() and the check (3 s; tests shorten it).
    void setCheckDelay(std::chrono::milliseconds delay) { m_checkDelay = delay; }

    // startUpdateController: a newer downloaded release is shown at once; otherwise the check
    // runs after the delay.
    QCoro::Task<> start();
    QCoro::Task<> checkForUpdate();
    QCoro::Task<> downloadUpdate();
    QCoro::Task<> scheduleInstallOnNextStart();
    QCoro::Task<> retryUpdate();
    // True when the updater has been started; the client must then quit.
    QCoro::Task<bool> installUpdateNow();

    // Closes the API client at once; running work finishes without touching the state again.
    void dispose();

Q_SIGNALS:
    void changed();

private:
    void notify();
    bool isMandatory(const UpdateRelease &release) const;
    void failWith(std::exception_ptr error);

    UpdateService m_service;
    UpdateVerifierConfig m_config;
    std::chrono::milliseconds m_checkDelay{3000};

    WindowsUpdateState m_state = WindowsUpdateState::idle;
    std::optional<UpdateRelease> m_release;
    std::optional<PendingUpdateRecord> m_pendingRecord;
    bool m_mandatory = false;
    qint64 m_receivedBytes = 0;
    qint64 m_totalBytes = 0;
    QString m_message;
    bool m_disposed = false;
};

// The controller of the signed-in frame, owned by parent: the API client from the store's current
// session (tenant left out when blank), the build's verification settings.
UpdateController *createUpdateController(const backend::SessionStore &store, QObject *parent);

} // namespace kestrin::desktop
