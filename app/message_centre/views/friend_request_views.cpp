/*
 * Draws friend requests as rows of a list and turns a click on a row's button into a signal. What
 * a row offers follows from the card's status and its outgoing flag: friendRequestActions and
 * friendRequestStatusLook feed the painting, the accessible texts and the click test alike. The
 * buttons are not widgets, so paint and editorEvent each work out their places through buttonRects
 * and must go on sharing it. A click changes no card here; it only emits actionRequested, and the
 * row looks different once the model holds a card with another status.
 */
#include "app/message_centre/views/friend_request_views.h"

#include "app/message_centre/views/row_painting.h"
#include "app/ui/format/accessible_row_text.h"

#include <QAbstractItemView>
#include <QMouseEvent>

namespace kestrin::message_centre {

namespace {

// The painted part of a row; sizeHint adds 1 px for the divider, so a row takes 65 px.
constexpr int kRequestRowHeight = 64;

// Gives null for an index that has no FriendRequestListModel directly behind it, such as one from
// a proxy model, so callers must test the result.
const FriendRequestCard *requestOf(const QModelIndex &index)
{
    auto *model = dynamic_cast<const FriendRequestListModel *>(index.model());
    return model ? model->rowAt(index.row()) : nullptr;
}

// Serves both as the model's key function and as the value of kViewKeyRole, so a key read from a
// row also finds that row through rowOfKey. Id 42 gives "friend-request-42".
QString requestRowKey(const FriendRequestCard &card) { return QStringLiteral("friend-request-") + QString::number(card.id); }

struct RequestButtonLook {
    QColor text;
    QColor background;
};

RequestButtonLook requestButtonLook(FriendRequestAction action)
{
    switch (action) {
    case FriendRequestAction::accept:
        return {QColor(0x2E, 0x7D, 0x32), QColor(0xE8, 0xF5, 0xE9)};
    case FriendRequestAction::reject:
        return {QColor(0xC0, 0x39, 0x2B), QColor(0xFD, 0xEC, 0xEC)};
    case FriendRequestAction::withdraw:
        return {QColor(0x5C, 0x67, 0x73), QColor(0xF1, 0xF3, 0xF5)};
    }
    return {};
}

// What the row reads: name, status chip, summary; the trailing text of a settled request repeats
// the chip, so it is read only where it says more.
QString friendRequestAccessibleText(const FriendRequestCard &card)
{
    const FriendRequestStatusLook status = friendRequestStatusLook(card.status, card.outgoing);
    // ACCEPTED, REJECTED, CANCELED and DELETED use one text for chip and trailing text, so nothing
    // is added for them. A status that is neither one of these nor PENDING has no buttons and
    // differing texts, so both are read, such as "收到申请" and "待处理".
    const bool trailingShown = friendRequestActions(card).isEmpty() && status.trailingText != status.chipLabel;
    return ui::accessibleRowText({card.name, status.chipLabel, card.summary, trailingShown ? status.trailingText : QString()});
}

QString friendRequestActionsText(const FriendRequestCard &card)
{
    QStringList labels;
    // The actions come right to left; prepending turns them round, so a received request is read
    // as it looks from the left: "拒绝", then "同意".
    for (FriendRequestAction action : friendRequestActions(card))
        labels.prepend(friendRequestActionLabel(action));
    return ui::accessibleActionsText(labels);
}

}  // namespace

// Statuses are compared exactly, capitals included, and the wording depends on which side sent the
// request. Whatever matches none of the four tests reaches the last two returns, so an unknown
// status looks pending although friendRequestActions gives it no buttons.
FriendRequestStatusLook friendRequestStatusLook(const QString &status, bool outgoing)
{
    const QColor grey(0x6C, 0x75, 0x7D);
    const QColor greyBackground(0xF1, 0xF3, 0xF5);
    if (status == QLatin1String("ACCEPTED")) {
        const QString label = outgoing ? QStringLiteral("已通过") : QStringLiteral("已同意");
        return {label, QColor(0x2E, 0x7D, 0x32), QColor(0xE8, 0xF5, 0xE9), label};
    }
    if (status == QLatin1String("REJECTED")) {
        const QString label = outgoing ? QStringLiteral("已被拒绝") : QStringLiteral("已拒绝");
        return {label, QColor(0xC0, 0x39, 0x2B), QColor(0xFD, 0xEC, 0xEC), label};
    }
    if (status == QLatin1String("CANCELED")) {
        const QString label = outgoing ? QStringLiteral("已撤销") : QStringLiteral("对方已撤销");
        return {label, grey, greyBackground, label};
    }
    if (status == QLatin1String("DELETED"))
        return {QStringLiteral("好友已删除"), grey, greyBackground, QStringLiteral("好友已删除")};
    if (outgoing)
        return {QStringLiteral("已发申请"), QColor(0x1F, 0x4B, 0x8F), QColor(0xEA, 0xF1, 0xFB), QStringLiteral("待对方处理")};
    return {QStringLiteral("收到申请"), QColor(0x7B, 0x1F, 0xA2), QColor(0xF3, 0xE5, 0xF5), QStringLiteral("待处理")};
}

bool isPendingRequest(const FriendRequestCard &card) { return card.status == QLatin1String("PENDING"); }

QList<FriendRequestAction> friendRequestActions(const FriendRequestCard &card)
{
    if (!isPendingRequest(card))
        return {};
    if (card.outgoing)
        return {FriendRequestAction::withdraw};
    return {FriendRequestAction::accept, FriendRequestAction::reject};
}

QString friendRequestActionLabel(FriendRequestAction action)
{
    switch (action) {
    case FriendRequestAction::accept:
        return QStringLiteral("同意");
    case FriendRequestAction::reject:
        return QStringLiteral("拒绝");
    case FriendRequestAction::withdraw:
        return QStringLiteral("撤销");
    }
    return {};
}

FriendRequestListModel::FriendRequestListModel(QObject *parent)
    : KeyedListModel<FriendRequestCard>(requestRowKey, parent)
{
}

// If rowAt finds no card, the result is an empty QVariant whatever the role. The name is given as
// display text although the delegate paints the row itself, because Qt's item views match typed
// letters against it.
QVariant FriendRequestListModel::data(const QModelIndex &index, int role) const
{
    const FriendRequestCard *card = rowAt(index.row());
    if (!card)
        return {};
    if (role == kViewKeyRole)
        return requestRowKey(*card);
    if (role == Qt::DisplayRole)
        return card->name;
    if (role == Qt::AccessibleTextRole)
        return friendRequestAccessibleText(*card);
    if (role == Qt::AccessibleDescriptionRole)
        return friendRequestActionsText(*card);
    return {};
}

FriendRequestRowDelegate::FriendRequestRowDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view), m_avatars(new RowAvatars(view))
{
}

// QRect::right() is the last pixel inside, hence the + 1 before the 12 px margin. In a row 300 px
// wide starting at 0, "同意" spans 232 to 288 and "拒绝" 168 to 224, with a gap of 8.
QList<QPair<FriendRequestAction, QRect>> FriendRequestRowDelegate::buttonRects(const FriendRequestCard &card,
                                                                               const QRect &rowRect)
{
    QList<QPair<FriendRequestAction, QRect>> buttons;
    const int top = rowRect.top() + (kRequestRowHeight - 28) / 2;
    int right = rowRect.right() + 1 - 12;
    for (FriendRequestAction action : friendRequestActions(card)) {
        buttons.append({action, QRect(right - 56, top, 56, 28)});
        right -= 56 + 8;
    }
    return buttons;
}

QSize FriendRequestRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return QSize(300, kRequestRowHeight + 1);
}

void FriendRequestRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const FriendRequestCard *card = requestOf(index);
    if (!card)
        return;
    // The view's painter goes on to other rows, so the pen, brush and antialiasing set below must
    // be undone by restore.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row(option.rect.left(), option.rect.top(), option.rect.width(), kRequestRowHeight);
    painter->fillRect(row, Qt::white);
    messaging::ImAvatarLook look;
    look.initial = card->initial;
    look.backgroundColor = card->avatarColor;
    look.size = 28;
    look.imageUrl = card->avatarUrl.value_or(QString());
    look.cornerFactor = 0.22;
    m_avatars->paint(*painter, QRectF(row.left() + 12, row.top() + (kRequestRowHeight - 28) / 2.0, 28, 28), look);

    const FriendRequestStatusLook status = friendRequestStatusLook(card->status, card->outgoing);
    const QList<QPair<FriendRequestAction, QRect>> buttons = buttonRects(*card, row);
    // The edge that name, chip and summary must stay left of; each branch below moves it. With the
    // two buttons of a 300 px row it goes from 288 to 220 and then to 156, 12 px before the
    // leftmost button.
    qreal right = row.right() + 1 - 12;
    const QFont base = option.font;
    if (buttons.isEmpty()) {
        const QFont trailingFont = rowFont(base, 12);
        const qreal width = QFontMetricsF(trailingFont).horizontalAdvance(status.trailingText);
        drawElidedText(*painter, QRectF(right - width, row.top(), width, kRequestRowHeight), status.trailingText,
                       trailingFont, QColor(0x98, 0xA2, 0xB3), Qt::AlignRight | Qt::AlignVCenter);
        right -= width + 12;
    } else {
        for (const auto &[action, rect] : buttons) {
            const RequestButtonLook look = requestButtonLook(action);
            painter->setPen(Qt::NoPen);
            painter->setBrush(look.background);
            painter->drawRoundedRect(QRectF(rect), 14, 14);
            drawElidedText(*painter, QRectF(rect), friendRequestActionLabel(action), rowFont(base, 12, QFont::DemiBold), look.text, Qt::AlignCenter);
            right = std::min<qreal>(right, rect.left() - 12);
        }
    }
    const qreal left = row.left() + 12 + 28 + 12;
    const qreal top = row.top() + (kRequestRowHeight - 38) / 2.0;
    // The name, then the status chip right after it.
    const QFont chipFont = rowFont(base, 11, QFont::DemiBold);
    const qreal chipWidth = QFontMetricsF(chipFont).horizontalAdvance(status.chipLabel) + 14;
    // The chip's width and its 8 px gap are taken off first, so a long name is shortened and the
    // chip still fits. The max keeps the width from going negative in a narrow row.
    const qreal nameWidth = drawElidedText(*painter, QRectF(left, top, std::max<qreal>(0, right - left - chipWidth - 8), 20),
                                           card->name, rowFont(base, 14, QFont::Bold), QColor(0x1F, 0x29, 0x37));
    const QRectF chip(left + nameWidth + 8, top + 1, chipWidth, 18);
    painter->setPen(Qt::NoPen);
    painter->setBrush(status.chipBackground);
    painter->drawRoundedRect(chip, 9, 9);
    drawElidedText(*painter, chip, status.chipLabel, chipFont, status.chipText, Qt::AlignCenter);
    drawElidedText(*painter, QRectF(left, top + 21, right - left, 17), card->summary, rowFont(base, 11),
                   QColor(0x98, 0xA2, 0xB3));
    // With the height from sizeHint, the rect's bottom pixel is the one just below the 64 px row,
    // so the divider covers none of the content.
    painter->fillRect(QRectF(row.left(), option.rect.bottom(), row.width(), 1), QColor(0xEE, 0xF1, 0xF5));
    painter->restore();
}

bool FriendRequestRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                           const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const FriendRequestCard *card = requestOf(index);
    if (!card || mouse->button() != Qt::LeftButton)
        return false;
    // option.rect is 1 px taller than the rect paint passes, which changes nothing because
    // buttonRects reads only the top and right edges.
    for (const auto &[action, rect] : buttonRects(*card, option.rect))
        if (rect.contains(mouse->position().toPoint())) {
            Q_EMIT actionRequested(card->id, action);
            return true;
        }
    return false;
}

}  // namespace kestrin::message_centre
