// The crypto module's operations on OpenSSL 3 EVP.
#include "modules/crypto/interface/crypto_module_api.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace kestrin::backend {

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
struct MdCtxFree {
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

constexpr int kX25519Bytes = 32;

const unsigned char *bytesOf(const QByteArray &array)
{
    return reinterpret_cast<const unsigned char *>(array.constData());
}

unsigned char *bytesOf(QByteArray &array)
{
    return reinterpret_cast<unsigned char *>(array.data());
}

PkeyPtr x25519PrivateKey(const QByteArray &privateKey)
{
    if (privateKey.size() != kX25519Bytes)
        return nullptr;
    return PkeyPtr(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytesOf(privateKey), size_t(privateKey.size())));
}

bool randomBytes(QByteArray &bytes)
{
    return bytes.isEmpty() || RAND_bytes(bytesOf(bytes), int(bytes.size())) == 1;
}

bool x25519PublicKey(const QByteArray &privateKey, QByteArray &publicKey)
{
    const PkeyPtr key = x25519PrivateKey(privateKey);
    if (!key)
        return false;
    QByteArray out(kX25519Bytes, Qt::Uninitialized);
    size_t length = size_t(out.size());
    if (EVP_PKEY_get_raw_public_key(key.get(), bytesOf(out), &length) != 1 || length != size_t(kX25519Bytes))
        return false;
    publicKey = out;
    return true;
}

bool x25519SharedSecret(const QByteArray &privateKey, const QByteArray &peerPublicKey, QByteArray &shared)
{
    if (peerPublicKey.size() != kX25519Bytes)
        return false;
    const PkeyPtr own = x25519PrivateKey(privateKey);
    const PkeyPtr peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, bytesOf(peerPublicKey), size_t(peerPublicKey.size())));
    if (!own || !peer)
        return false;
    const PkeyCtxPtr ctx(EVP_PKEY_CTX_new(own.get(), nullptr));
    QByteArray out(kX25519Bytes, Qt::Uninitialized);
    size_t length = size_t(out.size());
    // OpenSSL refuses an all-zero result (a low-order peer key) in the derive step.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
        EVP_PKEY_derive(ctx.get(), bytesOf(out), &length) != 1 || length != size_t(kX25519Bytes))
        return false;
    shared = out;
    return true;
}

bool aes128Cbc(const QByteArray &key, const QByteArray &iv, const QByteArray &input, bool encrypt, QByteArray &output)
{
    if (key.size() != 16 || iv.size() != 16)
        return false;
    const CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, bytesOf(key), bytesOf(iv), encrypt ? 1 : 0) != 1)
        return false;
    QByteArray out(input.size() + 16, Qt::Uninitialized);
    int written = 0;
    int finalBytes = 0;
    if (EVP_CipherUpdate(ctx.get(), bytesOf(out), &written, bytesOf(input), int(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), bytesOf(out) + written, &finalBytes) != 1)
        return false;
    out.resize(written + finalBytes);
    output = out;
    return true;
}

bool verifyRsaSha256(const QByteArray &publicKeyDer, const QByteArray &message, const QByteArray &signature)
{
    const unsigned char *cursor = bytesOf(publicKeyDer);
    const PkeyPtr key(d2i_PUBKEY(nullptr, &cursor, long(publicKeyDer.size())));
    if (!key || cursor != bytesOf(publicKeyDer) + publicKeyDer.size() || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        return false;
    const MdCtxPtr ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX *pkeyCtx = nullptr;  // owned by ctx
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), &pkeyCtx, EVP_sha256(), nullptr, key.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(pkeyCtx, RSA_PKCS1_PADDING) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), bytesOf(signature), size_t(signature.size()), bytesOf(message), size_t(message.size())) == 1;
}

const CryptoModule kModule{randomBytes, x25519PublicKey, x25519SharedSecret, aes128Cbc, verifyRsaSha256};

}  // namespace

}  // namespace kestrin::backend

extern "C" __attribute__((visibility("default"))) const kestrin::backend::CryptoModule *kestrinCryptoModule()
{
    return &kestrin::backend::kModule;
}
