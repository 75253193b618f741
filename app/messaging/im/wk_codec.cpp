/*
 * Translates between packets and the bytes of the messaging protocol. A frame is a header byte
 * with type and flags, a length of variable size and a body of big-endian fields; PING and PONG
 * are the header byte alone. encodePacket builds a frame through the encodeBody overloads, while
 * FrameReader collects stream bytes, cuts out whole frames and has decodeFrameBody read them.
 * Several fields depend on the protocol version, so both directions must use the one negotiated
 * for the connection. A body that cannot be read costs only its own frame, whereas a broken length
 * throws.
 */
#include "app/messaging/im/wk_codec.h"

#include <QStringDecoder>
#include <QtEndian>

namespace kestrin::messaging::im {

namespace {

// Builds a body field by field. The order of the calls is the wire layout and has to match the
// reads in decodeFrameBody.
class BodyWriter {
public:
    void u8(quint8 value) { m_bytes.append(char(value)); }
    void u32(quint32 value)
    {
        char raw[4];
        qToBigEndian(value, raw);
        m_bytes.append(raw, 4);
    }
    void i32(qint32 value) { u32(quint32(value)); }
    void u64(quint64 value)
    {
        char raw[8];
        qToBigEndian(value, raw);
        m_bytes.append(raw, 8);
    }
    void i64(qint64 value) { u64(quint64(value)); }
    // Message sequences take 8 bytes from version 6 on and 4 before, where the cast keeps only the
    // low 32 bits.
    void seq(quint64 value, quint8 version)
    {
        if (version >= 6)
            u64(value);
        else
            u32(quint32(value));
    }
    void str(const QString &text, const char *field)
    {
        // The limit counts UTF-8 bytes, not characters: 11,000 Chinese characters of 3 bytes each
        // make 33,000 and are refused. BodyReader takes the length as a signed 16-bit number, so a
        // larger one would come back negative.
        const QByteArray utf8 = text.toUtf8();
        if (utf8.size() > kMaxStringBytes)
            throw ProtocolError(std::string(field) + " is longer than 32767 bytes");
        char raw[2];
        qToBigEndian(quint16(utf8.size()), raw);
        m_bytes.append(raw, 2);
        m_bytes.append(utf8);
    }
    void rest(const QByteArray &bytes) { m_bytes.append(bytes); }
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads fields from a body it does not own, so the bytes must outlive the reader. Every read goes
// through take, which throws instead of passing the end; the field names serve only the error
// texts.
class BodyReader {
public:
    explicit BodyReader(QByteArrayView body) : m_body(body) {}

    quint8 u8(const char *field) { return quint8(take(1, field)[0]); }
    quint32 u32(const char *field) { return qFromBigEndian<quint32>(take(4, field).data()); }
    qint32 i32(const char *field) { return qint32(u32(field)); }
    quint64 u64(const char *field) { return qFromBigEndian<quint64>(take(8, field).data()); }
    qint64 i64(const char *field) { return qint64(u64(field)); }
    quint64 seq(quint8 version, const char *field) { return version >= 6 ? u64(field) : u32(field); }
    QString str(const char *field)
    {
        const qint16 length = qFromBigEndian<qint16>(take(2, field).data());
        if (length < 0)
            throw ProtocolError(std::string(field) + " has a negative length");
        return decodeUtf8Exactly(take(length, field));
    }
    // Copied out, since the payload is kept after the frame's body is gone.
    QByteArray rest() { return take(m_body.size() - m_pos, "payload").toByteArray(); }
    bool atEnd() const { return m_pos >= m_body.size(); }
    void expectEnd(const char *packet) const
    {
        if (!atEnd())
            throw ProtocolError(std::string(packet) + " has bytes after its last field");
    }

private:
    QByteArrayView take(qsizetype count, const char *field)
    {
        // Compared with what is left instead of being added to m_pos, so a large count cannot
        // overflow.
        if (count > m_body.size() - m_pos)
            throw ProtocolError(std::string(field) + " runs past the end of the frame");
        const QByteArrayView part = m_body.sliced(m_pos, count);
        m_pos += count;
        return part;
    }

    QByteArrayView m_body;
    qsizetype m_pos = 0;
};

// Writes the length in groups of 7 bits, lowest first, with the high bit set while more follow.
// 321 gives 65 with the high bit set, then 2, so the bytes are C1 02. The loop tests at its end so
// that an empty body still gets its one zero byte.
QByteArray lengthPrefix(qsizetype length)
{
    if (length > kMaxFrameBodyBytes)
        throw ProtocolError("frame body is longer than 1 MiB");
    QByteArray encoded;
    auto remaining = quint32(length);
    do {
        quint8 digit = remaining & 0x7F;
        remaining >>= 7;
        if (remaining > 0)
            digit |= 0x80;
        encoded.append(char(digit));
    } while (remaining > 0);
    return encoded;
}

QByteArray frame(FrameType type, quint8 flags, const QByteArray &body)
{
    QByteArray out;
    // The mask keeps stray flag bits from changing the type in the upper half.
    out.append(char((quint8(type) << 4) | (flags & 0x0F)));
    out.append(lengthPrefix(body.size()));
    out.append(body);
    return out;
}

QByteArray encodeBody(const ConnectPacket &p, quint8)
{
    BodyWriter w;
    w.u8(p.version);
    w.u8(p.deviceFlag);
    w.str(p.deviceId, "device id");
    w.str(p.uid, "uid");
    w.str(p.token, "token");
    w.i64(p.clientTimestamp);
    w.str(p.clientKey, "client key");
    return w.bytes();
}

QByteArray encodeBody(const ConnackPacket &p, quint8 version)
{
    BodyWriter w;
    // The version carried in the packet decides whether the node id follows; the caller's version
    // counts only when there is none. decodeFrameBody applies the same rule.
    const quint8 effective = p.serverVersion ? *p.serverVersion : version;
    if (p.serverVersion)
        w.u8(*p.serverVersion);
    w.i64(p.timeDiff);
    w.u8(p.reasonCode);
    w.str(p.serverKey, "server key");
    w.str(p.salt, "salt");
    if (effective >= 4)
        w.u64(p.nodeId);
    return w.bytes();
}

// expire depends on the version and topic on a setting bit, so both ends must agree on them. A
// reader at version 2 would take the four expire bytes for the start of the message key.
QByteArray encodeBody(const SendPacket &p, quint8 version)
{
    BodyWriter w;
    w.u8(p.setting);
    w.u32(p.clientSeq);
    w.str(p.clientMsgNo, "client message number");
    w.str(p.channelId, "channel id");
    w.u8(p.channelType);
    if (version >= 3)
        w.u32(p.expire);
    w.str(p.msgKey, "message key");
    if (p.setting & message_setting::topic)
        w.str(p.topic, "topic");
    if (p.payload.size() > kMaxStringBytes)
        throw ProtocolError("payload is longer than 32767 bytes");
    w.rest(p.payload);
    return w.bytes();
}

QByteArray encodeBody(const SendackPacket &p, quint8 version)
{
    BodyWriter w;
    w.i64(p.messageId);
    w.u32(p.clientSeq);
    w.seq(p.messageSeq, version);
    w.u8(p.reasonCode);
    return w.bytes();
}

QByteArray encodeBody(const RecvPacket &p, quint8 version)
{
    BodyWriter w;
    w.u8(p.setting);
    w.str(p.msgKey, "message key");
    w.str(p.fromUid, "sender uid");
    w.str(p.channelId, "channel id");
    w.u8(p.channelType);
    if (version >= 3)
        w.u32(p.expire);
    w.str(p.clientMsgNo, "client message number");
    w.i64(p.messageId);
    w.seq(p.messageSeq, version);
    w.i32(p.timestamp);
    if (p.setting & message_setting::topic)
        w.str(p.topic, "topic");
    w.rest(p.payload);
    return w.bytes();
}

QByteArray encodeBody(const RecvackPacket &p, quint8 version)
{
    BodyWriter w;
    w.i64(p.messageId);
    w.seq(p.messageSeq, version);
    return w.bytes();
}

QByteArray encodeBody(const DisconnectPacket &p, quint8)
{
    BodyWriter w;
    w.u8(p.reasonCode);
    w.str(p.reason, "reason");
    return w.bytes();
}

quint8 flagsOf(const Packet &packet)
{
    if (const auto *send = std::get_if<SendPacket>(&packet))
        return send->flags;
    if (const auto *recv = std::get_if<RecvPacket>(&packet))
        return recv->flags;
    // The body itself does not show whether it starts with a version byte, so this flag has to
    // tell the reader.
    if (const auto *connack = std::get_if<ConnackPacket>(&packet))
        return connack->serverVersion ? frame_flag::hasServerVersion : 0;
    return 0;
}

}  // namespace

FrameType frameTypeOf(const Packet &packet)
{
    // Indexed by the variant's position, so the entries must stand in the order of Packet's
    // alternatives; a new packet type needs its entry at the matching place.
    static constexpr FrameType types[] = {FrameType::connect, FrameType::connack, FrameType::send,
                                          FrameType::sendack, FrameType::recv,    FrameType::recvack,
                                          FrameType::ping,    FrameType::pong,    FrameType::disconnect};
    return types[packet.index()];
}

QByteArray encodePacket(const Packet &packet, quint8 version)
{
    const FrameType type = frameTypeOf(packet);
    if (type == FrameType::ping || type == FrameType::pong)
        return QByteArray(1, char(quint8(type) << 4));
    const QByteArray body = std::visit(
        [version](const auto &p) -> QByteArray {
            using T = std::decay_t<decltype(p)>;
            // visit compiles this for every alternative and encodeBody has no overload for PING
            // and PONG, so the branch is needed although both have returned above.
            if constexpr (std::is_same_v<T, PingPacket> || std::is_same_v<T, PongPacket>)
                return {};
            else
                return encodeBody(p, version);
        },
        packet);
    return frame(type, flagsOf(packet), body);
}

// Reads one complete body in the field order that encodeBody writes. CONNECT, CONNACK and RECVACK
// refuse extra bytes at the end, SENDACK and DISCONNECT ignore them, and SEND and RECV take them
// as payload. An unknown type leaves the switch and throws.
Packet decodeFrameBody(quint8 header, QByteArrayView body, quint8 version)
{
    const quint8 flags = header & 0x0F;
    BodyReader r(body);
    switch (FrameType(header >> 4)) {
    case FrameType::connect: {
        ConnectPacket p;
        p.version = r.u8("version");
        p.deviceFlag = r.u8("device flag");
        p.deviceId = r.str("device id");
        p.uid = r.str("uid");
        p.token = r.str("token");
        p.clientTimestamp = r.i64("client timestamp");
        p.clientKey = r.str("client key");
        r.expectEnd("CONNECT");
        return p;
    }
    case FrameType::connack: {
        ConnackPacket p;
        if (flags & frame_flag::hasServerVersion)
            p.serverVersion = r.u8("server version");
        const quint8 effective = p.serverVersion ? *p.serverVersion : version;
        p.timeDiff = r.i64("time difference");
        p.reasonCode = r.u8("reason code");
        p.serverKey = r.str("server key");
        p.salt = r.str("salt");
        if (effective >= 4)
            p.nodeId = r.u64("node id");
        r.expectEnd("CONNACK");
        return p;
    }
    case FrameType::send: {
        SendPacket p;
        p.flags = flags;
        p.setting = r.u8("setting");
        p.clientSeq = r.u32("client sequence");
        p.clientMsgNo = r.str("client message number");
        p.channelId = r.str("channel id");
        p.channelType = r.u8("channel type");
        if (version >= 3)
            p.expire = r.u32("expire");
        p.msgKey = r.str("message key");
        if (p.setting & message_setting::topic)
            p.topic = r.str("topic");
        p.payload = r.rest();
        return p;
    }
    case FrameType::sendack: {
        SendackPacket p;
        p.messageId = r.i64("message id");
        p.clientSeq = r.u32("client sequence");
        p.messageSeq = r.seq(version, "message sequence");
        p.reasonCode = r.u8("reason code");
        return p;  // newer servers may append the client message number; it is not needed here
    }
    case FrameType::recv: {
        RecvPacket p;
        p.flags = flags;
        p.setting = r.u8("setting");
        p.msgKey = r.str("message key");
        p.fromUid = r.str("sender uid");
        p.channelId = r.str("channel id");
        p.channelType = r.u8("channel type");
        if (version >= 3)
            p.expire = r.u32("expire");
        p.clientMsgNo = r.str("client message number");
        p.messageId = r.i64("message id");
        p.messageSeq = r.seq(version, "message sequence");
        // The message id and sequence are known by now, so a failure from here on can still carry
        // the acknowledgement. An error in an earlier field leaves as a plain ProtocolError
        // without one.
        try {
            p.timestamp = r.i32("timestamp");
            if (p.setting & message_setting::topic)
                p.topic = r.str("topic");
            p.payload = r.rest();
        } catch (const ProtocolError &error) {
            throw UnreadableRecvError(error.what(), RecvackPacket{p.messageId, p.messageSeq});
        }
        return p;
    }
    case FrameType::recvack: {
        RecvackPacket p;
        p.messageId = r.i64("message id");
        p.messageSeq = r.seq(version, "message sequence");
        r.expectEnd("RECVACK");
        return p;
    }
    case FrameType::disconnect: {
        DisconnectPacket p;
        p.reasonCode = r.u8("reason code");
        p.reason = r.str("reason");
        return p;
    }
    case FrameType::ping:
        return PingPacket{};
    case FrameType::pong:
        return PongPacket{};
    }
    throw ProtocolError("unknown frame type " + std::to_string(header >> 4));
}

QString decodeUtf8Exactly(QByteArrayView bytes)
{
    // QString::fromUtf8 drops a leading byte-order mark; protocol strings keep every byte.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

namespace {

bool isKnownFrameType(quint8 type)
{
    // A range test, which holds only while the frame types are numbered without gaps.
    return type >= quint8(FrameType::connect) && type <= quint8(FrameType::disconnect);
}

}  // namespace

// First uses up what is left of an oversized body, then buffers the remainder: with 1,000 bytes
// still to skip, a read of 1,500 leaves 500. Bytes reach m_buffer only once the skip count is
// zero, so the buffer begins with a frame header.
void FrameReader::append(QByteArrayView bytes)
{
    const qsizetype dropped = qMin(qsizetype(m_skipRemaining), bytes.size());
    m_skipRemaining -= quint32(dropped);
    bytes = bytes.sliced(dropped);
    m_buffer.append(bytes.data(), bytes.size());
}

void FrameReader::clear()
{
    m_buffer.clear();
    m_skipRemaining = 0;
}

// Takes one frame off the front, or returns nullopt and leaves the buffer as it is; the next call
// then parses again from the header. A frame that cannot be used comes back without a packet but
// with the reason, so the caller can go on to the next one.
std::optional<ReadFrame> FrameReader::next()
{
    if (m_buffer.isEmpty())
        return std::nullopt;
    const auto header = quint8(m_buffer.at(0));
    const quint8 type = header >> 4;
    // These two have no length, so they must be taken before one is parsed; the byte after them is
    // already the next header.
    if (type == quint8(FrameType::ping) || type == quint8(FrameType::pong)) {
        m_buffer.remove(0, 1);
        return ReadFrame{type, decodeFrameBody(header, {}, m_version), {}, {}};
    }
    quint32 length = 0;
    int shift = 0;
    qsizetype pos = 1;
    // The reverse of lengthPrefix: C1 02 gives 65 + (2 << 7) = 321. Four bytes hold 28 bits, which
    // fit the quint32; a fourth byte with its high bit still set leads to the exception.
    while (true) {
        if (pos >= m_buffer.size())
            return std::nullopt;  // the length itself is not complete yet
        const auto digit = quint8(m_buffer.at(pos++));
        length |= quint32(digit & 0x7F) << shift;
        shift += 7;
        if (!(digit & 0x80))
            break;
        if (pos > 4)  // nothing tells where the next frame starts
            throw ProtocolError("remaining length takes more than 4 bytes");
    }
    if (length > quint32(kMaxFrameBodyBytes)) {
        // Counted away as it arrives, never held.
        m_buffer.remove(0, pos);
        // With a length of 2,000,000 and 5,000 body bytes already here, append drops those and
        // leaves 1,995,000 to skip. exchange empties the buffer first, so append does not read
        // from the array it writes to.
        m_skipRemaining = length;
        append(QByteArray(std::exchange(m_buffer, {})));
        return ReadFrame{type, std::nullopt,
                         QStringLiteral("frame body of %1 bytes is longer than 1 MiB").arg(length), {}};
    }
    if (m_buffer.size() - pos < qsizetype(length))
        return std::nullopt;
    const QByteArray body = m_buffer.mid(pos, length);
    m_buffer.remove(0, pos + length);
    // Tested only after the body was removed, so an unknown type costs one frame and the next
    // starts at the right byte.
    if (!isKnownFrameType(type))
        return ReadFrame{type, std::nullopt, QStringLiteral("unknown frame type %1").arg(type), {}};
    try {
        return ReadFrame{type, decodeFrameBody(header, body, m_version), {}, {}};
    } catch (const UnreadableRecvError &error) {
        // The acknowledgement goes along with the skipped frame, so the client can answer a
        // message it could not read.
        return ReadFrame{type, std::nullopt, QString::fromUtf8(error.what()), error.ack()};
    } catch (const ProtocolError &error) {
        return ReadFrame{type, std::nullopt, QString::fromUtf8(error.what()), {}};
    }
}

}  // namespace kestrin::messaging::im
