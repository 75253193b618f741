/*
 * Turns the hits and the optional footer into list rows and reports the smallest change it can, so
 * the view keeps its scroll position and footer widget while pages are added. Each update compares
 * the new hits with the shown ones: a longer or equal list with the same beginning is applied as
 * row inserts, anything else as a reset. The footer has no hit behind it and is always the row
 * after the last one.
 */
#include "app/messaging/history_search/chat_search_hit_model.h"

#include "app/messaging/conversation/message_list_rules.h"
#include "app/messaging/message_display.h"
#include "app/ui/format/accessible_row_text.h"

namespace kestrin::messaging {

ChatSearchHitModel::ChatSearchHitModel(QString conversationTitle, QObject *parent)
    : QAbstractListModel(parent), m_title(std::move(conversationTitle))
{
}

bool ChatSearchHitModel::continuesShownHits(const QList<ChatSearchHit> &hits) const
{
    // Fewer hits cannot continue the shown ones; this check also keeps the loop below inside the
    // new list. With nothing shown yet, any list counts as a continuation.
    if (hits.size() < m_hits.size())
        return false;
    for (qsizetype i = 0; i < m_hits.size(); ++i)
        if (!(hits[i] == m_hits[i]))
            return false;
    return true;
}

void ChatSearchHitModel::setHits(const QList<ChatSearchHit> &hits, bool footer)
{
    if (!continuesShownHits(hits)) {
        beginResetModel();
        m_hits = hits;
        m_footer = footer;
        endResetModel();
        return;
    }
    // The steps run in this order so that each row number matches the rows of that moment. Going
    // from 40 hits and a footer to 45 without one removes row 40, then inserts rows 40 to 44.
    if (m_footer && !footer) {
        beginRemoveRows({}, int(m_hits.size()), int(m_hits.size()));
        m_footer = false;
        endRemoveRows();
    }
    if (hits.size() > m_hits.size()) {
        // A footer that stays is pushed down by the insert: from 20 to 40 hits, rows 20 to 39 are
        // new and the footer moves from row 20 to row 40.
        beginInsertRows({}, int(m_hits.size()), int(hits.size()) - 1);
        m_hits = hits;
        endInsertRows();
    }
    if (!m_footer && footer) {
        beginInsertRows({}, int(m_hits.size()), int(m_hits.size()));
        m_footer = true;
        endInsertRows();
    } else if (m_footer) {
        // The footer switches between its button and its ring.
        const QModelIndex row = index(footerRow());
        Q_EMIT dataChanged(row, row);
    }
}

const ChatSearchHit *ChatSearchHitModel::hitAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_hits.size())
        return nullptr;
    // Points into the model's own list, so the pointer is good only until the next setHits.
    return &m_hits[index.row()];
}

int ChatSearchHitModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_hits.size()) + (m_footer ? 1 : 0);
}

QVariant ChatSearchHitModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ChatSearchHit *hit = hitAt(index);
    // Answered before the check for a missing hit, since the footer row has to answer true here.
    if (role == FooterRole)
        return hit == nullptr;
    if (!hit)
        return {};
    switch (role) {
    case SenderRole:
        return hit->message.mine ? QStringLiteral("我") : m_title;
    case TimeRole:
        return formatMessageTime(hit->message.timestamp);
    case SnippetRole:
    case Qt::DisplayRole:
        return hit->snippet.isEmpty() ? conversationPreviewText(hit->message) : hit->snippet;
    case Qt::AccessibleTextRole:
        // Built from the same roles that are painted, so a screen reader gets the text the card
        // shows.
        return ui::accessibleRowText(
            {data(index, SenderRole).toString(), data(index, SnippetRole).toString(), data(index, TimeRole).toString()});
    default:
        return {};
    }
}

}  // namespace kestrin::messaging
