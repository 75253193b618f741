// A spend document's detail in a dialog over a dimmed window (a click outside closes it): the
// summary, the kind's sections and the approval trail. One detail request per opening; a loading
// placeholder until it answers, then the detail or the error. "查看审批轨迹", shown only for a
// document with a workflow, closes the dialog and then goes to the approval section.
#pragma once

#include "app/finance/spending/spend_repository.h"

#include <QCoroTask>
#include <QSize>

#include <functional>

class QWidget;

namespace kestrin::finance {

// min(window width − 48, 880) × min(window height − 48, 720).
QSize spendDetailDialogSize(QSize window);

// Completes when the dialog has closed; the document list is not reloaded after it.
QCoro::Task<> showSpendDetailDialog(QWidget *context, SpendRepositoryPtr repository, SpendDocument document,
                                    std::function<void()> openApprovalSection);

}  // namespace kestrin::finance
