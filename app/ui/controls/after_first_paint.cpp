#include "app/ui/controls/after_first_paint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kestrin::ui {

namespace {

class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget *widget, std::function<void()> callback, int fallbackMs)
        : QObject(widget), m_widget(widget), m_callback(std::move(callback))
    {
        widget->installEventFilter(this);
        // A window that starts hidden or covered is not painted: the work must not wait for it.
        QTimer::singleShot(fallbackMs, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint) {
            m_widget->removeEventFilter(this);
            // Queued: the paint and the flush to the display finish first.
            QTimer::singleShot(0, this, [this] { fire(); });
        }
        return false;
    }

private:
    void fire()
    {
        if (!m_callback)
            return;
        m_widget->removeEventFilter(this);
        std::function<void()> callback = std::move(m_callback);
        m_callback = nullptr;
        deleteLater();
        callback();
    }

    QWidget *m_widget;
    std::function<void()> m_callback;
};

}  // namespace

void runAfterFirstPaint(QWidget *widget, std::function<void()> callback, int fallbackMs)
{
    new FirstPaintWatcher(widget, std::move(callback), fallbackMs);
}

}  // namespace kestrin::ui
