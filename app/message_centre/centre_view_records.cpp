#include "app/message_centre/centre_view_records.h"

#include "app/messaging/message_display.h"
#include "app/ui/format/date_format.h"

#include <QHash>

#include <cmath>

namespace kestrin::message_centre {

namespace {

const QString kInviteNoticeType = QStringLiteral("IM_FRIEND_REQUEST_INVITE");
const QString kResultNoticeType = QStringLiteral("IM_FRIEND_REQUEST_RESULT");

QString upperBizType(const NoticeItem &notice) { return notice.bizType.value_or(QString()).trimmed().toUpper(); }

bool containsAny(const QString &text, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *word : words)
        if (text.contains(QString::fromUtf16(word)))
            return true;
    return false;
}

}  // namespace

QColor noticeTintFor(const QString &title, bool read)
{
    QColor tint(QStringLiteral("#E8F5E9"));
    if (title.contains(u"审批"))
        tint = QColor(QStringLiteral("#E3F2FD"));
    else if (title.contains(u"回款"))
        tint = QColor(QStringLiteral("#FFF3E0"));
    else if (containsAny(title, {u"付款", u"财务"}))
        tint = QColor(QStringLiteral("#FCE4EC"));
    if (read)
        tint.setAlphaF(0.72f);
    return tint;
}

QString noticeIconFor(const QString &title, const QString &content)
{
    const QString text = title + content;
    if (text.contains(u"审批"))
        return QStringLiteral("📋");
    if (containsAny(text, {u"合同", u"回款"}))
        return QStringLiteral("📄");
    if (containsAny(text, {u"付款", u"财务"}))
        return QStringLiteral("💰");
    return QStringLiteral("📢");
}

NoticeItem noticeItemFrom(const messaging::SystemNotice &notice)
{
    NoticeItem item;
    item.id = notice.id;
    item.content = notice.content;
    item.icon = noticeIconFor(notice.title, notice.content);
    item.title = notice.title;
    const QString body = notice.content.trimmed();
    item.body = body.isEmpty() ? QStringLiteral("系统通知") : body;
    item.timeLabel = messaging::formatNoticeTime(notice.createTime);
    item.tint = noticeTintFor(notice.title, notice.read);
    item.read = notice.read;
    item.createTime = notice.createTime;
    item.readTime = notice.readTime;
    item.linkType = notice.linkType;
    item.linkValue = notice.linkValue;
    item.bizType = notice.bizType;
    item.bizKey = notice.bizKey;
    return item;
}

ContactCard contactCardFromEntry(const messaging::ContactEntry &entry)
{
    QString subtitle = entry.subtitle.trimmed();
    if (subtitle.isEmpty()) {
        const std::optional<QString> chosen = entry.deptName ? entry.deptName : entry.orgName;
        subtitle = chosen.value_or(QString()).trimmed();
        if (subtitle.isEmpty())
            subtitle = QStringLiteral("成员");
    }
    return ContactCard{entry.name, subtitle, messaging::avatarInitial(entry.name), messaging::avatarColorFor(entry.name),
                       entry.userId, entry.avatarUrl};
}

FriendCard friendCardFrom(const messaging::ContactEntry &entry)
{
    const QString subtitle = entry.subtitle.trimmed();
    return FriendCard{entry.name, subtitle.isEmpty() ? QStringLiteral("好友") : subtitle,
                      messaging::avatarInitial(entry.name), messaging::avatarColorFor(entry.name), entry.userId,
                      entry.avatarUrl};
}

ContactGroupView contactGroupViewFrom(const messaging::ContactGroup &group)
{
    ContactGroupView view{group.label, {}};
    view.members.reserve(group.members.size());
    for (const messaging::ContactEntry &member : group.members)
        view.members.append(contactCardFromEntry(member));
    return view;
}

FriendRequestCard friendRequestCardFrom(const messaging::FriendRequest &request)
{
    return FriendRequestCard{request.id,        request.userId,
                             request.name,      request.summary,
                             messaging::avatarInitial(request.name), messaging::avatarColorFor(request.name),
                             request.avatarUrl, request.status,
                             request.outgoing,  request.requestedAt};
}

ContactCard contactCardFromFriend(const FriendCard &card) { return card; }

bool isFriendRequestNotice(const NoticeItem &notice)
{
    const QString type = upperBizType(notice);
    return type == kInviteNoticeType || type == kResultNoticeType;
}

std::optional<qint64> friendRequestIdOfNotice(const NoticeItem &notice)
{
    if (!isFriendRequestNotice(notice))
        return std::nullopt;
    const QString key = notice.bizKey.value_or(QString()).trimmed();
    if (key.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 id = key.section(QLatin1Char(':'), 0, 0).trimmed().toLongLong(&ok);
    return ok && id > 0 ? std::optional(id) : std::nullopt;
}

bool friendRequestMatchesNotice(const NoticeItem &notice, const FriendRequestCard &request)
{
    const QString key = notice.bizKey.value_or(QString()).trimmed();
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return true;
    const QString noticeTime = key.mid(colon + 1).trimmed();
    const QString requestTime = request.requestedAt.value_or(QString()).trimmed();
    if (noticeTime.isEmpty() || requestTime.isEmpty() || noticeTime == requestTime)
        return true;
    const std::optional<QDateTime> a = ui::parseDateTimeText(noticeTime);
    const std::optional<QDateTime> b = ui::parseDateTimeText(requestTime);
    return a && b && std::llabs(a->toMSecsSinceEpoch() - b->toMSecsSinceEpoch()) <= 2000;
}

NoticeItem resolveFriendRequestNotice(const NoticeItem &notice, const QList<FriendRequestCard> &requests)
{
    if (upperBizType(notice) != kInviteNoticeType)
        return notice;
    const std::optional<qint64> requestId = friendRequestIdOfNotice(notice);
    const FriendRequestCard *match = nullptr;
    for (const FriendRequestCard &request : requests) {
        if (!request.outgoing && requestId && request.id == *requestId && friendRequestMatchesNotice(notice, request)) {
            match = &request;
            break;
        }
    }
    NoticeItem resolved = notice;
    if (!match) {
        resolved.title = QStringLiteral("好友申请已失效");
        resolved.body = QStringLiteral("该好友申请已撤销或已被新的申请替代。");
    } else if (match->status == QLatin1String("ACCEPTED")) {
        resolved.title = QStringLiteral("好友申请已同意");
        resolved.body = QStringLiteral("你已同意 ") + match->name + QStringLiteral(" 的好友申请。");
    } else if (match->status == QLatin1String("REJECTED")) {
        resolved.title = QStringLiteral("好友申请已拒绝");
        resolved.body = QStringLiteral("你已拒绝 ") + match->name + QStringLiteral(" 的好友申请。");
    } else if (match->status == QLatin1String("CANCELED")) {
        resolved.title = QStringLiteral("好友申请已撤销");
        resolved.body = match->name + QStringLiteral(" 已撤销好友申请。");
    } else if (match->status == QLatin1String("DELETED")) {
        resolved.title = QStringLiteral("好友申请已失效");
        resolved.body = QStringLiteral("该好友关系已解除。");
    }
    resolved.tint = noticeTintFor(resolved.title, resolved.read);
    return resolved;
}

QList<GroupMemberCandidate> collectGroupMemberCandidates(const QList<ContactGroupView> &groups,
                                                        const QList<FriendCard> &friends, const QString &currentUserId)
{
    bool numeric = false;
    const qint64 self = currentUserId.trimmed().toLongLong(&numeric);
    const auto skipped = [&](qint64 id) { return id < 1 || (numeric && id == self); };
    QList<GroupMemberCandidate> candidates;
    QHash<qint64, qsizetype> indexById;
    const auto candidateOf = [](const ContactCard &card, const QString &fallbackSubtitle, const QString &tag) {
        const QString subtitle = card.subtitle.trimmed();
        return GroupMemberCandidate{card.userId, card.name, subtitle.isEmpty() ? fallbackSubtitle : subtitle,
                                    card.initial, card.avatarColor, tag, card.avatarUrl};
    };
    for (const ContactGroupView &group : groups)
        for (const ContactCard &member : group.members) {
            if (skipped(member.userId))
                continue;
            GroupMemberCandidate candidate = candidateOf(member, QStringLiteral("内部成员"), QStringLiteral("内部"));
            if (const auto found = indexById.constFind(member.userId); found != indexById.constEnd())
                candidates[*found] = std::move(candidate);
            else {
                indexById.insert(member.userId, candidates.size());
                candidates.append(std::move(candidate));
            }
        }
    for (const FriendCard &friendCard : friends) {
        if (skipped(friendCard.userId) || indexById.contains(friendCard.userId))
            continue;
        indexById.insert(friendCard.userId, candidates.size());
        candidates.append(candidateOf(friendCard, QStringLiteral("好友"), QStringLiteral("外部")));
    }
    return candidates;
}

CentreViewSnapshot mapCentreSnapshot(messaging::MessageCentreSnapshot snapshot)
{
    CentreViewSnapshot view;
    view.contactGroups.reserve(snapshot.contactGroups.size());
    for (const messaging::ContactGroup &group : snapshot.contactGroups)
        view.contactGroups.append(contactGroupViewFrom(group));
    view.friends.reserve(snapshot.friends.size());
    for (const messaging::ContactEntry &entry : snapshot.friends)
        view.friends.append(friendCardFrom(entry));
    view.friendRequests.reserve(snapshot.friendRequests.size());
    for (const messaging::FriendRequest &request : snapshot.friendRequests)
        view.friendRequests.append(friendRequestCardFrom(request));
    view.notices.reserve(snapshot.notices.size());
    for (const messaging::SystemNotice &notice : snapshot.notices)
        view.notices.append(resolveFriendRequestNotice(noticeItemFrom(notice), view.friendRequests));
    view.snapshot = std::move(snapshot);
    return view;
}

QList<NoticeItem> withNoticeRead(QList<NoticeItem> notices, qint64 noticeId, const QDateTime &now)
{
    for (NoticeItem &notice : notices) {
        if (notice.id != noticeId || notice.read)
            continue;
        notice.read = true;
        if (!notice.readTime)
            notice.readTime = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        notice.tint = noticeTintFor(notice.title, true);
        break;
    }
    return notices;
}

}  // namespace kestrin::message_centre
