#pragma once
// The AI reply's event stream as text: cutting it into frames as it arrives and reading each frame
// into an event. Pure; the network side is ai_reply_stream.h.

#include "app/assistant/ai_records.h"

#include <QByteArray>
#include <QStringList>

namespace kestrin::assistant {

struct AiStreamEvent {
    QString type;  // "message_delta", "message_done", "message_error", or a frame event's own type
    std::optional<qint64> conversationId;
    std::optional<QString> clientMessageId;
    std::optional<AiMessage> message;
};

// The question text a request sends; throws ApiException "缺少可发送的 AI 消息" when there is none.
QString aiPromptText(const AiSendRequest &request);

// Cuts text into frames at blank lines ("\r\n" read as "\n", also when the two arrive apart). Only
// the incomplete tail is kept between feeds, and each feed looks only at the text it brings.
class AiSseFramer {
public:
    // The frames that the text completes, in order.
    QStringList feed(const QString &text);
    // The end of the body: whatever is left is the last frame.
    QStringList finish();
    const QString &pending() const { return m_pending; }

private:
    QString m_pending;
};

// Bytes of the body decoded as strict UTF-8 as they arrive: a character split between two reads is
// completed by the next one. Throws std::runtime_error for malformed bytes, and at the end for a
// character left unfinished.
class Utf8StreamDecoder {
public:
    QString decode(const QByteArray &bytes);
    void finish() const;

private:
    QByteArray m_tail;
};

// The event of one frame, or none. replyText gathers the deltas of the reply so far.
std::optional<AiStreamEvent> parseAiStreamFrame(const QString &frame, const std::optional<QString> &clientMsgNo,
                                                 qint64 conversationId, QString &replyText);
// The message a "frame" event carries.
std::optional<AiMessage> parseAiReplyMessage(const Json &value);

}  // namespace kestrin::assistant
