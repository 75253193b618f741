#pragma once
// Signing in: password login or single sign-on, chosen by the backend's login mode, and the
// automatic-login choice afterwards. Nothing here logs a password, token or cookie.

#include "app/backend/api_client.h"
#include "app/backend/app_environment.h"
#include "app/backend/session_store.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace kestrin::backend {

// The build's single sign-on server setting (blank: the server of the environment's kind below).
inline constexpr const char *kSsoServerSetting = "";
inline constexpr const char *kProductionSsoServer = "https://sso.corvane.com/sso";
inline constexpr const char *kDevelopmentSsoServer = "http://127.0.0.1:1919/sso";

// The single sign-on base URL, normalised.
QString ssoServerUrl(const AppEnvironment &environment);
// Replaces the build's setting (tests point it at their own server); none restores it.
void setSsoServerUrlOverride(std::optional<QString> url);

// GET /auth/loginMode: "ssoEnabled" is the boolean true. A failing request (ApiException) gives
// single sign-on in production and password login elsewhere; any other failure propagates.
QCoro::Task<bool> fetchSsoEnabled(ApiClient &client, AppEnvironment environment);

// The value of the first cookie named exactly "u".
std::optional<QString> ssoTokenFromCookies(const CookieResponse &response);

// POST /login on the single sign-on server; the reply's cookies.
QCoro::Task<CookieResponse> postSsoLogin(ApiClient &client, Json body);

// Single sign-on: the server's cookie "u" is exchanged once through POST /auth/sso/login.
QCoro::Task<LoginResult> loginWithSso(SessionStore &store, QString account, QString backendBaseUrl,
                                      QString password, AppEnvironment environment);

// The sign-in of the login page: the service address normalised, then single sign-on or
// POST /auth/login {"account","password"} (the password exactly as typed).
QCoro::Task<LoginResult> login(SessionStore &store, QString account, QString serviceAddress, QString password,
                               AppEnvironment environment);

// After a login: writes the automatic-login record (turning it on) when on, else removes it.
QCoro::Task<bool> applyAutomaticLoginChoice(SessionStore &store, bool on);

}  // namespace kestrin::backend
