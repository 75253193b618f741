#pragma once
// A loopback HTTP server on a thread of its own that answers one request with a head of the test's
// choosing and then, once told to, writes one piece of body over and over as fast as the client
// takes it, without end. It runs while the test's own thread is busy, so it shows how much a
// client takes in when it does not read: the server can write only what the client's side buffers.

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <thread>

namespace kestrin::fakes {

class FloodingHttpServer
{
public:
    // head: the status line and header lines, without the blank line that ends them.
    FloodingHttpServer(QByteArray head, QByteArray piece);
    ~FloodingHttpServer();
    FloodingHttpServer(const FloodingHttpServer &) = delete;
    FloodingHttpServer &operator=(const FloodingHttpServer &) = delete;

    // "http://127.0.0.1:<port>/harbor"
    QUrl baseUrl() const;
    // The head has been written to a client.
    bool headWritten() const { return m_headWritten.load(); }
    // Starts the endless body after the head.
    void flood() { m_flooding.store(true); }
    // Body bytes the client's side has taken so far.
    qint64 bodyBytesWritten() const { return m_written.load(); }
    // The body's writes wait for the client to read: the connection's buffers are full and no room
    // came for a whole poll interval.
    bool writesBlocked() const { return m_blocked.load(); }
    // The client closed the connection.
    bool clientClosed() const { return m_clientClosed.load(); }

private:
    void serve();
    bool readRequest(int socket);
    bool writeAll(int socket, const QByteArray &bytes);

    QByteArray m_head;
    QByteArray m_piece;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_flooding{false};
    std::atomic<bool> m_headWritten{false};
    std::atomic<bool> m_clientClosed{false};
    std::atomic<bool> m_blocked{false};
    std::atomic<qint64> m_written{0};
    std::thread m_thread;
};

}  // namespace kestrin::fakes
