// One-line floating notice at the bottom centre of a window.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace kestrin::ui {

inline constexpr int kSnackBarDefaultMs = 4000;

// Shows text in a snack bar over anchor's window for ms milliseconds; a new passing snack bar on the
// same window replaces the one shown (a failure notice stays, see showSnackFailure). A null anchor (a page already gone) shows nothing.
// The snack bar carries the view key "desktop-snack-bar", its text "desktop-snack-bar-text".
void showSnackText(QWidget *anchor, const QString &text, int ms = kSnackBarDefaultMs);

// How a notice reads: the neutral dark bar, or the theme's error colour for a failure.
enum class SnackTone { neutral, error };

// A fixed-width notice of at most maxLines lines (the rest is cut), replacing the one shown. With
// the error tone it is a failure notice (showSnackFailure) of that width, whole and without an end.
void showSnackNotice(QWidget *anchor, const QString &text, int width, int maxLines, int ms,
                     SnackTone tone = SnackTone::neutral);

// A failure notice: the error colours, the whole text, and a close control (view key
// "desktop-snack-bar-close", accessible name "关闭提示", reached by Tab). It stays until closed:
// no time ends it and no later notice replaces it. Failures stack above the passing notice, the
// newest lowest; the same text shown again moves the one shown down rather than adding a copy.
// A failure bar carries the view key "desktop-snack-bar" with the property "snackFailure" true.
void showSnackFailure(QWidget *anchor, const QString &text, std::optional<int> width = std::nullopt);

// A notice by its tone: a failure notice for the error tone, else a passing one (showSnackText).
void showSnack(QWidget *anchor, const QString &text, SnackTone tone);

struct SnackAction {
    QString label;
    std::function<void()> run;
};

// A snack bar with an action button (view key "desktop-snack-bar-action"). It stays until the user
// presses the action (which runs it) or dismisses the bar by clicking it, or another replaces it;
// with ms it also goes after that many milliseconds.
// Returns the bar (none for a null anchor), for dismissSnack when what it waits for has ended.
QWidget *showSnackAction(QWidget *anchor, const QString &text, SnackAction action, std::optional<int> ms = std::nullopt);

// Takes away a bar shown by these functions, if it is still there; the others close up.
void dismissSnack(QWidget *bar);

}  // namespace kestrin::ui
