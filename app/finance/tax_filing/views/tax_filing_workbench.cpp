/*
 * Draws the tax filing page from its state object: one of five views fills the page, and inside
 * the workbench view a section is made again when the values it shows have changed. The state
 * emits changed, a timer gathers such signals into one render, render picks the view, and
 * fillSections compares looks and redraws parts. Clicks go the other way, through callbacks that
 * call the state and leave the drawing to the next render. When the state needs the user, it calls
 * the page's prompt overrides, which open a dialog or push a page. Callbacks into the state hold a
 * QPointer to it, because widgets can outlive it.
 */
#include "app/finance/tax_filing/views/tax_filing_workbench.h"

#include "app/backend/session_store.h"
#include "app/finance/tax_filing/tax_login_records.h"
#include "app/finance/tax_filing/views/declaration_dialogs.h"
#include "app/finance/tax_filing/views/embedded_page_screen.h"
#include "app/finance/tax_filing/views/filing_dialogs.h"
#include "app/finance/tax_filing/views/filing_presentation.h"
#include "app/finance/tax_filing/views/filing_records_view.h"
#include "app/finance/tax_filing/views/filing_status_views.h"
#include "app/finance/tax_filing/views/filing_task_table.h"
#include "app/finance/tax_filing/views/filing_workbench_sections.h"
#include "app/finance/tax_filing/views/focus_keeping.h"
#include "app/finance/tax_filing/views/submission_bar.h"
#include "app/finance/tax_filing/views/tax_account_page.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/snack_bar.h"

#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrin::finance::tax_filing {

namespace {

// The configured platform address; blank when none is usable (no page can open then).
QString platformAddress(const FilingWorkbenchState &state)
{
    // render calls this from inside Qt's event handling, which does not support exceptions passing
    // through it, so a throwing baseUrl ends here as a blank address.
    try {
        return state.client() ? state.client()->baseUrl() : QString();
    } catch (const std::exception &) {
        return {};
    }
}

// Decides whether the last refresh job is still worth showing. A failed job that needed a login is
// out of date once the session is logged in, so it is hidden then; other failures stay visible,
// and so does any job while the session is not logged in.
bool jobVisible(const std::optional<FilingRefreshJob> &job, const std::optional<FiscoraSession> &session)
{
    if (!job)
        return false;
    if (session && isSessionLoggedIn(*session) && isRefreshJobFailed(*job))
        return !jobNeedsLogin(*job);
    return true;
}

}  // namespace

// Order matters here: the layout must exist before the first render adds a view to it, and changed
// is connected before start so that no signal from the first load is missed. The direct render
// gives the page a view before that load begins.
TaxFilingWorkbench::TaxFilingWorkbench(std::shared_ptr<backend::SessionStore> store, QString scopeKey,
                                       std::function<void(const QString &)> openTaxAccounts, bool hosted, TaxFilingScreenSetup setup,
                                       QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_scopeKey(std::move(scopeKey))
    , m_openTaxAccounts(std::move(openTaxAccounts))
    , m_hosted(hosted)
    , m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("desktop-tax-filing-page"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The prompts base is private, so this cast only compiles inside the class. The state works on
    // the store that m_store keeps alive; m_store is declared before m_state and therefore
    // outlives it.
    m_state = std::make_unique<FilingWorkbenchState>(*m_store, static_cast<FilingWorkbenchPrompts &>(*this), m_setup.connection);
    connect(m_state.get(), &FilingWorkbenchState::changed, this, &TaxFilingWorkbench::scheduleRender);
    render();
    m_state->start();
}

// Without the explicit reset, the sections and pointers declared after m_state would be destroyed
// before it, as members go in reverse order. The child widgets live until the QWidget base is
// destroyed; by then their callbacks find a null QPointer and do nothing.
TaxFilingWorkbench::~TaxFilingWorkbench()
{
    // The state's flows reach the prompts, which are this page: it goes first.
    m_state.reset();
}

void TaxFilingWorkbench::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= style::kSidePanelMinimumPageWidth;
    // Only crossing the 1180 threshold changes the layout: going from 1300 to 1200 redraws
    // nothing, from 1200 to 1179 drops the side panel. m_wide keeps the old value until the
    // content is rebuilt.
    if (wide != m_wide && m_mode == Mode::workbench)
        scheduleRender();
}

void TaxFilingWorkbench::scheduleRender()
{
    // The timer is made on first use. Starting it again while it runs restarts it, so several
    // changes in a row end in one render.
    if (!m_renderTimer)
        m_renderTimer = coalescedRenderTimer(this, [this] { render(); });
    m_renderTimer->start();
}

void TaxFilingWorkbench::render()
{
    // The branches are tried in order and the first match wins, so an open platform page covers
    // even a running load. A load error takes the full page only when there is no session; with
    // one, the workbench stays and shows the error among its notices. renderWorkbench and what it
    // calls may therefore dereference the session.
    const FilingWorkbenchState &state = *m_state;
    if (state.openPage()) {
        showMode(Mode::embedded);
        // Passed on at every render, not just when the mode changes, so the open screen follows
        // changes of session, progress and error.
        m_embedded->show({*state.openPage(), state.pageSession(), state.openingPage(), state.pageError(), platformAddress(state)});
    } else if (state.loading()) {
        showMode(Mode::placeholder);
    } else if (state.loadError() && !state.session()) {
        if (m_mode == Mode::reloadError)
            m_mode = Mode::none;  // a new failure text: the view is made again
        showMode(Mode::reloadError);
    } else if (!state.session()) {
        showMode(Mode::empty);
    } else {
        showMode(Mode::workbench);
        renderWorkbench();
    }
}

// Swaps the page's single view. If the mode is the same nothing happens, which keeps the view with
// its scroll position and focus; render relies on this by calling it every time.
void TaxFilingWorkbench::showMode(Mode mode)
{
    if (mode == m_mode)
        return;
    if (m_current) {
        // The old view is hidden at once, so the layout gives it no room, and is deleted later
        // from the event loop.
        m_current->hide();
        m_current->deleteLater();
    }
    m_mode = mode;
    QWidget *view = nullptr;
    switch (mode) {
    case Mode::embedded: {
        const QPointer<FilingWorkbenchState> state(m_state.get());
        m_embedded = new EmbeddedPageScreen(
            m_setup.browsers, [state] { if (state) state->closeEmbeddedFilingPage(); },
            [state] {
                // Opens the page again that the state still holds, and does nothing if it has been
                // closed meanwhile. The returned task is dropped on purpose; the coroutine runs on
                // without it.
                if (state && state->openPage())
                    (void)state->openEmbeddedFilingPage(*state->openPage());
            });
        view = m_embedded;
        break;
    }
    case Mode::placeholder:
        view = new FilingWorkbenchPlaceholder;
        break;
    case Mode::reloadError: {
        const QPointer<FilingWorkbenchState> state(m_state.get());
        view = workbenchReloadView(*m_state->loadError(), [state] {
            if (state)
                (void)state->loadFilingWorkbench(false, false, LoadCause::user);
        });
        break;
    }
    case Mode::empty:
        view = new QWidget;
        break;
    case Mode::workbench: {
        view = new QWidget;
        view->setObjectName(QStringLiteral("desktop-tax-filing-workbench"));
        auto *column = new QVBoxLayout(view);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_pageScroll = new QScrollArea(view);
        m_pageScroll->setObjectName(QStringLiteral("desktop-tax-filing-page-scroll"));
        m_pageScroll->setWidgetResizable(true);
        m_pageScroll->setFrameShape(QFrame::NoFrame);
        // With the bar always shown, the viewport keeps its width when the content grows past the
        // window's height, so the sections are not laid out anew for that.
        m_pageScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        column->addWidget(m_pageScroll, 1);
        // The bar's holder sits outside the scroll area, so it is made here with the view and not
        // in buildWorkbenchContent.
        m_bar = Section{};
        m_bar.holder = new QWidget(view);
        auto *barColumn = new QVBoxLayout(m_bar.holder);
        barColumn->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_bar.holder);
        // A null content makes the next renderWorkbench build the column, even when the width
        // class has not changed since the last workbench view.
        m_content = nullptr;
        m_tableOffset = 0;
        break;
    }
    case Mode::none:
        break;
    }
    m_current = view;
    if (view) {
        m_layout->addWidget(view);
        view->show();
    }
}

void TaxFilingWorkbench::renderWorkbench()
{
    const bool wide = width() >= style::kSidePanelMinimumPageWidth;
    if (!m_content || wide != m_wide) {
        buildWorkbenchContent();
        fillSections();
        return;
    }
    // The page keeps its place by itself: a redrawn part takes the old one's slot before that goes,
    // and the focus is handed over before anything focused hides (replaceShownPart). A place read
    // now and written back later would undo the user's scrolling in between.
    fillSections();
}

// Redraws one section if its look differs from the stored one. The look must hold everything that
// make draws from, or a change stays unseen. Selecting a second task, for example, changes the
// looks of the strip and the submission bar, while the header's look has no selection in it and
// the header stays.
template <typename Look, typename Make>
void TaxFilingWorkbench::refill(Section &section, const Look &look, Make make)
{
    // Sections without a place are skipped: in the narrow layout the side panel has no holder.
    if (!section.holder)
        return;
    // The cast gives null for an empty look, so a section that was just reset is drawn whatever
    // its values are.
    if (const Look *shown = std::any_cast<Look>(&section.look); shown && *shown == look)
        return;
    QLayout *layout = section.holder->layout();
    // The new part is made before the old one goes, so the column never lays out without it (the
    // page would lose its scroll position while it is shorter).
    QWidget *made = make(section.holder.data());
    QWidget *old = layout->count() > 0 ? layout->itemAt(0)->widget() : nullptr;
    // replaceWidget hands back the old layout item, which the caller must delete. Deleting an
    // item, here or after takeAt, does not delete its widget; old is still alive for
    // replaceShownPart below.
    if (old && made)
        delete layout->replaceWidget(old, made);
    else if (old)
        delete layout->takeAt(0);
    else if (made)
        layout->addWidget(made);
    // An earlier empty part may have left the holder hidden, and a child of a hidden parent is not
    // visible, so the holder is shown before the handover.
    if (made)
        section.holder->show();
    replaceShownPart(old, made);
    // A section whose make returned null is hidden, so it takes neither height nor the 12-pixel
    // gap in the column. Its look is stored all the same, which spares calling make again until
    // something changes.
    section.holder->setVisible(layout->count() > 0);
    section.look = look;
}

namespace {

// Makes a fixed slot in the column, so a section keeps its place however often its part is
// replaced. It stays hidden until refill puts something in.
QWidget *sectionHolder(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(style::kSectionGap);
    holder->hide();
    return holder;
}

}  // namespace

void TaxFilingWorkbench::buildWorkbenchContent()
{
    // The whole column is made only when the workbench first shows and when the side panel comes or
    // goes; every other change redraws the sections that changed (fillSections).
    if (m_table)
        m_tableOffset = m_table->scrollOffset();
    // Both scroll positions are read before the old content is taken out, because the scroll range
    // goes with it.
    const int pageOffset = m_pageScroll->verticalScrollBar()->value();
    // takeWidget gives the old content back to the caller. Left in place, it would be deleted
    // immediately by setWidget below.
    if (QWidget *old = m_pageScroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // Clearing the looks forces fillSections to draw every section into its new holder. The
    // submission bar is left out because it is not part of the scrolled content and survives the
    // rebuild.
    for (Section *section : {&m_header, &m_notices, &m_jobBanner, &m_batch, &m_payment, &m_strip, &m_taskTitle, &m_side})
        *section = Section{};

    auto *content = new QWidget;
    m_content = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(style::kPageMargin, style::kPageMargin, style::kPageMargin, style::kPageMargin);
    column->setSpacing(style::kSectionGap);
    for (Section *section : {&m_header, &m_notices, &m_jobBanner, &m_batch, &m_payment, &m_strip}) {
        section->holder = sectionHolder(content);
        column->addWidget(section->holder);
    }

    FilingTaskTable *created = nullptr;
    QWidget *taskSection = filingTaskListSection(tableInputs(), std::nullopt, &created, content);
    m_table = created;
    // The title slot comes from the task section and is found by its object name, so the two names
    // must match. It has to bring its own layout, which refill uses without a check.
    m_taskTitle.holder = taskSection->findChild<QWidget *>(QStringLiteral("desktop-tax-filing-task-title-slot"));
    m_wide = width() >= style::kSidePanelMinimumPageWidth;
    if (m_wide) {
        auto *row = new QHBoxLayout;
        row->setSpacing(style::kSectionGap);
        // The stretch of 1 gives the task list all width the side panel leaves; the top alignment
        // keeps the shorter of the two from being centred.
        row->addWidget(taskSection, 1, Qt::AlignTop);
        m_side.holder = sectionHolder(content);
        row->addWidget(m_side.holder, 0, Qt::AlignTop);
        column->addLayout(row);
    } else {
        column->addWidget(taskSection);
    }
    // Takes up the spare height when the content is shorter than the window, so the sections stay
    // together at the top.
    column->addStretch(1);
    m_pageScroll->setWidget(content);
    m_table->restoreScrollOffset(m_tableOffset);
    // The new column has its height once laid out; a place the user has scrolled to meanwhile stays.
    QTimer::singleShot(0, m_pageScroll, [scroll = m_pageScroll, pageOffset] {
        if (scroll && scroll->verticalScrollBar()->value() == 0)
            scroll->verticalScrollBar()->setValue(pageOffset);
    });
}

// Collects what the table shows and what its clicks do. The values are given by position, so their
// order must follow the fields of TaskTableInputs.
TaskTableInputs TaxFilingWorkbench::tableInputs() const
{
    const FilingWorkbenchState &state = *m_state;
    const QPointer<FilingWorkbenchState> guard(m_state.get());
    TaskTableInputs table{state.tasks(),
                          state.selectedTaskIds(),
                          state.payingTaskIds(),
                          state.sentTaskIds(),
                          [guard](const FilingTask &task, bool checked) {
                              if (guard)
                                  guard->toggleTaskSelection(task, checked);
                          },
                          [guard](bool checked) {
                              if (guard)
                                  guard->selectAllSubmittable(checked);
                          },
                          [guard](const FilingTask &task) {
                              if (guard)
                                  guard->runTaskAction(task);
                          },
                          [guard](const FilingTask &task) {
                              if (guard)
                                  (void)guard->startTaxPayment(task);
                          },
                          state.unknownOutcomeTaskIds()};
    return table;
}

// Offers every section its current look. It needs a session and is reached only from render's last
// branch. The make lambdas may capture locals by reference because refill calls them before it
// returns; whatever is kept for a later click captures by value.
void TaxFilingWorkbench::fillSections()
{
    const FilingWorkbenchState &state = *m_state;
    const QPointer<FilingWorkbenchState> guard(m_state.get());
    // Wraps an action on the state into a callback without arguments that does nothing once the
    // state is gone.
    const auto run = [guard](auto action) {
        return [guard, action] {
            if (guard)
                action(*guard);
        };
    };
    // Until the business access is known, it is derived from the session, which counts as logged
    // in only if it is not also marked logged out.
    const FilingBusinessAccess access = state.businessAccess().value_or(
        fallbackBusinessAccess(isSessionLoggedIn(*state.session()) && !isSessionLoggedOut(*state.session())));
    const bool showJob = jobVisible(state.refreshJob(), state.session());
    // The job's own status counts too, so a job still marked PROCESSING keeps the sync button
    // disabled even when no refresh call is running here.
    const bool syncing = state.refreshing() || (state.refreshJob() && state.refreshJob()->status == QLatin1String("PROCESSING"));
    const bool syncEnabled = !syncing && !state.refreshOutcomeUnknown() && hasReadyCheck(access);
    const WorkbenchFigures figures = workbenchFigures(state.tasks(), state.selectedTaskIds());

    refill(m_header, std::make_tuple(*state.session(), access, state.period(), syncing, syncEnabled), [&](QWidget *parent) {
        WorkbenchHeaderInputs header{*state.session(),
                                     access,
                                     state.period(),
                                     syncing,
                                     syncEnabled,
                                     run([](FilingWorkbenchState &s) { (void)s.chooseFilingPeriod(); }),
                                     run([](FilingWorkbenchState &s) { (void)s.openTaxAccountSettings(); }),
                                     run([](FilingWorkbenchState &s) { (void)s.showFilingRecordsDialog(); }),
                                     run([](FilingWorkbenchState &s) { (void)s.refreshFilingPeriod(); }),
                                     run([](FilingWorkbenchState &s) { (void)s.loadFilingWorkbench(false, false, LoadCause::user); })};
        if (m_openTaxAccounts) {
            // The taxpayer number is copied into the callback. It cannot go stale, because the
            // session is part of the header's look and a changed one makes the header again.
            header.openBureauLogin = [open = m_openTaxAccounts, taxpayerNum = state.session()->taxpayerNum] {
                open(taxpayerNum.trimmed());
            };
        }
        return new FilingWorkbenchHeader(std::move(header), parent);
    });

    // A lost refresh keeps the month locked until a load shows it: after a failed one, offer the next.
    const bool offerReload = state.loadError() && state.refreshOutcomeUnknown();
    refill(m_notices, std::make_tuple(state.loadError(), offerReload, state.notices()), [&](QWidget *parent) -> QWidget * {
        if (!state.loadError() && state.notices().isEmpty())
            return nullptr;
        auto *box = new QWidget(parent);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        if (state.loadError())
            column->addWidget(filingErrorNotice(*state.loadError(), box));
        if (offerReload) {
            QPushButton *reload = filingButton(QStringLiteral("重新加载"), QStringLiteral("refresh"),
                                               QStringLiteral("desktop-tax-filing-reload"), box);
            connect(reload, &QPushButton::clicked, reload,
                    run([](FilingWorkbenchState &s) { (void)s.loadFilingWorkbench(false, false, LoadCause::user); }));
            column->addWidget(reload, 0, Qt::AlignLeft);
        }
        // Each notice is dismissed by its index. The list is part of the look, so after any change
        // all rows are made again with indexes that match it.
        for (int i = 0; i < state.notices().size(); ++i)
            column->addWidget(filingLastingNotice(i, state.notices().at(i), [guard, i] {
                if (guard)
                    guard->dismissNotice(i);
            }, box));
        return box;
    });

    // The banner is limited to these three statuses. The chip in the task title below has no such
    // limit and takes any visible job.
    std::optional<FilingRefreshJob> bannerJob;
    if (showJob) {
        const QString status = state.refreshJob()->status;
        if (status == QLatin1String("PROCESSING") || status == QLatin1String("FAILED") || status == QLatin1String("PARTIAL_SUCCESS"))
            bannerJob = state.refreshJob();
    }
    refill(m_jobBanner, bannerJob, [&](QWidget *parent) -> QWidget * {
        if (!bannerJob)
            return nullptr;
        QFrame *banner = filingCard(parent);
        banner->setAccessibleName(QStringLiteral("desktop-tax-filing-job-banner"));
        auto *bannerColumn = new QVBoxLayout(banner);
        bannerColumn->setContentsMargins(14, 10, 14, 10);
        bannerColumn->addWidget(refreshJobLine(*bannerJob, banner));
        return banner;
    });
    refill(m_batch, std::make_tuple(state.lastBatchNo(), state.lastBatchStatus()), [&](QWidget *parent) -> QWidget * {
        if (!state.lastBatchNo())
            return nullptr;
        // A batch number can be there without a status; the card then shows it as submitting.
        return latestBatchCard(*state.lastBatchNo(), state.lastBatchStatus().value_or(QStringLiteral("submitting")),
                               run([](FilingWorkbenchState &s) { (void)s.showFilingRecordsDialog(); }), parent);
    });
    refill(m_payment, state.paymentProgress(), [&](QWidget *parent) -> QWidget * {
        return state.paymentProgress() ? paymentProgressBanner(*state.paymentProgress(), parent) : nullptr;
    });
    refill(m_strip, std::make_tuple(state.tasks(), state.selectedTaskIds()),
           [&](QWidget *parent) { return filingProgressStrip(state.tasks(), figures, parent); });
    const std::optional<FilingRefreshJob> chipJob = showJob ? state.refreshJob() : std::nullopt;
    refill(m_taskTitle, std::make_tuple(state.tasks().size(), chipJob),
           [&](QWidget *parent) { return filingTaskListTitle(state.tasks().size(), chipJob, parent); });
    // The table does not go through refill: it gets fresh inputs at every render and stays the
    // same widget, so its scroll position is kept.
    if (m_table)
        m_table->update(tableInputs());
    refill(m_side, std::make_tuple(access, state.tasks()), [&](QWidget *parent) {
        return filingSidePanel(access, state.tasks(), figures.outstandingTotal, parent);
    });

    // The submission bar under the scrolling column.
    refill(m_bar, std::make_tuple(state.tasks(), state.selectedTaskIds(), state.submitting()), [&](QWidget *parent) -> QWidget * {
        if (figures.selectedCount == 0)
            return nullptr;
        std::function<void()> submit;
        if (!figures.accountUnavailable) {
            submit = [guard] {
                if (guard)
                    (void)guard->confirmAndSubmitDeclarations();
            };
        }
        return submissionBar(figures, state.submitting(), std::move(submit), parent);
    });
}

void TaxFilingWorkbench::showSnack(const QString &text)
{
    ui::showSnackText(this, text);
}

// The dialog's task is returned as it is, so this is no coroutine itself; the state awaits the
// dialog directly. The other prompts that open a dialog work the same way.
QCoro::Task<std::optional<DeclarationConfirmation>> TaxFilingWorkbench::confirmDeclaration(DeclarationConfirmationTexts texts)
{
    return askDeclarationConfirmation(this, std::move(texts));
}

QCoro::Task<std::optional<PaymentConfirmation>> TaxFilingWorkbench::confirmPayment(FilingTask task, Quantity amountDue)
{
    return askPaymentConfirmation(this, std::move(task), amountDue);
}

QCoro::Task<std::optional<QDate>> TaxFilingWorkbench::pickFilingPeriod(QDate initial)
{
    return askFilingPeriod(this, initial);
}

QCoro::Task<> TaxFilingWorkbench::openTaxAccountPage(TaxAccountPageInputs inputs)
{
    // Without a page stack above this widget no page is opened and the task ends at once, which
    // the caller cannot tell from a finished visit.
    ui::PageStack *stack = ui::PageStack::of(this);
    if (!stack)
        co_return;
    auto *page = new TaxAccountPage(std::move(inputs), m_setup.connection.schedule);
    // No member is used after this point, so the code does not depend on what happens to this page
    // while it waits.
    co_await stack->push(page);
}

QCoro::Task<> TaxFilingWorkbench::showDeclarationSnapshot(FilingTask task, DeclarationSnapshot snapshot)
{
    return showDeclarationSnapshotDialog(this, std::move(task), std::move(snapshot));
}

QCoro::Task<bool> TaxFilingWorkbench::showDeclarationOutcome(FilingTask task)
{
    return showDeclarationOutcomeDialog(this, std::move(task));
}

QCoro::Task<std::optional<FilingRecordItem>> TaxFilingWorkbench::showFilingRecords(QCoro::Task<QList<FilingRecord>> records)
{
    return showFilingRecordsDialog(this, std::move(records));
}

}  // namespace kestrin::finance::tax_filing
