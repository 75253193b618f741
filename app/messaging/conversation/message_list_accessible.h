// What an assistive tool sees of the message list, which paints its rows itself: a list whose
// items are the model's rows, each read by its Qt::AccessibleTextRole (the load-earlier row by its
// text), in the rectangles the view gives them.
#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace kestrin::messaging {

class MessageListView;

class MessageListAccessible : public QAccessibleWidget {
public:
    explicit MessageListAccessible(MessageListView *view);
    ~MessageListAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    mutable QHash<int, QAccessibleInterface *> m_rows;
};

// Registers the interface for every MessageListView; safe to call more than once.
void installMessageListAccessible();

}  // namespace kestrin::messaging
