// A picture fitted into the widget and centred at zoom 1 (never enlarged beyond its own size
// there); the wheel zooms about the cursor within the given limits and a drag pans.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace kestrin::ui {

class ZoomableImageView : public QWidget {
    Q_OBJECT
public:
    ZoomableImageView(qreal minZoom, qreal maxZoom, QWidget *parent = nullptr);

    void setImage(const QPixmap &image);
    bool hasImage() const { return !m_image.isNull(); }
    QSize imageSize() const { return m_image.size(); }
    void setBackground(const QColor &colour);
    qreal zoom() const { return m_zoom; }
    // Sets the zoom within the limits, keeping the point under anchor where it is.
    void setZoom(qreal zoom, QPointF anchor);
    // Where the picture is drawn now, in widget coordinates.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qreal m_minZoom;
    qreal m_maxZoom;
    QPixmap m_image;
    QColor m_background;
    qreal m_zoom = 1.0;
    QPointF m_pan;
    std::optional<QPointF> m_dragFrom;
};

}  // namespace kestrin::ui
