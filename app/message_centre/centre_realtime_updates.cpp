#include "app/message_centre/centre_realtime_updates.h"

#include "app/message_centre/message_centre_state.h"
#include "app/messaging/im_connection_service.h"
#include "app/messaging/message_display.h"
#include "app/messaging/messaging_log.h"

#include <QRegularExpression>

namespace kestrin::message_centre {

using messaging::WuKongImEvent;
using messaging::WuKongImMessage;

QString realtimePreviewText(const WuKongImMessage &message)
{
    const QString text = message.text.trimmed();
    switch (message.contentType) {
    case -100:
        return text.isEmpty() ? QStringLiteral("系统消息") : text;
    case 2:
        return QStringLiteral("[图片]");
    case 8:
        return QStringLiteral("[文件]");
    default:
        break;
    }
    if (text.isEmpty())
        return QStringLiteral("新消息");
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return QString(text).replace(whitespace, QStringLiteral(" "));
}

CentreRealtimeUpdates::CentreRealtimeUpdates(MessageCentreState &centre, messaging::ImConnectionService &service)
    : QObject(&centre), m_centre(centre), m_service(service)
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kRefreshDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        if (!m_disposed)
            m_centre.refreshAll(false);
    });
    m_subscription = connect(&service, &messaging::ImConnectionService::imEvent, this,
                             &CentreRealtimeUpdates::handleCentreImEvent);
}

CentreRealtimeUpdates::~CentreRealtimeUpdates()
{
    dispose();
}

void CentreRealtimeUpdates::dispose()
{
    m_disposed = true;
    m_debounce.stop();
    disconnect(m_subscription);
}

void CentreRealtimeUpdates::handleCentreImEvent(const WuKongImEvent &event)
{
    if (m_disposed || !m_centre.repository())
        return;
    if (event.kind == messaging::WuKongImEventKind::connection) {
        messaging::writeMessagingLine(
            QStringLiteral("page connection event: status=%1 reason=%2")
                .arg(event.status ? QString::number(*event.status) : QStringLiteral("-"),
                     event.reason ? QString::number(*event.reason) : QStringLiteral("-")));
        const int status = m_service.connectionStatus();
        if (status == 1 || status == 3 || status == 6)
            scheduleCentreRefresh();
        return;
    }
    if (event.message) {
        const WuKongImMessage &message = *event.message;
        messaging::writeMessagingLine(
            QStringLiteral("page im event: kind=%1 channel=%2 type=%3 from=%4 mine=%5 seq=%6")
                .arg(event.kind == messaging::WuKongImEventKind::received ? QStringLiteral("received")
                                                                          : QStringLiteral("refreshed"),
                     message.channelId)
                .arg(message.channelType)
                .arg(message.fromUid, message.mine ? QStringLiteral("true") : QStringLiteral("false"))
                .arg(message.messageSeq));
        // A message delivered again (refreshed) is shown anew but never counted as unread twice.
        applyRealtimeConversation(message, event.kind == messaging::WuKongImEventKind::received);
    }
    scheduleCentreRefresh();
}

void CentreRealtimeUpdates::applyRealtimeConversation(const WuKongImMessage &message, bool mayRaiseUnread)
{
    const QString channel = message.channelId.trimmed();
    if (channel.isEmpty() || message.contentType == 99)
        return;
    const QString key = messaging::conversationKey(channel, message.channelType);
    const bool open = m_centre.data().selectedKey == key;
    const bool addsUnread = mayRaiseUnread && !message.mine && !open;
    const QString preview = realtimePreviewText(message);
    const QString timeLabel = messaging::formatConversationTime(message.timestamp);
    const ConversationList &list = m_centre.data().conversations;
    const auto found = std::find_if(list.cbegin(), list.cend(), [&](const ConversationEntry &entry) {
        return entry.channelId == channel && entry.channelType == message.channelType;
    });
    if (found == list.cend()) {
        messaging::writeMessagingLine(QStringLiteral("ignore realtime conversation outside current space: channel=%1 type=%2")
                                          .arg(channel)
                                          .arg(message.channelType));
        return;
    }
    const int position = int(found - list.cbegin());
    m_centre.applyCentreState([&](MessageCentreData &data) {
        ConversationEntry row = data.conversations.at(position);
        qint64 unread = row.unreadCount();
        if (addsUnread)
            unread += 1;
        row.preview = preview;
        row.subtitle = preview;
        row.timeLabel = timeLabel;
        row.lastMsgSeq = std::max(row.lastMsgSeq, message.messageSeq);
        row.unreadText = unread >= 1 ? std::optional(QString::number(unread)) : std::nullopt;
        row.localPreviewAt.reset();
        row.localOnly = false;
        data.conversations.removeAt(position);
        data.conversations.prepend(row);
    });
}

void CentreRealtimeUpdates::scheduleCentreRefresh()
{
    if (m_disposed)
        return;
    m_debounce.start();
}

}  // namespace kestrin::message_centre
