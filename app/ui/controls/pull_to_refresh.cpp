#include "app/ui/controls/pull_to_refresh.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace kestrin::ui {

PullToRefresh::PullToRefresh(QAbstractScrollArea *area, int distance)
    : QObject(area), m_area(area), m_distance(distance)
{
    area->viewport()->installEventFilter(this);
}

bool PullToRefresh::atTop() const
{
    return m_area->verticalScrollBar()->value() <= m_area->verticalScrollBar()->minimum();
}

void PullToRefresh::addPull(int pixels)
{
    m_pull += pixels;
    if (m_pull >= m_distance) {
        m_pull = 0;
        Q_EMIT refreshRequested();
    }
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_area->viewport())
        return false;
    switch (event->type()) {
    case QEvent::Wheel: {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        if (atTop() && wheel->angleDelta().y() > 0)
            addPull(wheel->pixelDelta().y() > 0 ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 3);
        else
            m_pull = 0;
        break;
    }
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_dragging = mouse->button() == Qt::LeftButton && atTop();
        m_dragStart = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseButtonRelease: {
        // A drag counts once, when it is let go far enough below where it started.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragging && atTop() && mouse->position().toPoint().y() - m_dragStart.y() >= m_distance) {
            m_pull = 0;
            Q_EMIT refreshRequested();
        }
        m_dragging = false;
        break;
    }
    default:
        break;
    }
    return false;
}

}  // namespace kestrin::ui
