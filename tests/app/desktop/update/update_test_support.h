#pragma once
// Shared pieces of the update client tests: an RSA key pair made by OpenSSL for the test run, a
// signer of release descriptions, and a configuration rooted in a temporary folder.

#include "app/desktop/update/update_release.h"
#include "app/desktop/update/update_verifier_config.h"

#include <QByteArray>
#include <QCoroTask>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

namespace kestrin::desktop::testing {

// A key pair generated once per test program (the product holds no private key).
class TestSigningKey {
public:
    static const TestSigningKey &primary();
    static const TestSigningKey &other();

    QString publicKeyBase64() const { return m_publicKey; }
    // Base64 RSASSA-PKCS1-v1_5 / SHA-256 signature of the bytes.
    QString sign(const QByteArray &bytes) const;

    ~TestSigningKey();

private:
    TestSigningKey();
    void *m_key = nullptr; // EVP_PKEY
    QString m_publicKey;
};

// A release of this platform and channel whose fields are already in their read forms.
UpdateRelease sampleRelease(const QString &downloadUrl, const QByteArray &installer, const QString &version = "2.0.0",
                            qint64 buildNumber = 2);
// Signs the release's own signed text with the key.
UpdateRelease signedRelease(UpdateRelease release, const TestSigningKey &key = TestSigningKey::primary());
// The JSON object of a release as the release service sends it.
Json releaseJson(const UpdateRelease &release);

// Application support under folder, the primary key, plain http allowed for the given host, client
// 1.0.0 of build 1 running as folder/bin/Kestrin.
UpdateVerifierConfig testConfig(const QString &folder, const QString &trustedHost = QStringLiteral("127.0.0.1"));

QByteArray sha256Hex(const QByteArray &bytes);
QByteArray sampleInstallerBytes(int size);

// How long a test waits for one operation of the update client before it counts as hung.
inline constexpr int kTaskLimitMs = 15000;

class TaskTimedOut : public std::runtime_error {
public:
    explicit TaskTimedOut(int limitMs)
        : std::runtime_error("the task did not finish within " + std::to_string(limitMs) + " ms")
    {
    }
};

namespace detail {

template <typename T>
struct TaskSlot {
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Stored> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr;
};

// Owns the task until it ends, however late; the slot outlives a wait that gave up on it.
template <typename T>
QCoro::Task<> settleInto(QCoro::Task<T> task, std::shared_ptr<TaskSlot<T>> slot)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            slot->value.emplace();
        } else {
            slot->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        slot->error = std::current_exception();
    }
    slot->done = true;
    if (slot->loop)
        slot->loop->quit();
}

} // namespace detail

// Runs the task in a nested event loop until it ends and returns its value or rethrows its
// failure. A task still running after limitMs throws TaskTimedOut, so a hang fails the test.
// (QCoro::waitFor has no limit and never returns when the task throws.)
template <typename T>
T waitWithin(QCoro::Task<T> task, int limitMs = kTaskLimitMs)
{
    auto slot = std::make_shared<detail::TaskSlot<T>>();
    QEventLoop loop;
    slot->loop = &loop;
    detail::settleInto<T>(std::move(task), slot);
    if (!slot->done) {
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(limitMs);
        loop.exec();
    }
    slot->loop = nullptr;
    if (!slot->done)
        throw TaskTimedOut(limitMs);
    if (slot->error)
        std::rethrow_exception(slot->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*slot->value);
}

} // namespace kestrin::desktop::testing
