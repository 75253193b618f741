// The invoice workbench's state: the issuing statistics, the latest finished results, the pending
// collaborative requests and the number of seller accounts that need a login, loaded three lists at
// once and then the statistics. A list denied by the backend refreshes the session once and loads
// again. It is also the finance centre's handle on the invoice tab.
#pragma once

#include "app/finance/invoice/invoice_repository.h"
#include "app/finance/spending/views/finance_centre_pages.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::finance {

inline constexpr int kWorkbenchRecentResults = 5;
inline constexpr int kWorkbenchResultsPageSize = 20;
inline constexpr int kWorkbenchPendingPageSize = 5;
inline constexpr int kWorkbenchStaleSeconds = 120;

// Status 403, or a message containing "无此权限".
bool isPermissionDenied(std::exception_ptr error);
// The first five results in reply order that have finished (succeeded or failed).
QList<IssuedInvoiceResult> finishedRecentResults(const QList<IssuedInvoiceResult> &results);

class InvoiceWorkbenchState : public QObject,
                              public InvoiceTabHandle,
                              public std::enable_shared_from_this<InvoiceWorkbenchState>
{
    Q_OBJECT
public:
    using RepositoryFactory = std::function<InvoiceRepositoryPtr()>;

    // Builds its repository with the factory (default: createInvoiceRepository of the store); no
    // load yet: start() runs the first one.
    static std::shared_ptr<InvoiceWorkbenchState> create(std::shared_ptr<backend::SessionStore> store,
                                                         RepositoryFactory makeRepository = {});
    ~InvoiceWorkbenchState() override;

    // Starts the first load without waiting for it.
    void start();
    // The view has gone: nothing is updated from now on (running loads still end their busy marks).
    void detachView() { m_viewShown = false; }
    bool isViewShown() const { return m_viewShown; }

    const InvoiceRepositoryPtr &repository() const { return m_repository; }
    bool loading() const { return m_loading; }
    bool statsLoading() const { return m_statsLoading; }
    bool loadBusy() const { return m_loadBusy; }
    bool statsBusy() const { return m_statsBusy; }
    const std::optional<QDateTime> &lastLoadedAt() const { return m_lastLoadedAt; }
    const std::optional<QString> &pageError() const { return m_pageError; }
    const std::optional<QString> &resultsError() const { return m_resultsError; }
    const std::optional<QString> &tasksError() const { return m_tasksError; }
    const std::optional<QString> &accountsError() const { return m_accountsError; }
    const QList<IssuedInvoiceResult> &recentResults() const { return m_recentResults; }
    const QList<InvoiceApplyTask> &applyTasks() const { return m_applyTasks; }
    qint64 pendingTaskTotal() const { return m_pendingTaskTotal; }
    qint64 accountsNeedingAction() const { return m_accountsNeedingAction; }
    const IssuingStats &stats() const { return m_stats; }

    // Dropped while a load runs (unless it is the internal retry); never fails.
    QCoro::Task<> loadInvoiceWorkbench(std::optional<bool> showLoading = std::nullopt, bool allowSessionRetry = true);
    // The refresh button and the pull: drops the cached statistics, reloads without the skeleton.
    QCoro::Task<> refreshInvoiceWorkbench();
    // On return to the tab: reloads without the skeleton unless loading or loaded under 120 s ago.
    QCoro::Task<> refreshWorkbenchIfStale();

    // InvoiceTabHandle
    bool isLoading() const override { return m_loadBusy; }
    std::optional<QDateTime> lastLoadTime() const override { return m_lastLoadedAt; }
    void reloadWithoutSkeleton() override;
    bool refreshingSession() const override { return m_refreshingSession; }

Q_SIGNALS:
    void changed();

private:
    InvoiceWorkbenchState(std::shared_ptr<backend::SessionStore> store, RepositoryFactory makeRepository);
    QCoro::Task<> loadIssuingStatsPanel(bool showLoading);
    QCoro::Task<> runLoad(bool showLoading, bool allowSessionRetry);

    std::shared_ptr<backend::SessionStore> m_store;
    RepositoryFactory m_makeRepository;
    InvoiceRepositoryPtr m_repository;
    bool m_viewShown = true;
    bool m_loading = false;
    bool m_statsLoading = false;
    bool m_loadBusy = false;
    bool m_refreshingSession = false;
    bool m_statsBusy = false;
    std::optional<QDateTime> m_lastLoadedAt;
    std::optional<QString> m_pageError;
    std::optional<QString> m_resultsError;
    std::optional<QString> m_tasksError;
    std::optional<QString> m_accountsError;
    QList<IssuedInvoiceResult> m_recentResults;
    QList<InvoiceApplyTask> m_applyTasks;
    qint64 m_pendingTaskTotal = 0;
    qint64 m_accountsNeedingAction = 0;
    IssuingStats m_stats;
};

using InvoiceWorkbenchStatePtr = std::shared_ptr<InvoiceWorkbenchState>;

}  // namespace kestrin::finance
