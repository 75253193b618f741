/*
 * Converts loosely shaped JSON into conversation and message records, and card replies to and from
 * JSON text. parseAiMessage folds raw cards into one reply text through parseAiContent;
 * aiReplyContentOf later decodes that text with parseAiReplyContent, so the keys written and read
 * must stay in step. The aiCardBlockJson, aiCardActionJson and aiReplyContentJson writers use the
 * same keys. Entries lacking a required field are dropped one by one, without failing the whole
 * list.
 */
#include "app/assistant/ai_records.h"

#include <algorithm>

namespace kestrin::assistant {

using backend::jsonAt;
using backend::readIntValue;
using backend::textOrNull;

namespace {

// The fallback key is tried whenever the first yields no integer, so an unreadable value there
// counts like an absent one.
std::optional<qint64> firstInt(const Json &map, std::string_view key, std::string_view fallbackKey)
{
    if (const auto value = readIntValue(jsonAt(map, key)))
        return value;
    return readIntValue(jsonAt(map, fallbackKey));
}

// Same rule as firstInt, for text.
std::optional<QString> firstText(const Json &map, std::string_view key, std::string_view fallbackKey)
{
    if (const auto value = textOrNull(jsonAt(map, key)))
        return value;
    return textOrNull(jsonAt(map, fallbackKey));
}

// A map or a role value's "code" as an integer; none when the value carries no code.
std::optional<qint64> codeOf(const Json &value)
{
    if (value.is_object())
        return readIntValue(jsonAt(value, "code"));
    return readIntValue(value);
}

// A value without text becomes an empty string, which matches none of the names it is compared
// with.
QString upperText(const Json &value) { return textOrNull(value).value_or(QString()).toUpper(); }

bool isNonEmptyMap(const Json &value) { return value.is_object() && !value.empty(); }

// Blank text leaves the key out altogether. The trim is only for the test: the text is written
// with its outer spaces intact.
void putText(Json &map, const char *key, const std::optional<QString> &text)
{
    if (text && !text->trimmed().isEmpty())
        map[key] = backend::toJsonString(*text);
}

}  // namespace

// Tolerates case and outer spaces, so a role that did not pass through normalizeAiRole is still
// recognised.
bool isUserAiMessage(const AiMessage &message) { return message.role.trimmed().toUpper() == QLatin1String("USER"); }

// Empty when the message carries no client number, so callers must not treat two empty results as
// the same exchange.
QString aiExchangeOf(const AiMessage &message) { return message.clientMsgNo.value_or(QString()).trimmed(); }

// Puts the given record in front and drops list entries with its id, so it replaces an older copy
// instead of appearing twice. Putting 7 before [3, 7, 9] gives [7, 3, 9]; the others keep their
// order.
QList<AiConversation> withAiConversationFirst(const AiConversation &first, const QList<AiConversation> &list)
{
    QList<AiConversation> result{first};
    for (const AiConversation &conversation : list)
        if (conversation.id != first.id)
            result.append(conversation);
    return result;
}

// Only a positive id is required; the other fields may be absent. A missing title becomes 新会话,
// which the display code treats as generic and replaces with the preview.
std::optional<AiConversation> parseAiConversation(const Json &value)
{
    const Json map = backend::asStringKeyedMap(value);
    const auto id = firstInt(map, "id", "sessionId");
    if (!id || *id <= 0)
        return std::nullopt;
    AiConversation conversation;
    conversation.id = *id;
    conversation.title = textOrNull(jsonAt(map, "title")).value_or(QStringLiteral("新会话"));
    conversation.lastMessageAt = textOrNull(jsonAt(map, "lastMessageAt"));
    conversation.lastMessagePreview = firstText(map, "lastMessagePreview", "lastMessage");
    conversation.messageCount = readIntValue(jsonAt(map, "messageCount"));
    return conversation;
}

// Anything but an array gives an empty list, and entries without a usable id are skipped.
QList<AiConversation> parseAiConversationList(const Json &data)
{
    QList<AiConversation> conversations;
    if (!data.is_array())
        return conversations;
    for (const Json &entry : data)
        if (auto conversation = parseAiConversation(entry))
            conversations.append(std::move(*conversation));
    return conversations;
}

// A numeric code takes precedence over a name. Codes other than 0, 2 and 3, and unknown names,
// fall to ASSISTANT, so the result is one of four fixed words that isUserAiMessage can rely on.
QString normalizeAiRole(const Json &value)
{
    if (const auto code = codeOf(value)) {
        switch (*code) {
        case 0: return QStringLiteral("USER");
        case 2: return QStringLiteral("SYSTEM");
        case 3: return QStringLiteral("TOOL");
        default: return QStringLiteral("ASSISTANT");
        }
    }
    const QString text = upperText(value);
    if (text == QLatin1String("USER") || text == QStringLiteral("用户"))
        return QStringLiteral("USER");
    if (text == QLatin1String("SYSTEM") || text == QStringLiteral("系统"))
        return QStringLiteral("SYSTEM");
    if (text == QLatin1String("TOOL") || text == QStringLiteral("工具"))
        return QStringLiteral("TOOL");
    return QStringLiteral("ASSISTANT");
}

// Once a code is read it settles the answer, and the name is not consulted. The 3 here belongs to
// the content types; in normalizeAiRole the same number means TOOL.
bool isAiErrorValue(const Json &value)
{
    if (const auto code = codeOf(value))
        return *code == 3;
    const QString text = upperText(value);
    return text == QLatin1String("ERROR") || text == QStringLiteral("错误");
}

// Both ids must be readable, otherwise the message is rejected. Content and role are filled in
// before the cards are handled, because parseAiContent copies them into the reply text.
std::optional<AiMessage> parseAiMessage(const Json &value)
{
    const Json map = backend::asStringKeyedMap(value);
    const auto id = firstInt(map, "id", "messageId");
    const auto conversationId = firstInt(map, "conversationId", "sessionId");
    if (!id || !conversationId)
        return std::nullopt;
    AiMessage message;
    message.id = *id;
    message.conversationId = *conversationId;
    message.content = firstText(map, "content", "contentText");
    message.role = normalizeAiRole(jsonAt(map, "role"));
    const Json &cards = jsonAt(map, "cards");
    // Non-empty cards take precedence; the ready-made contentJson is used only when there are
    // none.
    if (cards.is_array() && !cards.empty())
        message.contentJson = parseAiContent(cards, *id, message.role, *conversationId, message.content);
    else
        message.contentJson = textOrNull(jsonAt(map, "contentJson"));
    // For error content the same text stands in both content and errorText.
    if (isAiErrorValue(jsonAt(map, "contentType")))
        message.errorText = message.content;
    message.clientMsgNo = textOrNull(jsonAt(map, "clientMsgNo"));
    message.createTime = textOrNull(jsonAt(map, "createTime"));
    return message;
}

// Rewrites raw cards into the shape parseAiReplyContent reads: cardType becomes type, content
// becomes subtitle, data.items becomes items, and data as a whole becomes meta. Status and kind
// are fixed, and the conversation id is kept under serverState as sessionId.
QString parseAiContent(const Json &cards, qint64 messageId, const QString &role, qint64 conversationId,
                       const std::optional<QString> &replyText)
{
    Json content = Json::object();
    content["messageId"] = messageId;
    content["role"] = backend::toJsonString(role);
    content["status"] = "COMPLETED";
    content["kind"] = "AI_REPLY";
    if (replyText && !replyText->trimmed().isEmpty())
        content["summaryText"] = backend::toJsonString(replyText->trimmed());
    Json blocks = Json::array();
    Json actions = Json::array();
    // Substituting an empty array keeps the loop from walking the values of an object or treating
    // a lone scalar as one card. The other loops over JSON lists here do the same.
    for (const Json &card : cards.is_array() ? cards : Json::array()) {
        if (!isNonEmptyMap(card))
            continue;
        const Json &dataValue = jsonAt(card, "data");
        const Json data = dataValue.is_object() ? dataValue : Json::object();
        Json block = Json::object();
        // The CARD default matters on the way back: parseAiCardBlock discards a block without a
        // type.
        block["type"] = backend::toJsonString(textOrNull(jsonAt(card, "cardType")).value_or(QStringLiteral("CARD")));
        putText(block, "title", textOrNull(jsonAt(card, "title")));
        putText(block, "subtitle", textOrNull(jsonAt(card, "content")));
        const Json &items = jsonAt(data, "items");
        if (items.is_array() && !items.empty())
            block["items"] = items;
        if (!data.empty())
            block["meta"] = data;
        blocks.push_back(std::move(block));
        const Json &cardActions = jsonAt(card, "actions");
        // Actions of all cards go into a single list at the top of the reply, so the result no
        // longer records which card an action came from.
        for (const Json &entry : cardActions.is_array() ? cardActions : Json::array()) {
            const Json action = backend::asStringKeyedMap(entry);
            const auto code = textOrNull(jsonAt(action, "actionCode"));
            const auto label = textOrNull(jsonAt(action, "label"));
            if (!code || !label)
                continue;
            Json written = Json::object();
            written["id"] = backend::toJsonString(*code);
            // The action code doubles as the type when none is given, because parseAiCardAction
            // needs id, type and label all present.
            written["type"] = backend::toJsonString(textOrNull(jsonAt(action, "type")).value_or(*code));
            written["label"] = backend::toJsonString(*label);
            if (isNonEmptyMap(jsonAt(action, "payload")))
                written["payload"] = jsonAt(action, "payload");
            actions.push_back(std::move(written));
        }
    }
    if (!blocks.empty())
        content["blocks"] = std::move(blocks);
    if (!actions.empty())
        content["actions"] = std::move(actions);
    content["serverState"] = Json{{"sessionId", conversationId}};
    return compactJsonText(content);
}

// Type is the only required field. Items that are not objects are dropped here, and a meta that is
// not an object leaves the field unset.
std::optional<AiCardBlock> parseAiCardBlock(const Json &value)
{
    if (!isNonEmptyMap(value))
        return std::nullopt;
    const auto type = textOrNull(jsonAt(value, "type"));
    if (!type)
        return std::nullopt;
    AiCardBlock block;
    block.type = *type;
    block.title = textOrNull(jsonAt(value, "title"));
    block.subtitle = textOrNull(jsonAt(value, "subtitle"));
    block.status = textOrNull(jsonAt(value, "status"));
    const Json &items = jsonAt(value, "items");
    for (const Json &item : items.is_array() ? items : Json::array())
        if (item.is_object())
            block.items.append(item);
    if (jsonAt(value, "meta").is_object())
        block.meta = jsonAt(value, "meta");
    return block;
}

// An action missing its id, type or label is refused. Style and payload are optional.
std::optional<AiCardAction> parseAiCardAction(const Json &value)
{
    if (!isNonEmptyMap(value))
        return std::nullopt;
    const auto id = textOrNull(jsonAt(value, "id"));
    const auto type = textOrNull(jsonAt(value, "type"));
    const auto label = textOrNull(jsonAt(value, "label"));
    if (!id || !type || !label)
        return std::nullopt;
    // Positional initialisation: the values follow the field order of AiCardAction, so reordering
    // that struct means changing this line too.
    AiCardAction action{*id, *type, *label, textOrNull(jsonAt(value, "style")), std::nullopt};
    if (jsonAt(value, "payload").is_object())
        action.payload = jsonAt(value, "payload");
    return action;
}

// Rejects anything but a non-empty object, yet requires no particular key. Unusable blocks and
// actions are left out while the rest of the reply survives.
std::optional<AiReplyContent> parseAiReplyContent(const Json &value)
{
    if (!isNonEmptyMap(value))
        return std::nullopt;
    AiReplyContent content;
    content.messageId = readIntValue(jsonAt(value, "messageId"));
    content.role = textOrNull(jsonAt(value, "role"));
    content.status = textOrNull(jsonAt(value, "status"));
    content.kind = textOrNull(jsonAt(value, "kind"));
    content.summaryText = textOrNull(jsonAt(value, "summaryText"));
    // Accepts a boolean or the strings true, 1, false and 0 in any case. Other input, a JSON
    // number included, leaves the field unset, which stays distinct from false.
    const Json &show = jsonAt(value, "showSummaryText");
    if (show.is_boolean()) {
        content.showSummaryText = show.get<bool>();
    } else if (show.is_string()) {
        const QString text = backend::fromJsonString(show.get<std::string>()).trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            content.showSummaryText = true;
        else if (text == QLatin1String("false") || text == QLatin1String("0"))
            content.showSummaryText = false;
    }
    if (jsonAt(value, "serverState").is_object())
        content.serverState = jsonAt(value, "serverState");
    const Json &blocks = jsonAt(value, "blocks");
    for (const Json &entry : blocks.is_array() ? blocks : Json::array())
        if (auto block = parseAiCardBlock(entry))
            content.blocks.append(std::move(*block));
    const Json &actions = jsonAt(value, "actions");
    for (const Json &entry : actions.is_array() ? actions : Json::array())
        if (auto action = parseAiCardAction(entry))
            content.actions.append(std::move(*action));
    return content;
}

// Decodes the stored text anew on each call, so hold on to the result when several fields are
// needed. Blank text, text that does not decode, and JSON that is not a non-empty object all give
// no reply.
std::optional<AiReplyContent> aiReplyContentOf(const AiMessage &message)
{
    const QString text = message.contentJson.value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const auto decoded = backend::decodeJsonText(text.toStdString());
    if (!decoded)
        return std::nullopt;
    return parseAiReplyContent(*decoded);
}

// Counterpart of parseAiCardBlock. Only type is written unconditionally; blank texts, an empty
// item list and an empty meta are omitted.
Json aiCardBlockJson(const AiCardBlock &block)
{
    Json json = Json::object();
    json["type"] = backend::toJsonString(block.type);
    putText(json, "title", block.title);
    putText(json, "subtitle", block.subtitle);
    putText(json, "status", block.status);
    if (!block.items.isEmpty()) {
        Json items = Json::array();
        for (const Json &item : block.items)
            items.push_back(item);
        json["items"] = std::move(items);
    }
    if (block.meta && !block.meta->empty())
        json["meta"] = *block.meta;
    return json;
}

// Writes the three fields parseAiCardAction insists on unconditionally, and style and payload only
// when they hold something.
Json aiCardActionJson(const AiCardAction &action)
{
    Json json = Json::object();
    json["id"] = backend::toJsonString(action.id);
    json["type"] = backend::toJsonString(action.type);
    json["label"] = backend::toJsonString(action.label);
    putText(json, "style", action.style);
    if (action.payload && !action.payload->empty())
        json["payload"] = *action.payload;
    return json;
}

// Counterpart of parseAiReplyContent, omitting empty parts in the same way as the block and action
// writers.
Json aiReplyContentJson(const AiReplyContent &content)
{
    Json json = Json::object();
    if (content.messageId)
        json["messageId"] = *content.messageId;
    putText(json, "role", content.role);
    putText(json, "status", content.status);
    putText(json, "kind", content.kind);
    putText(json, "summaryText", content.summaryText);
    // Tests whether a value is set, not whether it is true, so an explicit false is written as
    // well.
    if (content.showSummaryText)
        json["showSummaryText"] = *content.showSummaryText;
    if (!content.blocks.isEmpty()) {
        Json blocks = Json::array();
        for (const AiCardBlock &block : content.blocks)
            blocks.push_back(aiCardBlockJson(block));
        json["blocks"] = std::move(blocks);
    }
    if (!content.actions.isEmpty()) {
        Json actions = Json::array();
        for (const AiCardAction &action : content.actions)
            actions.push_back(aiCardActionJson(action));
        json["actions"] = std::move(actions);
    }
    if (content.serverState && !content.serverState->empty())
        json["serverState"] = *content.serverState;
    return json;
}

// An indent of -1 gives a single line, and non-ASCII characters stay unescaped. With the replace
// handler, invalid UTF-8 turns into the replacement character, where the default handler would
// throw.
QString compactJsonText(const Json &value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Pages backwards from the newest message: page 1 holds the highest ids, and each page runs in
// ascending order. The total counts the entries that parsed, not the raw array length.
AiMessagePage pageAiMessages(const Json &data, int page)
{
    QList<AiMessage> all;
    if (data.is_array())
        for (const Json &entry : data)
            if (auto message = parseAiMessage(entry))
                all.append(std::move(*message));
    // Slicing by position below depends on this order. The stable sort keeps messages with equal
    // ids in the order they arrived.
    std::stable_sort(all.begin(), all.end(), [](const AiMessage &a, const AiMessage &b) { return a.id < b.id; });
    AiMessagePage result;
    result.page = std::max(page, 1);
    result.total = int(all.size());
    // Were the page size 20 with 45 messages, page 1 would cover positions 25 to 45, page 3
    // positions 0 to 5, and page 4 would clamp both ends to 0 and come out empty. The 64-bit
    // arithmetic keeps a very large page number from overflowing.
    const qint64 end = std::clamp<qint64>(qint64(result.total) - qint64(result.page - 1) * kAiMessagePageSize, 0, result.total);
    const qint64 start = std::clamp<qint64>(end - kAiMessagePageSize, 0, end);
    result.messages = all.mid(start, end - start);
    return result;
}

}  // namespace kestrin::assistant
