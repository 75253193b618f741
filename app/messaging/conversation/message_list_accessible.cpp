/*
 * Gives assistive tools a list interface whose children are made when they are first asked for and
 * kept by row number. A child holds only the view and its row, and reads text, place and
 * visibility from them at each call. The list interface owns its children and removes them when it
 * goes.
 */
#include "app/messaging/conversation/message_list_accessible.h"

#include "app/messaging/conversation/message_list_view.h"

#include <QPointer>
#include <QWindow>

namespace kestrin::messaging {

namespace {

// One painted row; it reads the row's texts from the model each time it is asked.
class MessageRowAccessible : public QAccessibleInterface {
public:
    // The object stands for a row number, not for a message: when rows are inserted above, it
    // speaks for whatever message now has that row.
    MessageRowAccessible(MessageListView *view, int row) : m_view(view), m_row(row) {}

    // The view may be gone or the model may have shrunk since the object was made, so text, rect
    // and state ask this first.
    bool isValid() const override { return m_view && m_view->model() && m_row < m_view->model()->rowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation) const override { return {}; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const QModelIndex index = m_view->model()->index(m_row, 0);
        if (t == QAccessible::Name)
            return index.data(Qt::AccessibleTextRole).toString();
        if (t == QAccessible::Description)
            return index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_view->visualRect(m_row);
        // The view gives rectangles relative to its viewport, while assistive tools expect screen
        // coordinates.
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !isValid() || !m_view->isRowVisible(m_row);
        s.offscreen = s.invisible;
        return s;
    }

private:
    QPointer<MessageListView> m_view;
    int m_row;
};

QAccessibleInterface *messageListFactory(const QString &, QObject *object)
{
    // The cast decides, not the class name passed in, and a null result leaves other objects to
    // the remaining factories.
    if (auto *view = qobject_cast<MessageListView *>(object))
        return new MessageListAccessible(view);
    return nullptr;
}

}  // namespace

MessageListAccessible::MessageListAccessible(MessageListView *view) : QAccessibleWidget(view, QAccessible::List) {}

// The rows have no QObject whose end would remove them, so each one is taken out of Qt's registry
// here, which also deletes it.
MessageListAccessible::~MessageListAccessible()
{
    for (QAccessibleInterface *row : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(row));
}

int MessageListAccessible::childCount() const
{
    const auto *view = static_cast<MessageListView *>(widget());
    return view->model() ? view->model()->rowCount() : 0;
}

QAccessibleInterface *MessageListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // The reference points at the slot in the hash, so the assignment below stores the new row and
    // later calls return the same object.
    QAccessibleInterface *&row = m_rows[index];
    if (!row) {
        row = new MessageRowAccessible(static_cast<MessageListView *>(widget()), index);
        QAccessible::registerAccessibleInterface(row);
    }
    return row;
}

int MessageListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        if (it.value() == child)
            return it.key();
    }
    return -1;
}

void installMessageListAccessible()
{
    // A static local is initialized once, so repeated calls install the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(messageListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace kestrin::messaging
