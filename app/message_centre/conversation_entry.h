#pragma once
// The conversation list of the message centre: the shown record of one conversation, how it is
// built from the snapshot, and how a fresh snapshot is merged with what is on screen so that
// local changes (a sent preview, a count raised by a realtime event, a new local chat) survive.

#include "app/messaging/centre_records.h"
#include "app/messaging/conversation_entry.h"
#include "app/messaging/message_display.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrin::message_centre {

using messaging::ConversationEntry;

using ConversationList = QList<ConversationEntry>;

ConversationEntry conversationEntryFrom(const messaging::ConversationSummary &summary,
                                        const messaging::ConversationTimeLabels &timeLabels = {});
// One fresh entry against the shown one of the same key; selectedKey is the open conversation.
ConversationEntry mergeConversationEntry(const ConversationEntry &fresh, const ConversationEntry &shown,
                                         const std::optional<QString> &selectedKey);
// The snapshot's conversations over the shown list: shown entries matched by key, local-only ones
// kept until the server lists them, pinned first. Linear in both lists.
ConversationList mergeConversations(const QList<messaging::ConversationSummary> &fresh,
                                    const ConversationList &shown, const std::optional<QString> &selectedKey);
// Pinned entries first, then the others, each group in its existing order.
ConversationList sortPinnedFirst(ConversationList list);

// Replaces the entry of the same key or appends it, then pinned first.
ConversationList upsertConversation(ConversationList list, const ConversationEntry &entry);
// A message sent from a conversation page: its entry (or a new one) first in the list with the text as
// preview; the list is not re-partitioned. The list as it is for a blank text or channel id.
ConversationList withConversationPreview(ConversationList list, const QString &channelId, int channelType,
                                         const QString &text, qint64 nowMillis);
// Unread cleared, read up to the last sequence, local preview time dropped; unchanged when nothing
// was unread.
ConversationList withConversationReadLocally(ConversationList list, const QString &channelId, int channelType);

// Sum of the unread counts, each clamped to 0..9999.
qint64 sumUnreadCounts(const ConversationList &list);

}  // namespace kestrin::message_centre
