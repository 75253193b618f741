// The request road against a real loopback server: URL and headers, bodies, the envelope table,
// the read retry, stage time-outs, transport failures and the session-expiry trigger.
#include "app/backend/answer_lost.h"
#include "app/backend/api_client.h"
#include "app/backend/user_error_text.h"

#include "app/backend/backend_test_support.h"
#include "fakes/fake_http_server.h"
#include "support/eventually.h"
#include "support/loopback_timeouts.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrin::backend;
using namespace kestrin::backend::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;

namespace {

// The road's own tests send unnamed changes on purpose: what they check is the transport, not the
// ledger, so they run with unnamed changes allowed.
class ApiClientTest : public ::testing::Test
{
protected:
    // The policy is set outside the fixture object and would carry over into later tests, so
    // TearDown has to put the earlier value back.
    void SetUp() override { setUnnamedChangePolicy(UnnamedChangePolicy::allowed); }
    void TearDown() override { setUnnamedChangePolicy(m_policy); }

    // Builds a client for the fake server with the loopback limits. Without arguments it has no
    // token, no tenant and no extra headers. Tests that need one short limit call setTimeouts
    // again on the result.
    ApiClientPtr client(std::optional<QString> token = std::nullopt, std::optional<QString> tenant = std::nullopt,
                        HeaderList extra = {})
    {
        auto made = newApiClient(backend.baseUrl(), std::move(token), std::move(tenant), std::move(extra));
        made->setTimeouts(loopbackTimeouts());
        return made;
    }

    FakeBackend backend;

private:
    // Read while the fixture object is being built, which is before SetUp changes the policy, so
    // it holds the value TearDown must restore.
    const UnnamedChangePolicy m_policy = unnamedChangePolicy();
};

// Port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Listening on port 0 lets the system pick a free port. The number has to be read before
    // close, because a closed server reports port 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

TEST_F(ApiClientTest, SendsPathUnderContextPathWithKeptQueryAndRoadHeaders)
{
    backend.envelope("GET", "/workflow/task/todo", nlohmann::ordered_json::array());
    // The inputs cover three header rules at once: the token's inner blank survives, an extra
    // header with only blanks is dropped, and an extra Accept takes the place of the default one.
    auto api = client(QStringLiteral("tok en "), QStringLiteral("t-9"),
                      {{QStringLiteral("X-SSO-Token"), QStringLiteral("sso-1")},
                       {QStringLiteral("X-Empty"), QStringLiteral("  ")},
                       {QStringLiteral("Accept"), QStringLiteral("text/plain")}});

    // Values are trimmed, and pairs that are blank or absent are left out. The keyword loses its
    // outer blanks, its inner blank becomes a plus sign, and its real plus becomes %2B, so the
    // server can tell the two apart.
    kestrin::fakes::finishTask(getJson(*api, QStringLiteral("/workflow/task/todo"),
                           {{QStringLiteral("keyword"), QStringLiteral("  审批 a+b ")},
                            {QStringLiteral("blank"), QStringLiteral("   ")},
                            {QStringLiteral("absent"), std::nullopt},
                            {QStringLiteral("pageSize"), QStringLiteral("20")}}));

    ASSERT_EQ(backend.requestCount(), 1);
    const FakeRequest request = backend.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/harbor/workflow/task/todo");
    // The raw target is compared because a decoded query would hide a wrong escape. It also pins
    // the order of the remaining pairs and the context path in front.
    EXPECT_EQ(request.rawTarget, "/harbor/workflow/task/todo?keyword=%E5%AE%A1%E6%89%B9+a%2Bb&pageSize=20");
    EXPECT_EQ(request.query.queryItemValue("keyword", QUrl::FullyDecoded), QStringLiteral("审批 a+b"));
    EXPECT_EQ(request.header("accept"), "text/plain");  // an extra header replaces the default
    EXPECT_EQ(request.header("x-sso-token"), "sso-1");
    EXPECT_FALSE(request.headers.contains("x-empty"));
    EXPECT_EQ(request.header("x-client-source"), "desktop");
    EXPECT_EQ(request.header("x-client-version"), "1.0.0");
    EXPECT_EQ(request.header("x-client-build"), "1");
    EXPECT_EQ(request.header("authorization"), "tok en");  // as given, no scheme word (trailing blank is cut by HTTP)
    EXPECT_EQ(request.header("x-tenant-id"), "t-9");
    EXPECT_FALSE(request.headers.contains("content-type"));
    EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(ApiClientTest, BlankTokenAndTenantAreNotSentAndAnAllBlankQueryKeepsThePathQuery)
{
    backend.envelope("GET", "/files", nlohmann::ordered_json::object());
    auto api = client(QStringLiteral("   "), QString());
    // The path has no leading slash and brings its own query. The slash is added, and because the
    // only extra pair is blank, the path's query goes out unchanged with nothing appended.
    kestrin::fakes::finishTask(getJson(*api, QStringLiteral("files?scope=own"), {{QStringLiteral("k"), QStringLiteral(" ")}}));

    const FakeRequest request = backend.requests().first();
    EXPECT_EQ(request.rawTarget, "/harbor/files?scope=own");
    EXPECT_FALSE(request.headers.contains("authorization"));
    EXPECT_FALSE(request.headers.contains("x-tenant-id"));
}

TEST_F(ApiClientTest, JsonBodiesKeepKeyOrderAndNumberKindsByteForByte)
{
    backend.envelope("POST", "/workflow/instance/start", nullptr);
    backend.envelope("PUT", "/biz/contract", nullptr);
    backend.envelope("PATCH", "/schedule/1", nullptr);
    backend.envelope("POST", "/action/submit-approval", nullptr);
    backend.envelope("DELETE", "/auth/logout", nullptr);
    auto api = client();

    // An ordered_json object keeps its insertion order, which the byte comparison below depends
    // on. The amount 3.0 must be sent as 3.0 and not as 3, and the null comment must be sent
    // rather than dropped.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["flowDefId"] = 12;
    body["title"] = "差旅 \"报销\"";
    body["amount"] = 3.0;
    body["comment"] = nullptr;
    // This list becomes a JSON array, because its elements are not pairs that start with a string.
    // The lists of pairs in the PUT and PATCH calls below become objects for the opposite reason.
    body["nextApprovers"] = {"u1", 2};
    kestrin::fakes::finishTask(postJson(*api, QStringLiteral("/workflow/instance/start"), {}, body));
    kestrin::fakes::finishTask(putJson(*api, QStringLiteral("/biz/contract"), nlohmann::ordered_json{{"z", 1}, {"a", 2}}));
    kestrin::fakes::finishTask(patchJson(*api, QStringLiteral("/schedule/1"), nlohmann::ordered_json{{"done", true}}));
    kestrin::fakes::finishTask(postJson(*api, QStringLiteral("/action/submit-approval")));
    kestrin::fakes::finishTask(deleteJson(*api, QStringLiteral("/auth/logout"), {{QStringLiteral("all"), QStringLiteral("1")}}));

    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[0].body,
              R"({"flowDefId":12,"title":"差旅 \"报销\"","amount":3.0,"comment":null,"nextApprovers":["u1",2]})");
    EXPECT_EQ(requests[0].header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(requests[1].method, "PUT");
    // With z still in front of a, the keys were not sorted on the way.
    EXPECT_EQ(requests[1].body, R"({"z":1,"a":2})");
    EXPECT_EQ(requests[2].method, "PATCH");
    EXPECT_EQ(requests[2].body, R"({"done":true})");
    // A change sent without a body argument has an empty body and no content type, not an empty
    // JSON object.
    EXPECT_TRUE(requests[3].body.isEmpty());
    EXPECT_FALSE(requests[3].headers.contains("content-type"));
    EXPECT_EQ(requests[4].method, "DELETE");
    EXPECT_EQ(requests[4].rawTarget, "/harbor/auth/logout?all=1");
    EXPECT_TRUE(requests[4].body.isEmpty());
}

TEST_F(ApiClientTest, RepliesPassTheEnvelopeCheckOrFailWithTheirTexts)
{
    // A row with a result expects success, and its remaining fields are not looked at. A row
    // without one expects a failure whose message, status, code and retry flag must all match, so
    // the defaults count as expectations too.
    struct Case
    {
        const char *name;
        int status;
        QByteArray body;
        // Success: the expected result text; failure: message, status, code, retryable.
        std::optional<QByteArray> result;
        QString message = {};
        std::optional<int> statusCode = std::nullopt;
        std::optional<qint64> code = std::nullopt;
        bool retryable = false;
    };
    const QString unavailable = QStringLiteral("服务暂时不可用，请稍后重试");
    const QString badFormat = QStringLiteral("接口返回格式不正确");
    const QByteArray text200(200, 'x');
    const QByteArray text201(201, 'x');
    const QByteArray deepData = QByteArray(20000, '[') + QByteArray(20000, ']');
    // One level less than the limit, because the object around data takes up the first level. The
    // reply with 20000 nested arrays must come back with exactly this much of them.
    const QByteArray keptData = QByteArray(kJsonNestingLimit - 1, '[') + QByteArray(kJsonNestingLimit - 1, ']');
    // Success is a code of zero, in any of the spellings listed, or no code at all; 200 inside the
    // body is an error code. Text codes are trimmed and may be hexadecimal, so 0x1F gives 31. The
    // code -9007199254740993 lies one past 2^53, where a double would lose the last digit. A plain
    // error text serves as the message up to 200 characters; at 201 the general text replaces it.
    const std::vector<Case> cases = {
        {"empty body", 200, "", QByteArray("{}")},
        {"blank body", 200, "  \n", QByteArray("{}")},
        {"code 0000", 200, R"({"code":"0000","data":{"b":1,"a":2.0}})", QByteArray(R"({"code":"0000","data":{"b":1,"a":2.0}})")},
        {"code text 0", 200, R"({"code":"0","data":1})", QByteArray(R"({"code":"0","data":1})")},
        {"no code", 200, R"({"data":[1]})", QByteArray(R"({"data":[1]})")},
        {"code 200", 200, R"({"code":200,"msg":" 参数错误 "})", std::nullopt, QStringLiteral("参数错误"), 200, 200},
        {"code null", 200, R"({"code":null,"message":"m"})", std::nullopt, QStringLiteral("m"), 200, std::nullopt},
        {"code text", 200, R"({"code":" 12 ","error":"e"})", std::nullopt, QStringLiteral("e"), 200, 12},
        {"code without message", 200, R"({"code":7})", std::nullopt, unavailable, 200, 7},
        {"array", 200, "[1,2]", std::nullopt, badFormat, std::nullopt},
        {"json null", 200, "null", std::nullopt, badFormat, 200},
        {"not json", 200, "hello", std::nullopt, badFormat, 200},
        {"truncated json", 200, R"({"code":0,"data":{"a":)", std::nullopt, badFormat, 200},
        {"html 500", 500, "<html><body>oops</body></html>", std::nullopt, unavailable, 500},
        {"503 map", 503, R"({"message":"维护中"})", std::nullopt, QStringLiteral("维护中"), 503, std::nullopt, true},
        {"502 empty", 502, "", std::nullopt, unavailable, 502, std::nullopt, true},
        {"plain 200 chars", 400, text200, std::nullopt, QString::fromLatin1(text200), 400},
        {"plain 201 chars", 400, text201, std::nullopt, unavailable, 400},
        {"404 with code", 404, R"({"code":"0x1F"})", std::nullopt, unavailable, 404, 31},
        // Codes are 64-bit: nothing is dropped or cut to 32 bits (2^32 + 40001 is no expiry code).
        {"code above 32 bits", 200, R"({"code":4295007297,"msg":"m"})", std::nullopt, QStringLiteral("m"), 200,
         4295007297LL},
        {"code text above 32 bits", 200, R"({"code":"-9007199254740993","msg":"m"})", std::nullopt,
         QStringLiteral("m"), 200, -9007199254740993LL},
        // Nesting past the limit is malformed: that part is left out, the rest of the reply stands.
        {"deeply nested reply", 200, R"({"code":0,"data":)" + deepData + "}",
         QByteArray(R"({"code":0,"data":)") + keptData + "}"},
        {"deeply nested error", 500, R"({"msg":"m","data":)" + deepData + "}", std::nullopt, QStringLiteral("m"), 500},
        // A figure that no exact type holds fails the reply with its place; the server's own error comes first.
        {"a figure beyond the exact types", 200, R"({"code":0,"data":{"rows":[{"amount":1},{"amount":1.0000000000000000000001}]}})",
         std::nullopt, QStringLiteral("接口返回的数值无法读取：data.rows[1].amount"), 200},
        {"a figure beyond the exact types in a list", 200, "[1,123456789012345678901234567890123456789012]", std::nullopt,
         QStringLiteral("接口返回的数值无法读取：[1]"), 200},
        {"an error beside such a figure", 200, R"({"code":5,"msg":"m","data":1.0000000000000000000001})", std::nullopt,
         QStringLiteral("m"), 200, 5},
        {"malformed utf-8", 200, QByteArray("{\"msg\":\"\xff\"}"), std::nullopt, QStringLiteral("请求失败，请稍后重试")},
    };
    auto api = client();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round replaces the answer for the same path. The requests are POSTs, so the rows
        // marked retryable are not sent a second time.
        backend.respond("POST", "/case", FakeResponse::text(c.body, c.status, "application/json"));
        if (c.result) {
            const Json value = waitForTask(postJson(*api, QStringLiteral("/case")));
            // The dump is compact and keeps key order, so this also shows that 2.0 stayed a
            // decimal and that b still stands before a.
            EXPECT_EQ(QByteArray::fromStdString(value.dump()), *c.result);
            continue;
        }
        const auto error = failureOf(postJson(*api, QStringLiteral("/case")));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->message(), c.message);
        EXPECT_EQ(error->statusCode(), c.statusCode);
        EXPECT_EQ(error->responseCode(), c.code);
        EXPECT_EQ(error->retryable(), c.retryable);
    }
    // The low 32 bits of this number are 40001, the expiry code used further down. A check that
    // cut the value to 32 bits would take it for an expired session.
    EXPECT_FALSE(isAuthExpiryCode(200, 4295007297LL));
}

TEST_F(ApiClientTest, ReadsAreRetriedOnceAfterARetryableFailureAndWritesNever)
{
    FakeResponse busy = FakeResponse::json({{"message", "busy"}}, 503);
    // The star registers the answer for every method, so the read and both writes below meet the
    // same 503.
    backend.respond("*", "/busy", busy);
    backend.respond("GET", "/broken", FakeResponse::text("no", 500));
    QElapsedTimer attemptTimer;
    QList<qint64> arrivals;
    // Notes when each request reaches the server, in milliseconds since attemptTimer started. The
    // timer must therefore be running before the first request is made.
    QObject::connect(&backend, &kestrin::fakes::FakeHttpServer::requestReceived, &backend,
                     [&](const FakeRequest &) { arrivals.append(attemptTimer.elapsed()); });
    auto api = client();

    attemptTimer.start();
    auto getError = failureOf(getJson(*api, QStringLiteral("/busy")));
    ASSERT_TRUE(getError);
    EXPECT_EQ(getError->message(), QStringLiteral("busy"));
    ASSERT_EQ(arrivals.size(), 2);
    // The times are taken on the server's side, so the gap is only roughly the client's delay.
    // Half a delay unit is enough to show that the second attempt waited.
    EXPECT_GE(arrivals[1] - arrivals[0], loopbackTimeouts().retryDelayUnitMs / 2);

    backend.clearRequests();
    EXPECT_TRUE(failureOf(postJson(*api, QStringLiteral("/busy"))));
    EXPECT_TRUE(failureOf(deleteJson(*api, QStringLiteral("/busy"))));
    // One request for the POST and one for the DELETE: a 503 is retryable, but a write is still
    // not repeated.
    EXPECT_EQ(backend.requestCount(), 2);

    backend.clearRequests();
    // A 500 is not marked retryable, so even a read is sent just once.
    EXPECT_FALSE(failureOf(getJson(*api, QStringLiteral("/broken")))->retryable());
    EXPECT_EQ(backend.requestCount(), 1);

    // The second attempt may succeed.
    int calls = 0;
    // The first call gets a 504 and the second gets 42. The handler holds calls by reference, and
    // the count also proves that there were exactly two attempts.
    backend.handle("GET", "/flaky", [&](const FakeRequest &) {
        return ++calls == 1 ? FakeResponse::text("", 504) : FakeResponse::envelope(42);
    });
    EXPECT_EQ(waitForTask(getJson(*api, QStringLiteral("/flaky")))["data"], 42);
    EXPECT_EQ(calls, 2);
}

TEST_F(ApiClientTest, TransportFailuresMapToTheirTexts)
{
    // Nothing listens on this port, so the connection is refused at once and no time-out plays a
    // part.
    auto refused = newApiClient(QStringLiteral("http://127.0.0.1:%1/harbor").arg(closedPort()));
    refused->setTimeouts(loopbackTimeouts());
    const auto socketError = failureOf(getJson(*refused, QStringLiteral("/x")));
    ASSERT_TRUE(socketError);
    EXPECT_EQ(socketError->message(), QStringLiteral("网络连接失败，请检查网络后重试"));
    EXPECT_TRUE(socketError->retryable());

    FakeResponse cut = FakeResponse::text("0123456789", 200, "application/json");
    // The reply has ten body bytes and the connection ends after four, so the client must notice
    // that the body is incomplete. The reset answer below is a copy with the same cut.
    cut.cutAfterBodyBytes = 4;
    backend.respond("GET", "/cut", cut);
    FakeResponse reset = cut;
    reset.resetConnection = true;
    backend.respond("POST", "/reset", reset);
    FakeResponse closed;
    closed.closeWithoutResponse = true;
    backend.respond("POST", "/closed", closed);
    auto api = client();

    const auto cutError = failureOf(getJson(*api, QStringLiteral("/cut")));
    ASSERT_TRUE(cutError);
    EXPECT_EQ(cutError->message(), QStringLiteral("网络请求中断，请稍后重试"));
    EXPECT_TRUE(cutError->retryable());
    // Tried twice; Qt itself may send a GET once more when the reused connection of the second try
    // turns out to be closed already, which depends on how quickly the cut connection goes.
    EXPECT_GE(backend.requestsTo("/cut").size(), 2);
    EXPECT_LE(backend.requestsTo("/cut").size(), 3);

    // A reset in the middle of the body never passes for a whole (shorter) reply.
    for (int i = 0; i < 5; ++i) {
        // How much of the body is seen before a reset depends on timing, so the exchange is
        // repeated five times and each one must end in the same error.
        const auto resetError = failureOf(postJson(*api, QStringLiteral("/reset")));
        ASSERT_TRUE(resetError);
        EXPECT_EQ(resetError->message(), QStringLiteral("网络请求中断，请稍后重试"));
    }

    // A change is never sent again, neither by the road nor by the network layer.
    const auto closedError = failureOf(postJson(*api, QStringLiteral("/closed")));
    ASSERT_TRUE(closedError);
    // Only the text is checked here. AChangeWhoseConnectionClosesUnansweredIsSentOnce counts the
    // requests for changes with a body, and the test after it does so for those without.
    EXPECT_EQ(closedError->message(), QStringLiteral("网络请求中断，请稍后重试"));
}

TEST_F(ApiClientTest, HeadAndBodyTimeOutsEndTheRequestWithTheirTexts)
{
    FakeResponse silent;
    silent.neverAnswer = true;
    backend.respond("POST", "/silent", silent);
    // The head and a first part of the body, and then nothing: the body never ends.
    FakeResponse unfinished;
    // A held response stays open until it is told to finish. Writing the head now lets the request
    // pass the head stage, so only the body limit can end it.
    unfinished.held = std::make_shared<kestrin::fakes::HeldResponse>();
    unfinished.held->writeHead(200, "application/json");
    unfinished.held->writeChunk("{\"code\":0,");
    backend.respond("POST", "/unfinished", unfinished);
    auto api = client();
    // Each limit is short only while its own stage is the one that never ends.
    api->setTimeouts(kestrin::testing::shortHeadTimeouts(300));

    const auto headError = failureOf(postJson(*api, QStringLiteral("/silent")));
    ASSERT_TRUE(headError);
    EXPECT_EQ(headError->message(), QStringLiteral("服务器响应超时，请稍后重试"));
    EXPECT_TRUE(headError->retryable());
    // The error counts as retryable, yet the POST reached the server once. The flag describes the
    // failure and does not make the client repeat a write.
    EXPECT_EQ(backend.requestsTo("/silent").size(), 1);

    // Starts again from the loopback limits and shortens the body stage alone; the short head
    // limits from above must not end this request first.
    ApiTimeouts timeouts = loopbackTimeouts();
    timeouts.bodyMs = 300;
    api->setTimeouts(timeouts);
    const auto bodyError = failureOf(postJson(*api, QStringLiteral("/unfinished")));
    ASSERT_TRUE(bodyError);
    EXPECT_EQ(bodyError->message(), QStringLiteral("接收服务器数据超时，请稍后重试"));
    EXPECT_TRUE(bodyError->retryable());

    // A request that could not be completed is not handed its connection again.
    api->setTimeouts(loopbackTimeouts());
    backend.envelope("GET", "/after", 1);
    // The count is taken after both time-outs, so a higher count afterwards means that the next
    // request opened a connection of its own.
    const int connectionsBefore = backend.connectionCount();
    EXPECT_EQ(waitForTask(getJson(*api, QStringLiteral("/after")))["data"], 1);
    EXPECT_GT(backend.connectionCount(), connectionsBefore);
}

namespace {

// Whether the request's failure says its answer was lost.
template <typename T>
bool answerLostIn(QCoro::Task<T> task)
{
    // Running the task to its end rethrows its failure here. The exception is examined inside the
    // handler because current_exception is only set while one is being handled.
    try {
        kestrin::fakes::finishTask(std::move(task));
    } catch (...) {
        return isAnswerLost(std::current_exception());
    }
    // A request that succeeds is reported as a test failure, so the false returned below can't
    // pass for "failed, but the answer was not lost".
    ADD_FAILURE() << "the request did not fail";
    return false;
}

} // namespace

// A failure after the request was written may hide a change the server made; one before it, or an
// answer the server gave, cannot.
TEST_F(ApiClientTest, OnlyAFailureAfterTheRequestWasWrittenSaysItsAnswerWasLost)
{
    FakeResponse silent;
    silent.neverAnswer = true;
    FakeResponse closed;
    closed.closeWithoutResponse = true;
    FakeResponse cut = FakeResponse::text("0123456789", 200, "application/json");
    cut.cutAfterBodyBytes = 4;
    // In the first three rows the server has the request but the client gets no complete answer,
    // so the change may have been made. The last four are complete answers, and among them only
    // the 504 leaves the outcome open.
    const struct
    {
        const char *path;
        FakeResponse answer;
        bool lost;
    } cases[] = {
        {"/silent", silent, true},
        {"/closed", closed, true},
        {"/cut", cut, true},
        {"/busy", FakeResponse::text("busy", 500), false},
        // A gateway that gave up waiting may have passed the change on; one that could not reach
        // the service, or a service that refused, did not.
        {"/gateway-timeout", FakeResponse::text("timeout", 504), true},
        {"/bad-gateway", FakeResponse::text("bad gateway", 502), false},
        {"/unavailable", FakeResponse::text("unavailable", 503), false},
    };
    auto api = client();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        backend.respond("POST", QString::fromLatin1(c.path), c.answer);
        // Only the silent row needs the short head limit. The other rows keep the normal limits,
        // so a slow machine doesn't turn their answers into time-outs.
        api->setTimeouts(c.answer.neverAnswer ? kestrin::testing::shortHeadTimeouts(300) : loopbackTimeouts());
        EXPECT_EQ(answerLostIn(postJson(*api, QString::fromLatin1(c.path))), c.lost);
    }
    // A read changes nothing: its 504 is a plain failure.
    backend.respond("GET", "/gateway-timeout", FakeResponse::text("timeout", 504));
    EXPECT_FALSE(answerLostIn(getJson(*api, QStringLiteral("/gateway-timeout"))));
    auto refused = newApiClient(QStringLiteral("http://127.0.0.1:%1/harbor").arg(closedPort()));
    refused->setTimeouts(loopbackTimeouts());
    // A refused connection is certain to have carried nothing, so the answer is not lost, whether
    // or not the change has a body.
    EXPECT_FALSE(answerLostIn(postJson(*refused, QStringLiteral("/x"))));
    EXPECT_FALSE(answerLostIn(postJson(*refused, QStringLiteral("/x"), {}, nlohmann::ordered_json{{"a", 1}})));
}

// The network layer sends a request once more by itself when a connection closes before any byte
// of the answer. A change with a body goes out once: its answer is then lost.
TEST_F(ApiClientTest, AChangeWhoseConnectionClosesUnansweredIsSentOnce)
{
    FakeResponse closed;
    closed.closeWithoutResponse = true;
    backend.respond("*", "/closed", closed);
    auto api = client();
    const nlohmann::ordered_json body{{"amount", 800}};
    const struct
    {
        const char *name;
        // The request is wrapped in a function because a QCoro task starts running as soon as it
        // is created. Stored directly, the requests would go out before the loop clears the log.
        std::function<QCoro::Task<Json>()> send;
    } cases[] = {
        {"POST with a body", [&] { return postJson(*api, QStringLiteral("/closed"), {}, body); }},
        {"PUT", [&] { return putJson(*api, QStringLiteral("/closed"), body); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        EXPECT_TRUE(answerLostIn(c.send()));
        // A second send would come shortly after the first connection closes. Without this pause
        // the count below could be taken before it arrives.
        kestrin::testing::waitToRuleOut(200);
        EXPECT_EQ(backend.requestsTo("/closed").size(), 1);
    }

    // The body still arrives whole where the server answers.
    backend.envelope("POST", "/answered", 1);
    backend.clearRequests();
    EXPECT_EQ(waitForTask(postJson(*api, QStringLiteral("/answered"), {}, body))["data"], 1);
    ASSERT_EQ(backend.requestsTo("/answered").size(), 1);
    EXPECT_EQ(backend.requestsTo("/answered").first().body, QByteArray(R"({"amount":800})"));
    EXPECT_EQ(backend.requestsTo("/answered").first().header("content-type"), "application/json; charset=utf-8");
}

// A change without a body goes out with an empty one, so that it too is never sent again by the
// network layer; a failure that certainly sent nothing stays a plain one.
TEST_F(ApiClientTest, ABodilessChangeGoesOutOnceWithAnEmptyBody)
{
    FakeResponse closed;
    closed.closeWithoutResponse = true;
    backend.respond("*", "/closed", closed);
    auto api = client();
    const struct
    {
        const char *name;
        // The client is a parameter here, so the same change can go both to the fake server and to
        // the port where nothing listens.
        std::function<QCoro::Task<Json>(ApiClient &, const QString &)> send;
    } cases[] = {
        {"POST", [](ApiClient &to, const QString &path) { return postJson(to, path); }},
        {"PUT", [](ApiClient &to, const QString &path) { return putJson(to, path); }},
        {"DELETE", [](ApiClient &to, const QString &path) { return deleteJson(to, path); }},
    };
    auto refused = newApiClient(QStringLiteral("http://127.0.0.1:%1/harbor").arg(closedPort()));
    refused->setTimeouts(loopbackTimeouts());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        EXPECT_TRUE(answerLostIn(c.send(*api, QStringLiteral("/closed"))));
        kestrin::testing::waitToRuleOut(200);
        EXPECT_EQ(backend.requestsTo("/closed").size(), 1);

        // The connection is refused before anything can be written. Even without a body this is a
        // plain failure, in contrast to the connection that never opens in the next test.
        EXPECT_FALSE(answerLostIn(c.send(*refused, QStringLiteral("/x"))));

        // The row's name doubles as the HTTP method for the registration and for the check below,
        // so it must be spelled exactly like the method.
        backend.envelope(c.name, "/answered", 1);
        EXPECT_EQ(waitForTask(c.send(*api, QStringLiteral("/answered")))["data"], 1);
        ASSERT_EQ(backend.requestsTo("/answered").size(), 1);
        const FakeRequest request = backend.requestsTo("/answered").first();
        EXPECT_EQ(request.method, c.name);
        // The explicit zero length is the visible sign of the empty body. No content type goes
        // with it, since there is no content to describe.
        EXPECT_EQ(request.header("content-length"), "0");
        EXPECT_TRUE(request.header("content-type").isEmpty());
        EXPECT_TRUE(request.body.isEmpty());
    }
}

TEST_F(ApiClientTest, ConnectStageTimesOutWhenTheConnectionIsNeverAccepted)
{
    // A listening socket whose accept queue is full: further connection attempts get no answer.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zero initialisation leaves the port at 0, so bind picks a free one. The real number is known
    // only after getsockname has filled the address in again.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(fd, 0), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length), 0);
    const quint16 port = ntohs(address.sin_port);
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    // There are more fillers than the queue can hold, and nothing ever calls accept, so the queue
    // stays full for the rest of the test.
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    // A queue of length 0 holds one finished handshake; once a filler sits in it, later attempts
    // (the other fillers' and the client's) get no answer.
    EVENTUALLY_TRUE(std::any_of(fillers.cbegin(), fillers.cend(),
                                [](const auto &filler) { return filler->state() == QAbstractSocket::ConnectedState; }),
                    2000);

    auto api = newApiClient(QStringLiteral("http://127.0.0.1:%1/harbor").arg(port));
    api->setTimeouts(kestrin::testing::shortHeadTimeouts(300));
    // This change has a body, so the client can tell that nothing was written and reports the
    // connect stage's own text, not the one for a missing reply head.
    const auto error = failureOf(postJson(*api, QStringLiteral("/x"), {}, nlohmann::ordered_json::object()));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("连接服务器超时，请检查网络后重试"));
    EXPECT_TRUE(error->retryable());
    // A change without a body gives no notice that it was written: a connection that never opens
    // cannot be told from a request that went out unanswered.
    EXPECT_TRUE(answerLostIn(postJson(*api, QStringLiteral("/x"))));
    fillers.clear();
    ::close(fd);
}

TEST_F(ApiClientTest, KeepAliveConnectionsAreReusedUntilThePoolIdlesOut)
{
    backend.envelope("GET", "/a", 1);
    auto api = client();
    // Each request is finished before the next starts, so the one connection is free again every
    // time and a second is not needed.
    for (int i = 0; i < 3; ++i)
        kestrin::fakes::finishTask(getJson(*api, QStringLiteral("/a")));
    EXPECT_EQ(backend.connectionCount(), 1);

    ApiTimeouts timeouts = loopbackTimeouts();
    timeouts.poolIdleMs = 300;
    // The new idle limit also applies to the connection already in the pool, which must now close
    // without any further request.
    api->setTimeouts(timeouts);
    EVENTUALLY_EQ(backend.openConnectionCount(), 0, 500);
    kestrin::fakes::finishTask(getJson(*api, QStringLiteral("/a")));
    // connectionCount includes closed connections, so 2 means the first one plus a new one, while
    // openConnectionCount above covers only those still open.
    EXPECT_EQ(backend.connectionCount(), 2);
}

TEST_F(ApiClientTest, CookiesOfAResponseAreCollectedButNeverKept)
{
    backend.handle("POST", "/login", [](const FakeRequest &) {
        FakeResponse response = FakeResponse::envelope(nullptr);
        // The two names differ only in case. Both must be collected, in the order sent, and
        // without their attributes.
        response.withHeader("Set-Cookie", "U=upper; Path=/").withHeader("Set-Cookie", "u=tok-1; Path=/; HttpOnly");
        return response;
    });
    auto api = client();
    // The last argument asks for the cookies of the reply; the call without it further down is
    // there to show that nothing was stored.
    const SentReply reply = waitForTask(sendRequest(*api, "POST", QStringLiteral("/login"),
                                                       nlohmann::ordered_json::object(), {}, true));
    ASSERT_TRUE(reply.cookies);
    const QList<QPair<QString, QString>> expected = {{"U", "upper"}, {"u", "tok-1"}};
    EXPECT_EQ(reply.cookies->cookies, expected);

    kestrin::fakes::finishTask(sendRequest(*api, "POST", QStringLiteral("/login"), nlohmann::ordered_json::object(), {}));
    // The server set cookies on the first reply, so a client with a working cookie jar would have
    // sent them back here.
    EXPECT_FALSE(backend.requests().last().headers.contains("cookie"));

    backend.respond("POST", "/list", FakeResponse::json(nlohmann::ordered_json::array()));
    // An array is refused on this road too, just as in the table of replies, even when the caller
    // wants the cookies.
    const auto error = failureOf(sendRequest(*api, "POST", QStringLiteral("/list"), std::nullopt, {}, true));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QStringLiteral("接口返回格式不正确"));
}

TEST_F(ApiClientTest, ClosingTheClientEndsRequestsInFlightAndRefusesNewOnes)
{
    FakeResponse silent;
    silent.neverAnswer = true;
    backend.respond("GET", "/silent", silent);
    auto api = client();
    ApiTimeouts timeouts = loopbackTimeouts();
    // Ten seconds is far longer than the test needs, so the close is what ends the request and not
    // the head limit.
    timeouts.headMs = 10000;
    api->setTimeouts(timeouts);

    auto pending = getJson(*api, QStringLiteral("/silent"));
    // Closing before the server has seen the request would test a request not yet sent, so the
    // test waits for its arrival first.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return backend.requestCount() == 1; }, 2000));
    closeApiClient(*api);
    const auto error = failureOf(std::move(pending));
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->message().isEmpty());
    EXPECT_NE(error->message(), QStringLiteral("服务器响应超时，请稍后重试"));  // ended by the close, not by its time-out
    EXPECT_TRUE(failureOf(getJson(*api, QStringLiteral("/silent"))));
    // The count is still 1: the read in flight was not retried after the close, and the new one
    // did not reach the server.
    EXPECT_EQ(backend.requestCount(), 1);
}

TEST_F(ApiClientTest, ExpiredSessionRunsTheHandlerOnceForRacingRequests)
{
    int runs = 0;
    int ended = 0;
    bool release = false;
    // The handler is set only while this object lives, so it is gone before the next test. It
    // keeps running until release is set, which holds the first expiry open while the other two
    // failures come in.
    ExpiryHandlerScope scope([&]() -> QCoro::Task<> {
        ++runs;
        while (!release)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        ++ended;
    });
    // Expiry is reported in two ways: as HTTP status 401, and as code 40001, given as text in the
    // body of an ordinary reply. Both must lead to the same handler.
    backend.respond("GET", "/secure", FakeResponse::json({{"code", 401}, {"msg", "unauthorized"}}, 401));
    backend.respond("POST", "/coded", FakeResponse::json({{"code", "40001"}, {"msg", "token 失效"}}));
    auto api = client();

    // All three requests are started before the first is waited for, so that their failures race
    // for the handler.
    auto first = getJson(*api, QStringLiteral("/secure"));
    auto second = getJson(*api, QStringLiteral("/secure"));
    auto third = postJson(*api, QStringLiteral("/coded"));
    // The three failures arrive although the handler is still waiting for release, so a request
    // does not wait for the handler to finish.
    const auto e1 = failureOf(std::move(first));
    const auto e2 = failureOf(std::move(second));
    const auto e3 = failureOf(std::move(third));
    ASSERT_TRUE(e1 && e2 && e3);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(e1->statusCode(), 401);
    EXPECT_FALSE(e1->retryable());
    EXPECT_EQ(e3->responseCode(), 40001);
    // The text for the user replaces the server's own message, which differs between the two
    // replies.
    EXPECT_EQ(userErrorText(*e1), QStringLiteral("登录已过期，请重新登录"));
    EXPECT_EQ(userErrorText(*e3), QStringLiteral("登录已过期，请重新登录"));
    EXPECT_EQ(backend.requestsTo("/secure").size(), 2);  // 401 is not retried

    // The first run must have ended before the next expired reply, or that reply would join it and
    // start nothing. Since release stays true, the second run goes straight through its loop.
    release = true;
    EVENTUALLY_EQ(ended, 1, 1000);
    EXPECT_TRUE(failureOf(postJson(*api, QStringLiteral("/coded"))));
    EXPECT_EQ(runs, 2);
}

// No handler scope is created here, so the 401 reaches the caller as an ordinary failure that
// keeps the server's message.
TEST_F(ApiClientTest, WithoutAHandlerAnExpiredSessionOnlyFails)
{
    backend.respond("GET", "/secure", FakeResponse::json({{"msg", "x"}}, 401));
    auto api = client();
    const auto error = failureOf(getJson(*api, QStringLiteral("/secure")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->statusCode(), 401);
    EXPECT_EQ(error->message(), QStringLiteral("x"));
}
