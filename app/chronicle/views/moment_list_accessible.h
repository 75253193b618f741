// What an assistive tool sees of the moment list, which paints its cards itself: a list whose
// items are the cards, each read out by the model's Qt::AccessibleTextRole, placed where the card
// is painted, focused when the keyboard is on it, and opened by its press action.
#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace kestrin::chronicle {

class MomentListView;

class MomentListAccessible : public QAccessibleWidget
{
public:
    explicit MomentListAccessible(MomentListView *view);
    ~MomentListAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *focusChild() const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    MomentListView *view() const;

    mutable QHash<int, QAccessibleInterface *> m_rows;
};

// Registers the interface for every MomentListView; safe to call more than once.
void installMomentListAccessible();

}  // namespace kestrin::chronicle
