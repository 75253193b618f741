// Returns freed heap pages to the system once the window has stopped drawing: building and showing
// a page allocates much that is freed again, and glibc keeps such pages in the process until asked.
#pragma once

#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

namespace kestrin::frame {

class IdleHeapTrim : public QObject {
    Q_OBJECT
public:
    explicit IdleHeapTrim(QObject *parent = nullptr);

    // Follows the window's repaints: the trim runs once no repaint has come for a while.
    void watchWindow(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTimer *m_quiet;
    QPointer<QWidget> m_window;
};

}  // namespace kestrin::frame
