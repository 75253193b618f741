// What the filing workbench asks of its screen: dialogs, the pages it pushes and its snack bars.
// The views implement it; each call's result is what the user chose.
#pragma once

#include "app/finance/tax_filing/embedded_filing_pages.h"
#include "app/finance/tax_filing/filing_rules.h"
#include "app/finance/tax_filing/fiscora_client.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

namespace kestrin::finance::tax_filing {

struct DeclarationConfirmation
{
    bool declarationDataConfirmed = false;
};

struct PaymentConfirmation
{
    QString agreementNo;  // trimmed, may be empty
};

// What the tax account page is opened with.
struct TaxAccountPageInputs
{
    FiscoraClientPtr client;
    FiscoraSession session;
    QString period;
    std::optional<FilingBusinessAccess> initialAccess;
};

class FilingWorkbenchPrompts
{
public:
    virtual ~FilingWorkbenchPrompts() = default;

    // A 4-second snack bar.
    virtual void showSnack(const QString &text) = 0;
    // None when dismissed.
    virtual QCoro::Task<std::optional<DeclarationConfirmation>> confirmDeclaration(DeclarationConfirmationTexts texts) = 0;
    virtual QCoro::Task<std::optional<PaymentConfirmation>> confirmPayment(FilingTask task, Quantity amountDue) = 0;
    // The month picker opened on the first day of the current period; none when closed.
    virtual QCoro::Task<std::optional<QDate>> pickFilingPeriod(QDate initial) = 0;
    // Pushes the tax account page; ends when it is closed.
    virtual QCoro::Task<> openTaxAccountPage(TaxAccountPageInputs inputs) = 0;
    // Ends when the dialog is closed.
    virtual QCoro::Task<> showDeclarationSnapshot(FilingTask task, DeclarationSnapshot snapshot) = 0;
    // True when the user asked for the filing records from it.
    virtual QCoro::Task<bool> showDeclarationOutcome(FilingTask task) = 0;
    // The records dialog over a request already under way; the item the user opened, if any.
    virtual QCoro::Task<std::optional<FilingRecordItem>> showFilingRecords(QCoro::Task<QList<FilingRecord>> records) = 0;
};

}  // namespace kestrin::finance::tax_filing
