#include "app/ui/controls/after_first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kestrin::ui {

namespace {

class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget *widget, std::function<void()> callback)
        : QObject(widget), m_widget(widget), m_callback(std::move(callback))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint) {
            m_widget->removeEventFilter(this);
            // Queued: the paint and the flush to the display finish first.
            QTimer::singleShot(0, m_widget, std::move(m_callback));
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_widget;
    std::function<void()> m_callback;
};

}  // namespace

void runAfterFirstPaint(QWidget *widget, std::function<void()> callback)
{
    new FirstPaintWatcher(widget, std::move(callback));
}

}  // namespace kestrin::ui
