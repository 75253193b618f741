#include "app/desktop/update/update_controller.h"


#include "app/backend/session_store.h"
#include "app/backend/background_task.h"
#include "app/backend/reply_stages.h"
#include "app/desktop/update/update_download.h"
#include "app/desktop/update/update_errors.h"
#include "app/desktop/update/update_files.h"
#include "app/desktop/update/update_launcher.h"
#include "app/desktop/update/update_verification.h"

#include <QTimer>
#include <QPointer>

namespace kestrin::desktop {

UpdateController::UpdateController(UpdateService service, UpdateVerifierConfig config, QObject *parent)
    : QObject(parent), m_service(std::move(service)), m_config(std::move(config))
{
}

UpdateController::~UpdateController()
{
    dispose();
}

void UpdateController::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

bool UpdateController::isMandatory(const UpdateRelease &release) const
{
    return release.forceUpdate || m_config.clientBuildNumber < release.minSupportedBuildNumber;
}

void UpdateController::failWith(std::exception_ptr error)
{
    m_message = updateFailureText(error);
    m_state = WindowsUpdateState::failed;
    notify();
}

QCoro::Task<> UpdateController::start()
{
    QPointer<UpdateController> self(this);
    const UpdateVerifierConfig config = m_config;
    std::optional<PendingUpdateRecord> record;
    try {
        auto loading = backend::runInBackground([config] { return loadPendingUpdateRecord(config); });
        record = co_await loading;
    } catch (...) {
    }
    if (!self || m_disposed)
        co_return;
    if (record && isNewerRelease(record->release, m_config.clientVersion, m_config.clientBuildNumber)) {
        m_release = record->release;
        m_pendingRecord = record;
        m_mandatory = isMandatory(record->release);
        m_state = record->installOnNextStart ? WindowsUpdateState::scheduled : WindowsUpdateState::ready;
        notify();
        co_return;
    }
    // A timer of the controller's own: a controller closed meanwhile ends the wait at once.
    const bool waited = co_await backend::detail::delayWhileAlive(this, int(m_checkDelay.count()));
    if (!waited || !self || m_disposed)
        co_return;
    co_await checkForUpdate();
}

QCoro::Task<> UpdateController::checkForUpdate()
{
    if (m_state == WindowsUpdateState::checking || m_state == WindowsUpdateState::downloading
        || m_state == WindowsUpdateState::installing)
        co_return;
    if (m_config.verificationKey.trimmed().isEmpty() || m_config.trustedHosts.isEmpty()) {
        m_state = WindowsUpdateState::idle;
        co_return;
    }
    m_state = WindowsUpdateState::checking;
    m_message.clear();
    notify();

    QPointer<UpdateController> self(this);
    try {
        auto fetching = fetchLatestRelease(m_service, m_config.updateChannel, m_config.clientVersion,
                                           QString::number(m_config.clientBuildNumber));
        const UpdateCheckResult result = co_await fetching;
        if (!self || m_disposed)
            co_return;
        if (!result.updateAvailable || !result.release
            || !isNewerRelease(*result.release, m_config.clientVersion, m_config.clientBuildNumber)) {
            m_release.reset();
            m_state = WindowsUpdateState::idle;
            notify();
            co_return;
        }
        const UpdateRelease &release = *result.release;
        verifyUpdateRelease(m_config, release);
        if (release.channel != m_config.updateChannel)
            throwUpdateFormatError(QStringLiteral("更新渠道与客户端配置不匹配"));
        const bool resume = hasPartialDownload(m_config, release); // also refuses an unusable version
        m_release = release;
        m_mandatory = isMandatory(release);
        m_state = WindowsUpdateState::available;
        notify();
        if (resume && !m_disposed)
            (void)downloadUpdate(); // continues the partial file; not awaited
    } catch (...) {
        if (!self || m_disposed)
            co_return;
        m_release.reset();
        m_mandatory = false;
        m_message.clear();
        m_state = WindowsUpdateState::idle;
        notify();
    }
}

QCoro::Task<> UpdateController::downloadUpdate()
{
    if (!m_release || m_state == WindowsUpdateState::downloading)
        co_return;
    const UpdateRelease release = *m_release;
    m_state = WindowsUpdateState::downloading;
    m_message.clear();
    m_receivedBytes = 0;
    m_totalBytes = release.fileSize;
    notify();

    QPointer<UpdateController> self(this);
    auto progress = [self](qint64 received, qint64 total) {
        if (!self || self->m_disposed)
            return;
        self->m_receivedBytes = received;
        self->m_totalBytes = total;
        self->notify();
    };
    try {
        auto downloading = downloadInstallerFile(m_config, release, progress);
        PendingUpdateRecord record = co_await downloading;
        if (!self)
            co_return;
        m_pendingRecord = std::move(record);
        if (m_disposed)
            co_return;
        m_state = WindowsUpdateState::ready;
        notify();
    } catch (...) {
        if (!self || m_disposed)
            co_return;
        failWith(std::current_exception());
    }
}

QCoro::Task<> UpdateController::scheduleInstallOnNextStart()
{
    if (!m_pendingRecord)
        co_return;
    QPointer<UpdateController> self(this);
    const UpdateVerifierConfig config = m_config;
    const PendingUpdateRecord record = *m_pendingRecord;
    try {
        auto writing = backend::runInBackground([config, record] { return markInstallOnNextStart(config, record); });
        PendingUpdateRecord marked = co_await writing;
        if (!self)
            co_return;
        m_pendingRecord = std::move(marked);
    } catch (...) {
        co_return;
    }
    if (m_disposed)
        co_return;
    m_state = WindowsUpdateState::scheduled;
    notify();
}

QCoro::Task<> UpdateController::retryUpdate()
{
    if (!m_release)
        co_await checkForUpdate();
    else
        co_await downloadUpdate();
}

QCoro::Task<bool> UpdateController::installUpdateNow()
{
    if (!m_pendingRecord)
        co_return false;
    m_state = WindowsUpdateState::installing;
    notify();

    QPointer<UpdateController> self(this);
    const UpdateVerifierConfig config = m_config;
    const PendingUpdateRecord record = *m_pendingRecord;
    try {
        auto launching = backend::runInBackground([config, record] { return launchUpdater(config, record); });
        const bool started = co_await launching;
        if (!started)
            throwUpdateFileError(QStringLiteral("更新程序启动失败"));
        co_return true;
    } catch (...) {
        if (self)
            failWith(std::current_exception());
    }
    co_return false;
}

void UpdateController::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_service.client)
        backend::closeApiClient(*m_service.client);
    disconnect(this, &UpdateController::changed, nullptr, nullptr);
}

UpdateController *createUpdateController(const backend::SessionStore &store, QObject *parent)
{
    const backend::ServerConnection &connection = store.connection();
    const QString tenant = connection.tenantId.trimmed();
    UpdateService service{backend::newApiClient(connection.baseUrl, connection.token,
                                                tenant.isEmpty() ? std::nullopt : std::optional<QString>(connection.tenantId))};
    return new UpdateController(std::move(service), defaultUpdateVerifierConfig(), parent);
}

} // namespace kestrin::desktop
