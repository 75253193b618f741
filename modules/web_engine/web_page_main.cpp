// The platform page program: the web engine in a process of its own, driven by the client over
// its standard input and output (interface/web_page_protocol.h). It ends at "quit", at the end of
// its input and at SIGTERM (the parent-death signal the client asks for), and its engine's
// processes end with it.
#include "modules/web_engine/platform_page.h"

#include "modules/web_engine/interface/web_page_protocol.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrin::web_page {

namespace {

// The client's channels, on descriptors no engine process inherits.
int commandChannel = -1;
int eventChannel = -1;
// Written by the SIGTERM handler, read by the event loop.
int terminationSignal[2] = {-1, -1};

// What ended the program: the first of "quit", the end of the input, SIGTERM and a client that no
// longer reads. Set from the signal handler too, hence an atomic.
enum class EndCause : int { None, Quit, EndOfInput, Signal, ClientGone };
std::atomic<int> endCause{int(EndCause::None)};

void noteEndCause(EndCause cause)
{
    int none = int(EndCause::None);
    endCause.compare_exchange_strong(none, int(cause));
}

const char *endCauseName(EndCause cause)
{
    switch (cause) {
    case EndCause::Quit:
        return "quit";
    case EndCause::EndOfInput:
        return "endOfInput";
    case EndCause::Signal:
        return "signal";
    case EndCause::ClientGone:
        return "clientGone";
    case EndCause::None:
        break;
    }
    return "none";
}

// Moves the client's pipes to close-on-exec descriptors of this process alone and points the
// standard ones at /dev/null and stderr, before the engine starts any process that would inherit
// them: web content that escapes a renderer can neither read the commands nor write events.
bool takeClientChannels()
{
    commandChannel = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    eventChannel = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (commandChannel < 0 || eventChannel < 0 || nothing < 0)
        return false;
    const bool moved = ::dup2(nothing, STDIN_FILENO) >= 0 && ::dup2(STDERR_FILENO, STDOUT_FILENO) >= 0;
    ::close(nothing);
    return moved;
}

// Ends the event loop; QCoreApplication::quit() would be refused while the view, a window inside
// the client's window, is open.
void end()
{
    QCoreApplication::exit(0);
}

void send(const char *event, QJsonObject fields = {})
{
    fields.insert(QStringLiteral("event"), QLatin1String(event));
    const QByteArray line = QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n';
    if (line.size() > kWebPageMaxLineBytes)
        return;  // the client would end the page for it: a page's oversized message is dropped
    for (qsizetype written = 0; written < line.size();) {
        const ssize_t count = ::write(eventChannel, line.constData() + written, size_t(line.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            noteEndCause(EndCause::ClientGone);
            end();
            return;
        }
        written += count;
    }
}

QSize sizeOf(const QJsonObject &command)
{
    return QSize(command.value(QStringLiteral("width")).toInt(), command.value(QStringLiteral("height")).toInt());
}

void run(PlatformPage &page, const QJsonObject &command)
{
    const QString op = command.value(QStringLiteral("op")).toString();
    if (op == QLatin1String("init"))
        page.embed(quintptr(command.value(QStringLiteral("window")).toDouble()), sizeOf(command),
                   command.value(QStringLiteral("origin")).toString());
    else if (op == QLatin1String("resize"))
        page.resize(sizeOf(command));
    else if (op == QLatin1String("background"))
        page.setBackgroundColor(QColor::fromString(command.value(QStringLiteral("colour")).toString()));
    else if (op == QLatin1String("denyPopups"))
        page.denyPopups();
    else if (op == QLatin1String("load"))
        page.loadEntry(command.value(QStringLiteral("html")).toString());
    else if (op == QLatin1String("focus"))
        page.takeFocus(command.value(QStringLiteral("next")).toBool(true));
    else if (op == QLatin1String("quit")) {
        noteEndCause(EndCause::Quit);
        end();
    }
}

void onTerminationSignal(int)
{
    noteEndCause(EndCause::Signal);
    const char signalled = 1;
    (void)!::write(terminationSignal[1], &signalled, 1);
}

// The engine's program with the page, until something ends it; the engine has shut down and its
// objects are gone when this returns.
int runPage(int argc, char **argv)
{
    // The engine draws through shared OpenGL contexts, set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrin"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setQuitOnLastWindowClosed(false);

    PlatformPage page(PageEvents{
        [](bool loading) { send("loading", {{QStringLiteral("value"), loading}}); },
        [] { send("loadFailed"); },
        [](const QVariant &message) { send("message", {{QStringLiteral("value"), QJsonValue::fromVariant(message)}}); },
        [] { send("stopped"); },
        [](bool next) { send("focusLeft", {{QStringLiteral("next"), next}}); }});

    // The engine resets the signal handlers as it starts, so this one comes after the page.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, terminationSignal) != 0)
        return 1;
    struct sigaction termination = {};
    termination.sa_handler = onTerminationSignal;
    ::sigaction(SIGTERM, &termination, nullptr);
    QSocketNotifier terminated(terminationSignal[0], QSocketNotifier::Read);
    QObject::connect(&terminated, &QSocketNotifier::activated, &app, [] { end(); });

    QByteArray pending;
    ::fcntl(commandChannel, F_SETFL, ::fcntl(commandChannel, F_GETFL) | O_NONBLOCK);
    QSocketNotifier input(commandChannel, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[65536];
        const ssize_t count = ::read(commandChannel, buffer, sizeof buffer);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (count <= 0) {
            input.setEnabled(false);
            noteEndCause(EndCause::EndOfInput);
            end();
            return;
        }
        pending.append(buffer, count);
        for (qsizetype newline = pending.indexOf('\n'); newline >= 0; newline = pending.indexOf('\n')) {
            const QJsonDocument command = QJsonDocument::fromJson(pending.left(newline));
            pending.remove(0, newline + 1);
            if (command.isObject())
                run(page, command.object());
        }
        // Only the client writes here, and it never says this much in one line.
        if (pending.size() > kWebPageMaxLineBytes) {
            input.setEnabled(false);
            QCoreApplication::exit(1);
        }
    });

    page.start([](bool started) {
        if (started)
            send("ready", {{QStringLiteral("version"), QStringLiteral(QTWEBENGINECORE_VERSION_STR)}});
        else
            QCoreApplication::exit(1);
    });
    return app.exec();
}

}  // namespace

int pageProgramMain(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (!takeClientChannels())
        return 1;
    const int status = runPage(argc, argv);
    // The last word: what ended the program, so that a client (or a test) can tell a quit from a
    // lost client or the parent-death signal.
    if (const auto cause = EndCause(endCause.load()); cause != EndCause::None)
        send("ended", {{QStringLiteral("cause"), QLatin1String(endCauseName(cause))}});
    return status;
}

}  // namespace kestrin::web_page

int main(int argc, char **argv)
{
    return kestrin::web_page::pageProgramMain(argc, argv);
}
