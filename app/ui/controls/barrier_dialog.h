// A frameless dialog centred over its window, painted as a rounded surface. With a barrier, the
// window behind is covered by a transparent layer that takes every click there and dismisses the
// dialog (rejected), as a tap on a modal barrier does; without one the dialog is simply modal.
#pragma once

#include <QColor>
#include <QDialog>
#include <QPointer>

namespace kestrin::ui {

enum class OutsideClick { ignored, dismisses };

class BarrierDialog : public QDialog {
    Q_OBJECT
public:
    BarrierDialog(QWidget *parent, int radius, QColor background, OutsideClick outsideClick);

    // Moves the dialog to the centre of its parent's window.
    void centreOverParent();
    // Shows the dialog: window modal without a barrier, else over its barrier (a modal dialog
    // would block the barrier's clicks too).
    void open() override;
    // While held, neither Esc, nor a click outside, nor a close of the window ends the dialog:
    // a request it started is running and its outcome is still to be shown. accept() still ends it.
    void setHeldOpen(bool held) { m_heldOpen = held; }
    bool heldOpen() const { return m_heldOpen; }
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_radius;
    QColor m_background;
    OutsideClick m_outsideClick;
    QPointer<QWidget> m_barrier;
    bool m_heldOpen = false;
};

}  // namespace kestrin::ui
