#include "app/messaging/im/wk_crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QCryptographicHash>

#include <memory>

namespace kestrin::messaging::im {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX *ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

constexpr int kX25519Bytes = 32;

QByteArray publicKeyOf(EVP_PKEY *key)
{
    QByteArray out(kX25519Bytes, Qt::Uninitialized);
    size_t length = out.size();
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(out.data()), &length) != 1 ||
        length != size_t(kX25519Bytes))
        throw CryptoError("X25519 public key cannot be read");
    return out;
}

QByteArray runCbc(const QByteArray &key, const QByteArray &iv, const QByteArray &input, bool encrypt)
{
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                                  reinterpret_cast<const unsigned char *>(key.constData()),
                                  reinterpret_cast<const unsigned char *>(iv.constData()), encrypt ? 1 : 0) != 1)
        throw CryptoError("AES-128-CBC cannot be set up");
    QByteArray out(input.size() + 16, Qt::Uninitialized);
    int written = 0;
    int finalBytes = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &written,
                         reinterpret_cast<const unsigned char *>(input.constData()), int(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + written, &finalBytes) != 1)
        throw CryptoError(encrypt ? "AES-128-CBC encryption failed" : "payload does not decrypt (bad padding)");
    out.resize(written + finalBytes);
    return out;
}

}  // namespace

X25519KeyPair X25519KeyPair::generate()
{
    QByteArray privateKey(kX25519Bytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(privateKey.data()), kX25519Bytes) != 1)
        throw CryptoError("no random bytes for an X25519 key");
    return fromPrivateKey(privateKey);
}

X25519KeyPair X25519KeyPair::fromPrivateKey(const QByteArray &privateKey)
{
    if (privateKey.size() != kX25519Bytes)
        throw CryptoError("X25519 private key must be 32 bytes");
    PkeyPtr key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr,
                                             reinterpret_cast<const unsigned char *>(privateKey.constData()),
                                             privateKey.size()));
    if (!key)
        throw CryptoError("X25519 private key is not usable");
    return {privateKey, publicKeyOf(key.get())};
}

QByteArray x25519SharedSecret(const QByteArray &privateKey, const QByteArray &peerPublicKey)
{
    if (privateKey.size() != kX25519Bytes || peerPublicKey.size() != kX25519Bytes)
        throw CryptoError("X25519 keys must be 32 bytes");
    PkeyPtr own(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr,
                                             reinterpret_cast<const unsigned char *>(privateKey.constData()),
                                             privateKey.size()));
    PkeyPtr peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr,
                                             reinterpret_cast<const unsigned char *>(peerPublicKey.constData()),
                                             peerPublicKey.size()));
    if (!own || !peer)
        throw CryptoError("X25519 key is not usable");
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(own.get(), nullptr));
    QByteArray shared(kX25519Bytes, Qt::Uninitialized);
    size_t length = shared.size();
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
        EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char *>(shared.data()), &length) != 1 ||
        length != size_t(kX25519Bytes))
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
