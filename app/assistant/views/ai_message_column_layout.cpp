/*
 * Stacks items top to bottom and remembers for each the size it was last laid out at, which stands
 * in for a fresh measurement while the item is outside the shown band. Both heightForWidth() and
 * setGeometry() take their heights from plan(), and only setGeometry() writes the remembered sizes
 * and the column width that the queries compare against. The band must therefore be set before a
 * layout pass. Setting it triggers no pass by itself, so a caller that finds stale items in it has
 * to invalidate and activate the layout.
 */
#include "app/assistant/views/ai_message_column_layout.h"

#include <QWidget>

#include <utility>

namespace kestrin::assistant {

AiMessageColumnLayout::AiMessageColumnLayout(QWidget *parent) : QLayout(parent)
{
    setSpacing(0);
}

AiMessageColumnLayout::~AiMessageColumnLayout()
{
    // The list is emptied before the items go, so anything reaching back into the layout meanwhile
    // finds no dangling pointers. Deleting a widget's item leaves the widget itself alone.
    for (const Item &each : std::exchange(m_items, {}))
        delete each.item;
}

void AiMessageColumnLayout::addItem(QLayoutItem *item)
{
    // The default QSize is invalid (-1 x -1), which marks the item as never laid out and gets it
    // measured wherever it lies.
    m_items.append(Item{item, QSize()});
    invalidate();
}

void AiMessageColumnLayout::insertWidget(int index, QWidget *widget)
{
    addChildWidget(widget);
    // An index out of range is clamped: with three items, 9 appends and -1 inserts at the front.
    m_items.insert(std::clamp(index, 0, count()), Item{new QWidgetItemV2(widget), QSize()});
    invalidate();
}

QLayoutItem *AiMessageColumnLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].item : nullptr;
}

QLayoutItem *AiMessageColumnLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // Ownership of the item passes to the caller; the widget keeps its parent.
    QLayoutItem *item = m_items.takeAt(index).item;
    invalidate();
    return item;
}

void AiMessageColumnLayout::invalidate()
{
    m_knownHeight.reset();
    QLayout::invalidate();
}

void AiMessageColumnLayout::setShownBand(int top, int bottom)
{
    if (top == m_bandTop && bottom == m_bandBottom)
        return;
    // The cached total depends on which items the band causes to be measured, so it cannot outlive
    // a band change.
    m_knownHeight.reset();
    m_bandTop = top;
    m_bandBottom = bottom;
}

int AiMessageColumnLayout::measure(QLayoutItem *item, int width) const
{
    // The hook runs first because it may change the height the widget asks for.
    if (m_beforeMeasure && item->widget())
        m_beforeMeasure(item->widget());
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

QList<int> AiMessageColumnLayout::plan(int width) const
{
    QList<int> heights;
    heights.reserve(m_items.size());
    int top = contentsMargins().top();
    for (const Item &each : m_items) {
        int height = 0;
        if (!each.item->isEmpty()) {
            // Touching an edge does not count. With band 100 to 300, an item at 8 of height 50
            // keeps its height; one at 58 of height 60 ends at 118 and is measured. If it now asks
            // for 90, the next item is tested at 148 instead of 118.
            const bool inBand = top < m_bandBottom && top + each.laidOut.height() > m_bandTop;
            if (!each.laidOut.isValid() || inBand) {
                height = measure(each.item, width);
            } else {
                height = each.laidOut.height();  // out of view: as last laid out, at whatever width
            }
        }
        heights.append(height);
        top += height;
    }
    return heights;
}

bool AiMessageColumnLayout::bandHasStaleItems() const
{
    int top = contentsMargins().top();
    for (const Item &each : m_items) {
        if (each.item->isEmpty())
            continue;
        const int height = each.laidOut.height();
        // Tops never decrease, so nothing further down can reach the band.
        if (top >= m_bandBottom)
            return false;
        if (!each.laidOut.isValid())
            return true;
        if (top + height > m_bandTop) {
            if (each.laidOut.width() != m_width || measure(each.item, m_width) != height)
                return true;  // laid out at another width, or its content changed while out of view
        }
        top += height;
    }
    return false;
}

bool AiMessageColumnLayout::hasLaidOut(const QWidget *widget) const
{
    for (const Item &each : m_items) {
        if (each.item->widget() != widget)
            continue;
        // Such an item is empty and gets no geometry, so without this case a caller waiting for
        // the widget would wait on.
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
        return !each.item->isEmpty() && each.laidOut.isValid() && each.laidOut.width() == m_width;
    }
    return false;
}

int AiMessageColumnLayout::heightForWidth(int width) const
{
    if (m_knownHeight && m_knownHeight->width() == width)
        return m_knownHeight->height();
    const QMargins margins = contentsMargins();
    int height = margins.top() + margins.bottom();
    // Items get the width inside the margins, while the cache is keyed by the full width.
    for (const int each : plan(width - margins.left() - margins.right()))
        height += each;
    m_knownHeight = QSize(width, height);
    return height;
}

QSize AiMessageColumnLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int width = m_width;
    if (width < 0) {  // not laid out yet: as wide as the widest item asks
        width = 0;
        for (const Item &each : m_items)
            if (!each.item->isEmpty())
                width = std::max(width, each.item->sizeHint().width());
    }
    int height = margins.top() + margins.bottom();
    // Items never laid out have height -1 and count as 0 here.
    for (const Item &each : m_items)
        if (!each.item->isEmpty())
            height += std::max(0, each.laidOut.height());
    return QSize(margins.left() + margins.right() + width, height);
}

QSize AiMessageColumnLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    // Items impose no minimum, so the column can become narrower than they ask for.
    return QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void AiMessageColumnLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    m_width = inner.width();
    // Planned before the loop overwrites any remembered size, since the band test relies on the
    // previous ones.
    const QList<int> heights = plan(m_width);
    int top = inner.top();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        Item &each = m_items[i];
        const int height = heights[i];
        if (each.item->isEmpty())
            continue;
        // The same test as in plan(), so it tells which heights were freshly measured.
        const bool measured = !each.laidOut.isValid() || (top < m_bandBottom && top + each.laidOut.height() > m_bandTop);
        if (measured || each.laidOut.width() == m_width) {
            // A changed size alters what plan() returns for items out of the band, so a total
            // cached earlier may no longer hold.
            if (each.laidOut != QSize(m_width, height))
                m_knownHeight.reset();  // the items out of the band count as laid out now
            each.laidOut = QSize(m_width, height);
            each.item->setGeometry(QRect(inner.left(), top, m_width, height));
        } else {
            // Moved only: laying it out at this width waits until it comes into view.
            each.item->setGeometry(QRect(QPoint(inner.left(), top), each.laidOut));
        }
        top += height;
    }
}

}  // namespace kestrin::assistant
