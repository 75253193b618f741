// One-line floating notice at the bottom centre of a window.
#pragma once

#include <QString>

class QWidget;

namespace kestrin::frame {

inline constexpr int kSnackBarDefaultMs = 4000;

// Shows text in a snack bar over anchor's window for ms milliseconds; a new snack bar on the same
// window replaces the one shown. A null anchor (a page already gone) shows nothing.
// The snack bar carries the view key "desktop-snack-bar", its text "desktop-snack-bar-text".
void showSnackText(QWidget *anchor, const QString &text, int ms = kSnackBarDefaultMs);

}  // namespace kestrin::frame
