#include "app/frame/root/desktop_app_host.h"

#include "app/frame/startup/database_folder.h"
#include "app/messaging/im_connection_service.h"
#include "app/messaging/new_message_notifier.h"

#include <QVBoxLayout>

namespace kestrin::frame {

using messaging::ImConnectionService;

DesktopAppHost::DesktopAppHost(RootAppConfig config, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-app-host"));
    const QString folder = defaultDatabaseFolder();
    ImConnectionService::instance().setDatabaseFolder(folder.isEmpty() ? databasesFolderPath() : folder);
    m_notifier = new messaging::NewMessageNotifier(ImConnectionService::instance(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_root = new RootApp(std::move(config), this);
    layout->addWidget(m_root);
}

DesktopAppHost::~DesktopAppHost() = default;

}  // namespace kestrin::frame
