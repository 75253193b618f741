// The friend, friend-request and notice calls of ImRepository.

#include "app/messaging/im_repository.h"

namespace kestrin::messaging {

namespace {

QString friendRequestPath(qint64 id) { return QStringLiteral("/im/friends/requests/") + QString::number(id); }

}  // namespace

QCoro::Task<void> ImRepository::acceptFriendRequest(qint64 id)
{
    const backend::ApiClientPtr client = m_apiClient;
    co_await backend::postJson(*client, friendRequestPath(id) + QStringLiteral("/accept"));
}

QCoro::Task<void> ImRepository::rejectFriendRequest(qint64 id)
{
    const backend::ApiClientPtr client = m_apiClient;
    co_await backend::postJson(*client, friendRequestPath(id) + QStringLiteral("/reject"));
}

QCoro::Task<void> ImRepository::withdrawFriendRequest(qint64 id)
{
    const backend::ApiClientPtr client = m_apiClient;
    co_await backend::deleteJson(*client, friendRequestPath(id));
}

QCoro::Task<void> ImRepository::sendFriendRequest(QString remark, qint64 toUserId)
{
    const backend::ApiClientPtr client = m_apiClient;
    backend::Json body = backend::Json::object();
    body["toUserId"] = toUserId;
    const QString trimmed = remark.trimmed();
    if (!trimmed.isEmpty())
        body["remark"] = trimmed.toStdString();
    co_await backend::postJson(*client, QStringLiteral("/im/friends/requests"), {}, body);
}

QCoro::Task<std::optional<FriendSearchResult>> ImRepository::searchUserByPhone(QString phone)
{
    const backend::ApiClientPtr client = m_apiClient;
    const QString trimmed = phone.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    const backend::Json reply =
        co_await backend::getJson(*client, QStringLiteral("/im/friends/search"), {{QStringLiteral("phone"), trimmed}});
    co_return parseFriendSearchResult(backend::jsonAt(reply, "data"));
}

QCoro::Task<void> ImRepository::openDirectConversation(QString scopeType, qint64 toUserId)
{
    const backend::ApiClientPtr client = m_apiClient;
    backend::Json body = backend::Json::object();
    body["toUserId"] = toUserId;
    body["scopeType"] = scopeType.toStdString();
    co_await backend::postJson(*client, QStringLiteral("/im/conversations/direct-scope"), {}, body);
}

QCoro::Task<void> ImRepository::deleteFriend(qint64 userId)
{
    const backend::ApiClientPtr client = m_apiClient;
    co_await backend::deleteJson(*client, QStringLiteral("/im/friends/") + QString::number(userId));
}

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
    const backend::Json &data = backend::jsonAt(reply, "data");
    if (!data.is_object())
        co_return std::nullopt;
    co_return parseSystemNotice(data);
}

QCoro::Task<void> ImRepository::markSystemNoticeRead(qint64 id)
{
    const backend::ApiClientPtr client = m_apiClient;
    co_await backend::postJson(*client,
                               QStringLiteral("/im/systemNotice/") + QString::number(id) + QStringLiteral("/read"));
}

}  // namespace kestrin::messaging
