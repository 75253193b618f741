#pragma once
// Checks the collaboration task form tests share: every control a user can reach by keyboard has
// a Chinese name for assistive tools.

#include "support/accessibility.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace kestrin::business::testing {

// The object names of the shown controls whose accessible name is empty or has no Chinese.
inline QStringList controlsWithoutChineseNames(QWidget *page)
{
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    QStringList unnamed;
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        const bool control = qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLineEdit *>(widget)
                             || qobject_cast<QPlainTextEdit *>(widget) || qobject_cast<QComboBox *>(widget);
        if (!control || !widget->isVisibleTo(page) || qobject_cast<QLineEdit *>(widget->parentWidget()) || qobject_cast<QComboBox *>(widget->parentWidget()))
            continue;
        if (!(widget->focusPolicy() & Qt::TabFocus))
            return unnamed << widget->objectName() + QStringLiteral(" (no keyboard focus)");
        if (!test_support::accessibleName(widget).contains(chinese))
            unnamed.append(widget->objectName());
    }
    return unnamed;
}

}  // namespace kestrin::business::testing
