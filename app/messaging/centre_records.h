#pragma once
// What the message centre loads in one snapshot: conversations, system notices, the address book,
// friends and friend requests, as read from the backend. Immutable values, replaced as a whole.

#include "app/backend/json_readers.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::messaging {

struct ConversationSummary {
    QString channelId;
    int channelType = 1;
    QString title;
    QString preview;
    qint64 unreadCount = 0;
    qint64 lastMessageAt = 0;
    qint64 lastMsgSeq = 0;
    qint64 readToMsgSeq = 0;
    bool pinned = false;
    QString scopeType = QStringLiteral("ORGANIZATION");
    std::optional<qint64> sourceOrgId;
    std::optional<qint64> peerUserId;
    std::optional<QString> avatarUrl;
};

struct SystemNotice {
    qint64 id = 0;
    QString title;
    QString content;
    bool read = false;
    std::optional<QString> createTime;
    std::optional<QString> readTime;
    QString linkType = QStringLiteral("NONE");
    std::optional<QString> linkValue;
    std::optional<QString> bizType;
    std::optional<QString> bizKey;
};

struct ContactEntry {
    qint64 userId = 0;
    QString name;
    QString subtitle;
    std::optional<QString> orgName;
    std::optional<QString> deptName;
    std::optional<QString> avatarUrl;
};

struct ContactGroup {
    QString label;
    QList<ContactEntry> members;
};

struct FriendRequest {
    qint64 id = 0;
    qint64 userId = 0;
    QString name;
    QString summary;
    std::optional<QString> avatarUrl;
    QString status = QStringLiteral("PENDING");
    bool outgoing = false;
    std::optional<QString> requestedAt;
    qint64 requestedAtMillis = 0;
};

struct MessageCentreSnapshot {
    QList<ConversationSummary> conversations;
    QList<SystemNotice> notices;
    qint64 noticeUnreadCount = 0;
    QList<ContactGroup> contactGroups;
    QList<ContactEntry> friends;
    QList<FriendRequest> friendRequests;
};

struct FriendSearchUser {
    qint64 userId = 0;
    QString name;
    std::optional<QString> account;
    std::optional<QString> avatarUrl;
    std::optional<QString> orgName;
};

// The user found by a phone search and the relation to the current user ("NONE", "FRIEND",
// "PENDING_SENT", "PENDING_RECEIVED", "SELF").
struct FriendSearchResult {
    QString relationStatus = QStringLiteral("NONE");
    std::optional<FriendSearchUser> user;
};

struct ImUserProfile {
    QString name;
    std::optional<QString> account;
    std::optional<QString> avatarUrl;
    std::optional<QString> orgName;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> gender;
    std::optional<QString> remark;
    std::optional<QString> currentOrgName;
    std::optional<QString> deptName;
    std::optional<QString> currentDeptName;
    QStringList postNames;
    QStringList currentPostNames;
};

// None for an empty "data" map.
std::optional<FriendSearchResult> parseFriendSearchResult(const backend::Json &data);
std::optional<ImUserProfile> parseImUserProfile(const backend::Json &data, qint64 userId);

inline const QString kUnassignedDepartmentLabel = QStringLiteral("未分配部门");
inline const QString kRecentContactsLabel = QStringLiteral("最近联系");

// Readers of one element each; none when the element lacks its id. The media resolver turns image
// and file addresses of a conversation's latest message into loadable ones.
std::optional<ConversationSummary> parseConversationSummary(const backend::Json &value);
std::optional<SystemNotice> parseSystemNotice(const backend::Json &value);
// None as well for the signed-in user.
std::optional<ContactEntry> parseOrgMember(const backend::Json &value, const QString &currentUserId);
std::optional<ContactEntry> parseFriendContact(const backend::Json &value);
std::optional<FriendRequest> parseFriendRequest(const backend::Json &value, bool outgoing);
// The preview of a latest-message map; the fallback when it is blank ("暂无消息" for a blank one).
QString conversationPreviewText(const backend::Json &latestMessage, const QString &fallback);

// Pinned first, then the newest first (stable otherwise).
void sortConversationSummaries(QList<ConversationSummary> &conversations);

// The raw answers of the seven snapshot calls, in their table order.
struct SnapshotReplies {
    backend::Json conversations;   // reply of the conversation sync
    backend::Json notices;
    backend::Json noticeUnreadCount;
    backend::Json orgMembers;
    backend::Json friends;
    backend::Json incomingRequests;
    backend::Json outgoingRequests;
};

// Parses the replies and assembles the snapshot: groups by department (and recent chat peers when
// the organisation name is blank), sorted by code units. Pure; runs on any thread.
MessageCentreSnapshot assembleMessageCentreSnapshot(const SnapshotReplies &replies, const QString &currentUserId,
                                                    const std::optional<QString> &currentOrgName);

}  // namespace kestrin::messaging
