// What the workbench's entries, panels and cards open, and when the workbench reloads afterwards.
#include "app/business/shared/business_page_registry.h"
#include "app/finance/invoice/delivery/invoice_delivery_page.h"
#include "app/finance/invoice/invoice_page_factories.h"
#include "app/finance/invoice/query/invoice_query_page.h"
#include "app/finance/invoice/results/result_failure_views.h"
#include "app/finance/invoice/views/invoice_form_dialogs.h"
#include "app/finance/invoice/views/issue_invoice_page.h"
#include "app/finance/invoice/workbench/apply_task_holds.h"
#include "app/finance/invoice/workbench/invoice_workbench.h"
#include "app/finance/invoice/workbench/pending_apply_tasks_page.h"
#include "app/ui/controls/page_stack.h"

namespace kestrin::finance {

namespace {

// The placeholder is used in two cases: the factory slot is empty, or the factory ran and returned
// null. The slot is tested first because calling an empty std::function throws.
QWidget *pageOrPlaceholder(const std::function<QWidget *(InvoiceRepositoryPtr)> &factory, const InvoiceRepositoryPtr &repository,
                           const QString &title, const QString &key)
{
    if (factory)
        if (QWidget *page = factory(repository))
            return page;
    return business::businessPlaceholderPage(title, key);
}

}  // namespace

// Finishes when the stack's push does and hands on its value. Without a stack the result is an
// invalid QVariant, which reads as false, so openers that test the result skip their reload.
QCoro::Task<QVariant> InvoiceWorkbench::pushPage(QWidget *page)
{
    ui::PageStack *stack = ui::PageStack::of(this);
    if (!stack) {
        // No stack took the page over, so it is destroyed here instead of leaking.
        delete page;
        co_return QVariant();
    }
    co_return co_await stack->push(page);
}

void InvoiceWorkbench::reloadIfShown()
{
    // The load is not awaited. With default arguments it shows the loading look only until a first
    // load has succeeded, and is dropped if one is already running.
    if (m_state->isViewShown())
        m_state->loadInvoiceWorkbench();
}

// The index is the entry's position, so the cases must keep the order of the entries. The
// coroutines run on after this returns; an unknown index does nothing.
void InvoiceWorkbench::openInvoiceWorkbenchAction(int index)
{
    switch (index) {
    case 0:
        chooseKindThenOpenForm();
        break;
    case 1:
        openRedInvoicePage();
        break;
    case 2:
        openInvoiceQueryPage();
        break;
    case 3:
        openSellerAccountsPage();
        break;
    default:
        break;
    }
}

QCoro::Task<> InvoiceWorkbench::chooseKindThenOpenForm()
{
    // The workbench can be destroyed while the dialog is open. The QPointer then turns null and is
    // tested before any member is touched; the other openers do the same after their page returns.
    QPointer<InvoiceWorkbench> self = this;
    const std::optional<int> kind = co_await showInvoiceKindDialog(this);
    if (!self || !kind)
        co_return;
    co_await openBlueInvoiceForm(std::nullopt, kind);
}

// Callers give one argument or the other: the kind dialog passes a kind without a task, a request
// card a task without a kind. Only a task yields a prefill.
QCoro::Task<> InvoiceWorkbench::openBlueInvoiceForm(std::optional<InvoiceApplyTask> applyTask, std::optional<int> initialKind)
{
    QPointer<InvoiceWorkbench> self = this;
    std::optional<InvoiceIssuePrefill> prefill;
    if (applyTask)
        prefill = prefillFromApplyTask(*applyTask);
    auto *page = new IssueInvoicePage({m_state->repository(), applyTask, prefill, initialKind, true});
    const QVariant result = co_await pushPage(page);
    // Only a true result reloads, so leaving the form without one costs no request.
    if (self && result.toBool())
        self->reloadIfShown();
}

QCoro::Task<> InvoiceWorkbench::openApplyTaskForm(InvoiceApplyTask task)
{
    // Checked on opening rather than on drawing, so a card drawn before the hold began opens
    // nothing either.
    if (!applyTaskHeldText(*m_state->repository()->changes(), task).isEmpty())
        co_return;  // its issue runs, waits for a read of the list, or has an unknown outcome
    co_await openBlueInvoiceForm(std::move(task), std::nullopt);
}

QCoro::Task<> InvoiceWorkbench::openRedInvoicePage()
{
    QPointer<InvoiceWorkbench> self = this;
    QWidget *page = pageOrPlaceholder(invoicePageFactories().redInvoicePage, m_state->repository(), QStringLiteral("发票红冲"),
                                      QStringLiteral("desktop-invoice-red-placeholder"));
    const QVariant result = co_await pushPage(page);
    if (self && result.toBool())
        self->reloadIfShown();
}

// Reloads on every return, whatever the page's result, unlike the two issuing forms. The accounts,
// pending and delivery pages do likewise.
QCoro::Task<> InvoiceWorkbench::openInvoiceQueryPage(QList<IssuedInvoiceResult> initialResults, std::optional<qint64> initialTotal)
{
    QPointer<InvoiceWorkbench> self = this;
    co_await pushPage(newInvoiceQuerySubPage(m_state->repository(), std::move(initialResults), initialTotal));
    if (self)
        self->reloadIfShown();
}

QCoro::Task<> InvoiceWorkbench::openSellerAccountsPage()
{
    QPointer<InvoiceWorkbench> self = this;
    co_await pushPage(pageOrPlaceholder(invoicePageFactories().sellerAccountsPage, m_state->repository(), QStringLiteral("账号认证"),
                                        QStringLiteral("desktop-invoice-accounts-placeholder")));
    if (self)
        self->reloadIfShown();
}

QCoro::Task<> InvoiceWorkbench::openPendingApplyTasksPage()
{
    QPointer<InvoiceWorkbench> self = this;
    co_await pushPage(newPendingApplyTasksSubPage(m_state->repository(), m_state->applyTasks(), m_state->pendingTaskTotal()));
    if (self)
        self->reloadIfShown();
}

// A failed result gets a sheet over the workbench, with no page pushed and no reload. Any other
// result goes to its delivery page.
void InvoiceWorkbench::openRecentResult(const IssuedInvoiceResult &result)
{
    if (isResultFailed(result)) {
        showResultFailureSheet(this, result);
        return;
    }
    openResultDeliveryPage(result);
}

QCoro::Task<> InvoiceWorkbench::openResultDeliveryPage(IssuedInvoiceResult result)
{
    QPointer<InvoiceWorkbench> self = this;
    co_await pushPage(newInvoiceDeliverySubPage(m_state->repository(), std::move(result)));
    if (self)
        self->reloadIfShown();
}

InvoiceTab createInvoiceWorkbenchTab(const FinanceTabInputs &inputs)
{
    // The view is built before start(), because the first load emits changed() before it first
    // suspends. View and tab share ownership of the state.
    InvoiceWorkbenchStatePtr state = InvoiceWorkbenchState::create(inputs.store);
    auto *view = new InvoiceWorkbench(state);
    state->start();
    return InvoiceTab{view, state};
}

}  // namespace kestrin::finance
