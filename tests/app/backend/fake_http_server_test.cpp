// The fake server itself: what every other test relies on (keep-alive, lengths, chunks, faults).
#include "fakes/fake_http_server.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeHttpServer;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;

namespace {

struct Reply
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
};

Reply send(QNetworkAccessManager &network, const QByteArray &method, const QUrl &url, const QByteArray &body = {},
           QList<QPair<QByteArray, QByteArray>> headers = {})
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    EXPECT_TRUE(finished.wait(kestrin::testing::kWaitCeilingMs));
    Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return result;
}

} // namespace

TEST(FakeHttpServer, AnswersRoutesAndLogsRequestsOnOneKeptAliveConnection)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", "/a", FakeResponse::text("first"));
    server.route("POST", "/b", [](const FakeRequest &request) {
        return FakeResponse::json({{"echo", request.body.toStdString()}, {"q", request.query.queryItemValue("x").toStdString()}});
    });
    QNetworkAccessManager network;

    const Reply a = send(network, "GET", server.baseUrl().resolved(QUrl("/a")), {}, {{"X-Custom", "v1"}});
    const Reply b = send(network, "POST", server.baseUrl().resolved(QUrl("/b?x=%E4%B8%AD")), "payload",
                         {{"Content-Type", "text/plain"}});
    const Reply missing = send(network, "GET", server.baseUrl().resolved(QUrl("/nowhere")));

    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "first");
    EXPECT_EQ(b.body, R"({"echo":"payload","q":"中"})");
    EXPECT_EQ(missing.status, 404);
    ASSERT_EQ(server.requestCount(), 3);
    EXPECT_EQ(server.requests()[0].header("X-CUSTOM"), "v1");
    EXPECT_EQ(server.requests()[1].method, "POST");
    EXPECT_EQ(server.requests()[1].body, "payload");
    EXPECT_EQ(server.requests()[1].path, "/b");
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST(FakeHttpServer, StreamsChunksDelaysAndCutsBodies)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    FakeResponse chunked;
    chunked.chunks = {"data: 1\n\n", "data: 2\n\n", "data: 3\n\n"};
    chunked.chunkIntervalMs = 20;
    server.route("GET", "/sse", chunked);
    FakeResponse cut = FakeResponse::text("0123456789");
    cut.cutAfterBodyBytes = 4;
    server.route("GET", "/cut", cut);
    FakeResponse slow = FakeResponse::text("late");
    slow.delayMs = 100;
    server.route("GET", "/slow", slow);
    FakeResponse closed;
    closed.closeWithoutResponse = true;
    server.route("GET", "/closed", closed);
    QNetworkAccessManager network;

    EXPECT_EQ(send(network, "GET", server.baseUrl().resolved(QUrl("/sse"))).body, "data: 1\n\ndata: 2\n\ndata: 3\n\n");
    const Reply cutReply = send(network, "GET", server.baseUrl().resolved(QUrl("/cut")));
    EXPECT_NE(cutReply.error, QNetworkReply::NoError);
    EXPECT_EQ(send(network, "GET", server.baseUrl().resolved(QUrl("/slow"))).body, "late");
    EXPECT_NE(send(network, "GET", server.baseUrl().resolved(QUrl("/closed"))).error, QNetworkReply::NoError);
}

TEST(FakeHttpServer, CustomStatusAndRepeatedHeadersReachTheClient)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    server.route("GET", "/file", [](const FakeRequest &request) {
        FakeResponse response = FakeResponse::text("cdef", 206, "application/octet-stream");
        response.withHeader("Content-Range", "bytes 2-5/10").withHeader("X-Range-Seen", request.header("range"));
        return response;
    });
    QNetworkAccessManager network;
    const Reply reply = send(network, "GET", server.baseUrl().resolved(QUrl("/file")), {}, {{"Range", "bytes=2-"}});
    EXPECT_EQ(reply.status, 206);
    EXPECT_EQ(reply.body, "cdef");
    bool sawRange = false;
    for (const auto &header : reply.headers)
        sawRange = sawRange || (header.first == "X-Range-Seen" && header.second == "bytes=2-");
    EXPECT_TRUE(sawRange);
}

TEST(FakeBackend, RoutesLiveUnderTheContextPath)
{
    FakeBackend backend;
    backend.envelope("GET", "/auth/loginMode", {{"ssoEnabled", false}});
    QNetworkAccessManager network;
    const Reply reply = send(network, "GET", QUrl(backend.baseUrl() + "/auth/loginMode"));
    EXPECT_EQ(reply.body, R"({"code":0,"msg":"ok","data":{"ssoEnabled":false}})");
    EXPECT_EQ(backend.requestsTo("/auth/loginMode").size(), 1);
    EXPECT_TRUE(backend.baseUrl().endsWith("/harbor"));
}
