/*
 * Turns the bytes of a streamed AI reply into events, and picks the text a request sends. The
 * stages chain: Utf8StreamDecoder makes text of bytes, AiSseFramer cuts the text at blank lines,
 * and parseAiStreamFrame reads one frame as an event. The first two carry an unfinished tail from
 * call to call, so one instance serves one body and its finish() belongs after the last read. The
 * reply text gathered from deltas lives with the caller and is passed back in for each frame.
 */
#include "app/assistant/ai_stream_framing.h"

#include "app/backend/api_exception.h"
#include "app/backend/reply_stages.h"

#include <stdexcept>

namespace kestrin::assistant {

using backend::jsonAt;
using backend::readIntValue;
using backend::textOrNull;

QString aiPromptText(const AiSendRequest &request)
{
    // The first text that is not blank wins: message "  " with displayMessage " Hi " gives "Hi".
    // The UI action's payload is consulted only when both are blank or absent.
    for (const auto &text : {request.message, request.displayMessage}) {
        const QString trimmed = text.value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    if (request.uiAction) {
        for (const char *key : {"prompt", "message", "content"})
            if (const auto text = textOrNull(jsonAt(request.uiAction->payload, key)))
                return *text;
    }
    throw backend::ApiException(QStringLiteral("缺少可发送的 AI 消息"));
}

QStringList AiSseFramer::feed(const QString &text)
{
    if (text.isEmpty())
        return {};
    // A "\r" that ended the last feed may pair with a "\n" that starts this one.
    const qsizetype foldFrom = std::max<qsizetype>(0, m_pending.size() - 1);
    m_pending.append(text);
    // Folds in place, which works because write never passes read. With "a\r" pending and "\nb"
    // fed, folding starts at index 1, drops the "\r" and leaves "a\nb". A "\r" at the very end
    // stays, since its "\n" may still come.
    qsizetype write = foldFrom;
    for (qsizetype read = foldFrom; read < m_pending.size(); ++read) {
        if (m_pending.at(read) == u'\r' && read + 1 < m_pending.size() && m_pending.at(read + 1) == u'\n')
            continue;
        m_pending[write++] = m_pending.at(read);
    }
    m_pending.truncate(write);

    QStringList frames;
    qsizetype start = 0;
    // Only a blank line that ends in the new text can be new: it starts at most one before it.
    qsizetype search = std::max<qsizetype>(0, foldFrom - 1);
    // Starting one before foldFrom matters for "a\n\r" followed by "\n": foldFrom is 2, the folded
    // text is "a\n\n", and the blank line begins at 1.
    for (;;) {
        const qsizetype cut = m_pending.indexOf(QLatin1String("\n\n"), search);
        if (cut < 0)
            break;
        frames.append(m_pending.mid(start, cut - start));
        start = cut + 2;
        search = start;
    }
    // The cut frames are removed in one go after the loop, so the rest of the buffer is moved once
    // per feed and not once per frame.
    if (start > 0)
        m_pending.remove(0, start);
    return frames;
}

QStringList AiSseFramer::finish()
{
    // The body may end without a closing blank line, so the remainder counts as a frame. If it
    // holds no data line, parseAiStreamFrame makes no event of it.
    QStringList frames;
    if (!m_pending.isEmpty())
        frames.append(m_pending);
    m_pending.clear();
    return frames;
}

namespace {

// How many bytes at the end of bytes begin a UTF-8 sequence that is not complete yet.
qsizetype unfinishedUtf8Tail(const QByteArray &bytes)
{
    const qsizetype size = bytes.size();
    // Three bytes back are enough, as the longest sequence has four. For a chunk ending in E4 B8,
    // B8 is a continuation and E4 announces 3 bytes with 2 present, so 2 are held back; once AD
    // has followed, the same lead gives 0.
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes.at(size - back));
        if ((byte & 0xC0) == 0x80)
            continue;  // a continuation byte: look further back for the lead
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    // Three continuation bytes in a row end either a whole four-byte character or malformed input;
    // nothing is held back and the strict decoder judges it.
    return 0;
}

}  // namespace

QString Utf8StreamDecoder::decode(const QByteArray &bytes)
{
    QByteArray data = m_tail + bytes;
    const qsizetype tail = unfinishedUtf8Tail(data);
    // The tail must be saved before chop removes it from data. It goes in front of the next chunk
    // and is never longer than three bytes.
    m_tail = data.right(tail);
    data.chop(tail);
    return backend::detail::decodeUtf8Strict(data);
}

void Utf8StreamDecoder::finish() const
{
    if (!m_tail.isEmpty())
        throw std::runtime_error("FormatException: the response ended inside a UTF-8 character");
}

std::optional<AiMessage> parseAiReplyMessage(const Json &value)
{
    const auto content = parseAiReplyContent(backend::asStringKeyedMap(value));
    if (!content)
        return std::nullopt;
    AiMessage message;
    message.id = content->messageId.value_or(0);
    message.conversationId =
        content->serverState ? readIntValue(jsonAt(*content->serverState, "sessionId")).value_or(-1) : -1;
    message.role = content->role ? content->role->toUpper() : QStringLiteral("ASSISTANT");
    message.content = content->summaryText;
    message.contentJson = compactJsonText(aiReplyContentJson(*content));
    if (content->status.value_or(QString()).toUpper() == QLatin1String("ERROR"))
        message.errorText = content->summaryText;
    return message;
}

std::optional<AiStreamEvent> parseAiStreamFrame(const QString &frame, const std::optional<QString> &clientMsgNo,
                                                 qint64 conversationId, QString &replyText)
{
    QString eventName;
    QStringList dataLines;
    QString text = frame;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Gathers the fields of the frame: a later "event:" line replaces an earlier one, "data:"
    // lines add up and are joined with "\n" before decoding, and other lines are skipped. A frame
    // without data, or with data that is not JSON, yields no event.
    for (QStringView line : QStringView(text).split(u'\n')) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("event:")))
            eventName = line.mid(6).trimmed().toString();
        else if (line.startsWith(QLatin1String("data:")))
            dataLines.append(line.mid(5).trimmed().toString());
    }
    if (dataLines.isEmpty())
        return std::nullopt;
    const auto decoded = backend::decodeJsonText(dataLines.join(u'\n').toStdString());
    if (!decoded)
        return std::nullopt;
    const Json data = backend::asStringKeyedMap(*decoded);

    const auto assistantMessage = [&](qint64 id, qint64 conversation) {
        AiMessage message;
        message.id = id;
        message.conversationId = conversation;
        message.role = QStringLiteral("ASSISTANT");
        message.clientMsgNo = clientMsgNo;
        return message;
    };
    if (eventName == QLatin1String("delta")) {
        const auto delta = textOrNull(jsonAt(data, "delta"));
        if (!delta)
            return std::nullopt;
        // The event carries the whole text so far, not the piece: after "He", the delta "llo"
        // gives content "Hello". replyText is never cleared here, so the caller starts each reply
        // with an empty one.
        replyText += *delta;
        AiMessage message = assistantMessage(0, conversationId);
        message.content = replyText;
        return AiStreamEvent{QStringLiteral("message_delta"), conversationId, clientMsgNo, message};
    }
    if (eventName == QLatin1String("done")) {
        const qint64 conversation = readIntValue(jsonAt(data, "conversationId")).value_or(conversationId);
        const qint64 messageId = readIntValue(jsonAt(data, "messageId")).value_or(0);
        AiMessage message = assistantMessage(messageId, conversation);
        message.content = textOrNull(jsonAt(data, "replyText"));
        // The service's final text takes precedence; the gathered deltas fill in only when it sent
        // none.
        if (!message.content && !replyText.isEmpty())
            message.content = replyText;
        const Json &cards = jsonAt(data, "cards");
        if (cards.is_array() && !cards.empty())
            message.contentJson = parseAiContent(cards, messageId, message.role, conversation, message.content);
        return AiStreamEvent{QStringLiteral("message_done"), conversation, clientMsgNo, message};
    }
    if (eventName == QLatin1String("error")) {
        AiMessage message = assistantMessage(0, conversationId);
        message.content = textOrNull(jsonAt(data, "message")).value_or(QStringLiteral("AI 处理失败，请稍后重试"));
        message.errorText = message.content;
        return AiStreamEvent{QStringLiteral("message_error"), conversationId, clientMsgNo, message};
    }
    // Unlike the other events, this one takes its ids from the frame alone, so conversation,
    // client id and message may each be empty. A missing type is read as an error.
    if (eventName == QLatin1String("frame")) {
        return AiStreamEvent{textOrNull(jsonAt(data, "type")).value_or(QStringLiteral("message_error")),
                             readIntValue(jsonAt(data, "sessionId")), textOrNull(jsonAt(data, "clientMessageId")),
                             parseAiReplyMessage(jsonAt(data, "message"))};
    }
    return std::nullopt;
}

}  // namespace kestrin::assistant
