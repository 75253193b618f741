#pragma once
// Draws and hits one row of the conversation list without a widget per row: the load-earlier row,
// or a message with its time divider above it when one is due. The message itself is the shared
// bubble painter's; a file message's card is the file bubble, whose download state lives here.

#include "app/messaging/views/chat_message_row_painter.h"
#include "app/messaging/views/file_message_bubble.h"
#include "app/messaging/views/media_thumb.h"

#include <QAbstractItemDelegate>
#include <QElapsedTimer>

namespace kestrin::messaging {

class ConversationPageState;
class FileBubbleStates;

class MessageRowDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    static constexpr int kLoadEarlierHeight = 44;
    static constexpr int kRowGap = 8;

    explicit MessageRowDelegate(ConversationPageState &state, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    MessageBubbleInput bubbleInput(int messageIndex, qreal windowWidth) const;
    bool hasDivider(int messageIndex) const;
    // The time divider's label above a message; empty when the row has none.
    QString dividerLabel(int messageIndex) const;
    // What the row reads to assistive tools, as it is painted: divider time, sender name, message,
    // then "发送中" or "发送失败" where the ring or failure mark shows.
    QString accessibleText(int messageIndex) const;
    // How the file bubble of a file message looks now (its download state included).
    FileBubbleLook fileLook(const ChatMessage &message) const;

Q_SIGNALS:
    // A picture finished loading: the rows showing it are drawn again.
    void repaintNeeded();
    // A turning ring is drawn at its next angle (nothing is measured again).
    void animationTick();

private:
    qreal dividerHeight(int messageIndex) const;

    ConversationPageState &m_state;
    MediaThumbLoads *m_thumbs = nullptr;
    FileBubbleStates *m_files = nullptr;
    // A press held this long on a message opens its action sheet (compact layout).
    static constexpr qint64 kLongPressMs = 500;
    int m_pressedRow = -1;
    QElapsedTimer m_pressed;
};

}  // namespace kestrin::messaging
