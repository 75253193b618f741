#pragma once
// Encoding and decoding of the binary protocol's frames, and a reader that cuts a byte stream into
// frames. Malformed input ends in ProtocolError with a message that says what was wrong.

#include "app/messaging/im/wk_packets.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace kestrin::messaging::im {

// The whole frame: fixed header, remaining length (not for PING and PONG) and body.
QByteArray encodePacket(const Packet &packet, quint8 version);

// One frame's body after its fixed header byte. CONNACK reads its own server version first when
// the header says so, and then decodes by that version.
Packet decodeFrameBody(quint8 header, QByteArrayView body, quint8 version);

FrameType frameTypeOf(const Packet &packet);

// UTF-8 as it stands, a leading byte-order mark included.
QString decodeUtf8Exactly(QByteArrayView bytes);

// One complete frame: its packet, or why it was skipped. A RECV that was skipped after its id
// and sequence were read carries the RECVACK that still answers it.
struct ReadFrame {
    quint8 type = 0;  // the header's frame type
    std::optional<Packet> packet;
    QString skipped;
    std::optional<RecvackPacket> unreadableRecvAck;
};

// Cuts a byte stream (TCP bytes or the binary WebSocket messages in order) into frames. A frame
// whose length reads but whose body does not (too large, unknown type, fields that do not fit) is
// skipped by its length; a body over the limit is counted away as it arrives, never buffered.
class FrameReader {
public:
    void setVersion(quint8 version) { m_version = version; }
    quint8 version() const { return m_version; }
    void append(QByteArrayView bytes);
    // The next complete frame, none while one is still incomplete. Throws ProtocolError only when
    // the remaining length itself is broken, so no later frame can be found.
    std::optional<ReadFrame> next();
    void clear();
    qsizetype bufferedBytes() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    quint32 m_skipRemaining = 0;  // bytes of an oversized body still to come
    quint8 m_version = kOfferedProtocolVersion;
};

}  // namespace kestrin::messaging::im
