#include "modules/web_engine/platform_page.h"

#include "modules/web_engine/interface/web_page_protocol.h"
#include "modules/web_engine/x_keyboard.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

#include <utility>

namespace kestrin::web_page {

namespace {

bool isBlankDocument(const QUrl &url)
{
    return url.scheme() == QLatin1String("about") && (url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc"));
}

// The view tells when Tab leaves the page's content instead of moving among its own widgets.
class PageView : public QWebEngineView
{
public:
    explicit PageView(std::function<void(bool)> onLeave)
        : m_onLeave(std::move(onLeave))
    {
    }

protected:
    bool focusNextPrevChild(bool next) override
    {
        if (m_onLeave)
            m_onLeave(next);
        return true;
    }

private:
    std::function<void(bool)> m_onLeave;
};

}  // namespace

class GuardedPage : public QWebEnginePage
{
public:
    GuardedPage(QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent)
    {
        connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
        });
    }

    QString origin;
    // Our own documents (the empty start page, the entry document) load once each, in the main frame.
    int ownDocuments = 0;

    bool onPlatform() const { return !origin.isEmpty() && webOrigin(url()) == origin; }

protected:
    // A page cannot open windows: window.open and target=_blank links get nothing.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame && ownDocuments > 0 && (url.scheme() == QLatin1String("data") || isBlankDocument(url))) {
            --ownDocuments;
            return true;
        }
        if (!isMainFrame && isBlankDocument(url))
            return true;
        return !origin.isEmpty() && webOrigin(url) == origin;
    }
};

namespace {

// The one object the bridge reaches: it passes on values (object → map, text → text) that a
// document of the platform's origin posted.
class PageBridge : public QObject
{
    Q_OBJECT
public:
    PageBridge(GuardedPage *page, std::function<void(const QVariant &)> onMessage, QObject *parent)
        : QObject(parent)
        , m_page(page)
        , m_onMessage(std::move(onMessage))
    {
    }

    Q_INVOKABLE void postMessage(const QVariant &value)
    {
        if (!m_page->onPlatform())
            return;
        if (m_onMessage && (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QString))
            m_onMessage(value);
    }

private:
    GuardedPage *m_page;
    std::function<void(const QVariant &)> m_onMessage;
};

QString bridgeScript()
{
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channel.open(QIODevice::ReadOnly);
    return QString::fromUtf8(channel.readAll()) + QStringLiteral(R"JS(
(function () {
  if (!window.qt || !window.qt.webChannelTransport) return;
  var bridge = null;
  var waiting = [];
  new QWebChannel(window.qt.webChannelTransport, function (channel) {
    bridge = channel.objects.kestrinBridge;
    waiting.forEach(function (value) { bridge.postMessage(value); });
    waiting = [];
  });
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage: function (value) {
      if (bridge) bridge.postMessage(value); else waiting.push(value);
    }
  };
})();
)JS");
}

}  // namespace

PlatformPage::PlatformPage(PageEvents events)
    : m_events(std::move(events))
{
    m_profile = new QWebEngineProfile;  // no storage name: off the record
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // Nothing is saved from the platform's pages.
    connect(m_profile, &QWebEngineProfile::downloadRequested, m_profile, [](QWebEngineDownloadRequest *download) {
        download->cancel();
    });
    m_view = new PageView([this](bool next) {
        // Only the keyboard this program holds goes back: a Tab it did not receive moves nothing.
        if (!m_view->windowHandle() || !m_view->windowHandle()->isActive())
            return;
        if (m_host && m_keyboard)
            m_keyboard->giveBack(m_host->winId());
        if (m_events.focusLeft)
            m_events.focusLeft(next);
    });
    m_page = new GuardedPage(m_profile, m_view);
    m_view->setPage(m_page);

    auto *channel = new QWebChannel(m_page);
    channel->registerObject(QStringLiteral("kestrinBridge"), new PageBridge(m_page, m_events.messageReceived, channel));
    m_page->setWebChannel(channel, QWebEngineScript::MainWorld);
    QWebEngineScript script;
    script.setName(QStringLiteral("kestrin-webview-bridge"));
    script.setSourceCode(bridgeScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    script.setWorldId(QWebEngineScript::MainWorld);
    m_page->scripts().insert(script);

    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        if (m_events.stopped)
            m_events.stopped();
    });
}

PlatformPage::~PlatformPage()
{
    // The page goes before its profile.
    m_keyboard.reset();
    delete m_view;
    delete m_profile;
    delete m_host;
}

void PlatformPage::start(std::function<void(bool)> onStarted)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_page, &QWebEnginePage::loadFinished, this, [this, connection, onStarted](bool ok) {
        disconnect(*connection);
        if (ok) {
            connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
                switch (info.status()) {
                case QWebEngineLoadingInfo::LoadStartedStatus:
                    m_events.loadingChanged(true);
                    break;
                case QWebEngineLoadingInfo::LoadSucceededStatus:
                case QWebEngineLoadingInfo::LoadStoppedStatus:
                    m_events.loadingChanged(false);
                    break;
                case QWebEngineLoadingInfo::LoadFailedStatus:
                    m_events.loadingChanged(false);
                    m_events.loadFailed();
                    break;
                }
            });
        }
        onStarted(ok);
    });
    ++m_page->ownDocuments;
    m_page->setHtml(QString(), QUrl(QStringLiteral("about:blank")));
}

void PlatformPage::embed(quintptr window, QSize size, const QString &origin)
{
    m_page->origin = origin;
    m_host = QWindow::fromWinId(WId(window));
    m_view->setAttribute(Qt::WA_NativeWindow);
    m_view->winId();
    m_view->windowHandle()->setParent(m_host);
    m_view->setGeometry(QRect(QPoint(0, 0), size));
    m_view->show();
    m_keyboard = std::make_unique<PageKeyboard>(m_view->winId());
    // A window inside another program's window gets the keyboard only when it asks for it: at a
    // press in it, or when the client hands it over.
    m_view->windowHandle()->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (!m_focusWanted || !m_view || window != m_view->windowHandle())
            return;
        // Once the window's activation has run: before it, a focus only marks the widget.
        QMetaObject::invokeMethod(this, [this, reason = *std::exchange(m_focusWanted, std::nullopt)] { focusView(reason); },
                                  Qt::QueuedConnection);
    });
}

bool PlatformPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && m_view && watched == m_view->windowHandle() && !m_view->windowHandle()->isActive())
        activateView();
    return QObject::eventFilter(watched, event);
}

void PlatformPage::takeFocus(bool next)
{
    if (!m_view || !m_view->windowHandle())
        return;
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    // X's focus is taken even when the window counts as active here: the client may have taken it
    // since, and this program hears of that only later.
    activateView();
    if (m_view->windowHandle()->isActive())
        focusView(reason);
    else
        m_focusWanted = reason;
}

void PlatformPage::focusView(Qt::FocusReason reason)
{
    if (!m_view)
        return;
    // The page puts its first (Tab) or last (Backtab) element in focus only when the view gains
    // focus for that reason; a view that still has it from before gains nothing.
    m_view->clearFocus();
    m_view->setFocus(reason);
}

void PlatformPage::activateView()
{
    if (!m_keyboard || !m_keyboard->take())
        m_view->windowHandle()->requestActivate();
}

void PlatformPage::resize(QSize size)
{
    m_view->setGeometry(QRect(QPoint(0, 0), size));
}

void PlatformPage::setBackgroundColor(const QColor &colour)
{
    m_page->setBackgroundColor(colour);
}

void PlatformPage::denyPopups()
{
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
}

void PlatformPage::loadEntry(const QString &html)
{
    ++m_page->ownDocuments;
    m_page->setHtml(html, QUrl(QStringLiteral("about:blank")));
}

}  // namespace kestrin::web_page

#include "platform_page.moc"
