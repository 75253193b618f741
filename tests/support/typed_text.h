// Text as a person types it, input methods included: ASCII through key clicks, anything else (full
// width digits, Chinese) committed the way an input method commits it. Both reach the widget as
// user edits.
#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

namespace kestrin::testing {

inline void typeText(QWidget *into, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(into, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(into, &commit);
        }
    }
}

}  // namespace kestrin::testing
