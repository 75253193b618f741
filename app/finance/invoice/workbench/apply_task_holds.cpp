#include "app/finance/invoice/workbench/apply_task_holds.h"

#include "app/finance/invoice/invoice_change_keys.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"

#include <QLabel>
#include <QSet>

namespace kestrin::finance {

QString applyTaskHeldText(const backend::ChangeLedger &changes, const InvoiceApplyTask &task)
{
    const std::optional<QString> key = issueSourceKey(prefillFromApplyTask(task));
    return key ? changes.heldText(*key) : QString();
}

QLabel *applyTaskHeldLabel(const QString &heldText, QWidget *parent)
{
    QLabel *busy = invoiceWrappedText(heldText, QStringLiteral("font-size:11px;color:#D47A10;"), parent);
    busy->setObjectName(QStringLiteral("desktop-invoice-apply-task-held"));
    return busy;
}

QCoro::Task<> settleIssuedApplyTasks(InvoiceRepositoryPtr repository, QList<InvoiceApplyTask> listed, bool wholeList,
                                     quint64 begunAt)
{
    const std::shared_ptr<backend::ChangeLedger> changes = repository->changes();
    QSet<QString> listedKeys;
    for (const InvoiceApplyTask &task : std::as_const(listed))
        if (const auto key = issueSourceKey(prefillFromApplyTask(task)))
            listedKeys.insert(*key);
    for (const backend::ChangeEntry &entry : changes->entriesWithPrefix(backend::changeKey(u"invoice-source", QString()))) {
        const QString key = entry.keys.constFirst();
        const bool answeredBefore = entry.status == backend::ChangeStatus::awaitingRead && entry.answeredAt < begunAt;
        const bool lostBefore = entry.status == backend::ChangeStatus::outcomeUnknown && entry.lostAt < begunAt;
        if (!answeredBefore && !lostBefore)
            continue;
        const bool shown = listedKeys.contains(key);
        if (!shown && wholeList) {
            changes->settle(key, begunAt);  // no longer waiting: it was issued
            continue;
        }
        // A shown task after an answered issue waits for the list to drop it. Otherwise its request
        // decides: a shown one only by its absence after a lost answer (it may be issued again).
        if (!entry.sent || (shown && !lostBefore))
            continue;
        bool settled = false;
        try {
            const auto record =
                co_await repository->fetchInvoiceRequest(backend::textOrFallback(backend::jsonAt(*entry.sent, "invoiceReqSerialNo")));
            settled = record ? !shown : lostBefore;
        } catch (...) {
            settled = false;  // unread: it stays held until a later read
        }
        if (settled)
            changes->settle(key, begunAt);
    }
}

}  // namespace kestrin::finance
