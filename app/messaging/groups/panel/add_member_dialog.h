#pragma once
// The "添加群成员" picker: the contacts not yet active in the group, a filter over name, group
// label and tag, ticks kept in the order they were made (filtering never drops one), and
// "确认添加".

#include "app/messaging/chat_group.h"
#include "app/messaging/conversation_entry.h"

#include <QCoroTask>

#include <optional>

namespace kestrin::messaging {

// The candidates whose user id is not an active member's, in the given order.
QList<GroupMemberCandidate> addableGroupCandidates(const QList<GroupMemberCandidate> &candidates, const ChatGroup &group);

// The chosen ids in the order they were ticked; none when closed without "确认添加".
QCoro::Task<std::optional<QList<qint64>>> showAddMemberDialog(QWidget *anchor, QList<GroupMemberCandidate> candidates);

}  // namespace kestrin::messaging
