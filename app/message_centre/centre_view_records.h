#pragma once
// What the notices, contacts and friends tabs show: view records carrying their display texts,
// avatar initial and colour, built from the snapshot's records after every load.

#include "app/messaging/centre_records.h"
#include "app/messaging/conversation_entry.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kestrin::message_centre {

struct NoticeItem {
    qint64 id = 0;
    QString content;
    QString icon;
    QString title;
    QString body;
    QString timeLabel;
    QColor tint;
    bool read = false;
    std::optional<QString> createTime;
    std::optional<QString> readTime;
    QString linkType = QStringLiteral("NONE");
    std::optional<QString> linkValue;
    std::optional<QString> bizType;
    std::optional<QString> bizKey;

    bool operator==(const NoticeItem &) const = default;
};

struct ContactCard {
    QString name;
    QString subtitle;
    QString initial;
    QColor avatarColor;
    qint64 userId = 0;
    std::optional<QString> avatarUrl;

    bool operator==(const ContactCard &) const = default;
};

// A friend shows the same six fields as a contact.
using FriendCard = ContactCard;

struct ContactGroupView {
    QString label;
    QList<ContactCard> members;

    bool operator==(const ContactGroupView &) const = default;
};

struct FriendRequestCard {
    qint64 id = 0;
    qint64 userId = 0;
    QString name;
    QString summary;
    QString initial;
    QColor avatarColor;
    std::optional<QString> avatarUrl;
    QString status;
    bool outgoing = false;
    std::optional<QString> requestedAt;

    bool operator==(const FriendRequestCard &) const = default;
};

// Row tint by the words of the title (a read notice at 0.72 opacity) and icon by the words of the
// title followed by the content.
QColor noticeTintFor(const QString &title, bool read);
QString noticeIconFor(const QString &title, const QString &content);

NoticeItem noticeItemFrom(const messaging::SystemNotice &notice);
ContactCard contactCardFromEntry(const messaging::ContactEntry &entry);
FriendCard friendCardFrom(const messaging::ContactEntry &entry);
ContactGroupView contactGroupViewFrom(const messaging::ContactGroup &group);
FriendRequestCard friendRequestCardFrom(const messaging::FriendRequest &request);
ContactCard contactCardFromFriend(const FriendCard &card);

// An invitation or a result of a friend request (by its business type).
bool isFriendRequestNotice(const NoticeItem &notice);
// The request id before the first ":" of the business key; none when not above 0 or not such a notice.
std::optional<qint64> friendRequestIdOfNotice(const NoticeItem &notice);
// The time after the first ":" of the business key against the request's time (within 2 s).
bool friendRequestMatchesNotice(const NoticeItem &notice, const FriendRequestCard &request);
// An invitation's title and body told by the current state of its incoming request.
NoticeItem resolveFriendRequestNotice(const NoticeItem &notice, const QList<FriendRequestCard> &requests);

using messaging::GroupMemberCandidate;

// Members first (a later member with the same id replaces the earlier one in place), then friends
// not already present; ids below 1 and the signed-in user are left out.
QList<GroupMemberCandidate> collectGroupMemberCandidates(const QList<ContactGroupView> &groups,
                                                        const QList<FriendCard> &friends, const QString &currentUserId);

// The snapshot's records as the tabs show them, mapped in one go (off the UI thread): groups,
// friends, requests, and the notices with their invitations told by those requests.
struct CentreViewSnapshot {
    messaging::MessageCentreSnapshot snapshot;
    QList<ContactGroupView> contactGroups;
    QList<FriendCard> friends;
    QList<FriendRequestCard> friendRequests;
    QList<NoticeItem> notices;
};
CentreViewSnapshot mapCentreSnapshot(messaging::MessageCentreSnapshot snapshot);

// The notice read: read flag, read time (now when it had none) and the read tint; unchanged when
// it was read already or is not listed.
QList<NoticeItem> withNoticeRead(QList<NoticeItem> notices, qint64 noticeId, const QDateTime &now);

}  // namespace kestrin::message_centre
