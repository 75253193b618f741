#include "app/messaging/im/wk_crypto.h"

#include "app/backend/crypto_module.h"

#include <QCryptographicHash>

namespace kestrin::messaging::im {

namespace {

constexpr int kX25519Bytes = 32;

// The crypto module's functions; without the module every operation fails as it would on a key
// OpenSSL refuses.
const backend::CryptoModule &crypto()
{
    const backend::CryptoModule *module = backend::cryptoModule();
    if (!module)
        throw CryptoError("the crypto module is not available");
    return *module;
}

QByteArray runCbc(const QByteArray &key, const QByteArray &iv, const QByteArray &input, bool encrypt)
{
    QByteArray out;
    if (!crypto().aes128Cbc(key, iv, input, encrypt, out))
        throw CryptoError(encrypt ? "AES-128-CBC encryption failed" : "payload does not decrypt (bad padding)");
    return out;
}

}  // namespace

X25519KeyPair X25519KeyPair::generate()
{
    QByteArray privateKey(kX25519Bytes, Qt::Uninitialized);
    if (!crypto().randomBytes(privateKey))
        throw CryptoError("no random bytes for an X25519 key");
    return fromPrivateKey(privateKey);
}

X25519KeyPair X25519KeyPair::fromPrivateKey(const QByteArray &privateKey)
{
    if (privateKey.size() != kX25519Bytes)
        throw CryptoError("X25519 private key must be 32 bytes");
    QByteArray publicKey;
    if (!crypto().x25519PublicKey(privateKey, publicKey))
        throw CryptoError("X25519 private key is not usable");
    return {privateKey, publicKey};
}

QByteArray x25519SharedSecret(const QByteArray &privateKey, const QByteArray &peerPublicKey)
{
    if (privateKey.size() != kX25519Bytes || peerPublicKey.size() != kX25519Bytes)
        throw CryptoError("X25519 keys must be 32 bytes");
    QByteArray shared;
    if (!crypto().x25519SharedSecret(privateKey, peerPublicKey, shared))
        throw CryptoError("X25519 key agreement failed");
    return shared;
}

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

SessionCipher SessionCipher::derive(const QByteArray &sharedSecret, const QString &salt)
{
    const QByteArray key = md5Hex(sharedSecret.toBase64()).left(16).toLatin1();
    const QByteArray saltBytes = salt.toUtf8();
    if (saltBytes.size() < 16)
        throw CryptoError("salt is shorter than 16 bytes");
    return SessionCipher(key, saltBytes.left(16));
}

SessionCipher::SessionCipher(QByteArray key, QByteArray iv) : m_key(std::move(key)), m_iv(std::move(iv))
{
    if (m_key.size() != 16 || m_iv.size() != 16)
        throw CryptoError("AES-128 key and IV must be 16 bytes");
}

QByteArray SessionCipher::encrypt(const QByteArray &plain) const
{
    return runCbc(m_key, m_iv, plain, true).toBase64();
}

QByteArray SessionCipher::decrypt(const QByteArray &wire) const
{
    auto decoded = QByteArray::fromBase64Encoding(wire, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw CryptoError("payload is not Base64");
    const QByteArray &cipherText = decoded.decoded;
    if (cipherText.isEmpty() || cipherText.size() % 16 != 0)
        throw CryptoError("payload length is not a whole number of AES blocks");
    return runCbc(m_key, m_iv, cipherText, false);
}

QString SessionCipher::messageKey(const QByteArray &verificationBytes) const
{
    return md5Hex(encrypt(verificationBytes));
}

QByteArray sendVerificationBytes(const SendPacket &p)
{
    return QByteArray::number(p.clientSeq) + p.clientMsgNo.toUtf8() + p.channelId.toUtf8() +
           QByteArray::number(p.channelType) + p.payload;
}

QByteArray recvVerificationBytes(const RecvPacket &p)
{
    return QByteArray::number(p.messageId) + QByteArray::number(p.messageSeq) + p.clientMsgNo.toUtf8() +
           QByteArray::number(p.timestamp) + p.fromUid.toUtf8() + p.channelId.toUtf8() +
           QByteArray::number(p.channelType) + p.payload;
}

}  // namespace kestrin::messaging::im
