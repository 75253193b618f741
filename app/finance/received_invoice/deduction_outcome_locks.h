// Received invoices whose deduction selection has an unknown outcome: its answer was lost, or its
// result is polled no more. The tax bureau may have taken them, so they are not offered again
// until a status refresh the user started after the lock has reloaded the list, or a list shows
// their status changed. The set belongs to the signed-in space, not to one page: leaving the
// received-invoice page and opening it again keeps it.
#pragma once

#include "app/finance/received_invoice/received_invoice_records.h"

#include <QHash>

namespace kestrin::finance {

class DeductionOutcomeLocks
{
public:
    void lock(const QString &invoiceId) { m_lockedAt.insert(invoiceId, ++m_clock); }
    bool isLocked(const QString &invoiceId) const { return m_lockedAt.contains(invoiceId); }

    // Taken when a refresh of the user's begins; once its list is shown, refreshShown frees the
    // locks taken before it.
    quint64 refreshBegins() { return ++m_clock; }
    void refreshShown(quint64 begunAt)
    {
        for (auto it = m_lockedAt.begin(); it != m_lockedAt.end();)
            it = it.value() < begunAt ? m_lockedAt.erase(it) : std::next(it);
    }
    // A shown list: a locked invoice it shows as no longer available has a known outcome (it was
    // selectable, so AVAILABLE, when it was sent).
    void listShown(const QList<ReceivedInvoice> &records)
    {
        for (const ReceivedInvoice &record : records)
            if (record.deductionStatus != QLatin1String("AVAILABLE"))
                m_lockedAt.remove(record.id);
    }

private:
    quint64 m_clock = 0;
    QHash<QString, quint64> m_lockedAt;
};

}  // namespace kestrin::finance
