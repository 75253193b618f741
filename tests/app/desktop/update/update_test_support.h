#pragma once
// Shared pieces of the update client tests: an RSA key pair made by OpenSSL for the test run, a
// signer of release descriptions, and a configuration rooted in a temporary folder.

#include "app/desktop/update/update_release.h"
#include "app/desktop/update/update_verifier_config.h"

#include "fakes/wait_for_task.h"

#include <QByteArray>
#include <QString>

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

using kestrin::fakes::waitForTask;

} // namespace kestrin::desktop::testing
