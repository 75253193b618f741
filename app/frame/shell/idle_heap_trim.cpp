#include "app/frame/shell/idle_heap_trim.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kestrin::frame {

namespace {

// Long enough for a shown page's first loads to have answered and drawn.
constexpr int kQuietMs = 1500;

}  // namespace

IdleHeapTrim::IdleHeapTrim(QObject *parent) : QObject(parent), m_quiet(new QTimer(this))
{
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(kQuietMs);
    connect(m_quiet, &QTimer::timeout, this, [] {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
}

void IdleHeapTrim::watchWindow(QWidget *window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (window)
        window->installEventFilter(this);
    m_quiet->start();
}

bool IdleHeapTrim::eventFilter(QObject *watched, QEvent *event)
{
    // Every repaint of a window's widgets reaches the window as one update request.
    if (watched == m_window && event->type() == QEvent::UpdateRequest)
        m_quiet->start();
    return QObject::eventFilter(watched, event);
}

}  // namespace kestrin::frame
