#pragma once
// Waiting for a modal dialog to end without being stranded when the dialog goes with its parent.

#include <QCoroTask>

class QDialog;

namespace kestrin::ui {

// Completes with the dialog's result when it finishes, or with QDialog::Rejected when it is
// destroyed first (its parent window went). Resumes from the event loop.
QCoro::Task<int> dialogEnd(QDialog *dialog);

}  // namespace kestrin::ui
