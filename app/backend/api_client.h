#pragma once
// The one road to the company backend: a client bound to a server address and a session, the five
// JSON operations, the request core with its stage time-outs and the read retry, and the check of
// the backend's JSON envelope. Every failure leaves as ApiException.

#include "app/backend/api_exception.h"
#include "app/backend/json_readers.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QTimer;

namespace kestrin::backend {

class ChangeLedger;
struct ChangeRequest;

// What a request is. Every POST, PUT, PATCH and DELETE says: a change goes through the ledger of
// its space under the keys of what it changes; a read sent with one of those methods (a search, a
// list) says it is a read; an upload stores a file that nothing refers to until a later change
// names it, so sending it twice changes nothing.
enum class RequestIntent { unnamed, read, change, upload };

// What an unnamed change meets: the test build refuses it, so no road bypasses the ledger. Every
// refusal is counted, and a program that refused one it did not expect fails at exit.
enum class UnnamedChangePolicy { allowed, reported, refused };
void setUnnamedChangePolicy(UnnamedChangePolicy policy);
UnnamedChangePolicy unnamedChangePolicy();
bool unnamedChangesRefused();
int unnamedChangeRefusals();
// A test that provokes refusals on purpose says how many.
void acknowledgeUnnamedChangeRefusals(int count);
// Throws StateError for a change of method that names nothing while refusals are on.
void checkRequestIntent(const QByteArray &method, RequestIntent intent, const QString &path);

// Limits of the request road. Tests shorten them; features keep the defaults.
struct ApiTimeouts
{
    int connectMs = 15000;      // open the connection and send the request
    int headMs = 45000;         // wait for the response head
    int bodyMs = 45000;         // read the whole body
    int uploadFileMs = 300000;  // send one file of a multipart upload
    int retryDelayUnitMs = 250; // attempt n waits n × this before attempt n + 1
    int poolIdleMs = 30000;     // an idle pool drops its kept-alive connections after this
};

inline constexpr const char *kConnectTimeoutText = "连接服务器超时，请检查网络后重试";
inline constexpr const char *kHeadTimeoutText = "服务器响应超时，请稍后重试";
inline constexpr const char *kBodyTimeoutText = "接收服务器数据超时，请稍后重试";
inline constexpr const char *kBadFormatText = "接口返回格式不正确";
// An answer beyond kApiReplyCap (reply_size_cap.h): it is not read.
inline constexpr const char *kReplyTooLargeText = "服务器返回的数据过大，无法读取";
inline constexpr const char *kServiceUnavailableText = "服务暂时不可用，请稍后重试";

// Query entries in order; entries whose value is none or blank are not sent.
using QueryMap = std::vector<std::pair<QString, std::optional<QString>>>;
using HeaderList = QList<QPair<QString, QString>>;

class ApiClient
{
public:
    // Token and tenant are sent only when non-blank; extra headers only with a non-blank value.
    explicit ApiClient(QString baseUrl, std::optional<QString> token = std::nullopt,
                       std::optional<QString> tenantId = std::nullopt, HeaderList extraHeaders = {});
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    const QString &baseUrl() const { return m_baseUrl; }
    const std::optional<QString> &token() const { return m_token; }
    // A renewed token of the same session and space: later requests carry it.
    void renewToken(const QString &token);
    const std::optional<QString> &tenantId() const { return m_tenantId; }
    const HeaderList &extraHeaders() const { return m_extraHeaders; }

    const ApiTimeouts &timeouts() const { return m_timeouts; }
    void setTimeouts(const ApiTimeouts &timeouts);

    // On by default: an expiry answer (HTTP 401, code 40001 / 40002) runs notifyAuthExpired. A client
    // of another service's session turns it off, so that its 401s reach only its caller.
    bool reportsAuthExpiry() const { return m_reportsAuthExpiry; }
    void setReportsAuthExpiry(bool reports) { m_reportsAuthExpiry = reports; }

    // Aborts every request in flight and refuses new ones.
    void close();
    bool isClosed() const { return m_closed; }

    // The client's connection pool (for the road's own request cores).
    QNetworkAccessManager *network() const { return m_network.get(); }

    // The changes in flight of the client's space: the session's ledger for a client made from the
    // session, else one of the client's own.
    std::shared_ptr<ChangeLedger> changes() const;
    void setChanges(std::shared_ptr<ChangeLedger> changes) { m_changes = std::move(changes); }

private:
    QString m_baseUrl;
    std::optional<QString> m_token;
    std::optional<QString> m_tenantId;
    HeaderList m_extraHeaders;
    ApiTimeouts m_timeouts;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<QTimer> m_idleTimer;
    bool m_closed = false;
    bool m_reportsAuthExpiry = true;
    mutable std::shared_ptr<ChangeLedger> m_changes;
};

using ApiClientPtr = std::shared_ptr<ApiClient>;

ApiClientPtr newApiClient(const QString &baseUrl, std::optional<QString> token = std::nullopt,
                          std::optional<QString> tenantId = std::nullopt, HeaderList extraHeaders = {});
void closeApiClient(ApiClient &client);

// The cookies of a response (name, value) taken from its Set-Cookie headers; nothing of the body.
struct CookieResponse
{
    QList<QPair<QString, QString>> cookies;
};

// The result of sendRequest: the checked reply, or the cookies when they were asked for.
struct SentReply
{
    Json value;
    std::optional<CookieResponse> cookies;
};

// Each caller must keep the client alive until the call completes (the screen or repository that
// owns it does). Results are JSON objects; a reply that is not one fails with "接口返回格式不正确".
QCoro::Task<Json> getJson(ApiClient &client, QString path, QueryMap query = {});
// A read sent as POST (searches, lists, statistics).
QCoro::Task<Json> postRead(ApiClient &client, QString path, QueryMap query = {}, std::optional<Json> body = std::nullopt);

// A change, entered in the client's ledger under change.keys before it is sent. Refused with
// ChangeHeldError, sending nothing, when one of its keys already has an entry. An answer (success or
// refusal) ends the entry, except a success change.heldUntilRead holds for, which waits for a read
// begun after it; a lost answer (AnswerLostError) leaves it as outcome unknown until a read begun
// after it settles it. When change.owner was given and has gone by the outcome, the ledger tells
// the window (a success only when change.lateSuccessTold).
QCoro::Task<Json> postChange(ApiClient &client, ChangeRequest change, QString path, QueryMap query = {},
                             std::optional<Json> body = std::nullopt);
QCoro::Task<Json> putChange(ApiClient &client, ChangeRequest change, QString path, std::optional<Json> body = std::nullopt);
QCoro::Task<Json> deleteChange(ApiClient &client, ChangeRequest change, QString path, QueryMap query = {});
QCoro::Task<Json> patchChange(ApiClient &client, ChangeRequest change, QString path, Json body);
QCoro::Task<SentReply> sendChange(ApiClient &client, ChangeRequest change, QByteArray method, QString path,
                                  QueryMap query, std::optional<Json> body);

// Unnamed: refused in the test build once every caller names its intent (use the functions above).
QCoro::Task<Json> postJson(ApiClient &client, QString path, QueryMap query = {}, std::optional<Json> body = std::nullopt);
QCoro::Task<Json> putJson(ApiClient &client, QString path, std::optional<Json> body = std::nullopt);
QCoro::Task<Json> deleteJson(ApiClient &client, QString path, QueryMap query = {});
QCoro::Task<Json> patchJson(ApiClient &client, QString path, Json body);

// Two attempts for GET, one for every other method; a retryable ApiException waits n × 250 ms.
QCoro::Task<Json> sendWithRetry(ApiClient &client, QByteArray method, QString path, QueryMap query,
                                std::optional<Json> body = std::nullopt,
                                RequestIntent intent = RequestIntent::unnamed);
QCoro::Task<SentReply> sendRequest(ApiClient &client, QByteArray method, QString path, std::optional<Json> body,
                                   QueryMap query, bool collectCookies = false,
                                   RequestIntent intent = RequestIntent::unnamed);

// Base URL (with "/" appended) + path without its leading "/", resolved by RFC 3986, then the
// non-blank query values (trimmed). Without any left, the path's own query stays.
QUrl buildRequestUri(const ApiClient &client, const QString &path, const QueryMap &query = {});
// Accept, extra headers, identity headers, Authorization, X-Tenant-Id; a later one replaces an
// earlier one of the same name.
HeaderList requestHeaders(const ApiClient &client);
// X-Client-Source, X-Client-Version, X-Client-Build, in this order.
HeaderList clientIdentityHeaders();

// The envelope check of a reply; reportsAuthExpiry as the client's.
Json parseApiResponse(int status, const QString &text, bool reportsAuthExpiry = true);
// The reply's "code" as a 64-bit integer; none when it is missing, null or no integer.
std::optional<qint64> readResponseCode(const Json &decoded);
QString readResponseMessage(const Json &decoded, const QString &text);
// Returns the value when it is a JSON object, else throws ApiException "接口返回格式不正确".
Json requireJsonMap(Json value);

} // namespace kestrin::backend
