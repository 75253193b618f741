#pragma once
// What the received-invoice widget tests share: finding a shown widget by its key in any window
// (the page, its dialogs and sheets), at once or once it shows.

#include "support/eventually.h"

#include <QApplication>
#include <QWidget>

namespace received_testing {

template <typename T = QWidget>
T *findShown(const QString &key)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == key)
            if (auto *self = qobject_cast<T *>(top))
                return self;
        for (T *child : top->findChildren<T *>(key))
            if (child->isVisible())
                return child;
    }
    return nullptr;
}

template <typename T = QWidget>
T *waitShown(const QString &key, int ms = 5000)
{
    T *found = nullptr;
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return (found = findShown<T>(key)) != nullptr; }, ms));
    return found;
}

}  // namespace received_testing
