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

void ColumnGrid::clearItems()
{
    qDeleteAll(m_items);
    m_items.clear();
    updateGeometry();
}

void ColumnGrid::setItems(const QList<QWidget *> &items)
{
    for (QWidget *old : std::as_const(m_items))
        if (!items.contains(old)) {
            // Later: the item may hold the button whose click removed it.
            old->hide();
            old->deleteLater();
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
    const double itemWidth = (width - (columns - 1) * m_hGap) / double(columns);
    int y = 0;
    for (qsizetype start = 0; start < m_items.size(); start += columns) {
        int rowHeight = 0;
        for (qsizetype i = start; i < qMin(m_items.size(), start + columns); ++i) {
            QWidget *item = m_items[i];
            const int w = qMax(1, int(itemWidth));
            const int h = m_itemHeight > 0 ? m_itemHeight
                          : item->hasHeightForWidth() ? item->heightForWidth(w)
                                                      : qMax(item->sizeHint().height(), item->minimumHeight());
            rowHeight = qMax(rowHeight, h);
        }
        for (qsizetype i = start; i < qMin(m_items.size(), start + columns); ++i)
            if (apply)
                m_items[i]->setGeometry(int((i - start) * (itemWidth + m_hGap)), y, qMax(1, int(itemWidth)), rowHeight);
        y += rowHeight + m_vGap;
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
