// The messaging service end to end: the fake backend's bootstrap and sync endpoints, the fake
// messaging server, the events it publishes and how it follows the session.
#include "messaging_test_support.h"

#include "app/backend/api_exception.h"
#include "app/messaging/conversation_history.h"
#include "app/messaging/im_address.h"

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::FakeWuKongServer;
using kestrin::fakes::waitForTask;

namespace {

// Wraps syncSession so that a test can poll a flag with its own time limit instead of blocking in
// waitForTask. The flag is set only when the run returns normally; after an exception it stays
// false. All three arguments are references that the coroutine still uses after it suspends, so
// they must outlive the returned task.
QCoro::Task<void> syncAndMark(ImConnectionService &service, kestrin::backend::SessionStore &store, bool &done)
{
    co_await service.syncSession(store);
    done = true;
}

class ImServiceTest : public ImServiceFixture {
protected:
    // Status 6 is the last step of the sequence 4, 1, 3, 6 that a first connect publishes. A
    // service already at 6 satisfies this at once, so a test that expects a reconnect must first
    // see the old connection go, or it would accept the stale status.
    [[nodiscard]] bool waitForSynced(int ms = 5000)
    {
        return kestrin::testing::waitFor([&] { return service.connectionStatus() == 6; }, ms);
    }

    // The service belongs to the base fixture, so it exists before the recorder attaches and is
    // destroyed after it. Attaching here, ahead of the first sync in the test body, is what lets
    // the recorded list begin with status 4.
    EventRecorder recorder{service};
};

}  // namespace

TEST_F(ImServiceTest, SetsUpConnectsSyncsAndPublishesMessagesWithoutEverLoggingATokenInClear)
{
    // Capturing begins before anything is signed in, so the check at the end covers the lines of
    // the whole run.
    DiagnosticCapture diagnostics;
    // The reply has to be in place before syncSession, because the client asks for its
    // conversations as part of connecting.
    backend.envelope("POST", QStringLiteral("/im/conversations/sync"),
                     Json::parse(R"({"conversations": [{"channelId": "u2", "channelType": 1, "lastMsgSeq": 3,
                         "version": 17, "recents": [{"messageSeq": 3, "messageIdStr": "m3", "fromUid": "u2",
                         "timestamp": 1700000000123, "type": 1, "contentObject": "hello"}]}]})"));
    auto store = signedInStore(backend.baseUrl());
    waitForTask(service.syncSession(*store));
    EXPECT_TRUE(service.isSessionReady());
    EXPECT_EQ(service.userId(), QStringLiteral("im-u1"));
    // The key starts with the signed-in user u1, not with the messaging uid im-u1 that the
    // bootstrap hands out.
    EXPECT_EQ(service.sessionKey(), QStringLiteral("u1|") + kestrin::backend::sessionScopeKey(store->connection()) + "|2");
    EXPECT_EQ(service.socketAddress(), address);
    ASSERT_TRUE(waitForSynced());
    // Compares the whole list, so an extra, missing or reordered status fails the test as well.
    EXPECT_EQ(recorder.statuses(), (QList<int>{4, 1, 3, 6}));
    EXPECT_EQ(service.connectionPhase(), WuKongImConnectionPhase::connected);

    // The client's conversation sync went to the backend in the server's own form.
    const auto syncs = backend.requestsTo(QStringLiteral("/im/conversations/sync"));
    // A fatal check, since first() below must not be called on an empty list.
    ASSERT_EQ(syncs.size(), 1);
    // Version 0 is what a store without conversations reports as its largest version.
    EXPECT_EQ(syncs.first().json(), Json::parse(R"({"version": 0, "lastMsgSeqs": "", "msgCount": 10})"));
    EXPECT_EQ(imServer.connects().first().token, QStringLiteral("im-token-9"));
    EXPECT_EQ(imServer.connects().first().deviceFlag, 2);

    // A pushed message arrives as a received event; its stored conversation was synced.
    imServer.push({pushFrom(QStringLiteral("u2"), 4, textPayload(QStringLiteral("  你好  ")))});
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !recorder.messages(WuKongImEventKind::received).isEmpty(); }, 5000));
    const WuKongImMessage message = recorder.messages(WuKongImEventKind::received).first();
    // The payload was pushed with two spaces on either side; the published text is trimmed.
    EXPECT_EQ(message.text, QStringLiteral("你好"));
    EXPECT_EQ(message.channelId, QStringLiteral("u2"));
    EXPECT_EQ(message.messageSeq, 4);
    // The event carries milliseconds: sequence 4 gives 1700000004 seconds, so 1700000004000.
    EXPECT_EQ(message.timestamp, (1700000000LL + 4) * 1000);
    EXPECT_FALSE(message.mine);
    // One message came with the conversation sync (sequence 3) and one was pushed (sequence 4), so
    // the local store must hold both, oldest first.
    const QList<WuKongImMessage> recent = waitForTask(readRecentLocalMessages(service, QStringLiteral("u2"), 1));
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0].text, QStringLiteral("hello"));
    // The sync delivered 1700000000123, but the local copy has whole seconds only, so the last 123
    // milliseconds are gone when it is read back.
    EXPECT_EQ(recent[0].timestamp, 1700000000000LL);

    // These two lines must be found first: they show that the capture works, without which the
    // loop below would also pass on an empty log.
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("syncSession setup ok: uid=im-u1 addr=") + address + " deviceFlag=2"));
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("new msg: channel=u2 type=1 from=u2 seq=4")));
    // Each captured line is searched for both tokens. The messaging token was certainly in use, as
    // the fake server received it at connect.
    for (const QString &line : diagnostics.lines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("token-enterprise"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("im-token-9"))) << line.toStdString();
    }
}

TEST_F(ImServiceTest, TheSameSessionIsReusedAndASpaceSwitchLogsOutFirst)
{
    auto store = signedInStore(backend.baseUrl());
    waitForTask(service.syncSession(*store));
    ASSERT_TRUE(waitForSynced());
    // Nothing about the session has changed, so this run must end without asking for a second
    // bootstrap; the count below stays at 1.
    waitForTask(service.syncSession(*store));
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/bootstrap")).size(), 1);

    // Same user, different tenant: the session key differs, so this counts as another session even
    // though u1 stays signed in.
    auto other = signedInStore(backend.baseUrl(), "u1", "200", "token-personal");
    // Started only after the first session is up, so the logout line found below can only come
    // from the switch.
    DiagnosticCapture diagnostics;
    waitForTask(service.syncSession(*other));
    // The fake backend keeps its earlier requests, so 2 means exactly one more bootstrap for the
    // switch.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/bootstrap")).size(), 2);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/bootstrap")).last().header("X-Tenant-Id"), QByteArray("200"));
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("disconnect: logout=true uid=im-u1")));
    EXPECT_TRUE(service.sessionKey().startsWith(QStringLiteral("u1|1|")));
    EXPECT_TRUE(service.sessionKey().endsWith(QStringLiteral("|200|2")));

    // Signed out: a silent logout disconnect.
    kestrin::backend::SessionStore empty(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    // Syncing with a store that has no session is not an error: the task returns normally, and the
    // session key and the ready state are cleared.
    waitForTask(service.syncSession(empty));
    EXPECT_FALSE(service.isSessionReady());
    EXPECT_EQ(service.sessionKey(), QString());
    EXPECT_EQ(service.connectionPhase(), WuKongImConnectionPhase::idle);
}

TEST_F(ImServiceTest, BadBootstrapAndSetUpFailuresKeepTheirTexts)
{
    // One bootstrap reply, the database folder to use with it, and the error text the user must
    // see.
    struct Case {
        const char *name;
        Json data;
        QString folderPath;
        QString message;
    };
    const QString incomplete = QStringLiteral("IM 启动信息不完整，无法建立 WuKongIM 连接");
    // The first three replies fail before any set-up: a uid of blanks, a missing token, and an
    // address with a scheme but no host. The last reply is complete, but without a database folder
    // the client cannot be set up, which has its own text.
    const std::vector<Case> cases = {
        {"blank_uid", bootstrapData(address, "  "), folder.path(), incomplete},
        {"no_token", Json{{"uid", "x"}, {"tcpAddr", address.toStdString()}}, folder.path(), incomplete},
        {"no_address", Json{{"uid", "x"}, {"token", "t"}, {"wsAddr", "ws://"}}, folder.path(), incomplete},
        {"no_database_folder", bootstrapData(address), QString(), QStringLiteral("WuKongIM SDK 初始化失败")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImServiceSettings settings = loopbackServiceSettings(c.folderPath);
        // A service of its own for each case, so that no state left by the previous failure can
        // influence the next one.
        ImConnectionService fresh(settings);
        backend.envelope("GET", QStringLiteral("/im/bootstrap"), c.data);
        auto store = signedInStore(backend.baseUrl());
        try {
            waitForTask(fresh.syncSession(*store));
            // Reached only when syncSession returns normally. The failure is recorded without
            // leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no failure";
        } catch (const kestrin::backend::ApiException &error) {
            EXPECT_EQ(error.message(), c.message);
            // The error arises from the contents of the reply or from the local set-up, not from
            // an HTTP status, so none may be attached.
            EXPECT_FALSE(error.statusCode().has_value());
        }
        EXPECT_FALSE(fresh.isSessionReady());
    }
}

TEST_F(ImServiceTest, UidMissingFromTheBootstrapIsTheSignedInUser)
{
    // The uid is left out entirely here. That differs from the blank uid in the previous test,
    // which is refused: only an absent one falls back to the user of the session store.
    backend.envelope("GET", QStringLiteral("/im/bootstrap"), Json{{"token", "t"}, {"tcpAddr", address.toStdString()}});
    auto store = signedInStore(backend.baseUrl(), "u77");
    waitForTask(service.syncSession(*store));
    EXPECT_EQ(service.userId(), QStringLiteral("u77"));
}

TEST_F(ImServiceTest, OvertakenRunsApplyNothingAndTheLastSessionWins)
{
    int bootstraps = 0;
    // The reply uses the tenant id as its uid, so the service's user id later tells which of the
    // three sessions was applied.
    backend.handle("GET", QStringLiteral("/im/bootstrap"), [&](const kestrin::fakes::FakeRequest &request) {
        ++bootstraps;
        FakeResponse response = FakeResponse::envelope(bootstrapData(address, QString::fromUtf8(request.header("X-Tenant-Id"))));
        // The delay keeps each answer outstanding while the other runs start, so the runs really
        // overlap.
        response.delayMs = 200;
        return response;
    });
    auto first = signedInStore(backend.baseUrl(), "u1", "100");
    auto second = signedInStore(backend.baseUrl(), "u1", "200", "token-2");
    auto third = signedInStore(backend.baseUrl(), "u1", "300", "token-3");
    QStringList uidsSetUp;
    QObject receiver;  // the service outlives the test
    // The lambda refers to locals of this test. The receiver is declared after the list and so is
    // destroyed before it, which cuts the connection before those references dangle.
    QObject::connect(&service, &ImConnectionService::changed, &receiver, [&] {
        if (service.isSessionReady() && !uidsSetUp.contains(service.userId()))
            uidsSetUp.append(service.userId());
    });
    // All three runs are started before any is waited for, so each later call overtakes the ones
    // before it.
    QCoro::Task<void> a = service.syncSession(*first);
    QCoro::Task<void> b = service.syncSession(*second);
    QCoro::Task<void> c = service.syncSession(*third);
    // Overtaken runs have to finish normally too; one that threw or never ended would fail here.
    waitForTask(std::move(a));
    waitForTask(std::move(b));
    waitForTask(std::move(c));
    // Each asked for its bootstrap; only the last one set the client up.
    EXPECT_EQ(bootstraps, 3);
    // The list would also hold "100" or "200" if an overtaken session had been ready only for a
    // moment, which the final user id alone could not show.
    EXPECT_EQ(uidsSetUp, QStringList{"300"});
    EXPECT_EQ(service.userId(), QStringLiteral("300"));
    EXPECT_TRUE(service.sessionKey().endsWith(QStringLiteral("|300|2")));
}

TEST_F(ImServiceTest, ARunWaitingForAnUnansweredBootstrapDoesNotHoldBackANewerSession)
{
    auto held = std::make_shared<kestrin::fakes::HeldResponse>();
    backend.handle("GET", QStringLiteral("/im/bootstrap"), [&](const kestrin::fakes::FakeRequest &request) {
        // Only the first session's bootstrap is left hanging; the other one is answered at once.
        if (request.header("X-Tenant-Id") == "100") {
            FakeResponse response;
            response.held = held;
            return response;
        }
        return FakeResponse::envelope(bootstrapData(address, QStringLiteral("200")));
    });
    auto first = signedInStore(backend.baseUrl(), "u1", "100");
    auto second = signedInStore(backend.baseUrl(), "u1", "200", "token-2");
    QCoro::Task<void> a = service.syncSession(*first);
    // Waits until the request has reached the server, so the first run is known to be stuck on its
    // answer before the second one starts.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return held->isAttached(); }, 3000));

    bool secondDone = false;
    QCoro::Task<void> b = syncAndMark(service, *second, secondDone);
    // The held answer is released only further down. If runs were queued one behind another, this
    // flag could not be set and the wait would time out.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return secondDone; }, 3000));
    EXPECT_EQ(service.userId(), QStringLiteral("200"));

    // The first bootstrap's late answer changes nothing.
    held->writeWhole(200, QByteArray::fromStdString(
        Json{{"code", 0}, {"msg", "ok"}, {"data", bootstrapData(address, QStringLiteral("100"))}}.dump()),
        "application/json");
    // The late answer is a complete bootstrap for uid 100, so it is being overtaken, not a parse
    // error, that must keep it from being applied. The run still ends without an exception.
    waitForTask(std::move(a));
    EXPECT_EQ(service.userId(), QStringLiteral("200"));
    EXPECT_TRUE(service.sessionKey().endsWith(QStringLiteral("|200|2")));
    waitForTask(std::move(b));
}

TEST_F(ImServiceTest, TheWatchdogReconnectsADroppedConnectionAndLifecycleFollowsTheApp)
{
    auto store = signedInStore(backend.baseUrl());
    waitForTask(service.syncSession(*store));
    ASSERT_TRUE(waitForSynced());
    // The drop is seen as the status changes: on a busy machine the watchdog may have connected
    // again before a poll of the status comes round.
    std::optional<WuKongImConnectionPhase> phaseAtDrop;
    QObject receiver;  // the service outlives the test
    QObject::connect(&service, &ImConnectionService::changed, &receiver, [&] {
        // Keeps the phase of the first drop only; later changes must not overwrite it.
        if (service.connectionStatus() == 5 && !phaseAtDrop)
            phaseAtDrop = service.connectionPhase();
    });
    imServer.closeAbruptly();
    // Has to come before waitForSynced, which would otherwise succeed on the status 6 left from
    // before the drop.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return phaseAtDrop.has_value(); }, 3000));
    EXPECT_EQ(*phaseAtDrop, WuKongImConnectionPhase::disconnected);
    ASSERT_TRUE(waitForSynced());
    // One connect from the sync and one from the reconnect.
    EXPECT_EQ(imServer.connects().size(), 2);

    service.handleAppLifecycleChange(Qt::ApplicationSuspended);
    // Read without waiting: suspending takes the connection down before the call returns.
    EXPECT_EQ(service.connectionStatus(), 0);
    EXPECT_TRUE(service.isSessionReady());  // the session is kept
    // Becoming active connects again from the kept session, with no new syncSession, which makes
    // it the third connect.
    service.handleAppLifecycleChange(Qt::ApplicationActive);
    ASSERT_TRUE(waitForSynced());
    EXPECT_EQ(imServer.connects().size(), 3);

    // An update hand-off disconnects without logout; the watchdog brings it back.
    service.disconnectIm(false);
    EXPECT_EQ(service.connectionStatus(), 0);
    // The test makes no further call after the disconnect, so only the service itself can have
    // connected again.
    ASSERT_TRUE(waitForSynced());
}

TEST(ImAddressTest, NormalizeFollowsItsRuleTable)
{
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases = {
        {QStringLiteral("tcp://im.example.com:5100"), QStringLiteral("im.example.com:5100")},
        {QStringLiteral(" im.example.com:5100 "), QStringLiteral("im.example.com:5100")},
        {QStringLiteral("ws://im.example.com/ws"), std::nullopt},
        {QStringLiteral("https://im.example.com/ws"), QStringLiteral("im.example.com:443")},
        {QStringLiteral("http://im.example.com"), QStringLiteral("im.example.com:80")},
        {QStringLiteral("tcp://:5100"), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &[input, expected] : cases) {
        SCOPED_TRACE(input.value_or("<none>").toStdString());
        EXPECT_EQ(normalizeImAddress(input), expected);
    }
}

TEST(ImAddressTest, WssWinsAndKeepsItsSchemeAndPath)
{
    using Kind = kestrin::messaging::im::ImEndpoint::Kind;
    // An empty kind means that no address may be chosen; the text is then not compared.
    struct Case {
        const char *name;
        Json data;
        std::optional<Kind> kind;
        QString text;
    };
    const std::vector<Case> cases = {
        {"wss_first", Json{{"tcpAddr", "im:5100"}, {"wsAddr", "ws://im:5200/ws"}, {"wssAddr", "wss://im.example.com/im"}},
         Kind::wss, "wss://im.example.com:443/im"},
        {"tcp_without_scheme", Json{{"tcpAddr", "im:5100"}, {"wsAddr", "ws://im:5200"}}, Kind::tcp, "im:5100"},
        {"tcp_with_scheme", Json{{"tcpAddr", "tcp://im:5100"}}, Kind::tcp, "im:5100"},
        {"ws_keeps_path", Json{{"tcpAddr", ""}, {"wsAddr", "ws://im:5200/socket"}}, Kind::ws, "ws://im:5200/socket"},
        {"wss_in_ws_field_is_not_plain", Json{{"wsAddr", "wss://im/secure"}}, Kind::wss, "wss://im:443/secure"},
        {"plain_address_in_wss_field_is_not_taken", Json{{"wssAddr", "ws://im:1"}}, std::nullopt, ""},
        {"nothing", Json::object(), std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto chosen = chooseImAddress(c.data);
        // Fatal, because the block below dereferences the expected kind; after this check it is
        // set whenever an address was chosen.
        ASSERT_EQ(chosen.has_value(), c.kind.has_value());
        if (chosen) {
            EXPECT_EQ(chosen->endpoint.kind, *c.kind);
            EXPECT_EQ(chosen->endpoint.text(), c.text);
        }
    }
}
