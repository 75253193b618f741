#pragma once
// Readers of a message's content as the backend and the messaging client give it: the preview of
// the content, its quote, its timestamp and an attachment's MIME type.

#include "app/backend/json_readers.h"
#include "app/messaging/chat_message.h"

#include <functional>
#include <optional>

namespace kestrin::messaging {

using backend::Json;

// Turns a media address of a message into one the client can load; none for a blank one.
using MediaUrlResolver = std::function<std::optional<QString>(const QString &url)>;

struct MessagePreview {
    QString text;
    std::optional<QString> url;
    std::optional<QString> name;
    std::optional<qint64> size;
    std::optional<QString> mimeType;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<MessageQuote> quote;
};

// How a blank quote text is filled: the backend falls back to "summary" for a blank "text", the
// client's stored content only for a missing one.
enum class QuoteTextRule { blankFallsBack, missingFallsBack };
std::optional<MessageQuote> readMessageQuote(const Json &reply, QuoteTextRule rule);

MessagePreview parseMessageContent(const Json &contentObject, const Json &message, int type,
                                   const MediaUrlResolver &resolveUrl);
// Values of 1 to 10^12 are seconds (× 1000); larger ones milliseconds; none, 0 or less give 0.
qint64 readTimestampMillis(const Json &value);
// The first of "mimeType" and "type" that is a non-blank text, trimmed.
std::optional<QString> readAttachmentMimeType(const Json &content);

}  // namespace kestrin::messaging
