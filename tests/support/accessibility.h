// What an assistive tool sees of a widget, and what it can do with it, for tests.
#pragma once

#include <QAccessible>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QToolButton>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kestrin::test_support {

// The widget's accessible interface; a test fails when it has none.
inline QAccessibleInterface *accessibleOf(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    EXPECT_NE(face, nullptr);
    return face;
}

// The name an assistive tool reads out; empty when the widget has no accessible interface.
inline QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// Runs one of the widget's accessible actions, as a screen reader or a switch device does.
inline void doAccessibleAction(QWidget *widget, const QString &action)
{
    QAccessibleInterface *face = accessibleOf(widget);
    ASSERT_TRUE(face && face->actionInterface());
    face->actionInterface()->doAction(action);
}

// What an assistive tool reads for each row of a list or table view, top to bottom: the given text
// of the row's cell in one column (the name by default; the description tells the row's buttons).
// A list or table that paints its rows itself gives its rows as children. UTF-8, so a failing test prints
// the texts readably.
inline std::vector<std::string> accessibleRowTexts(QWidget *view, int column = 0, QAccessible::Text text = QAccessible::Name)
{
    std::vector<std::string> texts;
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface *table = face ? face->tableInterface() : nullptr;
    if (face && !table && (face->role() == QAccessible::List || face->role() == QAccessible::Table)) {
        for (int i = 0; i < face->childCount(); ++i)
            texts.push_back(face->child(i)->text(text).toStdString());
        return texts;
    }
    if (!table) {
        ADD_FAILURE() << "the view has no accessible table or list";
        return texts;
    }
    for (int row = 0; row < table->rowCount(); ++row) {
        QAccessibleInterface *cell = table->cellAt(row, column);
        texts.push_back(cell ? cell->text(text).toStdString() : std::string());
    }
    return texts;
}

// How many receivers a signal has: QObject keeps receivers() for its subclasses, and a pointer to
// it formed through one reaches it for any object.
struct SignalProbe : QObject {
    static int receiverCount(const QObject *object, const char *signal)
    {
        constexpr auto count = &SignalProbe::receivers;
        return (object->*count)(signal);
    }
};

// Whether a button has receivers beyond those Qt itself connects: a fresh button of its kind (a
// tool button behind an action, in a QLineEdit when it is a field's icon) is the measure.
inline bool buttonActs(const QAbstractButton *button)
{
    QLineEdit field;
    QAction action;
    QToolButton tool;
    QPushButton push;
    const QAbstractButton *fresh = &push;
    const auto *asTool = qobject_cast<const QToolButton *>(button);
    const QAction *behind = asTool ? asTool->defaultAction() : nullptr;
    if (asTool && qobject_cast<const QLineEdit *>(button->parentWidget())) {
        field.addAction(&action, QLineEdit::LeadingPosition);
        fresh = field.findChild<QToolButton *>();
    } else if (asTool) {
        if (behind)
            tool.setDefaultAction(&action);
        fresh = &tool;
    }
    const auto more = [](const QObject *object, const QObject *measure, const char *signal) {
        return object && measure && SignalProbe::receiverCount(object, signal) > SignalProbe::receiverCount(measure, signal);
    };
    for (const char *signal : {SIGNAL(clicked(bool)), SIGNAL(pressed()), SIGNAL(released()), SIGNAL(toggled(bool))}) {
        if (more(button, fresh, signal))
            return true;
    }
    return behind && (more(behind, &action, SIGNAL(triggered(bool))) || more(behind, &action, SIGNAL(toggled(bool))));
}

// The names of the buttons in the accessible tree under root that do nothing when pressed. Only
// things that act should be exposed as buttons; a decorative icon is a picture.
inline QStringList buttonsWithoutAction(QWidget *root)
{
    QStringList idle;
    const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *face) {
        if (!face)
            return;
        const QAccessible::Role role = face->role();
        const auto *button = qobject_cast<const QAbstractButton *>(face->object());
        if (button && (role == QAccessible::Button || role == QAccessible::PushButton) && button->isVisibleTo(root)
            && !buttonActs(button))
            idle << face->text(QAccessible::Name);
        for (int i = 0; i < face->childCount(); ++i)
            walk(face->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(root));
    return idle;
}

}  // namespace kestrin::test_support
