// What every business page is handed: the session store, the current session scope key (which
// tells a page when to build a new client and reload) and the section's refresh signal.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/shared/business_page_registry.h"

#include <QObject>
#include <QString>

#include <memory>

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::business {

class BusinessSession : public QObject
{
    Q_OBJECT
public:
    BusinessSession(std::shared_ptr<backend::SessionStore> store, QString scopeKey, QObject *parent = nullptr);

    backend::SessionStore &store() const { return *m_store; }
    std::shared_ptr<backend::SessionStore> sharedStore() const { return m_store; }
    const QString &scopeKey() const { return m_scopeKey; }
    // A new client by the session client factory (none without a base URL).
    backend::ApiClientPtr newClient() const;

    // Emits scopeKeyChanged only for a different key that is not a renewed token of the same
    // account and space (the clients made from the session take such a token themselves).
    void setScopeKey(const QString &key);
    // The frame's business refresh signal: the section was entered from another section.
    void notifyRefresh() { Q_EMIT refreshRequested(); }
    // A form's save ended after its page was closed, so its opener heard no result.
    void notifySavedAfterClose(BusinessPageId form, std::optional<qint64> savedId) { Q_EMIT savedAfterClose(form, savedId); }

Q_SIGNALS:
    void scopeKeyChanged(const QString &key);
    void refreshRequested();
    // The openers of such documents reload (savedId: the document, none when the reply named none).
    void savedAfterClose(kestrin::business::BusinessPageId form, std::optional<qint64> savedId);

private:
    std::shared_ptr<backend::SessionStore> m_store;
    QString m_scopeKey;
    QString m_userId;  // the signed-in user when the key was set
};

}  // namespace kestrin::business
