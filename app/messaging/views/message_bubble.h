// A chat message row as a widget: a thin shell over layoutChatMessageRow / paintChatMessageRow
// that adds what needs a widget: the picture loads, the image canvas, the file bubble, the
// tappable quoted block and failure mark, the gestures and the 220 ms highlight animation.
#pragma once

#include "app/messaging/views/chat_message_row_painter.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QTimer;
class QToolButton;
class QVariantAnimation;

namespace kestrin::messaging {

class AvatarImageLoads;
class ImageMessageCanvas;
class MediaThumbLoads;
class QuotedMessageBlock;

struct MessageBubbleCallbacks {
    std::function<void()> actionMenu;                    // long press
    std::function<void(const QPoint &global)> contextMenu;  // secondary click; desktop only
    std::function<void()> quote;                         // tap on the quoted block
    std::function<void()> retry;                         // tap on the failure mark
    std::function<void(const ChatMessage &)> openImagePreview;
};

class MessageBubble : public QWidget {
    Q_OBJECT
public:
    MessageBubble(const MessageBubbleInput &input, MessageBubbleCallbacks callbacks, QWidget *parent = nullptr);

    const MessageBubbleInput &input() const { return m_input; }
    void setHighlighted(bool highlighted);
    // The card of a file message (a FileMessageBubble unless replaced); placed where the content goes.
    void setFileCard(QWidget *card);
    ChatMessageRowLayout rowLayout() const { return layoutChatMessageRow(m_input, width()); }
    qreal highlightShare() const { return m_highlight; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeChildren();
    // Lays the row out again for the file card's size now.
    void fitFileCard();

    MessageBubbleInput m_input;
    MessageBubbleCallbacks m_callbacks;
    ChatMessageRowLayout m_layout;
    AvatarImageLoads *m_avatarLoads;
    QWidget *m_tail = nullptr;
    QuotedMessageBlock *m_quote = nullptr;
    ImageMessageCanvas *m_canvas = nullptr;
    QPointer<QWidget> m_fileCard;
    QToolButton *m_retry = nullptr;
    QTimer *m_longPress;
    QVariantAnimation *m_highlightAnimation;
    qreal m_highlight = 0;
    int m_spinnerTimer = 0;
};

// The row of the conversation list is this bubble.
using ChatMessageRow = MessageBubble;

}  // namespace kestrin::messaging
