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

}  // namespace kestrin::finance::tax_filing
