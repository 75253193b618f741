#pragma once
// The carriers of the binary protocol: a TCP byte stream, or binary WebSocket messages over plain
// or TLS connections (the system's certificate check, never skipped).

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace kestrin::messaging::im {

struct ImEndpoint {
    enum class Kind { tcp, ws, wss };
    Kind kind = Kind::tcp;
    QString host;
    quint16 port = 0;
    QString path;  // WebSocket only; "/" when empty

    // "host:port" for TCP, the WebSocket URL otherwise.
    QString text() const;
    bool operator==(const ImEndpoint &) const = default;
};

// An address of the bootstrap data read with its scheme kept: "host:port" and "tcp://host:port"
// are TCP, "ws://…" and "wss://…" WebSocket (port 80 / 443 unless given). fallbackKind is the kind
// of an address without a scheme. None for anything else.
std::optional<ImEndpoint> parseImEndpoint(const QString &address, ImEndpoint::Kind fallbackKind);

class WkTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void open(const ImEndpoint &endpoint) = 0;
    virtual void send(const QByteArray &bytes) = 0;
    // Closes without reporting closed().
    virtual void close() = 0;

Q_SIGNALS:
    void opened();
    void received(const QByteArray &bytes);
    // The peer or the network ended the connection.
    void closed(const QString &reason);

protected:
    // Reports the end once, unless close() asked for it.
    void reportClosed(const QString &reason)
    {
        if (m_closing)
            return;
        m_closing = true;
        Q_EMIT closed(reason);
    }
    bool m_closing = false;
};

std::unique_ptr<WkTransport> createTransport(ImEndpoint::Kind kind);

}  // namespace kestrin::messaging::im
