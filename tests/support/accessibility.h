// What an assistive tool sees of a widget, and what it can do with it, for tests.
#pragma once

#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QString>
#include <QWidget>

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
// UTF-8, so a failing test prints the texts readably.
inline std::vector<std::string> accessibleRowTexts(QAbstractItemView *view, int column = 0,
                                                   QAccessible::Text text = QAccessible::Name)
{
    std::vector<std::string> texts;
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface *table = face ? face->tableInterface() : nullptr;
    if (!table) {
        ADD_FAILURE() << "the view has no accessible table";
        return texts;
    }
    for (int row = 0; row < table->rowCount(); ++row) {
        QAccessibleInterface *cell = table->cellAt(row, column);
        texts.push_back(cell ? cell->text(text).toStdString() : std::string());
    }
    return texts;
}

}  // namespace kestrin::test_support
