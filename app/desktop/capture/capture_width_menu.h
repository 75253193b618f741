// The toolbar's stroke-width menu: "细线", "标准", "粗线" with the current width marked. It is a child
// of the editor, drawn inside the overlay window: a pop-up window of its own could open behind the
// top-most overlay. While open it takes every click; one outside its panel closes it.
#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;

namespace kestrin::desktop {

class CaptureWidthMenu : public QWidget {
    Q_OBJECT
public:
    explicit CaptureWidthMenu(QWidget *editor);

    // Opens below anchor (a rectangle in the editor), or above it when there is no room below.
    void popup(const QRect &anchor);
    // Marks the entry of width.
    void showWidth(double width);
    // Covers the editor again after it changed its size.
    void fitToEditor();

    QWidget *panel() const { return m_panel; }

Q_SIGNALS:
    void widthChosen(double width);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *m_panel;
    QList<QAbstractButton *> m_entries;
    QRect m_anchor;
};

} // namespace kestrin::desktop
