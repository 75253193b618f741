#include "fakes/fake_wukong_server.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>

namespace kestrin::fakes {

namespace {

// ---- wire helpers of the server side ----

void putU8(QByteArray &out, quint8 v) { out.append(char(v)); }
void putBig(QByteArray &out, quint64 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
void putStr(QByteArray &out, const QByteArray &utf8)
{
    putBig(out, quint64(utf8.size()), 2);
    out.append(utf8);
}

QByteArray frameOf(quint8 type, quint8 flags, const QByteArray &body)
{
    QByteArray out;
    out.append(char((type << 4) | flags));
    quint32 length = quint32(body.size());
    do {
        quint8 digit = length & 0x7F;
        length >>= 7;
        if (length)
            digit |= 0x80;
        out.append(char(digit));
    } while (length);
    return out + body;
}

struct Cursor {
    const QByteArray &data;
    int pos = 0;
    bool ok = true;
    quint64 big(int bytes)
    {
        if (pos + bytes > data.size()) {
            ok = false;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | quint8(data[pos + i]);
        pos += bytes;
        return v;
    }
    QByteArray str()
    {
        const int n = int(big(2));
        if (!ok || pos + n > data.size()) {
            ok = false;
            return {};
        }
        const QByteArray s = data.mid(pos, n);
        pos += n;
        return s;
    }
};

// ---- crypto of the server side (OpenSSL directly) ----

QByteArray md5Hex(const QByteArray &bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(); }

QByteArray aesCbc(const QByteArray &key, const QByteArray &iv, const QByteArray &in, bool encrypt, bool *ok = nullptr)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    QByteArray out(in.size() + 32, '\0');
    int n1 = 0, n2 = 0;
    const bool good =
        EVP_CipherInit_ex(ctx, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                          reinterpret_cast<const unsigned char *>(iv.constData()), encrypt) == 1 &&
        EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n1,
                         reinterpret_cast<const unsigned char *>(in.constData()), int(in.size())) == 1 &&
        EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (ok)
        *ok = good;
    out.resize(good ? n1 + n2 : 0);
    return out;
}

struct ServerKeys {
    QByteArray publicKey;
    QByteArray shared;
};

std::optional<ServerKeys> agree(const QByteArray &clientPublic)
{
    EVP_PKEY *own = nullptr;
    EVP_PKEY_CTX *gen = EVP_PKEY_CTX_new_id(EVP_PKEY_X25519, nullptr);
    EVP_PKEY_keygen_init(gen);
    EVP_PKEY_keygen(gen, &own);
    EVP_PKEY_CTX_free(gen);
    QByteArray pub(32, '\0');
    size_t len = 32;
    EVP_PKEY_get_raw_public_key(own, reinterpret_cast<unsigned char *>(pub.data()), &len);
    EVP_PKEY *peer = EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr,
                                                 reinterpret_cast<const unsigned char *>(clientPublic.constData()),
                                                 clientPublic.size());
    std::optional<ServerKeys> result;
    if (peer) {
        EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(own, nullptr);
        QByteArray shared(32, '\0');
        size_t slen = 32;
        if (EVP_PKEY_derive_init(ctx) == 1 && EVP_PKEY_derive_set_peer(ctx, peer) == 1 &&
            EVP_PKEY_derive(ctx, reinterpret_cast<unsigned char *>(shared.data()), &slen) == 1)
            result = ServerKeys{pub, shared};
        EVP_PKEY_CTX_free(ctx);
        EVP_PKEY_free(peer);
    }
    EVP_PKEY_free(own);
    return result;
}

// A self-signed certificate for localhost and 127.0.0.1, made now.
std::pair<QSslCertificate, QSslKey> makeCertificate()
{
    EVP_PKEY *key = EVP_EC_gen("P-256");
    X509 *cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), long(QDateTime::currentSecsSinceEpoch()));
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("localhost"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    if (X509_EXTENSION *san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1")) {
        X509_add_ext(cert, san, -1);
        X509_EXTENSION_free(san);
    }
    if (X509_EXTENSION *bc = X509V3_EXT_conf_nid(nullptr, &v3, NID_basic_constraints, "critical,CA:TRUE")) {
        X509_add_ext(cert, bc, -1);
        X509_EXTENSION_free(bc);
    }
    X509_sign(cert, key, EVP_sha256());
    BIO *certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, cert);
    BIO *keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long certLen = BIO_get_mem_data(certBio, &data);
    const QByteArray certPem(data, int(certLen));
    const long keyLen = BIO_get_mem_data(keyBio, &data);
    const QByteArray keyPem(data, int(keyLen));
    BIO_free(certBio);
    BIO_free(keyBio);
    X509_free(cert);
    EVP_PKEY_free(key);
    return {QSslCertificate(certPem, QSsl::Pem), QSslKey(keyPem, QSsl::Ec, QSsl::Pem)};
}

}  // namespace

struct FakeWuKongServer::Session {
    QTcpSocket *tcp = nullptr;
    QWebSocket *ws = nullptr;
    QByteArray buffer;
    int version = 6;
    bool connected = false;
    QByteArray aesKey;
    QByteArray iv;

    void write(const QByteArray &bytes)
    {
        if (tcp)
            tcp->write(bytes);
        else if (ws)
            ws->sendBinaryMessage(bytes);
    }
    void abort()
    {
        if (tcp)
            tcp->abort();
        else if (ws)
            ws->abort();
    }
    QByteArray encrypt(const QByteArray &plain) const { return aesCbc(aesKey, iv, plain, true).toBase64(); }
    QByteArray msgKey(const QByteArray &verify) const { return md5Hex(encrypt(verify)); }
};

FakeWuKongServer::FakeWuKongServer(QObject *parent) : QObject(parent) {}

FakeWuKongServer::~FakeWuKongServer()
{
    const auto sessions = m_sessions;
    for (const auto &session : sessions) {
        if (session->tcp)
            session->tcp->disconnect(this);
        if (session->ws)
            session->ws->disconnect(this);
        session->abort();
    }
}

QString FakeWuKongServer::listenTcp()
{
    m_tcp = new QTcpServer(this);
    m_tcp->listen(QHostAddress::LocalHost);
    connect(m_tcp, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
            auto session = std::make_shared<Session>();
            session->tcp = socket;
            socket->setParent(this);
            attach(session);
        }
    });
    return QStringLiteral("127.0.0.1:%1").arg(m_tcp->serverPort());
}

QString FakeWuKongServer::listenWebSocket()
{
    m_ws = new QWebSocketServer(QStringLiteral("fake-im"), QWebSocketServer::NonSecureMode, this);
    m_ws->listen(QHostAddress::LocalHost);
    connect(m_ws, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = m_ws->nextPendingConnection()) {
            auto session = std::make_shared<Session>();
            session->ws = socket;
            socket->setParent(this);
            attach(session);
        }
    });
    return QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_ws->serverPort());
}

QString FakeWuKongServer::listenSecureWebSocket()
{
    auto [certificate, key] = makeCertificate();
    m_certificate = certificate;
    m_wss = new QWebSocketServer(QStringLiteral("fake-im-tls"), QWebSocketServer::SecureMode, this);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_wss->setSslConfiguration(tls);
    m_wss->listen(QHostAddress::LocalHost);
    connect(m_wss, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = m_wss->nextPendingConnection()) {
            auto session = std::make_shared<Session>();
            session->ws = socket;
            socket->setParent(this);
            attach(session);
        }
    });
    return QStringLiteral("wss://localhost:%1/ws").arg(m_wss->serverPort());
}

void FakeWuKongServer::attach(const std::shared_ptr<Session> &session)
{
    m_sessions.append(session);
    std::weak_ptr<Session> weak = session;
    Session *raw = session.get();
    if (session->tcp) {
        connect(session->tcp, &QTcpSocket::readyRead, this, [this, weak] {
            if (auto s = weak.lock())
                onBytes(s, s->tcp->readAll());
        });
        connect(session->tcp, &QTcpSocket::disconnected, this, [this, raw] { remove(raw); });
    } else {
        connect(session->ws, &QWebSocket::binaryMessageReceived, this, [this, weak](const QByteArray &bytes) {
            if (auto s = weak.lock())
                onBytes(s, bytes);
        });
        connect(session->ws, &QWebSocket::disconnected, this, [this, raw] { remove(raw); });
    }
}

void FakeWuKongServer::remove(Session *session)
{
    for (int i = 0; i < m_sessions.size(); ++i) {
        if (m_sessions[i].get() == session) {
            QObject *socket = session->tcp ? static_cast<QObject *>(session->tcp) : session->ws;
            socket->disconnect(this);
            socket->deleteLater();
            m_sessions.removeAt(i);
            return;
        }
    }
}

int FakeWuKongServer::connectionCount() const
{
    int count = 0;
    for (const auto &session : m_sessions)
        count += session->connected ? 1 : 0;
    return count;
}

void FakeWuKongServer::onBytes(const std::shared_ptr<Session> &session, const QByteArray &bytes)
{
    session->buffer.append(bytes);
    while (!session->buffer.isEmpty()) {
        const auto header = quint8(session->buffer[0]);
        if ((header >> 4) == 7 || (header >> 4) == 8) {
            session->buffer.remove(0, 1);
            handleFrame(session, header, {});
            continue;
        }
        quint32 length = 0;
        int shift = 0, pos = 1;
        bool complete = false;
        while (pos < session->buffer.size() && pos <= 4) {
            const auto digit = quint8(session->buffer[pos++]);
            length |= quint32(digit & 0x7F) << shift;
            shift += 7;
            if (!(digit & 0x80)) {
                complete = true;
                break;
            }
        }
        if (!complete || session->buffer.size() - pos < int(length))
            return;
        const QByteArray body = session->buffer.mid(pos, int(length));
        session->buffer.remove(0, pos + int(length));
        handleFrame(session, header, body);
    }
}

void FakeWuKongServer::handleFrame(const std::shared_ptr<Session> &session, quint8 header, const QByteArray &body)
{
    Cursor in{body};
    switch (header >> 4) {
    case 1: {  // CONNECT
        FakeImConnect c;
        c.version = int(in.big(1));
        c.deviceFlag = int(in.big(1));
        c.deviceId = QString::fromUtf8(in.str());
        c.uid = QString::fromUtf8(in.str());
        c.token = QString::fromUtf8(in.str());
        in.big(8);
        c.clientKey = QString::fromUtf8(in.str());
        m_connects.append(c);
        Q_EMIT connectReceived();
        if (m_silentConnack)
            return;
        if (m_truncatedConnack) {
            session->write(frameOf(2, 1, QByteArray(1, char(6))));
            return;
        }
        session->version = qMin(c.version, m_maxVersion);
        m_lastVersion = session->version;
        QByteArray ack;
        const bool withVersion = c.version >= 4;
        if (withVersion)
            putU8(ack, quint8(session->version));
        putBig(ack, 0, 8);
        const auto keys = agree(QByteArray::fromBase64(c.clientKey.toLatin1()));
        const int reason = m_refusal.value_or(keys ? 1 : 4);
        putU8(ack, quint8(reason));
        QByteArray salt(16, '\0');
        for (char &ch : salt)
            ch = "abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::global()->bounded(36)];
        putStr(ack, keys ? keys->publicKey.toBase64() : QByteArray());
        putStr(ack, salt);
        if (session->version >= 4)
            putBig(ack, m_nodeId, 8);
        session->write(frameOf(2, withVersion ? 1 : 0, ack));
        if (reason == 1 && keys) {
            session->connected = true;
            session->aesKey = md5Hex(keys->shared.toBase64()).left(16);
            session->iv = salt;
        }
        return;
    }
    case 3: {  // SEND
        if (!session->connected)
            return;
        const quint8 setting = quint8(in.big(1));
        const quint32 clientSeq = quint32(in.big(4));
        const QByteArray clientMsgNo = in.str();
        const QByteArray channelId = in.str();
        const int channelType = int(in.big(1));
        if (session->version >= 3)
            in.big(4);
        const QByteArray msgKey = in.str();
        if (setting & 0x08)
            in.str();
        const QByteArray payload = body.mid(in.pos);
        FakeImSend send;
        send.channelId = QString::fromUtf8(channelId);
        send.channelType = channelType;
        send.clientMsgNo = QString::fromUtf8(clientMsgNo);
        send.messageKeyValid =
            session->msgKey(QByteArray::number(clientSeq) + clientMsgNo + channelId + QByteArray::number(channelType) +
                            payload) == msgKey;
        send.payload = aesCbc(session->aesKey, session->iv, QByteArray::fromBase64(payload), false);
        m_sends.append(send);
        QByteArray ack;
        putBig(ack, quint64(m_nextMessageId++), 8);
        putBig(ack, clientSeq, 4);
        putBig(ack, m_nextSeq++, session->version >= 6 ? 8 : 4);
        putU8(ack, 1);
        session->write(frameOf(4, 0, ack));
        Q_EMIT sendReceived();
        return;
    }
    case 6: {  // RECVACK
        FakeImRecvack ack;
        ack.messageId = qint64(in.big(8));
        ack.messageSeq = in.big(session->version >= 6 ? 8 : 4);
        m_recvacks.append(ack);
        Q_EMIT recvackReceived();
        return;
    }
    case 7:  // PING
        ++m_pings;
        Q_EMIT pingReceived();
        if (!m_silentPong)
            session->write(QByteArray(1, char(0x80)));
        return;
    default:
        return;
    }
}

void FakeWuKongServer::push(const QList<FakeImPush> &messages)
{
    for (const auto &session : m_sessions) {
        if (!session->connected)
            continue;
        QByteArray out;
        for (const FakeImPush &m : messages) {
            const QByteArray wirePayload = m.corruptPayload ? QByteArray("bm90IGEgY2lwaGVy") : session->encrypt(m.payload);
            const QByteArray verify = QByteArray::number(m.messageId) + QByteArray::number(m.messageSeq) +
                                      m.clientMsgNo.toUtf8() + QByteArray::number(m.timestamp) + m.fromUid.toUtf8() +
                                      m.channelId.toUtf8() + QByteArray::number(m.channelType) + wirePayload;
            QByteArray body;
            putU8(body, 0);
            putStr(body, m.wrongMessageKey ? QByteArray("0123456789abcdef0123456789abcdef") : session->msgKey(verify));
            putStr(body, m.fromUid.toUtf8());
            putStr(body, m.channelId.toUtf8());
            putU8(body, quint8(m.channelType));
            if (session->version >= 3)
                putBig(body, 0, 4);
            putStr(body, m.clientMsgNo.toUtf8());
            putBig(body, quint64(m.messageId), 8);
            putBig(body, m.messageSeq, session->version >= 6 ? 8 : 4);
            putBig(body, quint32(m.timestamp), 4);
            body.append(wirePayload);
            out.append(frameOf(5, 0, body));
        }
        session->write(out);
    }
}

void FakeWuKongServer::clearLogs()
{
    m_connects.clear();
    m_recvacks.clear();
    m_sends.clear();
}

void FakeWuKongServer::pushRaw(const QByteArray &bytes)
{
    for (const auto &session : m_sessions)
        if (session->connected)
            session->write(bytes);
}

void FakeWuKongServer::sendDisconnect(int reasonCode, const QString &reason)
{
    QByteArray body;
    putU8(body, quint8(reasonCode));
    putStr(body, reason.toUtf8());
    for (const auto &session : m_sessions)
        if (session->connected)
            session->write(frameOf(9, 0, body));
}

void FakeWuKongServer::closeAbruptly()
{
    const auto sessions = m_sessions;
    for (const auto &session : sessions)
        session->abort();
}

}  // namespace kestrin::fakes
