#pragma once
// Searching the whole server-side history of one chat: the request, the reading of its hits and
// the plain-text snippet each hit shows.

#include "app/backend/json_readers.h"
#include "app/messaging/chat_message.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace kestrin::messaging {

class ImRepository;

inline constexpr int kChatSearchPageSize = 20;

struct ChatSearchHit {
    ChatMessage message;
    QString snippet;

    bool operator==(const ChatSearchHit &) const = default;
};

struct ChatSearchPage {
    qint64 total = 0;
    qint64 currentPage = 1;
    QList<ChatSearchHit> hits;
};

// An empty keyword (after trimming) answers {0, page 1, no hits} without a request; failures leave
// as ApiException. Hits keep the server's order.
QCoro::Task<ChatSearchPage> searchChatHistory(std::shared_ptr<ImRepository> repository, QString channelId,
                                              int channelType, QString keyword, qint64 page);

// None when the hit's message cannot be read (no channel id).
std::optional<ChatSearchHit> parseChatSearchHit(const ImRepository &repository, const backend::Json &object);

// Tags and "&nbsp;" out, white space collapsed; none when nothing is left.
std::optional<QString> cleanSearchSnippet(const QString &text);

}  // namespace kestrin::messaging
