#include "app/frame/root/desktop_app_host.h"

#include "app/desktop/desktop_integration.h"
#include "app/messaging/im_connection_service.h"

#include <QVBoxLayout>

namespace kestrin::frame {

using messaging::ImConnectionService;

DesktopAppHost::DesktopAppHost(RootAppConfig config, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-app-host"));
    m_subscription = connect(&ImConnectionService::instance(), &ImConnectionService::imEvent, this,
                             &DesktopAppHost::onImEvent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_root = new RootApp(std::move(config), this);
    layout->addWidget(m_root);
}

DesktopAppHost::~DesktopAppHost()
{
    disconnect(m_subscription);
}

void DesktopAppHost::onImEvent(const messaging::ImEvent &event)
{
    if (event.kind != messaging::WuKongImEventKind::received || !event.message || event.message->fromSelf)
        return;
    const messaging::ImReceivedMessage &message = *event.message;
    const QString body = message.previewText.trimmed().isEmpty() ? QStringLiteral("你收到了一条新消息") : message.previewText;
    desktop::DesktopIntegration::instance().showNotification(body, message.channelId, message.channelType);
}

}  // namespace kestrin::frame
