// The messaging client against the fake server: handshake and status codes, every negotiated
// version, RECV batches and their acknowledgements, the carriers, heartbeat and watchdogs.
#include "messaging_test_support.h"

#include <QSslConfiguration>

using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeImPush;
using kestrin::fakes::FakeWuKongServer;
using kestrin::fakes::waitForTask;

namespace {

// Gives each test its own server, client, recorder and folder. Tests that need several clients or
// servers create further ones locally and leave these unused or beside them.
class ImClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        recorder.attach(client);
        client.setTimings(loopbackTimings());
    }

    // Returns as soon as the connection has been asked for. Tests wait for the status they need
    // themselves, because some go on to check the steps on the way there.
    void start(const QString &address, ImEndpoint::Kind kind = ImEndpoint::Kind::tcp)
    {
        ASSERT_TRUE(waitForTask(client.setup(clientOptions(address, folder.path(), kind))));
        client.connectToServer();
    }

    QTemporaryDir folder;
    FakeWuKongServer server;
    WkClient client;
    ClientRecorder recorder;
};

}  // namespace

TEST_F(ImClientTest, ConnectsReportsTheStatusSequenceAndSyncsConversations)
{
    SyncConversation conversation;
    conversation.channelId = QStringLiteral("u2");
    conversation.channelType = 1;
    conversation.lastMsgSeq = 5;
    conversation.version = 42;
    // The recorder hands this conversation to the client as the answer to its sync request, so the
    // client's store has something to offer on the next connection.
    recorder.conversationAnswer = ConversationSyncResult{{conversation}};

    start(server.listenTcp());
    ASSERT_TRUE(recorder.waitForStatus(wk_status::syncCompleted));
    // The last code, 6, is syncCompleted, the status the tests wait for before they push or send.
    // The second entry carries what the server's handshake answer held: the reason code and the
    // node id.
    EXPECT_EQ(recorder.statusCodes(), (QList<int>{4, 1, 3, 6}));
    EXPECT_EQ(recorder.statuses[1].reason, 1);
    EXPECT_EQ(recorder.statuses[1].nodeId, 7u);
    ASSERT_EQ(server.connects().size(), 1);
    const auto connect = server.connects().first();
    EXPECT_EQ(connect.uid, QStringLiteral("u1"));
    EXPECT_EQ(connect.token, QStringLiteral("secret-token"));
    EXPECT_EQ(connect.deviceFlag, 2);
    EXPECT_EQ(connect.version, 6);
    EXPECT_EQ(connect.deviceId, QStringLiteral("device-1"));
    // One request with an empty text: a fresh store knows no conversations to report.
    EXPECT_EQ(recorder.syncRequests, QList<QString>{QString()});

    // The next connection offers what the store now holds.
    client.disconnectFromServer(false);
    // No new setup is needed, because disconnecting with false keeps the options and the store;
    // passing true would forget both.
    client.connectToServer();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return recorder.syncRequests.size() == 2; }, 5000));
    // Built from channel id, channel type and last sequence, the values of the conversation
    // answered above.
    EXPECT_EQ(recorder.syncRequests.last(), QStringLiteral("u2:1:5"));
}

// Each version gets a fresh server, client and folder, so no round can start from what an earlier
// one stored.
TEST_F(ImClientTest, DecodesEveryNegotiatedVersionAndAcknowledgesWithItsWidths)
{
    for (int version : {3, 4, 5, 6}) {
        SCOPED_TRACE(version);
        FakeWuKongServer versioned;
        versioned.setMaxVersion(version);
        WkClient c;
        ClientRecorder r;
        r.attach(c);
        QTemporaryDir dir;
        ASSERT_TRUE(waitForTask(c.setup(clientOptions(versioned.listenTcp(), dir.path()))));
        c.connectToServer();
        ASSERT_TRUE(r.waitForStatus(wk_status::syncCompleted));
        // The node id is part of the answer from version 4 on. Below that the client reports 0 and
        // not an empty value.
        EXPECT_EQ(r.statuses[1].nodeId, version >= 4 ? std::optional<quint64>(7) : std::optional<quint64>(0));
        // 0x100000005 needs more than 32 bits and has 5 in its lower half. A sequence cut to 32
        // bits anywhere on the way would come back as 5 and fail the comparison; older versions
        // get a value that fits their narrower field.
        const quint64 seq = version >= 6 ? 0x100000005ull : 5;
        versioned.push({pushFrom(QStringLiteral("u2"), seq, textPayload(QStringLiteral("hi")))});
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return versioned.recvacks().size() == 1; }, 5000));
        EXPECT_EQ(versioned.recvacks().first().messageSeq, seq);
        ASSERT_EQ(r.receivedCount(), 1);
        EXPECT_EQ(r.batches.first().first().messageSeq, qint64(seq));
    }
}

// The damaged message stands second of four, so the test shows both that it stops nothing behind
// it and that its acknowledgement keeps its place.
TEST_F(ImClientTest, ABatchIsStoredPublishedInOrderThenAcknowledged)
{
    start(server.listenTcp());
    ASSERT_TRUE(recorder.waitForStatus(wk_status::syncCompleted));
    FakeImPush broken = pushFrom(QStringLiteral("u3"), 9, textPayload(QStringLiteral("x")));
    broken.corruptPayload = true;
    FakeImPush wrongKey = pushFrom(QStringLiteral("u2"), 3, textPayload(QStringLiteral("third")));
    wrongKey.wrongMessageKey = true;
    server.push({pushFrom(QStringLiteral("u2"), 1, textPayload(QStringLiteral("first"))), broken,
                 pushFrom(QStringLiteral("u2"), 2, R"({"type":2,"url":"http://x/y.png"})"), wrongKey});
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.recvacks().size() == 4; }, 5000));

    // One batch, in order, without the message that did not decrypt; every RECV acknowledged.
    ASSERT_EQ(recorder.batches.size(), 1);
    const QList<WkMessage> batch = recorder.batches.first();
    ASSERT_EQ(batch.size(), 3);
    EXPECT_EQ(batch[0].messageSeq, 1);
    EXPECT_EQ(wkDisplayText(batch[0].contentType, batch[0].content), QStringLiteral("first"));
    EXPECT_EQ(batch[0].channelId, QStringLiteral("u2"));
    // The order value is the sequence times 1000 here: 1 gives 1000.
    EXPECT_EQ(batch[0].orderSeq, 1000);
    // A picture has no text of its own, so its display text is a fixed label chosen by content
    // type.
    EXPECT_EQ(wkDisplayText(batch[1].contentType, batch[1].content), QStringLiteral("[图片]"));
    EXPECT_EQ(batch[2].messageSeq, 3);  // a message-key mismatch is only logged
    QList<quint64> acked;
    for (const auto &ack : server.recvacks())
        acked.append(ack.messageSeq);
    // In order of arrival, not sorted: 9 comes second although it was never published.
    EXPECT_EQ(acked, (QList<quint64>{1, 9, 2, 3}));

    const QList<WkMessage> stored = waitForTask(client.queryChannelMessages(QStringLiteral("u2"), 1, std::nullopt, false));
    // The damaged message was not stored either; being acknowledged does not mean being kept.
    EXPECT_EQ(stored.size(), 3);

    // The same message again with other content changes the stored row: refreshed, not received.
    server.push({pushFrom(QStringLiteral("u2"), 1, textPayload(QStringLiteral("edited")))});
    // A repeat is acknowledged as well, which makes five. It is matched to the stored row and
    // reported as refreshed, so the number of batches stays at one.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.recvacks().size() == 5; }, 5000));
    EXPECT_EQ(recorder.batches.size(), 1);
    ASSERT_EQ(recorder.refreshed.size(), 1);
    EXPECT_EQ(wkDisplayText(1, recorder.refreshed.first().content), QStringLiteral("edited"));
}

// Runs a table of endings, each against its own server and client. A case compares the whole
// status sequence and the last reason, so an extra or missing status fails it just like a wrong
// final one.
TEST_F(ImClientTest, ServerEndingsAndSilenceGiveTheirStatusCodes)
{
    struct Case {
        const char *name;
        // Prepares the server before the client connects, for endings that the handshake or the
        // first heartbeat should meet. An empty function skips the step.
        std::function<void(FakeWuKongServer &)> before;
        // Acts only once the client is synced, for endings that strike a working connection.
        std::function<void(FakeWuKongServer &)> after;
        QList<int> statuses;
        // Holds a value only where the server gave a reason, in a refusal or a disconnect packet.
        // Timeouts, a dropped connection and an unreadable length leave it empty.
        std::optional<int> lastReason;
        WkClientTimings timings = loopbackTimings();
    };
    // The limit a case tests is short; every other stays at the ceiling.
    const auto shortConnack = [] { WkClientTimings t = loopbackTimings(); t.connackTimeoutMs = 300; return t; };
    const auto shortPong = [] { WkClientTimings t = loopbackTimings(); t.pongTimeoutMs = 300; return t; };
    // In the last row the length field has four bytes with the continuation bit and then a fifth.
    // Without a readable length the client cannot tell where the next frame starts, so it ends the
    // connection, whereas a frame that is merely too large can be skipped.
    const std::vector<Case> cases = {
        {"refusal", [](FakeWuKongServer &s) { s.setRefusalReason(2); }, {}, {4, 0}, 2},
        {"no_connack", [](FakeWuKongServer &s) { s.setSilentConnack(true); }, {}, {4, 0}, std::nullopt, shortConnack()},
        {"server_disconnect", {}, [](FakeWuKongServer &s) { s.sendDisconnect(3, QStringLiteral("kicked")); },
         {4, 1, 3, 6, 2}, 3},
        {"abrupt_close", {}, [](FakeWuKongServer &s) { s.closeAbruptly(); }, {4, 1, 3, 6, 5}, std::nullopt},
        {"no_pong", [](FakeWuKongServer &s) { s.setSilentPong(true); }, {}, {4, 1, 3, 6, 0}, std::nullopt, shortPong()},
        {"five_byte_length", {}, [](FakeWuKongServer &s) { s.pushRaw(QByteArray::fromHex("528080808001")); },
         {4, 1, 3, 6, 0}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeWuKongServer s;
        WkClient client;
        client.setTimings(c.timings);
        ClientRecorder r;
        r.attach(client);
        QTemporaryDir dir;
        const QString address = s.listenTcp();
        if (c.before)
            c.before(s);
        ASSERT_TRUE(waitForTask(client.setup(clientOptions(address, dir.path()))));
        client.connectToServer();
        if (c.after) {
            // Without this wait the server could act during the handshake, and the sequence would
            // lack its 1, 3, 6.
            ASSERT_TRUE(r.waitForStatus(wk_status::syncCompleted));
            c.after(s);
        }
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return r.statuses.size() == c.statuses.size(); }, 5000));
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return (r.statusCodes()) == (c.statuses); }));
        // Leaves time for a status that should not come, such as one from an unwanted
        // reconnection, before the sequence is compared once more.
        kestrin::testing::waitToRuleOut(50);
        EXPECT_EQ(r.statusCodes(), c.statuses);
        EXPECT_EQ(r.statuses.last().reason, c.lastReason);
        // Whatever ended it, the client left the server.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return s.connectionCount() == 0; }, 3000));
    }
}

TEST_F(ImClientTest, PingsWhileConnectedAndStaysUpWhilePongsArrive)
{
    start(server.listenTcp());
    ASSERT_TRUE(recorder.waitForStatus(wk_status::syncCompleted));
    // One ping would only show that the heartbeat starts; three show that it goes on after answers
    // have come in.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.pingCount() >= 3; }, 5000));
    EXPECT_EQ(recorder.statuses.last().status, wk_status::syncCompleted);
}

TEST_F(ImClientTest, SendsEncryptedWithAValidMessageKeyAndGetsTheAck)
{
    start(server.listenTcp());
    ASSERT_TRUE(recorder.waitForStatus(wk_status::syncCompleted));
    const auto ack = waitForTask(client.sendMessage(QStringLiteral("u2"), 1, QStringLiteral("app-1"), textPayload("yo")));
    ASSERT_TRUE(ack.has_value());
    EXPECT_EQ(ack->reasonCode, 1);
    ASSERT_EQ(server.sends().size(), 1);
    // The fake server checks the key over what it received and decrypts the payload, so this and
    // the next line cover both halves of the encryption.
    EXPECT_TRUE(server.sends().first().messageKeyValid);
    EXPECT_EQ(server.sends().first().payload, textPayload("yo"));
    EXPECT_EQ(server.sends().first().clientMsgNo, QStringLiteral("app-1"));
}

TEST_F(ImClientTest, WebSocketCarriersWorkAndTlsChecksTheCertificate)
{
    start(server.listenWebSocket(), ImEndpoint::Kind::ws);
    ASSERT_TRUE(recorder.waitForStatus(wk_status::syncCompleted));
    server.push({pushFrom(QStringLiteral("u2"), 1, textPayload(QStringLiteral("over ws")))});
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.recvacks().size() == 1; }, 5000));
    client.disconnectFromServer(false);

    // Not trusted: the TLS check fails and nothing is sent.
    const QString secure = server.listenSecureWebSocket();
    // The server has already seen the CONNECT of the plain WebSocket part, so the checks below
    // compare against this count and not against zero.
    const int connectsBefore = int(server.connects().size());
    WkClient untrusted;
    ClientRecorder r1;
    r1.attach(untrusted);
    ASSERT_TRUE(waitForTask(untrusted.setup(clientOptions(secure, folder.path(), ImEndpoint::Kind::wss))));
    untrusted.connectToServer();
    ASSERT_TRUE(r1.waitForStatus(wk_status::noNetwork));
    // The handshake packet holds the token, so none may go out before the certificate is accepted.
    EXPECT_EQ(server.connects().size(), connectsBefore);

    // Trusted through the default configuration, as an installed root would be.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(server.certificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
    WkClient trusted;
    ClientRecorder r2;
    r2.attach(trusted);
    ASSERT_TRUE(waitForTask(trusted.setup(clientOptions(secure, folder.path(), ImEndpoint::Kind::wss))));
    trusted.connectToServer();
    // Kept in a variable and asserted only after the configuration is restored: a failing ASSERT
    // returns at once and would skip that step.
    const bool synced = r2.waitForStatus(wk_status::syncCompleted);
    QSslConfiguration::setDefaultConfiguration(saved);
    ASSERT_TRUE(synced);
    EXPECT_EQ(server.connects().size(), connectsBefore + 1);
}

TEST_F(ImClientTest, LogoutForgetsTheSessionAndClosesTheStore)
{
    start(server.listenTcp());
    ASSERT_TRUE(recorder.waitForStatus(wk_status::syncCompleted));
    EXPECT_TRUE(client.hasOpenDatabase());
    client.disconnectFromServer(true);
    // Read without waiting, so the failed status must be reported before disconnectFromServer
    // returns.
    EXPECT_EQ(recorder.statuses.last().status, wk_status::failed);
    EXPECT_FALSE(client.hasOptions());
    EXPECT_FALSE(client.hasOpenDatabase());
    // With the options forgotten this call must neither start an attempt nor reopen the store; the
    // wait below gives a stray status time to appear.
    client.connectToServer();  // nothing to connect with
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !recorder.statuses.isEmpty() && recorder.statuses.last().status == wk_status::failed; }));
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(recorder.statuses.last().status, wk_status::failed);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return server.connectionCount() == 0; }, 3000));
    // The file is named from a digest of the uid, never the uid itself.
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    // The store is closed but its file stays in the folder. Without this check an empty folder
    // would let the loop below pass without testing a single name.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files)
        EXPECT_FALSE(file.contains(QStringLiteral("u1"))) << file.toStdString();
}
