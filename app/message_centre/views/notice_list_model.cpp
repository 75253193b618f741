/*
 * Feeds notices to a list view and paints their rows by hand. The delegate finds the NoticeItem
 * behind an index through the model, then draws it in one of two layouts chosen by the compact
 * flag, which sizeHint reads too. A change of that flag therefore needs a new layout of the view.
 * Hover strength is looked up by the same row key that the model hands out, and selection is asked
 * of a callback at paint time, so the delegate stores neither. A left click released on a row
 * leaves as the tapped signal.
 */
#include "app/message_centre/views/notice_list_model.h"

#include "app/message_centre/views/row_painting.h"
#include "app/messaging/views/compact_rows.h"
#include "app/ui/format/accessible_row_text.h"

#include <QAbstractItemView>
#include <QMouseEvent>

namespace kestrin::message_centre {

namespace {

constexpr int kNoticeRowHeight = 72;
// The gap is part of the item's height but is left unpainted: 72 px of row in a 75 px item.
constexpr int kNoticeRowGap = 3;

const NoticeItem *noticeOf(const QModelIndex &index)
{
    // An index from another kind of model, or one without a model, gives null here, and paint then
    // draws nothing.
    auto *model = dynamic_cast<const NoticeListModel *>(index.model());
    return model ? model->rowAt(index.row()) : nullptr;
}

void paintTintSquare(QPainter &painter, const QRectF &square, const NoticeItem &notice, int iconPixels)
{
    // Pen, brush and font stay changed on return; the save and restore in NoticeRowDelegate::paint
    // undo that.
    painter.setPen(Qt::NoPen);
    painter.setBrush(notice.tint);
    painter.drawRoundedRect(square, 9, 9);
    QFont iconFont = painter.font();
    iconFont.setPixelSize(iconPixels);
    painter.setFont(iconFont);
    painter.setPen(Qt::black);
    painter.drawText(square, Qt::AlignCenter, notice.icon);
}

}  // namespace

// The hover fade compares these strings, so data must return exactly this key under kViewKeyRole
// or the hover background never shows.
QString noticeRowKey(const NoticeItem &notice) { return QStringLiteral("desktop-notice-row-") + QString::number(notice.id); }

NoticeListModel::NoticeListModel(QObject *parent) : KeyedListModel<NoticeItem>(noticeRowKey, parent) {}

QVariant NoticeListModel::data(const QModelIndex &index, int role) const
{
    const NoticeItem *notice = rowAt(index.row());
    if (!notice)
        return {};
    switch (role) {
    case kViewKeyRole:
        return noticeRowKey(*notice);
    case Qt::DisplayRole:
        return notice->title;
    case Qt::AccessibleTextRole:
        // The red dot of an unread notice reads as "未读".
        return ui::accessibleRowText({notice->title, notice->body, notice->timeLabel,
                                      notice->read ? QString() : QStringLiteral("未读")});
    default:
        return {};
    }
}

NoticeRowDelegate::NoticeRowDelegate(QAbstractItemView *view, std::function<bool(qint64)> isSelected)
    : QStyledItemDelegate(view), m_isSelected(std::move(isSelected)), m_fade(new RowHoverFade(view))
{
    // Tracking asks for move events while no button is held, and WA_Hover for hover enter, move
    // and leave events. RowHoverFade follows the pointer through them.
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
}

QSize NoticeRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The extra pixel of a compact row holds the divider line that paintCompact draws below it.
    return m_compact ? QSize(240, messaging::kCompactNoticeRowHeight + 1) : QSize(240, kNoticeRowHeight + kNoticeRowGap);
}

void NoticeRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const NoticeItem *notice = noticeOf(index);
    if (!notice)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_compact)
        paintCompact(painter, option, *notice);
    else
        paintDesktop(painter, option, *notice);
    painter->restore();
}

void NoticeRowDelegate::paintDesktop(QPainter *painter, const QStyleOptionViewItem &option, const NoticeItem &notice) const
{
    const QRect row(option.rect.left(), option.rect.top(), option.rect.width(), kNoticeRowHeight);
    const bool selected = m_isSelected && m_isSelected(notice.id);
    const qreal hover = m_fade->amount(noticeRowKey(notice));
    // Selection wins over hover: a selected row gets its full colours at once, whatever the fade
    // says.
    if (selected || hover > 0) {
        painter->setPen(selected ? QPen(QColor(0xC8, 0xDA, 0xF0), 1) : Qt::NoPen);
        painter->setBrush(selected ? QColor(0xEA, 0xF2, 0xFC) : blendColour(Qt::transparent, QColor(0xF0, 0xF4, 0xF9), hover));
        // The half-pixel inset puts the 1 px border on whole pixels, so antialiasing does not
        // smear it over two.
        painter->drawRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
    paintTintSquare(*painter, QRectF(row.left() + 12, row.top() + (kNoticeRowHeight - 34) / 2.0, 34, 34), notice, 15);
    const qreal left = row.left() + 12 + 34 + 12;
    // QRect::right() is left + width - 1, so 1 is added to get the true edge. A row 340 px wide
    // starting at 0 has its text between 58 and 328.
    const qreal right = row.right() + 1 - 12;
    const QFont base = option.font;
    const QFont timeFont = rowFont(base, 10);
    const qreal timeWidth = QFontMetricsF(timeFont).horizontalAdvance(notice.timeLabel);
    const QRectF first(left, row.top() + 14, right - left, 20);
    drawElidedText(*painter, first, notice.timeLabel, timeFont, QColor(0x98, 0xA2, 0xB3), Qt::AlignRight | Qt::AlignVCenter);
    // The title stops 8 px before the measured time, so a long title is elided instead of running
    // under it.
    drawElidedText(*painter, first.adjusted(0, 0, -timeWidth - 8, 0), notice.title,
                   rowFont(base, 13, notice.read ? QFont::Medium : QFont::Bold), QColor(0x1F, 0x29, 0x37));
    const QRectF second(left, row.top() + 40, right - left, 18);
    qreal dot = 0;
    if (!notice.read) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xE5, 0x39, 0x35));
        painter->drawEllipse(QRectF(second.right() - 7, second.center().y() - 3.5, 7, 7));
        // The dot's 7 px and a gap of 8 px are taken from the body's width; a read notice keeps
        // the whole line.
        dot = 15;
    }
    drawElidedText(*painter, second.adjusted(0, 0, -dot, 0), notice.body, rowFont(base, 11), QColor(0x66, 0x70, 0x85));
}

void NoticeRowDelegate::paintCompact(QPainter *painter, const QStyleOptionViewItem &option, const NoticeItem &notice) const
{
    const QRectF row(option.rect.left(), option.rect.top(), option.rect.width(), messaging::kCompactNoticeRowHeight);
    messaging::paintCompactNoticeRow(*painter, row, {notice.icon, notice.title, notice.body, notice.timeLabel, notice.tint},
                                     option.state.testFlag(QStyle::State_MouseOver));
    // The bottom of a QRectF is top + height, so this line falls in the pixel after the row.
    painter->fillRect(QRectF(row.left() + 12, row.bottom(), row.width() - 24, 1), QColor(0xEE, 0xF1, 0xF5));
}

bool NoticeRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    // The rectangle is that of the whole item, so a release in the 3 px gap below a desktop row
    // counts for that row.
    if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
        return false;
    Q_EMIT tapped(index);
    return true;
}

}  // namespace kestrin::message_centre
