#pragma once
// The sign-in pages' own notice: a red box at the top centre of the page for 2 s.

#include <QString>

class QWidget;

namespace kestrin::backend {

// One notice per host at a time: a new one replaces the current one at once. View keys
// "desktop-login-toast" and "desktop-login-toast-text". A null host shows nothing.
void showLoginToast(QWidget *host, const QString &text);

}  // namespace kestrin::backend
