// What an assistive tool sees of a widget, and what it can do with it, for tests.
#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QString>
#include <QWidget>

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

}  // namespace kestrin::test_support
