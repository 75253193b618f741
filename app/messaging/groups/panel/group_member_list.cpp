/*
 * Shows a group's active members as a list of painted rows, each with an avatar, name, role pill
 * and subtitle, plus a management button where the viewer has actions on that member. The model
 * stores each member with permission flags worked out when the list is set, and the delegate reads
 * them back through roles to paint and to test clicks. No child widget exists for the button, so
 * painting, clicks and tooltips share one rectangle function. Mouse and keyboard both end in the
 * delegate's memberActionRequested signal, which carries a row number, and both are ignored while
 * the model is busy.
 */
#include "app/messaging/groups/panel/group_member_list.h"

#include "app/messaging/groups/panel/group_panel_style.h"
#include "app/messaging/message_display.h"
#include "app/messaging/views/avatar_image_loads.h"
#include "app/messaging/views/im_avatar_painter.h"
#include "app/ui/format/accessible_row_text.h"
#include "app/ui/icons/material_icons.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace kestrin::messaging {

namespace {

// The name of a member row's painted management button, as its tip and to assistive tools.
const QString kMemberActionsName = QStringLiteral("成员管理");

}  // namespace

namespace group_member_row_parts {

constexpr int kSidePadding = 4;
constexpr int kActionSize = 32;

// The background colour is keyed on the user id rather than the name, so it does not depend on
// what the member is called. A member without an avatar gets an empty image URL, leaving the
// initial and colour to describe the look.
ImAvatarLook memberAvatarLook(const ChatGroupMember &member)
{
    ImAvatarLook look;
    look.initial = avatarInitial(member.name);
    look.backgroundColor = avatarColorFor(QString::number(member.userId));
    look.size = GroupMemberDelegate::kAvatarSize;
    look.imageUrl = member.avatar.value_or(QString());
    return look;
}

// Sizes are in pixels because paint() places the two text lines at fixed pixel offsets. The family
// and other traits still come from the view's font.
QFont rowFont(const QFont &base, int pixels, int weight)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

}  // namespace group_member_row_parts


// Both flags are computed here once, so a change in the viewer's roles shows only after another
// call. The reset also makes the view recompute its height, which is why the rows must be complete
// before endResetModel().
void GroupMemberListModel::setMembers(const QList<ChatGroupMember> &activeMembers, const GroupRoles &roles)
{
    beginResetModel();
    m_members.clear();
    for (const ChatGroupMember &member : activeMembers)
        m_members.append({member, roles.hasMemberActions(member), roles.canRemoveMember(member)});
    endResetModel();
}

void GroupMemberListModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    // Busy is not exposed as a role, so this signal is what gets the rows repainted with dimmed
    // buttons. With no rows the last index would be row -1, hence the check.
    if (!m_members.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_members.size()) - 1));
}

int GroupMemberListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_members.size());
}

QVariant GroupMemberListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_members.size())
        return {};
    const Row &row = m_members.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.member.name;
    case Qt::AccessibleTextRole:
        return ui::accessibleRowText({row.member.name, memberRoleBadge(row.member.role), groupMemberSubtitle(row.member)});
    case Qt::AccessibleDescriptionRole:
        return row.hasActions ? ui::accessibleActionsText({kMemberActionsName}) : QString();
    case SubtitleRole:
        return groupMemberSubtitle(row.member);
    case BadgeRole:
        return memberRoleBadge(row.member.role);
    case HasActionsRole:
        return row.hasActions;
    case RemovableRole:
        return row.removable;
    case UserIdRole:
        return row.member.userId;
    default:
        return {};
    }
}

GroupMemberDelegate::GroupMemberDelegate(QListView *view) : QStyledItemDelegate(view), m_loads(new AvatarImageLoads(this))
{
    // Rows are painted on the viewport, not on the view itself, so the viewport is the widget to
    // refresh.
    m_loads->repaintOnChange(view->viewport());
}

// The one source of the button's position, in the same coordinates as the row. QRect::right() is
// the last pixel inside, hence the + 1: a row spanning x 0 to 399 gives 399 - 4 - 32 + 1 = 364, so
// the button covers 364 to 395 and leaves 4 pixels free.
QRect GroupMemberDelegate::actionButtonRect(const QRect &rowRect)
{
    return {rowRect.right() - group_member_row_parts::kSidePadding - group_member_row_parts::kActionSize + 1, rowRect.center().y() - group_member_row_parts::kActionSize / 2, group_member_row_parts::kActionSize, group_member_row_parts::kActionSize};
}

QSize GroupMemberDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), kRowHeight};
}

void GroupMemberDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const GroupMemberListModel *>(index.model());
    // Paints straight from the concrete model, so a proxy model placed in between would leave the
    // rows blank.
    if (!model)
        return;
    const ChatGroupMember &member = model->memberAt(index.row());
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);

    const ImAvatarLook look = group_member_row_parts::memberAvatarLook(member);
    m_loads->request(look);
    const QRectF avatarRect(rect.left() + group_member_row_parts::kSidePadding, rect.center().y() - kAvatarSize / 2.0 + 0.5, kAvatarSize, kAvatarSize);
    paintImAvatar(*painter, avatarRect, look);

    const bool hasActions = index.data(GroupMemberListModel::HasActionsRole).toBool();
    const QRect action = actionButtonRect(rect);
    const qreal textLeft = avatarRect.right() + 12;
    const qreal textRight = (hasActions ? action.left() - 8 : rect.right() - group_member_row_parts::kSidePadding);
    const QFont nameFont = group_member_row_parts::rowFont(option.font, 13, QFont::DemiBold);
    const QFont badgeFont = group_member_row_parts::rowFont(option.font, 10, QFont::Medium);
    const QFont subtitleFont = group_member_row_parts::rowFont(option.font, 11, QFont::Normal);

    // First line: the name, then the role pill when there is one.
    const QString badge = index.data(GroupMemberListModel::BadgeRole).toString();
    const QFontMetricsF badgeMetrics(badgeFont);
    const qreal pillWidth = badge.isEmpty() ? 0 : badgeMetrics.horizontalAdvance(badge) + 12;
    // The pill's width and its 6 pixel gap are reserved before the name is elided, so a long name
    // shortens instead of pushing the pill out. A badge text 20 pixels wide makes a 32 pixel pill
    // and takes 38 from the name.
    const qreal nameSpace = std::max<qreal>(0, textRight - textLeft - (pillWidth > 0 ? pillWidth + 6 : 0));
    const QFontMetricsF nameMetrics(nameFont);
    const QString name = nameMetrics.elidedText(member.name.simplified(), Qt::ElideRight, nameSpace);
    const qreal nameTop = rect.top() + 11;
    painter->setFont(nameFont);
    painter->setPen(QColor(0x1F, 0x29, 0x37));
    const QRectF nameRect(textLeft, nameTop, nameSpace, nameMetrics.height());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter, name);
    if (!badge.isEmpty()) {
        // Placed after the elided text's real width, so the pill follows a short name directly
        // rather than sitting at the right edge.
        const QRectF pill(textLeft + nameMetrics.horizontalAdvance(name) + 6, nameTop + (nameMetrics.height() - 16) / 2, pillWidth, 16);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xE8, 0xEE, 0xF8));
        painter->drawRoundedRect(pill, 8, 8);
        painter->setFont(badgeFont);
        painter->setPen(kGroupPrimaryColor);
        painter->drawText(pill, Qt::AlignCenter, badge);
    }

    // Second line: account and organisation.
    const QFontMetricsF subtitleMetrics(subtitleFont);
    painter->setFont(subtitleFont);
    painter->setPen(QColor(0x8A, 0x94, 0xA6));
    const QRectF subtitleRect(textLeft, rect.top() + 33, std::max<qreal>(0, textRight - textLeft), subtitleMetrics.height());
    painter->drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      subtitleMetrics.elidedText(index.data(GroupMemberListModel::SubtitleRole).toString(), Qt::ElideRight,
                                                 subtitleRect.width()));

    if (hasActions) {
        const bool removable = index.data(GroupMemberListModel::RemovableRole).toBool();
        QColor color = removable ? kGroupDangerColor : kGroupMutedColor;
        if (model->busy())
            color.setAlpha(90);
        const QString icon = removable ? QStringLiteral("more_horiz") : QStringLiteral("manage_accounts");
        const int iconSize = 20;
        // For a 32 pixel button center() is left + 15, so the icon starts at left + 15 - 10 + 1 =
        // left + 6, with 6 pixels on either side.
        const QRect iconRect(action.center().x() - iconSize / 2 + 1, action.center().y() - iconSize / 2 + 1, iconSize, iconSize);
        painter->drawPixmap(iconRect, ui::materialPixmap(icon, ui::IconStyle::outlined, color, iconSize, painter->device()->devicePixelRatioF()));
    }

    // No separator below the last row. The half pixel offset centres the 1 pixel antialiased line
    // on a single pixel row, keeping it sharp.
    if (index.row() + 1 < model->rowCount()) {
        painter->setPen(QPen(QColor(0xEE, 0xF1, 0xF5), 1));
        painter->drawLine(QPointF(textLeft, rect.bottom() + 0.5), QPointF(rect.right(), rect.bottom() + 0.5));
    }
    painter->restore();
}

// Reacts to a left button release inside the painted button of a row with actions. Returning false
// for other releases leaves them to the view as unhandled.
bool GroupMemberDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const auto *members = qobject_cast<GroupMemberListModel *>(model);
    if (mouse->button() != Qt::LeftButton || !members || members->busy() ||
        !index.data(GroupMemberListModel::HasActionsRole).toBool() ||
        !actionButtonRect(option.rect).contains(mouse->position().toPoint()))
        return false;
    Q_EMIT memberActionRequested(index.row());
    return true;
}

bool GroupMemberDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && index.data(GroupMemberListModel::HasActionsRole).toBool() &&
        actionButtonRect(option.rect).contains(event->pos())) {
        // The hit test uses widget coordinates, while QToolTip needs global ones. The tip also
        // appears while busy.
        QToolTip::showText(event->globalPos(), kMemberActionsName, view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

GroupMemberListView::GroupMemberListView(QWidget *parent)
    : QListView(parent), m_model(new GroupMemberListModel(this)), m_delegate(new GroupMemberDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::TabFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The widget is always as tall as its rows, so scrolling is left to whatever contains it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(m_model, &QAbstractItemModel::modelReset, this, &GroupMemberListView::fitToRows);
    // No reset has happened yet, so the empty list needs its first height set by hand.
    fitToRows();
}

// Keyboard counterpart of editorEvent(), with the same busy and action checks. It works on the
// current row, which arrow keys move even though selection is off; keys that do not trigger an
// action go on to QListView.
void GroupMemberListView::keyPressEvent(QKeyEvent *event)
{
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    const QModelIndex current = currentIndex();
    if (press && current.isValid() && !m_model->busy() && current.data(GroupMemberListModel::HasActionsRole).toBool()) {
        Q_EMIT m_delegate->memberActionRequested(current.row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void GroupMemberListView::fitToRows()
{
    // Relies on sizeHint() giving each row the same height. An empty list is 2 pixels tall.
    setFixedHeight(m_model->rowCount() * GroupMemberDelegate::kRowHeight + 2);
}

}  // namespace kestrin::messaging
