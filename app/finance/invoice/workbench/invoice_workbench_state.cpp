/*
 * Loads and holds what the workbench shows. The first load, the refresh and the stale check all
 * end in loadInvoiceWorkbench, which keeps the busy mark and wraps runLoad. That fetches the
 * lists, repeats itself once through loadInvoiceWorkbench after a denial, stores the outcome and
 * emits changed(), then starts the statistics, which have a busy mark of their own. A load without
 * the loading look leaves old data and errors in place where a fetch fails. Coroutines hold a
 * shared pointer to the state, so they can outlive the view and test m_viewShown before updating
 * what it shows.
 */
#include "app/finance/invoice/workbench/invoice_workbench_state.h"

#include "app/backend/api_exception.h"
#include "app/backend/app_errors.h"
#include "app/backend/session_store.h"
#include "app/backend/user_error_text.h"
#include "app/backend/when_all.h"
#include "app/finance/invoice/workbench/apply_task_holds.h"
#include "app/ui/format/clock.h"

namespace kestrin::finance {

using backend::settleFuture;
using backend::SettledResult;

bool isPermissionDenied(std::exception_ptr error)
{
    // A list that succeeded has a null error, and rethrowing null is undefined.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const backend::ApiException &api) {
        return api.statusCode() == 403 || api.message().contains(QStringLiteral("无此权限"));
    } catch (...) {
        return false;
    }
}

QList<IssuedInvoiceResult> finishedRecentResults(const QList<IssuedInvoiceResult> &results)
{
    QList<IssuedInvoiceResult> finished;
    for (const IssuedInvoiceResult &result : results) {
        // Unfinished results are skipped, not counted, which is why 20 are fetched to show 5: if
        // the first 3 are still running and the rest finished, the 4th to 8th are returned.
        if (finished.size() == kWorkbenchRecentResults)
            break;
        if (isResultSuccess(result) || isResultFailed(result))
            finished.append(result);
    }
    return finished;
}

std::shared_ptr<InvoiceWorkbenchState> InvoiceWorkbenchState::create(std::shared_ptr<backend::SessionStore> store,
                                                                     RepositoryFactory makeRepository)
{
    // The constructor is private, so make_shared cannot reach it. Ownership by a shared_ptr is
    // required, as the loads call shared_from_this().
    return std::shared_ptr<InvoiceWorkbenchState>(new InvoiceWorkbenchState(std::move(store), std::move(makeRepository)));
}

InvoiceWorkbenchState::InvoiceWorkbenchState(std::shared_ptr<backend::SessionStore> store, RepositoryFactory makeRepository)
    : m_store(std::move(store)), m_makeRepository(std::move(makeRepository))
{
    if (!m_makeRepository) {
        // A repository rebuilt after a session refresh keeps the space's ledger: it is the store's.
        std::weak_ptr<backend::SessionStore> weakStore = m_store;
        m_makeRepository = [weakStore]() -> InvoiceRepositoryPtr {
            const auto store = weakStore.lock();
            // Null without a store; runLoad then reports that nobody is signed in.
            return store ? createInvoiceRepository(*store) : nullptr;
        };
    }
    m_repository = m_makeRepository();
}

InvoiceWorkbenchState::~InvoiceWorkbenchState() = default;

void InvoiceWorkbenchState::start() { loadInvoiceWorkbench(); }

void InvoiceWorkbenchState::reloadWithoutSkeleton() { refreshInvoiceWorkbench(); }

QCoro::Task<> InvoiceWorkbenchState::refreshInvoiceWorkbench()
{
    // Tested before the invalidation, so a refresh that would be dropped leaves the cached
    // statistics alone.
    if (m_loadBusy)
        co_return;
    const auto self = shared_from_this();
    if (m_repository)
        m_repository->invalidateIssuingStats();
    co_await loadInvoiceWorkbench(false);
}

QCoro::Task<> InvoiceWorkbenchState::refreshWorkbenchIfStale()
{
    if (m_loadBusy)
        co_return;
    // Loaded 119 seconds ago returns here, 120 reloads. Without a successful load there is no
    // time, so it loads.
    if (m_lastLoadedAt && m_lastLoadedAt->secsTo(ui::currentDateTime()) < kWorkbenchStaleSeconds)
        co_return;
    const auto self = shared_from_this();
    co_await loadInvoiceWorkbench(false);
}

QCoro::Task<> InvoiceWorkbenchState::loadInvoiceWorkbench(std::optional<bool> showLoading, bool allowSessionRetry)
{
    // The retry inside runLoad arrives while the outer load still holds the busy mark; passing
    // false for allowSessionRetry is what lets it through.
    if (m_loadBusy && allowSessionRetry)
        co_return;
    const auto self = shared_from_this();
    // Only the call that set the mark clears it. The nested retry leaves it to the outer load,
    // which is still running.
    const bool ownsBusy = !m_loadBusy;
    m_loadBusy = true;
    const bool withLoading = showLoading.value_or(!m_lastLoadedAt.has_value());
    try {
        co_await runLoad(withLoading, allowSessionRetry);
    } catch (...) {
        // Every list is settled, so nothing is expected here; shown as the page's error all the same.
        if (withLoading && m_viewShown)
            m_pageError = backend::userErrorText(std::current_exception());
    }
    if (m_viewShown && withLoading)
        m_loading = false;
    if (ownsBusy)
        m_loadBusy = false;
    if (m_viewShown)
        Q_EMIT changed();
}

QCoro::Task<> InvoiceWorkbenchState::runLoad(bool showLoading, bool allowSessionRetry)
{
    if (showLoading && m_viewShown) {
        m_loading = true;
        m_pageError.reset();
        m_resultsError.reset();
        m_tasksError.reset();
        m_accountsError.reset();
        Q_EMIT changed();
    }
    // Keeps one repository for the whole run, so begunAt and the later settling belong to the same
    // ledger even if m_repository is replaced.
    const InvoiceRepositoryPtr repository = m_repository;
    if (!repository)
        throw backend::StateError(QStringLiteral("当前未登录"));
    IssuedResultQuery firstPage;
    firstPage.pageSize = kWorkbenchResultsPageSize;
    // Taken before the requests start, so that it marks the beginning of this read and not its
    // reply.
    const quint64 begunAt = repository->changes()->readBegins();
    // All three requests are started before the first co_await, so they run side by side.
    // settleFuture turns a failure into a stored error, and one failed list does not lose the
    // others.
    auto resultsTask = settleFuture(repository->fetchIssuedResults(firstPage));
    auto tasksTask = settleFuture(repository->fetchInvoiceApplyTasks(QStringLiteral("todo"), kWorkbenchPendingPageSize));
    auto accountsTask = settleFuture(repository->fetchSellerAccounts(true, QString(), 1));
    const SettledResult<IssuedResultPage> results = co_await std::move(resultsTask);
    const SettledResult<ApplyTaskPage> tasks = co_await std::move(tasksTask);
    const SettledResult<SellerAccountPage> accounts = co_await std::move(accountsTask);

    // One denied list is enough. The repeat passes false, so a second denial is shown as an error
    // instead of looping.
    if (allowSessionRetry && m_viewShown
        && (isPermissionDenied(results.error) || isPermissionDenied(tasks.error) || isPermissionDenied(accounts.error))) {
        bool refreshed = false;
        m_refreshingSession = true;
        try {
            co_await refreshSessionViaBootstrap(m_store);
            refreshed = true;
        } catch (...) {
            // A failed refresh is not shown: the first attempt's errors are.
        }
        m_refreshingSession = false;
        if (refreshed) {
            // The repository is rebuilt after the session refresh and everything is loaded again.
            // The nested load stores and announces its own outcome, so this one must stop here.
            m_repository = m_makeRepository();
            co_await loadInvoiceWorkbench(showLoading, false);
            co_return;
        }
    }
    if (!m_viewShown)
        co_return;

    const auto errorText = [](const std::exception_ptr &error) { return backend::userErrorText(error); };
    if (results.value) {
        m_recentResults = finishedRecentResults(results.value->items);
        m_resultsError.reset();
    } else if (showLoading) {
        m_resultsError = errorText(results.error);
    }
    if (tasks.value) {
        m_applyTasks = tasks.value->items;
        m_pendingTaskTotal = tasks.value->total;
        m_tasksError.reset();
    } else if (showLoading) {
        m_tasksError = errorText(tasks.error);
    }
    if (accounts.value) {
        m_accountsNeedingAction = accounts.value->total;
        m_accountsError.reset();
    } else if (showLoading) {
        m_accountsError = errorText(accounts.error);
    }
    // One list is enough to count as loaded and restart the 120 seconds. If all fail, the page
    // shows the first error in the order results, tasks, accounts.
    if (results.value || tasks.value || accounts.value) {
        m_lastLoadedAt = ui::currentDateTime();
        m_pageError.reset();
    } else if (showLoading) {
        m_pageError = m_resultsError ? m_resultsError
                      : m_tasksError ? m_tasksError
                      : m_accountsError ? m_accountsError
                                        : std::optional(QStringLiteral("发票数据暂时无法加载，请稍后重试"));
    }
    Q_EMIT changed();
    // Not awaited: the statistics can still be loading when the page's busy mark ends.
    loadIssuingStatsPanel(showLoading);
    // Runs last, after the lists are on screen, and is awaited, so the busy mark lasts until it is
    // done.
    if (tasks.value)
        co_await settleIssuedApplyTasks(repository, tasks.value->items, tasks.value->wholeList, begunAt);
}

QCoro::Task<> InvoiceWorkbenchState::loadIssuingStatsPanel(bool showLoading)
{
    if (m_statsBusy)
        co_return;
    const auto self = shared_from_this();
    m_statsBusy = true;
    if (showLoading && m_viewShown) {
        m_statsLoading = true;
        Q_EMIT changed();
    }
    const InvoiceRepositoryPtr repository = m_repository;
    const SettledResult<IssuingStats> stats = co_await settleFuture(repository->fetchIssuingStats());
    // The busy mark must be cleared on this path too, or later statistics loads would be dropped.
    if (!m_viewShown) {
        m_statsBusy = false;
        co_return;
    }
    // A failure under the loading look empties the figures; a quiet one keeps the previous ones.
    if (stats.value)
        m_stats = *stats.value;
    else if (showLoading)
        m_stats = IssuingStats{};
    if (showLoading)
        m_statsLoading = false;
    m_statsBusy = false;
    Q_EMIT changed();
}

}  // namespace kestrin::finance
