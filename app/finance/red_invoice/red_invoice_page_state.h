// The red-invoice page's shared state: the page load (five reads together), the chosen mode, the
// confirmation forms and red-flush candidates, the keys of the running platform operations, and
// the page message. Views read it; the flows change it only while the page is open.
#pragma once

#include "app/finance/invoice/invoice_repository.h"
#include "app/finance/red_invoice/red_application_rules.h"
#include "app/finance/red_invoice/red_form_rules.h"
#include "app/finance/red_invoice/red_issue_rules.h"
#include "app/ui/app_enums.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>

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

    // True when this load wrote the page (it was the latest one and nothing failed).
    QCoro::Task<bool> loadRedInvoiceWorkbench();

    bool pageLoading() const { return m_pageLoading; }
    const std::optional<QString> &loadErrorText() const { return m_loadErrorText; }
    const std::optional<InvoiceAfterSaleMode> &afterSaleMode() const { return m_afterSaleMode; }
    void selectRedFlowMode(InvoiceAfterSaleMode mode);
    void backToModeSelection();

    const QList<RedConfirmationRecord> &confirmations() const { return m_confirmations; }
    QList<RedConfirmationRecord> issuable() const { return issuableConfirmations(m_confirmations); }
    const QList<IssuedInvoiceResult> &issuedResults() const { return m_issuedResults; }
    const std::optional<TaxpayerSubject> &currentSubject() const { return m_currentSubject; }
    QString currentSubjectTaxpayerNum() const;
    QString currentSubjectName() const;
    QString redRequestSerialNo() const { return m_redRequestSerialNo; }

    // ---- The quick red invoice: search, selection and the red lines ----
    const QString &electronicInvoiceNoText() const { return m_electronicInvoiceNoText; }
    const QString &blueInvoiceDateText() const { return m_blueInvoiceDateText; }
    bool searchRunning() const { return m_searchRunning; }
    bool taxBureauLookupRunning() const { return m_taxBureauLookupRunning; }
    bool searchStarted() const { return m_searchStarted; }
    const std::optional<QString> &searchValidationText() const { return m_searchValidationText; }
    const QList<IssuedInvoiceResult> &systemBlueInvoices() const { return m_systemBlueInvoices; }
    const std::optional<ExternalBlueInvoice> &externalBlueInvoice() const { return m_externalBlueInvoice; }

    // The chosen blue invoice; a tax-bureau one carries the bureau's record in selectedLookup().
    const std::optional<IssuedInvoiceResult> &selectedBlueInvoice() const { return m_selectedBlueInvoice; }
    const std::optional<BlueInvoiceLookup> &selectedLookup() const { return m_selectedLookup; }
    const std::optional<InvoiceRequestRecord> &sourceInvoiceRequest() const { return m_sourceInvoiceRequest; }
    bool detailLoading() const { return m_detailLoading; }
    bool quickSubmitting() const { return m_quickSubmitting; }
    const QString &redReasonCode() const { return m_redReasonCode; }
    bool pricesIncludeTax() const { return m_pricesIncludeTax; }
    const std::optional<BlueInvoiceLookup> &redItemLookup() const { return m_redItemLookup; }
    const InvoiceItemRows &initialRedItemRows() const { return m_initialRedItemRows; }
    const InvoiceItemRows &redItemRows() const { return m_redItemRows; }

    // Selects the invoice and loads its red lines and a new request serial: copies of the bureau's
    // lines for a tax-bureau invoice, the issued request's lines for a system one.
    QCoro::Task<> startRedFlushForResult(IssuedInvoiceResult invoice, std::optional<BlueInvoiceLookup> lookup = std::nullopt);
    // "重置": search fields, results and selection cleared.
    void resetBlueInvoiceSearch();
    // "返回重选": selection cleared, the search and its results kept.
    void reselectBlueInvoice();

    // -- search and tax-bureau lookup --

    // Typing the number clears the validation text.
    void setElectronicInvoiceNoText(const QString &text);
    // "yyyy-MM-dd" as the date picker writes it.
    void setBlueInvoiceDateText(const QString &text);
    void showSearchValidation(const QString &text);
    // Changes the state only when a validation text is shown.
    void clearSearchValidation();
    // The typed date when its eight digits make a day not after today; otherwise today.
    QDate initialBlueInvoiceDate() const;
    // "查询": the system's own issued results that may be red-flushed and match the number and date;
    // when none does, the tax bureau is asked (awaited). A newer search makes an older one's answers
    // change nothing.
    QCoro::Task<> searchBlueInvoice();
    // 2.36 for the typed number and date under the current subject; an invoice the bureau allows to
    // red-flush directly becomes externalBlueInvoice(), otherwise the page message says why.
    QCoro::Task<> lookupBlueInvoiceAtTaxBureau();

    // -- red reason, tax basis, line edits and submission --
    // A partial reason ("02"–"04") derives the lines from the bureau's record of the invoice, asked
    // for once per selection (2.36) and kept; any other reason restores the lines as first loaded.
    QCoro::Task<> changeRedReason(std::optional<QString> chosen);
    // Turns every line to the other tax basis.
    void togglePricesIncludeTax();
    // One typed quantity or amount of a line, with what the reason derives from it.
    void editRedItemRow(qsizetype index, ItemField field, const QString &text);
    // The user changed lines that were not derived again since: a system invoice cannot be flushed
    // in part, so such a submission is refused.
    bool redItemRowsEdited() const { return m_editedRowsSelection == m_selectionGeneration; }

    // The "已选发票" lines.
    RedSelection redSelection() const;
    QString selectedBlueInvoiceNumber() const { return finance::selectedBlueInvoiceNumber(redSelection()); }
    QString selectedBlueInvoiceAmountText() const { return finance::selectedBlueInvoiceAmountText(redSelection()); }
    QString selectedBlueInvoiceDate() const { return finance::selectedBlueInvoiceDate(redSelection()); }
    QString selectedSellerName() const { return finance::selectedSellerName(redSelection()); }
    QString selectedSellerTaxpayerNum() const { return finance::selectedSellerTaxpayerNum(redSelection()); }
    QString selectedBuyerName() const { return finance::selectedBuyerName(redSelection()); }
    QString selectedBuyerTaxpayerNum() const { return finance::selectedBuyerTaxpayerNum(redSelection()); }
    Json sourceRequestSnapshot() const { return requestSnapshotMap(m_sourceInvoiceRequest ? &*m_sourceInvoiceRequest : nullptr); }

    // The submission's steps (the flow that shows the platform's answer lives with the views).
    // Marks the submission running; false (nothing to do) while one runs or on a closed page.
    bool beginQuickSubmit();
    void endQuickSubmit();
    // Which selection is current: a submission resets only the selection it was made for.
    quint64 selectionGeneration() const { return m_selectionGeneration; }
    // A successful submission: the selection and search results go; the search pane comes back.
    void finishQuickSubmit(quint64 selectionGeneration);

    // ---- The confirmation application ----
    using ApplicationFields = ConfirmationApplicationFields;
    const ApplicationFields &applicationFields() const { return m_application; }
    const InvoiceItemRows &confirmationItemRows() const { return m_confirmationItemRows; }
    const std::optional<BlueInvoiceLookup> &confirmationLookup() const { return m_confirmationLookup; }

    // -- application fields, lines and checks --
    // One of the seven fields as typed, e.g. setApplicationField(&ApplicationFields::invoiceNo, text).
    void setApplicationField(QString ApplicationFields::*field, const QString &text);
    // One id per line, in line order: a line keeps its id while others are added or removed; lines
    // put in place of the old ones get new ids.
    const QList<quint64> &confirmationItemRowIds() const { return m_confirmationItemRowIds; }
    // With a blue invoice selected: blank fields take its values, and without a line that has text
    // the lines become its default line and the bureau's record is dropped.
    void prefillApplicationForm();
    void addApplicationItemRow();
    // The only line is replaced by a blank one.
    void removeApplicationItemRow(qsizetype index);
    // Stores the line recalculated.
    void updateApplicationItemRow(qsizetype index, const InvoiceItemRow &row);
    // A successful tax-bureau check: its record, its non-blank numbers and date, its lines when any.
    void applyApplicationLookup(const Json &data);
    // Gives a blank serial a new one and marks the application busy, in one change; returns the
    // key, or none when that application already runs or its serial was already sent.
    // Gives the application its serial number when it has none yet (the body carries it).
    void ensureApplicationSerialNo();
    std::optional<QString> beginConfirmationApplication();
    // The serial was applied for (or its answer was lost): it is never sent again.
    void markApplicationSent(const QString &serialNo);
    // Whether the serial now in the form was sent.
    bool applicationSent() const;

    // Keys of the running platform operations ("2.29::RB1"): a control is busy while its own key
    // runs, whatever other operations start or end meanwhile.
    const QSet<QString> &runningOperations() const { return m_runningOperations; }
    bool operationRunning(const QString &key) const { return m_runningOperations.contains(key); }
    // The operation keys of the forms held in the space's ledger (a change sent from any page whose
    // outcome is not known yet), with what their buttons say: "处理中" or "结果未知，正在核对".
    QHash<QString, QString> heldOperationLabels() const;
    // "处理中", "结果未知，正在核对", or empty when no change holds the form.
    QString confirmationHeldText(const QString &subject) const;
    // Whether an operation whose key starts with the prefix runs ("2.38::" for any application).
    bool operationRunningWithPrefix(const QString &prefix) const;
    // Marks the key running; false (nothing may start) while it already runs or on a closed page.
    bool beginOperation(const QString &key);
    void endOperation(const QString &key);
    // The running key ends with the first load started from now on that shows the page, not with
    // a load that failed or was started before; endOperation leaves it running until then.
    void endOperationWithNextLoad(const QString &key);

    // The page message (3 s, one at a time); a blank text shows nothing.
    void showInvoiceFeedback(const QString &text, InvoiceFeedbackTone tone = InvoiceFeedbackTone::warning);

    // The page is gone: later replies change nothing.
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    void changed();
    void feedback(const QString &text, kestrin::ui::feature_local::InvoiceFeedbackTone tone);
    // A field or line of the application changed (the page's own content does not show them).
    void applicationChanged();

private:
    InvoiceRepositoryPtr m_repository;
    std::shared_ptr<backend::ChangeLedger> m_changes;
    bool m_closed = false;
    // Keys ended by a load of a later generation than the one given.
    QHash<QString, quint64> m_endedWithNextLoad;
    bool m_pageLoading = false;
    quint64 m_loadGeneration = 0;
    std::optional<QString> m_loadErrorText;
    std::optional<InvoiceAfterSaleMode> m_afterSaleMode;
    QString m_loadKeywordText;
    QSet<QString> m_runningOperations;
    QList<RedConfirmationRecord> m_confirmations;
    QList<IssuedInvoiceResult> m_issuedResults;
    std::optional<TaxpayerSubject> m_currentSubject;
    QString m_redRequestSerialNo;
    std::optional<IssuedInvoiceResult> m_selectedBlueInvoice;
    std::optional<BlueInvoiceLookup> m_selectedLookup;
    quint64 m_selectionGeneration = 0;

    QString m_electronicInvoiceNoText;
    QString m_blueInvoiceDateText;
    bool m_searchRunning = false;
    bool m_taxBureauLookupRunning = false;
    bool m_searchStarted = false;
    quint64 m_searchGeneration = 0;
    std::optional<QString> m_searchValidationText;
    QList<IssuedInvoiceResult> m_systemBlueInvoices;
    std::optional<ExternalBlueInvoice> m_externalBlueInvoice;
    std::optional<InvoiceRequestRecord> m_sourceInvoiceRequest;
    bool m_detailLoading = false;
    bool m_quickSubmitting = false;
    QString m_redReasonCode = QStringLiteral("01");
    bool m_pricesIncludeTax = false;
    std::optional<BlueInvoiceLookup> m_redItemLookup;
    InvoiceItemRows m_initialRedItemRows;
    InvoiceItemRows m_redItemRows;
    // The selection whose lines the user edited since they were last derived.
    std::optional<quint64> m_editedRowsSelection;
    // The selection whose bureau record (2.36) is being asked for.
    std::optional<quint64> m_redItemLookupLoadingFor;

    QCoro::Task<> loadRedItemsFromTaxBureau();

    ApplicationFields m_application;
    InvoiceItemRows m_confirmationItemRows;
    std::optional<BlueInvoiceLookup> m_confirmationLookup;
    QList<quint64> m_confirmationItemRowIds;
    quint64 m_lastApplicationRowId = 0;
    QSet<QString> m_sentApplicationSerials;

    // The prefill without a signal; true when it changed something.
    bool prefillApplication();
    void replaceApplicationRows(InvoiceItemRows rows);
    quint64 newApplicationRowId() { return ++m_lastApplicationRowId; }

    // Clears what a selection brought: the invoice, its request, lookups, lines and reason.
    void clearSelection();
    // The trimmed number and the date's eight digits; none (after showing why) when either fails.
    std::optional<std::pair<QString, QString>> checkedSearchInput();
};

}  // namespace kestrin::finance
