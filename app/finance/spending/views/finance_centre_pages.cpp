#include "app/finance/spending/views/finance_centre_pages.h"

#include "app/finance/cashier/views/cashier_workbench.h"
#include "app/finance/reports/views/finance_analysis_workbench.h"
#include "app/finance/tax_filing/views/tax_filing_workbench.h"
#include "app/ui/controls/page_header_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

QWidget *financePlaceholder(const QString &title)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *note = new QLabel(title + QStringLiteral("即将开放"), page);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note, 1);
    return page;
}

QWidget *financeSubPagePlaceholder(const QString &title)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new ui::PageHeaderBar(title, QString(), {}, page));
    column->addStretch(1);
    return page;
}

}  // namespace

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
    pages.invoiceWorkbench = [](const FinanceTabInputs &) {
        return InvoiceTab{financePlaceholder(QStringLiteral("发票")), nullptr};
    };
    pages.analysis = [](const FinanceTabInputs &inputs) { return new reports::FinanceAnalysisWorkbench(inputs.store, inputs.scopeKey); };
    pages.taxFiling = [](const FinanceTabInputs &inputs) {
        return new tax_filing::TaxFilingWorkbench(inputs.store, inputs.scopeKey, inputs.openTaxAccountList, true);
    };
    pages.payroll = [](const FinanceTabInputs &) { return financeSubPagePlaceholder(QStringLiteral("工资薪金")); };
    pages.taxAccountList = [](const FinanceTabInputs &, const QString &) {
        return financeSubPagePlaceholder(QStringLiteral("税务账号"));
    };
    return pages;
}

bool invoiceTabIsStale(const InvoiceTabHandle &handle, const QDateTime &now)
{
    if (handle.isLoading())
        return false;
    const std::optional<QDateTime> last = handle.lastLoadTime();
    return !last || last->secsTo(now) >= kInvoiceTabFreshSeconds;
}

}  // namespace kestrin::finance
