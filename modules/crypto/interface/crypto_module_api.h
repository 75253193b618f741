// What the crypto module (data/libkestrin_crypto.so) offers the application: the few OpenSSL
// operations of the messaging key exchange and cipher and of the update signature, as one table of
// functions returned by one C entry point. The module is loaded by the first operation (after
// sign-in, or when an update is checked), so the application itself never links or maps OpenSSL at
// start; this header is all the two share. The functions never throw: they answer false when the
// operation fails, and the caller says what failed.
#pragma once

#include <QByteArray>

namespace kestrin::backend {

struct CryptoModule
{
    // Fills the whole array with bytes from the system's secure random source.
    bool (*randomBytes)(QByteArray &bytes);
    // The 32-byte X25519 public key of a 32-byte private key.
    bool (*x25519PublicKey)(const QByteArray &privateKey, QByteArray &publicKey);
    // X25519(private, peer public), 32 bytes; false for an unusable key or a degenerate result.
    bool (*x25519SharedSecret)(const QByteArray &privateKey, const QByteArray &peerPublicKey, QByteArray &shared);
    // AES-128-CBC with PKCS#7 padding under a 16-byte key and IV; decryption fails on bad padding.
    bool (*aes128Cbc)(const QByteArray &key, const QByteArray &iv, const QByteArray &input, bool encrypt, QByteArray &output);
    // RSASSA-PKCS1-v1_5 with SHA-256 of message under a DER SubjectPublicKeyInfo that holds an RSA
    // key and fills the whole text.
    bool (*verifyRsaSha256)(const QByteArray &publicKeyDer, const QByteArray &message, const QByteArray &signature);
};

inline constexpr const char *kCryptoModuleFile = "libkestrin_crypto.so";
inline constexpr const char *kCryptoModuleEntry = "kestrinCryptoModule";
// The module's one table, alive as long as the process.
using CryptoModuleEntry = const CryptoModule *(*)();

}  // namespace kestrin::backend
