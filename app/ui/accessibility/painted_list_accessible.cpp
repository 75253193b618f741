#include "app/ui/accessibility/painted_list_accessible.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace kestrin::ui {

namespace {

PaintedList *paintedListOf(QWidget *widget)
{
    return dynamic_cast<PaintedList *>(widget);
}

// One painted row; it reads the row from the list each time it is asked, so it never outlives
// what it names: past the end of the list it is no longer valid.
class PaintedRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PaintedRowAccessible(QWidget *view, int row) : m_view(view), m_row(row) {}

    bool isValid() const override { return list() && m_row < list()->paintedRowCount(); }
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
        const QModelIndex index = list()->paintedRowIndex(m_row);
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
        const QRect local = list()->paintedRowRect(m_row);
        return QRect(m_view->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.invisible = !m_view->isVisible();
        s.offscreen = !m_view->visibleRegion().intersects(list()->paintedRowRect(m_row));
        if (list()->paintedRowsTakeFocus()) {
            s.focusable = true;
            s.selectable = true;
            s.selected = list()->paintedCurrentRow() == m_row;
            s.focused = s.selected && m_view->hasFocus();
        }
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        const bool acts = type == QAccessible::ActionInterface && list() && list()->paintedRowsTakeFocus();
        return acts ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        if (name == pressAction()) {
            list()->openPaintedRow(m_row);
        } else if (name == setFocusAction()) {
            m_view->setFocus(Qt::OtherFocusReason);
            list()->setPaintedCurrentRow(m_row);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    PaintedList *list() const { return m_view ? paintedListOf(m_view.data()) : nullptr; }

    QPointer<QWidget> m_view;
    int m_row;
};

class PaintedListAccessible : public QAccessibleWidget
{
public:
    explicit PaintedListAccessible(QWidget *view) : QAccessibleWidget(view, QAccessible::List) {}
    ~PaintedListAccessible() override
    {
        for (QAccessibleInterface *row : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(row));
    }

    int childCount() const override { return list()->paintedRowCount(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        QAccessibleInterface *&row = m_rows[index];
        if (!row) {
            row = new PaintedRowAccessible(widget(), index);
            QAccessible::registerAccessibleInterface(row);
        }
        return row;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (it.value() == child)
                return it.key() < childCount() ? it.key() : -1;
        }
        return -1;
    }
    QAccessibleInterface *focusChild() const override
    {
        if (!list()->paintedRowsTakeFocus() || !widget()->hasFocus())
            return nullptr;
        return child(list()->paintedCurrentRow());
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return child(list()->paintedRowAt(widget()->mapFromGlobal(QPoint(x, y))));
    }

private:
    PaintedList *list() const { return paintedListOf(widget()); }

    mutable QHash<int, QAccessibleInterface *> m_rows;
};

QAccessibleInterface *paintedListFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && paintedListOf(widget))
        return new PaintedListAccessible(widget);
    return nullptr;
}

}  // namespace

void installPaintedListAccessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(paintedListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace kestrin::ui
