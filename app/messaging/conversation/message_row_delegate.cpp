#include "app/messaging/conversation/message_row_delegate.h"

#include "app/messaging/conversation/conversation_actions.h"
#include "app/messaging/conversation/conversation_page_state.h"
#include "app/messaging/message_display.h"
#include "app/messaging/views/image_message_canvas.h"
#include "app/messaging/views/message_bubble_look.h"
#include "app/messaging/views/message_time_divider.h"
#include "app/messaging/views/pending_attachment.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kestrin::messaging {

namespace {

constexpr qreal kRowDividerMargin = 8;

void paintFileCard(QPainter &painter, const QRectF &rect, const ChatMessage &message)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xE3, 0xE8, 0xEF), 1));
    painter.setBrush(QColor(0xF7, 0xF9, 0xFC));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const QRectF badge(rect.left() + 10, rect.center().y() - 18, 36, 36);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1F, 0x4B, 0x8F));
    painter.drawRoundedRect(badge, 6, 6);
    QFont font = messageTextFont(true);
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString name = message.name.value_or(QString()).trimmed();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    painter.drawText(badge, Qt::AlignCenter, dot < 0 ? QStringLiteral("FILE") : name.mid(dot + 1, 4).toUpper());
    const QRectF text(badge.right() + 10, rect.top() + 10, rect.right() - badge.right() - 20, rect.height() - 20);
    font.setBold(false);
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor(0x1F, 0x29, 0x37));
    const QString shownName = name.isEmpty() ? QStringLiteral("文件") : name;
    painter.drawText(QRectF(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(shownName, Qt::ElideMiddle, int(text.width())));
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(QColor(0x8A, 0x94, 0xA6));
    painter.drawText(QRectF(text.left(), text.center().y(), text.width(), text.height() / 2),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     message.size ? formatPendingAttachmentSize(*message.size) : QString());
    painter.restore();
}

}  // namespace

MessageRowDelegate::MessageRowDelegate(ConversationPageState &state, QObject *parent)
    : QAbstractItemDelegate(parent), m_state(state), m_thumbs(new MediaThumbLoads(this))
{
    connect(m_thumbs, &MediaThumbLoads::changed, this, &MessageRowDelegate::repaintNeeded);
}

bool MessageRowDelegate::hasDivider(int messageIndex) const
{
    const MessageListModel &model = m_state.model();
    const ChatMessage *previous = messageIndex > 0 ? &model.at(messageIndex - 1) : nullptr;
    return needsTimeSeparator(previous, model.at(messageIndex));
}

qreal MessageRowDelegate::dividerHeight(int messageIndex) const
{
    if (!hasDivider(messageIndex))
        return 0;
    const QString label = formatMessageTimeLabel(m_state.model().at(messageIndex).timestamp);
    return messageTimeDividerPillSize(label).height() + 2 * kRowDividerMargin;
}

MessageBubbleInput MessageRowDelegate::bubbleInput(int messageIndex, qreal windowWidth) const
{
    const MessageListModel &model = m_state.model();
    const ChatMessage &message = model.at(messageIndex);
    const ConversationPageInputs &inputs = m_state.inputs();
    MessageBubbleInput input;
    input.message = message;
    input.desktop = inputs.desktop;
    input.highlighted = m_state.highlightedKey() == messageIdentityKey(message);
    input.continuation = messageIndex > 0 && model.at(messageIndex - 1).mine == message.mine && !hasDivider(messageIndex);
    input.windowWidth = windowWidth;
    input.conversationAvatarUrl = inputs.conversation.avatarUrl.value_or(QString());
    input.conversationMembers = m_state.memberAvatarItems();
    const SenderDisplay sender = m_state.resolveSenderDisplay(message);
    input.sender = {sender.name, sender.initial, sender.color, sender.avatarUrl.value_or(QString())};
    input.showSenderName = m_state.isGroup() && !message.mine;
    input.ownInitial = avatarInitial(inputs.ownName, QStringLiteral("我"));
    input.ownColour = inputs.ownAvatarColor.isValid() ? inputs.ownAvatarColor : avatarColorFor(inputs.ownName);
    input.ownAvatarUrl = inputs.ownAvatarUrl.value_or(QString());
    input.mediaCacheScope = inputs.mediaScopeKey;
    return input;
}

QSize MessageRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int messageIndex = m_state.model().messageIndexOfRow(index.row());
    if (messageIndex < 0)
        return QSize(option.rect.width(), kLoadEarlierHeight);
    const MessageBubbleInput input = bubbleInput(messageIndex, option.rect.width());
    const ChatMessageRowLayout layout = layoutChatMessageRow(input, option.rect.width());
    return QSize(option.rect.width(), qCeil(dividerHeight(messageIndex) + layout.size.height()) + kRowGap);
}

void MessageRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int messageIndex = m_state.model().messageIndexOfRow(index.row());
    painter->save();
    if (messageIndex < 0) {
        QFont font = messageTextFont(m_state.isDesktop());
        font.setPixelSize(13);
        painter->setFont(font);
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
                                formatMessageTimeLabel(message.timestamp));
    const MessageBubbleInput input = bubbleInput(messageIndex, option.rect.width());
    const ChatMessageRowLayout layout = layoutChatMessageRow(input, option.rect.width());
    ChatMessageRowPaintState state;
    state.highlight = input.highlighted ? 1 : 0;
    if (message.type == 2)
        state.imageThumb = m_thumbs->state(imageCanvasCacheFileName(input.mediaCacheScope, message),
                                           message.url.value_or(QString()).trimmed(), message.localPreview);
    painter->translate(option.rect.left(), option.rect.top() + divider);
    paintChatMessageRow(*painter, layout, input, state);
    if (message.type == 8 && !layout.content.isEmpty())
        paintFileCard(*painter, layout.content, message);
    painter->restore();
}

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
        const bool longPress = m_pressedRow == index.row() && m_pressed.isValid() && m_pressed.elapsed() >= kLongPressMs;
        m_pressedRow = -1;
        if (longPress && messageIndex >= 0 && !m_state.isDesktop()) {
            if (const auto &open = conversationActionEntryPoints().openMessageActionSheet)
                open(m_state, m_state.model().at(messageIndex));
            return true;
        }
        if (messageIndex < 0) {
            if (!m_state.loadingOlder())
                m_state.loadOlderMessages();
            return true;
        }
        const ChatMessage message = m_state.model().at(messageIndex);
        const MessageBubbleInput input = bubbleInput(messageIndex, option.rect.width());
        const ChatMessageRowLayout layout = layoutChatMessageRow(input, option.rect.width());
        const QPointF at = static_cast<QMouseEvent *>(event)->position() - QPointF(option.rect.topLeft()) -
                           QPointF(0, dividerHeight(messageIndex));
        if (message.deliveryStatus == MessageDeliveryStatus::failed && layout.mark.adjusted(-4, -4, 4, 4).contains(at)) {
            m_state.retryFailedMessage(message);
            return true;
        }
        if (message.reply && layout.quote.contains(at)) {
            if (const auto &locate = conversationActionEntryPoints().locateQuotedMessage)
                locate(m_state, *message.reply);
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::ContextMenu && messageIndex >= 0 && m_state.isDesktop()) {
        if (const auto &open = conversationActionEntryPoints().openMessageContextMenu)
            open(m_state, m_state.model().at(messageIndex), static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return false;
}

}  // namespace kestrin::messaging
