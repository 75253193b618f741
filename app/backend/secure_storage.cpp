#include "app/backend/secure_storage.h"

#include <QCoroSignal>
#include <QPointer>

#include <qt6keychain/keychain.h>

namespace kestrin::backend {

namespace {

const QString kService = QStringLiteral("Kestrin");

// qtkeychain: the desktop's secret service (libsecret or KWallet). The clear-text fallback stays
// off, so a machine without a secret service keeps nothing.
class KeychainSecureStorage : public SecureStorage
{
public:
    QCoro::Task<std::optional<QString>> read(const QString &key) override
    {
        auto *job = new QKeychain::ReadPasswordJob(kService);
        job->setInsecureFallback(false);
        job->setKey(key);
        QPointer<QKeychain::ReadPasswordJob> guard = job;
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        if (!guard)
            throw SecureStorageError("secure storage read was abandoned");
        if (guard->error() == QKeychain::EntryNotFound)
            co_return std::nullopt;
        if (guard->error() != QKeychain::NoError)
            throw SecureStorageError(guard->errorString().toStdString());
        co_return guard->textData();
    }

    QCoro::Task<> write(const QString &key, const QString &value) override
    {
        auto *job = new QKeychain::WritePasswordJob(kService);
        job->setInsecureFallback(false);
        job->setKey(key);
        job->setTextData(value);
        QPointer<QKeychain::WritePasswordJob> guard = job;
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        if (!guard)
            throw SecureStorageError("secure storage write was abandoned");
        if (guard->error() != QKeychain::NoError)
            throw SecureStorageError(guard->errorString().toStdString());
    }

    QCoro::Task<> remove(const QString &key) override
    {
        auto *job = new QKeychain::DeletePasswordJob(kService);
        job->setInsecureFallback(false);
        job->setKey(key);
        QPointer<QKeychain::DeletePasswordJob> guard = job;
        job->start();
        co_await qCoro(job, &QKeychain::Job::finished);
        if (!guard)
            throw SecureStorageError("secure storage delete was abandoned");
        if (guard->error() != QKeychain::NoError && guard->error() != QKeychain::EntryNotFound)
            throw SecureStorageError(guard->errorString().toStdString());
    }
};

} // namespace

std::shared_ptr<SecureStorage> createPlatformSecureStorage()
{
    return std::make_shared<KeychainSecureStorage>();
}

} // namespace kestrin::backend
