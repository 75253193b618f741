#pragma once
// The AI assistant's records as the conversation service sends them: conversations, messages, the
// structured reply with its cards and actions, and what a question sends. Pure readers and writers.

#include "app/backend/json_readers.h"

#include <QList>
#include <QString>

#include <optional>

namespace kestrin::assistant {

using backend::Json;

inline const QString kAiSceneCode = QStringLiteral("OA_TOP_ASSISTANT");
inline constexpr int kAiMessagePageSize = 20;

struct AiConversation {
    qint64 id = 0;
    QString title;
    std::optional<QString> lastMessageAt;
    std::optional<QString> lastMessagePreview;
    std::optional<qint64> messageCount;

    bool operator==(const AiConversation &) const = default;
    AiConversation withTitle(const QString &newTitle) const
    {
        AiConversation copy = *this;
        copy.title = newTitle;
        return copy;
    }
};

struct AiMessage {
    qint64 id = 0;  // negative: added by the client before the service knows it
    qint64 conversationId = 0;
    QString role;
    std::optional<QString> content;
    std::optional<QString> contentJson;
    std::optional<QString> errorText;
    std::optional<QString> clientMsgNo;
    std::optional<QString> createTime;

    bool operator==(const AiMessage &) const = default;
    AiMessage withContentAndError(const std::optional<QString> &newContent, const std::optional<QString> &newError) const
    {
        AiMessage copy = *this;
        copy.content = newContent;
        copy.errorText = newError;
        return copy;
    }
};

bool isUserAiMessage(const AiMessage &message);
// The exchange number a message carries (its client message number, trimmed; empty without one).
QString aiExchangeOf(const AiMessage &message);
// The list with a conversation just made at its front, and without an older entry of it.
QList<AiConversation> withAiConversationFirst(const AiConversation &first, const QList<AiConversation> &list);

struct AiMessagePage {
    int total = 0;
    int page = 1;
    int pageSize = kAiMessagePageSize;
    QList<AiMessage> messages;
};

struct AiCardBlock {
    QString type;
    std::optional<QString> title;
    std::optional<QString> subtitle;
    std::optional<QString> status;
    QList<Json> items;
    std::optional<Json> meta;

    bool operator==(const AiCardBlock &) const = default;
};

struct AiCardAction {
    QString id;
    QString type;
    QString label;
    std::optional<QString> style;
    std::optional<Json> payload;

    bool operator==(const AiCardAction &) const = default;
};

struct AiReplyContent {
    std::optional<qint64> messageId;
    std::optional<QString> role;
    std::optional<QString> status;
    std::optional<QString> kind;
    std::optional<QString> summaryText;
    std::optional<bool> showSummaryText;
    QList<AiCardBlock> blocks;
    QList<AiCardAction> actions;
    std::optional<Json> serverState;

    bool operator==(const AiReplyContent &) const = default;
};

struct AiUiAction {
    QString actionType;
    QString actionId;
    std::optional<qint64> targetMessageId;
    Json payload = Json::object();
};

struct AiSendRequest {
    std::optional<qint64> conversationId;
    QString inputType = QStringLiteral("CHAT_TEXT");
    std::optional<QString> message;
    std::optional<QString> displayMessage;
    std::optional<AiUiAction> uiAction;
    std::optional<QString> clientMsgNo;
};

std::optional<AiConversation> parseAiConversation(const Json &value);
QList<AiConversation> parseAiConversationList(const Json &data);
std::optional<AiMessage> parseAiMessage(const Json &value);
QString normalizeAiRole(const Json &value);
bool isAiErrorValue(const Json &value);
// The structured reply of server cards, as JSON text with its keys in the service's order.
QString parseAiContent(const Json &cards, qint64 messageId, const QString &role, qint64 conversationId,
                       const std::optional<QString> &replyText);
std::optional<AiReplyContent> parseAiReplyContent(const Json &value);
std::optional<AiCardBlock> parseAiCardBlock(const Json &value);
std::optional<AiCardAction> parseAiCardAction(const Json &value);
std::optional<AiReplyContent> aiReplyContentOf(const AiMessage &message);

Json aiReplyContentJson(const AiReplyContent &content);
Json aiCardBlockJson(const AiCardBlock &block);
Json aiCardActionJson(const AiCardAction &action);
QString compactJsonText(const Json &value);

// The page of 20 counted from the newest (page 1), read out of the whole message list.
AiMessagePage pageAiMessages(const Json &data, int page);

}  // namespace kestrin::assistant
