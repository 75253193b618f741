#pragma once
// The session encryption of the binary protocol: X25519 key agreement, the AES-128 key and IV of a
// session, AES-128-CBC payloads in Base64 and the MD5 message key that guards SEND and RECV.

#include "app/messaging/im/wk_packets.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace kestrin::messaging::im {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct X25519KeyPair {
    QByteArray privateKey;  // 32 bytes
    QByteArray publicKey;   // 32 bytes

    static X25519KeyPair generate();
    static X25519KeyPair fromPrivateKey(const QByteArray &privateKey);
};

// X25519(private, peer public): 32 bytes. Throws CryptoError for keys of the wrong size or a
// degenerate result.
QByteArray x25519SharedSecret(const QByteArray &privateKey, const QByteArray &peerPublicKey);

QString md5Hex(const QByteArray &bytes);

// The cipher of one connection.
class SessionCipher {
public:
    // key: the first 16 characters of the lower-case hex MD5 of Base64(shared); iv: the salt's
    // first 16 bytes. Throws CryptoError for a salt shorter than 16 bytes.
    static SessionCipher derive(const QByteArray &sharedSecret, const QString &salt);
    SessionCipher(QByteArray key, QByteArray iv);

    const QByteArray &key() const { return m_key; }
    const QByteArray &iv() const { return m_iv; }

    // Base64(AES-128-CBC(PKCS#7(plain))).
    QByteArray encrypt(const QByteArray &plain) const;
    // The reverse; throws CryptoError for bad Base64, a bad length or bad padding.
    QByteArray decrypt(const QByteArray &wire) const;
    // Lower-case hex MD5 of encrypt(verification bytes).
    QString messageKey(const QByteArray &verificationBytes) const;

private:
    QByteArray m_key;
    QByteArray m_iv;
};

// The bytes a message key covers, with the payload as it travels (encrypted, Base64).
QByteArray sendVerificationBytes(const SendPacket &packet);
QByteArray recvVerificationBytes(const RecvPacket &packet);

}  // namespace kestrin::messaging::im
