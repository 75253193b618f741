// The message centre's snapshot calls of ImRepository.

#include "app/backend/background_task.h"
#include "app/backend/change_ledger.h"
#include "app/backend/when_all.h"
#include "app/messaging/im_repository.h"

namespace kestrin::messaging {

// This is a read sent as a POST, so it goes through postRead and needs no change key.
// syncConversationsFromServer posts to the same path with a body; this one sends none.
QCoro::Task<backend::Json> ImRepository::fetchConversationSummaries()
{
    // The member is read here, before the first suspension. After the co_await this coroutine uses
    // only its own frame, so it does not matter whether the repository still exists by then.
    const backend::ApiClientPtr client = m_apiClient;
    co_return co_await backend::postRead(*client, QStringLiteral("/im/conversations/sync"));
}

// Asks for the first page only, 20 entries. The unread count comes from its own call, so it need
// not match the number of unread notices on this page.
QCoro::Task<backend::Json> ImRepository::fetchSystemNotices()
{
    const backend::ApiClientPtr client = m_apiClient;
    co_return co_await backend::getJson(*client, QStringLiteral("/im/systemNotice/page"),
                                        {{QStringLiteral("pageNumber"), QStringLiteral("0")},
                                         {QStringLiteral("pageSize"), QStringLiteral("20")}});
}

QCoro::Task<backend::Json> ImRepository::fetchNoticeUnreadCount()
{
    const backend::ApiClientPtr client = m_apiClient;
    co_return co_await backend::getJson(*client, QStringLiteral("/im/systemNotice/unread-count"));
}

// One page of 200 is asked for and no further page follows, so members past the first 200 do not
// reach the snapshot.
QCoro::Task<backend::Json> ImRepository::fetchOrgMembers()
{
    const backend::ApiClientPtr client = m_apiClient;
    co_return co_await backend::getJson(*client, QStringLiteral("/userOrg/page"),
                                        {{QStringLiteral("pageNumber"), QStringLiteral("0")},
                                         {QStringLiteral("pageSize"), QStringLiteral("200")},
                                         {QStringLiteral("enable"), QStringLiteral("true")},
                                         {QStringLiteral("imEnabled"), QStringLiteral("true")}});
}

QCoro::Task<backend::Json> ImRepository::fetchFriends()
{
    const backend::ApiClientPtr client = m_apiClient;
    co_return co_await backend::getJson(*client, QStringLiteral("/im/friends"));
}

QCoro::Task<backend::Json> ImRepository::fetchIncomingFriendRequests()
{
    const backend::ApiClientPtr client = m_apiClient;
    co_return co_await backend::getJson(*client, QStringLiteral("/im/friends/requests/incoming"));
}

QCoro::Task<backend::Json> ImRepository::fetchOutgoingFriendRequests()
{
    const backend::ApiClientPtr client = m_apiClient;
    co_return co_await backend::getJson(*client, QStringLiteral("/im/friends/requests/outgoing"));
}

QCoro::Task<MessageCentreSnapshot> ImRepository::loadMessageCentreSnapshot(std::optional<QString> currentOrgName)
{
    const std::shared_ptr<backend::ChangeLedger> changes = m_apiClient->changes();
    // Taken before the first call starts. Taken later, it could also cover a change lost while the
    // calls were already running, and settle would then rely on replies that may be older than
    // that change.
    const quint64 begunAt = changes->readBegins();
    // The order of these pushes fixes the meaning of each index in replies, so a call added or
    // moved here must be matched where SnapshotReplies is filled.
    std::vector<QCoro::Task<backend::Json>> calls;
    calls.reserve(7);
    calls.push_back(fetchConversationSummaries());
    calls.push_back(fetchSystemNotices());
    calls.push_back(fetchNoticeUnreadCount());
    calls.push_back(fetchOrgMembers());
    calls.push_back(fetchFriends());
    calls.push_back(fetchIncomingFriendRequests());
    calls.push_back(fetchOutgoingFriendRequests());
    auto waiting = backend::whenAll(std::move(calls));
    // If a call fails, the exception leaves here, so no ledger entry is settled without all seven
    // replies.
    std::vector<backend::Json> replies = co_await std::move(waiting);
    // The snapshot shows every conversation, group, friend, request and notice as it now is: a
    // change of these whose answer was lost before it began shows in it, or never happened.
    for (const QStringView prefix : {u"group-new:", u"friend-request:", u"friend-request-to:", u"friend:", u"conversation:", u"conversation-read:",
                                     u"direct-scope:", u"notice-read:"})
        for (const backend::ChangeEntry &entry : changes->entriesWithPrefix(prefix))
            for (const QString &key : entry.keys)
                changes->settle(key, begunAt);
    // Filled by position, from replies[0] for the conversations to replies[6] for the outgoing
    // requests.
    SnapshotReplies raw{std::move(replies[0]), std::move(replies[1]), std::move(replies[2]), std::move(replies[3]),
                        std::move(replies[4]), std::move(replies[5]), std::move(replies[6])};
    // The lambda owns the replies and both strings, so the background work shares no data with
    // this object.
    auto parsing = backend::runInBackground(
        [raw = std::move(raw), userId = m_currentUserId, orgName = std::move(currentOrgName)] {
            return assembleMessageCentreSnapshot(raw, userId, orgName);
        });
    co_return co_await std::move(parsing);
}

}  // namespace kestrin::messaging
