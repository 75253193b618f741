#include "app/backend/reply_stages.h"

#include "app/backend/reply_size_cap.h"

#include <QCoreApplication>
#include <QNetworkCookie>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

namespace kestrin::backend::detail {

ReplyTracker::ReplyTracker(QNetworkReply *reply, BodyReading reading)
    : QObject(reply)
{
    // The body is read as it arrives, never more than the cap of an answer.
    if (reading == BodyReading::collected)
        collectWithinCap(reply, kApiReplyCap);
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        m_requestWritten = true;
        advance(ReplyStage::Sent);
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent <= 0)
            return;
        m_requestWritten = true;
        advance(ReplyStage::Sent);
    });
    // An answer's head proves the request was written.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_requestWritten = true;
        advance(ReplyStage::Head);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        m_requestWritten = true;
        advance(ReplyStage::Head);
    });
    connect(reply, &QNetworkReply::finished, this, [this] { advance(ReplyStage::Finished); });
    if (reply->isFinished())
        advance(ReplyStage::Finished);
}

bool ReplyTracker::reached(ReplyStage stage) const
{
    return m_any && int(m_reached) >= int(stage);
}

void ReplyTracker::markSent()
{
    m_requestWritten = true;
    advance(ReplyStage::Sent);
}

void ReplyTracker::markBodySent()
{
    advance(ReplyStage::BodySent);
}

void ReplyTracker::advance(ReplyStage stage)
{
    if (!m_any || int(stage) > int(m_reached))
        m_reached = stage;
    m_any = true;
    Q_EMIT progressed();
}

StageAwaiter::StageAwaiter(ReplyTracker *tracker, ReplyStage stage, int timeoutMs)
    : m_tracker(tracker)
    , m_stage(stage)
    , m_timeoutMs(timeoutMs)
{
}

StageAwaiter::~StageAwaiter() = default;

bool StageAwaiter::await_ready() const
{
    return !m_tracker || m_tracker->reached(m_stage);
}

void StageAwaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_handle = handle;
    m_context = std::make_unique<QObject>();
    QObject *context = m_context.get();
    QObject::connect(m_tracker.data(), &ReplyTracker::progressed, context, [this] {
        if (m_tracker && m_tracker->reached(m_stage))
            resumeLater();
    });
    QObject::connect(m_tracker.data(), &QObject::destroyed, context, [this] { resumeLater(); });
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, context, [this] {
        m_timedOut = true;
        resumeLater();
    });
    if (m_timeoutMs >= 0)
        timer->start(m_timeoutMs);
}

void StageAwaiter::resumeLater()
{
    if (m_resumed)
        return;
    m_resumed = true;
    // Dropping the context disconnects everything and stops the timer; the coroutine resumes on
    // the next turn of the event loop, outside whatever emitted the signal.
    // The context itself goes later (a signal of it may be running), so its connections are cut
    // now: once resumed, the coroutine frame holding this awaiter may be gone before the context.
    QObject *context = m_context.release();
    if (m_tracker)
        QObject::disconnect(m_tracker.data(), nullptr, context, nullptr);
    for (QTimer *timer : context->findChildren<QTimer *>())
        timer->stop();
    context->deleteLater();
    const auto handle = m_handle;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

namespace {

class DelayAwaiter
{
public:
    explicit DelayAwaiter(int ms) : m_ms(ms) {}
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        QTimer::singleShot(std::max(0, m_ms), QCoreApplication::instance(), [handle] { handle.resume(); });
    }
    void await_resume() const {}

private:
    int m_ms;
};

class OwnedDelayAwaiter
{
public:
    OwnedDelayAwaiter(QObject *owner, int ms) : m_owner(owner), m_ms(ms) {}
    bool await_ready() const { return !m_owner; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto *timer = new QTimer(m_owner.data());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, handle] {
            m_elapsed = true;
            QObject::disconnect(timer, &QObject::destroyed, nullptr, nullptr);
            timer->deleteLater();
            handle.resume();
        });
        QObject::connect(timer, &QObject::destroyed, [handle] { handle.resume(); });
        timer->start(std::max(0, m_ms));
    }
    bool await_resume() const { return m_elapsed; }

private:
    QPointer<QObject> m_owner;
    int m_ms;
    bool m_elapsed = false;
};

} // namespace

QCoro::Task<> delayFor(int ms)
{
    co_await DelayAwaiter(ms);
}

QCoro::Task<bool> delayWhileAlive(QObject *owner, int ms)
{
    co_return co_await OwnedDelayAwaiter(owner, ms);
}

TransportFailureKind transportFailureKindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return TransportFailureKind::Tls;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return TransportFailureKind::Socket;
    // The peer closed the connection before the whole response arrived (a change is then never
    // sent again, so its resend is refused).
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolFailure:
        return TransportFailureKind::Protocol;
    default:
        return TransportFailureKind::HttpClient;
    }
}

bool failedBeforeSending(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

namespace {

// Errors after which the reply carries no usable HTTP response, whatever its status attribute says.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    if (error == QNetworkReply::NoError)
        return false;
    switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return false;  // an HTTP status outside 2xx: the reply itself is complete
    default:
        return true;
    }
}

} // namespace

QCoro::Task<RawReply> readReply(QPointer<QNetworkReply> reply, ReplyTracker *tracker, ApiTimeouts timeouts,
                                bool collectCookies)
{
    QPointer<ReplyTracker> guard = tracker;
    if (!co_await StageAwaiter(guard, ReplyStage::Head, timeouts.headMs)) {
        if (reply)
            reply->abort();
        throw ApiException(QString::fromUtf8(kHeadTimeoutText), std::nullopt, std::nullopt, true);
    }
    RawReply result;
    if (collectCookies && reply) {
        const auto cookies = reply->header(QNetworkRequest::SetCookieHeader).value<QList<QNetworkCookie>>();
        for (const QNetworkCookie &cookie : cookies)
            result.cookies.append({QString::fromUtf8(cookie.name()), QString::fromUtf8(cookie.value())});
    }
    if (!co_await StageAwaiter(guard, ReplyStage::Finished, timeouts.bodyMs)) {
        if (reply)
            reply->abort();
        throw ApiException(QString::fromUtf8(kBodyTimeoutText), std::nullopt, std::nullopt, true);
    }
    if (!reply)
        throw TransportError(TransportFailureKind::HttpClient, QStringLiteral("the request was abandoned"));
    if (replyPassedSizeCap(reply))
        throw ApiException(QString::fromUtf8(kReplyTooLargeText));

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportFailure(error) || !status.isValid())
        throw TransportError(transportFailureKindOf(error), reply->errorString());
    result.status = status.toInt();
    result.body = collectedBody(reply);
    if (replyPassedSizeCap(reply)) {
        reply->abort();
        throw ApiException(QString::fromUtf8(kReplyTooLargeText));
    }
    // A reply cut short by a reset can end without an error; a body shorter than announced is
    // never a whole reply.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (announced.isValid() && (encoding.isEmpty() || encoding == "identity")
        && result.body.size() != announced.toLongLong())
        throw TransportError(TransportFailureKind::Protocol, QStringLiteral("the reply ended before its announced length"));
    co_return result;
}

QString decodeUtf8Strict(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw std::runtime_error("FormatException: malformed UTF-8 in the response");
    return text;
}

ReplyReleaser::~ReplyReleaser()
{
    if (!reply)
        return;
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

QNetworkRequest newRoadRequest(const ApiClient &client, const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto &header : requestHeaders(client))
        request.setRawHeader(header.first.toUtf8(), header.second.toUtf8());
    return request;
}

} // namespace kestrin::backend::detail
