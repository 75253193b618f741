/*
 * Serves the state's conversation list to Qt views. Binding copies the list once and then again on
 * each change notice that carries the conversations flag. The keyed base class compares the new
 * list with the shown rows by channel type and id, and announces the difference as removals,
 * moves, insertions and changed rows. Views then ask for single values by role, which are read
 * from the rows the base class left in place.
 */
#include "app/message_centre/conversation_list_model.h"

#include "app/message_centre/message_centre_state.h"
#include "app/ui/format/accessible_row_text.h"

namespace kestrin::message_centre {

ConversationListModel::ConversationListModel(QObject *parent) : KeyedRowsModel(ConversationKeyOf(), parent) {}

void ConversationListModel::bind(MessageCentreState *state)
{
    // Fills the rows straight away, since the signal reports just the changes that come after the
    // connection.
    setConversations(state->data().conversations);
    // With the model as context object, the connection ends when either side is destroyed, so the
    // captured state pointer is not used after the state is gone.
    connect(state, &MessageCentreState::centreChanged, this, [this, state](CentreChanges changes) {
        if (changes.testFlag(CentreChange::conversations))
            setConversations(state->data().conversations);
    });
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
        // A missing count becomes an invalid QVariant, which a delegate can tell apart from an
        // empty text.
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

}  // namespace kestrin::message_centre
