#pragma once
// One streamed AI reply: the question posted to the conversation's stream endpoint on a network
// client of its own, the response head awaited, then the body read as it arrives and handed on as
// events. The handle waits for the end of the reply or stops it.

#include "app/assistant/ai_stream_framing.h"
#include "app/backend/api_client.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace kestrin::assistant {

struct AiStreamLimits {
    int headMs = 45000;       // from the request to the response head
    int errorBodyMs = 30000;  // reading the body of an error status
    // What a reply may hold before it ends with kAiReplyTooLargeText: received text not yet closed
    // by a blank line, and the delta texts gathered. An error body past its limit is not read.
    qsizetype maxPendingChars = 4 << 20;
    qsizetype maxReplyChars = 2 << 20;
    qint64 maxErrorBodyBytes = 64 << 10;
    // The most the reply holds unread (the rest waits in the connection), and reads at once before
    // the caps are checked again.
    qint64 readChunkBytes = 64 << 10;
};

inline const QString kAiHeadTimeoutText = QStringLiteral("AI服务响应超时，请稍后重试");
inline const QString kAiConnectionBrokenText = QStringLiteral("AI连接已中断，请检查网络后重试");
inline const QString kAiReplyTooLargeText = QStringLiteral("AI回复内容过长，已停止接收");

using AiStreamCallback = std::function<void(const AiStreamEvent &event)>;

// Stops a reply that is still opening: the request is aborted at once and the opening fails.
class AiStreamOpening {
public:
    void abort();
    bool isAborted() const { return m_aborted; }
    // The request being opened (set by openAiReplyStream).
    void attach(QNetworkReply *reply);
    // Whether the request was handed to the network: from then on the service may have it.
    bool wasSent() const { return m_sent; }

private:
    QPointer<QNetworkReply> m_reply;
    bool m_aborted = false;
    bool m_sent = false;
};
using AiStreamOpeningPtr = std::shared_ptr<AiStreamOpening>;

class AiReplyStream : public QObject, public std::enable_shared_from_this<AiReplyStream> {
    Q_OBJECT
public:
    ~AiReplyStream() override;

    // Completes once: normally at the end of the body or after cancel, with the mapped ApiException
    // when the body fails.
    QCoro::Task<> done();
    // Stops the reply: no further events, the connection closed, done completes normally.
    void cancel();
    bool isCompleted() const { return m_completed; }
    // Whether cancel ended it (the service had the question by then).
    bool wasCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void completed();

private:
    friend QCoro::Task<std::shared_ptr<AiReplyStream>> openAiReplyStream(backend::ApiClient &, AiStreamCallback,
                                                                         AiSendRequest, AiStreamLimits,
                                                                         AiStreamOpeningPtr);
    AiReplyStream(std::unique_ptr<QNetworkAccessManager> network, QNetworkReply *reply, AiStreamCallback callback,
                  AiSendRequest request, AiStreamLimits limits);
    void startReading();
    void readAvailable();
    void dispatch(const QStringList &frames);
    void bodyEnded();
    void complete(std::exception_ptr error);
    void closeClient();

    std::unique_ptr<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    AiStreamCallback m_callback;
    AiSendRequest m_request;
    AiStreamLimits m_limits;
    AiSseFramer m_framer;
    Utf8StreamDecoder m_decoder;
    QString m_replyText;
    qint64 m_bodyBytes = 0;
    bool m_completed = false;
    bool m_cancelled = false;
    std::exception_ptr m_error;
};

using AiReplyStreamPtr = std::shared_ptr<AiReplyStream>;

// Opens the reply once its head has arrived with a success status. Fails (ApiException, or the
// decoding error of an error body that is no UTF-8) before that, also when the opening is aborted.
// The client is read only here: its base URL, token and tenant.
QCoro::Task<AiReplyStreamPtr> openAiReplyStream(backend::ApiClient &client, AiStreamCallback callback,
                                                AiSendRequest request, AiStreamLimits limits = {},
                                                AiStreamOpeningPtr opening = {});

// The ApiException for any failure of the stream.
backend::ApiException mapAiStreamError(std::exception_ptr error);

// The request body: {"message":…,"traceId":…}, "traceId" left out when blank.
QByteArray aiStreamRequestBody(const AiSendRequest &request);

}  // namespace kestrin::assistant
