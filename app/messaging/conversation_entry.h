#pragma once
// The record of one conversation as the message centre lists it and a conversation page shows it,
// and a person that can be added to a group. Both live with the messaging code so the conversation
// page, which the message centre embeds, can take them as inputs.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::messaging {

// One member of a group avatar.
struct AvatarMemberItem {
    QString initial;
    QColor backgroundColor;
    QString imageUrl;

    bool operator==(const AvatarMemberItem &) const = default;
};

struct ConversationEntry {
    QString channelId;
    int channelType = 1;
    bool pinned = false;
    QString scopeType = QStringLiteral("ORGANIZATION");
    std::optional<qint64> sourceOrgId;
    QString title;
    QString preview;
    QString timeLabel;
    QColor avatarColor;
    QString subtitle;
    std::optional<QString> avatarUrl;
    std::optional<QList<AvatarMemberItem>> avatarItems;  // the group grid without a picture
    std::optional<QString> unreadText;
    qint64 lastMsgSeq = 0;
    qint64 readToMsgSeq = 0;
    std::optional<qint64> peerUserId;
    std::optional<qint64> localPreviewAt;
    bool localOnly = false;

    QString key() const;
    // unreadText as a number; 0 when none or not a number.
    qint64 unreadCount() const;

    bool operator==(const ConversationEntry &) const = default;
};

// A person offered when a group is created: members of the address book ("内部") and friends ("外部").
struct GroupMemberCandidate {
    qint64 userId = 0;
    QString name;
    QString subtitle;
    QString initial;
    QColor avatarColor;
    QString tag;
    std::optional<QString> avatarUrl;

    bool operator==(const GroupMemberCandidate &) const = default;
};

// The people pickers' filter: true for a blank query; else the lower-cased "name label tag" must
// contain the trimmed, lower-cased query.
bool groupCandidateMatches(const GroupMemberCandidate &candidate, const QString &query);

}  // namespace kestrin::messaging
