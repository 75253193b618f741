// The approval centre's lists beneath its pages: one state per list, the current list, the busy
// flag of a running action, and the loads that fill them. The latest load of a list wins: every
// first-page load bumps the list's generation and results of an older generation are dropped.
// Rows whose change the space's ledger holds show its held text as their status.
#pragma once

#include "app/approval/approval_repository.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QObject>

#include <memory>
#include <optional>

namespace kestrin::backend {
class ChangeLedger;
}

namespace kestrin::approval {

struct ApprovalBucketState
{
    ApprovalCounts counts;
    QList<ApprovalTask> tasks;         // every loaded item, server order
    QList<ApprovalTask> visibleTasks;  // the tasks that pass the filter
    QString keyword;                   // trimmed, sent with every page request
    ApprovalFilter filter = ApprovalFilter::all;
    bool loading = false;
    bool loadingMore = false;
    bool hasMore = false;
    int total = 0;
    std::optional<QString> errorText;
    int pageNumber = 0;
    int generation = 0;
    int loadedGeneration = 0;  // the generation of the last first-page load that succeeded
    quint64 shownAtClock = 0;  // the ledger's clock when that load began
    std::optional<QDateTime> loadedAt;  // none: stale
    bool loadedOnce = false;
};

class ApprovalCentreModel : public QObject
{
    Q_OBJECT

public:
    // changes: the signed-in space's ledger the rows are held by (none: nothing is held).
    ApprovalCentreModel(ApprovalRepositoryPtr repository, ApprovalBucket initialBucket,
                        std::shared_ptr<kestrin::backend::ChangeLedger> changes = nullptr, QObject *parent = nullptr);

    // The page's bucket when given, else by role: employees start on "我发起的", others on "待审批".
    static ApprovalBucket initialBucketFor(std::optional<ApprovalBucket> requested, kestrin::ui::UserRole role);

    ApprovalBucket currentBucket() const { return m_currentBucket; }
    // An action is running: confirm buttons are disabled meanwhile.
    bool busy() const { return m_busy; }
    const ApprovalBucketState &bucketState(ApprovalBucket bucket) const { return m_states[bucket]; }
    const ApprovalBucketState &currentBucketState() const { return m_states[m_currentBucket]; }
    const QList<ApprovalTask> &visibleApprovalTasks() const { return currentBucketState().visibleTasks; }
    const ApprovalRepositoryPtr &repository() const { return m_repository; }
    const std::shared_ptr<kestrin::backend::ChangeLedger> &changes() const { return m_changes; }
    // "处理中" / "结果未知，正在核对" while the ledger holds a change of the row, else empty.
    QString heldText(ApprovalBucket bucket, const ApprovalTask &task) const;

    void setApprovalFilter(ApprovalFilter filter);
    // Loaded successfully less than 30 s ago (the shared clock).
    bool isBucketFresh(ApprovalBucket bucket) const;
    void markBucketStale(ApprovalBucket bucket);
    void invalidateBucketsAfterAction(ApprovalActionType type);

    // The first page of the bucket. Failures end up in the bucket's errorText (only on a reset or a
    // never-loaded bucket), never in the task.
    QCoro::Task<> loadBucketPage(ApprovalBucket bucket, bool showLoading, bool reset = false);
    // The current bucket's first page, shown loading. A first-page read of it already under way,
    // which nothing made stale since it began, is this refresh too: it is waited for, never sent twice.
    QCoro::Task<> refreshCurrentBucket();
    // A first-page read of the bucket runs, shown loading or not.
    bool isReadingFirstPage(ApprovalBucket bucket) const { return m_firstPageReads.contains(bucket); }
    QCoro::Task<> loadMoreApprovalTasks();
    QCoro::Task<> selectBucket(ApprovalBucket bucket, bool forceReload = false);
    // New trimmed keyword of the current bucket: reloads it from the first page, dropping what a
    // running load brings.
    QCoro::Task<> setKeyword(QString text);
    // Performs the action, marks the affected buckets stale and reloads the current one quietly.
    // Failures are rethrown; busy is false again either way.
    QCoro::Task<> runApprovalAction(ApprovalActionRequest request, QPointer<const QObject> owner = {});
    QCoro::Task<ApprovalDetail> loadApprovalDetail(qint64 instanceId);

Q_SIGNALS:
    // After each change of the current bucket's state, the current bucket or the busy flag.
    void changed();

private:
    QCoro::Task<> refreshTodoCounts(int generation, QString keyword, QList<ApprovalTask> tasks);
    void applyBucketView(ApprovalBucket bucket, ApprovalBucketState &state);
    void notifyIfCurrent(ApprovalBucket bucket);
    // The ledger changed: rows show it, and a change answered meanwhile (by this page or one that
    // has gone) makes the lists stale; the current one reloads quietly.
    void followChanges();

    // A bucket's latest first-page read while it runs; joinable until the bucket turns stale.
    struct FirstPageRead
    {
        int generation = 0;
        QFuture<void> ended;
        bool joinable = true;
    };
    void endJoiningReads(std::optional<ApprovalBucket> bucket);

    ApprovalRepositoryPtr m_repository;
    ApprovalBucket m_currentBucket;
    std::shared_ptr<kestrin::backend::ChangeLedger> m_changes;
    QSet<QString> m_inFlightKeys;  // the rows' changes in flight, to tell when one is answered
    bool m_busy = false;
    // The to-do count walk that may still run: starting a walk or a to-do first page supersedes
    // the one before, so at most one walk reads pages.
    int m_countWalk = 0;
    mutable QHash<ApprovalBucket, ApprovalBucketState> m_states;
    QHash<ApprovalBucket, FirstPageRead> m_firstPageReads;
};

// New items of a page after the loaded ones; items already loaded (by id) are skipped.
QList<ApprovalTask> appendNewTasks(const QList<ApprovalTask> &existing, const QList<ApprovalTask> &pageTasks);

}  // namespace kestrin::approval
