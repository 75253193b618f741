/*
 * Holds the messages sorted by display key and offers them as rows, with a load-earlier row on top
 * while there is more to fetch. The indexes map each identifier to a display key instead of a
 * position, so an insertion does not make them stale; a binary search then turns the key into a
 * position. Every change to the list must therefore keep the order and update the indexes along
 * with it.
 */
#include "app/messaging/conversation/message_list_model.h"

#include "app/messaging/views/file_message_bubble.h"
#include "app/messaging/views/message_bubble_look.h"

#include <algorithm>

namespace kestrin::messaging {

MessageListModel::MessageListModel(QObject *parent) : QAbstractListModel(parent) {}

// The load-earlier row is always row 0. The flag flips between the begin and end calls because
// rowCount reads it: 20 messages give 20 rows without it and 21 with it.
void MessageListModel::setHasMore(bool hasMore)
{
    if (hasMore == m_hasMore)
        return;
    if (hasMore) {
        beginInsertRows({}, 0, 0);
        m_hasMore = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, 0, 0);
        m_hasMore = false;
        endRemoveRows();
    }
}

void MessageListModel::setLoadingOlder(bool loading)
{
    if (loading == m_loadingOlder)
        return;
    m_loadingOlder = loading;
    // Only the load-earlier row shows this state, so without that row there is nothing to redraw,
    // but listeners are still told.
    if (m_hasMore)
        Q_EMIT dataChanged(index(0), index(0));
    Q_EMIT loadingOlderChanged();
}

// With keys ordered 1, 3, 3, 5, a new 3 goes to position 3, behind the two that are there.
int MessageListModel::insertionPoint(const DisplayOrderKey &key) const
{
    // After every equal key: the place the message would take if appended and then sorted.
    const auto it = std::upper_bound(m_messages.cbegin(), m_messages.cend(), key,
                                     [](const DisplayOrderKey &k, const ChatMessage &m) { return k < displayOrderKey(m); });
    return int(it - m_messages.cbegin());
}

// Needs the list to be sorted. The search finds the first message with the key, and the walk then
// tells apart those that share it.
int MessageListModel::positionOf(const DisplayOrderKey &key, const ChatMessage &message) const
{
    auto it = std::lower_bound(m_messages.cbegin(), m_messages.cend(), key,
                               [](const ChatMessage &m, const DisplayOrderKey &k) { return displayOrderKey(m) < k; });
    for (; it != m_messages.cend() && displayOrderKey(*it) == key; ++it)
        if (isSameMessage(*it, message))
            return int(it - m_messages.cbegin());
    return -1;
}

// The identifiers of one message can lead to different entries, and the lowest position wins: a
// client number leading to 7 and an id leading to 4 give 4. Empty or non-positive identifiers are
// not looked up.
int MessageListModel::findSame(const ChatMessage &message) const
{
    int best = -1;
    const auto consider = [&](const DisplayOrderKey *key) {
        if (!key)
            return;
        const int position = positionOf(*key, message);
        if (position >= 0 && (best < 0 || position < best))
            best = position;
    };
    if (!message.clientMsgNo.isEmpty()) {
        const auto it = m_byClient.constFind(message.clientMsgNo);
        consider(it == m_byClient.cend() ? nullptr : &*it);
    }
    if (message.messageId && *message.messageId > 0) {
        const auto it = m_byId.constFind(*message.messageId);
        consider(it == m_byId.cend() ? nullptr : &*it);
    }
    if (message.messageSeq > 0) {
        const auto it = m_bySeq.constFind(message.messageSeq);
        consider(it == m_bySeq.cend() ? nullptr : &*it);
    }
    return best;
}

// For the client number, id and sequence the message indexed last wins. The identity index instead
// counts its holders and keeps the smallest key among them, which indexOfIdentityKey relies on.
void MessageListModel::indexMessage(const ChatMessage &message)
{
    const DisplayOrderKey key = displayOrderKey(message);
    if (!message.clientMsgNo.isEmpty())
        m_byClient.insert(message.clientMsgNo, key);
    if (message.messageId && *message.messageId > 0)
        m_byId.insert(*message.messageId, key);
    if (message.messageSeq > 0)
        m_bySeq.insert(message.messageSeq, key);
    IdentityEntry &identity = m_byIdentity[messageIdentityKey(message)];
    if (identity.count++ == 0 || key < identity.first)
        identity.first = key;
}

// Must run while the message is still in the list, as its identifiers are read from there.
void MessageListModel::unindexMessage(int position)
{
    // Only the entries that point at this message: another one may share a key form.
    const ChatMessage &message = m_messages.at(position);
    const DisplayOrderKey key = displayOrderKey(message);
    if (!message.clientMsgNo.isEmpty() && m_byClient.value(message.clientMsgNo) == key)
        m_byClient.remove(message.clientMsgNo);
    if (message.messageId && *message.messageId > 0 && m_byId.value(*message.messageId) == key)
        m_byId.remove(*message.messageId);
    if (message.messageSeq > 0 && m_bySeq.value(message.messageSeq) == key)
        m_bySeq.remove(message.messageSeq);

    const QString identityKey = messageIdentityKey(message);
    const auto identity = m_byIdentity.find(identityKey);
    if (identity == m_byIdentity.end())
        return;
    if (--identity->count == 0) {
        m_byIdentity.erase(identity);
        return;
    }
    // If the leaving message was not the first holder, the stored key still belongs to another one
    // and stays right.
    if (!(identity->first == key))
        return;
    // The first of several sharing the key leaves (rare): the next one is found by a walk.
    for (int i = 0; i < count(); ++i) {
        // The leaving message is still in the list at this point, so its own position has to be
        // skipped.
        if (i != position && messageIdentityKey(m_messages.at(i)) == identityKey) {
            identity->first = displayOrderKey(m_messages.at(i));
            return;
        }
    }
}

// The position has to come from insertionPoint, or the list loses the order that the binary
// searches depend on. List and index are both updated before endInsertRows, since views read the
// model from there.
void MessageListModel::insertAt(int position, const ChatMessage &message)
{
    const int row = rowOfMessage(position);
    beginInsertRows({}, row, row);
    m_messages.insert(position, message);
    indexMessage(message);
    endInsertRows();
}

void MessageListModel::removeAt(int position)
{
    const int row = rowOfMessage(position);
    beginRemoveRows({}, row, row);
    unindexMessage(position);
    m_messages.removeAt(position);
    endRemoveRows();
}

// Each message is compared with the held list only, so one that appears twice in the batch counts
// twice, and locally deleted ones are not left out.
int MessageListModel::countFresh(const QList<ChatMessage> &incoming) const
{
    int fresh = 0;
    for (const ChatMessage &message : incoming)
        if (findSame(message) < 0)
            ++fresh;
    return fresh;
}

// Messages go in one at a time, so a repeated one in the same batch is found as already held the
// second time. With onlyFresh set, messages already held are left as they are.
MergeOutcome MessageListModel::merge(const QList<ChatMessage> &incoming, const QSet<QString> &deletedKeys, bool onlyFresh)
{
    MergeOutcome outcome;
    for (const ChatMessage &message : incoming) {
        if (isLocallyDeleted(message, deletedKeys))
            continue;
        const int found = findSame(message);
        if (found < 0) {
            ++outcome.fresh;
            insertAt(insertionPoint(displayOrderKey(message)), message);
            outcome.changed = true;
            continue;
        }
        if (onlyFresh || m_messages.at(found) == message)
            continue;
        outcome.changed = true;
        const DisplayOrderKey key = displayOrderKey(message);
        // An update can change the display key. Between neighbours at 10 and 30 a new key of 25
        // keeps its row, while 35 has to move; a missing neighbour sets no limit.
        const bool staysInPlace = (found == 0 || displayOrderKey(m_messages.at(found - 1)) <= key) &&
                                  (found + 1 == count() || key <= displayOrderKey(m_messages.at(found + 1)));
        if (staysInPlace) {
            // The old entries go before the message is overwritten, because its former identifiers
            // are known only from the list.
            unindexMessage(found);
            m_messages[found] = message;
            indexMessage(message);
            const QModelIndex changed = index(rowOfMessage(found));
            Q_EMIT dataChanged(changed, changed);
        } else {
            // The new place is searched after the removal, as the positions behind the old one
            // have moved up by then.
            removeAt(found);
            insertAt(insertionPoint(key), message);
        }
    }
    return outcome;
}

// Of several copies of a message the last one wins but takes the place of the first: A, B and a
// newer A become the newer A, then B. Views get a single reset instead of a signal per row.
void MessageListModel::replaceAll(const QList<ChatMessage> &messages, const QSet<QString> &deletedKeys)
{
    beginResetModel();
    m_messages.clear();
    m_messages.reserve(messages.size());
    // Positions by each key form, so finding the same message costs the same for any length.
    QHash<QString, qsizetype> byClient;
    QHash<qint64, qsizetype> byId;
    QHash<qint64, qsizetype> bySeq;
    for (const ChatMessage &message : messages) {
        if (isLocallyDeleted(message, deletedKeys))
            continue;
        qsizetype same = -1;
        const auto consider = [&](qsizetype position) {
            // As in findSame, the lowest position wins when the identifiers disagree.
            if (position >= 0 && (same < 0 || position < same))
                same = position;
        };
        if (!message.clientMsgNo.isEmpty())
            consider(byClient.value(message.clientMsgNo, -1));
        if (message.messageId && *message.messageId > 0)
            consider(byId.value(*message.messageId, -1));
        if (message.messageSeq > 0)
            consider(bySeq.value(message.messageSeq, -1));
        if (same < 0) {
            same = m_messages.size();
            m_messages.append(message);
        } else {
            m_messages[same] = message;
        }
        // The copy may carry identifiers the earlier one lacked, so all of its forms are pointed
        // at the shared place. Positions stay valid here because the list only grows until the
        // sort.
        if (!message.clientMsgNo.isEmpty())
            byClient.insert(message.clientMsgNo, same);
        if (message.messageId && *message.messageId > 0)
            byId.insert(*message.messageId, same);
        if (message.messageSeq > 0)
            bySeq.insert(message.messageSeq, same);
    }
    // Sorting comes after the search for copies, since it makes the stored positions useless.
    // Being stable, it keeps messages with equal keys in the order given.
    std::stable_sort(m_messages.begin(), m_messages.end(),
                     [](const ChatMessage &a, const ChatMessage &b) { return displayOrderKey(a) < displayOrderKey(b); });
    // The indexes must be ready before endResetModel, when views start asking again.
    rebuildIndexes();
    endResetModel();
}

void MessageListModel::rebuildIndexes()
{
    m_byClient.clear();
    m_byId.clear();
    m_bySeq.clear();
    m_byIdentity.clear();
    for (const ChatMessage &message : m_messages)
        indexMessage(message);
}

bool MessageListModel::removeHidden(const QSet<QString> &deletedKeys)
{
    bool removed = false;
    // Going from the end leaves the positions still to be visited unchanged by a removal.
    for (int i = count() - 1; i >= 0; --i) {
        if (isLocallyDeleted(m_messages.at(i), deletedKeys)) {
            removeAt(i);
            removed = true;
        }
    }
    return removed;
}

int MessageListModel::indexOfClientMsgNo(const QString &clientMsgNo) const
{
    if (clientMsgNo.isEmpty())
        return -1;
    const auto it = m_byClient.constFind(clientMsgNo);
    if (it == m_byClient.cend())
        return -1;
    // The probe carries nothing but the client number, so a match among equal display keys can
    // rest on that alone.
    ChatMessage probe;
    probe.clientMsgNo = clientMsgNo;
    return positionOf(*it, probe);
}

// Returns the first holder in display order when several messages share the key.
int MessageListModel::indexOfIdentityKey(const QString &key) const
{
    const auto identity = m_byIdentity.constFind(key);
    if (identity == m_byIdentity.cend())
        return -1;
    auto it = std::lower_bound(m_messages.cbegin(), m_messages.cend(), identity->first,
                               [](const ChatMessage &m, const DisplayOrderKey &k) { return displayOrderKey(m) < k; });
    for (; it != m_messages.cend() && displayOrderKey(*it) == identity->first; ++it)
        if (messageIdentityKey(*it) == key)
            return int(it - m_messages.cbegin());
    return -1;
}

// The result tells whether the message was found, not whether it changed. The changed message must
// keep an identifier that findSame can match, or merge would add it as a new one.
bool MessageListModel::updateByClientMsgNo(const QString &clientMsgNo,
                                           const std::function<ChatMessage(const ChatMessage &)> &change)
{
    const int position = indexOfClientMsgNo(clientMsgNo);
    if (position < 0)
        return false;
    const ChatMessage updated = change(m_messages.at(position));
    if (updated == m_messages.at(position))
        return true;
    merge({updated}, {});
    return true;
}

int MessageListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : count() + (m_hasMore ? 1 : 0);
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int position = messageIndexOfRow(index.row());
    if (role == MessageIndexRole)
        return position;
    if (role == ViewKeyRole) {
        if (position < 0 || position >= count())
            return {};
        const ChatMessage &message = m_messages.at(position);
        return messageBubbleKind(message) == MessageBubbleKind::file
                   ? fileBubbleKey(message)
                   : QStringLiteral("conversation-message-") + messageIdentityKey(message);
    }
    // The row text function, when set, goes first; without it the preview text below is read out.
    if (role == Qt::AccessibleTextRole && position >= 0 && position < count() && m_rowText)
        return m_rowText(position);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    // A negative position is the load-earlier row, whose text depends on whether a load is
    // running.
    if (position < 0)
        return m_loadingOlder ? QStringLiteral("加载中...") : QStringLiteral("加载更早消息");
    return position < count() ? QVariant(conversationPreviewText(m_messages.at(position))) : QVariant();
}

}  // namespace kestrin::messaging
