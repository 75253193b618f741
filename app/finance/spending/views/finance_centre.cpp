/*
 * Builds the finance page and moves control between its tabs, the pages pushed over them and the
 * signed-in session. A tab click or a space change first asks the pushed pages through their leave
 * guards, then pops them, then changes what lies beneath. A new space waits in m_pendingSpace
 * until no page is pushed, and a load counter drops answers that a newer load has overtaken. Code
 * that resumes after a wait checks that the centre still exists before touching it, since the
 * widget can be deleted meanwhile.
 */
#include "app/finance/spending/views/finance_centre.h"

#include "app/backend/user_error_text.h"
#include "app/ui/controls/leave_guard.h"
#include "app/finance/spending/views/finance_tab_strip.h"
#include "app/finance/spending/views/spend_detail_dialog.h"
#include "app/finance/spending/views/spend_form_opening.h"
#include "app/finance/spending/views/spend_page.h"
#include "app/ui/controls/busy_line.h"
#include "app/ui/controls/leave_for_switch.h"
#include "app/ui/controls/page_header_bar.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/format/clock.h"

#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrin::finance {

// The position in this list is the tab index used throughout: it must match the cases in
// buildTabContent() and kInvoiceTab (2, "发票"), and the list must hold kTabCount entries.
const QStringList &FinanceCentre::tabLabels()
{
    static const QStringList labels{QStringLiteral("支出"), QStringLiteral("出纳"), QStringLiteral("发票"),
                                    QStringLiteral("分析"), QStringLiteral("报税")};
    return labels;
}

FinanceCentre::FinanceCentre(FinanceCentreInputs inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("desktop-finance-frame"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new ui::PageHeaderBar(QStringLiteral("财务"), QStringLiteral("支出、出纳、发票、经营分析与纳税申报"), {}, this));
    m_strip = new FinanceTabStrip(tabLabels(), this);
    column->addWidget(m_strip);
    m_switchWait = ui::busyLine(QStringLiteral("正在保存，保存完成后将切换到新的空间"),
                                QStringLiteral("desktop-finance-switch-waiting"), this);
    column->addWidget(m_switchWait);
    connect(m_strip, &FinanceTabStrip::tabClicked, this, &FinanceCentre::selectFinanceTab);

    m_navigator = new ui::PageStack(this);
    m_navigator->setObjectName(QStringLiteral("desktop-finance-navigator"));
    m_tabStack = new QStackedWidget;
    m_tabStack->setObjectName(QStringLiteral("desktop-finance-content-navigator-root"));
    for (int index = 0; index < kTabCount; ++index) {
        // An empty slot until the tab's first visit.
        auto *slot = new QWidget(m_tabStack);
        auto *slotColumn = new QVBoxLayout(slot);
        slotColumn->setContentsMargins(0, 0, 0, 0);
        m_slots[size_t(index)] = slot;
        m_tabStack->addWidget(slot);
    }
    m_navigator->setRootPage(m_tabStack);
    column->addWidget(m_navigator, 1);
    // A space switch that waited for a kept page happens once the page has been left.
    connect(m_navigator, &ui::PageStack::topChanged, this, [this] {
        // The work is put off to the event loop, so tabs are not deleted and rebuilt while the
        // stack is still inside its own change.
        QPointer<FinanceCentre> self = this;
        QTimer::singleShot(0, this, [self] {
            if (self) {
                self->applyPendingSpaceIfLeft();
                self->showSwitchWait();
            }
        });
    });

    // The repository must exist before the reload below, which calls it at once. Tab 0 is built
    // first so that the reload has a page on which to show its loading state.
    m_repository = createSpendRepository(*m_inputs.store, m_inputs.production);
    buildTab(0);
    reloadFinanceDocuments();
}

FinanceCentre::~FinanceCentre() = default;

bool FinanceCentre::isTabBuilt(int index) const { return index >= 0 && index < kTabCount && m_built[size_t(index)]; }

// Looks the content up by the object name that buildTab() gave it, among the slot's direct
// children, so a widget deeper inside a workbench cannot be taken for it.
QWidget *FinanceCentre::tabContent(int index) const
{
    if (!isTabBuilt(index))
        return nullptr;
    return m_slots[size_t(index)]->findChild<QWidget *>(QStringLiteral("desktop-finance-tab-") + QString::number(index),
                                                       Qt::FindDirectChildrenOnly);
}

// Copies the session values as they are now. A tab built earlier keeps the scope key it was given,
// which is why a space change has to build such tabs again.
FinanceTabInputs FinanceCentre::tabInputs()
{
    QPointer<FinanceCentre> self = this;
    FinanceTabInputs inputs;
    inputs.store = m_inputs.store;
    inputs.user = m_inputs.user;
    inputs.scopeKey = m_inputs.scopeKey;
    inputs.openApprovalSection = m_inputs.openApprovalSection;
    inputs.production = m_inputs.production;
    // The callback is stored by tab contents, so it holds a guarded pointer and does nothing once
    // the centre is gone.
    inputs.openTaxAccountList = [self](const QString &search) {
        if (self)
            self->openTaxAccountListPage(search);
    };
    return inputs;
}

// Returns content without a parent; buildTab() names it and places it in its slot. Case 1, 3 and 4
// come from the replaceable builders in m_inputs.pages, while the spend page is made here because
// the centre feeds it documents directly.
QWidget *FinanceCentre::buildTabContent(int index)
{
    const FinanceTabInputs inputs = tabInputs();
    switch (index) {
    case 0: {
        QPointer<FinanceCentre> self = this;
        SpendPageActions actions;
        actions.reload = [self] {
            if (self)
                self->reloadFinanceDocuments();
        };
        actions.create = [self](FinanceSpendScene scene) {
            if (self)
                self->openDocumentThenReload(scene);
        };
        actions.payroll = [self] {
            if (self)
                self->openPayrollPage();
        };
        actions.view = [self](const SpendDocument &document) {
            if (self)
                self->openDocumentDetailDialog(document);
        };
        actions.reopen = [self](const SpendDocument &document) {
            if (self)
                self->openDocumentEditorThenReload(document);
        };
        // This plain pointer stays valid because tab 0 is never rebuilt: session changes update
        // the page through setRole() and setDocuments() instead.
        m_spendPage = new SpendPage(m_inputs.user.role, std::move(actions));
        // Hands over the state held so far, so a page built while a load runs, or after one,
        // starts out right.
        m_spendPage->setDocuments(m_documents, m_loading, m_errorText);
        return m_spendPage;
    }
    case 1:
        return m_inputs.pages.cashier(inputs);
    case kInvoiceTab: {
        InvoiceTab tab = m_inputs.pages.invoiceWorkbench(inputs);
        m_invoiceHandle = tab.handle;
        // The workbench is the one item of a scrolling list that a pull refreshes.
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(tab.view);
        auto *pull = new ui::PullToRefresh(scroll);
        // A weak reference keeps the pull connection from extending the handle's life. A pull
        // after the handle has gone, or during a running load, does nothing.
        std::weak_ptr<InvoiceTabHandle> handle = tab.handle;
        connect(pull, &ui::PullToRefresh::refreshRequested, scroll, [handle] {
            if (const auto live = handle.lock(); live && !live->isLoading())
                live->reloadWithoutSkeleton();
        });
        return scroll;
    }
    case 3:
        return m_inputs.pages.analysis(inputs);
    case 4:
        return m_inputs.pages.taxFiling(inputs);
    }
    return new QWidget;
}

// Expects an empty slot. Content from an earlier build must be deleted first, as
// rebuildTabIfBuilt() does, or two children would carry the same name and tabContent() could
// return the old one.
void FinanceCentre::buildTab(int index)
{
    QWidget *content = buildTabContent(index);
    content->setObjectName(QStringLiteral("desktop-finance-tab-") + QString::number(index));
    content->setParent(m_slots[size_t(index)]);
    m_slots[size_t(index)]->layout()->addWidget(content);
    m_built[size_t(index)] = true;
}

// A tab not yet visited is left alone, since its first visit will build it from the current
// session anyway. The slot itself stays, so the stack's indexes and the shown tab do not move.
void FinanceCentre::rebuildTabIfBuilt(int index)
{
    if (!isTabBuilt(index))
        return;
    // The handle is dropped before its view is deleted, so the centre holds no way to reload a
    // workbench that is going away. The build below stores the new one.
    if (index == kInvoiceTab)
        m_invoiceHandle.reset();
    delete tabContent(index);
    buildTab(index);
}

void FinanceCentre::selectFinanceTab(int index)
{
    if (index == m_currentTab || index < 0 || index >= kTabCount)
        return;
    leavePagesThenSelectTab(index);
}

// Only asks; popping the pages is left to the caller. With pages A and then B pushed over the
// root, B is asked first, then A, and a no from B means A is never asked.
QCoro::Task<bool> FinanceCentre::mayLeavePushedPages()
{
    // Pages holding typed edits are asked first, top down; one answer of no keeps everything.
    QPointer<FinanceCentre> self = this;
    // Guarded pointers taken up front, because a page can close and be deleted while another one's
    // question is open. Such a page is skipped, as is one without a guard.
    QList<QPointer<QWidget>> pages;
    for (int i = m_navigator->count() - 1; i >= 0; --i)
        if (QWidget *page = m_navigator->widget(i); page != m_navigator->rootPage())
            pages.append(page);
    for (const QPointer<QWidget> &page : pages) {
        ui::LeaveGuard *guard = page ? ui::leaveGuardOf(page) : nullptr;
        if (!guard)
            continue;
        const bool mayLeave = co_await guard->mayLeavePage();
        if (!self || !mayLeave)
            co_return false;
    }
    co_return true;
}

QCoro::Task<> FinanceCentre::leavePagesThenSelectTab(int index)
{
    QPointer<FinanceCentre> self = this;
    const bool mayLeave = co_await mayLeavePushedPages();
    // The current tab is compared again because another click may have finished the same switch
    // while the question was open.
    if (!self || !mayLeave || index == m_currentTab)
        co_return;
    applyFinanceTab(index);
}

QCoro::Task<> FinanceCentre::leavePagesOfOldSpace()
{
    // One question at a time; its answer holds for the newest switch too.
    if (m_spaceQuestionOpen)
        co_return;
    QPointer<FinanceCentre> self = this;
    m_spaceQuestionOpen = true;
    const bool mayLeave = co_await mayLeavePushedPages();
    if (!self)
        co_return;
    // Cleared before anything below runs, because applyPendingSpaceIfLeft() refuses to act while a
    // question counts as open.
    m_spaceQuestionOpen = false;
    // A switch dropped meanwhile (back on the shown space) takes no page away.
    if (mayLeave && m_pendingSpace)
        m_navigator->popToRoot();
    // A refusal without a running write means the user keeps the page. The switch then stays
    // pending until the stack's topChanged signal reports that the page has been left.
    if (!mayLeave && m_pendingSpace)
        waitForWritesThenAskAgain();
    // Also covers pages that closed by themselves during the question. The later call from
    // topChanged finds no pending space and returns.
    applyPendingSpaceIfLeft();
}

void FinanceCentre::waitForWritesThenAskAgain()
{
    // A page refused because its save runs: the switch waits, visibly, and asks again once it ends.
    if (ui::LeaveGuard *guard = writingPushedPage()) {
        showSwitchWait();
        QPointer<FinanceCentre> self = this;
        guard->whenWriteEnds([self] {
            // After the page's own reaction to the end (a successful form closes itself).
            QTimer::singleShot(0, self, [self] {
                if (!self)
                    return;
                // The line is brought up to date first, even when the switch has been dropped
                // meanwhile, so it does not stay in sight after the write. An open question is
                // left to finish, as its answer covers this switch too.
                self->showSwitchWait();
                if (self->m_pendingSpace && !self->m_spaceQuestionOpen)
                    self->leavePagesOfOldSpace();
            });
        });
    }
}

// Searches from the top of the stack down and leaves out the root page, so the tabs' own work
// never holds up a space switch here.
ui::LeaveGuard *FinanceCentre::writingPushedPage() const
{
    for (int i = m_navigator->count() - 1; i >= 0; --i) {
        QWidget *page = m_navigator->widget(i);
        ui::LeaveGuard *guard = page != m_navigator->rootPage() ? ui::leaveGuardOf(page) : nullptr;
        if (guard && guard->pageWriting())
            return guard;
    }
    return nullptr;
}

// Computes the visibility afresh from the pending space, the waiting count and the guards, so it
// must be called again whenever one of these changes. Calling it more often does no harm.
void FinanceCentre::showSwitchWait()
{
    // In sight while a switch, waiting or asked before it runs, has a page whose write runs.
    m_switchWait->setVisible((m_pendingSpace || m_switchesWaitingForWrite > 0) && writingPushedPage());
}

QCoro::Task<bool> FinanceCentre::leavePagesBeforeSpaceSwitch()
{
    // Two calls in a row take tickets 1 and 2. The first one's check then compares 1 with 2,
    // fails, and so leaves the decision to the second.
    const quint64 ticket = ++m_switchTicket;  // a newer switch replaces this one
    // Each step runs only while this centre exists: the shared loop checks it after every wait.
    co_return co_await ui::leaveForSwitch({
        this,
        [this] { return m_navigator->pushedCount() == 0; },
        [this] { return writingPushedPage() != nullptr; },
        // After the page's own reaction to the end (a saved form closes itself).
        [this](std::function<void()> then) {
            if (ui::LeaveGuard *writing = writingPushedPage())
                writing->whenWriteEnds(std::move(then));
        },
        [this](int change) {
            // A count rather than a flag, because an older switch may still be waiting when a
            // newer one starts. It changes before the line is refreshed, which reads it.
            m_switchesWaitingForWrite += change;
            showSwitchWait();
        },
        [this] { return mayLeavePushedPages(); },
        [this, ticket] { return ticket == m_switchTicket; },
        [this] { m_navigator->popToRoot(); },
    });
}

// Closes pushed pages without asking, so callers must have their consent first. The content is
// built before its slot is shown, so a first visit does not display an empty slot.
void FinanceCentre::applyFinanceTab(int index)
{
    m_navigator->popToRoot();
    m_currentTab = index;
    if (!isTabBuilt(index))
        buildTab(index);
    m_tabStack->setCurrentIndex(index);
    m_strip->setSelected(index);
    if (index == kInvoiceTab) {
        // After the next frame, so the tab is on screen before its reload starts.
        QPointer<FinanceCentre> self = this;
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->refreshInvoiceTabIfStale();
        });
    }
}

// Checks the current tab again because the call comes from a timer, and the user may have moved on
// by then. The handle may be null when the workbench offers nothing to refresh.
void FinanceCentre::refreshInvoiceTabIfStale()
{
    if (m_currentTab == kInvoiceTab && m_invoiceHandle && invoiceTabIsStale(*m_invoiceHandle, ui::currentDateTime()))
        m_invoiceHandle->reloadWithoutSkeleton();
}

// Example: the centre shows space A with a page kept open. A change to B is stored as pending; a
// renewed token for B updates that entry; a change to C replaces it; a return to A drops it, and
// A's tabs were never touched.
void FinanceCentre::setSession(const QString &scopeKey, const backend::SignedInUser &user)
{
    // Back on the shown space (or a renewal of it) before a waiting switch happened: the switch goes.
    if (m_pendingSpace && user.id == m_inputs.user.id
        && (scopeKey == m_inputs.scopeKey || backend::isTokenRenewalKey(m_inputs.scopeKey, scopeKey))) {
        m_pendingSpace.reset();
        showSwitchWait();
    }
    // From here on the new session is compared with the newest one asked for, which is the pending
    // one if there is any, not necessarily the one on screen.
    const QString &shownKey = m_pendingSpace ? m_pendingSpace->scopeKey : m_inputs.scopeKey;
    const backend::SignedInUser &shownUser = m_pendingSpace ? m_pendingSpace->user : m_inputs.user;
    const bool renewal = user.id == shownUser.id && backend::isTokenRenewalKey(shownKey, scopeKey);
    if (scopeKey != shownKey && !renewal) {
        // A workbench that renewed the session after a refusal goes on with the new one itself;
        // built again, it would start over and could renew without end.
        const bool workbenchRenews = user.role == m_inputs.user.role && m_invoiceHandle && m_invoiceHandle->refreshingSession();
        m_pendingSpace = PendingSpace{scopeKey, user, workbenchRenews};
        if (m_navigator->pushedCount() == 0)
            applyPendingSpaceIfLeft();
        else
            leavePagesOfOldSpace();
        return;
    }
    // New credentials for the space still waited for. The shown tabs keep working with the old
    // session until the switch is applied.
    if (m_pendingSpace) {
        m_pendingSpace->scopeKey = scopeKey;
        m_pendingSpace->user = user;
        return;
    }
    // Must be worked out before m_inputs.user is overwritten below, or the roles would always
    // compare equal.
    const bool newRole = user.role != m_inputs.user.role;
    m_inputs.scopeKey = scopeKey;
    m_inputs.user = user;
    // A renewed token only brings new credentials, which the clients made from the session take
    // themselves: the tabs keep their state, pages and locks.
    if (!newRole)
        return;
    m_repository = createSpendRepository(*m_inputs.store, m_inputs.production);
    if (m_spendPage)
        m_spendPage->setRole(user.role);
    rebuildTabIfBuilt(kInvoiceTab);
    reloadFinanceDocuments();
}

// May be called at any time: it returns unless a space is pending, no question is open and no page
// is pushed.
void FinanceCentre::applyPendingSpaceIfLeft()
{
    if (!m_pendingSpace || m_spaceQuestionOpen || m_navigator->pushedCount() > 0)
        return;
    const PendingSpace next = std::move(*m_pendingSpace);
    // Cleared before the tabs and documents change, so a listener to documentsChanged already sees
    // spaceSwitchPending() as false.
    m_pendingSpace.reset();
    showSwitchWait();
    // The inputs are set before the rebuilds because tabInputs() copies them into the new tabs.
    m_inputs.scopeKey = next.scopeKey;
    m_inputs.user = next.user;
    m_repository = createSpendRepository(*m_inputs.store, m_inputs.production);
    if (m_spendPage)
        m_spendPage->setRole(next.user.role);
    // What the tabs hold belongs to the old space.
    if (!next.workbenchRenews)
        rebuildTabIfBuilt(kInvoiceTab);
    rebuildTabIfBuilt(1);
    rebuildTabIfBuilt(3);
    rebuildTabIfBuilt(4);
    // A failed load keeps the listed rows, so without this clearing the old space's documents
    // would stay on screen if the first load of the new space failed.
    m_documents.clear();
    m_errorText.reset();
    showDocuments();
    reloadFinanceDocuments();
}

// Passes rows, loading flag and error on together, so callers set all three before calling. The
// signal goes out at the start of a load as well as at its end.
void FinanceCentre::showDocuments()
{
    if (m_spendPage)
        m_spendPage->setDocuments(m_documents, m_loading, m_errorText);
    Q_EMIT documentsChanged();
}

void FinanceCentre::showLoadFailure(const QString &kindName, std::exception_ptr error)
{
    ui::showSnackFailure(this, kindName + QStringLiteral("加载失败：") + backend::userErrorText(error));
}

QCoro::Task<> FinanceCentre::reloadFinanceDocuments()
{
    // Raising the counter makes every load still running outdated, including one started for a
    // previous space or role.
    const quint64 generation = ++m_loadGeneration;
    // A copy of its own keeps this repository alive through the wait, even if a session change
    // replaces m_repository.
    const SpendRepositoryPtr repository = m_repository;
    QPointer<FinanceCentre> self = this;
    m_loading = true;
    m_errorText.reset();
    showDocuments();
    std::optional<SpendDocumentList> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await repository->fetchSpendDocuments();
    } catch (...) {
        failure = std::current_exception();
    }
    // If load 1 is running when load 2 starts, the counter is 2, so load 1 returns here without
    // touching rows or loading flag. Load 2 clears the flag when it ends.
    if (!self || generation != self->m_loadGeneration)
        co_return;
    if (loaded) {
        self->m_documents = std::move(loaded->documents);
        // A load can succeed in part: the documents that did arrive are shown, and the message
        // names the first kind that failed, even if several did.
        if (!loaded->failures.isEmpty())
            self->showLoadFailure(spendSceneTitle(loaded->failures.first().scene), loaded->failures.first().error);
    } else {
        self->m_errorText = backend::userErrorText(failure);
        // With rows listed the table keeps them and shows no error: say it here.
        if (!self->m_documents.isEmpty())
            self->showLoadFailure(QStringLiteral("支出单据"), failure);
    }
    self->m_loading = false;
    self->showDocuments();
}

// A new document passes no draft id; editing passes the id of the existing one. The form receives
// the reload callback as well, for a result that arrives late, and that callback is harmless once
// the centre is gone.
QCoro::Task<> FinanceCentre::openSpendFormThenReload(FinanceSpendScene scene, std::optional<qint64> draftId)
{
    QPointer<FinanceCentre> self = this;
    const auto reload = [self] {
        if (self)
            self->reloadFinanceDocuments();
    };
    SpendFormOpening opening{scene, m_inputs.store, draftId, lateSpendResultReport(this, scene, reload), reload};
    const std::optional<ui::FinanceCreateOutcome> outcome = co_await openSpendForm(m_navigator, std::move(opening));
    // No outcome means there is nothing new to fetch, so the list is left as it is.
    if (!self || !outcome)
        co_return;
    co_await self->reloadFinanceDocuments();
}

QCoro::Task<> FinanceCentre::openDocumentThenReload(FinanceSpendScene scene)
{
    return openSpendFormThenReload(scene, std::nullopt);
}

QCoro::Task<> FinanceCentre::openDocumentEditorThenReload(SpendDocument document)
{
    return openSpendFormThenReload(document.scene, document.id);
}

// Takes the document by value, because a reference could outlive the list it came from: a reload
// may replace m_documents while the dialog is open.
QCoro::Task<> FinanceCentre::openDocumentDetailDialog(SpendDocument document)
{
    QPointer<FinanceCentre> self = this;
    // A copy held by the coroutine, so the callback lasts as long as the dialog is awaited,
    // whatever happens to m_inputs.
    const std::function<void()> openApproval = m_inputs.openApprovalSection;
    co_await showSpendDetailDialog(m_navigator, m_repository, document, openApproval);
}

QCoro::Task<> FinanceCentre::openPayrollPage()
{
    // Built anew at every opening, so the page gets the session as it is at that moment.
    QWidget *page = m_inputs.pages.payroll(tabInputs());
    page->setObjectName(QStringLiteral("desktop-finance-payroll-page"));
    co_await m_navigator->push(page);
}

QCoro::Task<> FinanceCentre::openTaxAccountListPage(QString search)
{
    QWidget *page = m_inputs.pages.taxAccountList(tabInputs(), search.trimmed());
    co_await m_navigator->push(page);
}

}  // namespace kestrin::finance
