#include "app/backend/api_client.h"

#include "app/backend/answer_lost.h"
#include "app/backend/app_errors.h"
#include "app/backend/change_ledger.h"
#include "app/backend/json_number_places.h"
#include "app/backend/user_error_text.h"
#include "app/backend/json_wire.h"
#include "app/backend/reply_stages.h"
#include "app/backend/send_once_body.h"
#include "app/backend/written_reader.h"

#include "build_config.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace kestrin::backend {

namespace {

// Responses' cookies are handed to the caller (single sign-on) and never kept by the client.
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
};

bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

void setHeader(HeaderList &headers, const QString &name, const QString &value)
{
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (it->first.compare(name, Qt::CaseInsensitive) == 0) {
            headers.erase(it);
            break;
        }
    }
    headers.append({name, value});
}

// Form encoding of a query key or value: unreserved characters stay, a space becomes "+".
QByteArray formEncode(const QString &text)
{
    QByteArray encoded = text.toUtf8().toPercentEncoding(QByteArray(" "));
    encoded.replace(' ', '+');
    return encoded;
}

bool isSuccessCode(const Json &code)
{
    if (code.is_number())
        return code.get<double>() == 0;
    if (code.is_string()) {
        const auto &text = code.get_ref<const std::string &>();
        return text == "0" || text == "0000";
    }
    return false;
}

} // namespace

ApiClient::ApiClient(QString baseUrl, std::optional<QString> token, std::optional<QString> tenantId,
                     HeaderList extraHeaders)
    : m_baseUrl(std::move(baseUrl))
    , m_token(isBlank(token) ? std::nullopt : std::move(token))
    , m_tenantId(isBlank(tenantId) ? std::nullopt : std::move(tenantId))
    , m_extraHeaders(std::move(extraHeaders))
    , m_network(std::make_unique<QNetworkAccessManager>())
    , m_idleTimer(std::make_unique<QTimer>())
{
    m_network->setCookieJar(new NoCookieJar(m_network.get()));
    m_network->setAutoDeleteReplies(false);
    // The pool's idle time-out: once no request has run for a while, kept-alive connections go.
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(m_timeouts.poolIdleMs);
    QNetworkAccessManager *network = m_network.get();
    QObject::connect(network, &QNetworkAccessManager::finished, m_idleTimer.get(), [timer = m_idleTimer.get()] {
        timer->start();
    });
    QObject::connect(m_idleTimer.get(), &QTimer::timeout, network, [network, timer = m_idleTimer.get()] {
        const auto replies = network->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
        for (QNetworkReply *reply : replies) {
            if (reply->isRunning()) {
                timer->start();
                return;
            }
        }
        network->clearConnectionCache();
    });
}

void ApiClient::renewToken(const QString &token)
{
    m_token = isBlank(token) ? std::nullopt : std::optional(token);
}

ApiClient::~ApiClient()
{
    close();
}

void ApiClient::setTimeouts(const ApiTimeouts &timeouts)
{
    m_timeouts = timeouts;
    m_idleTimer->setInterval(timeouts.poolIdleMs);
}

void ApiClient::close()
{
    m_closed = true;
    const auto replies = m_network->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies) {
        if (reply->isRunning())
            reply->abort();
    }
    m_idleTimer->stop();
    m_network->clearConnectionCache();
}

std::shared_ptr<ChangeLedger> ApiClient::changes() const
{
    if (!m_changes)
        m_changes = std::make_shared<ChangeLedger>();
    return m_changes;
}

namespace {

UnnamedChangePolicy g_unnamedChangePolicy = UnnamedChangePolicy(build::kUnnamedChangePolicy);
int g_unnamedChangeRefusals = 0;
int g_acknowledgedRefusals = 0;

void failAtExitOnUnexpectedRefusals()
{
    if (g_unnamedChangeRefusals > g_acknowledgedRefusals) {
        std::fprintf(stderr, "[ApiClient] %d change request(s) named neither a key nor a read; see the lines above\n",
                     g_unnamedChangeRefusals - g_acknowledgedRefusals);
        std::_Exit(3);
    }
}

} // namespace

void setUnnamedChangePolicy(UnnamedChangePolicy policy)
{
    g_unnamedChangePolicy = policy;
}

UnnamedChangePolicy unnamedChangePolicy()
{
    return g_unnamedChangePolicy;
}

bool unnamedChangesRefused()
{
    return g_unnamedChangePolicy == UnnamedChangePolicy::refused;
}

int unnamedChangeRefusals()
{
    return g_unnamedChangeRefusals;
}

void acknowledgeUnnamedChangeRefusals(int count)
{
    g_acknowledgedRefusals += count;
}

void checkRequestIntent(const QByteArray &method, RequestIntent intent, const QString &path)
{
    if (method == "GET" || method == "HEAD" || intent != RequestIntent::unnamed
        || g_unnamedChangePolicy == UnnamedChangePolicy::allowed)
        return;
    qWarning().noquote() << "[ApiClient] unnamed change:" << QString::fromLatin1(method) << path;
    if (g_unnamedChangePolicy != UnnamedChangePolicy::refused)
        return;
    if (g_unnamedChangeRefusals++ == 0)
        std::atexit(failAtExitOnUnexpectedRefusals);
    throw StateError(QStringLiteral("未登记的变更请求：") + QString::fromLatin1(method) + QLatin1Char(' ') + path);
}

ApiClientPtr newApiClient(const QString &baseUrl, std::optional<QString> token, std::optional<QString> tenantId,
                          HeaderList extraHeaders)
{
    return std::make_shared<ApiClient>(baseUrl, std::move(token), std::move(tenantId), std::move(extraHeaders));
}

void closeApiClient(ApiClient &client)
{
    client.close();
}

QUrl buildRequestUri(const ApiClient &client, const QString &path, const QueryMap &query)
{
    QString base = client.baseUrl();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QString relative = path;
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    QUrl url = QUrl(base).resolved(QUrl(relative));

    QByteArray encoded;
    for (const auto &[key, value] : query) {
        if (!value)
            continue;
        const QString trimmed = value->trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += formEncode(key) + '=' + formEncode(trimmed);
    }
    if (!encoded.isEmpty())
        url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

HeaderList clientIdentityHeaders()
{
    return {
        {QStringLiteral("X-Client-Source"), QString::fromUtf8(build::kClientSource)},
        {QStringLiteral("X-Client-Version"), QString::fromUtf8(build::kVersion)},
        {QStringLiteral("X-Client-Build"), QString::number(build::kBuildNumber)},
    };
}

HeaderList requestHeaders(const ApiClient &client)
{
    HeaderList headers;
    setHeader(headers, QStringLiteral("Accept"), QStringLiteral("application/json"));
    for (const auto &[name, value] : client.extraHeaders()) {
        if (!value.trimmed().isEmpty())
            setHeader(headers, name, value);
    }
    for (const auto &[name, value] : clientIdentityHeaders())
        setHeader(headers, name, value);
    if (client.token())
        setHeader(headers, QStringLiteral("Authorization"), *client.token());
    if (client.tenantId())
        setHeader(headers, QStringLiteral("X-Tenant-Id"), *client.tenantId());
    return headers;
}

std::optional<qint64> readResponseCode(const Json &decoded)
{
    if (!decoded.is_object())
        return std::nullopt;
    const auto it = decoded.find("code");
    if (it == decoded.end() || it->is_null())
        return std::nullopt;
    if (it->is_number_integer() || it->is_number_unsigned())
        return readIntValue(*it);
    return parseIntegerLiteral(jsonTextForm(*it).value_or(QString()));
}

QString readResponseMessage(const Json &decoded, const QString &text)
{
    if (decoded.is_object()) {
        for (const char *key : {"msg", "message", "error"}) {
            if (const auto message = textOrNull(jsonAt(decoded, key)))
                return *message;
        }
    }
    const QString raw = text.trimmed();
    if (raw.isEmpty() || raw.startsWith(QLatin1Char('{')) || raw.startsWith(QLatin1Char('['))
        || raw.startsWith(QLatin1Char('<')) || raw.size() > 200)
        return QString::fromUtf8(kServiceUnavailableText);
    return raw;
}

Json parseApiResponse(int status, const QString &text, bool reportsAuthExpiry)
{
    const auto failure = [reportsAuthExpiry](const QString &message, std::optional<qint64> code, int httpStatus,
                                             bool retryable = false) {
        return reportsAuthExpiry ? newApiException(message, code, httpStatus, retryable)
                                 : ApiException(message, code, httpStatus, retryable);
    };
    Json decoded;  // null: empty or not JSON
    std::optional<QString> unreadableNumberAt;
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) {
        DecodedJson read = decodeJsonWithUnreadableNumbers(text.toStdString(), DeepJson::leaveOut);
        decoded = std::move(read.value).value_or(Json());
        unreadableNumberAt = std::move(read.unreadableNumberAt);
    }
    const bool isJson = !decoded.is_null();

    if (status < 200 || status > 299) {
        throw failure(readResponseMessage(decoded, text), readResponseCode(decoded), status,
                      status == 502 || status == 503 || status == 504);
    }
    if (trimmed.isEmpty())
        return Json::object();
    if (!isJson)
        throw failure(QString::fromUtf8(kBadFormatText), std::nullopt, status);
    if (decoded.is_object()) {
        const auto code = decoded.find("code");
        if (code != decoded.end() && !isSuccessCode(*code))
            throw failure(readResponseMessage(decoded, text), readResponseCode(decoded), status);
    }
    // A figure no exact type holds is refused with its place, never read as none, 0 or a double.
    if (unreadableNumberAt)
        throw failure(QStringLiteral("接口返回的数值无法读取：") + *unreadableNumberAt, std::nullopt, status);
    return decoded;
}

Json requireJsonMap(Json value)
{
    if (!value.is_object())
        throw newApiException(QString::fromUtf8(kBadFormatText));
    return value;
}

QCoro::Task<SentReply> sendRequest(ApiClient &client, QByteArray method, QString path, std::optional<Json> body,
                                   QueryMap query, bool collectCookies, RequestIntent intent)
{
    checkRequestIntent(method, intent, path);
    detail::ReplyReleaser release;
    try {
        if (client.isClosed())
            throw TransportError(TransportFailureKind::HttpClient, QStringLiteral("the client is closed"));
        const QUrl url = buildRequestUri(client, path, query);
        QNetworkRequest request = detail::newRoadRequest(client, url);
        const ApiTimeouts timeouts = client.timeouts();
        QByteArray payload;
        if (body) {
            request.setRawHeader("content-type", "application/json; charset=utf-8");
            payload = QByteArray::fromStdString(writeWireJson(*body));
        }
        const bool reads = method == "GET" || method == "HEAD";
        QNetworkReply *reply = nullptr;
        detail::SendOnceBody *sendOnce = nullptr;
        if (reads) {
            reply = body ? client.network()->sendCustomRequest(request, method, payload)
                         : client.network()->sendCustomRequest(request, method);
        } else {
            // A change goes out once: the network layer may not send it again by itself. One
            // without a body gets an empty one ("Content-Length: 0"), whose rewind is refused too.
            sendOnce = new detail::SendOnceBody(payload);
            request.setHeader(QNetworkRequest::ContentLengthHeader, payload.size());
            reply = client.network()->sendCustomRequest(request, method, sendOnce);
            sendOnce->setParent(reply);
        }
        release.reply = reply;
        auto *tracker = new detail::ReplyTracker(reply);
        QPointer<detail::ReplyTracker> trackerGuard = tracker;
        if (sendOnce) {
            // The written mark must not wait for the network layer's own notice, which may come late.
            QObject::connect(sendOnce, &detail::SendOnceBody::startedReading, tracker, &detail::ReplyTracker::markSent);
            QObject::connect(sendOnce, &detail::SendOnceBody::rewindRefused, tracker, &detail::ReplyTracker::markSent);
        }
        // The network layer gives no notice when it writes a request with an empty body; only the
        // answer's head shows that it went out. Until then, only a failure that certainly sent
        // nothing is a plain one.
        const bool unnoticedWrite = sendOnce && payload.isEmpty();
        const auto certainlyNotSent = [&] {
            if (unnoticedWrite)
                return !(trackerGuard && trackerGuard->requestWritten()) && release.reply
                    && detail::failedBeforeSending(release.reply->error());
            return trackerGuard && !trackerGuard->requestWritten();
        };

        if (unnoticedWrite) {
            if (!co_await detail::StageAwaiter(trackerGuard, detail::ReplyStage::Head,
                                               timeouts.connectMs + timeouts.headMs)) {
                if (release.reply)
                    release.reply->abort();
                throw AnswerLostError(
                    ApiException(QString::fromUtf8(kHeadTimeoutText), std::nullopt, std::nullopt, true));
            }
        } else if (!co_await detail::StageAwaiter(trackerGuard, detail::ReplyStage::Sent, timeouts.connectMs)) {
            if (release.reply)
                release.reply->abort();
            throw ApiException(QString::fromUtf8(kConnectTimeoutText), std::nullopt, std::nullopt, true);
        }
        detail::RawReply raw;
        try {
            raw = co_await detail::readReply(release.reply, trackerGuard, timeouts, collectCookies);
        } catch (...) {
            // Once the request was written, no whole answer means the server may have acted on it.
            const ApiException failure = mapTransportError(std::current_exception());
            if (certainlyNotSent())
                throw failure;
            throw AnswerLostError(failure);
        }
        SentReply result;
        try {
            const QString text = detail::decodeUtf8Strict(raw.body);
            result.value = parseApiResponse(raw.status, text, client.reportsAuthExpiry());
        } catch (...) {
            // A gateway that timed out may have passed the change on before it gave up.
            if (raw.status == 504 && !reads)
                throw AnswerLostError(mapTransportError(std::current_exception()));
            throw;
        }
        if (collectCookies) {
            if (!result.value.is_object())
                throw newApiException(QString::fromUtf8(kBadFormatText));
            result.cookies = CookieResponse{raw.cookies};
        }
        co_return result;
    } catch (const AnswerLostError &) {
        if (release.reply)
            release.reply->abort();
        throw;
    } catch (...) {
        if (release.reply)
            release.reply->abort();
        throw mapTransportError(std::current_exception());
    }
}

QCoro::Task<Json> sendWithRetry(ApiClient &client, QByteArray method, QString path, QueryMap query,
                                std::optional<Json> body, RequestIntent intent)
{
    const int attempts = method == "GET" ? 2 : 1;
    const int delayUnit = client.timeouts().retryDelayUnitMs;
    for (int attempt = 1;; ++attempt) {
        try {
            SentReply reply = co_await sendRequest(client, method, path, body, query, false, intent);
            co_return std::move(reply.value);
        } catch (const ApiException &error) {
            if (!error.retryable() || attempt >= attempts)
                throw;
        }
        co_await detail::delayFor(attempt * delayUnit);
    }
}

QCoro::Task<Json> getJson(ApiClient &client, QString path, QueryMap query)
{
    co_return requireJsonMap(co_await sendWithRetry(client, "GET", std::move(path), std::move(query)));
}

QCoro::Task<Json> postRead(ApiClient &client, QString path, QueryMap query, std::optional<Json> body)
{
    co_return requireJsonMap(co_await sendWithRetry(client, "POST", std::move(path), std::move(query), std::move(body),
                                                    RequestIntent::read));
}

QCoro::Task<SentReply> sendChange(ApiClient &client, ChangeRequest change, QByteArray method, QString path,
                                  QueryMap query, std::optional<Json> body)
{
    // The ledger outlives the client's owner: the coroutine holds it to the outcome.
    const std::shared_ptr<ChangeLedger> ledger = client.changes();
    const std::optional<quint64> ticket = ledger->enter(change, body);
    if (!ticket) {
        std::optional<ChangeStatus> status;
        for (const QString &key : std::as_const(change.keys))
            if (!status)
                status = ledger->statusOf(key);
        throw ChangeHeldError(status.value_or(ChangeStatus::inFlight));
    }
    if (change.listedIn) {
        // Read before the send: the ids there now cannot be the document it makes.
        try {
            ledger->noteListedBefore(*ticket, co_await readListedIds(client, *change.listedIn));
        } catch (...) {
            // Without them a lost answer can still be found not written, never written.
        }
    }
    const bool watched = !change.owner.isNull();
    const auto ownerGone = [&] { return watched && change.owner.isNull(); };
    try {
        SentReply reply = co_await sendRequest(client, method, path, std::move(body), std::move(query), false,
                                               RequestIntent::change);
        if (change.heldUntilRead && change.heldUntilRead(reply.value))
            ledger->awaitRead(*ticket);
        else
            ledger->answered(*ticket);
        if (ownerGone() && change.lateSuccessTold)
            ledger->tellLate(change.action + QStringLiteral("已完成"));
        co_return reply;
    } catch (const AnswerLostError &) {
        ledger->answerLost(*ticket);
        if (ownerGone())
            ledger->tellLate(change.action + QStringLiteral("未收到答复，结果未知，请刷新核对后再操作"));
        throw;
    } catch (...) {
        ledger->answered(*ticket);
        if (ownerGone())
            ledger->tellLate(change.action + QStringLiteral("失败：") + userErrorText(std::current_exception()));
        throw;
    }
}

QCoro::Task<Json> postChange(ApiClient &client, ChangeRequest change, QString path, QueryMap query,
                             std::optional<Json> body)
{
    SentReply reply = co_await sendChange(client, std::move(change), "POST", std::move(path), std::move(query),
                                          std::move(body));
    co_return requireJsonMap(std::move(reply.value));
}

QCoro::Task<Json> putChange(ApiClient &client, ChangeRequest change, QString path, std::optional<Json> body)
{
    SentReply reply = co_await sendChange(client, std::move(change), "PUT", std::move(path), {}, std::move(body));
    co_return requireJsonMap(std::move(reply.value));
}

QCoro::Task<Json> deleteChange(ApiClient &client, ChangeRequest change, QString path, QueryMap query)
{
    SentReply reply = co_await sendChange(client, std::move(change), "DELETE", std::move(path), std::move(query),
                                          std::nullopt);
    co_return requireJsonMap(std::move(reply.value));
}

QCoro::Task<Json> patchChange(ApiClient &client, ChangeRequest change, QString path, Json body)
{
    SentReply reply = co_await sendChange(client, std::move(change), "PATCH", std::move(path), {}, std::move(body));
    co_return requireJsonMap(std::move(reply.value));
}

QCoro::Task<Json> postJson(ApiClient &client, QString path, QueryMap query, std::optional<Json> body)
{
    co_return requireJsonMap(co_await sendWithRetry(client, "POST", std::move(path), std::move(query), std::move(body)));
}

QCoro::Task<Json> putJson(ApiClient &client, QString path, std::optional<Json> body)
{
    co_return requireJsonMap(co_await sendWithRetry(client, "PUT", std::move(path), {}, std::move(body)));
}

QCoro::Task<Json> deleteJson(ApiClient &client, QString path, QueryMap query)
{
    co_return requireJsonMap(co_await sendWithRetry(client, "DELETE", std::move(path), std::move(query)));
}

QCoro::Task<Json> patchJson(ApiClient &client, QString path, Json body)
{
    co_return requireJsonMap(co_await sendWithRetry(client, "PATCH", std::move(path), {}, std::move(body)));
}

} // namespace kestrin::backend
