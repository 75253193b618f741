// One-line floating notice at the bottom centre of a window.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kestrin::ui {

inline constexpr int kSnackBarDefaultMs = 4000;

// Shows text in a snack bar over anchor's window for ms milliseconds; a new snack bar on the same
// window replaces the one shown. A null anchor (a page already gone) shows nothing.
// The snack bar carries the view key "desktop-snack-bar", its text "desktop-snack-bar-text".
void showSnackText(QWidget *anchor, const QString &text, int ms = kSnackBarDefaultMs);

// How a notice reads: the neutral dark bar, or the theme's error colour for a failure.
enum class SnackTone { neutral, error };

// A fixed-width notice of at most maxLines lines (the rest is cut), replacing the one shown.
void showSnackNotice(QWidget *anchor, const QString &text, int width, int maxLines, int ms,
                     SnackTone tone = SnackTone::neutral);

struct SnackAction {
    QString label;
    std::function<void()> run;
};

// A snack bar with an action button (view key "desktop-snack-bar-action"). It stays until the user
// presses the action (which runs it) or dismisses the bar by clicking it, or another replaces it;
// with ms it also goes after that many milliseconds.
void showSnackAction(QWidget *anchor, const QString &text, SnackAction action, std::optional<int> ms = std::nullopt);

}  // namespace kestrin::ui
