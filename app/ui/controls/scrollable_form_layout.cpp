#include "app/ui/controls/scrollable_form_layout.h"

#include <QScrollBar>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrin::ui {

ScrollableFormLayout::ScrollableFormLayout(QWidget *child, const QMargins &padding, int maxContentWidth,
                                           QWidget *parent)
    : QScrollArea(parent), m_maxContentWidth(maxContentWidth)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The canvas is resized to the viewport but never below its content, so it fills a tall
    // view and scrolls in a short one.
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);

    m_canvas = new QWidget;
    m_canvas->setObjectName(QStringLiteral("scrollable-form-canvas"));
    m_canvas->setAutoFillBackground(false);
    m_layout = new QVBoxLayout(m_canvas);
    m_layout->setContentsMargins(padding);
    m_layout->setSpacing(0);
    setWidget(m_canvas);
    if (child)
        setChild(child);
}

void ScrollableFormLayout::setChild(QWidget *child)
{
    if (m_child == child)
        return;
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    placeChild();
}

void ScrollableFormLayout::setPadding(const QMargins &padding) { m_layout->setContentsMargins(padding); }

void ScrollableFormLayout::setMaxContentWidth(int width)
{
    m_maxContentWidth = width;
    placeChild();
}

void ScrollableFormLayout::placeChild()
{
    // Rebuilt from scratch: the child alone fills the canvas, or sits at the top centre in a
    // row whose side stretches take what is left beyond the maximum width.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QLayout *row = item->layout()) {
            while (QLayoutItem *inner = row->takeAt(0))
                delete inner;
        }
        delete item;
    }
    if (!m_child)
        return;
    if (m_maxContentWidth > 0) {
        m_child->setMaximumWidth(m_maxContentWidth);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addStretch(0);
        row->addWidget(m_child, 1);
        row->addStretch(0);
        m_layout->addLayout(row);
        m_layout->addStretch(1);
    } else {
        m_child->setMaximumWidth(QWIDGETSIZE_MAX);
        m_layout->addWidget(m_child);
    }
}

int ScrollableFormLayout::minimumContentHeight() const
{
    const QMargins p = m_layout->contentsMargins();
    return qMax(0, viewport()->height() - p.top() - p.bottom());
}

}  // namespace kestrin::ui
