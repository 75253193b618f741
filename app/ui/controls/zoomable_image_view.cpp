#include "app/ui/controls/zoomable_image_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace kestrin::ui {

namespace {
constexpr qreal kWheelZoomStep = 1.2;  // per notch of the wheel
}

ZoomableImageView::ZoomableImageView(qreal minZoom, qreal maxZoom, QWidget *parent)
    : QWidget(parent), m_minZoom(minZoom), m_maxZoom(maxZoom)
{
    setCursor(Qt::OpenHandCursor);
}

void ZoomableImageView::setImage(const QPixmap &image)
{
    m_image = image;
    update();
}

void ZoomableImageView::setBackground(const QColor &colour)
{
    m_background = colour;
    update();
}

QRectF ZoomableImageView::imageRect() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return {};
    const QSizeF natural = m_image.deviceIndependentSize();
    const QSizeF fitted = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const qreal scale = std::min<qreal>(1.0, fitted.width() / natural.width());
    const QSizeF shown = natural * scale * m_zoom;
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + m_pan;
    return QRectF(centre - QPointF(shown.width() / 2, shown.height() / 2), shown);
}

void ZoomableImageView::setZoom(qreal zoom, QPointF anchor)
{
    const qreal next = std::clamp(zoom, m_minZoom, m_maxZoom);
    if (qFuzzyCompare(next, m_zoom))
        return;
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + m_pan;
    m_pan += (anchor - centre) * (1 - next / m_zoom);
    m_zoom = next;
    update();
}

void ZoomableImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_background.isValid())
        painter.fillRect(rect(), m_background);
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(imageRect(), m_image, QRectF(QPointF(), m_image.size()));
}

void ZoomableImageView::wheelEvent(QWheelEvent *event)
{
    setZoom(m_zoom * std::pow(kWheelZoomStep, event->angleDelta().y() / 120.0), event->position());
    event->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragFrom)
        return;
    m_pan += event->position() - *m_dragFrom;
    m_dragFrom = event->position();
    update();
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent *)
{
    m_dragFrom.reset();
    setCursor(Qt::OpenHandCursor);
}

}  // namespace kestrin::ui
