#pragma once
// The messaging client: one connection to the messaging server (handshake, encryption, heartbeat,
// watchdogs), its local message store, and the listeners and sync callbacks the application
// registers. Status codes: 0 failed or closed locally, 1 connected, 2 disconnected by the server,
// 3 conversation sync started, 4 connecting, 5 network gone, 6 conversation sync finished.

#include "app/messaging/im/wk_codec.h"
#include "app/messaging/im/wk_crypto.h"
#include "app/messaging/im/wk_message_store.h"
#include "app/messaging/im/wk_transport.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace kestrin::messaging::im {

namespace wk_status {
inline constexpr int failed = 0;
inline constexpr int connected = 1;
inline constexpr int kicked = 2;
inline constexpr int syncing = 3;
inline constexpr int connecting = 4;
inline constexpr int noNetwork = 5;
inline constexpr int syncCompleted = 6;
}  // namespace wk_status

struct WkClientOptions {
    QString uid;
    QString token;
    ImEndpoint endpoint;
    int deviceFlag = 2;
    QString deviceId;
    quint8 protocolVersion = kOfferedProtocolVersion;
    QString databaseFolder;  // the store's file lives here
};

// Heartbeat and watchdog intervals; tests shorten them.
struct WkClientTimings {
    int pingIntervalMs = 60000;
    int pongTimeoutMs = 15000;  // no inbound byte this long after a PING closes the connection
    int carrierConnectTimeoutMs = 10000;  // TCP or WebSocket connect, before CONNECT is sent
    int connackTimeoutMs = 10000;
};

struct WkConnectionInfo {
    quint64 nodeId = 0;
    quint8 protocolVersion = 0;
};

class WkClient : public QObject {
    Q_OBJECT
public:
    using StatusListener = std::function<void(int status, std::optional<int> reason, std::optional<WkConnectionInfo>)>;
    using MessagesListener = std::function<void(const QList<WkMessage> &messages)>;
    using RefreshedListener = std::function<void(const WkMessage &message)>;
    using ConversationSyncCallback =
        std::function<QCoro::Task<std::optional<ConversationSyncResult>>(QString lastMsgSeqs, int msgCount, qint64 version)>;
    using ChannelSyncCallback = std::function<QCoro::Task<std::optional<ChannelSyncPage>>(
        QString channelId, int channelType, qint64 startSeq, qint64 endSeq, int limit, int direction)>;

    // What the client asks the application for on a conversation sync.
    static constexpr int kConversationSyncMessageCount = 200;

    explicit WkClient(QObject *parent = nullptr);
    ~WkClient() override;

    void setTimings(const WkClientTimings &timings) { m_timings = timings; }

    // Takes the options and opens the uid's store; false when the store cannot be opened.
    QCoro::Task<bool> setup(WkClientOptions options);
    // Connects with the options of the last set-up; nothing while connecting or connected.
    void connectToServer();
    // Closes the connection (status 0). With logout it also forgets uid and token, marks messages
    // still being sent as failed and closes the store.
    void disconnectFromServer(bool logout);

    int status() const { return m_status; }
    bool hasOptions() const { return m_options.has_value(); }
    bool hasOpenDatabase() const { return m_store.isOpen(); }
    WkMessageStore &store() { return m_store; }

    void addConnectionStatusListener(const QString &key, StatusListener listener);
    void addNewMessageListener(const QString &key, MessagesListener listener);
    void addRefreshedMessageListener(const QString &key, RefreshedListener listener);
    void setConversationSyncCallback(ConversationSyncCallback callback) { m_conversationSync = std::move(callback); }
    void setChannelSyncCallback(ChannelSyncCallback callback) { m_channelSync = std::move(callback); }

    // Asks the channel-sync callback for a page with exactly these values, stores what it answers,
    // then calls completion with the page (or nothing when it gave nothing or no callback is set).
    QCoro::Task<> syncChannelMessages(QString channelId, int channelType, qint64 startSeq, qint64 endSeq, int limit,
                                      int direction, std::function<void(std::optional<ChannelSyncPage>)> completion);
    // The newest 20 shown rows of a channel (below orderSeq when given). Throws on store errors.
    QCoro::Task<QList<WkMessage>> queryChannelMessages(QString channelId, int channelType, std::optional<qint64> orderSeq,
                                                       bool inclusive);

    // Sends one message (payload: the content JSON) and waits for its SENDACK; none when the
    // connection is not up or goes away first.
    QCoro::Task<std::optional<SendackPacket>> sendMessage(QString channelId, int channelType, QString clientMsgNo,
                                                          QByteArray payload);

private:
    enum class Phase { idle, connecting, handshaking, connected };
    struct PendingSend;

    void teardownConnection();
    void reportStatus(int status, std::optional<int> reason = std::nullopt,
                      std::optional<WkConnectionInfo> info = std::nullopt);
    void closeLocally(const QString &why);
    void onOpened(quint64 generation);
    void onReceived(quint64 generation, const QByteArray &bytes);
    void onTransportClosed(quint64 generation, const QString &reason);
    void watchNetworkReachability();
    void onNetworkGone();
    void handleConnack(const ConnackPacket &packet);
    void handleSendack(const SendackPacket &packet);
    QCoro::Task<> runConversationSync(quint64 generation);
    QCoro::Task<> drainReceivedBatches();
    std::optional<WkMessage> openReceived(const RecvPacket &packet) const;
    // False (with a log line) when the packet cannot be encoded.
    bool write(const Packet &packet);
    // Logs a frame the reader skipped and acknowledges an unreadable RECV. Throws ProtocolError
    // for an unreadable CONNACK, which the handshake cannot do without.
    void skipFrame(const ReadFrame &frame);
    void publishRefreshed(const QList<WkMessage> &messages);

    WkClientTimings m_timings;
    std::optional<WkClientOptions> m_options;
    WkMessageStore m_store;
    std::unique_ptr<WkTransport> m_transport;
    FrameReader m_reader;
    std::optional<SessionCipher> m_cipher;
    std::optional<X25519KeyPair> m_keys;
    quint8 m_version = kOfferedProtocolVersion;
    Phase m_phase = Phase::idle;
    int m_status = wk_status::failed;
    quint64 m_generation = 0;
    quint32 m_clientSeq = 0;
    QTimer m_pingTimer;
    QTimer m_pongTimer;
    QTimer m_handshakeTimer;  // carrier connect, then the CONNACK
    std::deque<std::pair<quint64, QList<RecvPacket>>> m_receivedBatches;
    bool m_draining = false;
    bool m_watchingNetwork = false;
    QMap<quint32, std::shared_ptr<PendingSend>> m_pendingSends;
    QMap<QString, StatusListener> m_statusListeners;
    QMap<QString, MessagesListener> m_messageListeners;
    QMap<QString, RefreshedListener> m_refreshedListeners;
    ConversationSyncCallback m_conversationSync;
    ChannelSyncCallback m_channelSync;
};

}  // namespace kestrin::messaging::im
