#include "app/ui/controls/column_grid.h"

#include <QResizeEvent>

#include <QEvent>

namespace kestrin::ui {

ColumnGrid::ColumnGrid(ColumnRule rule, int hGap, int vGap, QWidget *parent)
    : QWidget(parent), m_rule(std::move(rule)), m_hGap(hGap), m_vGap(vGap)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ColumnGrid::setColumnRule(ColumnRule rule)
{
    m_rule = std::move(rule);
    updateGeometry();
    layoutItems(width(), true);
}

void ColumnGrid::addItem(QWidget *item)
{
    item->setParent(this);
    item->show();
    m_items.append(item);
    updateGeometry();
    layoutItems(width(), true);
}

void ColumnGrid::setItemSpan(QWidget *item, int span)
{
    if (span > 1)
        m_spans.insert(item, span);
    else
        m_spans.remove(item);
    updateGeometry();
    layoutItems(width(), true);
}

void ColumnGrid::clearItems()
{
    qDeleteAll(m_items);
    m_items.clear();
    m_spans.clear();
    updateGeometry();
}

void ColumnGrid::setItems(const QList<QWidget *> &items)
{
    for (QWidget *old : std::as_const(m_items))
        if (!items.contains(old)) {
            // Later: the item may hold the button whose click removed it.
            old->hide();
            old->deleteLater();
            m_spans.remove(old);
        }
    m_items = items;
    for (QWidget *item : items) {
        item->setParent(this);
        item->show();
    }
    updateGeometry();
    layoutItems(width(), true);
}

void ColumnGrid::setItemHeight(int height)
{
    m_itemHeight = height;
    updateGeometry();
    layoutItems(width(), true);
}

int ColumnGrid::layoutItems(int width, bool apply) const
{
    const int columns = columnsForWidth(width);
    const double columnWidth = (width - (columns - 1) * m_hGap) / double(columns);
    const auto spanOf = [&](const QWidget *item) { return qBound(1, m_spans.value(item, 1), columns); };
    const auto widthOf = [&](int span) { return qMax(1, int(columnWidth * span + (span - 1) * m_hGap)); };
    int y = 0;
    qsizetype start = 0;
    while (start < m_items.size()) {
        // One row: as many items as fit in the columns.
        qsizetype end = start;
        int used = 0;
        while (end < m_items.size() && (end == start || used + spanOf(m_items[end]) <= columns))
            used += spanOf(m_items[end++]);
        int rowHeight = 0;
        for (qsizetype i = start; i < end; ++i) {
            QWidget *item = m_items[i];
            const int w = widthOf(spanOf(item));
            const int h = m_itemHeight > 0 ? m_itemHeight
                          : item->hasHeightForWidth() ? item->heightForWidth(w)
                                                      : qMax(item->sizeHint().height(), item->minimumHeight());
            rowHeight = qMax(rowHeight, h);
        }
        if (apply) {
            int column = 0;
            for (qsizetype i = start; i < end; ++i) {
                const int span = spanOf(m_items[i]);
                // Edges rounded from the column lines, so a full row ends exactly at the width.
                const int left = qRound(column * (columnWidth + m_hGap));
                const int right = qRound((column + span) * (columnWidth + m_hGap) - m_hGap);
                m_items[i]->setGeometry(left, y, qMax(1, right - left), rowHeight);
                column += span;
            }
        }
        y += rowHeight + m_vGap;
        start = end;
    }
    return m_items.isEmpty() ? 0 : y - m_vGap;
}

int ColumnGrid::heightForWidth(int width) const { return layoutItems(width, false); }

QSize ColumnGrid::sizeHint() const { return QSize(width() > 0 ? width() : 600, heightForWidth(width() > 0 ? width() : 600)); }

QSize ColumnGrid::minimumSizeHint() const { return QSize(0, 0); }

void ColumnGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutItems(width(), true);
    // The height this grid asks for depends on its width: a new width is a new size hint, also
    // where no layout above asks for heights by width (inside a scroll area).
    if (event->oldSize().width() != width())
        updateGeometry();
}

bool ColumnGrid::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        layoutItems(width(), true);
    return QWidget::event(event);
}

int responsiveFieldColumns(int width, int minItemWidth)
{
    if (width >= 3 * minItemWidth + 28)
        return 3;
    if (width >= 2 * minItemWidth + 14)
        return 2;
    return 1;
}

ColumnGrid *newResponsiveFieldGrid(int minItemWidth, QWidget *parent)
{
    return new ColumnGrid([minItemWidth](int width) { return responsiveFieldColumns(width, minItemWidth); }, 14, 14, parent);
}

}  // namespace kestrin::ui
