/*
 * Builds the widgets of the chat history search and keeps them in step with a state object that
 * holds the keyword, the paging and the hits. Input from the search box and from the two buttons
 * for further results goes to the state, whose changed signal runs one render that reads
 * everything back. Render hands the hits to the list model, then places the footer widget on the
 * model's last row, then picks one of three stacked panels. The status row and the body must exist
 * before the first render, which uses their widgets unchecked. The page leaves through its page
 * stack, with or without a message.
 */
#include "app/messaging/history_search/chat_history_search_page.h"

#include "app/messaging/conversation/chat_state_panels.h"
#include "app/messaging/history_search/chat_history_search_state.h"
#include "app/messaging/history_search/chat_search_hit_delegate.h"
#include "app/messaging/history_search/chat_search_hit_model.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/search_box.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::messaging {

namespace {

constexpr int kHistoryPagePadding = 16;

QString historyButtonStyle(int fontPixels)
{
    return QStringLiteral("QPushButton { background: transparent; color: #245493; border: 1px solid #C9D3E0; "
                          "border-radius: 6px; padding: 4px 12px; font-size: %1px; }"
                          "QPushButton:hover { background: #F0F4F9; }"
                          "QPushButton:disabled { color: #8B98A9; border-color: #DDE4ED; }")
        .arg(fontPixels);
}

}  // namespace

ChatHistorySearchPage::ChatHistorySearchPage(std::shared_ptr<ImRepository> repository, ConversationEntry conversation,
                                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chat-history-search-page"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#chat-history-search-page { background: #F7F9FC; }"));
    // The title is copied out first, because the next line moves the conversation into the state
    // and the model still needs the title after that.
    const QString title = conversation.title;
    m_state = new ChatHistorySearchState(std::move(repository), std::move(conversation), this);
    m_model = new ChatSearchHitModel(title, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    auto *content = new QVBoxLayout;
    content->setContentsMargins(kHistoryPagePadding, 12, kHistoryPagePadding, 0);
    content->setSpacing(10);
    m_search = new ui::SearchBox(QStringLiteral("搜索当前单聊全部聊天记录"), this);
    m_search->setObjectName(QStringLiteral("chat-history-search-box"));
    content->addWidget(m_search);
    content->addWidget(buildStatusRow());
    column->addLayout(content);

    m_body = new QStackedWidget(this);
    m_prompt = new ChatStatePanel(QStringLiteral("搜索聊天记录"),
                                  QStringLiteral("输入关键词后，将通过后端接口搜索当前单聊的全量聊天历史。"), std::nullopt, {},
                                  m_body);
    m_prompt->setObjectName(QStringLiteral("chat-history-prompt"));
    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("chat-history-hit-list"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ChatSearchHitDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Card heights depend on the list's width, since the snippet wraps to it. Adjust lays the rows
    // out again on a resize, so the heights follow the new width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows cannot be selected but still emit clicked, which is all that picking a hit needs.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Mouse tracking and the hover attribute make the view follow the pointer with no button
    // pressed. The delegate reads the resulting State_MouseOver to choose the card's fill.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The holder keeps a fixed place in the stack, so render can replace the no-match panel inside
    // it without touching the stack.
    m_noMatchHolder = new QWidget(m_body);
    auto *noMatchColumn = new QVBoxLayout(m_noMatchHolder);
    noMatchColumn->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(m_prompt);
    m_body->addWidget(m_list);
    m_body->addWidget(m_noMatchHolder);
    column->addWidget(m_body, 1);

    // The keyword field takes the keyboard as the page opens.
    setFocusProxy(m_search->lineEdit());
    connect(m_search, &ui::SearchBox::changed, m_state, &ChatHistorySearchState::onHistoryKeywordChanged);
    connect(m_search, &ui::SearchBox::submitted, m_state, [this] { m_state->submitKeyword(); });
    // The state is told of the empty text directly, so clearing does not depend on setText
    // emitting changed. Being told twice does no harm: a blank keyword just clears the results
    // again.
    connect(m_search, &ui::SearchBox::clearRequested, m_state, [this] {
        m_search->setText(QString());
        m_state->onHistoryKeywordChanged(QString());
    });
    // The coroutine starts at once and runs inside the click up to its first wait; the returned
    // task can be dropped and the search still finishes. False asks for the next page and keeps
    // the hits already shown.
    connect(m_moreResults, &QPushButton::clicked, m_state, [this] { m_state->searchChatMessages(false); });
    connect(m_list, &QListView::clicked, this, &ChatHistorySearchPage::pickHit);
    connect(m_state, &ChatHistorySearchState::changed, this, &ChatHistorySearchPage::render);
    // The state has not emitted changed yet, so the opening prompt and status text need this first
    // call.
    render();
}

// The state is a child of the page and is deleted only by the base class destructor, so it is
// still alive here. Disposing it now stops the typing timer and makes late answers drop before the
// page's widgets go. The state's own destructor disposes again, which changes nothing.
ChatHistorySearchPage::~ChatHistorySearchPage() { m_state->disposeChatHistorySearch(); }

void ChatHistorySearchPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The focus proxy set in the constructor passes this on to the keyword field, each time the
    // page is shown.
    setFocus();
}

QWidget *ChatHistorySearchPage::buildHeader()
{
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("chat-history-search-back"));
    back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined,
                                   QColor::fromRgb(ui::colors::kCompactHeaderTitle), 22));
    back->setIconSize(QSize(22, 22));
    back->setAutoRaise(true);
    back->setToolTip(QStringLiteral("返回"));
    back->setAccessibleName(QStringLiteral("返回"));
    connect(back, &QToolButton::clicked, this, &ChatHistorySearchPage::closeWithoutResult);
    return new ui::CompactPageHeader(QStringLiteral("聊天记录"), back, nullptr, this);
}

// Creates m_status and m_moreResults as well as the row, so the constructor has to call it before
// it connects the button.
QWidget *ChatHistorySearchPage::buildStatusRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 0, 0, 4);
    layout->setSpacing(8);
    m_status = new QLabel(row);
    m_status->setObjectName(QStringLiteral("chat-history-status"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setStyleSheet(QStringLiteral("font-size: 12px; color: #5F6C7B;"));
    m_moreResults = new QPushButton(row);
    m_moreResults->setObjectName(QStringLiteral("chat-history-more-results"));
    m_moreResults->setCursor(Qt::PointingHandCursor);
    m_moreResults->setStyleSheet(historyButtonStyle(12));
    layout->addWidget(m_status, 1);
    layout->addWidget(m_moreResults);
    return row;
}

// Takes no account of what changed: every call sets all widgets from the state, so it can run any
// number of times in a row.
void ChatHistorySearchPage::render()
{
    const ChatHistorySearchState &state = *m_state;
    m_status->setText(state.statusText());
    m_moreResults->setVisible(state.moreResultsOffered());
    m_moreResults->setEnabled(!state.loading());
    m_moreResults->setText(state.loading() ? QStringLiteral("加载中") : QStringLiteral("更多结果"));

    // The footer also stands while a first search runs, when there are no hits yet: the list then
    // shows just the progress ring. With 20 of 45 hits the footer stays and offers more; with 45
    // of 45 and no request running it goes.
    m_model->setHits(state.hits(), state.hasMore() || state.loading());
    renderFooter();

    switch (state.body()) {
    case ChatHistorySearchState::Body::prompt:
        m_body->setCurrentWidget(m_prompt);
        break;
    case ChatHistorySearchState::Body::hits:
        m_body->setCurrentWidget(m_list);
        break;
    case ChatHistorySearchState::Body::noMatch:
        // The panel takes its text when it is built, so a new text needs a new panel, while an
        // unchanged text keeps the old one. Deleting it also takes it out of the holder's layout
        // and clears the QPointer.
        if (!m_noMatch || m_noMatchText != state.noMatchText()) {
            delete m_noMatch;
            m_noMatchText = state.noMatchText();
            m_noMatch = new ChatStatePanel(QStringLiteral("未找到匹配记录"), m_noMatchText, std::nullopt, {},
                                           m_noMatchHolder);
            m_noMatch->setObjectName(QStringLiteral("chat-history-no-match"));
            m_noMatchHolder->layout()->addWidget(m_noMatch);
        }
        m_body->setCurrentWidget(m_noMatchHolder);
        break;
    }
}

// The footer row holds a real button (or the ring while a page loads) over the painted list.
void ChatHistorySearchPage::renderFooter()
{
    if (!m_model->hasFooter())
        return;
    const QModelIndex footerIndex = m_model->index(m_model->footerRow());
    // The view deletes an index widget when its row is removed or the model is reset, but possibly
    // only later in the event loop. A non-null m_footer can thus belong to a row that is gone, so
    // the view is also asked which widget the present footer row has. When hits are inserted above
    // the footer, the widget moves down with its row and is kept.
    if (!m_footer || m_list->indexWidget(footerIndex) != m_footer) {
        auto *footer = new QWidget;
        auto *layout = new QHBoxLayout(footer);
        layout->setContentsMargins(0, 8, 0, 8);
        auto *ring = new ui::ProgressRing(24, footer);
        ring->setObjectName(QStringLiteral("chat-history-footer-ring"));
        auto *loadMore = new QPushButton(QStringLiteral("加载更多搜索结果"), footer);
        loadMore->setObjectName(QStringLiteral("chat-history-load-more"));
        loadMore->setCursor(Qt::PointingHandCursor);
        loadMore->setStyleSheet(historyButtonStyle(13));
        connect(loadMore, &QPushButton::clicked, m_state, [this] { m_state->searchChatMessages(false); });
        layout->addStretch();
        layout->addWidget(ring);
        layout->addWidget(loadMore);
        layout->addStretch();
        // The view takes ownership of the footer here, which is why the page holds it only through
        // a QPointer.
        m_list->setIndexWidget(footerIndex, footer);
        m_footer = footer;
    }
    const bool loading = m_state->loading();
    // Looking the children up by type works because the footer holds exactly one ring and one push
    // button. A second of either kind would need a lookup by object name.
    m_footer->findChild<ui::ProgressRing *>()->setVisible(loading);
    m_footer->findChild<QPushButton *>()->setVisible(!loading);
}

void ChatHistorySearchPage::pickHit(const QModelIndex &index)
{
    const ChatSearchHit *hit = m_model->hitAt(index);
    // The footer row has no hit, so a click beside its button does nothing.
    if (!hit)
        return;
    if (ui::PageStack *stack = ui::PageStack::of(this))
        stack->pop(this, QVariant::fromValue(hit->message));
}

void ChatHistorySearchPage::closeWithoutResult()
{
    if (ui::PageStack *stack = ui::PageStack::of(this))
        stack->pop(this);
}

}  // namespace kestrin::messaging
