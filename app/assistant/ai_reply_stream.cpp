/*
 * Posts one question to a conversation's stream endpoint and turns the reply body into callback
 * events as its bytes arrive. openAiReplyStream checks the request, sends it on a network manager
 * of its own and waits for the head; an error status becomes an ApiException, a success status
 * hands manager and reply to an AiReplyStream. From there bytes pass through the UTF-8 decoder,
 * the framer and dispatch, which calls the callback. The end of the body, a failure, a passed cap
 * and cancel all meet in complete, where the first outcome wins and the connection is closed. An
 * AiReplyStream must be owned by a shared_ptr before startReading runs, because its read handlers
 * call shared_from_this.
 */
#include "app/assistant/ai_reply_stream.h"

#include "app/backend/api_exception.h"
#include "app/backend/reply_stages.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace kestrin::assistant {

using backend::ApiException;
using backend::detail::ReplyStage;
using backend::detail::ReplyTracker;
using backend::detail::StageAwaiter;

namespace {

// Absent, empty and whitespace-only text all give nullopt, and other text comes back trimmed, so "
// t1 " gives "t1".
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

QUrl streamUrl(const QString &baseUrl, qint64 conversationId)
{
    QString base = baseUrl;
    // Resolving a relative URL replaces whatever follows the last slash of the base: without this
    // slash a base path of /api would lose its "api" and give /ai/conversations/7/messages/stream.
    if (!base.endsWith(u'/'))
        base += u'/';
    return QUrl(base).resolved(
        QUrl(QStringLiteral("ai/conversations/") + QString::number(conversationId) + QStringLiteral("/messages/stream")));
}

// A transport failure of the reply, none when it ended well.
std::exception_ptr transportFailureOf(QNetworkReply &reply)
{
    if (reply.error() == QNetworkReply::NoError)
        return nullptr;
    return std::make_exception_ptr(
        backend::TransportError(backend::detail::transportFailureKindOf(reply.error()), reply.errorString()));
}

std::exception_ptr replyTooLarge() { return std::make_exception_ptr(ApiException(kAiReplyTooLargeText)); }

}  // namespace

void AiStreamOpening::attach(QNetworkReply *reply)
{
    m_reply = reply;
    m_sent = true;
}

void AiStreamOpening::abort()
{
    // Set before the abort, which can emit the reply's finished signal at once; whatever that
    // wakes must already see the opening as aborted.
    m_aborted = true;
    if (m_reply)
        m_reply->abort();
}

ApiException mapAiStreamError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &apiError) {
        // An ApiException passes through unchanged, so an error that was already mapped keeps its
        // own text and status.
        return apiError;
    } catch (const backend::TransportError &transport) {
        switch (transport.kind()) {
        case backend::TransportFailureKind::Tls:
            return ApiException(QStringLiteral("AI服务安全连接失败，请检查系统时间或网络环境"));
        case backend::TransportFailureKind::Socket:
        case backend::TransportFailureKind::Protocol:
            return ApiException(kAiConnectionBrokenText, std::nullopt, std::nullopt, true);
        case backend::TransportFailureKind::HttpClient:
            return ApiException(QStringLiteral("AI连接失败，请检查后端服务或浏览器跨域配置"), std::nullopt, std::nullopt, true);
        default:
            break;
        }
    } catch (...) {
    }
    // Reached by the transport kinds not listed above and by any other exception type, such as one
    // thrown while decoding the body.
    return ApiException(QStringLiteral("AI响应中断，请稍后重试"));
}

QByteArray aiStreamRequestBody(const AiSendRequest &request)
{
    Json body = Json::object();
    body["message"] = backend::toJsonString(aiPromptText(request));
    if (const auto trace = nonBlank(request.clientMsgNo))
        body["traceId"] = backend::toJsonString(*trace);
    return QByteArray::fromStdString(body.dump());
}

QCoro::Task<AiReplyStreamPtr> openAiReplyStream(backend::ApiClient &client, AiStreamCallback callback,
                                                AiSendRequest request, AiStreamLimits limits, AiStreamOpeningPtr opening)
{
    const auto stopped = [&opening] { return opening && opening->isAborted(); };
    if (stopped())
        throw ApiException(QStringLiteral("AI 回复已停止"));
    // An id that is missing, zero or negative fails here, before anything is sent.
    if (!request.conversationId || *request.conversationId < 1)
        throw ApiException(QStringLiteral("缺少有效的 AI 会话"));
    // What the request needs of the client is copied now: nothing of it is read after a wait.
    const QUrl url = streamUrl(client.baseUrl(), *request.conversationId);
    const auto token = nonBlank(client.token());
    const auto tenant = nonBlank(client.tenantId());
    const QByteArray body = aiStreamRequestBody(request);

    auto network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest http(url);
    http.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    http.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    http.setRawHeader("Content-Type", "application/json; charset=utf-8");
    http.setRawHeader("Accept", "text/event-stream");
    for (const auto &header : backend::clientIdentityHeaders())
        http.setRawHeader(header.first.toUtf8(), header.second.toUtf8());
    if (token)
        http.setRawHeader("Authorization", token->toUtf8());
    if (tenant)
        http.setRawHeader("X-Tenant-Id", tenant->toUtf8());
    QPointer<QNetworkReply> reply = network->post(http, body);
    // What the reply holds unread is bounded, so a burst waits in the connection instead of in
    // memory while this thread is busy. Qt starts a POST from the event loop and only then passes
    // a bound on to its network thread: set now, the bound would be lost; queued now, it comes
    // right after the start.
    QMetaObject::invokeMethod(
        reply, [target = reply.data(), bound = std::max<qint64>(1, limits.readChunkBytes)] { target->setReadBufferSize(bound); },
        Qt::QueuedConnection);
    // Until the stream takes the reply over, leaving this coroutine closes the client.
    struct Closer {
        // Points at the coroutine's own unique_ptr rather than owning the manager: once that
        // pointer has been moved into the stream it is null, and the destructor leaves the manager
        // alone.
        std::unique_ptr<QNetworkAccessManager> *network;
        QPointer<QNetworkReply> reply;
        ~Closer()
        {
            if (reply)
                reply->abort();
            if (*network)
                network->release()->deleteLater();
        }
    } closer{&network, reply};
    // The stream's reader takes the body as it comes, under the stream's own limits.
    auto *tracker = new ReplyTracker(reply, ReplyTracker::BodyReading::byCaller);
    // There is no wait between the first stopped() check and this line, so an abort on this thread
    // comes either before the request exists or after the opening holds the reply to abort.
    if (opening)
        opening->attach(reply);

    const bool headArrived = co_await StageAwaiter(tracker, ReplyStage::Head, limits.headMs);
    // Tested before the timeout and the transport error, so a stopped opening is reported as
    // stopped whichever way the wait ended.
    if (stopped())
        throw ApiException(QStringLiteral("AI 回复已停止"));
    if (!headArrived)
        throw ApiException(kAiHeadTimeoutText, std::nullopt, std::nullopt, true);
    if (!reply)
        throw mapAiStreamError(std::make_exception_ptr(
            backend::TransportError(backend::TransportFailureKind::HttpClient, QStringLiteral("the request was abandoned"))));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw mapAiStreamError(transportFailureOf(*reply));
    const int code = status.toInt();
    if (code < 200 || code > 299) {
        // The body is taken as it comes, and the request aborted as soon as it passes its limit.
        const qint64 cap = limits.maxErrorBodyBytes;
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        struct ErrorBody {
            QByteArray bytes;
            bool tooLarge = false;
        };
        // Shared because the readyRead handler holds it too, and the reply can outlive this
        // coroutine's frame: its manager is only deleted later.
        const auto taken = std::make_shared<ErrorBody>();
        taken->tooLarge = announced.isValid() && announced.toLongLong() > cap;
        const auto take = [target = reply.data(), taken, cap] {
            while (!taken->tooLarge && target->bytesAvailable() > 0) {
                // Asks for at most one byte beyond the cap, which is enough to prove the excess.
                // With a cap of 65536 and 65000 bytes held it reads up to 537; a total of 65537 is
                // too large, while exactly 65536 is kept.
                taken->bytes += target->read(cap + 1 - taken->bytes.size());
                if (taken->bytes.size() > cap) {
                    taken->tooLarge = true;
                    taken->bytes.clear();
                    QMetaObject::invokeMethod(target, &QNetworkReply::abort, Qt::QueuedConnection);
                }
            }
        };
        QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
        // Bytes that came with the head may have been signalled before the connection above, so
        // they are taken directly.
        take();
        QString text;
        // A body already known to be too large is not waited for. That case, a timeout and a
        // vanished reply all leave text empty, and the general failure text is thrown with the
        // status code.
        if (!taken->tooLarge && co_await StageAwaiter(tracker, ReplyStage::Finished, limits.errorBodyMs) && reply) {
            take();
            if (!taken->tooLarge)
                text = backend::detail::decodeUtf8Strict(taken->bytes).trimmed();
        }
        throw ApiException(text.isEmpty() ? QStringLiteral("AI 对话请求失败") : text, std::nullopt, code,
                           code == 502 || code == 503 || code == 504);
    }
    // From here the reply belongs to the stream, so the closer must not abort it when this
    // coroutine ends.
    closer.reply = nullptr;
    AiReplyStreamPtr stream(
        new AiReplyStream(std::move(network), reply, std::move(callback), std::move(request), limits));
    // May already run the callback with events that arrived along with the head, before the caller
    // has received the stream.
    stream->startReading();
    co_return stream;
}

AiReplyStream::AiReplyStream(std::unique_ptr<QNetworkAccessManager> network, QNetworkReply *reply,
                             AiStreamCallback callback, AiSendRequest request, AiStreamLimits limits)
    : m_network(std::move(network)), m_reply(reply), m_callback(std::move(callback)), m_request(std::move(request)),
      m_limits(limits)
{
}

AiReplyStream::~AiReplyStream() { closeClient(); }

void AiReplyStream::startReading()
{
    connect(m_reply, &QNetworkReply::readyRead, this, &AiReplyStream::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &AiReplyStream::bodyEnded);
    // What arrived with the head, or all of it, is read now.
    if (m_reply->bytesAvailable() > 0)
        readAvailable();
    // The finished signal may have been emitted before it was connected, so the end is checked by
    // hand. The reply is tested again because reading may have completed the stream and cleared
    // it.
    if (m_reply && m_reply->isFinished())
        bodyEnded();
}

void AiReplyStream::readAvailable()
{
    if (m_completed || !m_reply)
        return;
    const AiReplyStreamPtr keep = shared_from_this();  // the callback may drop the last other handle
    // A piece at a time, the caps checked after each: a tail without a frame's end stops the reply
    // once it passes its cap, whatever else has arrived.
    while (!m_completed && m_reply && m_reply->bytesAvailable() > 0) {
        // The lower bound of 1 keeps the loop moving forward if the limit is zero or negative.
        const QByteArray bytes = m_reply->read(std::max<qint64>(1, m_limits.readChunkBytes));
        m_bodyBytes += bytes.size();
        QStringList frames;
        try {
            frames = m_framer.feed(m_decoder.decode(bytes));
        } catch (...) {
            complete(std::make_exception_ptr(mapAiStreamError(std::current_exception())));
            return;
        }
        dispatch(frames);
        // Checked after the complete frames have left, so only the unfinished tail counts. By
        // default it may hold 4194304 characters, and one more ends the reply.
        if (!m_completed && m_framer.pending().size() > m_limits.maxPendingChars)
            complete(replyTooLarge());
    }
}

void AiReplyStream::dispatch(const QStringList &frames)
{
    for (const QString &frame : frames) {
        // Checked for each frame, since the callback may cancel the stream while later frames of
        // the same piece are still waiting.
        if (m_completed)
            return;
        const auto event = parseAiStreamFrame(frame, m_request.clientMsgNo, m_request.conversationId.value_or(0), m_replyText);
        // The gathered text is checked before the callback runs, so the event that takes it past
        // the cap is not delivered.
        if (m_replyText.size() > m_limits.maxReplyChars) {
            complete(replyTooLarge());
            return;
        }
        if (event && m_callback)
            m_callback(*event);
    }
}

void AiReplyStream::bodyEnded()
{
    if (m_completed || !m_reply)
        return;
    const AiReplyStreamPtr keep = shared_from_this();
    // Bytes may still be unread when the reply finishes; they must be dispatched and counted
    // before the length check below.
    readAvailable();
    if (m_completed)
        return;
    std::exception_ptr failure = transportFailureOf(*m_reply);
    // A body shorter than announced was cut, whatever the network layer says.
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // With 1200 bytes announced and 900 received, this gives a Protocol failure, which maps to the
    // broken-connection text. A reply without a Content-Length skips the check.
    if (!failure && announced.isValid() && announced.toLongLong() != m_bodyBytes)
        failure = std::make_exception_ptr(
            backend::TransportError(backend::TransportFailureKind::Protocol, QStringLiteral("the reply ended early")));
    if (!failure) {
        try {
            // Only a body that ended well is flushed: the decoder is closed first, then the framer
            // gives up what it still holds. After a failure that tail is dropped.
            m_decoder.finish();
            dispatch(m_framer.finish());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // If dispatching the last frames already completed the stream, through the cap or a cancel in
    // the callback, this call changes nothing.
    complete(failure ? std::make_exception_ptr(mapAiStreamError(failure)) : nullptr);
}

void AiReplyStream::cancel()
{
    // A cancel after the end leaves the flag false, so wasCancelled is true only when the cancel
    // itself ended the reply.
    if (!m_completed)
        m_cancelled = true;
    complete(nullptr);
}

void AiReplyStream::complete(std::exception_ptr error)
{
    if (m_completed)
        return;
    // Flag and error are stored before the signal, so code woken by completed reads the final
    // state, and a nested call returns at the check above.
    m_completed = true;
    m_error = error;
    closeClient();
    Q_EMIT completed();
}

void AiReplyStream::closeClient()
{
    if (m_reply) {
        // Disconnected before the abort, whose finished signal would otherwise call bodyEnded
        // again in the middle of closing.
        m_reply->disconnect(this);
        if (m_reply->isRunning())
            m_reply->abort();
    }
    m_reply = nullptr;
    if (m_network)
        m_network.release()->deleteLater();  // its reply goes with it, outside any of its signals
}

QCoro::Task<> AiReplyStream::done()
{
    const AiReplyStreamPtr keep = shared_from_this();
    // The signal is emitted only once, so waiting for it after completion would never end. The
    // handle above keeps the stream alive during the wait.
    if (!m_completed)
        co_await qCoro(this, &AiReplyStream::completed);
    if (m_error)
        std::rethrow_exception(m_error);
}

}  // namespace kestrin::assistant
