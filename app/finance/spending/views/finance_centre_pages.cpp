/*
 * Connects the finance centre to the real feature pages by filling a table of builder functions,
 * and decides when the invoice tab needs a refresh. The centre calls a builder when a tab or page
 * is first needed and again after a session change that calls for new content; what the builder
 * returns has no parent yet, and the centre places it.
 */
#include "app/finance/spending/views/finance_centre_pages.h"

#include "app/finance/cashier/views/cashier_workbench.h"
#include "app/finance/invoice/accounts/views/seller_tax_account_list_page.h"
#include "app/finance/invoice/workbench/invoice_workbench.h"
#include "app/finance/payroll/views/payroll_page.h"
#include "app/finance/reports/views/finance_analysis_workbench.h"
#include "app/finance/tax_filing/views/tax_filing_workbench.h"

#include <QVBoxLayout>

namespace kestrin::finance {

FinanceCentrePages defaultFinanceCentrePages()
{
    FinanceCentrePages pages;
    pages.cashier = [](const FinanceTabInputs &inputs) {
        // The tab's box takes the centre's key; the workbench inside keeps its own.
        auto *tab = new QWidget;
        auto *column = new QVBoxLayout(tab);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new CashierWorkbench(createCashierRepository(*inputs.store, inputs.production), tab));
        return tab;
    };
    // Used directly, without a wrapping lambda, because it already returns the view together with
    // the handle the centre refreshes through.
    pages.invoiceWorkbench = createInvoiceWorkbenchTab;
    pages.analysis = [](const FinanceTabInputs &inputs) { return new reports::FinanceAnalysisWorkbench(inputs.store, inputs.scopeKey); };
    pages.taxFiling = [](const FinanceTabInputs &inputs) {
        return new tax_filing::TaxFilingWorkbench(inputs.store, inputs.scopeKey, inputs.openTaxAccountList, true);
    };
    pages.payroll = [](const FinanceTabInputs &inputs) {
        // The navigator's page box takes the centre's key; the payroll page inside keeps its own.
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        PayrollPageOpening opening = financePayrollOpening(inputs.store, inputs.user, inputs.openApprovalSection);
        // Set on the opening before it is moved into the page, so payroll follows the centre's own
        // setting, not the build's default.
        opening.production = inputs.production;
        column->addWidget(new PayrollPage(std::move(opening), box));
        return box;
    };
    pages.taxAccountList = [](const FinanceTabInputs &inputs, const QString &search) -> QWidget * {
        // Logs one account in and comes back: the login opens by itself, in a bottom sheet.
        SellerTaxAccountListOptions options;
        options.repository = createInvoiceRepository(*inputs.store);
        options.initialKeyword = search.trimmed();
        options.autoOpenLogin = true;
        options.closeWhenLoggedIn = true;
        options.dialogMode = false;
        return new SellerTaxAccountListPage(std::move(options));
    };
    return pages;
}

// A running load is never stale, and a workbench that has not loaded yet always is. Otherwise the
// age decides: 119 seconds is still fresh, 120 is stale. A load time later than now gives a
// negative age and counts as fresh.
bool invoiceTabIsStale(const InvoiceTabHandle &handle, const QDateTime &now)
{
    if (handle.isLoading())
        return false;
    const std::optional<QDateTime> last = handle.lastLoadTime();
    return !last || last->secsTo(now) >= kInvoiceTabFreshSeconds;
}

}  // namespace kestrin::finance
