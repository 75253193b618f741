#pragma once
// The process-wide messaging service. This first version keeps the session bookkeeping and the
// event stream the frame listens to; the WuKongIM connection itself (GET /im/bootstrap, the
// messaging client, sync and the local message database) is added with the messaging feature.

#include "app/ui/app_enums.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::messaging {

using kestrin::ui::WuKongImEventKind;

// A message that arrived from the messaging server, as far as listeners outside the
// conversation pages need it.
struct ImReceivedMessage {
    QString previewText;
    QString senderUid;
    bool fromSelf = false; // sent by the signed-in user (e.g. from another device)
    QString channelId;
    int channelType = 0;
    qint64 messageSeq = 0;
};

struct ImEvent {
    WuKongImEventKind kind = WuKongImEventKind::connection;
    std::optional<ImReceivedMessage> message; // set for received events
};

class ImConnectionService : public QObject {
    Q_OBJECT
public:
    static ImConnectionService &instance();

    // Follows the store: a signed-in user with a base URL and token keeps (or replaces) the
    // messaging session of that user and connection; anything else disconnects with logout.
    QCoro::Task<void> syncSession(backend::SessionStore &store);
    void disconnectIm(bool logout);
    // Application life cycle: resumed reconnects, detached disconnects (once connected).
    void handleAppLifecycleChange(Qt::ApplicationState state);

    // "<user id>|<connection key>|2", empty while no session is set up.
    QString sessionKey() const { return m_sessionKey; }
    QString userId() const { return m_userId; }

    // Called by the messaging client for every event; listeners get it through imEvent.
    void publishEvent(const ImEvent &event);

Q_SIGNALS:
    void imEvent(const kestrin::messaging::ImEvent &event);

private:
    ImConnectionService();
    ~ImConnectionService() override;

    QString m_sessionKey;
    QString m_userId;
};

} // namespace kestrin::messaging
