#pragma once
// The packets of the messaging server's binary protocol, as plain values. Field widths follow the
// protocol version the connection negotiated: expire from 3, the node id from 4, 64-bit message
// sequences from 6.

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <variant>

namespace kestrin::messaging::im {

enum class FrameType : quint8 {
    connect = 1,
    connack = 2,
    send = 3,
    sendack = 4,
    recv = 5,
    recvack = 6,
    ping = 7,
    pong = 8,
    disconnect = 9,
};

inline constexpr quint8 kOfferedProtocolVersion = 6;
inline constexpr quint8 kOldestProtocolVersion = 3;
// A body longer than this is refused before it is read.
inline constexpr int kMaxFrameBodyBytes = 1024 * 1024;
// A WebSocket message (one or more frames) longer than this ends the connection, which then
// reconnects: without it the socket would gather up to 2 GiB for one message.
inline constexpr int kMaxWebSocketMessageBytes = 16 * kMaxFrameBodyBytes;
inline constexpr int kMaxStringBytes = 32767;

// Low nibble of the fixed header of SEND and RECV.
namespace frame_flag {
inline constexpr quint8 noPersist = 0x01;
inline constexpr quint8 redDot = 0x02;
inline constexpr quint8 syncOnce = 0x04;
inline constexpr quint8 dup = 0x08;
// CONNACK only: a server version byte opens the body.
inline constexpr quint8 hasServerVersion = 0x01;
}  // namespace frame_flag

// The setting byte of SEND and RECV.
namespace message_setting {
inline constexpr quint8 topic = 0x08;
inline constexpr quint8 noEncrypt = 0x10;
inline constexpr quint8 signal = 0x20;
inline constexpr quint8 receipt = 0x80;
}  // namespace message_setting

// Reason code of a successful CONNACK or SENDACK.
inline constexpr quint8 kReasonSuccess = 1;

struct ConnectPacket {
    quint8 version = kOfferedProtocolVersion;
    quint8 deviceFlag = 0;
    QString deviceId;
    QString uid;
    QString token;
    qint64 clientTimestamp = 0;  // ms
    QString clientKey;           // Base64 of the client's X25519 public key
    bool operator==(const ConnectPacket &) const = default;
};

struct ConnackPacket {
    std::optional<quint8> serverVersion;  // present when the header flag says so
    qint64 timeDiff = 0;                   // ms
    quint8 reasonCode = 0;
    QString serverKey;
    QString salt;
    quint64 nodeId = 0;  // version 4 and later
    bool operator==(const ConnackPacket &) const = default;
};

struct SendPacket {
    quint8 flags = 0;
    quint8 setting = 0;
    quint32 clientSeq = 0;
    QString clientMsgNo;
    QString channelId;
    quint8 channelType = 0;
    quint32 expire = 0;  // version 3 and later
    QString msgKey;
    QString topic;  // with the topic setting
    QByteArray payload;
    bool operator==(const SendPacket &) const = default;
};

struct SendackPacket {
    qint64 messageId = 0;
    quint32 clientSeq = 0;
    quint64 messageSeq = 0;
    quint8 reasonCode = 0;
    bool operator==(const SendackPacket &) const = default;
};

struct RecvPacket {
    quint8 flags = 0;
    quint8 setting = 0;
    QString msgKey;
    QString fromUid;
    QString channelId;
    quint8 channelType = 0;
    quint32 expire = 0;  // version 3 and later
    QString clientMsgNo;
    qint64 messageId = 0;
    quint64 messageSeq = 0;
    qint32 timestamp = 0;  // seconds
    QString topic;         // with the topic setting
    QByteArray payload;
    bool operator==(const RecvPacket &) const = default;
};

struct RecvackPacket {
    qint64 messageId = 0;
    quint64 messageSeq = 0;
    bool operator==(const RecvackPacket &) const = default;
};

struct PingPacket {
    bool operator==(const PingPacket &) const = default;
};
struct PongPacket {
    bool operator==(const PongPacket &) const = default;
};

struct DisconnectPacket {
    quint8 reasonCode = 0;
    QString reason;
    bool operator==(const DisconnectPacket &) const = default;
};

using Packet = std::variant<ConnectPacket, ConnackPacket, SendPacket, SendackPacket, RecvPacket, RecvackPacket,
                            PingPacket, PongPacket, DisconnectPacket>;

// A frame, or a packet to encode, that breaks the protocol.
class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A RECV whose id and sequence were read but whose later fields were not.
class UnreadableRecvError : public ProtocolError {
public:
    UnreadableRecvError(const std::string &what, RecvackPacket ack) : ProtocolError(what), m_ack(ack) {}
    const RecvackPacket &ack() const { return m_ack; }

private:
    RecvackPacket m_ack;
};

}  // namespace kestrin::messaging::im
