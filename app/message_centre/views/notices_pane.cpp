/*
 * Builds the notices tab and keeps it in step with the shared message centre state. Typing, taps
 * and retries call the state; its centreChanged signal then runs syncFromState, which filters the
 * notices and refills the model, the unread count and the list frame. Width takes a separate path:
 * resizeEvent calls applyWidth, which switches between list beside detail and a single compact
 * list. Both steps use widgets made in the constructor, so it runs them once at its end.
 */
#include "app/message_centre/views/notices_pane.h"

#include "app/message_centre/centre_search.h"
#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/centre_list_frame.h"
#include "app/message_centre/views/notice_category_chips.h"
#include "app/message_centre/views/notice_detail_pane.h"
#include "app/message_centre/views/notice_list_model.h"
#include "app/message_centre/views/row_painting.h"
#include "app/ui/format/accessible_row_text.h"
#include "app/ui/controls/search_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::message_centre {

// The product is cut to a whole number before clamping: 760 px gives 258, raised to 340; 1120 px
// gives 380; 1210 px gives 411, held to 390.
int noticeListPanelWidth(int tabWidth) { return std::clamp(int(tabWidth * 0.34), 340, 390); }

NoticesPane::NoticesPane(MessageCentreState *state, bool desktopMode, QWidget *parent)
    : QWidget(parent), m_state(state), m_desktopMode(desktopMode)
{
    setObjectName(QStringLiteral("desktop-notice-page"));
    // A QWidget subclass paints a style sheet background only with this attribute. The object name
    // in the selector keeps the colour off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-notice-page { background: #F1F4F8; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_listPanel = new QWidget(this);
    m_listPanel->setObjectName(QStringLiteral("desktop-notice-list-panel"));
    m_listPanel->setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(m_listPanel);
    column->setContentsMargins(16, 14, 16, 0);
    column->setSpacing(12);
    m_header = new QWidget(m_listPanel);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("通知"), m_header);
    title->setFont(rowFont(title->font(), 16, QFont::Bold));
    m_unread = new QLabel(m_header);
    m_unread->setObjectName(QStringLiteral("desktop-notice-unread-count"));
    m_unread->setFont(rowFont(m_unread->font(), 11, QFont::DemiBold));
    m_unread->setStyleSheet(QStringLiteral("color: #C83B36;"));
    header->addWidget(title);
    header->addWidget(m_unread);
    header->addStretch(1);
    column->addWidget(m_header);
    m_search = new ui::SearchBox(QStringLiteral("搜索通知内容"), m_listPanel);
    m_search->setObjectName(QStringLiteral("desktop-notice-search"));
    column->addWidget(m_search);
    column->addWidget(new NoticeCategoryChips(m_listPanel));

    m_model = new NoticeListModel(this);
    m_list = new QListView(m_listPanel);
    m_list->setObjectName(QStringLiteral("desktop-notice-list"));
    m_list->setFrameShape(QFrame::NoFrame);
    // The view's own selection is off because the selected row is the state's selectedNotice,
    // which the delegate's callback reads.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view measures one row and uses its size for the rest. This holds as long as sizeHint
    // depends on the compact flag alone and not on the notice.
    m_list->setUniformItemSizes(true);
    m_list->setModel(m_model);
    // The callback runs whenever a row is painted. Should the state be destroyed before the view,
    // the guard turns null and no row counts as selected.
    QPointer<MessageCentreState> guard = state;
    m_delegate = new NoticeRowDelegate(m_list, [guard](qint64 id) {
        return guard && guard->data().selectedNotice && guard->data().selectedNotice->id == id;
    });
    m_list->setItemDelegate(m_delegate);
    connect(m_delegate, &NoticeRowDelegate::tapped, this, [this](const QModelIndex &index) {
        if (const NoticeItem *notice = m_model->rowAt(index.row()))
            m_state->openNotice(*notice, m_desktopMode);
    });
    CentreListTexts texts;
    texts.emptyMessage = QStringLiteral("系统通知会在这里显示。");
    texts.emptyTitle = QStringLiteral("暂无通知");
    texts.sectionLabel = QStringLiteral("通知");
    texts.noSessionText = QStringLiteral("当前登录状态已失效，请重新登录后查看通知。");
    texts.loadingText = QStringLiteral("正在同步通知...");
    texts.failedTitle = QStringLiteral("通知加载失败");
    m_frame = new CentreListFrame(m_list, texts, m_listPanel);
    connect(m_frame, &CentreListFrame::retryRequested, this, [this] { m_state->refreshAll(true); });
    column->addWidget(m_frame, 1);
    row->addWidget(m_listPanel);

    m_divider = new QWidget(this);
    m_divider->setFixedWidth(1);
    m_divider->setAttribute(Qt::WA_StyledBackground);
    m_divider->setStyleSheet(QStringLiteral("background: #DDE4ED;"));
    row->addWidget(m_divider);
    m_detail = new NoticeDetailPane(state, this);
    row->addWidget(m_detail, 1);

    connect(m_search, &ui::SearchBox::changed, this, [this](const QString &text) { m_state->setSearchText(text); });
    connect(m_search, &ui::SearchBox::clearRequested, this, [this] { m_state->setSearchText(QString()); });
    connect(state, &MessageCentreState::centreChanged, this, [this] { syncFromState(); });
    // The signal reports later changes only, so the state's present content has to be fetched
    // here.
    syncFromState();
    applyWidth();
}

void NoticesPane::syncFromState()
{
    const MessageCentreData &d = m_state->data();
    // Text that already matches is left alone, so a sync that follows the user's typing does not
    // write back into the box being edited.
    if (m_search->text() != d.searchText)
        m_search->setText(d.searchText);
    const QList<NoticeItem> shown = visibleNotices(d.notices, centreSearchQuery(d.searchText));
    m_model->setRows(shown);
    // The count comes from the state and not from the filtered rows, so a search does not change
    // it.
    m_unread->setText(ui::unreadCountText(d.noticeUnreadCount));
    m_unread->setVisible(d.noticeUnreadCount > 0);
    CentreListStatus status;
    status.hasRepository = m_state->repository() != nullptr;
    status.loading = d.loading;
    status.errorText = d.errorText;
    // hasData looks at all notices and visibleEmpty at the filtered ones. With five notices and a
    // search that matches none, both are true, which lets the frame tell a fruitless search from
    // an empty list.
    status.hasData = !d.notices.isEmpty();
    status.visibleEmpty = shown.isEmpty();
    status.searchText = d.searchText;
    m_frame->setStatus(status);
    // A new selection can leave the rows themselves unchanged, and as it is read during painting,
    // a repaint is what makes it show.
    m_list->viewport()->update();
}

void NoticesPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

void NoticesPane::applyWidth()
{
    const bool split = width() >= kNoticeSplitMinWidth;
    // The second test is for the first call. m_split and the compact flag both start false, so at
    // 600 px m_split already equals split, and only the delegate, not yet compact, shows that the
    // narrow layout still has to be set up.
    if (split != m_split || m_delegate->isCompact() == split) {
        m_split = split;
        m_delegate->setCompact(!split);
        m_header->setVisible(split);
        m_divider->setVisible(split);
        m_detail->setVisible(split);
        m_listPanel->setStyleSheet(split ? QStringLiteral("#desktop-notice-list-panel { background: white; }") : QString());
        // setCompact merely stores the flag. Without a new layout the view would keep the row
        // heights of the other mode.
        m_list->doItemsLayout();
    }
    if (split) {
        // This stays outside the block above because the panel's width follows each resize, not
        // just a change of mode.
        m_listPanel->setFixedWidth(noticeListPanelWidth(width()));
    } else {
        // setFixedWidth set both the minimum and the maximum, so both must be released before the
        // list can fill the tab.
        m_listPanel->setMinimumWidth(0);
        m_listPanel->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

QRect NoticesPane::rowRect(const QString &viewKey) const
{
    const int row = m_model->rowOfKey(viewKey);
    // An unknown key gives a null rectangle; otherwise the result is in the coordinates of the
    // list's viewport, not of this pane.
    return row < 0 ? QRect() : m_list->visualRect(m_model->index(row));
}

}  // namespace kestrin::message_centre
