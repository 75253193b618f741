// Frames written by hand from the protocol's field tables, per negotiated version, and what the
// decoder does with damaged input.
#include "app/messaging/im/wk_codec.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kestrin::messaging::im;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

Packet decodeWhole(const QByteArray &frame, quint8 version)
{
    FrameReader reader;
    reader.setVersion(version);
    reader.append(frame);
    std::optional<Packet> packet = reader.next();
    EXPECT_TRUE(packet.has_value());
    EXPECT_EQ(reader.bufferedBytes(), 0);
    return packet.value_or(Packet{PingPacket{}});
}

struct GoldenCase {
    const char *name;
    quint8 version;
    Packet packet;
    const char *frameHex;
};

RecvPacket sampleRecv()
{
    RecvPacket p;
    p.flags = frame_flag::redDot;
    p.setting = 0;
    p.msgKey = QStringLiteral("k");
    p.fromUid = QStringLiteral("u2");
    p.channelId = QStringLiteral("u1");
    p.channelType = 1;
    p.expire = 0;
    p.clientMsgNo = QStringLiteral("c1");
    p.messageId = 0x0102030405060708;
    p.messageSeq = 7;
    p.timestamp = 0x65000000;
    p.payload = "AB";
    return p;
}

SendPacket sampleSend()
{
    SendPacket p;
    p.setting = 0;
    p.clientSeq = 5;
    p.clientMsgNo = QStringLiteral("c9");
    p.channelId = QStringLiteral("u2");
    p.channelType = 1;
    p.expire = 0;
    p.msgKey = QStringLiteral("m");
    p.payload = "XY";
    return p;
}

std::vector<GoldenCase> goldenCases()
{
    ConnectPacket connect{6, 2, QStringLiteral("d1"), QStringLiteral("u1"), QStringLiteral("t"), 1, QStringLiteral("k")};
    ConnackPacket connackV6{6, 0x10, 1, QStringLiteral("S"), QStringLiteral("salt"), 9};
    ConnackPacket connackV3{std::nullopt, -1, 1, QStringLiteral("S"), QStringLiteral("salt"), 0};
    RecvPacket recvV3 = sampleRecv();
    RecvPacket recvTopic = sampleRecv();
    recvTopic.setting = message_setting::topic;
    recvTopic.topic = QStringLiteral("tp");
    recvTopic.expire = 60;
    return {
        {"connect", 6, connect, "10 18 06 02 0002 6431 0002 7531 0001 74 0000000000000001 0001 6b"},
        {"connack_with_server_version_and_node", 4, connackV6,
         "21 1b 06 0000000000000010 01 0001 53 0004 73616c74 0000000000000009"},
        {"connack_v3_without_node", 3, connackV3, "20 12 ffffffffffffffff 01 0001 53 0004 73616c74"},
        {"recv_v3_expire_32bit_seq", 3, recvV3,
         "52 27 00 0001 6b 0002 7532 0002 7531 01 00000000 0002 6331 0102030405060708 00000007 65000000 4142"},
        {"recv_v6_64bit_seq", 6, recvV3,
         "52 2b 00 0001 6b 0002 7532 0002 7531 01 00000000 0002 6331 0102030405060708 0000000000000007 65000000 "
         "4142"},
        {"recv_v5_topic", 5, recvTopic,
         "52 2b 08 0001 6b 0002 7532 0002 7531 01 0000003c 0002 6331 0102030405060708 00000007 65000000 0002 7470 "
         "4142"},
        {"send_v6", 6, sampleSend(), "30 17 00 00000005 0002 6339 0002 7532 01 00000000 0001 6d 5859"},
        {"sendack_v5", 5, SendackPacket{42, 5, 7, 1}, "40 11 000000000000002a 00000005 00000007 01"},
        {"sendack_v6", 6, SendackPacket{42, 5, 7, 1}, "40 15 000000000000002a 00000005 0000000000000007 01"},
        {"recvack_v5", 5, RecvackPacket{42, 7}, "60 0c 000000000000002a 00000007"},
        {"recvack_v6", 6, RecvackPacket{42, 7}, "60 10 000000000000002a 0000000000000007"},
        {"disconnect", 6, DisconnectPacket{3, QStringLiteral("kick")}, "90 07 03 0004 6b69636b"},
        {"ping", 6, PingPacket{}, "70"},
        {"pong", 6, PongPacket{}, "80"},
    };
}

}  // namespace

TEST(ImCodec, EncodesAndDecodesTheDocumentedLayoutPerVersion)
{
    for (const GoldenCase &c : goldenCases()) {
        SCOPED_TRACE(c.name);
        const QByteArray expected = hex(c.frameHex);
        EXPECT_EQ(encodePacket(c.packet, c.version).toHex(' '), expected.toHex(' '));
        EXPECT_TRUE(decodeWhole(expected, c.version) == c.packet);
    }
}

TEST(ImCodec, TheVersionChangesWhatTheSameBytesMean)
{
    // A v6 RECV read as v5 takes the high half of the 64-bit sequence as the sequence and the rest
    // shifts: a different packet, never the right one.
    const QByteArray v6 = encodePacket(sampleRecv(), 6);
    FrameReader reader;
    reader.setVersion(5);
    reader.append(v6);
    const Packet packet = *reader.next();
    ASSERT_TRUE(std::holds_alternative<RecvPacket>(packet));
    EXPECT_EQ(std::get<RecvPacket>(packet).messageSeq, 0u);
}

TEST(ImCodec, RemainingLengthUsesBase128WithTheLowGroupFirst)
{
    SendPacket big = sampleSend();
    big.payload = QByteArray(300, 'x');
    const QByteArray frame = encodePacket(big, 6);
    // body = 21 + 300 = 321 = 2 * 128 + 65, the protocol guide's own example: 0xC1 0x02
    EXPECT_EQ(frame.mid(1, 2).toHex(), QByteArray("c102"));
    EXPECT_TRUE(decodeWhole(frame, 6) == Packet(big));
}

TEST(ImCodec, ReaderWaitsForSplitFramesAndReadsBackToBackFrames)
{
    const QByteArray stream = encodePacket(PongPacket{}, 6) + encodePacket(sampleRecv(), 6) +
                              encodePacket(RecvackPacket{1, 2}, 6);
    FrameReader reader;
    QList<Packet> packets;
    for (char byte : stream) {
        reader.append(QByteArrayView(&byte, 1));
        while (auto packet = reader.next())
            packets.append(*packet);
    }
    ASSERT_EQ(packets.size(), 3);
    EXPECT_TRUE(std::holds_alternative<PongPacket>(packets[0]));
    EXPECT_TRUE(packets[1] == Packet(sampleRecv()));
    EXPECT_TRUE(packets[2] == Packet(RecvackPacket{1, 2}));
}

TEST(ImCodec, DamagedFramesFailWithAClearError)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *message;
    };
    const std::vector<Case> cases = {
        {"length_above_1MiB", hex("52 81 80 40"), "longer than 1 MiB"},
        {"five_byte_length", hex("52 80 80 80 80 01"), "more than 4 bytes"},
        {"string_past_the_body", hex("90 03 01 0009 41"), "runs past the end"},
        {"negative_string_length", hex("90 03 01 ffff"), "negative length"},
        {"unknown_type", hex("f0 00"), "unknown frame type"},
        {"reserved_type", hex("00 00"), "unknown frame type"},
        {"recv_cut_short", hex("52 04 00 0001 6b"), "runs past the end"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameReader reader;
        reader.append(c.bytes);
        try {
            reader.next();
            ADD_FAILURE() << "no error";
        } catch (const ProtocolError &error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(ImCodec, EncoderRefusesStringsAndPayloadsOverTheirLimit)
{
    SendPacket send = sampleSend();
    send.payload = QByteArray(kMaxStringBytes + 1, 'x');
    EXPECT_THROW(encodePacket(send, 6), ProtocolError);
    send = sampleSend();
    send.channelId = QString(kMaxStringBytes + 1, QLatin1Char('c'));
    EXPECT_THROW(encodePacket(send, 6), ProtocolError);
}

TEST(ImCodec, RandomAndTruncatedInputNeverCrashesTheReader)
{
    QRandomGenerator random(20240611);
    const QByteArray valid = encodePacket(sampleRecv(), 6);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        switch (round % 3) {
        case 0:  // pure noise
            bytes.resize(random.bounded(1, 64));
            for (char &b : bytes)
                b = char(random.bounded(256));
            break;
        case 1:  // a valid frame cut at a random point, its length byte kept
            bytes = valid.left(random.bounded(1, valid.size()));
            break;
        default:  // a valid frame with random bytes flipped
            bytes = valid;
            for (int i = 0; i < 3; ++i)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        }
        FrameReader reader;
        reader.setVersion(quint8(random.bounded(3, 7)));
        reader.append(bytes);
        try {
            while (reader.next()) {
            }
        } catch (const ProtocolError &) {
        }
    }
    SUCCEED();
}
