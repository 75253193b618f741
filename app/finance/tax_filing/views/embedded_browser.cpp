#include "app/finance/tax_filing/views/embedded_browser.h"

#include "modules/web_engine/interface/web_page_protocol.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPromise>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <exception>
#include <stdexcept>

#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kestrin::finance::tax_filing {

using web_page::kWebPageMaxLineBytes;
using web_page::kWebPageProgram;

namespace {

constexpr const char *kProgramGone = "the page program has ended";

// Whether a variable of the client's environment may reach the engine. Qt WebEngine's own
// variables (QTWEBENGINE_REMOTE_DEBUGGING opens DevTools on a port, QTWEBENGINE_CHROMIUM_FLAGS
// passes any engine switch, QTWEBENGINE_DISABLE_SANDBOX and QTWEBENGINEPROCESS_PATH replace the
// renderers' isolation and program, and the resource, locale and dictionary paths) and the
// engine's sandbox helper path do not: the platform's page runs with the engine's defaults.
bool passesToEngine(const QString &name)
{
    return !name.startsWith(QLatin1String("QTWEBENGINE")) && name != QLatin1String("CHROME_DEVEL_SANDBOX");
}

QProcessEnvironment engineEnvironment(const PageProgramOptions &options)
{
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    for (const QString &name : inherited.keys()) {
        if (passesToEngine(name))
            environment.insert(name, inherited.value(name));
    }
    for (const auto &[name, value] : options.engineEnvironment)
        environment.insert(name, value);
    return environment;
}

// Runs in the page program's process between fork and exec, so only async-signal-safe calls.
// Every descriptor of the client beyond the program's three channels closes at exec, and the
// program gets SIGTERM when the client dies, checked against a client that died before the
// request was made.
void prepareProgramProcess(pid_t client)
{
    if (::syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */) != 0) {
        rlimit open = {};
        const int last = ::getrlimit(RLIMIT_NOFILE, &open) == 0 && open.rlim_cur < 65536 ? int(open.rlim_cur) : 65536;
        for (int fd = 3; fd < last; ++fd)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != client)
        ::_exit(1);
}

// The widget the page program's view is placed in: a native window of its own, whose size the
// program follows. Focus that reaches it from the keyboard goes on to the page, and comes back
// when the page passes it on.
class PageHostWidget : public QWidget
{
public:
    PageHostWidget(std::function<void(QSize)> onResize, std::function<void(bool)> onFocus)
        : m_onResize(std::move(onResize))
        , m_onFocus(std::move(onFocus))
    {
        setObjectName(QStringLiteral("desktop-tax-filing-page-host"));
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("Fiscora 专业页面"));
    }

    // Tab (next) or Backtab went past the page's last or first element.
    void passFocusOn(bool next) { focusNextPrevChild(next); }

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        // The client's window coming back keeps the keyboard where the window manager put it.
        if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
            m_onFocus(event->reason() != Qt::BacktabFocusReason);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_onResize(size());
    }

private:
    std::function<void(QSize)> m_onResize;
    std::function<void(bool)> m_onFocus;
};

// The browser over the page program; it has no runtime when the program is missing or its engine
// does not start.
class ProcessBrowser : public EmbeddedBrowser
{
    Q_OBJECT
public:
    ProcessBrowser(QString program, PageProgramOptions options)
        : m_program(std::move(program))
        , m_options(std::move(options))
    {
    }

    ~ProcessBrowser() override
    {
        letProgramGo();
        if (m_start)
            m_start->finish();  // a waiting runtime query ends with no engine
        delete m_view;
    }

    QCoro::Task<std::optional<QString>> runtimeVersion() override
    {
        if (!m_start) {
            m_start = std::make_shared<ProgramAnswer>();
            startProgram();
        }
        // The start is held here, not the browser: it is finished once, by the program's answer, its
        // end, the start timeout or the browser's end, whichever comes first.
        const std::shared_ptr<ProgramAnswer> start = m_start;
        co_await start->answered();
        if (start->failure)
            std::rethrow_exception(start->failure);
        co_return start->version;
    }

    QCoro::Task<> initialize(QString platformOrigin) override
    {
        if (!m_start || !m_start->version)
            throw EmbeddedBrowserError(QStringLiteral("浏览器组件未启动"));
        requireProgram();
        if (!m_view) {
            const QPointer<ProcessBrowser> self(this);
            m_view = new PageHostWidget(
                [self](QSize size) {
                    if (self)
                        self->send({{QStringLiteral("op"), QStringLiteral("resize")},
                                    {QStringLiteral("width"), size.width()},
                                    {QStringLiteral("height"), size.height()}});
                },
                [self](bool next) {
                    if (self)
                        self->send({{QStringLiteral("op"), QStringLiteral("focus")}, {QStringLiteral("next"), next}});
                });
        }
        send({{QStringLiteral("op"), QStringLiteral("init")},
              {QStringLiteral("window"), double(m_view->winId())},
              {QStringLiteral("width"), m_view->width()},
              {QStringLiteral("height"), m_view->height()},
              {QStringLiteral("origin"), platformOrigin}});
        co_return;
    }

    QCoro::Task<> setBackgroundColor(QColor colour) override
    {
        requireProgram();
        send({{QStringLiteral("op"), QStringLiteral("background")}, {QStringLiteral("colour"), colour.name()}});
        co_return;
    }

    QCoro::Task<> denyPopups() override
    {
        requireProgram();
        send({{QStringLiteral("op"), QStringLiteral("denyPopups")}});
        co_return;
    }

    // Done once the engine has begun loading the document (or failed to). A program that says
    // nothing within the start limit hangs: it is ended, and the load fails as a start that ran out
    // of time.
    QCoro::Task<> loadHtml(QString html) override
    {
        requireProgram();
        const auto load = std::make_shared<ProgramAnswer>();
        // The engine reports only on the document it loads now: an earlier load still waiting ends
        // with this one's start, and its time limit no longer applies.
        if (m_load)
            m_load->finish();
        m_load = load;
        send({{QStringLiteral("op"), QStringLiteral("load")}, {QStringLiteral("html"), html}});
        QTimer::singleShot(m_options.startTimeout, this, [this, load] {
            if (load != m_load || load->answered().isFinished())
                return;
            load->fail(startTimedOut());
            endProgram();
        });
        co_await load->answered();
        if (load->failure)
            std::rethrow_exception(load->failure);
    }

    QCoro::Task<> dispose() override
    {
        letProgramGo();
        if (m_view)
            m_view->hide();
        co_return;
    }

    QWidget *view() override { return m_view; }

private:
    // The one answer the program owes to a start (the engine's version, or none once it cannot
    // answer any more) or to a load (its first event).
    struct ProgramAnswer
    {
        ProgramAnswer() { promise.start(); }
        QFuture<void> answered() { return promise.future(); }
        void finish()
        {
            if (!promise.future().isFinished())
                promise.finish();
        }
        void fail(std::exception_ptr error)
        {
            if (promise.future().isFinished())
                return;
            failure = std::move(error);
            promise.finish();
        }

        QPromise<void> promise;
        std::optional<QString> version;
        std::exception_ptr failure;  // the program ran but cannot be used
    };

    static std::exception_ptr startTimedOut()
    {
        return std::make_exception_ptr(EmbeddedBrowserError(QStringLiteral("浏览器组件启动超时")));
    }

    static std::exception_ptr programGone() { return std::make_exception_ptr(std::runtime_error(kProgramGone)); }

    // A load waiting for the program's first word gets none once the program has gone.
    void failPendingLoad()
    {
        if (m_load)
            m_load->fail(programGone());
    }

    void startProgram()
    {
        if (!QFileInfo(m_program).isExecutable()) {
            m_start->finish();
            return;
        }
        m_process = new QProcess(QCoreApplication::instance());  // ended with the application at the latest
        m_process->setProgram(m_program);
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->setProcessEnvironment(engineEnvironment(m_options));
        m_process->setChildProcessModifier([client = ::getpid()] { prepareProgramProcess(client); });
        connect(m_process, &QProcess::readyReadStandardOutput, this, &ProcessBrowser::readEvents);
        connect(m_process, &QProcess::finished, this, &ProcessBrowser::programEnded);
        connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                programEnded();
        });
        m_process->start(QIODevice::ReadWrite);
        // A cold start on a busy machine can be slow: running out of time is not a missing engine.
        QTimer::singleShot(m_options.startTimeout, this, [this] {
            if (!m_start->answered().isFinished()) {
                letProgramGo();
                m_start->fail(startTimedOut());
            }
        });
    }

    void send(const QJsonObject &command)
    {
        if (m_process && m_process->state() != QProcess::NotRunning)
            m_process->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    }

    // Commands to a program that has ended would be lost, and the page with them.
    void requireProgram() const
    {
        if (!m_process || m_process->state() == QProcess::NotRunning)
            throw std::runtime_error(kProgramGone);
    }

    void readEvents()
    {
        while (m_process) {
            if (!m_process->canReadLine()) {
                if (m_process->bytesAvailable() > kWebPageMaxLineBytes)
                    endUnreadableProgram();
                return;
            }
            const QByteArray line = m_process->readLine();
            if (line.size() > kWebPageMaxLineBytes) {
                endUnreadableProgram();
                return;
            }
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            const QString name = event.value(QStringLiteral("event")).toString();
            if (name == QLatin1String("ready")) {
                const QString version = event.value(QStringLiteral("version")).toString();
                if (!m_start->answered().isFinished()) {
                    m_start->version = version.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(version);
                    m_start->finish();
                }
            } else if (name == QLatin1String("loading")) {
                if (m_load)
                    m_load->finish();
                Q_EMIT loadingChanged(event.value(QStringLiteral("value")).toBool());
            } else if (name == QLatin1String("loadFailed")) {
                if (m_load)
                    m_load->finish();
                Q_EMIT loadFailed();
            } else if (name == QLatin1String("message")) {
                Q_EMIT messageReceived(event.value(QStringLiteral("value")).toVariant());
            } else if (name == QLatin1String("stopped")) {
                Q_EMIT stopped();
            } else if (name == QLatin1String("focusLeft")) {
                if (m_view)
                    m_view->passFocusOn(event.value(QStringLiteral("next")).toBool(true));
            }
        }
    }

    // A program that writes a line beyond the limit is no longer the page program we know: it is
    // ended at once and the page with it, whatever it has written.
    void endUnreadableProgram()
    {
        endProgram();
        if (!m_start->answered().isFinished()) {
            m_start->fail(std::make_exception_ptr(std::runtime_error("the page program wrote beyond the line limit")));
            return;
        }
        failPendingLoad();
        Q_EMIT stopped();
    }

    // Kills a program that cannot be told anything any more; the process object goes once it has ended.
    void endProgram()
    {
        QProcess *process = m_process;
        if (!process)
            return;
        m_process = nullptr;
        process->disconnect(this);
        process->closeReadChannel(QProcess::StandardOutput);  // what it still writes is dropped
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        process->kill();
    }

    // The program ended by itself: before it answered, it cannot run here; after, the page is gone.
    void programEnded()
    {
        if (!m_process || m_leaving)
            return;
        m_process->deleteLater();
        m_process = nullptr;
        if (!m_start->version) {
            m_start->finish();
            return;
        }
        failPendingLoad();
        Q_EMIT stopped();
    }

    // Tells the program to end and ends it when it does not; the process object goes once it has.
    void letProgramGo()
    {
        if (!m_process || m_leaving)
            return;
        m_leaving = true;
        failPendingLoad();
        QProcess *process = m_process;
        process->disconnect(this);
        // Nobody reads the program any more: what it writes until it ends is drained and dropped,
        // never kept.
        process->closeReadChannel(QProcess::StandardOutput);
        if (process->state() == QProcess::NotRunning) {
            process->deleteLater();
            return;
        }
        process->write(QByteArrayLiteral("{\"op\":\"quit\"}\n"));
        process->closeWriteChannel();
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        QTimer::singleShot(m_options.quitGrace, process, &QProcess::kill);
    }

    const QString m_program;
    const PageProgramOptions m_options;
    std::shared_ptr<ProgramAnswer> m_start;
    std::shared_ptr<ProgramAnswer> m_load;  // the latest load
    QPointer<QProcess> m_process;
    QPointer<PageHostWidget> m_view;
    bool m_leaving = false;
};

}  // namespace

QString platformPageProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + QLatin1String(kWebPageProgram));
}

EmbeddedBrowserPtr createPlatformBrowser()
{
    return createPageProgramBrowser(platformPageProgram());
}

EmbeddedBrowserPtr createPageProgramBrowser(const QString &program, PageProgramOptions options)
{
    return std::make_shared<ProcessBrowser>(program, std::move(options));
}

}  // namespace kestrin::finance::tax_filing

#include "embedded_browser.moc"
