/*
 * A single thread, started by the constructor, takes one connection through its stages: read the
 * request, write the head, wait for m_flooding, then repeat the piece until a send fails or m_stop
 * is set. The test follows and steers it through atomics. Waits are short polls in loops that look
 * at m_stop, so the destructor can end the thread at any stage.
 */
#include "fakes/flooding_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kestrin::fakes {

namespace {

constexpr int kPollMs = 20;  // how often a waiting thread looks whether it should stop

}  // namespace

FloodingHttpServer::FloodingHttpServer(QByteArray head, QByteArray piece)
    : m_head(std::move(head)), m_piece(std::move(piece))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the kernel picks a free one and getsockname reads it back for
    // baseUrl.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(m_listener, 4) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        std::abort();
    m_port = ntohs(address.sin_port);
    // Started last, because serve polls the listener at once.
    m_thread = std::thread([this] { serve(); });
}

FloodingHttpServer::~FloodingHttpServer()
{
    // Set before the join, or serve could wait for a client or for flood() without end. The
    // listener is closed only once the thread no longer polls it.
    m_stop.store(true);
    m_thread.join();
    ::close(m_listener);
}

QUrl FloodingHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/harbor").arg(m_port));
}

bool FloodingHttpServer::readRequest(int socket)
{
    QByteArray received;
    qsizetype headEnd = -1;
    qint64 bodyLength = 0;
    while (!m_stop.load()) {
        pollfd wait{socket, POLLIN, 0};
        if (::poll(&wait, 1, kPollMs) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = ::recv(socket, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return false;
        received.append(buffer, got);
        if (headEnd < 0 && (headEnd = received.indexOf("\r\n\r\n")) >= 0) {
            // Without a Content-Length line the body counts as empty. The prefix is 15 characters
            // long, and trimmed() also drops the carriage return that the split leaves.
            for (const QByteArray &line : received.left(headEnd).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    bodyLength = line.mid(15).trimmed().toLongLong();
        }
        // With the blank line found at offset 80 and a length of 20, the request is complete at
        // 104 bytes.
        if (headEnd >= 0 && received.size() >= headEnd + 4 + bodyLength)
            return true;
    }
    return false;
}

bool FloodingHttpServer::writeAll(int socket, const QByteArray &bytes)
{
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        if (m_stop.load())
            return false;
        pollfd wait{socket, POLLOUT, 0};
        if (::poll(&wait, 1, kPollMs) <= 0) {
            // A stalled head does not count as blocked; the next successful send clears the flag.
            if (m_headWritten.load())
                m_blocked.store(true);
            continue;
        }
        // MSG_DONTWAIT keeps a full buffer from holding the thread past m_stop, and MSG_NOSIGNAL
        // turns a closed peer into an error instead of SIGPIPE.
        const ssize_t sent = ::send(socket, bytes.constData() + offset, size_t(bytes.size() - offset), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            m_clientClosed.store(true);
            return false;
        }
        offset += sent;
        m_blocked.store(false);
        if (m_headWritten.load())
            m_written.fetch_add(sent);
    }
    return true;
}

void FloodingHttpServer::serve()
{
    int socket = -1;
    while (!m_stop.load() && socket < 0) {
        pollfd wait{m_listener, POLLIN, 0};
        if (::poll(&wait, 1, kPollMs) > 0)
            socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    if (socket < 0)
        return;
    if (readRequest(socket) && writeAll(socket, m_head + "\r\n\r\n")) {
        // Set after the head is out, so m_written counts body bytes alone.
        m_headWritten.store(true);
        while (!m_stop.load() && !m_flooding.load()) {
            pollfd wait{socket, POLLRDHUP, 0};
            ::poll(&wait, 1, kPollMs);
        }
        while (writeAll(socket, m_piece)) {
        }
    }
    ::close(socket);
}

}  // namespace kestrin::fakes
