#include "app/assistant/views/ai_text_stack_layout.h"

#include <QWidget>

#include <utility>

namespace kestrin::assistant {

AiTextStackLayout::AiTextStackLayout(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

AiTextStackLayout::~AiTextStackLayout() { qDeleteAll(std::exchange(m_items, {})); }

void AiTextStackLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *AiTextStackLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

void AiTextStackLayout::invalidate()
{
    m_knownHeight.reset();
    m_sizeHint.reset();
    m_minimumSize.reset();
    QLayout::invalidate();
}

int AiTextStackLayout::itemHeight(QLayoutItem *item, int width)
{
    if (item->isEmpty())
        return 0;
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

int AiTextStackLayout::heightForWidth(int width) const
{
    if (m_knownHeight && m_knownHeight->width() == width)
        return m_knownHeight->height();
    int height = 0;
    for (QLayoutItem *item : m_items)
        height += itemHeight(item, width);
    m_knownHeight = QSize(width, height);
    return height;
}

QSize AiTextStackLayout::sizeHint() const
{
    if (!m_sizeHint) {
        int width = 0;
        for (QLayoutItem *item : m_items)
            if (!item->isEmpty())
                width = std::max(width, item->sizeHint().width());
        m_sizeHint = QSize(width, heightForWidth(width));
    }
    return *m_sizeHint;
}

QSize AiTextStackLayout::minimumSize() const
{
    if (!m_minimumSize) {
        QSize least;
        for (QLayoutItem *item : m_items) {
            if (item->isEmpty())
                continue;
            const QSize size = item->minimumSize();
            least = QSize(std::max(least.width(), size.width()), least.height() + size.height());
        }
        m_minimumSize = least;
    }
    return *m_minimumSize;
}

void AiTextStackLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    int top = rect.top();
    for (QLayoutItem *item : m_items) {
        const int height = itemHeight(item, rect.width());
        item->setGeometry(QRect(rect.left(), top, rect.width(), height));
        top += height;
    }
}

}  // namespace kestrin::assistant
