// The messaging changes in the space's change ledger. Keys:
//   "group:<groupId>"                     every change of an existing group (roles, owner, members,
//                                          name, announcement, dismiss, quit): one at a time a group
//   "group-new:<name>"                    a group being created
//   "friend-request:<id>"                 accepting, rejecting or withdrawing a request
//   "friend-request-to:<userId>"          a new request to that user
//   "friend:<userId>"                     deleting a friend
//   "conversation:<channelType>/<id>"     pinning or deleting a conversation
//   "direct-scope:<scope>/<userId>"       opening a direct conversation in a scope
//   "conversation-read:<channelType>/<id>/<seq>" marking it read up to seq
//   "message:<channelType>/<id>/<seq>"    recalling a message
//   "message-send:<clientMsgNo>"          sending a message over the REST road
//   "notice-read:<id>"                    marking a system notice read
#pragma once

#include "app/backend/change_ledger.h"

namespace kestrin::messaging {

inline QString groupChangeKey(const QString &groupId) { return backend::changeKey(u"group", groupId); }
inline QString conversationChangeKey(const QString &channelId, int channelType)
{
    return backend::changeKey(u"conversation", QString::number(channelType) + QLatin1Char('/') + channelId);
}

inline QString recallChangeKey(const QString &channelId, int channelType, qint64 messageSeq)
{
    return backend::changeKey(u"message", QString::number(channelType) + QLatin1Char('/') + channelId + QLatin1Char('/') +
                                              QString::number(messageSeq));
}

}  // namespace kestrin::messaging
