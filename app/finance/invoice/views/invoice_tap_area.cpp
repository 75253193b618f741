/*
 * Turns mouse releases and key presses into one tapped() signal, so a listener need not know which
 * was used.
 */
#include "app/finance/invoice/views/invoice_tap_area.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kestrin::finance {

InvoiceTapArea::InvoiceTapArea(QWidget *parent) : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    // Qt style sheets write the "::" of a namespaced class as "--".
    setStyleSheet(QStringLiteral("kestrin--finance--InvoiceTapArea{border-radius:12px;background:transparent;}"
                                 "kestrin--finance--InvoiceTapArea:hover{background:#F7F9FC;}"));
}

void InvoiceTapArea::mouseReleaseEvent(QMouseEvent *event)
{
    // The press grabs the mouse, so a release outside arrives here too; dragging off cancels the
    // tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QFrame::mouseReleaseEvent(event);
}

void InvoiceTapArea::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        // Skipping the base class keeps the key from travelling on to the parent widget.
        return;
    }
    QFrame::keyPressEvent(event);
}

}  // namespace kestrin::finance
