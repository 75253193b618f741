/*
 * Answers real HTTP/1.1 requests on a loopback socket from routes that a test registers, and
 * records what arrived. Bytes travel from onReadyRead, which parses them, through processNext and
 * dispatch, which pick the response, to respond, which writes it. Each connection has a state
 * object whose busy and closed flags keep answers in order and stop late timers from writing. A
 * response may instead be handed to a HeldResponse, through which the test writes the bytes
 * itself. FakeBackend layers a fixed path prefix over the same machinery.
 */
#include "fakes/fake_http_server.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace kestrin::fakes {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// Compares names without regard to case, so a header the test supplied in any spelling suppresses
// the one respond() would add.
bool hasHeader(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

nlohmann::ordered_json FakeRequest::json() const
{
    if (body.trimmed().isEmpty())
        return nullptr;
    // The last argument turns exceptions off: malformed text comes back as a discarded value
    // instead of throwing.
    return nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

FakeResponse FakeResponse::json(const nlohmann::ordered_json &value, int status)
{
    FakeResponse response;
    response.status = status;
    response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=utf-8")));
    response.body = QByteArray::fromStdString(value.dump());
    return response;
}

// The HTTP status is 200 whatever the code is, since a failure in this format lives in the JSON.
// The code is itself a JSON value, so a test can send a string as well as a number.
FakeResponse FakeResponse::envelope(const nlohmann::ordered_json &data, nlohmann::ordered_json code, QString msg)
{
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["code"] = std::move(code);
    value["msg"] = msg.toStdString();
    value["data"] = data;
    return json(value);
}

FakeResponse FakeResponse::text(const QByteArray &body, int status, const QByteArray &contentType)
{
    FakeResponse response;
    response.status = status;
    response.headers.append(qMakePair(QByteArray("Content-Type"), contentType));
    response.body = body;
    return response;
}

// Appends without replacing: the same name given twice is sent as two header lines. The returned
// reference allows chaining.
FakeResponse &FakeResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append(qMakePair(name, value));
    return *this;
}

// One accepted connection: bytes not yet parsed, requests waiting for their turn, and whether a
// response is being written (requests on one connection are answered in order).
struct FakeHttpServer::Connection
{
    // Turns null when the socket is deleted, so delayed steps can test it before writing.
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    QList<QPair<FakeRequest, bool>> pending;  // request, keep-alive
    // True from the moment a request leaves pending until finishResponse() clears it on a kept
    // connection. Answers that never finish leave it set, which blocks the requests behind them.
    bool busy = false;
    // Set as soon as closing is decided, possibly before the socket has gone, so that parsing,
    // timers and chunk writing stop at once.
    bool closed = false;
};

FakeHttpServer::FakeHttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

FakeHttpServer::~FakeHttpServer()
{
    for (const ConnectionPtr &connection : std::as_const(m_connections)) {
        connection->closed = true;
        if (connection->socket) {
            // Disconnected first because abort() emits disconnected, and the slot would call
            // closeConnection(), which removes entries from the list being looped over.
            connection->socket->disconnect(this);
            connection->socket->abort();
            delete connection->socket.data();
        }
    }
    m_connections.clear();
}

bool FakeHttpServer::listen(quint16 port)
{
    // A second call keeps the current port and ignores the one asked for.
    if (m_server->isListening())
        return true;
    return m_server->listen(QHostAddress::LocalHost, port);
}

QUrl FakeHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

quint16 FakeHttpServer::port() const
{
    return m_server->serverPort();
}

void FakeHttpServer::route(QByteArray method, QString path, FakeHandler handler)
{
    // Newest first, because dispatch() takes the first match. A later wildcard therefore also
    // hides an earlier exact path.
    m_routes.prepend(Route{method.toUpper(), std::move(path), std::move(handler)});
}

void FakeHttpServer::route(QByteArray method, QString path, FakeResponse fixed)
{
    // Each request gets its own copy of the response, but a held handle is a shared pointer, so
    // the copies all refer to the same HeldResponse.
    route(std::move(method), std::move(path), [fixed](const FakeRequest &) { return fixed; });
}

void FakeHttpServer::clearRoutes()
{
    m_routes.clear();
}

QList<FakeRequest> FakeHttpServer::requestsTo(const QString &path) const
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : m_requests) {
        if (request.path == path)
            found.append(request);
    }
    return found;
}

void FakeHttpServer::dropConnections()
{
    // Loops over a copy because closeConnection() removes entries from m_connections.
    const auto connections = m_connections;
    for (const ConnectionPtr &connection : connections)
        closeConnection(connection);
}

void FakeHttpServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        ++m_connectionCount;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        m_connections.append(connection);
        // The slots hold weak references, so removal from m_connections can release the state and
        // a late signal then finds nothing. Locking also keeps the state alive while the slot
        // runs, even if the connection is closed meanwhile.
        std::weak_ptr<Connection> weak = connection;
        connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
            if (auto connection = weak.lock())
                onReadyRead(connection);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, weak] {
            if (auto connection = weak.lock())
                closeConnection(connection);
        });
    }
}

// Nothing leaves the buffer until a request is complete. Every early return for missing bytes thus
// keeps the partial request, and the next readyRead parses it again from its start.
void FakeHttpServer::onReadyRead(const ConnectionPtr &connection)
{
    if (!connection->socket)
        return;
    connection->buffer += connection->socket->readAll();

    // Parse every complete request in the buffer.
    for (;;) {
        const qsizetype headEnd = connection->buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Splitting on the line feed leaves a carriage return at each line's end, which trimmed()
        // removes.
        const QList<QByteArray> lines = connection->buffer.left(headEnd).split('\n');
        FakeRequest request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.rawTarget = requestLine.value(1);
        const QByteArray version = requestLine.value(2);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            // Skips lines without a colon and lines with an empty name.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (request.headers.contains(name))
                request.headers[name] += ", " + value;
            else
                request.headers.insert(name, value);
        }

        qsizetype consumed = headEnd + 4;
        // Chunked framing takes precedence; Content-Length is read only without it.
        if (request.headers.value("transfer-encoding").toLower().contains("chunked")) {
            QByteArray body;
            qsizetype at = consumed;
            bool complete = false;
            // Walks the chunks without touching the buffer. For "5\r\nhello\r\n0\r\n\r\n",
            // counting from the body's start, the size line ends at 1, the data is the 5 bytes
            // from 3, and the next chunk starts at 1+2+5+2 = 10. There the size is 0, the closing
            // blank line is found at 13, and the request ends at 15.
            for (;;) {
                const qsizetype lineEnd = connection->buffer.indexOf("\r\n", at);
                if (lineEnd < 0)
                    break;
                bool ok = false;
                // Sizes are hexadecimal, and anything after a semicolon is a chunk extension,
                // which is dropped.
                const qint64 size = connection->buffer.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok)
                    break;
                if (size == 0) {
                    const qsizetype trailerEnd = connection->buffer.indexOf("\r\n", lineEnd + 2);
                    if (trailerEnd < 0)
                        break;
                    at = trailerEnd + 2;
                    complete = true;
                    break;
                }
                // Needs the data and its trailing line break before the chunk is taken.
                if (connection->buffer.size() < lineEnd + 2 + size + 2)
                    break;
                body += connection->buffer.mid(lineEnd + 2, size);
                at = lineEnd + 2 + size + 2;
            }
            if (!complete)
                return;
            request.body = body;
            consumed = at;
        } else {
            // A missing header converts to 0, which gives an empty body.
            const qint64 length = request.headers.value("content-length").toLongLong();
            if (connection->buffer.size() < consumed + length)
                return;
            request.body = connection->buffer.mid(consumed, length);
            consumed += length;
        }
        // Removed before the request is announced, so a nested call from a slot or handler cannot
        // parse it twice. What remains is the start of the next pipelined request, if there is
        // one.
        connection->buffer.remove(0, consumed);

        // The query is split off before decoding, so an encoded question mark stays in the path:
        // "/a%3Fb?x=1" gives the path "/a?b" and the query "x=1".
        const qsizetype question = request.rawTarget.indexOf('?');
        const QByteArray rawPath = question < 0 ? request.rawTarget : request.rawTarget.left(question);
        request.path = QUrl::fromPercentEncoding(rawPath);
        if (question >= 0)
            // Form encoding: "+" stands for a space, as servers read it.
            request.query = QUrlQuery(QString::fromUtf8(request.rawTarget.mid(question + 1).replace('+', "%20")));

        const QByteArray connectionHeader = request.headers.value("connection").toLower();
        // HTTP/1.0 closes unless the client asks to keep the connection; other versions keep it
        // unless the client asks to close.
        const bool keepAlive = version == "HTTP/1.0" ? connectionHeader.contains("keep-alive")
                                                     : !connectionHeader.contains("close");
        // Logged on arrival, before any handler runs, so a handler or slot already finds its own
        // request here. A request queued behind another one is logged too.
        m_requests.append(request);
        m_traffic.append(QStringLiteral("> ") + request.path);
        Q_EMIT requestReceived(request);
        connection->pending.append({request, keepAlive});
        processNext(connection);
        // The answer may have closed the connection synchronously; any bytes left in the buffer
        // are then ignored.
        if (connection->closed)
            return;
    }
}

FakeResponse FakeHttpServer::dispatch(const FakeRequest &request) const
{
    for (const Route &route : m_routes) {
        if (route.method != "*" && route.method != request.method.toUpper())
            continue;
        const bool matches = route.path.endsWith(QLatin1Char('*'))
            ? request.path.startsWith(route.path.chopped(1))
            : request.path == route.path;
        if (matches)
            return route.handler(request);
    }
    FakeResponse notFound = FakeResponse::text("not found", 404);
    return notFound;
}

// Starts at most one request, and does nothing while another is being answered. It is called after
// each parsed request and again when a response finishes. The route is looked up when the
// request's turn comes, so route changes made while it waited apply to it.
void FakeHttpServer::processNext(const ConnectionPtr &connection)
{
    if (connection->busy || connection->closed || connection->pending.isEmpty())
        return;
    const auto [request, keepAlive] = connection->pending.takeFirst();
    // Set before the handler runs, so requests arriving during the handler stay queued.
    connection->busy = true;
    const FakeResponse response = dispatch(request);
    if (response.neverAnswer)
        return;  // stays busy: later requests on this connection are never answered either
    if (response.delayMs > 0) {
        // The connection may go away during the delay. In that case nothing is sent and no "<"
        // entry is logged.
        std::weak_ptr<Connection> weak = connection;
        QTimer::singleShot(response.delayMs, this, [this, weak, path = request.path, response, keepAlive = keepAlive] {
            auto connection = weak.lock();
            if (connection && !connection->closed) {
                m_traffic.append(QStringLiteral("< ") + path);
                respond(connection, response, keepAlive);
            }
        });
        return;
    }
    m_traffic.append(QStringLiteral("< ") + request.path);
    respond(connection, response, keepAlive);
}

// Replays the traffic log as a running count: "> /a", "> /b", "< /a", "> /c" gives 1, 2, 1, 2, so
// the result is 2. A request whose answer never starts stays counted to the end. clearRequests()
// does not touch this log, so earlier traffic still counts.
int FakeHttpServer::mostUnansweredAtOnce(const QString &prefix) const
{
    int out = 0;
    int most = 0;
    for (const QString &event : m_traffic) {
        if (!event.mid(2).startsWith(prefix))
            continue;
        out += event.startsWith(QLatin1Char('>')) ? 1 : -1;
        most = std::max(most, out);
    }
    return most;
}

// The special cases are tested in a fixed order: a held response wins over closing without an
// answer, which wins over chunks, which win over a cut body. A plain response is what remains.
void FakeHttpServer::respond(const ConnectionPtr &connection, const FakeResponse &response, bool keepAlive)
{
    QTcpSocket *socket = connection->socket;
    if (!socket)
        return;
    if (response.held) {
        response.held->attach(socket);  // the connection stays busy: the test answers
        return;
    }
    if (response.closeWithoutResponse) {
        if (response.resetConnection) {
            closeConnection(connection);
        } else {
            // Marked closed here but removed from the list only when the socket reports that it
            // has disconnected.
            connection->closed = true;
            socket->disconnectFromHost();
        }
        return;
    }
    const bool chunked = !response.chunks.isEmpty();
    // A cut body always ends the connection. When chunks are set they are all still sent, and the
    // cut setting only makes the connection close afterwards.
    const bool keep = keepAlive && !response.closeAfterResponse && response.cutAfterBodyBytes < 0;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    if (chunked) {
        if (!hasHeader(response.headers, "transfer-encoding"))
            head += "Transfer-Encoding: chunked\r\n";
    } else if (!hasHeader(response.headers, "content-length")) {
        // The announced length may differ from what is sent. A body "hello" cut after 2 bytes
        // announces 5 and delivers "he", which the client can detect as truncated.
        const qint64 length = response.declaredLength >= 0 ? response.declaredLength : response.body.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    if (!hasHeader(response.headers, "connection"))
        head += keep ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";

    if (chunked) {
        socket->write(head);
        // Pushes the head out now, so the client can see it before later chunks are due.
        socket->flush();
        writeChunks(connection, response.chunks, response.chunkIntervalMs, keep);
        return;
    }
    if (response.cutAfterBodyBytes >= 0) {
        // A limit of 0 sends only the head; one beyond the body's size sends all of it.
        socket->write(head + response.body.left(response.cutAfterBodyBytes));
        connection->closed = true;
        if (response.resetConnection) {
            // Give the bytes a moment to leave, then reset the connection.
            socket->flush();
            std::weak_ptr<Connection> weak = connection;
            QTimer::singleShot(20, this, [this, weak] {
                if (auto connection = weak.lock())
                    closeConnection(connection);
            });
        } else {
            // An orderly close after the bytes: the client sees the end of the stream mid-body.
            socket->disconnectFromHost();
        }
        return;
    }
    socket->write(head + response.body);
    finishResponse(connection, keep);
}

// Sends one chunk per call and passes the shortened list on through a timer. With "ab" and "cde"
// at 50 ms, "2\r\nab\r\n" goes out now, then "3\r\ncde\r\n" 50 ms later, followed at once by the
// terminator. The weak reference ends the series if the connection goes away in between.
void FakeHttpServer::writeChunks(const std::weak_ptr<Connection> &weak, QList<QByteArray> chunks, int intervalMs, bool keepAlive)
{
    auto connection = weak.lock();
    if (!connection || connection->closed || !connection->socket)
        return;
    if (chunks.isEmpty()) {
        connection->socket->write("0\r\n\r\n");
        finishResponse(connection, keepAlive);
        return;
    }
    const QByteArray chunk = chunks.takeFirst();
    // A chunk of size zero would end the body, so an empty one writes nothing and serves only as a
    // pause of one interval.
    if (!chunk.isEmpty())
        connection->socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
    connection->socket->flush();
    if (chunks.isEmpty()) {
        writeChunks(weak, chunks, intervalMs, keepAlive);
        return;
    }
    QTimer::singleShot(intervalMs, this, [this, weak, chunks, intervalMs, keepAlive] {
        writeChunks(weak, chunks, intervalMs, keepAlive);
    });
}

// Either closes the connection, leaving queued requests unanswered, or frees it and starts the
// next queued request.
void FakeHttpServer::finishResponse(const ConnectionPtr &connection, bool keepAlive)
{
    if (!keepAlive) {
        connection->closed = true;
        if (connection->socket) {
            connection->socket->flush();
            // Closes only after the bytes already written have been sent, unlike abort().
            connection->socket->disconnectFromHost();
        }
        return;
    }
    connection->busy = false;
    processNext(connection);
}

// Used for a client's disconnect, for resets and for dropConnections(). Unsent bytes are
// discarded.
void FakeHttpServer::closeConnection(const ConnectionPtr &connection)
{
    ConnectionPtr keep = connection;  // the list may hold the last reference
    m_connections.removeOne(keep);
    keep->closed = true;
    if (QTcpSocket *socket = keep->socket) {
        // Keeps abort() from calling back into this method through the disconnected signal. A
        // HeldResponse has its own slot on the socket, which stays connected and still sees the
        // close.
        socket->disconnect(this);
        socket->abort();
        // Deletion is deferred because this may be running inside a signal from the same socket.
        socket->deleteLater();
    }
}

// Called by respond() when the request's turn comes. Text stored earlier goes out before
// attached() is emitted, so whatever a slot writes follows it.
void HeldResponse::attach(QTcpSocket *socket)
{
    m_socket = socket;
    m_attached = true;
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        // The flag is set only if the test has not ended the response itself; the signal is
        // emitted either way.
        if (!m_ended)
            m_clientClosed = true;
        Q_EMIT closedByClient();
    });
    if (!m_waiting.isEmpty())
        socket->write(std::exchange(m_waiting, {}));
    socket->flush();
    Q_EMIT attached();
}

void HeldResponse::write(const QByteArray &bytes)
{
    // Without a socket, text is stored only while no request has been attached yet. After the
    // connection has gone it is dropped.
    if (!m_socket) {
        if (!m_attached)
            m_waiting += bytes;
        return;
    }
    m_socket->write(bytes);
    m_socket->flush();
}

// Announces chunked transfer, so what follows must go through writeChunk() and end().
void HeldResponse::writeHead(int status, const QByteArray &contentType)
{
    write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\nContent-Type: " + contentType
          + "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
}

void HeldResponse::writeChunk(const QByteArray &bytes)
{
    // The size is written in hexadecimal, so 26 bytes are announced as "1a". Empty input is
    // skipped because a zero size would end the body.
    if (!bytes.isEmpty())
        write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
}

void HeldResponse::end()
{
    // Set before disconnecting, since the disconnected slot reads it to tell this close from one
    // by the client. cut(), reset() and writeWhole() keep the same order.
    m_ended = true;
    write("0\r\n\r\n");
    if (m_socket)
        m_socket->disconnectFromHost();
}

// Leaves out the terminating chunk, so the client sees a chunked body that stops early.
void HeldResponse::cut()
{
    m_ended = true;
    if (m_socket)
        m_socket->disconnectFromHost();
}

void HeldResponse::reset()
{
    m_ended = true;
    // Drops unsent bytes and closes at once, where cut() lets them go out first.
    if (m_socket)
        m_socket->abort();
}

// Stands in place of writeHead() and the chunks, as it writes its own head with a fixed length.
void HeldResponse::writeWhole(int status, const QByteArray &body, const QByteArray &contentType)
{
    m_ended = true;
    write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\nContent-Type: " + contentType
          + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    if (m_socket)
        m_socket->disconnectFromHost();
}

FakeBackend::FakeBackend(QObject *parent)
    : FakeHttpServer(parent)
{
}

QString FakeBackend::baseUrl()
{
    // Has no effect once the server listens, so repeated calls return the same URL.
    listen();
    return FakeHttpServer::baseUrl().toString() + QLatin1String(kContextPath);
}

void FakeBackend::handle(QByteArray method, const QString &path, FakeHandler handler)
{
    route(std::move(method), QLatin1String(kContextPath) + path, std::move(handler));
}

// Hides the base class's private respond(), which is not virtual, so the server's own calls still
// reach that one.
void FakeBackend::respond(QByteArray method, const QString &path, FakeResponse response)
{
    route(std::move(method), QLatin1String(kContextPath) + path, std::move(response));
}

void FakeBackend::envelope(QByteArray method, const QString &path, const nlohmann::ordered_json &data)
{
    respond(std::move(method), path, FakeResponse::envelope(data));
}

// Takes the path without the prefix, unlike the base version it hides.
QList<FakeRequest> FakeBackend::requestsTo(const QString &path) const
{
    return FakeHttpServer::requestsTo(QLatin1String(kContextPath) + path);
}

} // namespace kestrin::fakes
