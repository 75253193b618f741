#include "app/message_centre/views/conversation_split_pane.h"

#include "app/message_centre/message_centre_state.h"
#include "app/message_centre/views/conversation_list_pane.h"
#include "app/message_centre/views/embedded_conversation.h"
#include "app/ui/icons/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin::message_centre {

namespace {

QWidget *noConversationPlaceholder(QWidget *parent)
{
    auto *placeholder = new QWidget(parent);
    placeholder->setObjectName(QStringLiteral("desktop-no-conversation"));
    auto *column = new QVBoxLayout(placeholder);
    column->addStretch(1);
    auto *icon = new QLabel(placeholder);
    icon->setFixedSize(72, 72);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: #EAF2FC; border-radius: 36px;"));
    icon->setPixmap(ui::materialPixmap(QStringLiteral("chat_bubble_outline"), ui::IconStyle::outlined,
                                       QColor(0x24, 0x54, 0x93), 30, placeholder->devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("请选择一个会话"), placeholder);
    QFont font = title->font();
    font.setPixelSize(16);
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto *hint = new QLabel(QStringLiteral("打开会话后，可以将文件直接拖入聊天区域发送。"), placeholder);
    hint->setStyleSheet(QStringLiteral("color: #667085;"));
    column->addWidget(hint, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return placeholder;
}

}  // namespace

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
    m_placeholder = noConversationPlaceholder(m_area);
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
    if (key == m_pageKey && (m_page || key.isEmpty()))
        return;
    if (m_page) {
        m_area->removeWidget(m_page);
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
