#include "app/message_centre/centre_search.h"

namespace kestrin::message_centre {

namespace {

bool searchEitherContains(const QString &a, const QString &b, const QString &query)
{
    return a.toLower().contains(query) || b.toLower().contains(query);
}

template <typename T, typename Pred>
QList<T> searchKeepMatching(const QList<T> &list, const QString &query, Pred matches)
{
    if (query.isEmpty())
        return list;
    QList<T> kept;
    for (const T &item : list)
        if (matches(item, query))
            kept.append(item);
    return kept;
}

}  // namespace

QString centreSearchQuery(const QString &searchText) { return searchText.trimmed().toLower(); }

bool conversationMatches(const ConversationEntry &entry, const QString &query)
{
    return searchEitherContains(entry.title, entry.preview, query);
}

bool noticeMatches(const NoticeItem &notice, const QString &query)
{
    return searchEitherContains(notice.title, notice.body, query);
}

bool friendRequestMatches(const FriendRequestCard &request, const QString &query)
{
    return searchEitherContains(request.name, request.summary, query);
}

bool contactMatches(const ContactCard &card, const QString &query)
{
    return searchEitherContains(card.name, card.subtitle, query);
}

ConversationList visibleConversations(const ConversationList &list, const QString &query)
{
    return searchKeepMatching(list, query, conversationMatches);
}

QList<NoticeItem> visibleNotices(const QList<NoticeItem> &list, const QString &query)
{
    return searchKeepMatching(list, query, noticeMatches);
}

QList<FriendRequestCard> visibleFriendRequests(const QList<FriendRequestCard> &list, const QString &query)
{
    return searchKeepMatching(list, query, friendRequestMatches);
}

QList<FriendCard> visibleFriends(const QList<FriendCard> &list, const QString &query)
{
    return searchKeepMatching(list, query, contactMatches);
}

QList<ContactGroupView> visibleContactGroups(const QList<ContactGroupView> &groups, const QString &query)
{
    if (query.isEmpty())
        return groups;
    QList<ContactGroupView> kept;
    for (const ContactGroupView &group : groups) {
        if (group.label.toLower().contains(query)) {
            kept.append(group);
            continue;
        }
        ContactGroupView narrowed{group.label, {}};
        for (const ContactCard &member : group.members)
            if (contactMatches(member, query))
                narrowed.members.append(member);
        if (!narrowed.members.isEmpty())
            kept.append(narrowed);
    }
    return kept;
}

QString centreSearchHint(int tabIndex, int contactsSubTab, bool personalSpace)
{
    switch (tabIndex) {
    case 0:
        return QStringLiteral("搜索会话成员或聊天记录");
    case 1:
        return QStringLiteral("搜索通知内容");
    case 2:
        if (contactsSubTab == 0)
            return personalSpace ? QStringLiteral("搜索我的好友") : QStringLiteral("搜索企业通讯录");
        if (contactsSubTab == 1)
            return personalSpace ? QStringLiteral("搜索好友申请") : QStringLiteral("搜索我的好友");
        return QStringLiteral("搜索好友申请");
    default:
        return QStringLiteral("搜索 AI 对话记录");
    }
}

}  // namespace kestrin::message_centre
