// The red-invoice page's shared state: the page load (five reads together), the chosen mode, the
// confirmation forms and red-flush candidates, the key of the running platform operation, and the
// page message. Views read it; the flows change it only while the page is open.
#pragma once

#include "app/finance/invoice/invoice_repository.h"
#include "app/ui/app_enums.h"

#include <QObject>

namespace kestrin::finance {

using ui::feature_local::InvoiceAfterSaleMode;
using ui::feature_local::InvoiceFeedbackTone;

// Columns of the mode cards for an available width: 3 from 900, 2 from 600, else 1.
int redFlowModeColumns(int width);

class RedInvoicePageState : public QObject
{
    Q_OBJECT
public:
    explicit RedInvoicePageState(InvoiceRepositoryPtr repository, QObject *parent = nullptr);

    const InvoiceRepositoryPtr &repository() const { return m_repository; }

    QCoro::Task<> loadRedInvoiceWorkbench();

    bool pageLoading() const { return m_pageLoading; }
    const std::optional<QString> &loadErrorText() const { return m_loadErrorText; }
    const std::optional<InvoiceAfterSaleMode> &afterSaleMode() const { return m_afterSaleMode; }
    void selectRedFlowMode(InvoiceAfterSaleMode mode);
    void backToModeSelection();

    const QList<RedConfirmationRecord> &confirmations() const { return m_confirmations; }
    QList<RedConfirmationRecord> issuable() const { return issuableConfirmations(m_confirmations); }
    const QList<IssuedInvoiceResult> &issuedResults() const { return m_issuedResults; }
    const std::optional<TaxpayerSubject> &currentSubject() const { return m_currentSubject; }
    QString redRequestSerialNo() const { return m_redRequestSerialNo; }
    const std::optional<IssuedInvoiceResult> &selectedBlueInvoice() const { return m_selectedBlueInvoice; }
    void selectBlueInvoice(std::optional<IssuedInvoiceResult> invoice);

    // The running operation's key ("2.29::RB1"); empty when none runs. An operation clears the key
    // only while it is still its own, so a control stays busy while its own operation runs.
    QString busyOperationKey() const { return m_busyOperationKey; }
    void beginOperation(const QString &key);
    void endOperation(const QString &key);

    // The page message (3 s, one at a time); a blank text shows nothing.
    void showInvoiceFeedback(const QString &text, InvoiceFeedbackTone tone = InvoiceFeedbackTone::warning);

    // The page is gone: later replies change nothing.
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    void changed();
    void feedback(const QString &text, kestrin::ui::feature_local::InvoiceFeedbackTone tone);

private:
    InvoiceRepositoryPtr m_repository;
    bool m_closed = false;
    bool m_pageLoading = false;
    quint64 m_loadGeneration = 0;
    std::optional<QString> m_loadErrorText;
    std::optional<InvoiceAfterSaleMode> m_afterSaleMode;
    QString m_loadKeywordText;
    QString m_busyOperationKey;
    QList<RedConfirmationRecord> m_confirmations;
    QList<IssuedInvoiceResult> m_issuedResults;
    std::optional<TaxpayerSubject> m_currentSubject;
    QString m_redRequestSerialNo;
    std::optional<IssuedInvoiceResult> m_selectedBlueInvoice;
};

}  // namespace kestrin::finance
