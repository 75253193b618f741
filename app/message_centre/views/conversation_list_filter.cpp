/*
 * Narrows the conversation model to the rows matching the search text and gives each row a view
 * key of its own pane. setQuery stores the text and has the rows tested again; entryAt and
 * indexOfKey translate between filtered rows and positions in the source's list.
 */
#include "app/message_centre/views/conversation_list_filter.h"

#include "app/message_centre/centre_search.h"
#include "app/message_centre/views/keyed_list_model.h"

namespace kestrin::message_centre {

ConversationListFilter::ConversationListFilter(ConversationListModel *source, QString viewKeyPrefix, QObject *parent)
    : QSortFilterProxyModel(parent), m_source(source), m_prefix(std::move(viewKeyPrefix))
{
    setSourceModel(source);
    setDynamicSortFilter(true);
}

void ConversationListFilter::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    invalidateRowsFilter();
}

const ConversationEntry *ConversationListFilter::entryAt(const QModelIndex &index) const
{
    const QModelIndex source = mapToSource(index);
    // An invalid index maps to an invalid one and ends here too. The returned pointer goes into
    // the source's list, so don't keep it across a change of that list.
    if (!source.isValid() || source.row() >= m_source->conversations().size())
        return nullptr;
    return &m_source->conversations()[source.row()];
}

QModelIndex ConversationListFilter::indexOfKey(const QString &conversationKey) const
{
    const ConversationList &all = m_source->conversations();
    // A conversation hidden by the query maps to an invalid index, the same answer as for an
    // unknown key.
    for (int i = 0; i < all.size(); ++i)
        if (all[i].key() == conversationKey)
            return mapFromSource(m_source->index(i));
    return {};
}

QVariant ConversationListFilter::data(const QModelIndex &index, int role) const
{
    // With the prefix "mobile-conversation-" the key "a1" becomes "mobile-conversation-a1".
    if (role == kViewKeyRole)
        return m_prefix + QSortFilterProxyModel::data(index, ConversationListModel::keyRole).toString();
    return QSortFilterProxyModel::data(index, role);
}

bool ConversationListFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return m_query.isEmpty() || conversationMatches(m_source->conversations()[sourceRow], m_query);
}

}  // namespace kestrin::message_centre
