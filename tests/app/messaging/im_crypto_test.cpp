// Known answers of the session encryption: the RFC 7748 X25519 vector, the key derivation and
// message keys computed independently from the encryption page's formulas.
#include "app/messaging/im/wk_crypto.h"

#include <gtest/gtest.h>

using namespace kestrin::messaging::im;

namespace {

QByteArray unhex(const char *text) { return QByteArray::fromHex(text); }

const char *kAlicePrivate = "77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a";
const char *kAlicePublic = "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a";
const char *kBobPrivate = "5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb";
const char *kBobPublic = "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f";
const char *kShared = "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742";

SessionCipher vectorCipher()
{
    return SessionCipher::derive(unhex(kShared), QStringLiteral("abcdefghijklmnopEXTRA"));
}

}  // namespace

TEST(ImCrypto, X25519MatchesTheRfc7748Vector)
{
    EXPECT_EQ(X25519KeyPair::fromPrivateKey(unhex(kAlicePrivate)).publicKey.toHex(), QByteArray(kAlicePublic));
    EXPECT_EQ(X25519KeyPair::fromPrivateKey(unhex(kBobPrivate)).publicKey.toHex(), QByteArray(kBobPublic));
    EXPECT_EQ(x25519SharedSecret(unhex(kAlicePrivate), unhex(kBobPublic)).toHex(), QByteArray(kShared));
    EXPECT_EQ(x25519SharedSecret(unhex(kBobPrivate), unhex(kAlicePublic)).toHex(), QByteArray(kShared));
}

TEST(ImCrypto, GeneratedPairsAgree)
{
    const X25519KeyPair a = X25519KeyPair::generate();
    const X25519KeyPair b = X25519KeyPair::generate();
    EXPECT_NE(a.privateKey, b.privateKey);
    EXPECT_EQ(x25519SharedSecret(a.privateKey, b.publicKey), x25519SharedSecret(b.privateKey, a.publicKey));
    EXPECT_THROW(x25519SharedSecret(a.privateKey, QByteArray(31, 'x')), CryptoError);
    // The all-zero point gives the all-zero secret, which the key agreement refuses.
    EXPECT_THROW(x25519SharedSecret(a.privateKey, QByteArray(32, '\0')), CryptoError);
}

TEST(ImCrypto, SessionKeyIsTheMd5HexOfTheBase64SecretAndTheSaltIsTheIv)
{
    const SessionCipher cipher = vectorCipher();
    EXPECT_EQ(cipher.key(), QByteArray("0c15fdbf4d09bc6c"));
    EXPECT_EQ(cipher.iv(), QByteArray("abcdefghijklmnop"));
    EXPECT_THROW(SessionCipher::derive(unhex(kShared), QStringLiteral("short")), CryptoError);
}

TEST(ImCrypto, PayloadAndMessageKeysMatchIndependentAnswers)
{
    const SessionCipher cipher = vectorCipher();
    const QByteArray wire = cipher.encrypt(R"({"type":1,"content":"hi"})");
    EXPECT_EQ(wire, QByteArray("Rzkt9KHTvT5zInbkSf2BFgUM0ZuxuM778cuButcZV20="));
    EXPECT_EQ(cipher.decrypt(wire), QByteArray(R"({"type":1,"content":"hi"})"));

    RecvPacket recv;
    recv.messageId = 123;
    recv.messageSeq = 7;
    recv.clientMsgNo = QStringLiteral("c1");
    recv.timestamp = 1700000000;
    recv.fromUid = QStringLiteral("u2");
    recv.channelId = QStringLiteral("u1");
    recv.channelType = 1;
    recv.payload = wire;
    EXPECT_EQ(cipher.messageKey(recvVerificationBytes(recv)), QStringLiteral("51301015a8bfa3a5d7f7ee457661aa79"));

    SendPacket send;
    send.clientSeq = 5;
    send.clientMsgNo = QStringLiteral("c9");
    send.channelId = QStringLiteral("u2");
    send.channelType = 1;
    send.payload = wire;
    EXPECT_EQ(cipher.messageKey(sendVerificationBytes(send)), QStringLiteral("d7e0b33b2584acc0e6b109502e37995e"));
}

TEST(ImCrypto, DamagedPayloadsDoNotDecrypt)
{
    const SessionCipher cipher = vectorCipher();
    EXPECT_THROW(cipher.decrypt("not base64 !!"), CryptoError);
    EXPECT_THROW(cipher.decrypt(QByteArray("abc").toBase64()), CryptoError);            // not a block
    EXPECT_THROW(cipher.decrypt(QByteArray(16, '\x01').toBase64()), CryptoError);       // bad padding
    EXPECT_THROW(cipher.decrypt(QByteArray()), CryptoError);
}
