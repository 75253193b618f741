/*
 * Builds the contacts tab once, with the widgets of both its wide and narrow forms, and then only
 * shows, hides and refills them. User input goes one way: searches, category choices and request
 * actions call MessageCentreState, and its centreChanged signal brings the result back through
 * syncFromState, which fills the models, texts and statuses and ends in applyLayout. applyLayout
 * picks the form from the width and the page from the chosen category, and it also runs on each
 * resize. The selected contact lives in the state and not in the list view, so the list has to be
 * repainted for a new selection to show.
 */
#include "app/message_centre/views/contacts_pane.h"

#include "app/message_centre/centre_search.h"
#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/centre_list_frame.h"
#include "app/message_centre/views/contact_detail_pane.h"
#include "app/message_centre/views/contact_list_model.h"
#include "app/message_centre/views/contact_profile_card_dialog.h"
#include "app/message_centre/views/contact_row_delegate.h"
#include "app/message_centre/views/contacts_sub_tab_strip.h"
#include "app/message_centre/views/friend_request_views.h"
#include "app/message_centre/views/row_painting.h"
#include "app/messaging/views/centre_state_views.h"
#include "app/ui/controls/search_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::message_centre {

namespace {

// The view's own selection is switched off because the highlight of a row comes from the
// delegate's callback, which reads the state.
QListView *contactsListView(const QString &key, QWidget *parent)
{
    auto *list = new QListView(parent);
    list->setObjectName(key);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return list;
}

CentreListTexts requestListTexts()
{
    CentreListTexts texts;
    texts.emptyMessage = QStringLiteral("新的好友申请会在这里处理。");
    texts.emptyTitle = QStringLiteral("暂无好友申请");
    texts.sectionLabel = QStringLiteral("好友申请");
    return texts;
}

}  // namespace

// The int conversion cuts the fraction before clamping. A tab of 760 px gives 243 and is raised to
// 340, 1100 px gives 352, and 1200 px gives 384 and is lowered to 380.
int contactListPanelWidth(int tabWidth) { return std::clamp(int(tabWidth * 0.32), 340, 380); }

ContactsPane::ContactsPane(MessageCentreState *state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("desktop-contact-page"));
    // A QWidget subclass paints no style sheet background by itself; this attribute makes it do
    // so.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-contact-page { background: #F1F4F8; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("desktop-contact-header"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setStyleSheet(QStringLiteral("#desktop-contact-header { background: white; border-bottom: 1px solid #DDE4ED; }"));
    auto *headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(20, 12, 20, 12);
    headerRow->setSpacing(24);
    auto *title = new QLabel(QStringLiteral("联系人"), m_header);
    title->setFont(rowFont(title->font(), 16, QFont::Bold));
    headerRow->addWidget(title);
    // Header and narrow top each have a strip of their own. syncFromState gives both the same
    // state, so neither is stale when a resize swaps them.
    m_wideStrip = new ContactsSubTabStrip(m_header);
    m_wideStrip->setMaximumWidth(560);
    headerRow->addWidget(m_wideStrip, 1, Qt::AlignLeft);
    column->addWidget(m_header);

    m_narrowTop = new QWidget(this);
    auto *narrowTop = new QVBoxLayout(m_narrowTop);
    narrowTop->setContentsMargins(16, 12, 16, 0);
    narrowTop->setSpacing(12);
    m_narrowSearch = makeSearchBox(m_narrowTop, false);
    m_narrowStrip = new ContactsSubTabStrip(m_narrowTop);
    narrowTop->addWidget(m_narrowSearch);
    narrowTop->addWidget(m_narrowStrip);
    column->addWidget(m_narrowTop);

    auto *content = new QHBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    column->addLayout(content, 1);

    // The list panel.
    m_listPanel = new QWidget(this);
    m_listPanel->setObjectName(QStringLiteral("desktop-contact-list-panel"));
    m_listPanel->setAttribute(Qt::WA_StyledBackground);
    auto *listColumn = new QVBoxLayout(m_listPanel);
    listColumn->setContentsMargins(12, 12, 12, 0);
    listColumn->setSpacing(10);
    m_listSearch = makeSearchBox(m_listPanel, true);
    listColumn->addWidget(m_listSearch);
    auto *titleRow = new QHBoxLayout;
    m_listTitle = new QLabel(m_listPanel);
    m_listTitle->setObjectName(QStringLiteral("desktop-contact-list-title"));
    m_listTitle->setFont(rowFont(m_listTitle->font(), 14, QFont::Bold));
    m_listCount = new QLabel(m_listPanel);
    m_listCount->setObjectName(QStringLiteral("desktop-contact-list-count"));
    m_listCount->setStyleSheet(QStringLiteral("color: #98A2B3;"));
    titleRow->addWidget(m_listTitle);
    titleRow->addWidget(m_listCount);
    titleRow->addStretch(1);
    listColumn->addLayout(titleRow);
    m_model = new ContactListModel(this);
    m_list = contactsListView(QStringLiteral("desktop-contact-list"), m_listPanel);
    m_list->setModel(m_model);
    // The delegate's callback runs during painting, so it holds the state through a QPointer: once
    // the state is destroyed the pointer is null and rows are painted unselected.
    QPointer<MessageCentreState> guard = state;
    m_delegate = new ContactRowDelegate(m_list, [guard](const ContactRow &row) {
        if (!guard || !guard->data().selectedContact || guard->data().selectedContact->userId != row.card.userId)
            return false;
        // The same user can be both a colleague and a friend, so a matching userId is not enough.
        // With the scope GLOBAL_FRIEND only the friend row lights up; with another scope only a
        // row that is not a friend row does.
        const bool friends = guard->data().contactScope == QLatin1String("GLOBAL_FRIEND");
        return friends == (row.kind == ContactRow::Kind::friendRow);
    });
    m_list->setItemDelegate(m_delegate);
    // The row is looked up again from the index and may be null. A department tap only asks the
    // state to toggle it, and the rows follow when the state reports back.
    connect(m_delegate, &ContactRowDelegate::tapped, this, [this](const QModelIndex &index) {
        const ContactRow *row = m_model->rowAt(index.row());
        if (!row)
            return;
        if (row->kind == ContactRow::Kind::department) {
            m_state->toggleDepartmentExpanded(row->department);
            return;
        }
        const bool isFriend = row->kind == ContactRow::Kind::friendRow;
        const QString scope = isFriend ? QStringLiteral("GLOBAL_FRIEND") : QStringLiteral("ORGANIZATION");
        // m_split is read at the time of the tap: the split form loads the profile into the state
        // for the detail pane beside the list, while the narrow form, where that pane is hidden,
        // opens a card.
        if (m_split)
            m_state->loadContactProfile(row->card, scope, isFriend);
        else
            showProfileCard(row->card, scope, isFriend);
    });
    // This frame starts with blank texts because it serves two sections; syncFromState sets them
    // on each run. The request frame below has a single section and gets its texts once.
    m_contactFrame = new CentreListFrame(m_list, CentreListTexts{}, m_listPanel);
    connect(m_contactFrame, &CentreListFrame::retryRequested, this, [this] { m_state->refreshAll(true); });
    listColumn->addWidget(m_contactFrame, 1);
    content->addWidget(m_listPanel);

    m_line = new QWidget(this);
    m_line->setFixedWidth(1);
    m_line->setAttribute(Qt::WA_StyledBackground);
    m_line->setStyleSheet(QStringLiteral("background: #DDE4ED;"));
    content->addWidget(m_line);
    m_detail = new ContactDetailPane(state, this);
    content->addWidget(m_detail, 1);

    // The friend request pane.
    m_requestPane = new QWidget(this);
    m_requestPane->setObjectName(QStringLiteral("desktop-friend-request-pane"));
    m_requestPane->setAttribute(Qt::WA_StyledBackground);
    auto *requestColumn = new QVBoxLayout(m_requestPane);
    requestColumn->setSpacing(14);
    m_requestSearch = makeSearchBox(m_requestPane, false);
    requestColumn->addWidget(m_requestSearch);
    auto *section = new messaging::SectionHeader(QStringLiteral("好友申请"), QStringLiteral("添加好友"),
                                                 [this] { m_state->openAddFriendDialog(); }, m_requestPane);
    section->setObjectName(QStringLiteral("friend-request-section"));
    requestColumn->addWidget(section);
    m_requestModel = new FriendRequestListModel(this);
    m_requestList = contactsListView(QStringLiteral("friend-request-list"), m_requestPane);
    m_requestList->setModel(m_requestModel);
    auto *requestDelegate = new FriendRequestRowDelegate(m_requestList);
    m_requestList->setItemDelegate(requestDelegate);
    connect(requestDelegate, &FriendRequestRowDelegate::actionRequested, this,
            [this](qint64 id, FriendRequestAction action) {
                switch (action) {
                case FriendRequestAction::accept:
                    m_state->handleAcceptRequest(id);
                    break;
                case FriendRequestAction::reject:
                    m_state->handleRejectRequest(id);
                    break;
                case FriendRequestAction::withdraw:
                    m_state->handleWithdrawRequest(id);
                    break;
                }
            });
    m_requestFrame = new CentreListFrame(m_requestList, requestListTexts(), m_requestPane);
    connect(m_requestFrame, &CentreListFrame::retryRequested, this, [this] { m_state->refreshAll(true); });
    requestColumn->addWidget(m_requestFrame, 1);
    content->addWidget(m_requestPane, 1);

    // A strip index means different sections in the two kinds of space, so it is handed to the
    // state as it is and showsRequests interprets it later. Nothing in the pane changes until
    // centreChanged arrives.
    for (ContactsSubTabStrip *strip : {m_wideStrip, m_narrowStrip})
        connect(strip, &ContactsSubTabStrip::selected, this, [this](int index) { m_state->selectContactCategory(index); });
    connect(state, &MessageCentreState::centreChanged, this, [this](CentreChanges changes) {
        // The mask becomes true when at least one of the three lists changed. Other changes still
        // run the sync, which then refreshes titles, badges and statuses and rebuilds rows only if
        // the row inputs differ.
        syncFromState(changes & (CentreChange::contacts | CentreChange::friends | CentreChange::friendRequests));
    });
    // The first sync must force the rows. A state with no search text, category 0 and no open
    // department equals a default RowInputs, so passing false would leave the models unfilled.
    syncFromState(true);
    applyLayout();
}

// Typing and clearing share one path, with clearing passed on as a null text. Only the list
// panel's box passes true: after the new text has gone to the state, it also asks the state to
// drop a selection that is now hidden.
ui::SearchBox *ContactsPane::makeSearchBox(QWidget *parent, bool dropsHiddenSelection)
{
    auto *search = new ui::SearchBox(QString(), parent);
    const auto apply = [this, dropsHiddenSelection](const QString &text) {
        m_state->setSearchText(text);
        if (dropsHiddenSelection)
            m_state->dropHiddenSelection();
    };
    connect(search, &ui::SearchBox::changed, this, apply);
    connect(search, &ui::SearchBox::clearRequested, this, [apply] { apply(QString()); });
    return search;
}

// The request category comes last: index 1 in a personal space, which has no directory, and index
// 2 in an enterprise one. Index 1 therefore means requests in the first and friends in the second.
bool ContactsPane::showsRequests() const
{
    const int sub = m_state->data().contactsSubTab;
    return m_state->isPersonalSpace() ? sub >= 1 : sub >= 2;
}

ContactsSubTabStrip *ContactsPane::strip() const { return m_split ? m_wideStrip : m_narrowStrip; }

// Returns the box that belongs to the current form and page. All three exist at all times and are
// kept on the same text by syncFromState, so a caller should ask again after a resize or a change
// of category.
ui::SearchBox *ContactsPane::searchBox() const
{
    if (!m_split)
        return m_narrowSearch;
    return showsRequests() ? m_requestSearch : m_listSearch;
}

// Copies the state into the widgets. It may run at any time after the constructor has created them
// all, since it touches both forms and both pages, including hidden ones.
void ContactsPane::syncFromState(bool listsChanged)
{
    const MessageCentreData &d = m_state->data();
    // The rows are rebuilt only when a list, the search, the category or an open department changed:
    // a status change of a refresh costs nothing for 10,000 people.
    const RowInputs inputs{d.searchText, d.contactsSubTab, d.expandedDepartments};
    const bool rebuildRows = listsChanged || inputs != m_rowInputs;
    m_rowInputs = inputs;
    const bool personal = m_state->isPersonalSpace();
    // This decides what the contact list holds even while the request page covers it: friends in a
    // personal space, the directory for category 2 in an enterprise one.
    const bool friendsSection = personal || d.contactsSubTab == 1;
    const QString hint = centreSearchHint(2, d.contactsSubTab, personal);
    for (ui::SearchBox *search : {m_narrowSearch, m_listSearch, m_requestSearch}) {
        search->setHint(hint);
        // The box the user types in already holds this text and is left alone; the other two are
        // brought level with it.
        if (search->text() != d.searchText)
            search->setText(d.searchText);
    }
    const int pending = m_state->countPendingFriendRequests();
    m_wideStrip->setState(d.contactsSubTab, pending, personal);
    m_narrowStrip->setState(d.contactsSubTab, pending, personal);

    const QString query = centreSearchQuery(d.searchText);
    CentreListStatus status;
    status.hasRepository = m_state->repository() != nullptr;
    status.loading = d.loading;
    status.errorText = d.errorText;
    // hasData looks at the unfiltered lists of all sections, visibleEmpty at the filtered list of
    // one. With 12 friends and a search that matches none, both are true, which lets the frame
    // tell a fruitless search from having no data.
    status.hasData = !d.contactGroups.isEmpty() || !d.friends.isEmpty() || !d.friendRequests.isEmpty();
    status.searchText = d.searchText;

    CentreListTexts texts;
    if (friendsSection) {
        const QList<FriendCard> friends = visibleFriends(d.friends, query);
        if (rebuildRows)
            m_model->setRows(friendRows(friends));
        m_listTitle->setText(QStringLiteral("我的好友"));
        m_listCount->setText(QString::number(friends.size()) + QStringLiteral(" 人"));
        texts.emptyMessage = QStringLiteral("已添加的好友会显示在这里。");
        texts.emptyTitle = QStringLiteral("暂无好友");
        texts.sectionLabel = QStringLiteral("我的好友");
        status.visibleEmpty = friends.isEmpty();
    } else {
        const QList<ContactGroupView> groups = visibleContactGroups(d.contactGroups, query);
        if (rebuildRows)
            m_model->setRows(directoryRows(groups, d.expandedDepartments));
        // The count adds up the members of the visible groups, open or closed, and not the rows on
        // screen: groups of 3 and 5 give 8 with both collapsed. Someone listed in two groups
        // counts twice.
        qsizetype members = 0;
        for (const ContactGroupView &group : groups)
            members += group.members.size();
        m_listTitle->setText(QStringLiteral("企业通讯录"));
        m_listCount->setText(QString::number(members) + QStringLiteral(" 人"));
        texts.emptyMessage = QStringLiteral("当前企业成员会显示在这里。");
        texts.emptyTitle = QStringLiteral("暂无企业联系人");
        texts.sectionLabel = QStringLiteral("企业通讯录");
        status.visibleEmpty = groups.isEmpty();
    }
    // The frame's empty texts follow the section.
    m_contactFrame->setTexts(texts);
    m_contactFrame->setStatus(status);

    const QList<FriendRequestCard> requests = visibleFriendRequests(d.friendRequests, query);
    if (rebuildRows)
        m_requestModel->setRows(requests);
    // Loading, error and search text are shared by both frames; only the emptiness is the request
    // list's own.
    CentreListStatus requestStatus = status;
    requestStatus.visibleEmpty = requests.isEmpty();
    m_requestFrame->setStatus(requestStatus);
    // A new selection changes no model row, so the view would not repaint by itself.
    m_list->viewport()->update();
    // The category may have changed, and with it the page to show.
    applyLayout();
}

void ContactsPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void ContactsPane::applyLayout()
{
    const bool split = width() >= kContactsSplitMinWidth;
    const bool requests = showsRequests();
    // The row height depends on the compact flag, and the list view keeps the item positions it
    // has worked out. The flag is set first and the layout redone after it, only when the form
    // really changes, because that touches every row.
    if (split != m_split) {
        m_split = split;
        m_delegate->setCompact(!split);
        m_list->doItemsLayout();
    }
    m_header->setVisible(split);
    m_narrowTop->setVisible(!split);
    m_listSearch->setVisible(split);
    m_listCount->setVisible(split);
    m_requestSearch->setVisible(split);
    // List panel and request pane exclude each other in both forms. The divider and the detail
    // pane need the split form as well, so a narrow tab shows a single page.
    m_listPanel->setVisible(!requests);
    m_line->setVisible(split && !requests);
    m_detail->setVisible(split && !requests);
    m_requestPane->setVisible(requests);
    m_requestPane->layout()->setContentsMargins(split ? QMargins(20, 20, 20, 20) : QMargins(16, 12, 16, 0));
    m_listPanel->layout()->setContentsMargins(split ? QMargins(12, 12, 12, 0) : QMargins(16, 12, 16, 0));
    m_listPanel->setStyleSheet(split ? QStringLiteral("#desktop-contact-list-panel { background: white; }") : QString());
    if (split) {
        m_listPanel->setFixedWidth(contactListPanelWidth(width()));
    } else {
        // setFixedWidth sets both the minimum and the maximum, so both must be released here;
        // otherwise the panel would stay 340 to 380 px wide after the tab becomes narrow.
        m_listPanel->setMinimumWidth(0);
        m_listPanel->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

// Walks the model and stops at the first row with this key. The result is in the coordinates of
// the list's viewport, so a row scrolled out of view lies outside it; an unknown key gives an
// empty rectangle.
QRect ContactsPane::contactRowRect(const QString &viewKey) const
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row);
        if (index.data(kViewKeyRole).toString() == viewKey)
            return m_list->visualRect(index);
    }
    return {};
}

void ContactsPane::showProfileCard(const ContactCard &contact, const QString &scope, bool isFriend)
{
    showContactProfileCard(*m_state, this, contact, scope, isFriend);
}

}  // namespace kestrin::message_centre
