// One row of the conversation: a chat message as a bubble beside the sender's avatar (own ones on
// the right), or a local tip as a centred pill. The row is described by plain data, laid out for a
// width and painted with a QPainter, so a list delegate draws rows without a widget each; the
// MessageBubble widget is a thin shell over the same layout and painting.
#pragma once

#include "app/messaging/chat_message.h"
#include "app/messaging/views/im_avatar_painter.h"
#include "app/messaging/views/media_thumb.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace kestrin::messaging {

// Who sent a message that is not the user's own.
struct MessageSenderLook {
    QString name;
    QString initial;
    QColor colour;
    QString avatarUrl;
};

// Everything the conversation page decides for one message row.
struct MessageBubbleInput {
    ChatMessage message;
    bool desktop = true;
    bool highlighted = false;
    bool continuation = false;          // same side as the previous message, no divider between
    qreal windowWidth = 0;              // width limits of the mobile layout
    QString conversationAvatarUrl;      // fallback for other people's avatars
    QList<AvatarMemberItem> conversationMembers;
    MessageSenderLook sender;
    bool showSenderName = false;        // others' messages in group conversations
    QString ownInitial = QStringLiteral("我");
    QColor ownColour;
    QString ownAvatarUrl;
    QString mediaCacheScope;
    QSizeF fileCardSize{260, 64};       // what the file card asks for
};

// The avatar beside a message: own look for own messages; else the sender's initial and colour,
// the sender's address or else the conversation's, and the conversation's members only when the
// sender has no address.
ImAvatarLook messageAvatarLook(const MessageBubbleInput &input);

// Where everything of a row stands, in row coordinates. Empty rectangles are parts not shown.
struct ChatMessageRowLayout {
    QSizeF size;
    QRectF highlight;   // the rounded box behind the row
    QRectF avatar;
    QRectF senderName;
    QRectF bubble;
    QRectF tail;        // before its rotation
    QRectF quote;
    QRectF content;     // text, image canvas or file card
    QRectF mark;        // sending ring or failure mark
    QRectF localTip;    // the pill of a local tip
};

ChatMessageRowLayout layoutChatMessageRow(const MessageBubbleInput &input, qreal rowWidth);

// What changes while a row is shown: the highlight's animated share (0..1), the picture of an
// image message, the spinner angle. The file card itself is drawn by the caller into content.
struct ChatMessageRowPaintState {
    qreal highlight = 0;
    MediaThumbState imageThumb;
    int spinnerAngle = 0;
    bool paintAvatar = true;   // a widget shell with an avatar child paints none
    bool paintTail = true;
    bool paintImage = true;
    bool paintQuote = true;
    bool paintMark = true;
};

void paintChatMessageRow(QPainter &painter, const ChatMessageRowLayout &layout, const MessageBubbleInput &input,
                         const ChatMessageRowPaintState &state);

// The tail's rotation: −π/16 for own messages, +π/16 for others.
qreal bubbleTailRotation(bool own);
void paintBubbleTail(QPainter &painter, const QRectF &tail, const QColor &colour, bool own);

// The quoted block inside a bubble: bar, title and up to two lines of text.
QSizeF quotedBlockSize(const MessageQuote &quote, qreal maxWidth);
void paintQuotedBlock(QPainter &painter, const QRectF &rect, const MessageQuote &quote);

// The font of message texts: desktop "Microsoft YaHei UI" with its fallbacks before the theme's.
QFont messageTextFont(bool desktop);

}  // namespace kestrin::messaging
