// The road to the tax-service platform Fiscora: the client that holds the OA credentials and the
// current session API, opening and applying a session, and the one wrapper of every session call,
// which renews an expired session once.
#pragma once

#include "app/backend/api_client.h"
#include "app/finance/tax_filing/filing_records.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kestrin::finance::tax_filing {

using kestrin::backend::ApiClientPtr;
using kestrin::backend::ApiTimeouts;

inline constexpr const char *kFiscoraUrlMissingText = "报税服务地址未配置，请联系系统管理员";
inline constexpr const char *kFiscoraNoSessionText = "Fiscora 会话尚未建立";
inline constexpr const char *kFiscoraSessionHeader = "X-Fiscora-Session-Token";

// The configured address, trimmed; a blank one gives the environment's default. Throws StateError
// "报税服务地址未配置，请联系系统管理员" unless the result is an absolute http(s) URL with a host.
QString resolveFiscoraBaseUrl(const QString &configured, bool production);
// The address of this build.
QString fiscoraBaseUrl();

class FiscoraClient
{
public:
    // oaApi is the signed-in session's client (createSessionApiClient): each entry call takes its
    // token at that moment, so a renewed token of the same account and space reaches new tax
    // sessions. baseUrlSetting is checked at every open and apply (the build's address unless given).
    FiscoraClient(ApiClientPtr oaApi, QString organizationId, std::optional<QString> baseUrlSetting = std::nullopt);

    // The OA session's current token; blank without one.
    QString oaToken() const;
    const QString &organizationId() const { return m_organizationId; }
    // The address to use now; throws the StateError of resolveFiscoraBaseUrl.
    QString baseUrl() const;

    // None until a session is applied; each apply replaces it, calls in flight keep theirs.
    const ApiClientPtr &sessionApi() const { return m_sessionApi; }
    void setSessionApi(ApiClientPtr api) { m_sessionApi = std::move(api); }

    const ApiTimeouts &timeouts() const { return m_timeouts; }
    void setTimeouts(const ApiTimeouts &timeouts) { m_timeouts = timeouts; }

    // The signed-in space's changes in flight (the OA client's); every platform client made here
    // enters its changes there.
    std::shared_ptr<kestrin::backend::ChangeLedger> changes() const;

private:
    ApiClientPtr m_oaApi;
    mutable std::shared_ptr<kestrin::backend::ChangeLedger> m_ownChanges;  // without an OA client
    QString m_organizationId;
    std::optional<QString> m_baseUrlSetting;
    ApiClientPtr m_sessionApi;
    ApiTimeouts m_timeouts;
};

using FiscoraClientPtr = std::shared_ptr<FiscoraClient>;

// Exchanges the OA token and enterprise for a session at the entry endpoint.
QCoro::Task<FiscoraSession> openFiscoraSession(FiscoraClientPtr client, std::optional<QString> returnUrl = std::nullopt);
// Replaces the session API: no token, the session's tenant and its session header, and 401s that
// stay with the caller (the OA session is not ended by a tax session's expiry).
void applyFiscoraSession(FiscoraClient &client, const FiscoraSession &session);
// Throws StateError "Fiscora 会话尚未建立" when no session was applied.
ApiClientPtr requireFiscoraApi(const FiscoraClient &client);

// One tax-service request on the API client it is given; the client is kept until it ends.
using FiscoraCall = std::function<QCoro::Task<kestrin::backend::Json>(ApiClientPtr)>;
// Runs the call on the session API; on an expiry answer opens and applies a new session and runs it
// once more.
QCoro::Task<kestrin::backend::Json> withFiscoraSession(FiscoraClientPtr client, FiscoraCall call);
// An ApiException with status 401, or whose message names an expired or invalid session.
bool isFiscoraSessionExpired(std::exception_ptr error);

}  // namespace kestrin::finance::tax_filing
