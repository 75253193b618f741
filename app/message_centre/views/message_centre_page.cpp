/*
 * Assembles the message centre page and keeps its widgets in step with one MessageCentreState.
 * Clicks on the rail or the tab bar go to the state as requests; the state's centreChanged signal
 * then runs syncFromState, which switches the tab and refreshes highlight and counts. The
 * conversation tab holds a split and a compact view over the same model, and the page's width
 * decides which one shows. The other tabs are built by ensureTab when first needed.
 */
#include "app/message_centre/views/message_centre_page.h"

#include "app/message_centre/conversation_list_model.h"
#include "app/message_centre/views/contacts_pane.h"
#include "app/message_centre/views/conversation_list_pane.h"
#include "app/message_centre/views/conversation_split_pane.h"
#include "app/message_centre/views/message_category_rail.h"
#include "app/message_centre/views/notices_pane.h"
#include "app/messaging/im_connection_service.h"
#include "app/ui/controls/compact_page_header.h"
#include "app/ui/controls/segmented_tab_bar.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kestrin::message_centre {

// Takes the inputs by value and moves them out piece by piece, so a moved member must not be read
// again further down. The state comes first because the model, the panes and the AI assistant
// factory all need it.
MessageCentrePage::MessageCentrePage(MessageCentreInputs inputs, QWidget *parent)
    : QWidget(parent), m_desktopMode(inputs.desktopMode)
{
    setObjectName(QStringLiteral("message-centre-page"));
    // A QWidget subclass paints its style sheet background only with this attribute or its own
    // painting code.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#message-centre-page { background: #F1F4F8; }"));
    m_state = new MessageCentreState(std::move(inputs.session), inputs.aiOnly, this);
    m_state->setObjectName(QStringLiteral("message-centre-state"));
    m_state->setHostPage(this);
    m_state->subscribeCentreImEvents(messaging::ImConnectionService::instance());
    // The query lives in the state and may be asked later; through the QPointer it answers false
    // once the page is gone.
    QPointer<MessageCentrePage> self = this;
    m_state->setWideLayoutQuery([self] { return self && self->m_desktopMode && self->width() >= kConversationSplitMinWidth; });
    // Each opener is handed over only if the caller gave one, so an empty one does not replace
    // what the state already has.
    if (inputs.openApproval)
        m_state->setApprovalOpener(std::move(inputs.openApproval));
    if (inputs.pushConversation)
        m_state->setConversationPusher(std::move(inputs.pushConversation));
    if (inputs.pushNoticeDetail)
        m_state->setNoticeDetailPusher(std::move(inputs.pushNoticeDetail));
    if (inputs.openRequests)
        m_state->setOpenRequests(std::move(inputs.openRequests));
    if (inputs.pushMessagesPage)
        m_state->setMessagesPagePusher(std::move(inputs.pushMessagesPage));
    if (inputs.aiAssistant)
        m_state->setAiAssistant(inputs.aiAssistant(*m_state));
    // Only stored here; an AI-only page applies them at the end of the constructor, after the tab
    // and the layout are set.
    m_state->setAiStartOptions(std::move(inputs.aiStart));

    m_model = new ConversationListModel(this);
    m_model->bind(m_state);

    m_tabs = new QStackedWidget(this);
    m_conversationTab = new QStackedWidget(m_tabs);
    m_split = new ConversationSplitPane(m_state, m_model, m_conversationTab);
    m_compactList = new ConversationListPane(m_state, m_model,
                                             m_desktopMode ? ConversationListKind::compact : ConversationListKind::mobile,
                                             m_conversationTab);
    m_conversationTab->addWidget(m_split);
    m_conversationTab->addWidget(m_compactList);
    m_aiPanel = std::move(inputs.aiPanel);
    // The notices, contacts and AI tabs stand empty until first selected; see ensureTab.
    m_tabs->addWidget(m_conversationTab);
    // The placeholders make each tab's place in the stack equal its tab index from the start,
    // which ensureTab and syncFromState rely on.
    for (int index = 1; index < kTabCount; ++index)
        m_tabs->addWidget(new QWidget(m_tabs));

    // An AI-only page gets neither rail nor tab bar, which is why syncFromState tests both
    // pointers.
    if (m_state->isAiOnly()) {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_tabs, 1);
    } else if (m_desktopMode) {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_rail = new MessageCategoryRail(this);
        connect(m_rail, &MessageCategoryRail::selected, this, [this](int index) {
            m_state->selectMessageCentreTab(index, m_desktopMode);
        });
        connect(m_rail, &MessageCategoryRail::composeRequested, this, [this] { m_state->startNewChatFlow(); });
        row->addWidget(m_rail);
        row->addWidget(m_tabs, 1);
    } else {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(buildCompactHeader());
        // The labels must keep the order of railItems, since both bars report the same tab indexes
        // and share the counts from syncFromState.
        m_tabBar = new ui::SegmentedTabBar({QStringLiteral("会话"), QStringLiteral("通知"), QStringLiteral("联系人"), QStringLiteral("AI")},
                                           0, {}, true, this);
        m_tabBar->setObjectName(QStringLiteral("mobile-message-tab-bar"));
        connect(m_tabBar, &ui::SegmentedTabBar::selected, this, [this](int index) {
            m_state->selectMessageCentreTab(index, m_desktopMode);
        });
        auto *strip = new QWidget(this);
        auto *stripRow = new QVBoxLayout(strip);
        stripRow->setContentsMargins(16, 8, 16, 8);
        stripRow->addWidget(m_tabBar);
        column->addWidget(strip);
        column->addWidget(m_tabs, 1);
    }
    connect(m_state, &MessageCentreState::centreChanged, this, [this] { syncFromState(); });
    // Shows the state as it stands now; the connection above covers only later changes.
    syncFromState();
    updateLayoutForWidth();
    if (m_state->isAiOnly())
        m_state->applyAiStartOptions();
}

// The state is a child object and is deleted by the base class destructor, after this body, so it
// must first let go of the page.
MessageCentrePage::~MessageCentrePage()
{
    // The centre goes with its page: no refresh, no event and no snack bar after this.
    m_state->cancelCentreRefreshTimer();
    m_state->setHostPage(nullptr);
    m_state->setOpenRequests({});
}

QWidget *MessageCentrePage::buildCompactHeader()
{
    auto *compose = new QToolButton;
    compose->setObjectName(QStringLiteral("mobile-message-compose"));
    compose->setText(QStringLiteral("\u270F\uFE0F"));
    QFont font = compose->font();
    font.setPixelSize(17);
    compose->setFont(font);
    compose->setAutoRaise(true);
    compose->setStyleSheet(QStringLiteral("QToolButton { color: #5B6678; border: none; }"));
    compose->setToolTip(QStringLiteral("发起会话"));
    connect(compose, &QToolButton::clicked, this, [this] { m_state->startNewChatFlow(); });
    return new ui::CompactPageHeader(QStringLiteral("消息"), nullptr, compose, this);
}

// Builds the pane if needed, so the result is not null, and leaves the selected tab as it is. The
// next two accessors work the same way.
NoticesPane *MessageCentrePage::noticesPane()
{
    ensureTab(kNoticesTab);
    return m_notices;
}

ContactsPane *MessageCentrePage::contactsPane()
{
    ensureTab(kContactsTab);
    return m_contacts;
}

AiTab *MessageCentrePage::aiTab()
{
    ensureTab(kAiTab);
    return m_ai;
}

// Replaces a tab's placeholder with its real widget once; an index already built, or that of the
// conversation tab, changes nothing. The AI panel is moved into its tab here, so it can be used
// for one build only.
void MessageCentrePage::ensureTab(int index)
{
    QWidget *built = nullptr;
    if (index == kNoticesTab && !m_notices)
        built = m_notices = new NoticesPane(m_state, m_desktopMode, m_tabs);
    else if (index == kContactsTab && !m_contacts)
        built = m_contacts = new ContactsPane(m_state, m_tabs);
    else if (index == kAiTab && !m_ai)
        built = m_ai = new AiTab(m_state, std::move(m_aiPanel), m_tabs);
    if (!built)
        return;
    QWidget *placeholder = m_tabs->widget(index);
    // Must be read before the swap. With tab 2 current, inserting at 2 pushes the placeholder to
    // 3, and removing it makes the stack choose another current widget, so the index is set again
    // at the end.
    const bool current = m_tabs->currentIndex() == index;
    m_tabs->insertWidget(index, built);
    m_tabs->removeWidget(placeholder);
    // removeWidget only takes the widget out of the stack and does not delete it.
    delete placeholder;
    if (current)
        m_tabs->setCurrentIndex(index);
}

// For the conversation tab this is the split or compact view now showing, not the stack around
// them.
QWidget *MessageCentrePage::currentTabBody() const
{
    QWidget *tab = m_tabs->currentWidget();
    return tab == m_conversationTab ? m_conversationTab->currentWidget() : tab;
}

void MessageCentrePage::syncFromState()
{
    const MessageCentreData &d = m_state->data();
    // A stored index out of range is pulled to the nearest tab, so -1 becomes 0.
    const int tab = std::clamp(d.tabIndex, 0, kTabCount - 1);
    // Comes before the switch so that the stack shows the real tab and not its empty placeholder.
    ensureTab(tab);
    m_tabs->setCurrentIndex(tab);
    // In tab order: conversations, notices, contacts, AI. Contacts counts pending friend requests,
    // and AI has no count.
    const QList<qint64> counts{m_state->sumUnreadCounts(), d.noticeUnreadCount, m_state->countPendingFriendRequests(), 0};
    if (m_rail) {
        m_rail->setSelectedIndex(tab);
        m_rail->setBadgeCounts(counts);
    }
    if (m_tabBar) {
        m_tabBar->setSelectedIndex(tab);
        QList<int> shown;
        for (qint64 count : counts)
            shown.append(int(std::min<qint64>(count, 9999)));
        m_tabBar->setCounts(shown);
    }
}

void MessageCentrePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayoutForWidth();
}

void MessageCentrePage::updateLayoutForWidth()
{
    // The same test as in the wide-layout query given to the state; the two must change together,
    // or the state would act for a layout that is not showing. It uses the whole page's width,
    // rail included, and a width equal to the minimum counts as wide.
    const bool wide = m_desktopMode && width() >= kConversationSplitMinWidth;
    m_conversationTab->setCurrentWidget(wide ? static_cast<QWidget *>(m_split) : m_compactList);
    // Passed on even while the compact list shows, so the split already knows the width when it
    // appears.
    m_split->setSectionWidth(width());
}

}  // namespace kestrin::message_centre
