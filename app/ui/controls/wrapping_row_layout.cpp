#include "app/ui/controls/wrapping_row_layout.h"

#include <QWidget>

#include <algorithm>

namespace kestrin::ui {

WrappingRowLayout::WrappingRowLayout(int spacing, QWidget *parent) : QLayout(parent), m_gap(spacing) {}

WrappingRowLayout::~WrappingRowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrappingRowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

void WrappingRowLayout::insertWidget(int index, QWidget *widget)
{
    addChildWidget(widget);
    m_items.insert(std::clamp(index, 0, int(m_items.size())), new QWidgetItem(widget));
    invalidate();
}

QLayoutItem *WrappingRowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int WrappingRowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrappingRowLayout::sizeHint() const
{
    return minimumSize();
}

QSize WrappingRowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void WrappingRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrappingRowLayout::arrange(const QRect &rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int top = area.top();
    int lineStart = 0;
    while (lineStart < m_items.size()) {
        // Gather one line: at least one item, then as many as fit.
        int lineEnd = lineStart;
        int width = 0;
        int height = 0;
        while (lineEnd < m_items.size()) {
            QLayoutItem *item = m_items[lineEnd];
            if (item->isEmpty()) {
                ++lineEnd;
                continue;
            }
            const QSize hint = item->sizeHint();
            const int needed = width == 0 ? hint.width() : width + m_gap + hint.width();
            if (width > 0 && needed > area.width())
                break;
            width = needed;
            height = std::max(height, hint.height());
            ++lineEnd;
        }
        if (place) {
            int x = area.left();
            for (int i = lineStart; i < lineEnd; ++i) {
                QLayoutItem *item = m_items[i];
                if (item->isEmpty())
                    continue;
                const QSize hint = item->sizeHint();
                item->setGeometry(QRect(QPoint(x, top + height - hint.height()), hint));
                x += hint.width() + m_gap;
            }
        }
        top += height + m_gap;
        lineStart = lineEnd;
    }
    const int used = top - area.top() - (m_items.isEmpty() ? 0 : m_gap);
    const QMargins margins = contentsMargins();
    return std::max(0, used) + margins.top() + margins.bottom();
}

}  // namespace kestrin::ui
