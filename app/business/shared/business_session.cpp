#include "app/business/shared/business_session.h"

#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"

namespace kestrin::business {

BusinessSession::BusinessSession(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_scopeKey(std::move(scopeKey))
{
}

backend::ApiClientPtr BusinessSession::newClient() const { return backend::createSessionApiClient(*m_store); }

void BusinessSession::setScopeKey(const QString &key)
{
    if (key == m_scopeKey)
        return;
    m_scopeKey = key;
    Q_EMIT scopeKeyChanged(key);
}

}  // namespace kestrin::business
