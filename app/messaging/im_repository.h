#pragma once
// The messaging REST client of one signed-in session: its API client and the user's id. This is
// the part the conversation history needs (message pages, read marks, recalls and the message
// readers); the message centre adds its own operations.

#include "app/backend/api_client.h"
#include "app/messaging/centre_records.h"
#include "app/messaging/chat_message.h"
#include "app/messaging/im_event.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

namespace kestrin::backend {
struct ServerConnection;
struct SignedInUser;
}  // namespace kestrin::backend

namespace kestrin::messaging {

struct MessagePage {
    QList<ChatMessage> messages;
    bool more = false;  // older or newer pages exist in the direction asked
    std::optional<qint64> minSeq;
    std::optional<qint64> maxSeq;
};

class ImRepository {
public:
    ImRepository(backend::ApiClientPtr apiClient, QString currentUserId);

    backend::ApiClient &apiClient() const { return *m_apiClient; }
    const QString &currentUserId() const { return m_currentUserId; }

    // None for a blank URL and for absolute addresses other than http(s) and inline data:image/…
    // (content from other users must never point the client at local files); addresses on the
    // API's own host as they are; other http(s) addresses through "file/download/access?url=…";
    // relative ones against the API base.
    std::optional<QString> resolveImMediaUrl(const QString &url) const;
    // None when the value has no channel id.
    std::optional<ChatMessage> parseChatMessage(const backend::Json &value) const;
    ChatMessage chatMessageFromImMessage(const WuKongImMessage &message) const;

    QCoro::Task<MessagePage> syncChannelMessages(QString channelId, int channelType, int direction, int limit,
                                                 qint64 startSeq);
    // Nothing is sent for a sequence of 0 or less. Its outcome is told to nobody once its page went.
    QCoro::Task<void> markConversationRead(QString channelId, int channelType, qint64 messageSeq);
    // Checks the channel id, then the type, then the sequence before any request.
    QCoro::Task<void> recallChatMessage(QString channelId, int channelType, qint64 messageSeq,
                                        const QObject *owner = nullptr);

    // The seven calls of the message centre's snapshot, each the raw reply. They all start when
    // called, so calling them one after another runs them at the same time.
    QCoro::Task<backend::Json> fetchConversationSummaries();
    QCoro::Task<backend::Json> fetchSystemNotices();
    QCoro::Task<backend::Json> fetchNoticeUnreadCount();
    QCoro::Task<backend::Json> fetchOrgMembers();
    QCoro::Task<backend::Json> fetchFriends();
    QCoro::Task<backend::Json> fetchIncomingFriendRequests();
    QCoro::Task<backend::Json> fetchOutgoingFriendRequests();
    // Runs the seven calls at once, waits for all and fails with the first error; parsing runs
    // off the UI thread.
    QCoro::Task<MessageCentreSnapshot> loadMessageCentreSnapshot(std::optional<QString> currentOrgName);

    // Every change goes through the client's change ledger under a key of messaging_changes.h;
    // owner is the page waiting for its outcome (the window is told when it has gone).
    // Friends and friend requests. Ids are written in decimal; calls without a body send none.
    QCoro::Task<void> acceptFriendRequest(qint64 id, const QObject *owner = nullptr);
    QCoro::Task<void> rejectFriendRequest(qint64 id, const QObject *owner = nullptr);
    QCoro::Task<void> withdrawFriendRequest(qint64 id, const QObject *owner = nullptr);
    // {"toUserId":…,"remark":…}; the remark is left out when blank.
    QCoro::Task<void> sendFriendRequest(QString remark, qint64 toUserId, const QObject *owner = nullptr);
    // None without a request for a blank phone, and for an empty answer.
    QCoro::Task<std::optional<FriendSearchResult>> searchUserByPhone(QString phone);
    // {"toUserId":…,"scopeType":…}
    QCoro::Task<void> openDirectConversation(QString scopeType, qint64 toUserId, const QObject *owner = nullptr);
    QCoro::Task<void> deleteFriend(qint64 userId, const QObject *owner = nullptr);
    QCoro::Task<std::optional<ImUserProfile>> fetchImUserProfile(qint64 userId);

    // The conversation list's row actions. The channel id is one path segment (percent-encoded); an
    // id that is blank or only dots fails before any request.
    QCoro::Task<void> postConversationPinned(QString channelId, int channelType, bool pinned, const QObject *owner = nullptr);
    QCoro::Task<void> deleteImConversation(QString channelId, int channelType, const QObject *owner = nullptr);

    // One notice in full; none when "data" is not a notice.
    QCoro::Task<std::optional<SystemNotice>> fetchSystemNotice(qint64 id);
    // Its outcome is told to nobody once its page went.
    QCoro::Task<void> markSystemNoticeRead(qint64 id);

private:
    // Every request copies this pointer and holds the client for its whole run: the repository may go first.
    backend::ApiClientPtr m_apiClient;
    QString m_currentUserId;
};

// None when the base URL or the token is blank. A repository of the signed-in space is given the
// space's change ledger (SessionStore::changes()), so its changes are held above every page.
std::shared_ptr<ImRepository> createImRepository(const backend::ServerConnection &connection,
                                                 const backend::SignedInUser &user,
                                                 std::shared_ptr<backend::ChangeLedger> changes = nullptr);

}  // namespace kestrin::messaging
