#include "app/finance/tax_filing/views/embedded_browser.h"

#include "app/finance/tax_filing/views/web_page_protocol.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace kestrin::finance::tax_filing {

namespace {

// How long the page program may take to start its engine (a cold start loads some 200 MB).
constexpr std::chrono::seconds kStartTimeout{60};
// How long the page program has to end by itself once it was told to.
constexpr int kQuitGraceMs = 5000;

QString pageProgramPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + QLatin1String(kWebPageProgram));
}

// The widget the page program's view is placed in: a native window of its own, whose size the
// program follows.
class PageHostWidget : public QWidget
{
public:
    explicit PageHostWidget(std::function<void(QSize)> onResize)
        : m_onResize(std::move(onResize))
    {
        setObjectName(QStringLiteral("desktop-tax-filing-page-host"));
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(QStringLiteral("Fiscora 专业页面"));
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        m_onResize(size());
    }

private:
    std::function<void(QSize)> m_onResize;
};

// The browser over the page program; it has no runtime when the program is missing or its engine
// does not start.
class ProcessBrowser : public EmbeddedBrowser
{
    Q_OBJECT
public:
    explicit ProcessBrowser(QString program)
        : m_program(std::move(program))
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
            m_start = std::make_shared<ProgramStart>();
            startProgram();
        }
        // The start is held here, not the browser: it is finished once, by the program's answer, its
        // end, the start timeout or the browser's end, whichever comes first.
        const std::shared_ptr<ProgramStart> start = m_start;
        co_await start->answered();
        co_return start->version;
    }

    QCoro::Task<> initialize(QString platformOrigin) override
    {
        if (!m_start || !m_start->version)
            throw EmbeddedBrowserError(QStringLiteral("浏览器组件未启动"));
        if (!m_view) {
            const QPointer<ProcessBrowser> self(this);
            m_view = new PageHostWidget([self](QSize size) {
                if (self)
                    self->send({{QStringLiteral("op"), QStringLiteral("resize")},
                                {QStringLiteral("width"), size.width()},
                                {QStringLiteral("height"), size.height()}});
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
        send({{QStringLiteral("op"), QStringLiteral("background")}, {QStringLiteral("colour"), colour.name()}});
        co_return;
    }

    QCoro::Task<> denyPopups() override
    {
        send({{QStringLiteral("op"), QStringLiteral("denyPopups")}});
        co_return;
    }

    QCoro::Task<> loadHtml(QString html) override
    {
        send({{QStringLiteral("op"), QStringLiteral("load")}, {QStringLiteral("html"), html}});
        co_return;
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
    // The one answer to the runtime query: the engine's version, or none once the program cannot
    // answer any more.
    struct ProgramStart
    {
        ProgramStart() { promise.start(); }
        QFuture<void> answered() { return promise.future(); }
        void finish()
        {
            if (!promise.future().isFinished())
                promise.finish();
        }

        QPromise<void> promise;
        std::optional<QString> version;
    };

    void startProgram()
    {
        if (!QFileInfo(m_program).isExecutable()) {
            m_start->finish();
            return;
        }
        m_process = new QProcess(QCoreApplication::instance());  // ended with the application at the latest
        m_process->setProgram(m_program);
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(m_process, &QProcess::readyReadStandardOutput, this, &ProcessBrowser::readEvents);
        connect(m_process, &QProcess::finished, this, &ProcessBrowser::programEnded);
        connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                programEnded();
        });
        m_process->start(QIODevice::ReadWrite);
        // A program that never answers has no engine that can run here.
        QTimer::singleShot(kStartTimeout, this, [this] {
            if (!m_start->answered().isFinished()) {
                letProgramGo();
                m_start->finish();
            }
        });
    }

    void send(const QJsonObject &command)
    {
        if (m_process && m_process->state() != QProcess::NotRunning)
            m_process->write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    }

    void readEvents()
    {
        while (m_process && m_process->canReadLine()) {
            const QJsonObject event = QJsonDocument::fromJson(m_process->readLine()).object();
            const QString name = event.value(QStringLiteral("event")).toString();
            if (name == QLatin1String("ready")) {
                const QString version = event.value(QStringLiteral("version")).toString();
                if (!m_start->answered().isFinished()) {
                    m_start->version = version.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(version);
                    m_start->finish();
                }
            } else if (name == QLatin1String("loading")) {
                Q_EMIT loadingChanged(event.value(QStringLiteral("value")).toBool());
            } else if (name == QLatin1String("loadFailed")) {
                Q_EMIT loadFailed();
            } else if (name == QLatin1String("message")) {
                Q_EMIT messageReceived(event.value(QStringLiteral("value")).toVariant());
            } else if (name == QLatin1String("stopped")) {
                Q_EMIT stopped();
            }
        }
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
        Q_EMIT stopped();
    }

    // Tells the program to end and ends it when it does not; the process object goes once it has.
    void letProgramGo()
    {
        if (!m_process || m_leaving)
            return;
        m_leaving = true;
        QProcess *process = m_process;
        process->disconnect(this);
        if (process->state() == QProcess::NotRunning) {
            process->deleteLater();
            return;
        }
        process->write(QByteArrayLiteral("{\"op\":\"quit\"}\n"));
        process->closeWriteChannel();
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        QTimer::singleShot(kQuitGraceMs, process, &QProcess::kill);
    }

    const QString m_program;
    std::shared_ptr<ProgramStart> m_start;
    QPointer<QProcess> m_process;
    QPointer<QWidget> m_view;
    bool m_leaving = false;
};

}  // namespace

EmbeddedBrowserPtr createPlatformBrowser()
{
    return createPageProgramBrowser(pageProgramPath());
}

EmbeddedBrowserPtr createPageProgramBrowser(const QString &program)
{
    return std::make_shared<ProcessBrowser>(program);
}

}  // namespace kestrin::finance::tax_filing

#include "embedded_browser.moc"
