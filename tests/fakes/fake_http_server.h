#pragma once
// A real HTTP/1.1 server on 127.0.0.1 for tests: per-test routes, a request log, and responses that
// can be delayed, withheld, cut short, streamed in chunks or answered by closing the connection.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpSocket>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace kestrin::fakes {

struct FakeRequest
{
    QByteArray method;
    QString path;  // percent-decoded, without the query
    QUrlQuery query;
    QByteArray rawTarget;  // the request target exactly as sent
    QMap<QByteArray, QByteArray> headers;  // names lower-case; repeated headers joined with ", "
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // The body decoded as JSON; null when it is empty or not JSON.
    nlohmann::ordered_json json() const;
};

class HeldResponse;

struct FakeResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;                // wait before anything is written
    bool neverAnswer = false;       // accept the request and keep the connection open, silent
    bool closeWithoutResponse = false;
    qint64 cutAfterBodyBytes = -1;  // write the head and this many body bytes, then close
    bool resetConnection = false;   // close by reset (RST) instead of an orderly close
    qint64 declaredLength = -1;     // Content-Length to announce instead of the body's size
    QList<QByteArray> chunks;       // when set: chunked transfer, one chunk per interval
    int chunkIntervalMs = 0;
    bool closeAfterResponse = false;
    // When set, the test writes the response itself through this handle (see HeldResponse).
    std::shared_ptr<HeldResponse> held;

    static FakeResponse json(const nlohmann::ordered_json &value, int status = 200);
    static FakeResponse envelope(const nlohmann::ordered_json &data, nlohmann::ordered_json code = 0,
                                 QString msg = QStringLiteral("ok"));
    static FakeResponse text(const QByteArray &body, int status = 200,
                             const QByteArray &contentType = "text/plain; charset=utf-8");
    FakeResponse &withHeader(const QByteArray &name, const QByteArray &value);
};

// A response the test writes as it goes: the head (chunked transfer) when it likes, then chunks,
// then the end, a cut (orderly close mid-body) or a reset. It tells when the client closed the
// connection. A handle not yet attached to a request keeps what is written until it is.
class HeldResponse : public QObject
{
    Q_OBJECT

public:
    bool isAttached() const { return m_attached; }
    bool clientClosed() const { return m_clientClosed; }
    void writeHead(int status = 200, const QByteArray &contentType = "text/event-stream; charset=utf-8");
    void writeChunk(const QByteArray &bytes);
    void end();
    void cut();
    void reset();
    // A whole answer with a Content-Length (an error status with its body).
    void writeWhole(int status, const QByteArray &body, const QByteArray &contentType = "text/plain; charset=utf-8");

Q_SIGNALS:
    void attached();
    void closedByClient();

private:
    friend class FakeHttpServer;
    void attach(QTcpSocket *socket);
    void write(const QByteArray &bytes);

    QPointer<QTcpSocket> m_socket;
    QByteArray m_waiting;  // written before the request came
    bool m_attached = false;
    bool m_clientClosed = false;
    bool m_ended = false;
};

using FakeHandler = std::function<FakeResponse(const FakeRequest &)>;

class FakeHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    // Binds 127.0.0.1 on the port, an ephemeral one when 0.
    bool listen(quint16 port = 0);
    // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;
    quint16 port() const;

    // Exact path match; the latest route for a method and path wins. Method "*" matches any method.
    // A path ending in "*" matches every path with that prefix. Unmatched requests get 404.
    void route(QByteArray method, QString path, FakeHandler handler);
    void route(QByteArray method, QString path, FakeResponse fixed);
    void clearRoutes();

    QList<FakeRequest> requests() const { return m_requests; }
    QList<FakeRequest> requestsTo(const QString &path) const;
    int requestCount() const { return int(m_requests.size()); }
    void clearRequests() { m_requests.clear(); }
    // Connections accepted so far (to check that keep-alive connections are reused).
    int connectionCount() const { return m_connectionCount; }
    // Connections open now (the client's closes seen).
    int openConnectionCount() const { return int(m_connections.size()); }
    // What came and went, in order: "> <path>" when a request arrived, "< <path>" when its answer
    // started (after its delay), so a test checks which requests were out together.
    QStringList traffic() const { return m_traffic; }
    // The most requests whose path starts with prefix that were received and not yet answered at
    // one time: a client that asks one call after another never has more than one out.
    int mostUnansweredAtOnce(const QString &prefix = QString()) const;
    // Closes every open connection at once.
    void dropConnections();

Q_SIGNALS:
    void requestReceived(const kestrin::fakes::FakeRequest &request);

private:
    struct Connection;
    struct Route
    {
        QByteArray method;
        QString path;
        FakeHandler handler;
    };

    using ConnectionPtr = std::shared_ptr<Connection>;

    void onNewConnection();
    void onReadyRead(const ConnectionPtr &connection);
    void processNext(const ConnectionPtr &connection);
    void respond(const ConnectionPtr &connection, const FakeResponse &response, bool keepAlive);
    void writeChunks(const std::weak_ptr<Connection> &connection, QList<QByteArray> chunks, int intervalMs, bool keepAlive);
    void finishResponse(const ConnectionPtr &connection, bool keepAlive);
    void closeConnection(const ConnectionPtr &connection);
    FakeResponse dispatch(const FakeRequest &request) const;

    QTcpServer *m_server = nullptr;
    QList<Route> m_routes;
    QList<FakeRequest> m_requests;
    QList<ConnectionPtr> m_connections;
    QStringList m_traffic;
    int m_connectionCount = 0;
};

// The company backend as the client sees it: routes live under the context path "/harbor".
class FakeBackend : public FakeHttpServer
{
    Q_OBJECT

public:
    explicit FakeBackend(QObject *parent = nullptr);

    static constexpr const char *kContextPath = "/harbor";

    // "http://127.0.0.1:<port>/harbor", as the client is configured. Listens on first use.
    QString baseUrl();
    QString serverRoot() const { return FakeHttpServer::baseUrl().toString(); }

    // Routes under the context path (path given without it, e.g. "/auth/bootstrap").
    void handle(QByteArray method, const QString &path, FakeHandler handler);
    void respond(QByteArray method, const QString &path, FakeResponse response);
    // {"code":0,"msg":"ok","data":data}
    void envelope(QByteArray method, const QString &path, const nlohmann::ordered_json &data);

    QList<FakeRequest> requestsTo(const QString &path) const;
};

} // namespace kestrin::fakes
