#pragma once
// The conversation list as a Qt list model for the views: updated by key from the state, so that
// a refresh that changed a few rows tells the view only about those rows (a list of 10,000
// conversations costs what is visible, not what is listed).

#include "app/message_centre/conversation_entry.h"
#include "app/message_centre/keyed_rows_model.h"

#include <utility>

namespace kestrin::message_centre {

class MessageCentreState;

// What a conversation row reads to an assistive tool: title, preview, time, pinned, unread count.
QString conversationRowAccessibleText(const ConversationEntry &entry);

// A conversation's key for the model: its channel type and id, compared without building a text.
struct ConversationKeyOf {
    std::pair<int, QString> operator()(const ConversationEntry &entry) const { return {entry.channelType, entry.channelId}; }
};

class ConversationListModel : public KeyedRowsModel<ConversationEntry, ConversationKeyOf> {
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
    // Updated by key (see KeyedRowsModel): conversations lifted by new messages are row moves, so
    // the view keeps its scroll position, selection and current row.
    void setConversations(const ConversationList &conversations) { setRows(conversations); }

    const ConversationList &conversations() const { return rows(); }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
};

}  // namespace kestrin::message_centre
