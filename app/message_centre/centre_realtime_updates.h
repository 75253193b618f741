#pragma once
// Keeps the message centre's conversation list current between its periodic refreshes: a message
// of a listed conversation moves that row to the top with its new preview, time and unread count
// at once, and every event schedules one refresh 400 ms after the last of a burst.

#include "app/messaging/im_event.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

namespace kestrin::messaging {
class ImConnectionService;
}

namespace kestrin::message_centre {

class MessageCentreState;

// The conversation list's one-line summary of a realtime message (a file shows no name here).
QString realtimePreviewText(const messaging::WuKongImMessage &message);

class CentreRealtimeUpdates : public QObject {
    Q_OBJECT
public:
    static constexpr int kRefreshDebounceMs = 400;

    // Subscribes to the service's events at once.
    CentreRealtimeUpdates(MessageCentreState &centre, messaging::ImConnectionService &service);
    ~CentreRealtimeUpdates() override;

    void handleCentreImEvent(const messaging::WuKongImEvent &event);
    // mayRaiseUnread: false for a message delivered again.
    void applyRealtimeConversation(const messaging::WuKongImMessage &message, bool mayRaiseUnread = true);
    void scheduleCentreRefresh();
    // Cancels the pending refresh and the subscription; events after this are ignored.
    void dispose();
    bool refreshPending() const { return m_debounce.isActive(); }

private:
    MessageCentreState &m_centre;
    messaging::ImConnectionService &m_service;
    QMetaObject::Connection m_subscription;
    QTimer m_debounce;
    bool m_disposed = false;
};

}  // namespace kestrin::message_centre
