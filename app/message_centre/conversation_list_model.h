#pragma once
// The conversation list as a Qt list model for the views: updated by key from the state, so that
// a refresh that changed a few rows tells the view only about those rows (a list of 10,000
// conversations costs what is visible, not what is listed).

#include "app/message_centre/conversation_entry.h"

#include <QAbstractListModel>

namespace kestrin::message_centre {

class MessageCentreState;

// What a conversation row reads to an assistive tool: title, preview, time, pinned, unread count.
QString conversationRowAccessibleText(const ConversationEntry &entry);

class ConversationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        keyRole = Qt::UserRole + 1,
        titleRole,
        previewRole,
        timeLabelRole,
        unreadTextRole,
        pinnedRole,
        avatarColorRole,
        avatarUrlRole,
        subtitleRole,
        localOnlyRole,
        avatarItemsRole,
    };

    explicit ConversationListModel(QObject *parent = nullptr);

    // Follows the state's conversation list from now on.
    void bind(MessageCentreState *state);
    // Same keys in the same order: only changed rows are reported; one entry moved (a sent message
    // lifts its conversation to the top): a row move; anything else: the rows between the unchanged
    // head and tail are removed and the new ones inserted. No update resets the model, so the view
    // keeps its scroll position.
    void setConversations(const ConversationList &conversations);

    const ConversationList &conversations() const { return m_rows; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    bool applyOneMove(const ConversationList &next);
    void replaceMiddleBlock(const ConversationList &next);
    void reportChangedRows(const ConversationList &previous);

    ConversationList m_rows;
};

}  // namespace kestrin::message_centre
