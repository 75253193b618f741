/*
 * Keeps one connection to the messaging server, from carrier connect through handshake to live
 * traffic, and passes what arrives to the store and the listeners. connectToServer creates a
 * transport whose signals lead to onOpened, onReceived and onTransportClosed; the CONNACK then
 * yields the session cipher and starts the conversation sync. Received messages queue up for
 * drainReceivedBatches, which stores, publishes and acknowledges them. teardownConnection raises
 * m_generation, and callbacks compare the number they hold with it to tell that their connection
 * is over. Coroutines that touch the client after a wait also hold a QPointer, since it may be
 * destroyed meanwhile.
 */
#include "app/messaging/im/wk_client.h"

#include "app/messaging/messaging_log.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFuture>
#include <QNetworkInformation>
#include <QPointer>
#include <QPromise>

namespace kestrin::messaging::im {

// One sent message waiting for its SENDACK. handleSendack finishes it with the packet,
// teardownConnection with nullopt; done lets the first result stand, as a promise must not be
// finished twice.
struct WkClient::PendingSend {
    QPromise<std::optional<SendackPacket>> promise;
    bool done = false;
    void finish(std::optional<SendackPacket> ack)
    {
        if (done)
            return;
        done = true;
        promise.addResult(std::move(ack));
        promise.finish();
    }
};

WkClient::WkClient(QObject *parent) : QObject(parent)
{
    m_pongTimer.setSingleShot(true);
    m_handshakeTimer.setSingleShot(true);
    // The pong timer is not restarted while it runs: with pings every 10 s and a 15 s limit, a
    // restart on each ping would push the deadline away forever. With the default 60 s and 15 s, a
    // link that falls silent right after a ping was answered is closed about 75 s after that ping.
    connect(&m_pingTimer, &QTimer::timeout, this, [this] {
        if (m_phase != Phase::connected)
            return;
        write(PingPacket{});
        if (!m_pongTimer.isActive())
            m_pongTimer.start(m_timings.pongTimeoutMs);
    });
    connect(&m_pongTimer, &QTimer::timeout, this, [this] { closeLocally(QStringLiteral("no reply to ping")); });
    connect(&m_handshakeTimer, &QTimer::timeout, this, [this] {
        closeLocally(m_phase == Phase::connecting ? QStringLiteral("carrier connect timed out")
                                                  : QStringLiteral("no connack"));
    });
}

void WkClient::watchNetworkReachability()
{
    // Loaded with the first connection, not at start: the backend's plugins and its system-bus
    // queries would otherwise delay the first window.
    if (m_watchingNetwork)
        return;
    // Set before the load, so a platform without a reachability backend is asked once and not
    // again on every connect.
    m_watchingNetwork = true;
    if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    if (reachability == QNetworkInformation::Reachability::Disconnected)
                        onNetworkGone();
                });
    }
}

WkClient::~WkClient()
{
    // Waiting sendMessage calls get nullopt here, while the members still exist; no status is
    // reported.
    teardownConnection();
}

void WkClient::addConnectionStatusListener(const QString &key, StatusListener listener)
{
    // A listener added under a key already in use replaces the earlier one; the two maps below
    // work the same way.
    m_statusListeners.insert(key, std::move(listener));
}

void WkClient::addNewMessageListener(const QString &key, MessagesListener listener)
{
    m_messageListeners.insert(key, std::move(listener));
}

void WkClient::addRefreshedMessageListener(const QString &key, RefreshedListener listener)
{
    m_refreshedListeners.insert(key, std::move(listener));
}

// When the uid's file is already open it is not opened again, yet the new token and endpoint are
// taken and count from the next connectToServer. The options also stay when opening fails; while
// no store is open, received messages go to the listeners unstored.
QCoro::Task<bool> WkClient::setup(WkClientOptions options)
{
    if (options.uid.isEmpty() || options.databaseFolder.isEmpty())
        co_return false;
    // Built before the options are moved from, as the move may leave their strings empty.
    const QString path = QDir(options.databaseFolder).filePath(WkMessageStore::fileNameForUid(options.uid));
    const bool sameStore = m_store.isOpen() && m_store.path() == path;
    m_options = std::move(options);
    if (sameStore)
        co_return true;
    QPointer<WkClient> self = this;
    try {
        if (!QDir().mkpath(m_options->databaseFolder))
            co_return false;
        co_await m_store.open(path);
    } catch (const std::exception &error) {
        if (self)
            writeMessagingLine(QStringLiteral("message store cannot be opened: ") + QString::fromUtf8(error.what()));
        co_return false;
    }
    co_return bool(self);
}

void WkClient::connectToServer()
{
    if (!m_options || m_phase != Phase::idle)
        return;
    watchNetworkReachability();
    // Even from the idle phase this is needed: it raises m_generation and clears the reader, so
    // the new connection gets a number that no earlier callback holds.
    teardownConnection();
    const quint64 generation = m_generation;
    m_phase = Phase::connecting;
    m_transport = createTransport(m_options->endpoint.kind);
    connect(m_transport.get(), &WkTransport::opened, this, [this, generation] { onOpened(generation); });
    connect(m_transport.get(), &WkTransport::received, this,
            [this, generation](const QByteArray &bytes) { onReceived(generation, bytes); });
    connect(m_transport.get(), &WkTransport::closed, this,
            [this, generation](const QString &reason) { onTransportClosed(generation, reason); });
    reportStatus(wk_status::connecting);
    // A status listener may call disconnectFromServer on hearing of the connecting status. The
    // transport is gone then, and there is nothing left to open.
    if (generation == m_generation && m_transport) {
        m_handshakeTimer.start(m_timings.carrierConnectTimeoutMs);
        m_transport->open(m_options->endpoint);
    }
}

// Without logout the options stay, so connectToServer can connect again; after a logout it does
// nothing until the next setup. The status goes out even when no connection was up.
void WkClient::disconnectFromServer(bool logout)
{
    teardownConnection();
    reportStatus(wk_status::failed);
    if (!logout)
        return;
    m_options.reset();
    if (m_store.isOpen()) {
        // In order on the worker: the marks land before the file closes.
        m_store.markSendingAsFailed();
        m_store.close();
    }
}

// Brings the client back to idle from whatever phase it is in. Raising m_generation comes first,
// so anything that runs during the later steps already sees this connection as over.
void WkClient::teardownConnection()
{
    ++m_generation;
    m_pingTimer.stop();
    m_pongTimer.stop();
    m_handshakeTimer.stop();
    if (m_transport) {
        m_transport->disconnect(this);
        m_transport->close();
        // Later: this may run inside one of the transport's own signals.
        m_transport.release()->deleteLater();
    }
    m_reader.clear();
    m_cipher.reset();
    m_keys.reset();
    m_phase = Phase::idle;
    // The map is emptied before the promises are finished, so code that reacts to a result finds
    // no entry of the dead connection.
    const auto pending = m_pendingSends;
    m_pendingSends.clear();
    for (const auto &send : pending)
        send->finish(std::nullopt);
}

void WkClient::reportStatus(int status, std::optional<int> reason, std::optional<WkConnectionInfo> info)
{
    m_status = status;
    // The loop runs over a copy, so a listener may add or replace listeners during the call; they
    // are heard from the next status on. Calls follow the order of the keys, not of registration.
    const auto listeners = m_statusListeners;
    for (const StatusListener &listener : listeners)
        listener(status, reason, info);
}

// Ends the connection by the client's own decision, such as after a timeout or a protocol error,
// and reports failed; losses from outside report noNetwork instead. In the idle phase it does
// nothing, so a late call reports no second failure.
void WkClient::closeLocally(const QString &why)
{
    if (m_phase == Phase::idle)
        return;
    writeMessagingLine(QStringLiteral("messaging connection closed locally: ") + why);
    teardownConnection();
    reportStatus(wk_status::failed);
}

void WkClient::onNetworkGone()
{
    if (m_phase == Phase::idle)
        return;
    writeMessagingLine(QStringLiteral("messaging connection lost: network unreachable"));
    teardownConnection();
    reportStatus(wk_status::noNetwork);
}

void WkClient::onTransportClosed(quint64 generation, const QString &reason)
{
    if (generation != m_generation)
        return;
    writeMessagingLine(QStringLiteral("messaging connection lost: ") + reason);
    teardownConnection();
    reportStatus(wk_status::noNetwork);
}

// Encodes with m_version, which handleConnack sets to the negotiated version. True means only that
// the packet could be encoded, not that it was delivered.
bool WkClient::write(const Packet &packet)
{
    QByteArray frame;
    try {
        frame = encodePacket(packet, m_version);
    } catch (const ProtocolError &error) {
        writeMessagingLine(QStringLiteral("messaging packet not encoded: ") + QString::fromUtf8(error.what()));
        return false;
    }
    if (m_transport)
        m_transport->send(frame);
    return true;
}

// Starts the handshake once the carrier is up. A fresh key pair is made for this connection and
// its public half goes out in CONNECT, so that handleConnack can derive the cipher from the
// server's key.
void WkClient::onOpened(quint64 generation)
{
    if (generation != m_generation || !m_options)
        return;
    m_phase = Phase::handshaking;
    m_version = m_options->protocolVersion;
    m_reader.setVersion(m_version);
    try {
        m_keys = X25519KeyPair::generate();
    } catch (const CryptoError &error) {
        closeLocally(QString::fromUtf8(error.what()));
        return;
    }
    ConnectPacket connect;
    connect.version = m_options->protocolVersion;
    connect.deviceFlag = quint8(m_options->deviceFlag);
    connect.deviceId = m_options->deviceId;
    connect.uid = m_options->uid;
    connect.token = m_options->token;
    connect.clientTimestamp = QDateTime::currentMSecsSinceEpoch();
    connect.clientKey = QString::fromLatin1(m_keys->publicKey.toBase64());
    if (!write(connect)) {
        closeLocally(QStringLiteral("CONNECT cannot be encoded"));
        return;
    }
    // Restarts the timer that guarded the carrier connect, now for the CONNACK. With the defaults
    // the two waits may add up to 20 s.
    m_handshakeTimer.start(m_timings.connackTimeoutMs);
}

// Feeds the bytes to the reader and handles each complete frame. RECV packets are gathered, so one
// read makes one batch however many messages it held; the other packets are handled at once. PONG
// needs no branch, as stopping the pong timer has done its work. A ProtocolError from the reader,
// skipFrame or handleConnack is caught here and closes the connection.
void WkClient::onReceived(quint64 generation, const QByteArray &bytes)
{
    if (generation != m_generation)
        return;
    m_pongTimer.stop();  // any inbound byte shows the connection is alive
    m_reader.append(bytes);
    QList<RecvPacket> batch;
    try {
        // A handler, or a status listener it calls, may tear the connection down. The reader is
        // cleared then, and the loop must not go on for a newer connection.
        while (generation == m_generation) {
            std::optional<ReadFrame> frame = m_reader.next();
            if (!frame)
                break;
            if (!frame->packet) {
                skipFrame(*frame);
                continue;
            }
            Packet &packet = *frame->packet;
            if (auto *recv = std::get_if<RecvPacket>(&packet)) {
                if (m_phase == Phase::connected)
                    batch.append(std::move(*recv));
            } else if (auto *connack = std::get_if<ConnackPacket>(&packet)) {
                handleConnack(*connack);
            } else if (auto *sendack = std::get_if<SendackPacket>(&packet)) {
                handleSendack(*sendack);
            } else if (auto *disconnect = std::get_if<DisconnectPacket>(&packet)) {
                writeMessagingLine(QStringLiteral("messaging server disconnected: reason=") +
                        QString::number(disconnect->reasonCode) + QStringLiteral(" ") + disconnect->reason);
                teardownConnection();
                reportStatus(wk_status::kicked, disconnect->reasonCode);
            }
        }
    } catch (const ProtocolError &error) {
        closeLocally(QStringLiteral("protocol error: ") + QString::fromUtf8(error.what()));
        return;
    }
    // When a DISCONNECT follows messages in the same read, the generation has moved on and those
    // messages are neither stored nor acknowledged.
    if (!batch.isEmpty() && generation == m_generation) {
        m_receivedBatches.emplace_back(generation, std::move(batch));
        drainReceivedBatches();
    }
}

void WkClient::skipFrame(const ReadFrame &frame)
{
    if (m_phase == Phase::handshaking && frame.type == quint8(FrameType::connack))
        throw ProtocolError("unreadable CONNACK: " + frame.skipped.toStdString());
    writeMessagingLine(QStringLiteral("messaging frame skipped: type=") + QString::number(frame.type) +
                       QStringLiteral(" ") + frame.skipped);
    // Answered all the same, or the server sends it again on every connection; the history
    // sync brings what it held.
    if (frame.unreadableRecvAck && m_phase == Phase::connected)
        write(*frame.unreadableRecvAck);
}

void WkClient::handleConnack(const ConnackPacket &packet)
{
    if (m_phase != Phase::handshaking) {
        writeMessagingLine(QStringLiteral("messaging frame skipped: CONNACK outside the handshake"));
        return;
    }
    m_handshakeTimer.stop();
    if (packet.reasonCode != kReasonSuccess) {
        writeMessagingLine(QStringLiteral("messaging server refused the connection: reason=") + QString::number(packet.reasonCode));
        teardownConnection();
        reportStatus(wk_status::failed, packet.reasonCode);
        return;
    }
    // A server that names no version is taken to speak the offered one. The exceptions thrown from
    // here on end in closeLocally, by way of onReceived.
    const quint8 version = packet.serverVersion.value_or(m_options->protocolVersion);
    if (version < kOldestProtocolVersion || version > kOfferedProtocolVersion)
        throw ProtocolError("server negotiated unsupported protocol version " + std::to_string(version));
    try {
        const QByteArray serverKey = QByteArray::fromBase64(packet.serverKey.toLatin1());
        m_cipher = SessionCipher::derive(x25519SharedSecret(m_keys->privateKey, serverKey), packet.salt);
    } catch (const CryptoError &error) {
        throw ProtocolError(std::string("key agreement failed: ") + error.what());
    }
    // The reader is switched before it reads its next frame, since frames behind the CONNACK in
    // the same buffer are decoded with the negotiated version. The cipher is set before the phase
    // becomes connected, because sending and receiving depend on it from then on.
    m_version = version;
    m_reader.setVersion(version);
    m_phase = Phase::connected;
    m_pingTimer.start(m_timings.pingIntervalMs);
    const quint64 generation = m_generation;
    reportStatus(wk_status::connected, packet.reasonCode, WkConnectionInfo{packet.nodeId, version});
    if (generation == m_generation)
        runConversationSync(generation);
}

// Passes the store's last sequences and largest conversation version to the sync callback and
// stores what it returns. syncCompleted is reported even when no callback is set or the sync
// fails, so listeners are not left in the syncing status, but not once the connection has been
// replaced.
QCoro::Task<> WkClient::runConversationSync(quint64 generation)
{
    QPointer<WkClient> self = this;
    reportStatus(wk_status::syncing);
    if (m_conversationSync && m_store.isOpen()) {
        try {
            const QString lastMsgSeqs = co_await m_store.lastMessageSeqs();
            if (!self)
                co_return;
            const qint64 version = co_await m_store.largestConversationVersion();
            if (!self)
                co_return;
            const std::optional<ConversationSyncResult> result =
                co_await m_conversationSync(lastMsgSeqs, kConversationSyncMessageCount, version);
            if (!self)
                co_return;
            // Asked again because a logout may have closed the store while the callback ran.
            if (result && m_store.isOpen()) {
                const StoreOutcome outcome = co_await m_store.storeConversations(result->conversations);
                if (!self)
                    co_return;
                publishRefreshed(outcome.changed);
            }
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            writeMessagingLine(QStringLiteral("conversation sync failed: ") + QString::fromUtf8(error.what()));
        }
    }
    if (generation == m_generation)
        reportStatus(wk_status::syncCompleted);
}

// Turns a RECV packet into a store message or throws; the caller catches per packet, so one bad
// payload does not cost the rest of its batch. For uid u1, a direct message with channel u1 from
// u2 is filed under channel u2. An encrypted packet needs m_cipher, which drainReceivedBatches
// checks first.
std::optional<WkMessage> WkClient::openReceived(const RecvPacket &packet) const
{
    QByteArray plain = packet.payload;
    if (!(packet.setting & message_setting::noEncrypt)) {
        if (m_cipher->messageKey(recvVerificationBytes(packet)) != packet.msgKey)
            writeMessagingLine(QStringLiteral("received message key mismatch: channel=") + packet.channelId +
                    QStringLiteral(" seq=") + QString::number(packet.messageSeq));
        plain = m_cipher->decrypt(packet.payload);
    }
    const std::optional<Json> decoded = backend::decodeJsonText(std::string_view(plain.constData(), plain.size()));
    if (!decoded || !decoded->is_object())
        throw std::runtime_error("payload is not a JSON object");
    const Json &content = *decoded;
    WkMessage message;
    message.clientMsgNo = packet.clientMsgNo;
    message.messageId = QString::number(packet.messageId);
    message.messageSeq = qint64(packet.messageSeq);
    message.channelId = packet.channelId;
    message.channelType = packet.channelType;
    // A direct message addressed to this user belongs to the conversation with its sender.
    if (packet.channelType == 1 && m_options && packet.channelId == m_options->uid && !packet.fromUid.isEmpty())
        message.channelId = packet.fromUid;
    message.contentType = backend::intIfFits(backend::readIntValue(backend::jsonAt(content, "type"))).value_or(0);
    // The text is kept as received instead of being rebuilt from the parsed JSON, so fields this
    // code does not read survive.
    message.content = decodeUtf8Exactly(plain);
    message.fromUid = packet.fromUid;
    message.timestamp = packet.timestamp;
    message.setting = packet.setting;
    message.status = message_status::sent;
    return message;
}

// Works off the queue one batch at a time. m_draining admits a single run: a call made while that
// run waits for the store returns at once, and the running loop picks up the new batch, which
// keeps batches in order of arrival.
QCoro::Task<> WkClient::drainReceivedBatches()
{
    if (m_draining)
        co_return;
    m_draining = true;
    QPointer<WkClient> self = this;
    while (self && !m_receivedBatches.empty()) {
        auto [generation, packets] = std::move(m_receivedBatches.front());
        m_receivedBatches.pop_front();
        // A batch from an earlier connection belongs to a session with other keys, so the present
        // cipher could not open it.
        if (generation != m_generation || !m_cipher)
            continue;
        QList<WkMessage> messages;
        for (const RecvPacket &packet : packets) {
            try {
                if (auto message = openReceived(packet))
                    messages.append(*message);
            } catch (const std::exception &error) {
                // Acknowledged below all the same: the history sync fetches it.
                writeMessagingLine(QStringLiteral("received message dropped: channel=") + packet.channelId +
                        QStringLiteral(" seq=") + QString::number(packet.messageSeq) + QStringLiteral(" error=") +
                        QString::fromUtf8(error.what()));
            }
        }
        // What was inserted goes to the new-message listeners, what changed to the refreshed ones.
        // With no open store or a failed write, all opened messages count as inserted, so the
        // listeners still get them.
        StoreOutcome outcome;
        if (m_store.isOpen() && !messages.isEmpty()) {
            try {
                outcome = co_await m_store.storeMessages(messages);
            } catch (const std::exception &error) {
                if (!self)
                    co_return;
                writeMessagingLine(QStringLiteral("received messages not stored: ") + QString::fromUtf8(error.what()));
                outcome.inserted = messages;
            }
            if (!self)
                co_return;
        } else {
            outcome.inserted = messages;
        }
        if (!outcome.inserted.isEmpty()) {
            const auto listeners = m_messageListeners;
            for (const MessagesListener &listener : listeners)
                listener(outcome.inserted);
        }
        publishRefreshed(outcome.changed);
        // Acknowledged only after the store and the listeners had their turn, and only on the
        // connection that brought the packets.
        if (self && generation == m_generation)
            for (const RecvPacket &packet : packets)
                write(RecvackPacket{packet.messageId, packet.messageSeq});
    }
    if (self)
        m_draining = false;
}

void WkClient::publishRefreshed(const QList<WkMessage> &messages)
{
    const auto listeners = m_refreshedListeners;
    for (const WkMessage &message : messages)
        for (const RefreshedListener &listener : listeners)
            listener(message);
}

// take removes the entry, so a repeated SENDACK finds none; a number nobody waits for gives a null
// pointer and is ignored.
void WkClient::handleSendack(const SendackPacket &packet)
{
    if (auto pending = m_pendingSends.take(packet.clientSeq))
        pending->finish(packet);
}

QCoro::Task<std::optional<SendackPacket>> WkClient::sendMessage(QString channelId, int channelType, QString clientMsgNo,
                                                                QByteArray payload)
{
    if (m_phase != Phase::connected || !m_cipher)
        co_return std::nullopt;
    SendPacket send;
    // Counts on across connections, so a new connection does not start again with numbers used on
    // the last one.
    send.clientSeq = ++m_clientSeq;
    send.clientMsgNo = clientMsgNo;
    send.channelId = channelId;
    send.channelType = quint8(channelType);
    send.payload = m_cipher->encrypt(payload);
    // Computed after the fields above are set, as the verification bytes are taken from the packet
    // itself.
    send.msgKey = m_cipher->messageKey(sendVerificationBytes(send));
    auto pending = std::make_shared<PendingSend>();
    QFuture<std::optional<SendackPacket>> future = pending->promise.future();
    pending->promise.start();
    // Registered before the write, so a SENDACK cannot arrive before its entry exists.
    m_pendingSends.insert(send.clientSeq, pending);
    if (!write(send)) {
        m_pendingSends.remove(send.clientSeq);
        co_return std::nullopt;
    }
    // Ends with the SENDACK or at teardown, the destructor's included. No member is used after the
    // wait, so no QPointer is needed.
    co_return co_await future;
}

// completion runs after the store had its turn, so a query made from it can find the rows; it gets
// the page even when storing failed. If the client is destroyed during a wait, completion is not
// called. The parameters are taken by value because the caller's variables may be gone when the
// coroutine resumes.
QCoro::Task<> WkClient::syncChannelMessages(QString channelId, int channelType, qint64 startSeq, qint64 endSeq, int limit,
                                            int direction, std::function<void(std::optional<ChannelSyncPage>)> completion)
{
    if (!m_channelSync) {
        completion(std::nullopt);
        co_return;
    }
    QPointer<WkClient> self = this;
    std::optional<ChannelSyncPage> page = co_await m_channelSync(channelId, channelType, startSeq, endSeq, limit, direction);
    if (!self)
        co_return;
    if (page && m_store.isOpen()) {
        QList<WkMessage> rows;
        for (const SyncMessage &message : page->messages)
            rows.append(wkMessageFromSync(message));
        try {
            const StoreOutcome outcome = co_await m_store.storeMessages(rows);
            if (!self)
                co_return;
            publishRefreshed(outcome.changed);
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            writeMessagingLine(QStringLiteral("channel page not stored: ") + QString::fromUtf8(error.what()));
        }
    }
    completion(std::move(page));
}

QCoro::Task<QList<WkMessage>> WkClient::queryChannelMessages(QString channelId, int channelType,
                                                             std::optional<qint64> orderSeq, bool inclusive)
{
    co_return co_await m_store.channelPage(channelId, channelType, orderSeq, inclusive);
}

}  // namespace kestrin::messaging::im
