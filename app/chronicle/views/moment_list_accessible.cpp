/*
 * Gives the painted cards, which are no widgets, an accessible object each. Once
 * installMomentListAccessible() has run, Qt asks the factory for an interface when it meets a
 * MomentListView and gets a MomentListAccessible. That object creates a row object on the first
 * request for a card and keeps it in m_rows until it is destroyed itself. The rows store nothing
 * but the view and a row number and ask the view for everything else, so position, state and text
 * are current at each call.
 */
#include "app/chronicle/views/moment_list_accessible.h"

#include "app/chronicle/views/moment_list_view.h"

#include <QPointer>
#include <QWindow>

namespace kestrin::chronicle {

namespace {

// One painted card; it reads the card's text from the model each time it is asked, so it never
// outlives what it names: past the end of the list it is no longer valid.
class MomentRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    // The object stands for a row number, not for a moment: after the list changes it describes
    // whichever card is then at that row.
    MomentRowAccessible(MomentListView *view, int row) : m_view(view), m_row(row) {}

    bool isValid() const override { return m_view && m_row < m_view->cardCount(); }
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
        if (!isValid() || t != QAccessible::Name)
            return {};
        return m_view->model()->index(m_row, 0).data(Qt::AccessibleTextRole).toString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    // Assistive tools expect screen coordinates, whereas cardRect() counts from the list's own
    // corner.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect card = m_view->cardRect(m_row);
        return QRect(m_view->mapToGlobal(card.topLeft()), card.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        s.focused = m_view->hasFocus() && m_view->currentRow() == m_row;
        s.selected = m_view->currentRow() == m_row;
        // visibleRegion() leaves out what the surrounding scroll area clips, so a card scrolled
        // out of sight counts as offscreen although the list itself is visible.
        s.offscreen = m_view->visibleRegion().intersected(m_view->cardRect(m_row)).isEmpty();
        s.invisible = !m_view->isVisible();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is the second base class, so its address differs
        // from this, and a void pointer would lose the adjustment.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        if (name == pressAction())
            m_view->openCard(m_row);
        else if (name == setFocusAction()) {
            // Focus comes first, because announceFocus(), reached through setCurrentRow(), stays
            // silent while the list has no focus.
            m_view->setFocus(Qt::OtherFocusReason);
            m_view->setCurrentRow(m_row);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<MomentListView> m_view;
    int m_row;
};

QAccessibleInterface *momentListFactory(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<MomentListView *>(object))
        return new MomentListAccessible(view);
    // Null tells Qt that this factory does not handle the object, and it goes on to the next one.
    return nullptr;
}

}  // namespace

MomentListAccessible::MomentListAccessible(MomentListView *view) : QAccessibleWidget(view, QAccessible::List) {}

// The rows have no QObject whose destruction could remove them from Qt's cache, so the list that
// registered them deletes them here, by their ids.
MomentListAccessible::~MomentListAccessible()
{
    for (QAccessibleInterface *row : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(row));
}

MomentListView *MomentListAccessible::view() const
{
    // The cast holds because the constructor accepts nothing but a MomentListView.
    return static_cast<MomentListView *>(widget());
}

int MomentListAccessible::childCount() const
{
    return view()->cardCount();
}

QAccessibleInterface *MomentListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // A reference into the hash: a missing entry is created as null and filled just below, so
    // repeated requests for a row return the same object. Rows beyond a shortened list stay here
    // and become valid again when it grows.
    QAccessibleInterface *&row = m_rows[index];
    if (!row) {
        row = new MomentRowAccessible(view(), index);
        QAccessible::registerAccessibleInterface(row);
    }
    return row;
}

int MomentListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        // A kept row that now lies past the end is no longer a child and yields -1.
        if (it.value() == child)
            return it.key() < childCount() ? it.key() : -1;
    }
    return -1;
}

QAccessibleInterface *MomentListAccessible::focusChild() const
{
    // Without a current card the row is -1, for which child() returns null.
    return view()->hasFocus() ? child(view()->currentRow()) : nullptr;
}

QAccessibleInterface *MomentListAccessible::childAt(int x, int y) const
{
    // Between two cards rowAt() gives -1, so the point belongs to no child.
    return child(view()->rowAt(view()->mapFromGlobal(QPoint(x, y))));
}

void installMomentListAccessible()
{
    // A function-local static is initialised once, so further calls do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(momentListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace kestrin::chronicle
