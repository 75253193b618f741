// A bordered rectangle with rounded corners around one child.
#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QWidget>

class QVBoxLayout;

namespace kestrin::ui {

struct BoxShadow {
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
};

class SurfacePanel : public QWidget {
    Q_OBJECT
public:
    // Defaults: white background, radius 12, border #DDE4ED, no shadow, no clipping, padding 0.
    explicit SurfacePanel(QWidget *child = nullptr, QWidget *parent = nullptr);

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    void setPadding(const QMargins &padding);
    void setBackground(const QColor &color);
    void setRadius(qreal radius);
    void setBorderColor(const QColor &color);
    // Only the first shadow is drawn (a widget carries one graphics effect).
    void setShadows(const QList<BoxShadow> &shadows);
    // Clips the child to the rounded rectangle.
    void setClipContent(bool clip);

    QMargins padding() const;
    QColor background() const { return m_background; }
    qreal radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMask();

    QVBoxLayout *m_layout;
    QWidget *m_child = nullptr;
    QColor m_background;
    QColor m_border;
    qreal m_radius = 12;
    bool m_clip = false;
};

}  // namespace kestrin::ui
