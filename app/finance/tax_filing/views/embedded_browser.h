// The embedded browser the platform's professional pages are shown in: the few operations the
// page view needs of it, whatever engine stands behind. The build's engine runs in a program of
// its own (data/kestrin_web_page) that is started when a page opens and ends with it; without it
// the runtime query answers none.
#pragma once

#include <QCoroTask>
#include <QColor>
#include <QObject>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace kestrin::finance::tax_filing {

// A failure reported by the engine's side, with its message (possibly blank).
class EmbeddedBrowserError : public std::runtime_error
{
public:
    explicit EmbeddedBrowserError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

class EmbeddedBrowser : public QObject
{
    Q_OBJECT
public:
    ~EmbeddedBrowser() override = default;

    // The engine's version; none or blank when no engine can run here.
    virtual QCoro::Task<std::optional<QString>> runtimeVersion() = 0;
    // Navigation stays on platformOrigin ("scheme://host:port"); only its documents reach the bridge.
    virtual QCoro::Task<> initialize(QString platformOrigin) = 0;
    virtual QCoro::Task<> setBackgroundColor(QColor colour) = 0;
    // Pages cannot open new windows.
    virtual QCoro::Task<> denyPopups() = 0;
    // Done once the engine has begun loading the document; fails when it says nothing in time.
    virtual QCoro::Task<> loadHtml(QString html) = 0;
    virtual QCoro::Task<> dispose() = 0;
    // The widget showing the content; owned by the browser until it is placed in a layout.
    virtual QWidget *view() = 0;

Q_SIGNALS:
    // True while a navigation loads.
    void loadingChanged(bool loading);
    void loadFailed();
    // A message the top-level document posted: a QVariantMap for an object, a QString for a text.
    void messageReceived(const QVariant &message);
    // The engine showing the page ended (a crashed renderer): the page is gone.
    void stopped();
};

using EmbeddedBrowserPtr = std::shared_ptr<EmbeddedBrowser>;
using EmbeddedBrowserFactory = std::function<EmbeddedBrowserPtr()>;

// How a page program runs. The defaults are the application's; tests shorten the times and give
// the engine what their machine needs (no GPU, no sandbox for root). The engine's own variables
// never pass from the client's environment: these are the only way to set them.
struct PageProgramOptions
{
    // How long the program may take to start its engine (a cold start loads some 200 MB).
    std::chrono::milliseconds startTimeout{60000};
    // How long the program has to end by itself once it was told to, before it is killed.
    std::chrono::milliseconds quitGrace{5000};
    // Set in the program's environment, over the client's with the engine's variables removed.
    QList<std::pair<QString, QString>> engineEnvironment;
};

// The page program in the program's data folder.
QString platformPageProgram();
// The build's engine: the page program from the program's data folder, one per browser; the
// runtime query answers none when the program is missing or its engine cannot start.
EmbeddedBrowserPtr createPlatformBrowser();
// The same over the given page program.
EmbeddedBrowserPtr createPageProgramBrowser(const QString &program, PageProgramOptions options = {});

}  // namespace kestrin::finance::tax_filing
