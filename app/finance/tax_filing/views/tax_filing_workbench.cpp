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
    try {
        return state.client() ? state.client()->baseUrl() : QString();
    } catch (const std::exception &) {
        return {};
    }
}

bool jobVisible(const std::optional<FilingRefreshJob> &job, const std::optional<FiscoraSession> &session)
{
    if (!job)
        return false;
    if (session && isSessionLoggedIn(*session) && isRefreshJobFailed(*job))
        return !jobNeedsLogin(*job);
    return true;
}

}  // namespace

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
    m_state = std::make_unique<FilingWorkbenchState>(*m_store, static_cast<FilingWorkbenchPrompts &>(*this), m_setup.connection);
    connect(m_state.get(), &FilingWorkbenchState::changed, this, &TaxFilingWorkbench::scheduleRender);
    render();
    m_state->start();
}

TaxFilingWorkbench::~TaxFilingWorkbench()
{
    // The state's flows reach the prompts, which are this page: it goes first.
    m_state.reset();
}

void TaxFilingWorkbench::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= style::kSidePanelMinimumPageWidth;
    if (wide != m_wide && m_mode == Mode::workbench)
        scheduleRender();
}

void TaxFilingWorkbench::scheduleRender()
{
    if (!m_renderTimer)
        m_renderTimer = coalescedRenderTimer(this, [this] { render(); });
    m_renderTimer->start();
}

void TaxFilingWorkbench::render()
{
    const FilingWorkbenchState &state = *m_state;
    if (state.openPage()) {
        showMode(Mode::embedded);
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

void TaxFilingWorkbench::showMode(Mode mode)
{
    if (mode == m_mode)
        return;
    if (m_current) {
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
        m_pageScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        column->addWidget(m_pageScroll, 1);
        m_barSlot = new QWidget(view);
        auto *barColumn = new QVBoxLayout(m_barSlot);
        barColumn->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_barSlot);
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
    if (m_table)
        m_tableOffset = m_table->scrollOffset();
    const int pageOffset = m_pageScroll->verticalScrollBar()->value();
    if (QWidget *old = m_pageScroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_pageScroll->setWidget(buildWorkbenchContent());
    if (m_table)
        m_table->restoreScrollOffset(m_tableOffset);
    QTimer::singleShot(0, m_pageScroll, [scroll = m_pageScroll, pageOffset] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(pageOffset);
    });

    const FilingWorkbenchState &state = *m_state;
    const WorkbenchFigures figures = workbenchFigures(state.tasks(), state.selectedTaskIds());
    for (QWidget *old : m_barSlot->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    if (figures.selectedCount > 0) {
        const QPointer<FilingWorkbenchState> guard(m_state.get());
        std::function<void()> submit;
        if (!figures.accountUnavailable) {
            submit = [guard] {
                if (guard)
                    (void)guard->confirmAndSubmitDeclarations();
            };
        }
        QFrame *bar = submissionBar(figures, state.submitting(), std::move(submit), m_barSlot);
        m_barSlot->layout()->addWidget(bar);
        bar->show();
    }
}

QWidget *TaxFilingWorkbench::buildWorkbenchContent()
{
    const FilingWorkbenchState &state = *m_state;
    const QPointer<FilingWorkbenchState> guard(m_state.get());
    const auto run = [guard](auto action) {
        return [guard, action] {
            if (guard)
                action(*guard);
        };
    };
    const FilingBusinessAccess access = state.businessAccess().value_or(
        fallbackBusinessAccess(isSessionLoggedIn(*state.session()) && !isSessionLoggedOut(*state.session())));
    const bool showJob = jobVisible(state.refreshJob(), state.session());
    const bool syncing = state.refreshing() || (state.refreshJob() && state.refreshJob()->status == QLatin1String("PROCESSING"));
    const WorkbenchFigures figures = workbenchFigures(state.tasks(), state.selectedTaskIds());

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(style::kPageMargin, style::kPageMargin, style::kPageMargin, style::kPageMargin);
    column->setSpacing(style::kSectionGap);

    WorkbenchHeaderInputs header{*state.session(),
                                 access,
                                 state.period(),
                                 syncing,
                                 !syncing && !state.refreshOutcomeUnknown() && hasReadyCheck(access),
                                 run([](FilingWorkbenchState &s) { (void)s.chooseFilingPeriod(); }),
                                 run([](FilingWorkbenchState &s) { (void)s.openTaxAccountSettings(); }),
                                 run([](FilingWorkbenchState &s) { (void)s.showFilingRecordsDialog(); }),
                                 run([](FilingWorkbenchState &s) { (void)s.refreshFilingPeriod(); })};
    if (m_openTaxAccounts) {
        header.openBureauLogin = [open = m_openTaxAccounts, taxpayerNum = state.session()->taxpayerNum] {
            open(taxpayerNum.trimmed());
        };
    }
    column->addWidget(new FilingWorkbenchHeader(std::move(header), content));
    if (state.loadError())
        column->addWidget(filingErrorNotice(*state.loadError(), content));
    // A lost refresh keeps the month locked until a load shows it: after a failed one, offer the next.
    if (state.loadError() && state.refreshOutcomeUnknown()) {
        QPushButton *reload = filingButton(QStringLiteral("重新加载"), QStringLiteral("refresh"),
                                           QStringLiteral("desktop-tax-filing-reload"), content);
        connect(reload, &QPushButton::clicked, reload,
                run([](FilingWorkbenchState &s) { (void)s.loadFilingWorkbench(false, false, LoadCause::user); }));
        column->addWidget(reload, 0, Qt::AlignLeft);
    }
    if (showJob) {
        const QString status = state.refreshJob()->status;
        if (status == QLatin1String("PROCESSING") || status == QLatin1String("FAILED") || status == QLatin1String("PARTIAL_SUCCESS")) {
            QFrame *banner = filingCard(content);
            banner->setAccessibleName(QStringLiteral("desktop-tax-filing-job-banner"));
            auto *bannerColumn = new QVBoxLayout(banner);
            bannerColumn->setContentsMargins(14, 10, 14, 10);
            bannerColumn->addWidget(refreshJobLine(*state.refreshJob(), banner));
            column->addWidget(banner);
        }
    }
    if (state.lastBatchNo()) {
        column->addWidget(latestBatchCard(*state.lastBatchNo(), state.lastBatchStatus().value_or(QStringLiteral("submitting")),
                                          run([](FilingWorkbenchState &s) { (void)s.showFilingRecordsDialog(); }), content));
    }
    if (state.paymentProgress())
        column->addWidget(paymentProgressBanner(*state.paymentProgress(), content));
    column->addWidget(filingProgressStrip(state.tasks(), figures, content));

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
                          }};
    FilingTaskTable *created = nullptr;
    QWidget *section = filingTaskListSection(std::move(table), showJob ? state.refreshJob() : std::nullopt, &created, content);
    m_table = created;
    m_wide = width() >= style::kSidePanelMinimumPageWidth;
    if (m_wide) {
        auto *row = new QHBoxLayout;
        row->setSpacing(style::kSectionGap);
        row->addWidget(section, 1, Qt::AlignTop);
        row->addWidget(filingSidePanel(access, state.tasks(), figures.outstandingTotal, content), 0, Qt::AlignTop);
        column->addLayout(row);
    } else {
        column->addWidget(section);
    }
    column->addStretch(1);
    return content;
}

void TaxFilingWorkbench::showSnack(const QString &text)
{
    ui::showSnackText(this, text);
}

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
    ui::PageStack *stack = ui::PageStack::of(this);
    if (!stack)
        co_return;
    auto *page = new TaxAccountPage(std::move(inputs), m_setup.connection.schedule);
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
