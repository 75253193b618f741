#pragma once
// The conversations tab's list: header with the number of shown conversations, the search box and
// the painted list in its list states. In the split pane a tap selects the conversation beside the
// list and the open one is marked; the compact list opens the tapped conversation on its own page.

#include <QWidget>

class QLabel;
class QListView;

namespace kestrin::ui {
class SearchBox;
}

namespace kestrin::message_centre {

class CentreListFrame;
class ConversationListFilter;
class ConversationListModel;
class ConversationTileDelegate;
class MessageCentreState;

// split: beside the open conversation; compact: the desktop tab below 820 px (ConversationTile rows);
// mobile: the compact panel's list (CompactConversationRow rows, view keys "mobile-conversation-").
enum class ConversationListKind { split, compact, mobile };

class ConversationListPane : public QWidget {
    Q_OBJECT
public:
    ConversationListPane(MessageCentreState *state, ConversationListModel *model, ConversationListKind kind,
                         QWidget *parent = nullptr);

    QListView *listView() const { return m_list; }
    ConversationListFilter *filter() const { return m_filter; }
    ui::SearchBox *searchBox() const { return m_search; }
    CentreListFrame *listFrame() const { return m_frame; }
    QLabel *countLabel() const { return m_count; }
    // The visual rect of a row by its view key, in the list's viewport; empty when not shown.
    QRect rowRect(const QString &viewKey) const;

private:
    void syncFromState();

    MessageCentreState *m_state;
    ConversationListKind m_kind;
    ConversationListFilter *m_filter;
    QLabel *m_count;
    ui::SearchBox *m_search;
    QListView *m_list;
    CentreListFrame *m_frame;
};

}  // namespace kestrin::message_centre
