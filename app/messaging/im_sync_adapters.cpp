/*
 * Fetches message pages and conversation lists from the server and turns the loosely typed JSON
 * into im records. The two request coroutines at the end post a body and pass the reply to
 * parseChannelSyncPage or parseConversationSync; both lead to parseSyncMessage, which has
 * normalizeSyncContent flatten the payload. Numbers go through readSyncInt, where anything
 * unreadable becomes 0, and the checks on sequence and channel type then treat 0 as missing. A bad
 * list element is skipped without failing the rest, and an error during a request is logged and
 * turned into an empty outcome.
 */
#include "app/messaging/im_sync_adapters.h"

#include "app/backend/app_errors.h"
#include "app/messaging/trimmed_text.h"

#include <QDebug>

namespace kestrin::messaging {

using backend::jsonAt;

// Takes a number or its text, so 42 and " 42 " both give 42. Null, booleans, objects and
// unreadable text give 0, so a caller cannot tell a missing field from a real 0.
qint64 readSyncInt(const Json &value)
{
    if (value.is_number())
        return backend::readIntValue(value).value_or(0);
    if (value.is_string())
        return backend::parseIntegerLiteral(QString::fromStdString(value.get<std::string>()).trimmed()).value_or(0);
    return 0;
}

// A value outside the int range becomes 0 instead of being cut down: 4294967297 would otherwise
// wrap to 1 and pass for a valid channel type.
int readSyncInt32(const Json &value)
{
    return backend::intIfFits(readSyncInt(value)).value_or(0);
}

// Brings milliseconds down to seconds: 1700000000000 becomes 1700000000, while 1700000000 is below
// the limit and stays as it is.
qint64 toSyncTimestamp(const Json &value)
{
    const qint64 raw = readSyncInt(value);
    return raw > 1000000000000LL ? raw / 1000 : raw;
}

// Builds one flat object from two shapes of contentObject: a wrapper with its own "type" and
// "content", or the content itself. For a message of type 2,
// {"type":2,"x":1,"content":{"url":"u"}} becomes {"x":1,"url":"u","type":2}.
Json normalizeSyncContent(const Json &message)
{
    const qint64 type = readSyncInt(jsonAt(message, "type"));
    const Json &contentObject = jsonAt(message, "contentObject");
    const Json inner = backend::asStringKeyedMap(contentObject);
    Json result = Json::object();
    Json contentValue;
    // A "content" key alone does not prove a wrapper, since plain content may have one too; the
    // inner type must also equal the message's.
    if (inner.contains("content") && readSyncInt(jsonAt(inner, "type")) == type) {
        for (auto it = inner.begin(); it != inner.end(); ++it)
            if (it.key() != "type" && it.key() != "content")
                result[it.key()] = it.value();
        // Copied after the wrapper's own fields, so on a shared key the nested value wins.
        const Json nested = backend::asStringKeyedMap(jsonAt(inner, "content"));
        for (auto it = nested.begin(); it != nested.end(); ++it)
            result[it.key()] = it.value();
        contentValue = jsonAt(inner, "content");
    } else {
        result = inner;
        contentValue = contentObject;
    }
    // The first non-blank text wins: the message's "text", then the content if it is a string,
    // then "text" and "content" of the flattened object. "content" is written even when empty,
    // "text" only when there is some.
    if (type == 1) {
        QString text = trimmedText(jsonAt(message, "text"));
        if (text.isEmpty() && contentValue.is_string())
            text = trimmedText(contentValue);
        if (text.isEmpty())
            text = trimmedText(jsonAt(result, "text"));
        if (text.isEmpty())
            text = trimmedText(jsonAt(result, "content"));
        result["content"] = text.toStdString();
        if (!text.isEmpty())
            result["text"] = text.toStdString();
    } else {
        // A textual type such as "image/png" is kept as "mimeType" here, because the numeric type
        // overwrites "type" below. An existing "mimeType" is left alone.
        const Json &resultType = jsonAt(result, "type");
        if (resultType.is_string() && !trimmedText(resultType).isEmpty() && !result.contains("mimeType"))
            result["mimeType"] = trimmedText(resultType).toStdString();
        if (contentObject.is_string() && !trimmedText(contentObject).isEmpty() && !result.contains("content"))
            result["content"] = trimmedText(contentObject).toStdString();
    }
    result["type"] = type == 0 ? 1 : type;
    return result;
}

std::optional<im::SyncMessage> parseSyncMessage(const Json &message, const QString &defaultChannelId,
                                                int defaultChannelType)
{
    im::SyncMessage out;
    out.messageSeq = readSyncInt(jsonAt(message, "messageSeq"));
    out.messageId = trimmedText(jsonAt(message, "messageIdStr"));
    if (out.messageId.isEmpty())
        out.messageId = trimmedText(jsonAt(message, "messageId"));
    out.channelId = trimmedText(jsonAt(message, "channelId"));
    if (out.channelId.isEmpty())
        out.channelId = defaultChannelId;
    const int channelType = readSyncInt32(jsonAt(message, "channelType"));
    out.channelType = channelType > 0 ? channelType : defaultChannelType;
    // Tested after the defaults are filled in, so a message without its own channel passes if the
    // caller supplied one. The sequence has no default: 0 or unreadable drops the message.
    if (out.messageSeq <= 0 || out.channelId.isEmpty() || out.channelType <= 0)
        return std::nullopt;
    // Without a client number one is built from the server's fields, such as "server-9001", or
    // "server-2-g1-57" when the message id is missing too. The same fields give the same value on
    // every sync.
    out.clientMsgNo = trimmedText(jsonAt(message, "clientMsgNo"));
    if (out.clientMsgNo.isEmpty())
        out.clientMsgNo = !out.messageId.isEmpty()
                              ? QStringLiteral("server-") + out.messageId
                              : QStringLiteral("server-%1-%2-%3").arg(out.channelType).arg(out.channelId).arg(out.messageSeq);
    out.fromUid = trimmedText(jsonAt(message, "fromUid"));
    if (out.fromUid.isEmpty())
        out.fromUid = trimmedText(jsonAt(message, "fromUID"));
    out.timestamp = toSyncTimestamp(jsonAt(message, "timestamp"));
    out.setting = readSyncInt32(jsonAt(message, "setting"));
    // Takes the whole message, because the type and possibly the text sit beside contentObject.
    out.payload = normalizeSyncContent(message);
    return out;
}

namespace {

// Returns a reference, so the empty list is static and outlives the call. The value passed in must
// itself outlive the caller's loop.
const Json &listOrEmpty(const Json &value)
{
    static const Json empty = Json::array();
    return value.is_array() ? value : empty;
}

}  // namespace

im::ChannelSyncPage parseChannelSyncPage(const Json &response, const QString &channelId, int channelType)
{
    const Json data = backend::asStringKeyedMap(jsonAt(response, "data"));
    const Json pageInfo = backend::asStringKeyedMap(jsonAt(data, "pageInfo"));
    im::ChannelSyncPage page;
    // Read from the server's page info, not from the messages kept: a page can be empty after
    // skipping and still report more.
    page.more = readSyncInt(jsonAt(pageInfo, "more"));
    for (const Json &element : listOrEmpty(jsonAt(data, "messages")))
        if (auto message = parseSyncMessage(backend::asStringKeyedMap(element), channelId, channelType))
            page.messages.append(*message);
    return page;
}

std::optional<im::SyncConversation> parseSyncConversation(const Json &conversation)
{
    im::SyncConversation out;
    out.channelId = trimmedText(jsonAt(conversation, "channelId"));
    out.channelType = readSyncInt32(jsonAt(conversation, "channelType"));
    // Checked before the recents, which take this channel id and type as their defaults.
    if (out.channelId.isEmpty() || out.channelType < 1)
        return std::nullopt;
    for (const Json &element : listOrEmpty(jsonAt(conversation, "recents")))
        if (auto message = parseSyncMessage(backend::asStringKeyedMap(element), out.channelId, out.channelType))
            out.recents.append(*message);
    out.lastMsgSeq = readSyncInt(jsonAt(conversation, "lastMsgSeq"));
    out.timestamp = toSyncTimestamp(jsonAt(conversation, "timestamp"));
    out.unread = readSyncInt(jsonAt(conversation, "unread"));
    out.version = readSyncInt(jsonAt(conversation, "version"));
    out.lastClientMsgNo = trimmedText(jsonAt(conversation, "lastClientMsgNo"));
    // The recents keep the server's order, so this is the first one that parsed.
    if (out.lastClientMsgNo.isEmpty() && !out.recents.isEmpty())
        out.lastClientMsgNo = out.recents.first().clientMsgNo;
    return out;
}

im::ConversationSyncResult parseConversationSync(const Json &response)
{
    const Json data = backend::asStringKeyedMap(jsonAt(response, "data"));
    im::ConversationSyncResult result;
    for (const Json &element : listOrEmpty(jsonAt(data, "conversations")))
        if (auto conversation = parseSyncConversation(backend::asStringKeyedMap(element)))
            result.conversations.append(*conversation);
    return result;
}

// None means no client or a failed request; a page without messages means the server answered and
// had nothing usable.
QCoro::Task<std::optional<im::ChannelSyncPage>> syncChannelFromServer(backend::ApiClientPtr client, QString channelId,
                                                                      int channelType, qint64 startSeq, qint64 endSeq,
                                                                      int limit, int direction)
{
    if (!client)
        co_return std::nullopt;
    try {
        Json body = Json::object();
        body["channelId"] = channelId.toStdString();
        body["channelType"] = channelType;
        body["startSeq"] = startSeq;
        body["endSeq"] = endSeq;
        body["limit"] = limit;
        body["direction"] = direction;
        const Json response = co_await backend::postRead(*client, QStringLiteral("/im/messages/sync"), {}, body);
        co_return parseChannelSyncPage(response, channelId, channelType);
    } catch (...) {
        // The error text is made inside the handler, where std::current_exception() still refers
        // to the caught error.
        qDebug().noquote() << QStringLiteral("persistent channel sync failed: channel=") + channelId +
                                  QStringLiteral(" type=") + QString::number(channelType) + QStringLiteral(" error=") +
                                  backend::errorTextForm(std::current_exception());
        co_return std::nullopt;
    }
}

// A missing client, a blank uid and a failure all give the same empty result as a reply without
// conversations; only the log tells a failure apart. The uid is just tested, not sent.
QCoro::Task<im::ConversationSyncResult> syncConversationsFromServer(backend::ApiClientPtr client, QString uid,
                                                                    QString lastMsgSeqs, qint64 version)
{
    if (!client || uid.isEmpty())
        co_return im::ConversationSyncResult{};
    try {
        Json body = Json::object();
        body["version"] = version;
        body["lastMsgSeqs"] = lastMsgSeqs.toStdString();
        body["msgCount"] = 10;
        const Json response = co_await backend::postRead(*client, QStringLiteral("/im/conversations/sync"), {}, body);
        im::ConversationSyncResult result = parseConversationSync(response);
        qDebug().noquote() << QStringLiteral("persistent conversation sync: version=") + QString::number(version) +
                                  QStringLiteral(" lastMsgSeqs=") + (lastMsgSeqs.isEmpty() ? QStringLiteral("-") : lastMsgSeqs) +
                                  QStringLiteral(" conversations=") + QString::number(result.conversations.size());
        co_return result;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("persistent conversation sync failed: ") +
                                  backend::errorTextForm(std::current_exception());
        co_return im::ConversationSyncResult{};
    }
}

}  // namespace kestrin::messaging
