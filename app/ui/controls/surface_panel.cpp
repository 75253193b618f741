#include "app/ui/controls/surface_panel.h"

#include "app/ui/theme/theme_colors.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kestrin::ui {

SurfacePanel::SurfacePanel(QWidget *child, QWidget *parent)
    : QWidget(parent),
      m_layout(new QVBoxLayout(this)),
      m_background(QColor::fromRgb(colors::kSurface)),
      m_border(QColor::fromRgb(colors::kDivider))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (child)
        setChild(child);
}

void SurfacePanel::setChild(QWidget *child)
{
    if (m_child == child)
        return;
    if (m_child) {
        m_layout->removeWidget(m_child);
        m_child->deleteLater();
    }
    m_child = child;
    if (child)
        m_layout->addWidget(child);
}

void SurfacePanel::setPadding(const QMargins &padding) { m_layout->setContentsMargins(padding); }

QMargins SurfacePanel::padding() const { return m_layout->contentsMargins(); }

void SurfacePanel::setBackground(const QColor &color)
{
    m_background = color;
    update();
}

void SurfacePanel::setRadius(qreal radius)
{
    m_radius = radius;
    updateMask();
    update();
}

void SurfacePanel::setBorderColor(const QColor &color)
{
    m_border = color;
    update();
}

void SurfacePanel::setShadows(const QList<BoxShadow> &shadows)
{
    if (shadows.isEmpty()) {
        setGraphicsEffect(nullptr);
        return;
    }
    const BoxShadow &s = shadows.first();
    auto *effect = new QGraphicsDropShadowEffect(this);
    effect->setColor(s.color);
    effect->setOffset(s.offset);
    effect->setBlurRadius(s.blurRadius);
    setGraphicsEffect(effect);
}

void SurfacePanel::setClipContent(bool clip)
{
    m_clip = clip;
    updateMask();
}

void SurfacePanel::updateMask()
{
    if (!m_clip) {
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void SurfacePanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void SurfacePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_border, 1));
    painter.setBrush(m_background);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, m_radius, m_radius);
}

}  // namespace kestrin::ui
