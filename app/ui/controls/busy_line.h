// A line that says what a page waits for, with a small spinner before it: shown, hidden by its
// owner, while the wait lasts (a space switch waiting for a save).
#pragma once

#include <QString>

class QWidget;

namespace kestrin::ui {

// View key `key`; the text's label is `key` + "-text". Starts hidden.
QWidget *busyLine(const QString &text, const QString &key, QWidget *parent);

}  // namespace kestrin::ui
