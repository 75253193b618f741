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
    std::optional<ReadFrame> read = reader.next();
    EXPECT_TRUE(read && read->packet) << (read ? read->skipped.toStdString() : "incomplete");
    EXPECT_EQ(reader.bufferedBytes(), 0);
    return read && read->packet ? *read->packet : Packet{PingPacket{}};
}

// Every frame the reader gives for the stream fed in pieces of the given size.
QList<ReadFrame> readAll(const QByteArray &stream, qsizetype chunk, quint8 version = 6)
{
    FrameReader reader;
    reader.setVersion(version);
    QList<ReadFrame> frames;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        reader.append(QByteArrayView(stream).sliced(at, qMin(chunk, stream.size() - at)));
        while (auto frame = reader.next())
            frames.append(*frame);
    }
    EXPECT_EQ(reader.bufferedBytes(), 0);
    return frames;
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
    const Packet packet = *reader.next()->packet;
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
    const QList<ReadFrame> frames = readAll(stream, 1);
    ASSERT_EQ(frames.size(), 3);
    EXPECT_TRUE(std::holds_alternative<PongPacket>(*frames[0].packet));
    EXPECT_TRUE(*frames[1].packet == Packet(sampleRecv()));
    EXPECT_TRUE(*frames[2].packet == Packet(RecvackPacket{1, 2}));
}

TEST(ImCodec, AFrameWithAReadableLengthButAnUnusableBodyIsSkippedAndTheStreamGoesOn)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *reason;
        std::optional<RecvackPacket> ack;
    };
    const std::vector<Case> cases = {
        {"string_past_the_body", hex("90 04 01 0009 41"), "runs past the end", std::nullopt},
        {"negative_string_length", hex("90 03 01 ffff"), "negative length", std::nullopt},
        {"unknown_type", hex("f0 03 010203"), "unknown frame type 15", std::nullopt},
        {"reserved_type", hex("00 00"), "unknown frame type 0", std::nullopt},
        {"recv_cut_before_its_id", hex("52 04 00 0001 6b"), "runs past the end", std::nullopt},
        // A topic announced by the setting but longer than what is left: the id and sequence
        // were read, so the RECV is still answered.
        {"recv_topic_past_the_body", hex("52 2c 08 0001 6b 0002 7532 0002 7531 01 00000000 0002 6331 "
                                         "0102030405060708 0000000000000007 65000000 0009 41"),
         "topic runs past the end", RecvackPacket{0x0102030405060708, 7}},
    };
    const QByteArray next = encodePacket(sampleRecv(), 6);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (qsizetype chunk : {qsizetype(1), qsizetype(4096)}) {
            const QList<ReadFrame> frames = readAll(c.bytes + next, chunk);
            ASSERT_EQ(frames.size(), 2);
            EXPECT_FALSE(frames[0].packet.has_value());
            EXPECT_TRUE(frames[0].skipped.contains(QString::fromLatin1(c.reason))) << frames[0].skipped.toStdString();
            EXPECT_EQ(frames[0].unreadableRecvAck, c.ack);
            ASSERT_TRUE(frames[1].packet.has_value());
            EXPECT_TRUE(*frames[1].packet == Packet(sampleRecv()));
        }
    }
}

TEST(ImCodec, ABodyOverTheLimitIsCountedAwayWithoutBeingBuffered)
{
    // 2 MiB announced, arriving in pieces, then a good frame.
    const quint32 length = 2 * 1024 * 1024;
    QByteArray head = hex("52");
    for (quint32 rest = length; rest; rest >>= 7)
        head.append(char((rest & 0x7F) | (rest >> 7 ? 0x80 : 0)));
    FrameReader reader;
    reader.append(head + QByteArray(1000, 'x'));
    const std::optional<ReadFrame> skipped = reader.next();
    ASSERT_TRUE(skipped.has_value());
    EXPECT_FALSE(skipped->packet.has_value());
    EXPECT_TRUE(skipped->skipped.contains(QStringLiteral("longer than 1 MiB")));
    const QByteArray chunk(64 * 1024, 'y');
    for (quint32 sent = 1000; sent < length; sent += quint32(chunk.size())) {
        reader.append(QByteArrayView(chunk).first(qMin(qsizetype(length - sent), chunk.size())));
        EXPECT_EQ(reader.bufferedBytes(), 0);
        ASSERT_FALSE(reader.next().has_value());
    }
    reader.append(encodePacket(sampleRecv(), 6));
    const std::optional<ReadFrame> good = reader.next();
    ASSERT_TRUE(good && good->packet);
    EXPECT_TRUE(*good->packet == Packet(sampleRecv()));
}

TEST(ImCodec, OnlyARemainingLengthThatCannotBeReadEndsTheStream)
{
    FrameReader reader;
    reader.append(hex("52 80 80 80 80 01"));
    try {
        reader.next();
        ADD_FAILURE() << "no error";
    } catch (const ProtocolError &error) {
        EXPECT_NE(std::string(error.what()).find("more than 4 bytes"), std::string::npos) << error.what();
    }
}

TEST(ImCodec, StringsKeepEveryByteALeadingByteOrderMarkIncluded)
{
    RecvPacket recv = sampleRecv();
    recv.clientMsgNo = QString(QChar(0xFEFF)) + QStringLiteral("c1");
    recv.fromUid = QString(QChar(0xFEFF)) + QStringLiteral("用户");
    const QByteArray frame = encodePacket(recv, 6);
    EXPECT_TRUE(frame.contains(QByteArray("\xEF\xBB\xBF" "c1")));
    const Packet decoded = decodeWhole(frame, 6);
    EXPECT_EQ(std::get<RecvPacket>(decoded).clientMsgNo, recv.clientMsgNo);
    EXPECT_EQ(std::get<RecvPacket>(decoded).fromUid, recv.fromUid);
    EXPECT_EQ(decodeUtf8Exactly("\xEF\xBB\xBF{}"), QString(QChar(0xFEFF)) + QStringLiteral("{}"));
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
            while (auto frame = reader.next())
                EXPECT_TRUE(frame->packet.has_value() != !frame->skipped.isEmpty());
        } catch (const ProtocolError &) {
        }
    }
}
