#include "app/frame/shell/shell_content_area.h"

#include "app/ui/controls/soft_shadow.h"
#include "app/frame/shell/shell_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kestrin::frame {

namespace st = shell_style;

namespace {

QPainterPath roundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Paints the panel background under the pages.
class PanelBody : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedPath(QRectF(rect()), st::kPanelRadius), QColor::fromRgb(st::kPanelBackground));
    }
};

// Lies over the pages: repaints what is outside the rounded corners and strokes the border, so
// page content appears clipped to the panel's shape.
class PanelCornerOverlay : public QWidget {
public:
    PanelCornerOverlay(ShellContentArea *area, QWidget *panel) : QWidget(panel), m_area(area)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        const QPainterPath inside = roundedPath(bounds, st::kPanelRadius);
        QPainterPath outside;
        outside.addRect(bounds);
        outside = outside.subtracted(inside);
        painter.save();
        painter.setClipPath(outside);
        painter.translate(-parentWidget()->pos());
        m_area->paintBackdrop(painter);
        painter.restore();
        painter.setPen(QPen(QColor::fromRgb(st::kPanelBorder), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), st::kPanelRadius - 0.5, st::kPanelRadius - 0.5);
    }

private:
    ShellContentArea *m_area;
};

}  // namespace

ShellContentArea::ShellContentArea(QWidget *content, QWidget *parent)
    : QWidget(parent), m_panel(new PanelBody(this)), m_overlay(nullptr)
{
    setObjectName(QStringLiteral("desktop-app-content"));
    m_panel->setObjectName(QStringLiteral("desktop-app-content-panel"));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
    m_overlay = new PanelCornerOverlay(this, m_panel);
    m_overlay->raise();
}

int ShellContentArea::padding() const
{
    return m_wide ? st::kContentPaddingWide : st::kContentPaddingCompact;
}

void ShellContentArea::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    layoutPanel();
    update();
}

void ShellContentArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
}

void ShellContentArea::layoutPanel()
{
    const int width = std::min(this->width(), st::kContentMaxWidth);
    const int left = (this->width() - width) / 2;
    const int pad = padding();
    const QRect panelRect = QRect(left, 0, width, height()).adjusted(pad, pad, -pad, -pad);
    m_panel->setGeometry(panelRect.isValid() ? panelRect : QRect());
    m_overlay->setGeometry(m_panel->rect());
    m_overlay->raise();
}

void ShellContentArea::paintBackdrop(QPainter &painter) const
{
    painter.fillRect(rect(), QColor::fromRgb(st::kFrameBackground));
    if (m_panel->geometry().isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    ui::paintSoftShadow(painter, QRectF(m_panel->geometry()), st::kPanelRadius,
                    ui::colors::withOpacity(ui::colors::kShadow, st::kPanelShadowOpacity), QPointF(0, st::kPanelShadowOffsetY),
                    st::kPanelShadowBlur);
    painter.restore();
}

void ShellContentArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackdrop(painter);
}

}  // namespace kestrin::frame
