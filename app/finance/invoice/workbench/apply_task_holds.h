// What the space's ledger says of a collaborative invoice request, for every list that offers it
// for issue: held (its issue runs, waits for a list read, or has an unknown outcome) or free, and
// the read of the pending list that ends the holds it decides.
#pragma once

#include "app/finance/invoice/invoice_repository.h"

#include <QCoroTask>

class QLabel;
class QWidget;

namespace kestrin::finance {

// "处理中", "结果未知，正在核对", or empty when nothing holds the task.
QString applyTaskHeldText(const backend::ChangeLedger &changes, const InvoiceApplyTask &task);
// The held text as the line above the task's card ("desktop-invoice-apply-task-held").
QLabel *applyTaskHeldLabel(const QString &heldText, QWidget *parent);

// A read of the "todo" tasks begun at begunAt showed listed. An issue answered before that read
// ends when the task is no longer listed; one whose answer was lost ends then too, or when its
// request does not exist (it may be issued again).
QCoro::Task<> settleIssuedApplyTasks(InvoiceRepositoryPtr repository, QList<InvoiceApplyTask> listed, quint64 begunAt);

}  // namespace kestrin::finance
