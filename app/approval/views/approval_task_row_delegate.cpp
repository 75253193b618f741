/*
 * Draws the table's rows straight from the texts the model has prepared, and answers tooltip
 * requests for them. approvalColumnGeometry is the one source of column positions: painting, the
 * button rect and the tooltip hit test go through it, so a text and its tooltip area stay aligned.
 * The delegate keeps no state of its own; the bucket and texts come from the model at each call,
 * and the fonts are shared by all rows.
 */
#include "app/approval/views/approval_task_row_delegate.h"

#include "app/approval/views/approval_list_texts.h"
#include "app/approval/views/approval_paint.h"
#include "app/approval/views/approval_style.h"
#include "app/approval/views/approval_task_list_model.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/icons/material_icons.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace kestrin::approval {

namespace {

constexpr int kRowPaddingV = 12;
// The icon is inset by 8 px on each side in paint, which leaves 36 - 16 = 20 px, the same number
// passed to materialPixmap. Change the three together.
constexpr int kIconBox = 36;

// Null for any other model, a proxy included. paint then draws nothing and helpEvent leaves the
// event to the base class.
const ApprovalTaskListModel *rowModel(const QModelIndex &index)
{
    return qobject_cast<const ApprovalTaskListModel *>(index.model());
}

struct RowFonts
{
    QFont title = approvalFont(13, 600);
    QFont second = approvalFont(10.5);
    QFont time = approvalFont(11);
    QFont text = approvalFont(12);
    QFont handling = approvalFont(11.5, 600);
    QFont pill = approvalFont(11, 800);
    QFont urgency = approvalFont(10, 700);
    QFont action = approvalFont(13, 600);
};

const RowFonts &rowFonts()
{
    // Made at the first call and not at program start, because a QFont needs the application
    // object to exist.
    static const RowFonts fonts;
    return fonts;
}

}  // namespace

ApprovalColumnGeometry approvalColumnGeometry(ApprovalBucket bucket, const QRect &row)
{
    const QRect inner = row.adjusted(style::kWideSidePadding, 0, -style::kWideSidePadding, 0);
    ApprovalColumnGeometry geometry;
    // QRect::right() is the last pixel inside the rect, hence the + 1 that makes the action cell
    // end exactly on it.
    geometry.actionCell = QRect(inner.right() - style::kWideActionColumnWidth + 1, inner.top(),
                                style::kWideActionColumnWidth, inner.height());
    int right = geometry.actionCell.left();
    const QList<ApprovalColumn> columns = approvalTableColumns(bucket);
    QList<QRect> cells;
    for (auto it = columns.crbegin(); it != columns.crend(); ++it) {
        right -= it->width;
        // Columns are visited right to left; prepending puts the rects back in label order.
        cells.prepend(QRect(right, inner.top(), it->width, inner.height()));
    }
    geometry.dataCells = cells;
    // A row narrower than its fixed columns gives an item cell of width 0, not a negative one.
    geometry.itemCell = QRect(inner.left(), inner.top(), qMax(0, right - inner.left()), inner.height());
    return geometry;
}

// Centres on kWideRowHeight and not on the height of the rect, so a row passed with or without its
// divider pixel gives the same button.
QRect ApprovalTaskRowDelegate::actionButtonRect(ApprovalBucket bucket, const QRect &row)
{
    const QRect cell = approvalColumnGeometry(bucket, row).actionCell;
    const int height = 32;
    return QRect(cell.left() + 4, row.top() + (style::kWideRowHeight - height) / 2, cell.width() - 8, height);
}

int ApprovalTaskRowDelegate::rowHeight()
{
    return style::kWideRowHeight + 1;
}

QSize ApprovalTaskRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The width is whatever the view offers; only the height is fixed, which the view's uniform
    // item sizes depend on.
    return {option.rect.width(), rowHeight()};
}

void ApprovalTaskRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ApprovalTaskListModel *model = rowModel(index);
    if (!model)
        return;
    const ApprovalRowTexts &row = model->rowTexts(index.row());
    const RowFonts &fonts = rowFonts();
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const QRect rect = option.rect;
    // Leaves out the divider pixel at the bottom, so vertical centring refers to the row proper.
    const QRect body(rect.left(), rect.top(), rect.width(), style::kWideRowHeight);

    painter->save();
    painter->fillRect(body, QColor(hovered ? style::kRowHover : style::kCardBackground));
    // The last row paints its divider pixel in the card colour, so no line shows under the final
    // task.
    if (index.row() + 1 < model->rowCount())
        painter->fillRect(QRect(rect.left(), body.bottom() + 1, rect.width(), 1), QColor(style::kCardBorder));
    else
        painter->fillRect(QRect(rect.left(), body.bottom() + 1, rect.width(), 1), QColor(style::kCardBackground));

    const ApprovalColumnGeometry columns = approvalColumnGeometry(model->bucket(), body);
    painter->setRenderHint(QPainter::Antialiasing);

    // Item cell: icon box, title (with urgency chip) and second line.
    const QRect item = columns.itemCell;
    const QRect iconBox(item.left(), body.top() + (style::kWideRowHeight - kIconBox) / 2, kIconBox, kIconBox);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(style::kAccentFill));
    painter->drawRoundedRect(QRectF(iconBox), 8, 8);
    painter->drawPixmap(iconBox.adjusted(8, 8, -8, -8),
                        kestrin::ui::materialPixmap(QStringLiteral("description"), kestrin::ui::IconStyle::outlined,
                                                    QColor(style::kAccent), 20, painter->device()->devicePixelRatioF()));

    // The + 1 steps past the inclusive right edge of the icon box; 12 is the gap to the text.
    const int textLeft = iconBox.right() + 1 + 12;
    const int textWidth = qMax(0, item.right() - 12 - textLeft);
    const QFontMetrics titleMetrics(fonts.title);
    const QFontMetrics secondMetrics(fonts.second);
    // Centres title, 4 px gap and second line as one block: with line heights of 18 and 14 the
    // block is 36 px tall.
    const int titleTop = body.top() + (style::kWideRowHeight - titleMetrics.height() - 4 - secondMetrics.height()) / 2;
    int chipWidth = 0;
    QSize chip;
    const QString &urgencyText = row.urgencyChip;
    if (!urgencyText.isEmpty()) {
        chip = pillSize(urgencyText, fonts.urgency, 8, 4);
        // Counts the 6 px gap before the chip as part of its width.
        chipWidth = 6 + chip.width();
    }
    // The chip's room is taken off before the title is shortened, so a long title cannot push the
    // chip out. With 300 px of text width and a 40 px chip the title gets 254.
    const QString title = titleMetrics.elidedText(row.title, Qt::ElideRight, qMax(0, textWidth - chipWidth));
    painter->setFont(fonts.title);
    painter->setPen(QColor(style::kTextStrong));
    // Only as wide as the shortened title, so that the chip sits right behind the text and not at
    // the column's edge.
    const QRect titleRect(textLeft, titleTop, titleMetrics.horizontalAdvance(title), titleMetrics.height());
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    if (chipWidth > 0) {
        const QRect chipRect(titleRect.right() + 1 + 6, titleRect.center().y() - chip.height() / 2, chip.width(),
                             chip.height());
        paintPill(*painter, chipRect, urgencyText, fonts.urgency, approvalUrgencyTextColor(row.urgency),
                  approvalUrgencyFillColor(row.urgency));
    }
    painter->setFont(fonts.second);
    painter->setPen(QColor(style::kTextFaint));
    painter->drawText(QRect(textLeft, titleRect.bottom() + 1 + 4, textWidth, secondMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, secondMetrics.elidedText(row.secondLine, Qt::ElideRight, textWidth));

    // Data cells.
    for (int i = 0; i < row.cells.size() && i < columns.dataCells.size(); ++i) {
        const ApprovalRowCell &cell = row.cells[i];
        // Keeps 8 px free on the right so that neighbouring columns do not touch.
        const QRect area = columns.dataCells[i].adjusted(0, 0, -8, 0);
        switch (cell.kind) {
        case ApprovalRowCell::Kind::text:
        case ApprovalRowCell::Kind::time: {
            const QFont &font = cell.kind == ApprovalRowCell::Kind::time ? fonts.time : fonts.text;
            painter->setFont(font);
            painter->setPen(QColor(cell.kind == ApprovalRowCell::Kind::time ? style::kTextFaint : style::kTextBody));
            painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(font).elidedText(cell.text, Qt::ElideRight, area.width()));
            break;
        }
        case ApprovalRowCell::Kind::handling: {
            // The colour is looked up from the text shown, so a new result wording needs its entry
            // in that lookup to get a colour of its own.
            const QColor colour = approvalHandlingColor(cell.text);
            painter->setPen(Qt::NoPen);
            painter->setBrush(colour);
            painter->drawEllipse(QRect(area.left(), area.center().y() - 3, 6, 6));
            painter->setFont(fonts.handling);
            painter->setPen(colour);
            // The dot is 6 px wide and the text starts 12 px in, leaving a 6 px gap.
            const QRect textArea = area.adjusted(12, 0, 0, 0);
            painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(fonts.handling).elidedText(cell.text, Qt::ElideRight, textArea.width()));
            break;
        }
        case ApprovalRowCell::Kind::status: {
            const QColor colour = approvalStatusPillColor(cell.text);
            QColor fill = colour;
            // The fill is the text colour at 12 % opacity, so one lookup sets both.
            fill.setAlphaF(0.12f);
            QSize size = pillSize(cell.text, fonts.pill, 10, 6);
            // Limits the pill to its cell, then shortens the text to fit. An 88 px column leaves
            // 80 px, so a 95 px pill becomes 80 wide and its text gets at most 68.
            size.setWidth(qMin(size.width(), area.width()));
            paintPill(*painter, QRect(QPoint(area.left(), area.center().y() - size.height() / 2), size),
                      QFontMetrics(fonts.pill).elidedText(cell.text, Qt::ElideRight, size.width() - 12), fonts.pill, colour,
                      fill);
            break;
        }
        }
    }

    // Action button.
    const QRect action = actionButtonRect(model->bucket(), body);
    // The cursor is read while painting, because the option only says that the row is hovered, not
    // where. Without a widget to map the position to, the button stays plain.
    const bool overAction = hovered && option.widget
                            && action.contains(option.widget->mapFromGlobal(QCursor::pos()));
    if (overAction) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(style::kAccentFill));
        painter->drawRoundedRect(QRectF(action), 8, 8);
    }
    painter->setFont(fonts.action);
    painter->setPen(QColor(style::kAccent));
    painter->drawText(action, Qt::AlignCenter, row.actionText);
    painter->restore();
}

// Shows the full text of the item title or data cell under the cursor, which paint may have
// shortened. Other help events go to the base class.
bool ApprovalTaskRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    const ApprovalTaskListModel *model = rowModel(index);
    if (!model || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const ApprovalRowTexts &row = model->rowTexts(index.row());
    const ApprovalColumnGeometry columns = approvalColumnGeometry(model->bucket(), option.rect);
    QString tip;
    if (columns.itemCell.contains(event->pos()))
        tip = row.title;
    for (int i = 0; i < row.cells.size() && i < columns.dataCells.size(); ++i) {
        // Status cells are left out, so the tip stays empty over them.
        if (columns.dataCells[i].contains(event->pos()) && row.cells[i].kind != ApprovalRowCell::Kind::status)
            tip = row.cells[i].text;
    }
    // Over the button or a gap, a tip left from a neighbouring cell is hidden; returning true
    // marks the event as handled.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), kestrin::ui::plainToolTip(tip), view->viewport());
    return true;
}

}  // namespace kestrin::approval
