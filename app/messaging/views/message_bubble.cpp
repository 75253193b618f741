/*
 * Holds one message row's input, its computed layout and the child widgets that lie over the
 * painted row. Painting, hit tests and child geometry read the same stored layout, which is
 * renewed on a resize or when the file card's size changes, and the children are moved right
 * after. Parts that a child widget shows are switched off in the painter so they are not drawn
 * twice. The message is taken at construction and has no setter, so the retry button and the
 * spinner timer reflect the delivery status the bubble was built with.
 */
#include "app/messaging/views/message_bubble.h"

#include "app/messaging/views/avatar_image_loads.h"
#include "app/messaging/views/file_message_bubble.h"
#include "app/messaging/views/image_message_canvas.h"
#include "app/messaging/views/message_bubble_look.h"
#include "app/messaging/views/message_view_style.h"
#include "app/messaging/views/progress_ring_painter.h"
#include "app/messaging/views/quoted_message_block.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"

#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>

namespace kestrin::messaging {

namespace {

constexpr int kLongPressMs = 500;
constexpr int kBubbleSpinnerFrameMs = 40;
constexpr qreal kTailBox = 4;  // room around the tail for its rotation

// The tail as a child widget of its own. Its widget is larger than the tail by kTailBox on each
// side, and painting takes that margin off again, so a rotated tail is not clipped at the widget's
// edge. Mouse input passes through to the bubble.
class BubbleTail : public QWidget {
public:
    BubbleTail(const QColor &colour, bool own, QWidget *parent) : QWidget(parent), m_colour(colour), m_own(own)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintBubbleTail(painter, QRectF(rect()).adjusted(kTailBox, kTailBox, -kTailBox, -kTailBox), m_colour, m_own);
    }

private:
    QColor m_colour;
    bool m_own;
};

// A curve that starts fast and settles slowly; a spline easing has to end at (1, 1). At its
// parameter 0.5 about 34% of the time has passed and about 73% of the change is done.
QEasingCurve highlightCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1.0, 1.0));
    return curve;
}

}  // namespace

MessageBubble::MessageBubble(const MessageBubbleInput &input, MessageBubbleCallbacks callbacks, QWidget *parent)
    : QWidget(parent),
      m_input(input),
      m_callbacks(std::move(callbacks)),
      m_avatarLoads(new AvatarImageLoads(this)),
      m_longPress(new QTimer(this)),
      m_highlightAnimation(new QVariantAnimation(this))
{
    const ChatMessage &message = m_input.message;
    setObjectName(QStringLiteral("conversation-message-") + messageIdentityKey(message));
    setAccessibleName(message.text);  // the bubble is painted: assistive tools read the text from here
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Tells the parent layout to ask heightForWidth, since the row's height depends on the width
    // it gets.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The layout function is given a width of at least 1 here; the real width arrives with the
    // first resizeEvent.
    m_layout = layoutChatMessageRow(m_input, qMax(1, width()));

    // Fires once per press: a release within 500 ms stops the timer, and otherwise the action menu
    // callback runs while the button is still down.
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (m_callbacks.actionMenu)
            m_callbacks.actionMenu();
    });

    m_highlightAnimation->setDuration(style::kHighlightMs);
    m_highlightAnimation->setEasingCurve(highlightCurve());
    connect(m_highlightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_highlight = value.toReal();
        update();
    });
    // A bubble created highlighted starts at full strength; the animation runs only for later
    // changes through setHighlighted.
    m_highlight = m_input.highlighted ? 1 : 0;

    const MessageBubbleKind kind = messageBubbleKind(message);
    // A local tip gets no avatar, tail, quote, canvas, card, retry button or spinner; it is
    // painted only.
    if (kind != MessageBubbleKind::localTip) {
        m_avatarLoads->request(messageAvatarLook(m_input));
        m_avatarLoads->followLook(this, [this] { return messageAvatarLook(m_input); });
        auto *tail = new BubbleTail(bubbleColours(message, m_input.desktop).tail, message.mine, this);
        tail->setObjectName(QString(m_input.desktop ? "desktop" : "mobile") + QStringLiteral("-conversation-bubble-tail-") +
                            (message.mine ? QStringLiteral("self") : QStringLiteral("peer")));
        m_tail = tail;
        if (message.reply)
            m_quote = new QuotedMessageBlock(*message.reply, m_callbacks.quote, this);
        if (kind == MessageBubbleKind::image) {
            m_canvas = new ImageMessageCanvas(message, m_input.mediaCacheScope, m_input.desktop, m_input.windowWidth,
                                              nullptr, this);
            m_canvas->setOpenPreview(m_callbacks.openImagePreview);
        }
        if (kind == MessageBubbleKind::file)
            setFileCard(new FileMessageBubble(message, m_input.mediaCacheScope, m_input.desktop, m_input.windowWidth));
        // Only the user's own failed messages can be sent again. While this button exists,
        // paintEvent leaves the mark to it.
        if (message.mine && message.deliveryStatus == MessageDeliveryStatus::failed) {
            m_retry = new QToolButton(this);
            m_retry->setObjectName(QStringLiteral("conversation-message-retry-") + message.clientMsgNo);
            m_retry->setAutoRaise(true);
            m_retry->setCursor(Qt::PointingHandCursor);
            m_retry->setIcon(ui::materialIcon(QStringLiteral("error"), ui::IconStyle::round,
                                              QColor::fromRgba(style::kRetryMark), int(style::kMarkSize)));
            m_retry->setIconSize(QSize(int(style::kMarkSize), int(style::kMarkSize)));
            m_retry->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
            m_retry->setToolTip(ui::plainToolTip(retryTooltip(message)));  // the failure text may come from the server
            m_retry->setAccessibleName(QStringLiteral("重试发送"));
            connect(m_retry, &QToolButton::clicked, this, [this] {
                if (m_callbacks.retry)
                    m_callbacks.retry();
            });
        }
        // A long press on the quoted block or the picture is a long press on the bubble.
        for (QWidget *child : {static_cast<QWidget *>(m_quote), static_cast<QWidget *>(m_canvas)})
            if (child)
                child->installEventFilter(this);
        // The timer runs only while an own message is being sent; otherwise the id stays 0.
        if (message.mine && message.deliveryStatus == MessageDeliveryStatus::sending)
            m_spinnerTimer = startTimer(kBubbleSpinnerFrameMs);
    }
}

void MessageBubble::setHighlighted(bool highlighted)
{
    // A repeated call with the same value must not restart a running animation.
    if (m_input.highlighted == highlighted)
        return;
    m_input.highlighted = highlighted;
    m_highlightAnimation->stop();
    // Starting from the share shown now avoids a jump when the direction changes midway: switched
    // off at 0.6, it fades from 0.6 to 0.
    m_highlightAnimation->setStartValue(m_highlight);
    m_highlightAnimation->setEndValue(highlighted ? 1.0 : 0.0);
    m_highlightAnimation->start();
}

// Takes over the card as a child and replaces the one before, which is deleted later from the
// event loop, so a call made from within the old card's own signal does not destroy it at once.
// Null just removes the card. Only a FileMessageBubble reports later size changes; another card is
// measured once, here.
void MessageBubble::setFileCard(QWidget *card)
{
    if (m_fileCard)
        m_fileCard->deleteLater();
    m_fileCard = card;
    if (!card)
        return;
    card->setParent(this);
    if (auto *fileBubble = qobject_cast<FileMessageBubble *>(card))
        connect(fileBubble, &FileMessageBubble::lookChanged, this, &MessageBubble::fitFileCard);
    fitFileCard();
    // setParent hides a widget, so the card has to be shown again, after it has been placed.
    card->show();
}

void MessageBubble::fitFileCard()
{
    if (!m_fileCard)
        return;
    const QSizeF size = m_fileCard->sizeHint();
    // An unchanged size needs no new layout, unless the content rectangle is still empty and the
    // card has no place yet.
    if (size == m_input.fileCardSize && !m_layout.content.isEmpty())
        return;
    // The size goes into the input because heightForWidth and sizeHint lay out from it too;
    // updateGeometry then makes the parent layout ask them again.
    m_input.fileCardSize = size;
    m_layout = layoutChatMessageRow(m_input, qMax(1, width()));
    updateGeometry();
    placeChildren();
}

int MessageBubble::heightForWidth(int width) const
{
    // Works out a separate layout and leaves m_layout alone, as the parent may try widths the row
    // never gets. Rounding up keeps a fractional last pixel: 57.2 becomes 58.
    return qCeil(layoutChatMessageRow(m_input, width).size.height());
}

QSize MessageBubble::sizeHint() const
{
    // A row that is still narrow is measured at 360, since a tiny width would wrap the text into
    // an exaggerated height.
    const int width = qMax(this->width(), 360);
    return QSize(width, heightForWidth(width));
}

void MessageBubble::resizeEvent(QResizeEvent *)
{
    m_layout = layoutChatMessageRow(m_input, width());
    placeChildren();
}

void MessageBubble::placeChildren()
{
    // Grows the tail's rectangle by the same margin that BubbleTail removes when it paints; the
    // two must stay equal.
    if (m_tail)
        m_tail->setGeometry(m_layout.tail.adjusted(-kTailBox, -kTailBox, kTailBox, kTailBox).toAlignedRect());
    if (m_quote)
        m_quote->setGeometry(m_layout.quote.toAlignedRect());
    if (m_canvas)
        m_canvas->setGeometry(m_layout.content.toRect());
    if (m_fileCard)
        m_fileCard->setGeometry(m_layout.content.toRect());
    if (m_retry)
        m_retry->setGeometry(m_layout.mark.toAlignedRect());
}

void MessageBubble::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    ChatMessageRowPaintState state;
    state.highlight = m_highlight;
    state.spinnerAngle = spinnerAngleNow();
    // Tail, image and quote are child widgets here. The mark is painted unless the retry button
    // stands in its place.
    state.paintTail = false;
    state.paintImage = false;
    state.paintQuote = false;
    state.paintMark = !m_retry;
    paintChatMessageRow(painter, m_layout, m_input, state);
}

void MessageBubble::mousePressEvent(QMouseEvent *event)
{
    // Only a left press inside the bubble starts the long press; accepting it makes the matching
    // release come here and stop the timer. Other presses take the default path.
    if (event->button() == Qt::LeftButton && m_layout.bubble.contains(event->position())) {
        m_longPress->start();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool MessageBubble::eventFilter(QObject *watched, QEvent *event)
{
    // Watches the quote and the canvas, whose presses may not reach mousePressEvent. The event is
    // only observed and goes on to the child, so its own tap still works.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        m_longPress->start();
    else if (event->type() == QEvent::MouseButtonRelease)
        m_longPress->stop();
    return QWidget::eventFilter(watched, event);
}

void MessageBubble::mouseReleaseEvent(QMouseEvent *event)
{
    m_longPress->stop();
    QWidget::mouseReleaseEvent(event);
}

void MessageBubble::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_callbacks.contextMenu || !m_layout.bubble.contains(QPointF(event->pos()))) {
        // Ignoring the event passes it on to the parent widget.
        event->ignore();
        return;
    }
    m_callbacks.contextMenu(event->globalPos());
}

void MessageBubble::timerEvent(QTimerEvent *event)
{
    // Only the mark's area is repainted; paintEvent asks for the current angle itself, so no angle
    // is stored between ticks.
    if (event->timerId() == m_spinnerTimer)
        update(m_layout.mark.toAlignedRect());
}

}  // namespace kestrin::messaging
