#include "app/messaging/im/wk_transport.h"

#include "app/messaging/im/wk_packets.h"

#include <QPointer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>

namespace kestrin::messaging::im {

QString ImEndpoint::text() const
{
    if (kind == Kind::tcp)
        return host + QLatin1Char(':') + QString::number(port);
    QUrl url;
    url.setScheme(kind == Kind::wss ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(host);
    url.setPort(port);
    url.setPath(path.isEmpty() ? QStringLiteral("/") : path);
    return url.toString();
}

std::optional<ImEndpoint> parseImEndpoint(const QString &address, ImEndpoint::Kind fallbackKind)
{
    QString text = address.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (!text.contains(QLatin1String("://"))) {
        const QString scheme = fallbackKind == ImEndpoint::Kind::tcp   ? QStringLiteral("tcp")
                               : fallbackKind == ImEndpoint::Kind::wss ? QStringLiteral("wss")
                                                                       : QStringLiteral("ws");
        text = scheme + QStringLiteral("://") + text;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    ImEndpoint endpoint;
    endpoint.host = url.host();
    if (scheme == QLatin1String("tcp")) {
        endpoint.kind = ImEndpoint::Kind::tcp;
        if (url.port() <= 0)
            return std::nullopt;
        endpoint.port = quint16(url.port());
        return endpoint;
    }
    if (scheme == QLatin1String("ws") || scheme == QLatin1String("wss")) {
        endpoint.kind = scheme == QLatin1String("wss") ? ImEndpoint::Kind::wss : ImEndpoint::Kind::ws;
        endpoint.port = quint16(url.port(endpoint.kind == ImEndpoint::Kind::wss ? 443 : 80));
        endpoint.path = url.path(QUrl::FullyEncoded);
        if (url.hasQuery())
            endpoint.path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
        return endpoint;
    }
    return std::nullopt;
}

namespace {

class TcpTransport final : public WkTransport {
public:
    TcpTransport()
    {
        connect(&m_socket, &QTcpSocket::connected, this, &WkTransport::opened);
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { Q_EMIT received(m_socket.readAll()); });
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { reportClosed(m_socket.errorString()); });
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] { reportClosed(QStringLiteral("connection closed")); });
    }
    ~TcpTransport() override { close(); }

    void open(const ImEndpoint &endpoint) override
    {
        m_closing = false;
        m_socket.connectToHost(endpoint.host, endpoint.port);
    }
    void send(const QByteArray &bytes) override { m_socket.write(bytes); }
    void close() override
    {
        m_closing = true;
        m_socket.abort();
    }

private:

    QTcpSocket m_socket;
};

class WebSocketTransport final : public WkTransport {
public:
    WebSocketTransport()
    {
        m_socket.setMaxAllowedIncomingMessageSize(kMaxWebSocketMessageBytes);
        m_socket.setMaxAllowedIncomingFrameSize(kMaxWebSocketMessageBytes);
        connect(&m_socket, &QWebSocket::connected, this, &WkTransport::opened);
        connect(&m_socket, &QWebSocket::binaryMessageReceived, this, &WkTransport::received);
        connect(&m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this] { reportClosed(m_socket.errorString()); });
        connect(&m_socket, &QWebSocket::disconnected, this, [this] { reportClosed(QStringLiteral("connection closed")); });
    }
    ~WebSocketTransport() override { close(); }

    void open(const ImEndpoint &endpoint) override
    {
        m_closing = false;
        m_socket.open(QUrl(endpoint.text()));
    }
    void send(const QByteArray &bytes) override { m_socket.sendBinaryMessage(bytes); }
    void close() override
    {
        m_closing = true;
        m_socket.abort();
    }

private:

    QWebSocket m_socket;
};

}  // namespace

std::unique_ptr<WkTransport> createTransport(ImEndpoint::Kind kind)
{
    if (kind == ImEndpoint::Kind::tcp)
        return std::make_unique<TcpTransport>();
    return std::make_unique<WebSocketTransport>();
}

}  // namespace kestrin::messaging::im
