#include "app/frame/startup/app_start.h"

#include "app/desktop/capture/screenshot_overlay_app.h"
#include "app/desktop/desktop_integration.h"
#include "app/desktop/update/pending_update_launch.h"
#include "app/frame/root/desktop_app_host.h"
#include "app/frame/startup/database_folder.h"
#include "app/backend/files/media_cache_pruner.h"
#include "app/backend/views/network_image_cache.h"
#include "app/ui/controls/after_first_paint.h"
#include "app/ui/theme/theme.h"
#include "channel/engine.h"

#include <QApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdlib>

namespace kestrin::frame {

void prepareUiBinding()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto *translator = new QTranslator(qApp);
    if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        qWarning().noquote() << "qtbase_zh_CN translations not found; the toolkit's own texts stay in English";
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        ui::applyThemeStyle(*app);
    backend::limitPictureCache();
}

namespace {

void applyStyleSheet()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        ui::applyThemeStyleSheet(*app);
}

}  // namespace

void runApplicationMain(channel::Engine *engine)
{
    runApplicationMain(engine, RootAppConfig{});
}

void runApplicationMain(channel::Engine *engine, const RootAppConfig &config)
{
    prepareUiBinding();
    if (desktop::checkPendingUpdateOnLaunch()) {
        // The updater has taken over; nothing else has been opened yet.
        std::exit(0);
    }
    if (!prepareDatabasesFolder())
        qWarning().noquote() << "databases folder could not be created: " + databasesFolderPath();

    auto &integration = desktop::DesktopIntegration::instance();
    integration.bindEngine(engine);
    backend::pruneMessageMediaCache();              // runs in the background
    auto *host = new DesktopAppHost(config);
    engine->setRootView(host);
    // The first frame (the loading page) needs neither the style sheet nor the host's set-up (tray
    // icon, session bus): both come right after it, before the root's restore builds the login page,
    // whose watch is on a child of this view and so sees the first paint after this one.
    ui::runAfterFirstPaint(host, [&integration] {
        applyStyleSheet();
        integration.initializeDesktopChannel();  // the result is not needed here
    });
}

void runScreenshotOverlayMain(channel::Engine *engine)
{
    prepareUiBinding();
    applyStyleSheet();
    engine->setRootView(desktop::createScreenshotOverlayApp(engine));
}

}  // namespace kestrin::frame
