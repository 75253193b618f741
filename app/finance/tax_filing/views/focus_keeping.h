// Keeping the keyboard focus across a redraw of part of a view: the focused control's key is taken
// before the part is replaced and given the focus again in the part that replaces it.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

namespace kestrin::finance::tax_filing {

// The object name of the focused widget when it lies within (or is) the given one; empty otherwise.
inline QString focusedKeyWithin(const QWidget *within)
{
    const QWidget *focused = QApplication::focusWidget();
    if (!within || !focused || (focused != within && !within->isAncestorOf(focused)))
        return {};
    return focused->objectName();
}

// Gives the focus back to the widget of that key within the given one (or to it), when there is one.
inline void restoreFocusWithin(QWidget *within, const QString &key)
{
    if (!within || key.isEmpty())
        return;
    QWidget *target = within->objectName() == key ? within : within->findChild<QWidget *>(key);
    if (target && target->focusPolicy() != Qt::NoFocus)
        target->setFocus(Qt::OtherFocusReason);
}

inline bool holdsFocus(const QWidget *within)
{
    const QWidget *focused = QApplication::focusWidget();
    return within && focused && (focused == within || within->isAncestorOf(focused));
}

// Shows the part made to stand where the old one stood (already swapped in their layout) and lets
// the old one go. The focus is handed over first, to the control of the same key in the new part or
// else to the new part itself: an old part hidden while it holds the focus passes it on along the
// focus chain, and every scroll area around it then scrolls to wherever it lands.
inline void replaceShownPart(QWidget *old, QWidget *made)
{
    if (made) {
        made->show();
        if (holdsFocus(old)) {
            restoreFocusWithin(made, focusedKeyWithin(old));
            if (holdsFocus(old))
                made->setFocus(Qt::OtherFocusReason);
        }
    }
    if (old) {
        old->hide();
        old->setParent(nullptr);  // no longer found under its holder while it waits to go
        old->deleteLater();
    }
}

}  // namespace kestrin::finance::tax_filing
