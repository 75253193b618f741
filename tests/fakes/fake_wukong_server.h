#pragma once
// A messaging server on 127.0.0.1 for tests, written from the protocol documentation on its own
// (no client code): TCP, WebSocket and WebSocket-over-TLS listeners (its certificate is made when
// the test runs), the real key agreement and payload encryption, any client version 3 to 6,
// scripted RECV pushes, SENDACK for SEND, a log of what clients sent, and misbehaviour on request:
// refusal, silence, server DISCONNECT and abrupt closes.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include <memory>
#include <optional>

class QTcpServer;
class QWebSocketServer;

namespace kestrin::fakes {

struct FakeImConnect {
    int version = 0;
    int deviceFlag = 0;
    QString deviceId;
    QString uid;
    QString token;
    QString clientKey;
};

struct FakeImRecvack {
    qint64 messageId = 0;
    quint64 messageSeq = 0;
};

struct FakeImSend {
    QString channelId;
    int channelType = 0;
    QString clientMsgNo;
    QByteArray payload;  // decrypted
    bool messageKeyValid = false;
};

// One message the server pushes.
struct FakeImPush {
    QString fromUid;
    QString channelId;
    int channelType = 1;
    QString clientMsgNo;
    qint64 messageId = 0;
    quint64 messageSeq = 0;
    qint32 timestamp = 0;
    QByteArray payload;  // plain JSON; encrypted on the way out
    bool corruptPayload = false;  // send bytes that do not decrypt
    bool wrongMessageKey = false;
};

class FakeWuKongServer : public QObject {
    Q_OBJECT
public:
    explicit FakeWuKongServer(QObject *parent = nullptr);
    ~FakeWuKongServer() override;

    // Each binds 127.0.0.1 on an ephemeral port; the address as the bootstrap hands it out.
    QString listenTcp();                 // "127.0.0.1:<port>"
    QString listenWebSocket();           // "ws://127.0.0.1:<port>/ws"
    QString listenSecureWebSocket();     // "wss://localhost:<port>/ws"
    // The certificate of the TLS listener (a test adds it to the trusted ones).
    QSslCertificate certificate() const { return m_certificate; }

    // Newest protocol version this server speaks; it answers min(client, this).
    void setMaxVersion(int version) { m_maxVersion = version; }
    // Every CONNECT is refused with this reason code (2: authentication failed).
    void setRefusalReason(std::optional<int> reason) { m_refusal = reason; }
    void setSilentConnack(bool silent) { m_silentConnack = silent; }
    void setSilentPong(bool silent) { m_silentPong = silent; }
    // Every CONNECT is answered by a CONNACK whose body ends after its version byte.
    void setTruncatedConnack(bool truncated) { m_truncatedConnack = truncated; }
    void setNodeId(quint64 node) { m_nodeId = node; }

    // To every connected client, all frames in one write (one batch).
    void push(const QList<FakeImPush> &messages);
    // Raw bytes to every connected client (damaged frames).
    void pushRaw(const QByteArray &bytes);
    void sendDisconnect(int reasonCode, const QString &reason);
    // Drops every connection at once without a word.
    void closeAbruptly();

    int connectionCount() const;
    QList<FakeImConnect> connects() const { return m_connects; }
    QList<FakeImRecvack> recvacks() const { return m_recvacks; }
    QList<FakeImSend> sends() const { return m_sends; }
    // Forgets the logged CONNECTs, RECVACKs and SENDs (a long run keeps its own memory flat).
    void clearLogs();
    int pingCount() const { return m_pings; }
    // The negotiated version of the newest session.
    int lastVersion() const { return m_lastVersion; }

Q_SIGNALS:
    void connectReceived();
    void recvackReceived();
    void pingReceived();
    void sendReceived();

private:
    struct Session;
    void attach(const std::shared_ptr<Session> &session);
    void onBytes(const std::shared_ptr<Session> &session, const QByteArray &bytes);
    void handleFrame(const std::shared_ptr<Session> &session, quint8 header, const QByteArray &body);
    void remove(Session *session);

    QTcpServer *m_tcp = nullptr;
    QWebSocketServer *m_ws = nullptr;
    QWebSocketServer *m_wss = nullptr;
    QSslCertificate m_certificate;
    QList<std::shared_ptr<Session>> m_sessions;
    int m_maxVersion = 6;
    std::optional<int> m_refusal;
    bool m_silentConnack = false;
    bool m_silentPong = false;
    bool m_truncatedConnack = false;
    quint64 m_nodeId = 7;
    QList<FakeImConnect> m_connects;
    QList<FakeImRecvack> m_recvacks;
    QList<FakeImSend> m_sends;
    int m_pings = 0;
    int m_lastVersion = 0;
    qint64 m_nextMessageId = 900000;
    quint64 m_nextSeq = 1;
};

}  // namespace kestrin::fakes
