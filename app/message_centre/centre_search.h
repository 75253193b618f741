#pragma once
// What the search field keeps of each list: the trimmed, lower-cased text against one or two
// lower-cased texts of each item; a department whose label matches keeps all its members.

#include "app/message_centre/centre_view_records.h"
#include "app/message_centre/conversation_entry.h"

namespace kestrin::message_centre {

QString centreSearchQuery(const QString &searchText);

bool conversationMatches(const ConversationEntry &entry, const QString &query);
bool noticeMatches(const NoticeItem &notice, const QString &query);
bool friendRequestMatches(const FriendRequestCard &request, const QString &query);
bool contactMatches(const ContactCard &card, const QString &query);

ConversationList visibleConversations(const ConversationList &list, const QString &query);
QList<NoticeItem> visibleNotices(const QList<NoticeItem> &list, const QString &query);
QList<FriendRequestCard> visibleFriendRequests(const QList<FriendRequestCard> &list, const QString &query);
QList<FriendCard> visibleFriends(const QList<FriendCard> &list, const QString &query);
QList<ContactGroupView> visibleContactGroups(const QList<ContactGroupView> &groups, const QString &query);

// The search field's hint for the tab, the contacts category and the kind of space.
QString centreSearchHint(int tabIndex, int contactsSubTab, bool personalSpace);

}  // namespace kestrin::message_centre
