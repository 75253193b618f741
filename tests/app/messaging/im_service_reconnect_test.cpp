// How the messaging service comes back after the server's DISCONNECT and after a failed
// bootstrap: waits that double up to a ceiling, and no automatic reconnect once another login of
// the same account has taken the connection over.
#include "messaging_test_support.h"

#include "app/backend/api_exception.h"
#include "support/eventually.h"

using namespace kestrin::messaging;
using namespace kestrin::messaging::testing;
using kestrin::fakes::FakeResponse;
using kestrin::fakes::waitForTask;

namespace {

constexpr int kTakeoverReason = 12;

class ImServiceReconnectTest : public ImServiceFixture {
protected:
    void startSynced()
    {
        waitForTask(service.syncSession(*store));
        EVENTUALLY_EQ(service.connectionStatus(), 6, 5000);
    }

    // Keeps the event loop running for ms and tells whether the server saw no new CONNECT meanwhile.
    bool noConnectFor(int ms)
    {
        const auto before = imServer.connects().size();
        kestrin::testing::waitToRuleOut(ms);
        return imServer.connects().size() == before;
    }

    // The service's waits: 300 ms doubling up to 1200 ms.
    std::unique_ptr<kestrin::backend::SessionStore> store = signedInStore(backend.baseUrl());
};

}  // namespace

TEST(ReconnectBackoffTest, DoublesFromTheFirstWaitUpToTheCeilingAndStartsAgainWhenReset)
{
    im::ReconnectBackoff backoff(15000, 300000);
    QList<int> waits;
    for (int i = 0; i < 7; ++i)
        waits.append(backoff.nextDelayMs());
    EXPECT_EQ(waits, (QList<int>{15000, 30000, 60000, 120000, 240000, 300000, 300000}));
    backoff.reset();
    EXPECT_EQ(backoff.nextDelayMs(), 15000);
}

TEST_F(ImServiceReconnectTest, AServerDisconnectIsFollowedByReconnectsThatWaitLongerEachTime)
{
    DiagnosticCapture diagnostics;
    startSynced();
    imServer.sendDisconnect(3, QStringLiteral("bye"));
    EVENTUALLY_EQ(service.connectionStatus(), 2, 3000);
    EXPECT_TRUE(service.automaticReconnectHeld());
    service.handleAppLifecycleChange(Qt::ApplicationActive);  // the window coming forward waits too
    EXPECT_TRUE(noConnectFor(200));
    EVENTUALLY_EQ(imServer.connects().size(), 2, 3000);
    EVENTUALLY_EQ(service.connectionStatus(), 6, 5000);
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("reconnect after server disconnect in 300 ms: uid=im-u1")));

    // The next one waits twice as long (600 ms); the periodic watchdog (300 ms) does not cut in.
    imServer.sendDisconnect(3, QStringLiteral("bye"));
    EVENTUALLY_EQ(service.connectionStatus(), 2, 3000);
    EXPECT_TRUE(noConnectFor(450));
    EVENTUALLY_EQ(imServer.connects().size(), 3, 3000);
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("reconnect after server disconnect in 600 ms: uid=im-u1")));
}

TEST_F(ImServiceReconnectTest, AfterATakeoverOnlyTheUserOrANewSessionConnectsAgain)
{
    DiagnosticCapture diagnostics;
    startSynced();
    imServer.sendDisconnect(kTakeoverReason, QStringLiteral("login in other device"));
    EVENTUALLY_EQ(service.connectionStatus(), 2, 3000);
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("messaging session taken over by another login: uid=im-u1")));

    // Well past the longest wait: neither the watchdog, the window coming forward nor the same
    // session reported again connects.
    service.handleAppLifecycleChange(Qt::ApplicationActive);
    waitForTask(service.syncSession(*store));
    EXPECT_TRUE(noConnectFor(1500));
    EXPECT_EQ(service.connectionPhase(), WuKongImConnectionPhase::disconnected);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/im/bootstrap")).size(), 1);

    // The reconnect the user asks for.
    service.connectIm();
    EVENTUALLY_EQ(service.connectionStatus(), 6, 5000);
    EXPECT_EQ(imServer.connects().size(), 2);

    // Taken over again, then a session change (another space) sets up and connects anew.
    imServer.sendDisconnect(kTakeoverReason, QStringLiteral("login in other device"));
    EVENTUALLY_EQ(service.connectionStatus(), 2, 3000);
    auto otherSpace = signedInStore(backend.baseUrl(), "u1", "200", "token-personal");
    waitForTask(service.syncSession(*otherSpace));
    EVENTUALLY_EQ(service.connectionStatus(), 6, 5000);
    EXPECT_EQ(imServer.connects().size(), 3);
}

TEST_F(ImServiceReconnectTest, AFailedBootstrapIsTriedAgainWithBackoffUntilItSucceeds)
{
    int bootstraps = 0;
    backend.handle("GET", QStringLiteral("/im/bootstrap"), [&](const kestrin::fakes::FakeRequest &) {
        ++bootstraps;
        return bootstraps <= 2 ? FakeResponse::text("server error", 500) : FakeResponse::envelope(bootstrapData(address));
    });
    DiagnosticCapture diagnostics;
    EXPECT_THROW(waitForTask(service.syncSession(*store)), kestrin::backend::ApiException);
    EXPECT_FALSE(service.isSessionReady());

    EVENTUALLY_EQ(service.connectionStatus(), 6, 5000);
    EXPECT_EQ(bootstraps, 3);
    EXPECT_TRUE(service.isSessionReady());
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("bootstrap failed; retry in 300 ms")));
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("bootstrap failed; retry in 600 ms")));
    kestrin::testing::waitToRuleOut(700);  // no further tries once it worked
    EXPECT_EQ(bootstraps, 3);
}

TEST_F(ImServiceReconnectTest, BootstrapRetriesEndWithTheSession)
{
    int bootstraps = 0;
    backend.handle("GET", QStringLiteral("/im/bootstrap"), [&](const kestrin::fakes::FakeRequest &) {
        ++bootstraps;
        return FakeResponse::text("server error", 500);
    });
    EXPECT_THROW(waitForTask(service.syncSession(*store)), kestrin::backend::ApiException);
    EVENTUALLY_EQ(bootstraps, 2, 3000);

    kestrin::backend::SessionStore signedOut(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    waitForTask(service.syncSession(signedOut));
    const int afterSignOut = bootstraps;
    kestrin::testing::waitToRuleOut(1500);
    EXPECT_EQ(bootstraps, afterSignOut);
}
