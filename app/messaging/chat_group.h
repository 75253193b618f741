#pragma once
// A group conversation's profile as the backend describes it, and its one request.

#include "app/backend/json_readers.h"
#include "app/messaging/im_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace kestrin::messaging {

struct ChatGroupMember {
    qint64 userId = 0;
    QString name;
    std::optional<QString> account;
    std::optional<QString> avatar;
    std::optional<QString> orgName;
    QString role = QStringLiteral("MEMBER");
    QString status = QStringLiteral("ACTIVE");

    bool operator==(const ChatGroupMember &) const = default;
};

struct ChatGroup {
    QString groupId;
    QString name;
    std::optional<QString> avatar;
    std::optional<QString> announcement;
    QString scopeType = QStringLiteral("ORGANIZATION");
    std::optional<qint64> sourceOrgId;
    QString myRole = QStringLiteral("MEMBER");
    qint64 memberCount = 0;
    QList<ChatGroupMember> members;

    bool operator==(const ChatGroup &) const = default;
};

// None when groupId is blank; a member without a positive userId is dropped.
std::optional<ChatGroup> parseChatGroup(const backend::Json &value);
std::optional<ChatGroupMember> parseChatGroupMember(const backend::Json &value);
// GET /im/groups/<id>; ApiException "群详情加载失败" when the answer holds no group.
QCoro::Task<ChatGroup> fetchGroupDetail(ImRepository &repository, QString groupId);

}  // namespace kestrin::messaging
