/*
 * Measures, paints and hit-tests one conversation row straight from the page state, with no child
 * widgets. sizeHint, paint and editorEvent each turn the view's row into a message index, where a
 * negative index means the load-earlier row, then build the same input through bubbleInput and lay
 * it out at the option's width. No geometry is kept between calls, so the three must agree on the
 * width and on the divider height above the message, or clicks land beside what was drawn.
 * Finished thumbnails and file state changes come back as signals that the delegate passes on for
 * repainting.
 */
#include "app/messaging/conversation/message_row_delegate.h"

#include "app/messaging/conversation/conversation_actions.h"
#include "app/messaging/conversation/conversation_page_state.h"
#include "app/messaging/conversation/file_bubble_states.h"
#include "app/messaging/conversation/message_list_rules.h"
#include "app/messaging/message_display.h"
#include "app/messaging/views/file_message_bubble.h"
#include "app/messaging/views/image_message_canvas.h"
#include "app/messaging/views/image_message_preview.h"
#include "app/messaging/views/message_bubble_look.h"
#include "app/messaging/views/message_time_divider.h"
#include "app/messaging/views/progress_ring_painter.h"
#include "app/ui/format/accessible_row_text.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace kestrin::messaging {

namespace {

// Space above and below the divider pill; dividerHeight counts it twice.
constexpr qreal kRowDividerMargin = 8;

}  // namespace

// The parent serves as the widget for file bubbles and image previews; if it is not a QWidget, the
// qobject_cast hands them null.
MessageRowDelegate::MessageRowDelegate(ConversationPageState &state, QObject *parent)
    : QAbstractItemDelegate(parent),
      m_state(state),
      m_thumbs(new MediaThumbLoads(this)),
      m_files(new FileBubbleStates(qobject_cast<QWidget *>(parent), this))
{
    connect(m_thumbs, &MediaThumbLoads::changed, this, &MessageRowDelegate::repaintNeeded);
    connect(m_files, &FileBubbleStates::changed, this, &MessageRowDelegate::repaintNeeded);
    connect(m_files, &FileBubbleStates::spinnerTick, this, &MessageRowDelegate::animationTick);
    // The QPointer turns null when the delegate is destroyed, so a later call from the model gets
    // an empty string instead of reaching a dead object.
    m_state.model().setRowTextSource([delegate = QPointer(this)](int messageIndex) {
        return delegate ? delegate->accessibleText(messageIndex) : QString();
    });
}

// An empty result is the signal for "no divider": dividerHeight returns 0 for it.
QString MessageRowDelegate::dividerLabel(int messageIndex) const
{
    return hasDivider(messageIndex) ? formatMessageTimeLabel(m_state.model().at(messageIndex).timestamp) : QString();
}

QString MessageRowDelegate::accessibleText(int messageIndex) const
{
    const ChatMessage &message = m_state.model().at(messageIndex);
    // The same condition as showSenderName in bubbleInput; change both together, or the spoken row
    // names a sender that the painted one does not.
    const bool showSender = m_state.isGroup() && !message.mine;
    QString status;
    if (message.deliveryStatus == MessageDeliveryStatus::sending)
        status = QStringLiteral("发送中");
    else if (message.deliveryStatus == MessageDeliveryStatus::failed)
        status = QStringLiteral("发送失败");
    return ui::accessibleRowText({dividerLabel(messageIndex), showSender ? m_state.resolveSenderDisplay(message).name : QString(),
                                  conversationPreviewText(message), status});
}

// The look combines the message with its file state under the current media scope, so the same
// message can look different from one call to the next.
FileBubbleLook MessageRowDelegate::fileLook(const ChatMessage &message) const
{
    return fileBubbleLook(message, m_files->stateFor(message, m_state.inputs().mediaScopeKey));
}

bool MessageRowDelegate::hasDivider(int messageIndex) const
{
    const MessageListModel &model = m_state.model();
    // The first message has no predecessor, so the rule receives null and decides from the message
    // alone.
    const ChatMessage *previous = messageIndex > 0 ? &model.at(messageIndex - 1) : nullptr;
    return needsTimeSeparator(previous, model.at(messageIndex));
}

// Pill height plus both margins: a pill 20 high takes 20 + 2 * 8 = 36. Without a divider it is 0,
// so callers can add or subtract it unconditionally.
qreal MessageRowDelegate::dividerHeight(int messageIndex) const
{
    const QString label = dividerLabel(messageIndex);
    if (label.isEmpty())
        return 0;
    return messageTimeDividerPillSize(label).height() + 2 * kRowDividerMargin;
}

// Gathers everything the shared bubble layout and painter need, so that they never read the page
// state themselves. messageIndex must be a valid message index, not a view row; callers deal with
// the load-earlier row first.
MessageBubbleInput MessageRowDelegate::bubbleInput(int messageIndex, qreal windowWidth) const
{
    const MessageListModel &model = m_state.model();
    const ChatMessage &message = model.at(messageIndex);
    const ConversationPageInputs &inputs = m_state.inputs();
    MessageBubbleInput input;
    input.message = message;
    input.desktop = inputs.desktop;
    input.highlighted = m_state.highlightedKey() == messageIdentityKey(message);
    // A message continues the one above when both are on the same side and no divider separates
    // them. The index test comes first because index 0 has nothing before it.
    input.continuation = messageIndex > 0 && model.at(messageIndex - 1).mine == message.mine && !hasDivider(messageIndex);
    input.windowWidth = windowWidth;
    input.conversationAvatarUrl = inputs.conversation.avatarUrl.value_or(QString());
    input.conversationMembers = m_state.memberAvatarItems();
    const SenderDisplay sender = m_state.resolveSenderDisplay(message);
    input.sender = {sender.name, sender.initial, sender.color, sender.avatarUrl.value_or(QString())};
    input.showSenderName = m_state.isGroup() && !message.mine;
    input.ownInitial = avatarInitial(inputs.ownName, QStringLiteral("我"));
    // Without a valid chosen colour, the avatar colour is derived from the user's own name.
    input.ownColour = inputs.ownAvatarColor.isValid() ? inputs.ownAvatarColor : avatarColorFor(inputs.ownName);
    input.ownAvatarUrl = inputs.ownAvatarUrl.value_or(QString());
    input.mediaCacheScope = inputs.mediaScopeKey;
    // The layout needs a file card's size in advance. The width is the bubble's less its side
    // padding, say 260 - 12 - 12 = 236, and the height follows from that width and the current
    // file look.
    if (messageBubbleKind(message) == MessageBubbleKind::file) {
        const QMarginsF padding = bubbleColours(message, inputs.desktop).padding;
        const qreal width = fileBubbleWidth(inputs.desktop, windowWidth) - padding.left() - padding.right();
        input.fileCardSize = QSizeF(width, fileBubbleContentHeight(fileLook(message), width));
    }
    return input;
}

QSize MessageRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int messageIndex = m_state.model().messageIndexOfRow(index.row());
    // The load-earlier row has a fixed height and no message behind it, so it must return before
    // bubbleInput indexes the model.
    if (messageIndex < 0)
        return QSize(option.rect.width(), kLoadEarlierHeight);
    const MessageBubbleInput input = bubbleInput(messageIndex, option.rect.width());
    const ChatMessageRowLayout layout = layoutChatMessageRow(input, option.rect.width());
    // The fractional height is rounded up so that nothing is cut off, then the gap is added below
    // the message: a divider of 36 and a layout of 50.4 give 87 + 8 = 95.
    return QSize(option.rect.width(), qCeil(dividerHeight(messageIndex) + layout.size.height()) + kRowGap);
}

void MessageRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int messageIndex = m_state.model().messageIndexOfRow(index.row());
    // Every way out needs the matching restore(), including the early return for the load-earlier
    // row, or the font, pen and translation leak into the next row.
    painter->save();
    if (messageIndex < 0) {
        QFont font = messageTextFont(m_state.isDesktop());
        font.setPixelSize(13);
        painter->setFont(font);
        // While older messages load, the row turns grey and changes its text; editorEvent ignores
        // clicks on it for the same time.
        const bool loading = m_state.loadingOlder();
        painter->setPen(loading ? QColor(0x9A, 0xA4, 0xB2) : QColor(0x1F, 0x4B, 0x8F));
        painter->drawText(option.rect, Qt::AlignCenter, loading ? QStringLiteral("加载中...") : QStringLiteral("加载更早消息"));
        painter->restore();
        return;
    }
    const ChatMessage &message = m_state.model().at(messageIndex);
    const qreal divider = dividerHeight(messageIndex);
    if (divider > 0)
        paintMessageTimeDivider(*painter, QRectF(option.rect.left(), option.rect.top(), option.rect.width(), divider),
                                dividerLabel(messageIndex));
    const MessageBubbleInput input = bubbleInput(messageIndex, option.rect.width());
    const ChatMessageRowLayout layout = layoutChatMessageRow(input, option.rect.width());
    ChatMessageRowPaintState state;
    state.highlight = input.highlighted ? 1 : 0;
    // Type 2 is an image message, as localAttachmentMessage sets it. Only these ask for a
    // thumbnail, identified by media scope and message, with the trimmed URL and any local preview
    // as sources.
    if (message.type == 2)
        state.imageThumb = m_thumbs->state(imageCanvasCacheFileName(input.mediaCacheScope, message),
                                           message.url.value_or(QString()).trimmed(), message.localPreview);
    // An own message on its way shows a turning ring until the server has it.
    state.spinnerAngle = spinnerAngleNow();
    // Asked for during painting, so a sending row requests further ticks only when it is drawn.
    if (message.deliveryStatus == MessageDeliveryStatus::sending)
        m_files->keepSpinnerTurning();
    // Layout rectangles start at the message's own top left, below the divider. editorEvent
    // subtracts the same offset from the mouse position.
    painter->translate(option.rect.left(), option.rect.top() + divider);
    paintChatMessageRow(*painter, layout, input, state);
    // The card's content is painted after the row, inside the content rectangle whose size came
    // from fileCardSize.
    if (messageBubbleKind(message) == MessageBubbleKind::file && !layout.content.isEmpty()) {
        const FileBubbleLook look = fileLook(message);
        // A ring without a progress value has to turn to show activity; one with a value shows its
        // share and needs no ticks.
        if (look.trailing == FileBubbleTrailing::sendingRing && !look.ringValue)
            m_files->keepSpinnerTurning();
        paintFileBubbleContent(*painter, layout.content, look, spinnerAngleNow());
    }
    painter->restore();
}

// A left press is only remembered; the actions run on release. Returning true marks the event as
// handled, false leaves it to the view.
bool MessageRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    const int messageIndex = m_state.model().messageIndexOfRow(index.row());
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        m_pressedRow = index.row();
        m_pressed.start();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // A long press needs press and release on the same row, at least kLongPressMs apart: 620
        // ms on row 7 counts, while a release on row 8 is treated as an ordinary click there.
        const bool longPress = m_pressedRow == index.row() && m_pressed.isValid() && m_pressed.elapsed() >= kLongPressMs;
        // Cleared on every left release, so a release without a new press cannot count as a long
        // press.
        m_pressedRow = -1;
        // Only the compact layout has the action sheet. On desktop a long press goes on as a
        // normal click, since the context menu offers the actions there.
        if (longPress && messageIndex >= 0 && !m_state.isDesktop()) {
            if (const auto &open = conversationActionEntryPoints().openMessageActionSheet)
                open(m_state, m_state.model().at(messageIndex));
            return true;
        }
        if (messageIndex < 0) {
            // The guard keeps repeated clicks from starting a second load; the click is consumed
            // either way.
            if (!m_state.loadingOlder())
                m_state.loadOlderMessages();
            return true;
        }
        // A copy rather than a reference into the model, so it stays usable if a call below
        // changes the list.
        const ChatMessage message = m_state.model().at(messageIndex);
        const MessageBubbleInput input = bubbleInput(messageIndex, option.rect.width());
        const ChatMessageRowLayout layout = layoutChatMessageRow(input, option.rect.width());
        // Converts to message coordinates, undoing paint's translation: with the row at y 300 and
        // a divider of 36, a click at y 350 becomes 14.
        const QPointF at = static_cast<QMouseEvent *>(event)->position() - QPointF(option.rect.topLeft()) -
                           QPointF(0, dividerHeight(messageIndex));
        // The targets are tried in order and the first hit wins. The failure mark is widened by 4
        // on each side to make it easier to hit, and reacts only while the message is failed.
        if (message.deliveryStatus == MessageDeliveryStatus::failed && layout.mark.adjusted(-4, -4, 4, 4).contains(at)) {
            m_state.retryFailedMessage(message);
            return true;
        }
        if (messageBubbleKind(message) == MessageBubbleKind::file && layout.content.contains(at)) {
            m_files->open(message, input.mediaCacheScope, input.desktop);
            return true;
        }
        if (messageBubbleKind(message) == MessageBubbleKind::image && layout.content.contains(at)) {
            showImageMessagePreview(qobject_cast<QWidget *>(parent()), message, input.mediaCacheScope, input.desktop);
            return true;
        }
        // The quote is tested only when the message has a reply, which is what makes the
        // dereference below valid.
        if (message.reply && layout.quote.contains(at)) {
            if (const auto &locate = conversationActionEntryPoints().locateQuotedMessage)
                locate(m_state, *message.reply);
            return true;
        }
        return false;
    }
    // Context menus belong to the desktop layout and to messages; the load-earlier row has none.
    // The event counts as handled even when no menu entry point is set.
    if (event->type() == QEvent::ContextMenu && messageIndex >= 0 && m_state.isDesktop()) {
        if (const auto &open = conversationActionEntryPoints().openMessageContextMenu)
            open(m_state, m_state.model().at(messageIndex), static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return false;
}

}  // namespace kestrin::messaging
