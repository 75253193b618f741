// The finance centre's tab "发票": header with "刷新", the four entries, and a body that follows the
// workbench state (skeleton, the "发票数据" error card, or statistics and the two panels). Every
// page it opens goes on the finance navigator; it reloads afterwards as each entry says.
#pragma once

#include "app/finance/invoice/workbench/invoice_workbench_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace kestrin::finance {

class FinanceActionCard;

class InvoiceWorkbench : public QWidget
{
    Q_OBJECT
public:
    // View key "desktop-invoice-workbench". The state is started by whoever made it.
    explicit InvoiceWorkbench(InvoiceWorkbenchStatePtr state, QWidget *parent = nullptr);
    ~InvoiceWorkbench() override;

    const InvoiceWorkbenchStatePtr &state() const { return m_state; }

    // Tiles 0..3: the kind dialog then the form, the red-invoice page, the query page, the accounts.
    void openInvoiceWorkbenchAction(int index);
    QCoro::Task<> chooseKindThenOpenForm();
    // Opens nothing while the ledger holds the task.
    QCoro::Task<> openApplyTaskForm(InvoiceApplyTask task);
    QCoro::Task<> openBlueInvoiceForm(std::optional<InvoiceApplyTask> applyTask, std::optional<int> initialKind);
    QCoro::Task<> openRedInvoicePage();
    QCoro::Task<> openInvoiceQueryPage(QList<IssuedInvoiceResult> initialResults = {}, std::optional<qint64> initialTotal = {});
    QCoro::Task<> openSellerAccountsPage();
    QCoro::Task<> openPendingApplyTasksPage();
    // A failed result: the failure-reason sheet; any other: the delivery page.
    void openRecentResult(const IssuedInvoiceResult &result);
    QCoro::Task<> openResultDeliveryPage(IssuedInvoiceResult result);

private:
    // Pushes the page on the navigator and waits; the page's result (none outside a stack).
    QCoro::Task<QVariant> pushPage(QWidget *page);
    void reloadIfShown();
    void showState();
    QWidget *buildBody();
    QWidget *buildContent();
    QWidget *buildPendingPanel();
    QWidget *buildResultsPanel();

    InvoiceWorkbenchStatePtr m_state;
    QPushButton *m_refresh;
    FinanceActionCard *m_accountsTile = nullptr;
    QVBoxLayout *m_bodySlot;
    QPointer<QWidget> m_body;
};

// The tab's content for the finance centre: a workbench over the store's session, started, with
// its state as the centre's refresh handle.
InvoiceTab createInvoiceWorkbenchTab(const FinanceTabInputs &inputs);

}  // namespace kestrin::finance
