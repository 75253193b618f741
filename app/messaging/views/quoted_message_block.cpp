/*
 * Paints a quoted message as a widget and runs the callback on a completed left click.
 */
#include "app/messaging/views/quoted_message_block.h"

#include "app/messaging/views/chat_message_row_painter.h"

#include <QMouseEvent>
#include <QPainter>

namespace kestrin::messaging {

QuotedMessageBlock::QuotedMessageBlock(const MessageQuote &quote, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_quote(quote), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("conversation-reply-block"));
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

void QuotedMessageBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintQuotedBlock(painter, QRectF(rect()), m_quote);
}

// QWidget's default handler ignores the press, which would pass it on to the parent; accepting it
// keeps the matching release coming here.
void QuotedMessageBlock::mousePressEvent(QMouseEvent *event) { event->accept(); }

void QuotedMessageBlock::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the block cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

}  // namespace kestrin::messaging
