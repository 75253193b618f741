/*
 * Builds a client from the store's current connection, or null for a blank base URL, then ties it
 * to the store's token renewals and its current change ledger.
 */
#include "app/backend/session_api_client.h"

#include "app/backend/change_ledger.h"
#include "app/backend/session_store.h"

namespace kestrin::backend {

ApiClientPtr createSessionApiClient(const SessionStore &store)
{
    const ServerConnection &connection = store.connection();
    if (connection.baseUrl.trimmed().isEmpty())
        return nullptr;
    ApiClientPtr client = newApiClient(connection.baseUrl, connection.token, connection.tenantId);
    store.followTokenRenewals(client);
    client->setChanges(store.changes());
    return client;
}

} // namespace kestrin::backend
