#include "app/messaging/new_message_notifier.h"

#include "app/desktop/desktop_integration.h"
#include "app/messaging/im_connection_service.h"

namespace kestrin::messaging {

namespace {

// Command messages (a recall, a group update) are instructions to the client, not news.
constexpr int kCommandContentType = 99;

}  // namespace

NewMessageNotifier::NewMessageNotifier(ImConnectionService &service, QObject *parent, ShowNotice show)
    : QObject(parent), m_show(std::move(show))
{
    if (!m_show)
        m_show = [](const QString &text, const QString &channelId, int channelType, qint64 messageSeq) {
            desktop::DesktopIntegration::instance().showNotification(text, channelId, channelType, messageSeq);
        };
    m_subscription = connect(&service, &ImConnectionService::imEvent, this, &NewMessageNotifier::handleEvent);
}

NewMessageNotifier::~NewMessageNotifier()
{
    disconnect(m_subscription);
}

void NewMessageNotifier::handleEvent(const WuKongImEvent &event)
{
    if (event.kind != WuKongImEventKind::received || !event.message)
        return;
    const WuKongImMessage &message = *event.message;
    if (message.mine || message.contentType == kCommandContentType)
        return;
    const QString text = message.text.trimmed().isEmpty() ? QStringLiteral("你收到了一条新消息") : message.text;
    m_show(text, message.channelId, message.channelType, message.messageSeq);
}

}  // namespace kestrin::messaging
