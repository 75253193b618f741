// What an assistive tool sees of a list that paints its rows itself: a list whose items are the
// rows, each read out by its model data (Qt::AccessibleTextRole as the name, the description role
// as the description), placed where the row is painted; for lists with a keyboard row, focused
// with it and opened by its press action. Buttons a row paints are its children, each with its
// own name, place, enabled state and press action.
#pragma once

#include <QModelIndex>
#include <QPoint>
#include <QRect>

namespace kestrin::ui {

// Implemented by the list widget itself (beside QWidget).
class PaintedList
{
public:
    virtual ~PaintedList() = default;

    virtual int paintedRowCount() const = 0;
    virtual QModelIndex paintedRowIndex(int row) const = 0;
    // In the list widget's own coordinates; null when the row does not exist.
    virtual QRect paintedRowRect(int row) const = 0;
    // -1 when no row is there.
    virtual int paintedRowAt(QPoint widgetPoint) const = 0;

    // Lists whose rows take the keyboard: the row it is on (-1 when none), moving it, and opening
    // a row as a press on it does.
    virtual bool paintedRowsTakeFocus() const { return false; }
    virtual int paintedCurrentRow() const { return -1; }
    virtual void setPaintedCurrentRow(int) {}
    virtual void openPaintedRow(int) {}

    // Lists whose rows paint buttons: how many the row has, each one's name and place (list widget
    // coordinates), whether it can be pressed now, the one the keyboard is on in the current row
    // (-1 when none), and pressing it.
    virtual int paintedButtonCount(int) const { return 0; }
    virtual QString paintedButtonName(int, int) const { return {}; }
    virtual QRect paintedButtonRect(int, int) const { return {}; }
    virtual bool paintedButtonEnabled(int, int) const { return true; }
    virtual int paintedCurrentButton() const { return -1; }
    virtual void pressPaintedButton(int, int) {}
};

// Registers the interface for every widget that is a PaintedList; safe to call more than once.
void installPaintedListAccessible();

}  // namespace kestrin::ui
