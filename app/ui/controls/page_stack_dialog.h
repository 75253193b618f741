#pragma once
// A white dialog over a window that holds a page stack of its own, so the page it shows can push
// further pages inside the dialog.

#include <QCoroTask>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

namespace kestrin::ui {

class PageStack;

// Opens the dialog (view key `key`, at most maxSize and at least `inset` px inside the context's
// window on every side) and lets `pushFirstPage` push its page onto the dialog's stack. Completes
// with the result that page is popped with and closes the dialog then; a click outside closes the
// dialog and completes with no result.
QCoro::Task<QVariant> showPageStackDialog(QWidget *context, QString key, QSize maxSize, int inset,
                                          std::function<QCoro::Task<QVariant>(PageStack *)> pushFirstPage);

}  // namespace kestrin::ui
