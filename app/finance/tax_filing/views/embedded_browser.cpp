#include "app/finance/tax_filing/views/embedded_browser.h"

#include "app/finance/tax_filing/views/web_engine_module_api.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QPointer>
#include <QWidget>

namespace kestrin::finance::tax_filing {

namespace {

// The module's entry point, looked up once per process; none when the module cannot be loaded.
WebEngineModuleFactory webEngineModule()
{
    static const WebEngineModuleFactory factory = [] {
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + QLatin1String(kWebEngineModuleFile));
        QLibrary library(path);
        if (!library.load()) {
            qWarning().noquote() << "web engine module not loaded:" << library.errorString();
            return WebEngineModuleFactory(nullptr);
        }
        return reinterpret_cast<WebEngineModuleFactory>(library.resolve(kWebEngineModuleEntry));
    }();
    return factory;
}

// The browser over the web engine module; without the module it has no runtime.
class ModuleBrowser : public EmbeddedBrowser
{
public:
    ~ModuleBrowser() override { releaseView(); }

    QCoro::Task<std::optional<QString>> runtimeVersion() override
    {
        if (!m_browser) {
            if (const WebEngineModuleFactory factory = webEngineModule())
                m_browser.reset(factory());
        }
        if (!m_browser)
            co_return std::nullopt;
        const QString version = m_browser->runtimeVersion();
        co_return version.isEmpty() ? std::nullopt : std::optional<QString>(version);
    }
    QCoro::Task<> initialize() override
    {
        const QPointer<ModuleBrowser> self(this);
        module().initialize(WebEngineModuleEvents{
            [self](bool loading) {
                if (self)
                    Q_EMIT self->loadingChanged(loading);
            },
            [self] {
                if (self)
                    Q_EMIT self->loadFailed();
            },
            [self](const QVariant &message) {
                if (self)
                    Q_EMIT self->messageReceived(message);
            }});
        co_return;
    }
    QCoro::Task<> setBackgroundColor(QColor colour) override
    {
        module().setBackgroundColor(colour);
        co_return;
    }
    QCoro::Task<> denyPopups() override
    {
        module().denyPopups();
        co_return;
    }
    QCoro::Task<> loadHtml(QString html) override
    {
        module().loadHtml(html);
        co_return;
    }
    QCoro::Task<> dispose() override
    {
        releaseView();
        m_browser.reset();
        co_return;
    }
    QWidget *view() override { return m_browser ? m_browser->view() : nullptr; }

private:
    WebEngineModuleBrowser &module()
    {
        if (!m_browser)
            throw EmbeddedBrowserError(QStringLiteral("浏览器组件未启动"));
        return *m_browser;
    }
    // The view may still sit in a layout; it goes from the event loop, after its page.
    void releaseView()
    {
        if (m_browser && m_browser->view())
            m_browser->view()->hide();
    }

    std::unique_ptr<WebEngineModuleBrowser> m_browser;
};

}  // namespace

EmbeddedBrowserPtr createPlatformBrowser()
{
    return std::make_shared<ModuleBrowser>();
}

}  // namespace kestrin::finance::tax_filing
