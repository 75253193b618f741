/*
 * Lays child widgets out in lines without a QLayout. One pass, arrange(), serves both purposes:
 * the size functions run it with apply false to learn the height for a width, and a resize or a
 * layout request runs it with apply true to set the geometries. Because measuring and placing
 * share that code, the height reported is the height the cells then fill. Cells keep the order in
 * which they were added, and hidden ones take no room.
 */
#include "app/approval/views/approval_field_grid.h"

#include <QEvent>

namespace kestrin::approval {

ApprovalFieldGrid::ApprovalFieldGrid(ColumnRule rule, int hGap, int vGap, QWidget *parent)
    : QWidget(parent)
    , m_rule(std::move(rule))
    , m_hGap(hGap)
    , m_vGap(vGap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ApprovalFieldGrid::addCell(QWidget *cell, bool wide)
{
    cell->setParent(this);
    m_cells.append({cell, wide});
    cell->show();
    updateGeometry();
}

QList<QWidget *> ApprovalFieldGrid::cells() const
{
    QList<QWidget *> widgets;
    for (const Cell &cell : m_cells)
        widgets << cell.widget;
    return widgets;
}

int ApprovalFieldGrid::arrange(int width, bool apply) const
{
    const int columns = columnsForWidth(width);
    // With width 620, 3 columns and a gap of 10 this is (620 - 20) / 3 = 200; a remainder of the
    // division stays empty at the right.
    const int cellWidth = columns == 1 ? width : (width - (columns - 1) * m_hGap) / columns;
    int y = 0;
    int column = 0;
    int lineHeight = 0;
    QList<QPair<QWidget *, QRect>> line;
    const auto closeLine = [&] {
        // An empty line adds neither height nor gap, so closing twice in a row, as two wide cells
        // do, is harmless.
        if (line.isEmpty())
            return;
        if (apply) {
            for (auto &[widget, rect] : line) {
                rect.setHeight(lineHeight);
                widget->setGeometry(rect);
            }
        }
        y += lineHeight + m_vGap;
        line.clear();
        lineHeight = 0;
        column = 0;
    };
    for (const Cell &cell : m_cells) {
        if (cell.widget->isHidden())
            continue;
        const bool whole = cell.wide || columns == 1;
        // Must come before the cell's rectangle is built: closing moves y down and resets column.
        // A wide cell also ends a part-filled line here, so it starts at x 0.
        if (whole || column >= columns)
            closeLine();
        const int w = whole ? width : cellWidth;
        const int x = whole ? 0 : column * (cellWidth + m_hGap);
        const int h = cell.widget->hasHeightForWidth() ? cell.widget->heightForWidth(w) : cell.widget->sizeHint().height();
        lineHeight = qMax(lineHeight, qMax(h, cell.widget->minimumHeight()));
        line.append({cell.widget, QRect(x, y, w, h)});
        ++column;
        if (whole)
            closeLine();
    }
    closeLine();
    // Each closed line added a gap below itself, so the last one is taken off; with no visible
    // cell y is 0 and the result stays 0 instead of going negative.
    return qMax(0, y - m_vGap);
}

int ApprovalFieldGrid::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize ApprovalFieldGrid::sizeHint() const
{
    const int width = qMax(this->width(), 200);
    return {width, heightForWidth(width)};
}

QSize ApprovalFieldGrid::minimumSizeHint() const
{
    return {0, heightForWidth(qMax(width(), 200))};
}

void ApprovalFieldGrid::resizeEvent(QResizeEvent *)
{
    arrange(width(), true);
}

bool ApprovalFieldGrid::event(QEvent *event)
{
    // A child whose size hint or visibility changed posts this to its parent. The grid's own width
    // may be unchanged, so no resize would follow to place the cells anew.
    if (event->type() == QEvent::LayoutRequest) {
        arrange(width(), true);
        updateGeometry();
    }
    return QWidget::event(event);
}

}  // namespace kestrin::approval
