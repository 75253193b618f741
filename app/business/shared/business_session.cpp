/*
 * Keeps the signed-in user next to the scope key, so that setScopeKey can tell a renewed token of
 * the same user from a real change and announce only the latter.
 */
#include "app/business/shared/business_session.h"

#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"

namespace kestrin::business {

namespace {

QString signedInUserId(const backend::SessionStore *store)
{
    return store && store->user() ? store->user()->id : QString();
}

}  // namespace

BusinessSession::BusinessSession(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_scopeKey(std::move(scopeKey)), m_userId(signedInUserId(m_store.get()))
{
}

backend::ApiClientPtr BusinessSession::newClient() const { return backend::createSessionApiClient(*m_store); }

void BusinessSession::setScopeKey(const QString &key)
{
    if (key == m_scopeKey)
        return;
    const QString userId = signedInUserId(m_store.get());
    const bool renewal = userId == m_userId && backend::isTokenRenewalKey(m_scopeKey, key);
    m_scopeKey = key;
    m_userId = userId;
    // Both members are already updated here, so a listener that reads scopeKey() gets the new key;
    // a renewal updates them silently.
    if (!renewal)
        Q_EMIT scopeKeyChanged(key);
}

}  // namespace kestrin::business
