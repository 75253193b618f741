#include "app/frame/startup/app_start.h"

#include "app/desktop/capture/screenshot_overlay_app.h"
#include "app/desktop/desktop_integration.h"
#include "app/desktop/update/pending_update_launch.h"
#include "app/frame/root/desktop_app_host.h"
#include "app/frame/startup/database_folder.h"
#include "app/backend/files/media_cache_pruner.h"
#include "app/backend/views/network_image_cache.h"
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
        ui::applyTheme(*app);
    backend::limitPictureCache();
}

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
    integration.initializeDesktopChannel();  // the result is not needed here
    backend::pruneMessageMediaCache();              // runs in the background
    engine->setRootView(new DesktopAppHost(config));
}

void runScreenshotOverlayMain(channel::Engine *engine)
{
    prepareUiBinding();
    engine->setRootView(desktop::createScreenshotOverlayApp(engine));
}

}  // namespace kestrin::frame
