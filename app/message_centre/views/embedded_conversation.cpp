#include "app/message_centre/views/embedded_conversation.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kestrin::message_centre {

QWidget *createEmbeddedConversationPage(MessageCentreState &, const ConversationEntry &entry, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("desktop:") + entry.key());
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("background: #F7F9FC;"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 18, 24, 18);
    auto *title = new QLabel(entry.title, page);
    title->setObjectName(QStringLiteral("desktop-conversation-page-title"));
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setPixelSize(16);
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    column->addStretch(1);
    return page;
}

}  // namespace kestrin::message_centre
