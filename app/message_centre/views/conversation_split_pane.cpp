/*
 * Places the conversation list beside a stack that holds either a placeholder or the page of the
 * selected conversation. Each state change runs syncOpenConversation, which compares the selected
 * key with the key of the page on show and replaces the page only when they differ.
 */
#include "app/message_centre/views/conversation_split_pane.h"

#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/conversation_list_pane.h"
#include "app/message_centre/views/embedded_conversation.h"
#include "app/messaging/views/centre_state_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::message_centre {

// A section of 1000 px gives 300; 800 would give 240 and is raised to 276, 1200 would give 360 and
// is cut to 336.
int conversationListPaneWidth(int sectionWidth) { return std::clamp(int(sectionWidth * 0.3), 276, 336); }

ConversationSplitPane::ConversationSplitPane(MessageCentreState *state, ConversationListModel *model, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("desktop-conversation-split-pane"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_listPane = new ConversationListPane(state, model, ConversationListKind::split, this);
    row->addWidget(m_listPane);
    m_area = new QStackedWidget(this);
    m_placeholder = new messaging::NoConversationPlaceholder(m_area);
    m_area->addWidget(m_placeholder);
    row->addWidget(m_area, 1);
    connect(state, &MessageCentreState::centreChanged, this, [this] { syncOpenConversation(); });
    syncOpenConversation();
}

void ConversationSplitPane::setSectionWidth(int width) { m_listPane->setFixedWidth(conversationListPaneWidth(width)); }

void ConversationSplitPane::syncOpenConversation()
{
    const std::optional<ConversationEntry> entry = m_state->selectedConversationEntry();
    const QString key = entry ? entry->key() : QString();
    // State changes that leave the selection alone must not rebuild the page and lose what it
    // holds. m_page turns null when the page is destroyed elsewhere, and then the same key builds
    // a new one.
    if (key == m_pageKey && (m_page || key.isEmpty()))
        return;
    if (m_page) {
        m_area->removeWidget(m_page);
        // removeWidget doesn't delete the page. Deletion waits for the event loop because the
        // page's own callbacks call into the state, so its code may still be running.
        m_page->deleteLater();
    }
    m_pageKey = key;
    if (!entry) {
        m_area->setCurrentWidget(m_placeholder);
        return;
    }
    m_page = createEmbeddedConversationPage(*m_state, *entry, m_area);
    m_area->addWidget(m_page);
    m_area->setCurrentWidget(m_page);
}

}  // namespace kestrin::message_centre
