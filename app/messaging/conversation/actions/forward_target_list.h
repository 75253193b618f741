#pragma once
// The list of the forward-target dialog: the candidate conversations narrowed by the search text,
// drawn as rows of avatar, title and secondary line. A model and a delegate, so a long
// conversation list costs only the rows on screen.

#include "app/messaging/conversation_entry.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace kestrin::messaging {

class AvatarImageLoads;

class ForwardTargetModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { titleRole = Qt::UserRole + 1, subtitleRole };

    explicit ForwardTargetModel(QList<ConversationEntry> candidates, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Keeps the candidates that match the text, in their order.
    void setSearchText(const QString &text);
    const ConversationEntry &entryAt(int row) const { return m_candidates.at(m_shown.at(row)); }
    int candidateCount() const { return int(m_candidates.size()); }

private:
    QList<ConversationEntry> m_candidates;
    QList<int> m_shown;  // indexes into m_candidates
};

class ForwardTargetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 60;

    explicit ForwardTargetDelegate(QAbstractItemView *view);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QAbstractItemView *m_view;
    AvatarImageLoads *m_avatars;
};

}  // namespace kestrin::messaging
