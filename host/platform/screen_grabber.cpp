#include "host/platform/screen_grabber.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace kestrin::host::platform {

QRect virtualScreenRect(const std::vector<QRect> &monitors)
{
    QRect all;
    for (const QRect &monitor : monitors)
        all = all.united(monitor);
    return all;
}

namespace {

// A monitor in device pixels: Qt keeps a screen's position native and scales its size.
QRect deviceRect(const QScreen *screen)
{
    const QRect geometry = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    return QRect(geometry.topLeft(), QSize(qRound(geometry.width() * ratio), qRound(geometry.height() * ratio)));
}

} // namespace

std::optional<ScreenCopy> grabVirtualScreen()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    std::vector<QRect> monitors;
    for (const QScreen *screen : screens)
        monitors.push_back(deviceRect(screen));
    const QRect all = virtualScreenRect(monitors);
    if (all.isEmpty())
        return std::nullopt;

    ScreenCopy copy;
    copy.rect = all;
    copy.image = QImage(all.size(), QImage::Format_RGB32);
    if (copy.image.isNull())
        return std::nullopt;
    copy.image.fill(Qt::black);
    QPainter painter(&copy.image);
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QPixmap shot = screens[i]->grabWindow(0);
        if (shot.isNull())
            return std::nullopt;
        QImage pixels = shot.toImage();
        pixels.setDevicePixelRatio(1.0);
        painter.drawImage(monitors[size_t(i)].topLeft() - all.topLeft(), pixels);
    }
    painter.end();
    return copy;
}

} // namespace kestrin::host::platform
