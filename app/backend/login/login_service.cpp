#include "app/backend/login/login_service.h"

#include "app/backend/api_url.h"
#include "app/backend/app_errors.h"

#include <QUrl>

namespace kestrin::backend {

namespace {

std::optional<QString> &ssoOverride()
{
    static std::optional<QString> url;
    return url;
}

// Closes the client when the call is over, however it ends.
struct ClientCloser
{
    ApiClientPtr client;
    ~ClientCloser()
    {
        if (client)
            closeApiClient(*client);
    }
};

}  // namespace

QString ssoServerUrl(const AppEnvironment &environment)
{
    QString url = ssoOverride() ? *ssoOverride() : QString::fromUtf8(kSsoServerSetting).trimmed();
    if (url.trimmed().isEmpty())
        url = QString::fromUtf8(environment.isProduction ? kProductionSsoServer : kDevelopmentSsoServer);
    return normalizeServerUrl(url, environment);
}

void setSsoServerUrlOverride(std::optional<QString> url)
{
    ssoOverride() = std::move(url);
}

QCoro::Task<bool> fetchSsoEnabled(ApiClient &client, AppEnvironment environment)
{
    try {
        const Json reply = co_await getJson(client, QStringLiteral("/auth/loginMode"));
        const Json mode = asStringKeyedMap(jsonAt(reply, "data"));
        const Json &enabled = jsonAt(mode, "ssoEnabled");
        co_return enabled.is_boolean() && enabled.get<bool>();
    } catch (const ApiException &) {
        co_return environment.isProduction;
    }
}

std::optional<QString> ssoTokenFromCookies(const CookieResponse &response)
{
    for (const auto &cookie : response.cookies) {
        if (cookie.first == QLatin1String("u"))
            return cookie.second;
    }
    return std::nullopt;
}

// A sign-in is sent as a read: it makes a session token and changes nothing a page shows. Sent
// twice it makes another session that nothing refers to, and no page can offer it again while it
// runs (the form is busy), so there is nothing for the space's ledger to hold.
QCoro::Task<CookieResponse> postSsoLogin(ApiClient &client, Json body)
{
    SentReply reply = co_await sendRequest(client, "POST", QStringLiteral("/login"), std::move(body), {}, true,
                                           RequestIntent::read);
    if (!reply.cookies)
        throw ApiException(QString::fromUtf8(kBadFormatText));
    co_return std::move(*reply.cookies);
}

QCoro::Task<LoginResult> loginWithSso(SessionStore &store, QString account, QString backendBaseUrl, QString password,
                                      AppEnvironment environment)
{
    const QString notConfigured = QStringLiteral("统一身份认证服务地址未配置，请联系系统管理员");
    QString ssoUrl;
    try {
        ssoUrl = ssoServerUrl(environment).trimmed();
    } catch (...) {
        throw StateError(notConfigured);
    }
    const QUrl parsed(ssoUrl, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw StateError(notConfigured);

    QString token;
    {
        ClientCloser sso{newApiClient(ssoUrl)};
        Json body = Json::object();
        body["phone"] = toJsonString(account);
        body["pwd"] = toJsonString(password);
        body["code"] = "";
        body["captcha"] = "";
        const CookieResponse cookies = co_await postSsoLogin(*sso.client, std::move(body));
        token = ssoTokenFromCookies(cookies).value_or(QString()).trimmed();
    }
    if (token.isEmpty())
        throw ApiException(QStringLiteral("统一身份认证未返回有效登录会话"));

    ClientCloser backend{newApiClient(backendBaseUrl, std::nullopt, std::nullopt,
                                      {{QStringLiteral("X-SSO-Token"), token}})};
    const Json reply = co_await postRead(*backend.client, QStringLiteral("/auth/sso/login"), {}, Json::object());
    co_return store.applyLoginResult(jsonAt(reply, "data"), account, backendBaseUrl);
}

QCoro::Task<LoginResult> login(SessionStore &store, QString account, QString serviceAddress, QString password,
                               AppEnvironment environment)
{
    const QString baseUrl = normalizeServerUrl(serviceAddress, environment);
    const QString trimmedAccount = account.trimmed();
    if (trimmedAccount.isEmpty() || password.isEmpty())
        throw StateError(QStringLiteral("请输入账号和密码"));
    ClientCloser guard{newApiClient(baseUrl)};
    if (co_await fetchSsoEnabled(*guard.client, environment))
        co_return co_await loginWithSso(store, trimmedAccount, baseUrl, password, environment);
    Json body = Json::object();
    body["account"] = toJsonString(trimmedAccount);
    body["password"] = toJsonString(password);
    const Json reply = co_await postRead(*guard.client, QStringLiteral("/auth/login"), {}, std::move(body));
    co_return store.applyLoginResult(jsonAt(reply, "data"), trimmedAccount, baseUrl);
}

QCoro::Task<bool> applyAutomaticLoginChoice(SessionStore &store, bool on)
{
    if (on)
        co_return co_await store.saveSavedSession(true);
    co_return co_await store.clearSavedSession();
}

}  // namespace kestrin::backend
