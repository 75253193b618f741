#include "app/message_centre/conversation_list_model.h"

#include "app/message_centre/message_centre_state.h"
#include "app/ui/format/accessible_row_text.h"

namespace kestrin::message_centre {

ConversationListModel::ConversationListModel(QObject *parent) : QAbstractListModel(parent) {}

void ConversationListModel::bind(MessageCentreState *state)
{
    setConversations(state->data().conversations);
    connect(state, &MessageCentreState::centreChanged, this, [this, state](CentreChanges changes) {
        if (changes.testFlag(CentreChange::conversations))
            setConversations(state->data().conversations);
    });
}

int ConversationListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString conversationRowAccessibleText(const ConversationEntry &entry)
{
    return ui::accessibleRowText({entry.title, entry.preview, entry.timeLabel,
                                  entry.pinned ? QStringLiteral("已置顶") : QString(),
                                  ui::unreadCountText(int(entry.unreadCount()))});
}

QVariant ConversationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const ConversationEntry &entry = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case titleRole:
        return entry.title;
    case Qt::AccessibleTextRole:
        return conversationRowAccessibleText(entry);
    case keyRole:
        return entry.key();
    case previewRole:
        return entry.preview;
    case timeLabelRole:
        return entry.timeLabel;
    case unreadTextRole:
        return entry.unreadText ? QVariant(*entry.unreadText) : QVariant();
    case pinnedRole:
        return entry.pinned;
    case avatarColorRole:
        return entry.avatarColor;
    case avatarUrlRole:
        return entry.avatarUrl ? QVariant(*entry.avatarUrl) : QVariant();
    case subtitleRole:
        return entry.subtitle;
    case localOnlyRole:
        return entry.localOnly;
    case avatarItemsRole:
        return entry.avatarItems ? QVariant::fromValue(*entry.avatarItems) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationListModel::roleNames() const
{
    return {{keyRole, "key"},           {titleRole, "title"},         {previewRole, "preview"},
            {timeLabelRole, "timeLabel"}, {unreadTextRole, "unreadText"}, {pinnedRole, "pinned"},
            {avatarColorRole, "avatarColor"}, {avatarUrlRole, "avatarUrl"}, {subtitleRole, "subtitle"},
            {localOnlyRole, "localOnly"}};
}

void ConversationListModel::setConversations(const ConversationList &next)
{
    if (next.isSharedWith(m_rows))
        return;
    bool sameKeys = next.size() == m_rows.size();
    for (qsizetype i = 0; sameKeys && i < next.size(); ++i)
        sameKeys = next[i].channelType == m_rows[i].channelType && next[i].channelId == m_rows[i].channelId;
    if (sameKeys) {
        const ConversationList previous = m_rows;
        m_rows = next;
        reportChangedRows(previous);
        return;
    }
    if (applyOneMove(next))
        return;
    replaceMiddleBlock(next);
}

void ConversationListModel::replaceMiddleBlock(const ConversationList &next)
{
    const auto sameKey = [](const ConversationEntry &a, const ConversationEntry &b) {
        return a.channelType == b.channelType && a.channelId == b.channelId;
    };
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = next.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && sameKey(m_rows[head], next[head]))
        ++head;
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head && sameKey(m_rows[oldCount - 1 - tail], next[newCount - 1 - tail]))
        ++tail;
    if (oldCount - head - tail > 0) {
        beginRemoveRows({}, int(head), int(oldCount - tail - 1));
        m_rows.remove(head, oldCount - head - tail);
        endRemoveRows();
    }
    if (newCount - head - tail > 0) {
        beginInsertRows({}, int(head), int(newCount - tail - 1));
        for (qsizetype i = head; i < newCount - tail; ++i)
            m_rows.insert(i, next[i]);
        endInsertRows();
    }
    // The rows kept at both ends now stand where they stand in the new list.
    const ConversationList kept = m_rows;
    m_rows = next;
    reportChangedRows(kept);
}

bool ConversationListModel::applyOneMove(const ConversationList &next)
{
    if (next.size() != m_rows.size() || next.isEmpty())
        return false;
    const auto sameKey = [](const ConversationEntry &a, const ConversationEntry &b) {
        return a.channelType == b.channelType && a.channelId == b.channelId;
    };
    qsizetype first = 0;
    while (first < next.size() && sameKey(next[first], m_rows[first]))
        ++first;
    qsizetype last = next.size() - 1;
    while (last > first && sameKey(next[last], m_rows[last]))
        --last;
    if (first >= last)
        return false;
    // Either old[last] moved up to first, or old[first] moved down to last.
    qsizetype from = -1;
    qsizetype to = -1;
    if (sameKey(next[first], m_rows[last])) {
        bool shifted = true;
        for (qsizetype i = first + 1; shifted && i <= last; ++i)
            shifted = sameKey(next[i], m_rows[i - 1]);
        if (shifted) {
            from = last;
            to = first;
        }
    }
    if (from < 0 && sameKey(next[last], m_rows[first])) {
        bool shifted = true;
        for (qsizetype i = first; shifted && i < last; ++i)
            shifted = sameKey(next[i], m_rows[i + 1]);
        if (shifted) {
            from = first;
            to = last;
        }
    }
    if (from < 0)
        return false;
    beginMoveRows({}, int(from), int(from), {}, int(to > from ? to + 1 : to));
    ConversationList previous = m_rows;
    previous.move(from, to);
    m_rows = previous;
    endMoveRows();
    const ConversationList moved = m_rows;
    m_rows = next;
    reportChangedRows(moved);
    return true;
}

void ConversationListModel::reportChangedRows(const ConversationList &previous)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i <= m_rows.size(); ++i) {
        const bool changed = i < m_rows.size() && !(m_rows[i] == previous[i]);
        if (changed && start < 0)
            start = i;
        if (!changed && start >= 0) {
            Q_EMIT dataChanged(index(int(start)), index(int(i - 1)));
            start = -1;
        }
    }
}

}  // namespace kestrin::message_centre
