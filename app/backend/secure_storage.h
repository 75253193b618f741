#pragma once
// The platform's protected per-user store of small secrets (the automatic-login record).

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kestrin::backend {

// Raised by a store that cannot read, write or delete (no secret service, access refused, ...).
class SecureStorageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class SecureStorage
{
public:
    virtual ~SecureStorage() = default;
    // None when the key holds nothing. Failures throw SecureStorageError.
    virtual QCoro::Task<std::optional<QString>> read(const QString &key) = 0;
    virtual QCoro::Task<> write(const QString &key, const QString &value) = 0;
    // Deleting a key that holds nothing succeeds.
    virtual QCoro::Task<> remove(const QString &key) = 0;
};

// The desktop's secret service through qtkeychain. Never falls back to a clear-text file: when
// no secret service answers, every call fails and the session is simply not remembered.
std::shared_ptr<SecureStorage> createPlatformSecureStorage();

} // namespace kestrin::backend
