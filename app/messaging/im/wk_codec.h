#pragma once
// Encoding and decoding of the binary protocol's frames, and a reader that cuts a byte stream into
// frames. Every malformed input ends in ProtocolError with a message that says what was wrong.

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

// Cuts a byte stream (TCP bytes or the binary WebSocket messages in order) into packets.
class FrameReader {
public:
    void setVersion(quint8 version) { m_version = version; }
    quint8 version() const { return m_version; }
    void append(QByteArrayView bytes) { m_buffer.append(bytes.data(), bytes.size()); }
    // The next complete packet, none while one is still incomplete. Throws ProtocolError.
    std::optional<Packet> next();
    void clear() { m_buffer.clear(); }
    qsizetype bufferedBytes() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    quint8 m_version = kOfferedProtocolVersion;
};

}  // namespace kestrin::messaging::im
