#pragma once
// The conversation list as a pane shows it: the state's list filtered by the search text, each row
// carrying its view key (the pane's prefix and the conversation key) and its entry.

#include "app/message_centre/conversation_list_model.h"

#include <QSortFilterProxyModel>

namespace kestrin::message_centre {

class ConversationListFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    ConversationListFilter(ConversationListModel *source, QString viewKeyPrefix, QObject *parent = nullptr);

    // The trimmed, lower-cased search text; an unchanged query changes nothing.
    void setQuery(const QString &query);
    const ConversationEntry *entryAt(const QModelIndex &index) const;
    QModelIndex indexOfKey(const QString &conversationKey) const;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    ConversationListModel *m_source;
    QString m_prefix;
    QString m_query;
};

}  // namespace kestrin::message_centre
