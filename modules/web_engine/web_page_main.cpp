// The platform page program: the web engine in a process of its own, driven by the client over
// its standard input and output (app/finance/tax_filing/views/web_page_protocol.h). It ends at
// "quit" or at the end of its input, that is when the client lets it go or is gone itself.
#include "modules/web_engine/platform_page.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace kestrin::web_page {

namespace {

void send(const char *event, QJsonObject fields = {})
{
    fields.insert(QStringLiteral("event"), QLatin1String(event));
    const QByteArray line = QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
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
    else if (op == QLatin1String("quit"))
        QCoreApplication::quit();
}

}  // namespace

int pageProgramMain(int argc, char **argv)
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
        [] { send("stopped"); }});

    QByteArray pending;
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[65536];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        if (count < 0)
            return;
        pending.append(buffer, count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QJsonDocument command = QJsonDocument::fromJson(pending.left(end));
            pending.remove(0, end + 1);
            if (command.isObject())
                run(page, command.object());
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

}  // namespace kestrin::web_page

int main(int argc, char **argv)
{
    return kestrin::web_page::pageProgramMain(argc, argv);
}
