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

// A read of the "todo" tasks begun at begunAt showed listed (every task waiting when wholeList).
// An issue answered or lost before that read ends when its request is read back: found, it was
// issued; not found after a lost answer, it was not (the task may be issued again). A task the
// read shows still waits, so it is not taken as issued on its request alone. A task a whole read
// does not show has left the list, which ends its hold without that read; one missing from a
// first page only may be further down, so its request decides. An unread request keeps the hold.
QCoro::Task<> settleIssuedApplyTasks(InvoiceRepositoryPtr repository, QList<InvoiceApplyTask> listed, bool wholeList,
                                     quint64 begunAt);

}  // namespace kestrin::finance
