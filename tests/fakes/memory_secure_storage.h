/*
 * Each operation is a coroutine that checks its own fail switch first and otherwise works directly
 * on the public map, which a test can fill or inspect itself.
 */
#pragma once
// Secure storage kept in memory for tests, with switches that make each operation fail.

#include "app/backend/secure_storage.h"

#include <QCoroTask>
#include <QMap>
#include <QString>

namespace kestrin::fakes {

class MemorySecureStorage : public kestrin::backend::SecureStorage
{
public:
    QMap<QString, QString> values;
    bool failReads = false;
    bool failWrites = false;
    bool failDeletes = false;
    // Counts successful calls, not distinct keys: writing one key twice gives 2 with a single
    // entry in values.
    int writeCount = 0;
    int deleteCount = 0;

    QCoro::Task<std::optional<QString>> read(const QString &key) override
    {
        // Thrown inside the coroutine, so the failure reaches the caller when the task is awaited.
        if (failReads)
            throw kestrin::backend::SecureStorageError("secret service unavailable");
        // Keeps a missing key apart from a stored empty string.
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }

    QCoro::Task<> write(const QString &key, const QString &value) override
    {
        if (failWrites)
            throw kestrin::backend::SecureStorageError("secret service unavailable");
        ++writeCount;
        values.insert(key, value);
        co_return;
    }

    QCoro::Task<> remove(const QString &key) override
    {
        if (failDeletes)
            throw kestrin::backend::SecureStorageError("secret service unavailable");
        // Counted even when the key is absent.
        ++deleteCount;
        values.remove(key);
        co_return;
    }
};

} // namespace kestrin::fakes
