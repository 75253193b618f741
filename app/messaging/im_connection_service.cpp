#include "app/messaging/im_connection_service.h"

#include "app/backend/session_store.h"

#include <QDebug>

namespace kestrin::messaging {

ImConnectionService &ImConnectionService::instance()
{
    static ImConnectionService *service = new ImConnectionService;
    return *service;
}

ImConnectionService::ImConnectionService() = default;
ImConnectionService::~ImConnectionService() = default;

QCoro::Task<void> ImConnectionService::syncSession(backend::SessionStore &store)
{
    const auto &user = store.user();
    const backend::ServerConnection &connection = store.connection();
    if (!user || connection.baseUrl.trimmed().isEmpty() || connection.token.trimmed().isEmpty()) {
        disconnectIm(true);
        co_return;
    }
    const QString key = user->id + QLatin1Char('|') + backend::sessionScopeKey(connection) + QStringLiteral("|2");
    if (key == m_sessionKey)
        co_return; // the session of this user and connection is already set up
    if (!m_sessionKey.isEmpty())
        disconnectIm(false);
    m_sessionKey = key;
    m_userId = user->id;
    co_return;
}

void ImConnectionService::disconnectIm(bool logout)
{
    if (m_sessionKey.isEmpty() && m_userId.isEmpty())
        return;
    qDebug().noquote() << QStringLiteral("disconnect: logout=") + (logout ? QStringLiteral("true") : QStringLiteral("false")) +
                              QStringLiteral(" uid=") + (m_userId.isEmpty() ? QStringLiteral("-") : m_userId);
    m_sessionKey.clear();
    m_userId.clear();
}

void ImConnectionService::handleAppLifecycleChange(Qt::ApplicationState state)
{
    // Without a messaging client there is nothing to reconnect or release yet.
    Q_UNUSED(state);
}

void ImConnectionService::publishEvent(const ImEvent &event)
{
    Q_EMIT imEvent(event);
}

} // namespace kestrin::messaging
