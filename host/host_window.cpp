#include "host/host_window.h"

#include "host/platform/title_bar_theme.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace kestrin::host {

HostWindow::HostWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setMinimumSize(kMinimumWidth, kMinimumHeight);
}

HostWindow::~HostWindow()
{
    destroyWindow();
}

bool HostWindow::create(const QString &title, QPoint origin, QSize size, bool physicalPixels)
{
    destroyWindow();
    if (physicalPixels) {
        const QScreen *screen = QGuiApplication::screenAt(origin);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
        if (ratio > 0 && ratio != 1.0) {
            origin = QPoint(int(origin.x() / ratio), int(origin.y() / ratio));
            size = QSize(int(size.width() / ratio), int(size.height() / ratio));
        }
    }
    setWindowTitle(title);
    move(origin);
    resize(size);
    m_created = true;
    platform::updateTitleBarTheme(this);
    return onCreate();
}

void HostWindow::destroyWindow()
{
    if (!m_created || m_destroying)
        return;
    m_destroying = true;
    onDestroy();
    hide();
    m_created = false;
    m_destroying = false;
    if (m_quitOnClose)
        Q_EMIT quitRequested();
}

bool HostWindow::showWindow()
{
    const bool wasVisible = isVisible();
    if (isMinimized())
        showNormal();
    else
        show();
    return wasVisible;
}

void HostWindow::setChildContent(QWidget *child)
{
    if (m_childContent == child)
        return;
    if (m_childContent)
        layout()->removeWidget(m_childContent);
    m_childContent = child;
    if (child) {
        layout()->addWidget(child);
        child->show();
        child->setFocus();
    }
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    destroyWindow();
}

void HostWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ThemeChange)
        platform::updateTitleBarTheme(this);
    QWidget::changeEvent(event);
}

} // namespace kestrin::host
