// The tax filing pages' browser on Qt WebEngine: an off-the-record profile of its own (nothing of
// the platform is written to disk), new windows refused, permission requests denied, and a bridge
// that gives the top-level document window.chrome.webview.postMessage(value).
#include "app/finance/tax_filing/views/web_engine_module_api.h"

#include <QFile>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

namespace kestrin::finance::tax_filing {

namespace {

// The one object the page's bridge reaches: it passes posted values on (object → map, text → text).
class PageBridge : public QObject
{
    Q_OBJECT
public:
    // The owner passes the web channel as parent, so the bridge lives as long as the channel does
    // and nobody deletes it by hand.
    explicit PageBridge(std::function<void(const QVariant &)> onMessage, QObject *parent)
        : QObject(parent)
        , m_onMessage(std::move(onMessage))
    {
    }

    Q_INVOKABLE void postMessage(const QVariant &value)
    {
        // Numbers, booleans, arrays and null match neither type and are dropped without a word to
        // the page: postMessage("5") is delivered, postMessage(5) is not.
        if (m_onMessage && (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QString))
            m_onMessage(value);
    }

private:
    std::function<void(const QVariant &)> m_onMessage;
};

class GuardedPage : public QWebEnginePage
{
public:
    GuardedPage(QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent)
    {
        // Each request is refused as soon as it is raised, so the page's script gets its answer
        // without a prompt in the client.
        connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
        });
    }

protected:
    // A page cannot open windows: window.open and target=_blank links get nothing.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
};

// Puts Qt's own qwebchannel.js ahead of the glue, because the glue calls the QWebChannel
// constructor as soon as it runs.
QString bridgeScript()
{
    QFile channel(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channel.open(QIODevice::ReadOnly);
    // The channel connects asynchronously, so values posted before that wait in an array and go
    // out in their order once the bridge object is known. In a document without Qt's transport the
    // glue returns early and leaves window.chrome untouched.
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

// Until initialize has run there is no page: the setters and loadHtml then do nothing, and view()
// returns null.
class WebEngineBrowser : public WebEngineModuleBrowser
{
public:
    ~WebEngineBrowser() override
    {
        // The page goes before its profile; both from the event loop, the view may be in a layout.
        if (m_view)
            m_view->deleteLater();
        // Deferred deletions run in the order they were posted, so the view, and the page it owns,
        // are gone by the profile's turn.
        if (m_profile)
            m_profile->deleteLater();
    }

    QString runtimeVersion() override { return QStringLiteral(QTWEBENGINECORE_VERSION_STR); }

    void initialize(WebEngineModuleEvents events) override
    {
        m_profile = new QWebEngineProfile;  // no storage name: off the record
        m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        m_view = new QWebEngineView;
        // The view is the page's parent, so deleting the view also deletes the page, its channel
        // and the bridge.
        m_page = new GuardedPage(m_profile, m_view);
        m_view->setPage(m_page);

        auto *channel = new QWebChannel(m_page);
        // The name must match channel.objects.kestrinBridge in the script, or posted values would
        // never find their object.
        channel->registerObject(QStringLiteral("kestrinBridge"), new PageBridge(events.messageReceived, channel));
        // The channel and the script share the main world: the transport exists only in the
        // channel's world, and the page's own scripts see only the main one.
        m_page->setWebChannel(channel, QWebEngineScript::MainWorld);
        QWebEngineScript script;
        script.setName(QStringLiteral("kestrin-webview-bridge"));
        script.setSourceCode(bridgeScript());
        // Runs before the document's own scripts, so they find window.chrome.webview from their
        // first line.
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setRunsOnSubFrames(false);
        script.setWorldId(QWebEngineScript::MainWorld);
        m_page->scripts().insert(script);

        // The lambda keeps its own copy of the callbacks, and the connection ends with the page.
        // loadingChanged and loadFailed are called unchecked, so the caller must set both; only
        // messageReceived may be empty.
        QObject::connect(m_page, &QWebEnginePage::loadingChanged, m_page,
                         [events](const QWebEngineLoadingInfo &info) {
                             switch (info.status()) {
                             case QWebEngineLoadingInfo::LoadStartedStatus:
                                 events.loadingChanged(true);
                                 break;
                             case QWebEngineLoadingInfo::LoadSucceededStatus:
                             // A stopped load ends the loading state like a finished one and is
                             // not reported as a failure.
                             case QWebEngineLoadingInfo::LoadStoppedStatus:
                                 events.loadingChanged(false);
                                 break;
                             case QWebEngineLoadingInfo::LoadFailedStatus:
                                 // A failure is reported as two calls, first the end of loading
                                 // and then the failure itself.
                                 events.loadingChanged(false);
                                 events.loadFailed();
                                 break;
                             }
                         });
    }

    void setBackgroundColor(const QColor &colour) override
    {
        if (m_page)
            m_page->setBackgroundColor(colour);
    }

    void denyPopups() override
    {
        if (m_page)
            m_page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    }

    void loadHtml(const QString &html) override
    {
        // With about:blank as its base, the document has no address to resolve relative links
        // against.
        if (m_page)
            m_page->setHtml(html, QUrl(QStringLiteral("about:blank")));
    }

    QWidget *view() override { return m_view; }

private:
    // Guarded pointers, since a parent widget may delete the view first; the destructor then finds
    // null and skips it.
    QPointer<QWebEngineProfile> m_profile;
    QPointer<QWebEngineView> m_view;
    GuardedPage *m_page = nullptr;
};

}  // namespace

}  // namespace kestrin::finance::tax_filing

// C linkage keeps the symbol's name unmangled and default visibility exports it, so that the
// module's loader can look it up by name. The caller owns the returned object.
extern "C" __attribute__((visibility("default"))) kestrin::finance::tax_filing::WebEngineModuleBrowser *kestrinCreateWebEngineBrowser()
{
    return new kestrin::finance::tax_filing::WebEngineBrowser;
}

#include "web_engine_browser.moc"
