/*
 * Builds signed release descriptions and a matching verifier configuration for the update tests.
 * sampleRelease() takes size and digest from the installer bytes, signedRelease() then signs the
 * text built from the fields, and testConfig() supplies the primary public key that verifies it.
 * Fields must be final before signing, since a later change to a signed one invalidates the
 * signature. The key pairs are shared by the whole process.
 */
#include "update_test_support.h"

#include <QCryptographicHash>
#include <QDir>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <stdexcept>

namespace kestrin::desktop::testing {

const TestSigningKey &TestSigningKey::primary()
{
    // Created on the first call and kept until the program ends. other() has its own static, so
    // the two pairs differ.
    static const TestSigningKey key;
    return key;
}

const TestSigningKey &TestSigningKey::other()
{
    static const TestSigningKey key;
    return key;
}

TestSigningKey::TestSigningKey()
{
    EVP_PKEY *key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048));
    if (!key)
        throw std::runtime_error("RSA key generation failed");
    m_key = key;
    // Must start as null: i2d_PUBKEY() then allocates the buffer itself, and it has to be released
    // with OPENSSL_free() once the bytes are encoded.
    unsigned char *der = nullptr;
    const int length = i2d_PUBKEY(key, &der);
    m_publicKey = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(der), length).toBase64());
    OPENSSL_free(der);
}

TestSigningKey::~TestSigningKey()
{
    EVP_PKEY_free(static_cast<EVP_PKEY *>(m_key));
}

QString TestSigningKey::sign(const QByteArray &bytes) const
{
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    size_t length = 0;
    QByteArray signature;
    // The call without an output buffer only asks for the largest possible signature length; the
    // second one writes the signature and sets the real length, to which the array is cut. If
    // either condition fails, the result is an empty text.
    if (EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, static_cast<EVP_PKEY *>(m_key)) == 1
        && EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char *>(bytes.constData()),
                          size_t(bytes.size()))
            == 1) {
        signature.resize(qsizetype(length));
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()));
        signature.resize(qsizetype(length));
    }
    EVP_MD_CTX_free(ctx);
    return QString::fromLatin1(signature.toBase64());
}

QByteArray sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray sampleInstallerBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed pattern, so the digest is the same in every run: the first bytes are 7, 38 and 69,
    // and the sequence repeats after 251 bytes.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + 7) % 251);
    return bytes;
}

UpdateRelease sampleRelease(const QString &downloadUrl, const QByteArray &installer, const QString &version,
                            qint64 buildNumber)
{
    UpdateRelease release;
    release.platform = QStringLiteral("linux-x64");
    release.channel = QStringLiteral("stable");
    release.version = version;
    release.buildNumber = buildNumber;
    release.minSupportedBuildNumber = 1;
    release.forceUpdate = false;
    release.downloadUrl = downloadUrl;
    release.fileSize = installer.size();
    release.sha256 = QString::fromLatin1(sha256Hex(installer));
    release.releaseNotes = QStringLiteral("修复若干问题");
    release.publishedAt = QStringLiteral("2026-08-10T03:31:04Z");
    return release;
}

UpdateRelease signedRelease(UpdateRelease release, const TestSigningKey &key)
{
    // Replaces any signature already present; the release is a copy, so the caller's own stays
    // unchanged.
    release.signature = key.sign(buildSignedUpdateText(release).toUtf8());
    return release;
}

Json releaseJson(const UpdateRelease &release)
{
    return updateReleaseToJson(release);
}

UpdateVerifierConfig testConfig(const QString &folder, const QString &trustedHost)
{
    UpdateVerifierConfig config;
    config.verificationKey = TestSigningKey::primary().publicKeyBase64();
    config.trustedHosts = {trustedHost};
    // The folder is captured by value because the function may be called after the argument is
    // gone.
    config.applicationSupportFolder = [folder] { return QDir(folder).filePath(QStringLiteral("support")); };
    config.clientProgramPath = [folder] { return QDir(folder).filePath(QStringLiteral("bin/Kestrin")); };
    config.clientVersion = QStringLiteral("1.0.0");
    config.clientBuildNumber = 1;
    config.allowPlainHttpForTests = true;
    return config;
}

} // namespace kestrin::desktop::testing
