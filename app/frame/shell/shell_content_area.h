// The content area of the signed-in frame: at most 1440 wide and centred, padded, holding the
// rounded panel with the section pages.
//
// The panel's rounded clip, border and soft shadow are painted here instead of with a graphics
// effect or a widget mask: pages may host web views, which a graphics effect breaks, and a mask
// gives jagged corners.
#pragma once

#include <QWidget>

namespace kestrin::frame {

class ShellContentArea : public QWidget {
    Q_OBJECT
public:
    explicit ShellContentArea(QWidget *content, QWidget *parent = nullptr);

    void setWide(bool wide);
    bool isWide() const { return m_wide; }
    QWidget *panel() const { return m_panel; }
    // Padding between the area and the panel: 18 wide, 12 compact.
    int padding() const;

    // Background and panel shadow, in this widget's coordinates.
    void paintBackdrop(QPainter &painter) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPanel();

    bool m_wide = true;
    QWidget *m_panel;
    QWidget *m_overlay;
};

}  // namespace kestrin::frame
