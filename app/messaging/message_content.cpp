#include "app/messaging/message_content.h"

#include "app/messaging/trimmed_text.h"

namespace kestrin::messaging {

using backend::jsonAt;
using backend::readIntValue;
using backend::textOrNull;

namespace {

std::optional<qint64> readQuoteInt(const Json &value)
{
    if (value.is_number_integer())
        return readIntValue(value);
    if (value.is_string())
        return backend::parseIntegerLiteral(QString::fromStdString(value.get<std::string>()).trimmed());
    return std::nullopt;
}

QString fileNameOf(const Json &content)
{
    for (const char *key : {"name", "fileName", "filename"}) {
        const Json &value = jsonAt(content, key);
        if (value.is_string() && !trimmedText(value).isEmpty())
            return trimmedText(value);
    }
    return {};
}

}  // namespace

std::optional<MessageQuote> readMessageQuote(const Json &reply, QuoteTextRule rule)
{
    if (!reply.is_object())
        return std::nullopt;
    MessageQuote quote;
    quote.clientMsgNo = trimmedText(jsonAt(reply, "clientMsgNo"));
    quote.messageId = readQuoteInt(jsonAt(reply, "messageId"));
    quote.messageSeq = readQuoteInt(jsonAt(reply, "messageSeq")).value_or(0);
    quote.senderUid = trimmedText(jsonAt(reply, "senderUid"));
    quote.senderName = trimmedText(jsonAt(reply, "senderName"));
    quote.type = int(readQuoteInt(jsonAt(reply, "type")).value_or(1));
    const Json &text = jsonAt(reply, "text");
    quote.text = trimmedText(text);
    const bool fallBack = rule == QuoteTextRule::blankFallsBack ? quote.text.isEmpty() : text.is_null();
    if (fallBack)
        quote.text = trimmedText(jsonAt(reply, "summary"));
    if (quote.text.isEmpty())
        quote.text = quote.type == 2   ? QStringLiteral("[图片]")
                     : quote.type == 8 ? QStringLiteral("[文件]")
                                       : QStringLiteral("引用消息");
    return quote;
}

MessagePreview parseMessageContent(const Json &contentObject, const Json &message, int type,
                                   const MediaUrlResolver &resolveUrl)
{
    // The content map read where it is; a map decoded from a text is held here.
    static const Json emptyMap = Json::object();
    std::optional<Json> decoded;
    const Json *contentMap = &emptyMap;
    bool contentIsJsonText = false;
    if (contentObject.is_object()) {
        contentMap = &contentObject;
    } else if (contentObject.is_string()) {
        const QString raw = trimmedText(contentObject);
        if (raw.startsWith(QLatin1Char('{')) && raw.endsWith(QLatin1Char('}'))) {
            decoded = backend::decodeJsonText(raw.toStdString());
            if (decoded && decoded->is_object()) {
                contentMap = &*decoded;
                contentIsJsonText = true;
            }
        }
    }
    const Json &content = *contentMap;
    MessagePreview preview;
    preview.quote = readMessageQuote(jsonAt(content, "reply"), QuoteTextRule::blankFallsBack);
    if (type == 2 || type == 8) {
        QString url = trimmedText(jsonAt(content, "url"));
        if (url.isEmpty())
            url = trimmedText(jsonAt(content, "remoteUrl"));
        preview.url = resolveUrl ? resolveUrl(url) : (url.isEmpty() ? std::nullopt : std::optional(url));
    }
    if (type == 2) {
        preview.width = readIntValue(jsonAt(content, "width"));
        preview.height = readIntValue(jsonAt(content, "height"));
        preview.text = QStringLiteral("[图片]");
        return preview;
    }
    if (type == 8) {
        const QString name = fileNameOf(content);
        if (!name.isEmpty())
            preview.name = name;
        preview.size = readIntValue(jsonAt(content, "size"));
        if (!preview.size)
            preview.size = readIntValue(jsonAt(content, "byteSize"));
        preview.mimeType = readAttachmentMimeType(content);
        preview.text = name.isEmpty() ? QStringLiteral("[文件]") : QStringLiteral("[文件] ") + name;
        return preview;
    }
    preview.text = trimmedText(jsonAt(message, "text"));
    if (preview.text.isEmpty() && contentObject.is_string() && !contentIsJsonText)
        preview.text = trimmedText(contentObject);
    for (const char *key : {"text", "name", "url"})
        if (preview.text.isEmpty())
            preview.text = trimmedText(jsonAt(content, key));
    if (preview.text.isEmpty())
        preview.text = trimmedText(jsonAt(message, "summary"));
    if (preview.text.isEmpty())
        preview.text = QStringLiteral("暂无消息");
    return preview;
}

qint64 readTimestampMillis(const Json &value)
{
    const qint64 raw = readIntValue(value).value_or(0);
    if (raw <= 0)
        return 0;
    return raw <= 1000000000000LL ? raw * 1000 : raw;
}

std::optional<QString> readAttachmentMimeType(const Json &content)
{
    for (const char *key : {"mimeType", "type"}) {
        const Json &value = jsonAt(content, key);
        if (value.is_string() && !trimmedText(value).isEmpty())
            return trimmedText(value);
    }
    return std::nullopt;
}

}  // namespace kestrin::messaging
