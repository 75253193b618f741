// The friend, friend-request and notice calls of ImRepository.

#include "app/messaging/im_repository.h"

#include "app/backend/change_ledger.h"

namespace kestrin::messaging {

namespace {

// Ends without a slash: request 42 gives "/im/friends/requests/42". Accept and reject add their
// suffix to it, while withdraw sends a DELETE to the path itself.
QString friendRequestPath(qint64 id) { return QStringLiteral("/im/friends/requests/") + QString::number(id); }

// Accepting, rejecting and withdrawing one request share one key, so the ledger sees them as
// changes of the same thing; only the action text differs. loadMessageCentreSnapshot settles
// entries by the prefix "friend-request:", so the name has to change in both places.
backend::ChangeRequest friendRequestChange(qint64 id, const QString &action, const QObject *owner)
{
    return {{backend::changeKey(u"friend-request", QString::number(id))}, action, owner};
}

}  // namespace

QCoro::Task<void> ImRepository::acceptFriendRequest(qint64 id, const QObject *owner)
{
    const backend::ApiClientPtr client = m_apiClient;
    co_await backend::postChange(*client, friendRequestChange(id, QStringLiteral("同意好友申请"), owner),
                                 friendRequestPath(id) + QStringLiteral("/accept"));
}

QCoro::Task<void> ImRepository::rejectFriendRequest(qint64 id, const QObject *owner)
{
    const backend::ApiClientPtr client = m_apiClient;
    co_await backend::postChange(*client, friendRequestChange(id, QStringLiteral("拒绝好友申请"), owner),
                                 friendRequestPath(id) + QStringLiteral("/reject"));
}

QCoro::Task<void> ImRepository::withdrawFriendRequest(qint64 id, const QObject *owner)
{
    const backend::ApiClientPtr client = m_apiClient;
    co_await backend::deleteChange(*client, friendRequestChange(id, QStringLiteral("撤回好友申请"), owner), friendRequestPath(id));
}

// The request has no id yet, so its key is built from the recipient. Two requests to the same user
// therefore share a key, whatever their remarks, and stay apart from the keys made by
// friendRequestChange.
QCoro::Task<void> ImRepository::sendFriendRequest(QString remark, qint64 toUserId, const QObject *owner)
{
    const backend::ApiClientPtr client = m_apiClient;
    backend::Json body = backend::Json::object();
    body["toUserId"] = toUserId;
    // Outer spaces are dropped before the test: "  hi " is sent as "hi", and a remark of spaces
    // alone leaves the field out of the body.
    const QString trimmed = remark.trimmed();
    if (!trimmed.isEmpty())
        body["remark"] = trimmed.toStdString();
    backend::ChangeRequest change{{backend::changeKey(u"friend-request-to", QString::number(toUserId))},
                                  QStringLiteral("发送好友申请"), owner};
    co_await backend::postChange(*client, std::move(change), QStringLiteral("/im/friends/requests"), {}, body);
}

QCoro::Task<std::optional<FriendSearchResult>> ImRepository::searchUserByPhone(QString phone)
{
    const backend::ApiClientPtr client = m_apiClient;
    // The trimmed number is both tested and sent, so spaces around a pasted number do not reach
    // the search.
    const QString trimmed = phone.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    const backend::Json reply =
        co_await backend::getJson(*client, QStringLiteral("/im/friends/search"), {{QStringLiteral("phone"), trimmed}});
    co_return parseFriendSearchResult(backend::jsonAt(reply, "data"));
}

// The scope is part of the key: scopes "a" and "b" for user 42 give "a/42" and "b/42", two
// separate changes. The scope is sent exactly as given, neither trimmed nor checked.
QCoro::Task<void> ImRepository::openDirectConversation(QString scopeType, qint64 toUserId, const QObject *owner)
{
    const backend::ApiClientPtr client = m_apiClient;
    backend::Json body = backend::Json::object();
    body["toUserId"] = toUserId;
    body["scopeType"] = scopeType.toStdString();
    backend::ChangeRequest change{{backend::changeKey(u"direct-scope", scopeType + QLatin1Char('/') + QString::number(toUserId))},
                                  QStringLiteral("发起会话"), owner};
    co_await backend::postChange(*client, std::move(change), QStringLiteral("/im/conversations/direct-scope"), {}, body);
}

// Both the key and the path use the friend's user id, not the id of the request that once led to
// the friendship.
QCoro::Task<void> ImRepository::deleteFriend(qint64 userId, const QObject *owner)
{
    const backend::ApiClientPtr client = m_apiClient;
    backend::ChangeRequest change{{backend::changeKey(u"friend", QString::number(userId))}, QStringLiteral("删除好友"), owner};
    co_await backend::deleteChange(*client, std::move(change), QStringLiteral("/im/friends/") + QString::number(userId));
}

// The id asked for is handed to the parser together with the reply's "data".
QCoro::Task<std::optional<ImUserProfile>> ImRepository::fetchImUserProfile(qint64 userId)
{
    const backend::ApiClientPtr client = m_apiClient;
    const backend::Json reply = co_await backend::getJson(
        *client, QStringLiteral("/im/users/") + QString::number(userId) + QStringLiteral("/profile"));
    co_return parseImUserProfile(backend::jsonAt(reply, "data"), userId);
}

QCoro::Task<std::optional<SystemNotice>> ImRepository::fetchSystemNotice(qint64 id)
{
    const backend::ApiClientPtr client = m_apiClient;
    const backend::Json reply =
        co_await backend::getJson(*client, QStringLiteral("/im/systemNotice/") + QString::number(id));
    // This reference may point into reply, so reply has to stay a named local until parsing is
    // done.
    const backend::Json &data = backend::jsonAt(reply, "data");
    // Null, a list or plain text under "data" ends here, so parseSystemNotice is given objects
    // only.
    if (!data.is_object())
        co_return std::nullopt;
    co_return parseSystemNotice(data);
}

// Each notice has its own key, so marking several at once makes separate changes. A later snapshot
// load settles those whose answer was lost.
QCoro::Task<void> ImRepository::markSystemNoticeRead(qint64 id)
{
    const backend::ApiClientPtr client = m_apiClient;
    // No owner, as for a conversation's mark-read: a lost one leaves the notice unread, and the
    // next open marks it again.
    backend::ChangeRequest change{{backend::changeKey(u"notice-read", QString::number(id))}, QStringLiteral("标记通知已读"), {}};
    co_await backend::postChange(*client, std::move(change),
                                 QStringLiteral("/im/systemNotice/") + QString::number(id) + QStringLiteral("/read"));
}

}  // namespace kestrin::messaging
