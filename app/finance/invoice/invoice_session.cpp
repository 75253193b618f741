// Building the invoice repository from the signed-in session, and the session refresh through
// /auth/bootstrap that the workbench runs once when the backend denies its lists.
#include "app/backend/app_errors.h"
#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"
#include "app/business/shared/business_session.h"
#include "app/finance/invoice/http_invoice_repository.h"

#include <QPointer>

namespace kestrin::finance {

using backend::ApiClientPtr;

namespace {

std::optional<QString> filledOrNone(const QString &text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional(text);
}

}  // namespace

InvoiceRepositoryPtr createInvoiceRepository(const backend::SessionStore &store)
{
    ApiClientPtr client = backend::createSessionApiClient(store);
    if (!client) {  // no base URL: every call fails as a request to nowhere does
        client = backend::newApiClient(store.connection().baseUrl);
        client->setChanges(store.changes());
    }
    return std::make_shared<HttpInvoiceRepository>(std::move(client));
}

InvoiceRepositoryPtr invoiceRepositoryForScreen(const business::BusinessSession &session)
{
    return createInvoiceRepository(session.store());
}

QCoro::Task<backend::LoginResult> refreshSessionViaBootstrap(std::shared_ptr<backend::SessionStore> store)
{
    const backend::ServerConnection connection = store->connection();
    if (!store->user() || connection.token.trimmed().isEmpty())
        throw backend::StateError(QStringLiteral("当前未登录"));
    const QString account = store->user()->account;
    ApiClientPtr client = backend::newApiClient(connection.baseUrl, connection.token, filledOrNone(connection.tenantId));
    client->setChanges(store->changes());
    try {
        const Json reply = co_await backend::getJson(*client, QStringLiteral("/auth/bootstrap"));
        const backend::LoginResult result = store->applyLoginResult(backend::jsonAt(reply, "data"), account, connection.baseUrl);
        co_await store->refreshSavedSessionIfEnabled();
        backend::closeApiClient(*client);
        co_return result;
    } catch (...) {
        backend::closeApiClient(*client);
        throw;
    }
}

}  // namespace kestrin::finance
