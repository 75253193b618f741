#pragma once
// The stages of one HTTP exchange on a QNetworkReply (request sent, response head, whole reply) and
// awaiting them with a time-out. Shared by the JSON request core and the multipart upload.

#include "app/backend/api_client.h"

#include <QCoroTask>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>

class QTimer;

namespace kestrin::backend::detail {

// In order: each stage implies the ones before it.
enum class ReplyStage { Sent, BodySent, Head, Finished };

// Lives as a child of the reply from the moment it is created, so that no event is missed between
// two awaits. It has the reply's body read as it arrives, within kApiReplyCap, unless the reply is a
// stream that its own reader takes as it comes (BodyReading::byCaller).
class ReplyTracker : public QObject
{
    Q_OBJECT

public:
    enum class BodyReading { collected, byCaller };
    explicit ReplyTracker(QNetworkReply *reply, BodyReading reading = BodyReading::collected);
    bool reached(ReplyStage stage) const;
    // The request was handed to the connection: from here on the server may act on it.
    bool requestWritten() const { return m_requestWritten; }
    // The upload body started to be read: the connection is open and the request under way.
    void markSent();
    // The network layer has taken the whole upload body.
    void markBodySent();

Q_SIGNALS:
    void progressed();

private:
    void advance(ReplyStage stage);
    ReplyStage m_reached = ReplyStage::Sent;
    bool m_any = false;
    bool m_requestWritten = false;
};

// co_await StageAwaiter(tracker, stage, ms) → true when the stage was reached (or the reply is
// gone), false on time-out; a negative ms waits without limit. Resumes from the event loop, never from inside a signal emission.
class StageAwaiter
{
public:
    StageAwaiter(ReplyTracker *tracker, ReplyStage stage, int timeoutMs);
    ~StageAwaiter();
    // Moved only before it suspends (the coroutine machinery may pass it on by value).
    StageAwaiter(StageAwaiter &&) = default;
    StageAwaiter &operator=(StageAwaiter &&) = delete;

    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> handle);
    bool await_resume() const { return !m_timedOut; }

private:
    void resumeLater();

    QPointer<ReplyTracker> m_tracker;
    ReplyStage m_stage;
    int m_timeoutMs;
    std::unique_ptr<QObject> m_context;
    std::coroutine_handle<> m_handle;
    bool m_timedOut = false;
    bool m_resumed = false;
};

// Resumes the awaiting coroutine after ms from the event loop.
QCoro::Task<> delayFor(int ms);
// Waits ms on a timer of the owner's: true once the time is up, false as soon as the owner goes (then at once,
// from its destruction, so nothing is left waiting on a timer that will never fire).
QCoro::Task<bool> delayWhileAlive(QObject *owner, int ms);

TransportFailureKind transportFailureKindOf(QNetworkReply::NetworkError error);
// True for the errors that end a reply before its request reached the connection: no connection
// could be opened (refused, no such host, failed handshake, at the server or at a proxy). A
// request that was written is never sent again, so none of these can follow a written one.
bool failedBeforeSending(QNetworkReply::NetworkError error);

struct RawReply
{
    int status = 0;
    QByteArray body;
    QList<QPair<QString, QString>> cookies;
};

// Waits for the head (headMs) and the whole reply (bodyMs) of a reply whose request has been
// sent, then takes status, body and, when asked, the cookies. Throws ApiException for time-outs and
// for a body beyond kApiReplyCap, and TransportError for transport failures; aborts the reply on any
// failure.
QCoro::Task<RawReply> readReply(QPointer<QNetworkReply> reply, ReplyTracker *tracker, ApiTimeouts timeouts,
                                bool collectCookies);

// Decodes UTF-8, failing on malformed bytes.
QString decodeUtf8Strict(const QByteArray &bytes);

// Deletes the reply later, aborting it first when it is still running.
struct ReplyReleaser
{
    QPointer<QNetworkReply> reply;
    ~ReplyReleaser();
};

// The request every request core starts from: URL, road headers, HTTP/1.1 only so that the stage
// signals are reliable.
QNetworkRequest newRoadRequest(const ApiClient &client, const QUrl &url);

} // namespace kestrin::backend::detail
