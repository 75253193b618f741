#pragma once
// The contacts tab. From 760 px: the header bar ("联系人" and the category strip) over either the
// friend request pane (full width) or the split pane: the list panel (clamp(0.32 × w, 340, 380))
// and the contact's detail pane. Narrower: the search box, the category strip and the chosen
// section's compact list; a tapped person opens the profile card.

#include <QSet>
#include <QWidget>

class QLabel;
class QListView;
class QPushButton;

namespace kestrin::ui {
class SearchBox;
}

namespace kestrin::message_centre {

class CentreListFrame;
class ContactDetailPane;
class ContactListModel;
class ContactRowDelegate;
class ContactsSubTabStrip;
class FriendRequestListModel;
class MessageCentreState;
struct ContactCard;

inline constexpr int kContactsSplitMinWidth = 760;
int contactListPanelWidth(int tabWidth);

class ContactsPane : public QWidget {
    Q_OBJECT
public:
    explicit ContactsPane(MessageCentreState *state, QWidget *parent = nullptr);

    bool isSplit() const { return m_split; }
    bool showsRequests() const;
    QWidget *listPanel() const { return m_listPanel; }
    QListView *contactList() const { return m_list; }
    ContactListModel *contactModel() const { return m_model; }
    QListView *requestList() const { return m_requestList; }
    FriendRequestListModel *requestModel() const { return m_requestModel; }
    QWidget *requestPane() const { return m_requestPane; }
    ContactDetailPane *detailPane() const { return m_detail; }
    ContactsSubTabStrip *strip() const;
    ui::SearchBox *searchBox() const;
    QLabel *listTitle() const { return m_listTitle; }
    QLabel *listCount() const { return m_listCount; }
    CentreListFrame *contactFrame() const { return m_contactFrame; }
    CentreListFrame *requestFrame() const { return m_requestFrame; }
    QRect contactRowRect(const QString &viewKey) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ui::SearchBox *makeSearchBox(QWidget *parent, bool dropsHiddenSelection);
    void syncFromState(bool listsChanged);
    void applyLayout();
    void showProfileCard(const ContactCard &contact, const QString &scope, bool isFriend);

    struct RowInputs {
        QString searchText;
        int subTab = 0;
        QSet<QString> expanded;
        bool operator==(const RowInputs &) const = default;
    };

    MessageCentreState *m_state;
    RowInputs m_rowInputs;
    bool m_split = false;
    QWidget *m_header;
    ContactsSubTabStrip *m_wideStrip;
    QWidget *m_narrowTop;
    ui::SearchBox *m_narrowSearch;
    ContactsSubTabStrip *m_narrowStrip;
    QWidget *m_listPanel;
    ui::SearchBox *m_listSearch;
    QLabel *m_listTitle;
    QLabel *m_listCount;
    ContactListModel *m_model;
    ContactRowDelegate *m_delegate;
    QListView *m_list;
    CentreListFrame *m_contactFrame;
    QWidget *m_line;
    ContactDetailPane *m_detail;
    QWidget *m_requestPane;
    ui::SearchBox *m_requestSearch;
    FriendRequestListModel *m_requestModel;
    QListView *m_requestList;
    CentreListFrame *m_requestFrame;
};

}  // namespace kestrin::message_centre
