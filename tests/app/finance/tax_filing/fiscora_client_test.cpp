// The Fiscora client against the fake platform: the address rule, the headers of the entry and of
// session calls, one renewal of an expired session without ending the OA session, and the path
// segments of ids.
#include "app/backend/api_exception.h"
#include "tax_filing_test_support.h"

#include <gtest/gtest.h>

namespace fiscora_client_test_scope {
using namespace tax_filing_testing;

namespace fiscora_client_test {

// Counts runs of the application's session-expiry handler while it lives.
struct ExpiryCounter
{
    // Lives in the object because the installed handler writes to it through a captured pointer,
    // so the counter has to stay in place for as long as the handler is set.
    int runs = 0;
    ExpiryCounter()
    {
        kestrin::backend::setAuthExpiredHandler([this]() -> QCoro::Task<> {
            ++runs;
            co_return;
        });
    }
    // Clears the handler instead of putting back an earlier one, so two counters must not overlap.
    // Without the clearing, a later expiry would write through a dangling pointer.
    ~ExpiryCounter() { kestrin::backend::clearAuthExpiredHandler(); }
};

TEST(FiscoraBaseUrl, BlankTakesTheEnvironmentDefaultAndOnlyHttpWithAHostPasses)
{
    // Whitespace alone counts as blank, and the flag then picks the default: the loopback address
    // for false, an https one for true.
    EXPECT_EQ(resolveFiscoraBaseUrl(QStringLiteral("  "), false), "http://127.0.0.1:8088/api");
    EXPECT_TRUE(resolveFiscoraBaseUrl(QString(), true).startsWith(QLatin1String("https://")));
    EXPECT_EQ(resolveFiscoraBaseUrl(QStringLiteral(" https://tax.example.com/api "), true), "https://tax.example.com/api");
    // One wrong scheme, one address with no host at all, one with no scheme, and one whose host is
    // empty although a path follows.
    for (const char *bad : {"ftp://tax.example.com/api", "http://", "tax.example.com/api", "http:///api"}) {
        try {
            resolveFiscoraBaseUrl(QString::fromUtf8(bad), false);
            // Reached only if the address was accepted. The failure is not fatal, so the remaining
            // addresses are still tried.
            ADD_FAILURE() << "accepted " << bad;
        } catch (const kestrin::backend::StateError &error) {
            EXPECT_EQ(error.message(), kFiscoraUrlMissingText) << bad;
        }
    }
}

TEST(FiscoraClient, RefusedAddressFailsOpenAndApplyWithoutARequest)
{
    FakeFiscoraServer server;
    // The OA client here only supplies the token. Its own address is never the target of an entry,
    // which goes to the address given as the last argument.
    auto client = std::make_shared<FiscoraClient>(kestrin::backend::newApiClient(QStringLiteral("http://127.0.0.1:1/harbor"),
                                                                                 QStringLiteral("oa-token")),
                                                  QStringLiteral("100"), QStringLiteral("ftp://127.0.0.1/api"));
    // The task's failure text carries the "Bad state: " prefix, while message() in the test above
    // gives the bare text.
    EXPECT_EQ(taskFailureText(openFiscoraSession(client)), QStringLiteral("Bad state: ") + kFiscoraUrlMissingText);
    // Applying is not a task: it throws straight from the call, so a caller has to guard it
    // separately from the awaited open.
    EXPECT_THROW(applyFiscoraSession(*client, FiscoraSession{}), kestrin::backend::StateError);
    EXPECT_EQ(server.http().requestCount(), 0);
}

TEST(FiscoraClient, EntryCarriesTheOaTokenAndSessionCallsOnlyTheSessionHeader)
{
    FakeFiscoraServer server;
    server.envelope("GET", "/fiscora/filing/tasks", jsonOf("[]"));
    FiscoraClientPtr client = clientFor(server);

    // An empty and an all-space return address must both leave the returnUrl key out of the body,
    // as entries[0] and entries[1] show below.
    for (const char *returnUrl : {"", "   "})
        kestrin::fakes::finishTask(openFiscoraSession(client, QString::fromUtf8(returnUrl)));
    const FiscoraSession session = waitForTask(openFiscoraSession(client, QStringLiteral("  /records?taskId=t1  ")));
    EXPECT_EQ(session.subjectId, "S1");
    EXPECT_EQ(session.tenantId, "T1");
    const QList<FakeRequest> entries = server.requestsTo("/fiscora/entry/oa-app");
    // Fatal on purpose, since the lines below index the list: two entries come from the loop and
    // one from the trimmed return address.
    ASSERT_EQ(entries.size(), 3);
    // The body is compared as exact text, so key order and compact JSON form are part of what is
    // checked.
    EXPECT_EQ(entries[0].body, R"({"organizationId":"100"})");
    EXPECT_EQ(entries[1].body, R"({"organizationId":"100"})");
    EXPECT_EQ(entries[2].body, R"({"organizationId":"100","returnUrl":"/records?taskId=t1"})");
    for (const FakeRequest &entry : entries) {
        EXPECT_EQ(entry.header("authorization"), "oa-token");
        EXPECT_FALSE(entry.headers.contains("x-tenant-id"));
        EXPECT_FALSE(entry.headers.contains("x-fiscora-session-token"));
    }

    // The session is handed to the client explicitly before the first session call; a client that
    // was given none refuses such calls.
    applyFiscoraSession(*client, session);
    kestrin::fakes::finishTask(fetchFilingTasks(client, QStringLiteral("S1"), QStringLiteral("2026-03")));
    const FakeRequest call = server.requestsTo("/fiscora/filing/tasks").constLast();
    EXPECT_EQ(call.rawTarget, "/api/fiscora/filing/tasks?subjectId=S1&period=2026-03");
    EXPECT_FALSE(call.headers.contains("authorization"));
    EXPECT_EQ(call.header("x-fiscora-session-token"), session.sessionToken.toUtf8());
    EXPECT_EQ(call.header("x-tenant-id"), "T1");
}

TEST(FiscoraClient, EachEntryTakesTheOaSessionsCurrentToken)
{
    FakeFiscoraServer server;
    const kestrin::backend::ApiClientPtr oa
        = kestrin::backend::newApiClient(QStringLiteral("http://127.0.0.1:1/harbor"), QStringLiteral("oa-token"));
    auto client = std::make_shared<FiscoraClient>(oa, QStringLiteral("100"), server.baseUrl());
    kestrin::fakes::finishTask(openFiscoraSession(client));
    // The token changes after the Fiscora client was built, so a copy taken at construction would
    // still send "oa-token" on the second entry.
    oa->renewToken(QStringLiteral("oa-token-2"));
    // The fake has to expect the new token too, or it would refuse the second entry.
    server.setOaToken("oa-token-2");
    kestrin::fakes::finishTask(openFiscoraSession(client));
    EXPECT_EQ(server.entryCount(), 2);
    EXPECT_EQ(server.requestsTo("/fiscora/entry/oa-app").constLast().header("authorization"), "oa-token-2");
}

TEST(FiscoraClient, EntryWithoutDataGivesDefaultsAndCallsWithoutSessionHeader)
{
    FakeFiscoraServer server;
    // Registered on the HTTP fake itself, which wants the full path with /api, to send a success
    // reply that has no data field at all.
    server.http().route("POST", "/api/fiscora/entry/oa-app", FakeResponse::json(jsonOf(R"({"code":0,"msg":"ok"})")));
    server.http().route("GET", "/api/fiscora/filing/tasks", FakeResponse::envelope(jsonOf("[]")));
    FiscoraClientPtr client = clientFor(server);
    const FiscoraSession session = waitForTask(openFiscoraSession(client));
    EXPECT_EQ(session, FiscoraSession{});
    // A default session still counts as a session: calls go out, with its empty token and tenant
    // left out of the headers. Having no session applied is the different case tested next.
    applyFiscoraSession(*client, session);
    kestrin::fakes::finishTask(fetchFilingTasks(client, QString(), QString()));
    const FakeRequest call = server.requestsTo("/fiscora/filing/tasks").constLast();
    EXPECT_FALSE(call.headers.contains("x-fiscora-session-token"));
    EXPECT_FALSE(call.headers.contains("x-tenant-id"));
    // Empty arguments drop out of the query entirely, leaving not even a question mark.
    EXPECT_EQ(call.rawTarget, "/api/fiscora/filing/tasks");
}

TEST(FiscoraClient, NoSessionFailsWithoutAnyRequest)
{
    FakeFiscoraServer server;
    FiscoraClientPtr client = clientFor(server);
    // The client does not open a session by itself here; it fails before anything is sent, the
    // entry included.
    EXPECT_EQ(taskFailureText(fetchFilingTasks(client, QStringLiteral("S1"), QStringLiteral("2026-03"))),
              QStringLiteral("Bad state: ") + kFiscoraNoSessionText);
    EXPECT_EQ(server.http().requestCount(), 0);
}

TEST(FiscoraClient, ExpiredSessionIsRenewedOnceAndNeverEndsTheOaSession)
{
    // Expiry can arrive in two forms, and both must lead to the same single renewal. Each pass
    // builds its own server, client and counter, so the counts start from zero.
    for (const auto how : {FakeFiscoraServer::Expiry::unauthorized, FakeFiscoraServer::Expiry::expiredMessage}) {
        SCOPED_TRACE(int(how));
        ExpiryCounter expiry;
        FakeFiscoraServer server;
        server.envelope("POST", "/fiscora/filing/direct-declare", jsonOf(R"({"batchNo":"B1","status":"submitting"})"));
        FiscoraClientPtr client = sessionClientFor(server);
        // Must follow sessionClientFor, which makes the first entry and applies its session; that
        // session is the one that expires.
        server.expireSessions(how);

        const FilingBatch batch = waitForTask(submitDirectDeclare(client, {QStringLiteral("t1")}, false));
        EXPECT_EQ(batch.batchNo, "B1");
        // One entry from the setup and one from the renewal.
        EXPECT_EQ(server.entryCount(), 2);
        const QList<FakeRequest> calls = server.requestsTo("/fiscora/filing/direct-declare");
        ASSERT_EQ(calls.size(), 2);
        EXPECT_EQ(calls[1].header("x-fiscora-session-token"), server.lastIssuedToken().toUtf8());
        // The repeated submission must carry the same body as the refused one, so the renewal
        // changes only the session and not what is filed.
        EXPECT_EQ(calls[0].body, calls[1].body);
        EXPECT_EQ(expiry.runs, 0);
    }
}

TEST(FiscoraClient, SecondExpiryReachesTheCallerWithoutAThirdAttempt)
{
    ExpiryCounter expiry;
    FakeFiscoraServer server;
    // Every session the entry issues is already expired for this route.
    server.http().route("GET", "/api/fiscora/filing/tasks",
                        FakeResponse::json(jsonOf(R"({"code":401,"msg":"Session expired"})"), 401));
    FiscoraClientPtr client = sessionClientFor(server);
    const QString failure = taskFailureText(fetchFilingTasks(client, QStringLiteral("S1"), QStringLiteral("2026-03")));
    EXPECT_TRUE(failure.contains(QLatin1String("statusCode: 401"))) << failure.toStdString();
    // The original call and one retry. The retry gets 401 again, and that failure goes to the
    // caller instead of starting another renewal.
    EXPECT_EQ(server.requestsTo("/fiscora/filing/tasks").size(), 2);
    EXPECT_EQ(server.entryCount(), 2);
    EXPECT_EQ(expiry.runs, 0);
}

TEST(FiscoraClient, OtherFailuresAreNotRenewedAndTheEntryKeepsTheBackendRule)
{
    ExpiryCounter expiry;
    FakeFiscoraServer server;
    server.handle("GET", "/fiscora/filing/tasks", [](const FakeRequest &) {
        return FakeResponse::json(jsonOf(R"({"code":500,"msg":"税局繁忙"})"), 500);
    });
    FiscoraClientPtr client = sessionClientFor(server);
    EXPECT_TRUE(taskFailureText(fetchFilingTasks(client, QStringLiteral("S1"), QString())).contains(QStringLiteral("税局繁忙")));
    // Only the setup's entry: a 500 passes its message through and leaves the session alone.
    EXPECT_EQ(server.entryCount(), 1);
    EXPECT_EQ(expiry.runs, 0);

    // The entry call is an OA call: a refused OA token ends the OA session.
    FiscoraClientPtr stale = clientFor(server, QStringLiteral("old-token"));
    EXPECT_TRUE(taskFailureText(openFiscoraSession(stale)).contains(QLatin1String("statusCode: 401")));
    EXPECT_EQ(expiry.runs, 1);
}

TEST(FiscoraClient, CallsInFlightKeepTheSessionApiTheyStartedWith)
{
    FakeFiscoraServer server;
    server.handle("GET", "/fiscora/filing/refresh-jobs/*", [](const FakeRequest &) {
        FakeResponse response = FakeResponse::envelope(jsonOf(R"({"jobId":"J1","status":"SUCCESS"})"));
        // Holds the reply back so that the session can be replaced while the call is still open.
        response.delayMs = 300;
        return response;
    });
    FiscoraClientPtr client = sessionClientFor(server);
    auto running = fetchRefreshJob(client, QStringLiteral("J1"));
    // Waits until the request has reached the server; otherwise the swap below could come first
    // and the call would not be in flight.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo("/fiscora/filing/refresh-jobs/J1").size() == 1; }));
    // Replaces the session on the same client. The running call must still finish with its reply
    // and not be cut off with the old session.
    applyFiscoraSession(*client, waitForTask(openFiscoraSession(client)));
    EXPECT_EQ(waitForTask(std::move(running)).status, "SUCCESS");
}

TEST(FiscoraRepository, IdsFromRepliesStayOneSegment)
{
    FakeFiscoraServer server;
    server.envelope("GET", "/fiscora/filing/refresh-jobs/*", jsonOf(R"({"status":"SUCCESS"})"));
    server.envelope("GET", "/fiscora/filing/payments/*", jsonOf(R"({"status":"success"})"));
    FiscoraClientPtr client = sessionClientFor(server);
    kestrin::fakes::finishTask(fetchRefreshJob(client, QStringLiteral("a/../b?c=1#d")));
    // Slashes, the question mark, the equals sign and the hash are percent-encoded, so the id
    // cannot add path segments, a query or a fragment. The dots inside it stay as they are.
    EXPECT_EQ(server.requests().constLast().rawTarget, "/api/fiscora/filing/refresh-jobs/a%2F..%2Fb%3Fc%3D1%23d");
    // Taken after the setup's entry and the job call, so an unchanged count proves that the
    // refused ids sent nothing.
    const int before = server.http().requestCount();
    // Encoding cannot help here: dots are unreserved characters, and a segment made only of one or
    // two of them has a special meaning in a URL path. Such ids are refused instead.
    for (const char *dots : {"..", "."})
        EXPECT_EQ(taskFailureText(fetchPaymentProgress(client, QString::fromLatin1(dots))),
                  "Invalid argument(s): 请求路径参数无效");
    EXPECT_EQ(server.http().requestCount(), before);
}

TEST(FiscoraRepository, LatestJobIsNoneOnlyForNullData)
{
    FakeFiscoraServer server;
    FiscoraClientPtr client = sessionClientFor(server);
    const QString latest = QStringLiteral("/fiscora/filing/subjects/S1/periods/2026-03/refresh/latest");
    server.envelope("GET", latest, nullptr);
    EXPECT_FALSE(waitForTask(fetchLatestRefreshJob(client, QStringLiteral("S1"), QStringLiteral("2026-03"))));
    // Registers the same route again with data that is a plain string, neither null nor an object.
    // It must still give a job.
    server.envelope("GET", latest, "done");
    const auto job = waitForTask(fetchLatestRefreshJob(client, QStringLiteral("S1"), QStringLiteral("2026-03")));
    ASSERT_TRUE(job);
    // The text "done" is not taken as a status, so the resulting job counts as still processing.
    EXPECT_TRUE(isRefreshJobProcessing(*job));
}

}  // namespace fiscora_client_test

}  // namespace fiscora_client_test_scope
