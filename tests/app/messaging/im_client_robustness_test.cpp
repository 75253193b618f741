// The messaging client against frames and values it cannot use: they are skipped or answered and
// realtime messaging goes on; what cannot be sent or reached ends in a failed status, never a crash.
#include "messaging_test_support.h"

#include "support/eventually.h"
#include "support/without_data_modules.h"

#include <QTcpServer>

using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeImPush;
using kestrin::fakes::FakeWuKongServer;
using kestrin::fakes::waitForTask;

namespace {

// Holds one client, the server it talks to and a recorder of what it reports. Tests judge the
// outcome from both sides: the statuses and messages the recorder saw, and the packets the server
// received.
class ImClientRobustnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Attached before any connection starts, so the recorded statuses begin with the first one
        // and whole sequences can be compared.
        recorder.attach(client);
        client.setTimings(loopbackTimings());
    }

    // Returns once the conversations are synced, so whatever a test pushes next meets a client in
    // its settled state. Calling it again sets the client up anew with the given options.
    void startSynced(WkClientOptions options)
    {
        ASSERT_TRUE(waitForTask(client.setup(std::move(options))));
        client.connectToServer();
        ASSERT_TRUE(recorder.waitForStatus(wk_status::syncCompleted));
    }

    // Keeps the order of arrival and any repeats, so comparing the list also catches messages
    // acknowledged twice or out of turn.
    QList<quint64> ackedSeqs() const
    {
        QList<quint64> seqs;
        for (const auto &ack : server.recvacks())
            seqs.append(ack.messageSeq);
        return seqs;
    }

    // Members are destroyed in reverse order, so the client is gone before the server it talks to
    // and before the folder that holds its files.
    QTemporaryDir folder;
    FakeWuKongServer server;
    WkClient client;
    ClientRecorder recorder;
};

// Writes the type and flags byte, then the length in groups of seven bits, lowest first, with the
// high bit set while more follow. 2097152 becomes 80 80 80 01. The loop tests at its end, so a
// length of zero still writes its one byte.
QByteArray frameHeader(quint8 typeAndFlags, quint32 length)
{
    QByteArray head(1, char(typeAndFlags));
    do {
        head.append(char((length & 0x7F) | (length >> 7 ? 0x80 : 0)));
        length >>= 7;
    } while (length);
    return head;
}

}  // namespace

TEST_F(ImClientRobustnessTest, UnknownAndOversizedFramesAreSkippedAndTheNextMessageArrives)
{
    DiagnosticCapture diagnostics;
    startSynced(clientOptions(server.listenTcp(), folder.path()));
    const quint32 oversized = 2 * 1024 * 1024;
    // The first frame has type 10 in its high four bits and a body of 3 bytes; the second has type
    // 5 and a body of 2 MiB. Both are complete, so the client must pass over exactly their
    // announced bytes or it would lose the start of the good message behind them.
    server.pushRaw(QByteArray::fromHex("a003010203") + frameHeader(0x52, oversized) + QByteArray(int(oversized), 'z'));
    server.push({pushFrom(QStringLiteral("u2"), 1, textPayload(QStringLiteral("after the noise")))});

    EVENTUALLY_EQ(ackedSeqs(), QList<quint64>{1}, 5000);
    ASSERT_EQ(recorder.receivedCount(), 1);
    EXPECT_EQ(wkDisplayText(1, recorder.batches.first().first().content), QStringLiteral("after the noise"));
    EXPECT_EQ(recorder.statuses.last().status, wk_status::syncCompleted);
    // Still the first CONNECT: the frames were skipped within the connection and not got rid of by
    // reconnecting.
    EXPECT_EQ(server.connects().size(), 1);
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("messaging frame skipped: type=10 unknown frame type 10")));
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("messaging frame skipped: type=5 frame body of 2097152 bytes")));
}

// The raw frame's own length is right: 0x2c is the 44 bytes that follow, so the next frame starts
// where it should. Only the last field is false, announcing 9 bytes with one left. Its id 0x63 and
// sequence 7 come before that and are all an acknowledgement needs.
TEST_F(ImClientRobustnessTest, ARecvWhoseHeaderReadsIsAcknowledgedWhateverFollows)
{
    startSynced(clientOptions(server.listenTcp(), folder.path()));
    // Fields after the id and sequence run past the frame: a topic announced but cut short.
    const QByteArray cutRecv = QByteArray::fromHex("522c08" "00016b" "00027532" "00027531" "01" "00000000" "00026331"
                                                   "0000000000000063" "0000000000000007" "65000000" "0009" "41");
    FakeImPush undecryptable = pushFrom(QStringLiteral("u3"), 8, textPayload(QStringLiteral("x")));
    undecryptable.corruptPayload = true;
    // This one decrypts properly and fails only when its content is parsed, a step later than the
    // message before it.
    FakeImPush notJson = pushFrom(QStringLiteral("u3"), 9, "not json at all");
    server.pushRaw(cutRecv);
    server.push({undecryptable, notJson, pushFrom(QStringLiteral("u2"), 10, textPayload(QStringLiteral("next")))});

    EVENTUALLY_EQ(ackedSeqs().size(), 4, 5000);
    // The three unusable messages are acknowledged in their turn, yet only sequence 10 is handed
    // on as received.
    EXPECT_EQ(ackedSeqs(), (QList<quint64>{7, 8, 9, 10}));
    EXPECT_EQ(server.recvacks().first().messageId, 0x63);
    ASSERT_EQ(recorder.receivedCount(), 1);
    EXPECT_EQ(recorder.batches.first().first().messageSeq, 10);
    EXPECT_EQ(server.connects().size(), 1);
    EXPECT_EQ(recorder.statuses.last().status, wk_status::syncCompleted);
}

// The message key is checked against the received strings. A decoder that drops a leading U+FEFF
// would change them, and then the check would fail although the server sent a valid key.
TEST_F(ImClientRobustnessTest, ALeadingByteOrderMarkSurvivesDecodingAndTheMessageKeyCheck)
{
    DiagnosticCapture diagnostics;
    startSynced(clientOptions(server.listenTcp(), folder.path()));
    const QString bom(QChar(0xFEFF));
    FakeImPush push = pushFrom(QStringLiteral("u2"), 1, textPayload(QStringLiteral("hi")));
    push.clientMsgNo = bom + QStringLiteral("c-1");
    push.fromUid = bom + QStringLiteral("u2");
    push.channelId = push.fromUid;
    server.push({push});

    EVENTUALLY_EQ(recorder.receivedCount(), 1, 5000);
    const WkMessage message = recorder.batches.first().first();
    EXPECT_EQ(message.clientMsgNo, push.clientMsgNo);
    EXPECT_EQ(message.fromUid, push.fromUid);
    EXPECT_EQ(message.channelId, push.channelId);
    // A key mismatch does not hold a message back, so its arrival proves nothing about the key;
    // the log has to be looked at as well.
    EXPECT_FALSE(diagnostics.contains(QStringLiteral("received message key mismatch")));
}

TEST_F(ImClientRobustnessTest, ACarrierThatNeverCompletesFailsWithinItsLimit)
{
    // Takes the TCP connection but never answers the WebSocket upgrade.
    QTcpServer mute;
    ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
    DiagnosticCapture diagnostics;
    const QString address = QStringLiteral("ws://127.0.0.1:%1/ws").arg(mute.serverPort());
    WkClientTimings shortCarrier = loopbackTimings();
    // Only this limit is shortened, so the failure within five seconds can be put down to it, and
    // the log line confirms it.
    shortCarrier.carrierConnectTimeoutMs = 300;
    client.setTimings(shortCarrier);
    ASSERT_TRUE(waitForTask(client.setup(clientOptions(address, folder.path(), ImEndpoint::Kind::ws))));
    client.connectToServer();
    EVENTUALLY_EQ(recorder.statusCodes(), (QList<int>{4, 0}), 5000);
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("messaging connection closed locally: carrier connect timed out")));
}

TEST_F(ImClientRobustnessTest, ValuesTooLongToEncodeFailWithoutLeavingTheEventLoop)
{
    DiagnosticCapture diagnostics;
    const QString address = server.listenTcp();
    WkClientOptions options = clientOptions(address, folder.path());
    // 40000 bytes do not fit a string whose limit is 32767, so the CONNECT packet cannot be built.
    // The error must come back as a status and not escape as an exception.
    options.token = QString(40000, QLatin1Char('t'));
    ASSERT_TRUE(waitForTask(client.setup(options)));
    client.connectToServer();
    EVENTUALLY_EQ(recorder.statusCodes(), (QList<int>{4, 0}), 5000);
    EXPECT_TRUE(server.connects().isEmpty());
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("messaging packet not encoded: token is longer than 32767 bytes")));
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("messaging connection closed locally: CONNECT cannot be encoded")));

    // A message too long for one frame is not sent; the connection stays.
    client.disconnectFromServer(false);
    // Drops the statuses of the failed attempt, so what is read below belongs to the new
    // connection.
    recorder.statuses.clear();
    startSynced(clientOptions(address, folder.path()));
    const auto ack = waitForTask(client.sendMessage(QStringLiteral("u2"), 1, QStringLiteral("app-1"),
                                                    textPayload(QString(30000, QLatin1Char('x')))));
    // The caller learns of the refusal through an empty result, while the server sees no packet
    // and the connection keeps its status.
    EXPECT_FALSE(ack.has_value());
    EXPECT_TRUE(server.sends().isEmpty());
    EXPECT_EQ(recorder.statuses.last().status, wk_status::syncCompleted);
}

TEST_F(ImClientRobustnessTest, AnUnreadableConnackEndsTheHandshakeAtOnce)
{
    // The handshake cannot go on without it, so nothing waits for the CONNACK limit.
    DiagnosticCapture diagnostics;
    WkClientTimings slowHandshake = loopbackTimings();
    // A minute is far beyond the five seconds waited below, so the test passes only if the
    // unreadable packet itself ends the handshake.
    slowHandshake.connackTimeoutMs = 60000;
    client.setTimings(slowHandshake);
    server.setTruncatedConnack(true);
    ASSERT_TRUE(waitForTask(client.setup(clientOptions(server.listenTcp(), folder.path()))));
    client.connectToServer();
    EVENTUALLY_EQ(recorder.statusCodes(), (QList<int>{4, 0}), 5000);
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("protocol error: unreadable CONNACK: time difference runs past the end")));
}

TEST_F(ImClientRobustnessTest, WithoutTheCryptoModuleTheConnectionFailsBeforeItsHandshake)
{
    // In an ordinary run the test hands over to the helper and returns; the steps below run only
    // where the data modules are absent.
    if (!kestrin::testing::runsWithoutDataModules())
        return kestrin::testing::expectPassesWithoutDataModules();
    DiagnosticCapture diagnostics;
    ASSERT_TRUE(waitForTask(client.setup(clientOptions(server.listenTcp(), folder.path()))));
    client.connectToServer();
    EVENTUALLY_EQ(recorder.statusCodes(), (QList<int>{4, 0}), 5000);
    EXPECT_TRUE(server.connects().isEmpty());
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("messaging connection closed locally: the crypto module is not available")));
}

// Over a WebSocket a message is gathered whole before its frames are read: one beyond the bound
// ends the connection instead of growing without end, and the client can connect again.
TEST_F(ImClientRobustnessTest, AWebSocketMessageBeyondItsBoundEndsTheConnectionAndTheClientComesBack)
{
    DiagnosticCapture diagnostics;
    startSynced(clientOptions(server.listenWebSocket(), folder.path(), ImEndpoint::Kind::ws));
    // One byte over the bound is the smallest message that must be refused.
    server.pushRaw(QByteArray(kMaxWebSocketMessageBytes + 1, 'z'));
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return diagnostics.contains(QStringLiteral("messaging connection lost: connection closed")); }));

    client.connectToServer();
    // The first connection has already recorded a syncCompleted, so the test first makes sure that
    // a second CONNECT reached the server and only then looks at the status.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.connects().size() == 2; }));
    ASSERT_TRUE(recorder.waitForStatus(wk_status::syncCompleted));
    server.push({pushFrom(QStringLiteral("u2"), 1, textPayload(QStringLiteral("after the flood")))});
    EVENTUALLY_EQ(ackedSeqs(), QList<quint64>{1}, 5000);
}
