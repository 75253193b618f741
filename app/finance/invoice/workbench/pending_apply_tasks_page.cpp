/*
 * Shows the pending collaborative requests and opens the issue form for one of them. The page
 * starts with the tasks and total handed to it, then loads its own list at once. showState redraws
 * everything from the fields, so code that changes them must call it afterwards. The repository's
 * change ledger triggers the same redraw, which keeps the held marks on the cards current.
 * Coroutines hold a QPointer to the page, since it may be closed while they wait.
 */
#include "app/finance/invoice/workbench/pending_apply_tasks_page.h"

#include "app/backend/user_error_text.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/invoice/views/invoice_sub_page.h"
#include "app/finance/invoice/views/issue_invoice_page.h"
#include "app/finance/invoice/workbench/apply_task_card.h"
#include "app/finance/invoice/workbench/apply_task_holds.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/plain_text.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kestrin::finance {

PendingApplyTasksPage::PendingApplyTasksPage(InvoiceRepositoryPtr repository, QList<InvoiceApplyTask> tasks, qint64 total, QWidget *parent)
    : QWidget(parent), m_repository(std::move(repository)), m_tasks(std::move(tasks)), m_total(total)
{
    setObjectName(QStringLiteral("desktop-invoice-pending-page"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("desktop-invoice-pending-column"));
    m_slot = new QVBoxLayout(inner);
    m_slot->setContentsMargins(20, 16, 20, 20);
    m_slot->setSpacing(0);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    connect(m_repository->changes().get(), &backend::ChangeLedger::changed, this, [this] { showState(); });
    // Both calls draw into m_slot, so they come after the layout is built. Tasks handed in stay
    // visible while the first load runs.
    showState();
    loadPendingApplyTasks();
}

QCoro::Task<> PendingApplyTasksPage::loadPendingApplyTasks()
{
    QPointer<PendingApplyTasksPage> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    // Marks the newest load. If load 2 starts while load 1 waits, reply 1 finds the counter at 2
    // and is dropped, whether it brings a list or an error.
    const quint64 generation = ++m_loadGeneration;
    // Read before the request, so it marks when this read began; the settling needs that moment
    // along with the list.
    const quint64 begunAt = repository->changes()->readBegins();
    m_loading = true;
    m_error.reset();
    showState();
    bool shown = false;
    try {
        ApplyTaskPage page = co_await repository->fetchInvoiceApplyTasks(QStringLiteral("todo"), kPendingTasksPageSize);
        // self is tested first, because m_loadGeneration belongs to a page that may be gone.
        if (!self || generation != m_loadGeneration)
            co_return;
        m_total = page.total;
        m_tasks = std::move(page.items);
        m_wholeListShown = page.wholeList;
        shown = true;
    } catch (...) {
        if (!self || generation != m_loadGeneration)
            co_return;
        // The tasks are left as they were, so a failed reload does not empty the list.
        m_error = backend::userErrorText(std::current_exception());
    }
    m_loading = false;
    showState();
    // Only a list that has just been read can settle held issues. This stands outside the try, so
    // an error here is not shown as a failed load.
    if (shown)
        co_await settleHeldIssues(begunAt);
}

QCoro::Task<> PendingApplyTasksPage::settleHeldIssues(quint64 begunAt)
{
    QPointer<PendingApplyTasksPage> self = this;
    co_await settleIssuedApplyTasks(m_repository, m_tasks, m_wholeListShown, begunAt);
    // Redraws because settling can change which cards are held.
    if (self)
        showState();
}

QCoro::Task<> PendingApplyTasksPage::openApplyTaskForm(InvoiceApplyTask task)
{
    QPointer<PendingApplyTasksPage> self = this;
    ui::PageStack *stack = ui::PageStack::of(this);
    // The stack is looked up before the form is made, so there is nothing to free without one. The
    // hold is checked again here, at the tap.
    if (!stack || !applyTaskHeldText(*m_repository->changes(), task).isEmpty())
        co_return;  // its issue runs, or its outcome is not known yet
    auto *form = new IssueInvoicePage({m_repository, task, prefillFromApplyTask(task), std::nullopt, true});
    const QVariant result = co_await stack->push(form);
    // A true result from the form reloads the list; otherwise the page stays as it is.
    if (self && result.toBool())
        self->loadPendingApplyTasks();
}

void PendingApplyTasksPage::showState()
{
    if (m_content) {
        // The old content is hidden at once, so it never shows beside the new, but deleted later:
        // the error card's retry calls showState from inside its own callback, and deleting the
        // card there would destroy it while it is still running.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(InvoicePageTitle(QStringLiteral("待协同开票"), m_content));
    column->addWidget(invoiceWrappedText(QStringLiteral("这里只看待开票事项，卡片信息统一按来源、开票抬头和开票金额展示，不展示已成功记录。"),
                                 QStringLiteral("font-size:12px;color:#667085;"), m_content));
    column->addSpacing(12);
    auto *pillBar = new QFrame(m_content);
    pillBar->setObjectName(QStringLiteral("desktop-invoice-pending-summary"));
    pillBar->setStyleSheet(QStringLiteral("#desktop-invoice-pending-summary{background:#FAFBFC;border:1px solid #E9EEF5;border-radius:16px;}"));
    auto *pillRow = new QHBoxLayout(pillBar);
    pillRow->setContentsMargins(10, 8, 10, 8);
    // The total comes from the backend's count and can be higher than the number of cards below.
    QLabel *pill = invoiceWrappedText(QStringLiteral("待协同 %1 条").arg(m_total),
                              QStringLiteral("background:#FFF3E0;color:#F57C00;border:1px solid #E5EAF1;border-radius:15px;"
                                             "padding:6px 11px;font-size:11px;font-weight:600;"),
                              pillBar);
    pill->setObjectName(QStringLiteral("desktop-invoice-pending-total"));
    pill->setWordWrap(false);
    pill->setMinimumHeight(30);
    pillRow->addWidget(pill);
    pillRow->addStretch(1);
    column->addWidget(pillBar);
    column->addSpacing(10 + 12);
    column->addWidget(InvoiceSectionHeading(QStringLiteral("待协同列表"), nullptr, m_content));
    column->addSpacing(12);

    QPointer<PendingApplyTasksPage> self = this;
    // The loading and error cards appear only when there are no tasks to show. With three tasks on
    // screen, a reload adds a small line under them, and a failure leaves them without a message.
    if (m_loading && m_tasks.isEmpty()) {
        column->addWidget(InvoiceLoadingCard(QStringLiteral("正在加载待协同记录..."), m_content));
    } else if (m_error && m_tasks.isEmpty()) {
        column->addWidget(InvoiceErrorCard(*m_error, [self] {
            if (self)
                self->loadPendingApplyTasks();
        }, m_content));
    } else {
        auto *list = new QWidget;
        auto *rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        if (m_tasks.isEmpty())
            rows->addWidget(invoiceWrappedText(QStringLiteral("当前暂无待协同开票记录。"), QStringLiteral("font-size:12px;color:#98A2B3;"), list));
        for (qsizetype i = 0; i < m_tasks.size(); ++i) {
            if (i > 0)
                rows->addWidget(invoiceDividerLine(24, list));
            auto *card = new ApplyTaskCard(m_tasks[i], list);
            // A copy for the handler, because the next load replaces m_tasks.
            const InvoiceApplyTask task = m_tasks[i];
            // A held task keeps its card, disabled, with the reason in a label above it.
            if (const QString held = applyTaskHeldText(*m_repository->changes(), task); !held.isEmpty()) {
                card->setEnabled(false);
                rows->addWidget(applyTaskHeldLabel(held, list));
            }
            connect(card, &ApplyTaskCard::tapped, this, [self, task] {
                if (self)
                    self->openApplyTaskForm(task);
            });
            rows->addWidget(card);
        }
        column->addWidget(InvoiceSectionCard(list, m_content));
        if (m_loading) {
            column->addSpacing(10);
            QLabel *refreshing = invoiceWrappedText(QStringLiteral("列表刷新中..."), QStringLiteral("font-size:11px;color:#98A2B3;"), m_content);
            refreshing->setObjectName(QStringLiteral("desktop-invoice-pending-refreshing"));
            column->addWidget(refreshing);
        }
    }
    column->addStretch(1);
    m_slot->addWidget(m_content);
}

// The tasks and total passed in let the page show cards before its own request has returned.
QWidget *newPendingApplyTasksSubPage(InvoiceRepositoryPtr repository, QList<InvoiceApplyTask> tasks, qint64 total)
{
    return new InvoiceSubPage(QStringLiteral("待协同开票"), QStringLiteral("desktop-invoice-pending-sub-page"),
                              new PendingApplyTasksPage(std::move(repository), std::move(tasks), total));
}

}  // namespace kestrin::finance
