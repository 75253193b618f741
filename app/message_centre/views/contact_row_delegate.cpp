/*
 * Paints the rows of a contacts list and turns a left-button release on a row into the tapped
 * signal. Row data is read from the ContactListModel behind the index at each call, and whether a
 * person counts as selected is asked of the callback given to the constructor, so the delegate
 * stores neither. The compact flag picks between two sets of person-row measures. Both sizeHint
 * and the painting read it, so after the flag changes the view must lay its items out again, or
 * rows are drawn at one height inside rectangles of another.
 */
#include "app/message_centre/views/contact_row_delegate.h"

#include "app/message_centre/views/contact_list_model.h"
#include "app/message_centre/views/row_painting.h"
#include "app/ui/icons/material_icons.h"

#include <QAbstractItemView>
#include <QMouseEvent>

namespace kestrin::message_centre {

namespace {

constexpr int kDepartmentRowHeight = 44;
constexpr int kDesktopPersonRowHeight = 60;
constexpr int kCompactPersonRowHeight = 56;

// Gives null when the index belongs to a model of another class, for example a proxy over
// ContactListModel, whose row numbers need not match. paint then draws nothing and sizeHint falls
// back to the person height.
const ContactRow *contactRowOf(const QModelIndex &index)
{
    auto *model = dynamic_cast<const ContactListModel *>(index.model());
    return model ? model->rowAt(index.row()) : nullptr;
}

messaging::ImAvatarLook contactAvatarLook(const ContactRow &row, qreal size)
{
    messaging::ImAvatarLook look;
    look.initial = row.card.initial;
    look.backgroundColor = row.card.avatarColor;
    look.size = size;
    look.imageUrl = row.card.avatarUrl.value_or(QString());
    look.cornerFactor = 0.22;
    return look;
}

}  // namespace

ContactRowDelegate::ContactRowDelegate(QAbstractItemView *view, std::function<bool(const ContactRow &)> isSelected)
    : QStyledItemDelegate(view), m_isSelected(std::move(isSelected)), m_avatars(new RowAvatars(view)),
      m_fade(new RowHoverFade(view))
{
    // Without tracking, the view gets mouse moves only while a button is held, and the hover look
    // of the rows depends on seeing the bare pointer.
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
}

// The extra pixel is the line that paint draws along the bottom of the row, so the heights are 45
// for a department, 61 for a desktop person and 57 for a compact one.
QSize ContactRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const ContactRow *row = contactRowOf(index);
    if (row && row->kind == ContactRow::Kind::department)
        return QSize(240, kDepartmentRowHeight + 1);
    return QSize(240, (m_compact ? kCompactPersonRowHeight : kDesktopPersonRowHeight) + 1);
}

void ContactRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ContactRow *row = contactRowOf(index);
    if (!row)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row->kind == ContactRow::Kind::department)
        paintDepartment(*painter, option.rect, *row, option.state.testFlag(QStyle::State_MouseOver));
    else
        paintPerson(*painter, option, *row);
    // The 1 px line between rows.
    painter->fillRect(QRectF(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), QColor(0xDD, 0xE4, 0xED));
    painter->restore();
}

void ContactRowDelegate::paintDepartment(QPainter &painter, const QRect &rect, const ContactRow &row, bool hovered) const
{
    const QRect box(rect.left(), rect.top(), rect.width(), kDepartmentRowHeight);
    // An open header keeps its own fill under the pointer; the hover tint shows on closed headers
    // only.
    if (row.expanded || hovered)
        painter.fillRect(box, row.expanded ? QColor(0xF3, 0xF7, 0xFC) : QColor(0xF7, 0xF9, 0xFC));
    // The "▶" marker, a quarter turn clockwise when open.
    painter.save();
    // The origin moves to the middle of the marker, so the rotation turns it on the spot. The
    // surrounding save and restore keep the turn, the small font and the pen from the texts drawn
    // next.
    painter.translate(box.left() + 20, box.center().y() + 0.5);
    if (row.expanded)
        painter.rotate(90);
    QFont marker = rowFont(painter.font(), 10);
    painter.setFont(marker);
    painter.setPen(QColor(0x66, 0x70, 0x85));
    painter.drawText(QRectF(-8, -8, 16, 16), Qt::AlignCenter, QStringLiteral("▶"));
    painter.restore();
    const QFont actionFont = rowFont(painter.font(), 12);
    const QString action = departmentToggleText(row);
    const qreal actionWidth = QFontMetricsF(actionFont).horizontalAdvance(action);
    const QRectF text(box.left() + 36, box.top(), box.width() - 36 - 16, box.height());
    drawElidedText(painter, text, action, actionFont, QColor(0x24, 0x54, 0x93), Qt::AlignRight | Qt::AlignVCenter);
    // The title stops 8 px before the action text, so a long department name is elided and does
    // not run under it. In a 340 px row the shared area is 340 - 36 - 16 = 288 px; a 50 px action
    // leaves 230 px for the title.
    drawElidedText(painter, text.adjusted(0, 0, -actionWidth - 8, 0),
                   departmentHeaderTitle(row),
                   rowFont(painter.font(), 13, QFont::DemiBold), QColor(0x34, 0x40, 0x54));
}

void ContactRowDelegate::paintPerson(QPainter &painter, const QStyleOptionViewItem &option, const ContactRow &row) const
{
    const bool friendRow = row.kind == ContactRow::Kind::friendRow;
    const int height = m_compact ? kCompactPersonRowHeight : kDesktopPersonRowHeight;
    const QRect box(option.rect.left(), option.rect.top(), option.rect.width(), height);
    // Compact rows never show a selection. The callback may be empty, and calling an empty
    // std::function throws, so it is tested first.
    const bool selected = !m_compact && m_isSelected && m_isSelected(row);
    const qreal hover = m_fade->amount(contactRowViewKey(row));
    if (selected || hover > 0)
        painter.fillRect(box, selected ? QColor(0xEA, 0xF2, 0xFC) : blendColour(Qt::transparent, QColor(0xF0, 0xF4, 0xF9), hover));
    // Compact member rows are indented 28 px, the others 16 px. Text starts 12 px after the
    // avatar: at 16 + 36 + 12 = 64 on desktop, 56 for a compact friend and 72 for a compact
    // member.
    const int avatar = !m_compact ? 36 : (friendRow ? 28 : 32);
    const int indent = !m_compact || friendRow ? 16 : 28;
    m_avatars->paint(painter, QRectF(box.left() + indent, box.top() + (height - avatar) / 2.0, avatar, avatar),
                     contactAvatarLook(row, avatar));
    const qreal left = box.left() + indent + avatar + 12;
    // QRect::right() is left + width - 1, so the 1 is added back before the 16 px margin: a 240 px
    // row at 0 ends its text at 224, or at 200 once a chevron has taken its 24 px.
    qreal right = box.right() + 1 - 16;
    const bool chevron = (!m_compact && selected) || (m_compact && friendRow);
    if (chevron) {
        if (m_compact) {
            drawElidedText(painter, QRectF(right - 12, box.top(), 12, height), QStringLiteral("›"),
                           rowFont(painter.font(), 18), QColor(0x98, 0xA2, 0xB3), Qt::AlignCenter);
        } else {
            painter.drawPixmap(QPointF(right - 18, box.center().y() - 9),
                               ui::materialPixmap(QStringLiteral("chevron_right"), ui::IconStyle::outlined,
                                                  QColor(0x24, 0x54, 0x93), 18, painter.device()->devicePixelRatioF()));
        }
        right -= 24;
    }
    const QFont nameFont = m_compact ? rowFont(painter.font(), 14, friendRow ? QFont::Medium : QFont::Bold)
                                     : rowFont(painter.font(), 14, selected ? QFont::Bold : QFont::DemiBold);
    const QColor nameColour = selected ? QColor(0x24, 0x54, 0x93) : QColor(0x1F, 0x29, 0x37);
    // Name (20 px), gap (1 px) and subtitle (17 px) form a 38 px block centred in the row, which
    // starts 11 px down on desktop and 9 px down in compact rows.
    const qreal top = box.top() + (height - 38) / 2.0;
    drawElidedText(painter, QRectF(left, top, right - left, 20), row.card.name, nameFont, nameColour);
    drawElidedText(painter, QRectF(left, top + 21, right - left, 17), row.card.subtitle, rowFont(painter.font(), 11),
                   QColor(0x98, 0xA2, 0xB3));
}

bool ContactRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // Acts on the release and returns true only for a left button let go inside the row; other
    // events are reported as not handled.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    Q_EMIT tapped(index);
    return true;
}

}  // namespace kestrin::message_centre
