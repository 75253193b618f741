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

// One button a row paints; like its row it asks the list each time, so it is invalid once the row
// no longer has that button.
class PaintedButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PaintedButtonAccessible(QWidget *view, int row, int button) : m_view(view), m_row(row), m_button(button) {}

    bool isValid() const override
    {
        return list() && m_row < list()->paintedRowCount() && m_button < list()->paintedButtonCount(m_row);
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation) const override { return {}; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        QAccessibleInterface *listInterface = QAccessible::queryAccessibleInterface(m_view.data());
        return listInterface ? listInterface->child(m_row) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? list()->paintedButtonName(m_row, m_button) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = list()->paintedButtonRect(m_row, m_button);
        return QRect(m_view->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.disabled = !list()->paintedButtonEnabled(m_row, m_button);
        s.focusable = list()->paintedRowsTakeFocus();
        s.focused = s.focusable && m_view->hasFocus() && list()->paintedCurrentRow() == m_row &&
                    list()->paintedCurrentButton() == m_button;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid() && list()->paintedButtonEnabled(m_row, m_button))
            list()->pressPaintedButton(m_row, m_button);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    PaintedList *list() const { return m_view ? paintedListOf(m_view.data()) : nullptr; }

    QPointer<QWidget> m_view;
    int m_row;
    int m_button;
};

// One painted row; it reads the row from the list each time it is asked, so it never outlives
// what it names: past the end of the list it is no longer valid.
class PaintedRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PaintedRowAccessible(QWidget *view, int row) : m_view(view), m_row(row) {}
    ~PaintedRowAccessible() override
    {
        for (QAccessibleInterface *button : std::as_const(m_buttons))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(button));
    }

    bool isValid() const override { return list() && m_row < list()->paintedRowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(QAccessible::Relation) const override { return {}; }
    QAccessibleInterface *focusChild() const override
    {
        if (!isValid() || !m_view->hasFocus() || list()->paintedCurrentRow() != m_row)
            return nullptr;
        return child(list()->paintedCurrentButton());
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!isValid())
            return nullptr;
        const QPoint local = m_view->mapFromGlobal(QPoint(x, y));
        for (int button = 0; button < childCount(); ++button)
            if (list()->paintedButtonRect(m_row, button).contains(local))
                return child(button);
        return nullptr;
    }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        QAccessibleInterface *&button = m_buttons[index];
        if (!button) {
            button = new PaintedButtonAccessible(m_view.data(), m_row, index);
            QAccessible::registerAccessibleInterface(button);
        }
        return button;
    }
    int childCount() const override { return isValid() ? list()->paintedButtonCount(m_row) : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
            if (it.value() == child)
                return it.key() < childCount() ? it.key() : -1;
        return -1;
    }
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
    mutable QHash<int, QAccessibleInterface *> m_buttons;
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
