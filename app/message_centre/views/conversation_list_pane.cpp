/*
 * Builds the conversation list in one of three looks and keeps it in step with the centre's state.
 * User input goes to the state: typed text through setSearchText, taps and menu requests as calls
 * with the entry behind the row. The way back is syncFromState, which runs on state changes and on
 * row changes of the filter, and sets the search box, the query, the count and the frame's status,
 * in that order. The kind decides the object names, the view key prefix, the delegate and what a
 * tap does.
 */
#include "app/message_centre/views/conversation_list_pane.h"

#include "app/message_centre/centre_search.h"
#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/centre_list_frame.h"
#include "app/message_centre/views/conversation_list_filter.h"
#include "app/message_centre/views/conversation_tile_delegate.h"
#include "app/message_centre/views/keyed_list_model.h"
#include "app/ui/controls/search_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace kestrin::message_centre {

ConversationListPane::ConversationListPane(MessageCentreState *state, ConversationListModel *model,
                                           ConversationListKind kind, QWidget *parent)
    : QWidget(parent), m_state(state), m_kind(kind)
{
    const bool split = kind == ConversationListKind::split;
    setObjectName(split ? QStringLiteral("desktop-conversation-list-pane") : QStringLiteral("desktop-compact-conversation-pane"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(split ? QStringLiteral("#desktop-conversation-list-pane { background: white; border-right: 1px solid #DDE4ED; }")
                        : QStringLiteral("#desktop-compact-conversation-pane { background: white; }"));
    const bool mobile = kind == ConversationListKind::mobile;
    // Each kind has its own prefix, so the same conversation has different view keys in different
    // lists; rowRect expects the prefix chosen here.
    m_filter = new ConversationListFilter(model,
                                          split    ? QStringLiteral("desktop-conversation-")
                                          : mobile ? QStringLiteral("mobile-conversation-")
                                                   : QStringLiteral("desktop-compact-conversation-"),
                                          this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 14, 12, 0);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("会话"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    title->setFont(titleFont);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("desktop-conversation-count"));
    m_count->setStyleSheet(QStringLiteral("color: #98A2B3;"));
    header->addWidget(title);
    header->addWidget(m_count);
    header->addStretch(1);
    column->addLayout(header);

    m_search = new ui::SearchBox(QStringLiteral("搜索会话名称或最近消息"), this);
    m_search->setObjectName(QStringLiteral("desktop-conversation-search"));
    column->addWidget(m_search);

    m_list = new QListView(this);
    m_list->setObjectName(split ? QStringLiteral("desktop-conversation-list") : QStringLiteral("desktop-compact-conversation-list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Holds because both delegates return one fixed size for every row; it lets the view measure a
    // single row. A delegate with varying heights would need this turned off.
    m_list->setUniformItemSizes(true);
    m_list->setModel(m_filter);
    if (mobile) {
        // Replaces the compact name set above, which the mobile kind gets first because it isn't
        // split.
        m_list->setObjectName(QStringLiteral("mobile-conversation-list"));
        auto *rows = new CompactConversationDelegate(m_list);
        m_list->setItemDelegate(rows);
        // The signal carries an index of the filter, so entryAt maps it back to the source. A null
        // entry means the row no longer has a conversation behind it, and the tap is dropped.
        connect(rows, &CompactConversationDelegate::tapped, this, [this](const QModelIndex &index) {
            if (const ConversationEntry *entry = m_filter->entryAt(index))
                m_state->openConversation(*entry);
        });
    } else {
        // The delegate belongs to the list view and calls this function while painting, so the
        // guard covers a state destroyed before the view.
        QPointer<MessageCentreState> guard = state;
        auto *tiles = new ConversationTileDelegate(m_list, [guard, split](const QString &key) {
            // In the compact list this is false for every key, so no tile is marked there.
            return split && guard && guard->data().lastSelectedKey == key;
        });
        m_list->setItemDelegate(tiles);
        connect(tiles, &ConversationTileDelegate::tapped, this, [this, split](const QModelIndex &index) {
            const ConversationEntry *entry = m_filter->entryAt(index);
            if (!entry)
                return;
            // Beside the list the conversation is only selected; without room beside it, it's
            // opened.
            if (split)
                m_state->selectConversation(*entry);
            else
                m_state->openConversation(*entry);
        });
        connect(tiles, &ConversationTileDelegate::menuRequested, this, [this](const QModelIndex &index, QPoint windowPos) {
            if (const ConversationEntry *entry = m_filter->entryAt(index))
                m_state->showConversationMenu(*entry, windowPos);
        });
    }

    CentreListTexts texts;
    texts.emptyMessage = QStringLiteral("有新消息后会自动出现在这里。");
    texts.emptyTitle = QStringLiteral("暂无会话");
    texts.sectionLabel = QStringLiteral("会话");
    // The frame is given the list view and stands in the column in its place, taking all the
    // height left over.
    m_frame = new CentreListFrame(m_list, texts, this);
    connect(m_frame, &CentreListFrame::retryRequested, this, [this] { m_state->refreshAll(true); });
    column->addWidget(m_frame, 1);

    // The text isn't given to the filter here. syncFromState reads it back from the state, which
    // keeps the box and the query on one source.
    connect(m_search, &ui::SearchBox::changed, this, [this](const QString &text) { m_state->setSearchText(text); });
    connect(m_search, &ui::SearchBox::clearRequested, this, [this] { m_state->setSearchText(QString()); });
    connect(state, &MessageCentreState::centreChanged, this, [this] { syncFromState(); });
    // The count and the empty state depend on the filter's rows, which can change with the model
    // alone. setQuery inside syncFromState can also raise these signals and re-enter it; the
    // nested call finds the query already stored, so the recursion ends there.
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, [this] { syncFromState(); });
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, [this] { syncFromState(); });
    connect(m_filter, &QAbstractItemModel::modelReset, this, [this] { syncFromState(); });
    syncFromState();
}

void ConversationListPane::syncFromState()
{
    const MessageCentreData &d = m_state->data();
    // Text the user has just typed already equals the state's and isn't written into the box
    // again.
    if (m_search->text() != d.searchText)
        m_search->setText(d.searchText);
    // Must come before the row counts below, which would otherwise be those of the previous query.
    m_filter->setQuery(centreSearchQuery(d.searchText));
    m_count->setText(QString::number(m_filter->rowCount()));
    CentreListStatus status;
    status.hasRepository = m_state->repository() != nullptr;
    status.loading = d.loading;
    status.errorText = d.errorText;
    // Looks at the unfiltered list, while visibleEmpty looks at the filtered one. With five
    // conversations and no match both are true, which sets a search without hits apart from a list
    // that has nothing in it.
    status.hasData = !d.conversations.isEmpty();
    status.visibleEmpty = m_filter->rowCount() == 0;
    status.searchText = d.searchText;
    m_frame->setStatus(status);
    // The mark of the open conversation is read from the state during painting and isn't a model
    // role, so a new selection changes no row data and needs this repaint.
    m_list->viewport()->update();
}

QRect ConversationListPane::rowRect(const QString &viewKey) const
{
    // Walks the filtered rows only, so a key that the query hides gives an empty rect, as does one
    // with another pane's prefix.
    for (int row = 0; row < m_filter->rowCount(); ++row) {
        const QModelIndex index = m_filter->index(row, 0);
        if (index.data(kViewKeyRole).toString() == viewKey)
            return m_list->visualRect(index);
    }
    return {};
}

}  // namespace kestrin::message_centre
