/*
 * Turns the OA login into a tax-platform session and keeps calls going when that session expires.
 * openFiscoraSession sends the OA token to the entry endpoint, applyFiscoraSession builds an API
 * client from the answer and stores it in the FiscoraClient, and withFiscoraSession runs a call on
 * that stored client. A session must be applied before the first call; a later expiry is handled
 * here by opening and applying another. The entry client and the session client take their
 * timeouts and change ledger from the same FiscoraClient.
 */
#include "app/finance/tax_filing/fiscora_client.h"

#include "app/backend/api_exception.h"
#include "app/backend/api_url.h"
#include "app/backend/app_errors.h"
#include "app/backend/change_ledger.h"
#include "build_config.h"

#include <QUrl>

namespace kestrin::finance::tax_filing {

using kestrin::backend::ApiException;
using kestrin::backend::Json;
using kestrin::backend::StateError;

namespace {

[[noreturn]] void throwUrlMissing()
{
    throw StateError(QString::fromUtf8(kFiscoraUrlMissingText));
}

}  // namespace

QString resolveFiscoraBaseUrl(const QString &configured, bool production)
{
    QString text = configured.trimmed();
    if (text.isEmpty()) {
        text = production ? QString::fromUtf8(kestrin::build::kProductionFiscoraBaseUrl).trimmed()
                          : QStringLiteral("http://127.0.0.1:8088/api");
    }
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        throwUrlMissing();
    return text;
}

QString fiscoraBaseUrl()
{
    return resolveFiscoraBaseUrl(QString::fromUtf8(kestrin::build::kFiscoraBaseUrl), kestrin::backend::isProductionBuild());
}

FiscoraClient::FiscoraClient(ApiClientPtr oaApi, QString organizationId, std::optional<QString> baseUrlSetting)
    : m_oaApi(std::move(oaApi))
    , m_organizationId(organizationId.trimmed())
    , m_baseUrlSetting(std::move(baseUrlSetting))
{
}

QString FiscoraClient::oaToken() const
{
    return m_oaApi && m_oaApi->token() ? *m_oaApi->token() : QString();
}

std::shared_ptr<kestrin::backend::ChangeLedger> FiscoraClient::changes() const
{
    if (m_oaApi)
        return m_oaApi->changes();
    // Made on first use and kept, so that callers without an OA client still share one ledger; a
    // new one per call would forget the changes entered before.
    if (!m_ownChanges)
        m_ownChanges = std::make_shared<kestrin::backend::ChangeLedger>();
    return m_ownChanges;
}

QString FiscoraClient::baseUrl() const
{
    return m_baseUrlSetting ? resolveFiscoraBaseUrl(*m_baseUrlSetting, kestrin::backend::isProductionBuild())
                            : fiscoraBaseUrl();
}

QCoro::Task<FiscoraSession> openFiscoraSession(FiscoraClientPtr client, std::optional<QString> returnUrl)
{
    Json body = Json::object();
    body["organizationId"] = kestrin::backend::toJsonString(client->organizationId());
    if (returnUrl && !returnUrl->trimmed().isEmpty())
        body["returnUrl"] = kestrin::backend::toJsonString(returnUrl->trimmed());
    // The entry call is an OA call: its 401 ends the OA session as every backend 401 does.
    const ApiClientPtr entry = kestrin::backend::newApiClient(client->baseUrl(), client->oaToken());
    entry->setTimeouts(client->timeouts());
    entry->setChanges(client->changes());
    // Opening a session changes nothing the user sees: asked again, the platform gives another.
    const Json reply = co_await kestrin::backend::postRead(*entry, QStringLiteral("/fiscora/entry/oa-app"), {}, body);
    co_return FiscoraSession::fromJson(readDataMap(reply));
}

void applyFiscoraSession(FiscoraClient &client, const FiscoraSession &session)
{
    const QString baseUrl = client.baseUrl();
    ApiClientPtr api = kestrin::backend::newApiClient(
        baseUrl, std::nullopt, session.tenantId.isEmpty() ? std::nullopt : std::optional<QString>(session.tenantId),
        {{QString::fromLatin1(kFiscoraSessionHeader), session.sessionToken}});
    api->setTimeouts(client.timeouts());
    api->setReportsAuthExpiry(false);
    api->setChanges(client.changes());
    client.setSessionApi(std::move(api));
}

ApiClientPtr requireFiscoraApi(const FiscoraClient &client)
{
    if (!client.sessionApi())
        throw StateError(QString::fromUtf8(kFiscoraNoSessionText));
    return client.sessionApi();
}

QCoro::Task<Json> withFiscoraSession(FiscoraClientPtr client, FiscoraCall call)
{
    const ApiClientPtr api = requireFiscoraApi(*client);
    // A coroutine may not co_await inside a catch handler, so the exception is carried out of it
    // and the renewal happens below.
    std::exception_ptr failure;
    try {
        co_return co_await call(api);
    } catch (...) {
        failure = std::current_exception();
    }
    // Any other failure leaves with its original type and without a second run.
    if (!isFiscoraSessionExpired(failure))
        std::rethrow_exception(failure);
    // Nothing is caught from here on: a failed opening or a second expiry goes to the caller, so
    // the call runs at most twice. The replacement session is opened without a return URL.
    const FiscoraSession session = co_await openFiscoraSession(client);
    applyFiscoraSession(*client, session);
    const ApiClientPtr renewed = requireFiscoraApi(*client);
    co_return co_await call(renewed);
}

bool isFiscoraSessionExpired(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ApiException &apiError) {
        if (apiError.statusCode() == 401)
            return true;
        // The platform may report an expiry under another status, so the text decides too.
        // "Session Expired, log in" matches once lowered. A null error or another exception type
        // gives false.
        const QString message = apiError.message().trimmed().toLower();
        for (const char *phrase : {"session expired", "session invalid", "会话已过期", "会话无效", "登录状态不可用"}) {
            if (message.contains(QString::fromUtf8(phrase)))
                return true;
        }
    } catch (...) {
    }
    return false;
}

}  // namespace kestrin::finance::tax_filing
