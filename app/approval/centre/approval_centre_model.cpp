#include "app/approval/centre/approval_centre_model.h"

#include "app/approval/approval_change_keys.h"
#include "app/approval/approval_task_figures.h"
#include "app/backend/change_ledger.h"
#include "app/backend/user_error_text.h"
#include "app/ui/format/clock.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <QSet>

namespace kestrin::approval {

namespace {

constexpr qint64 kBucketFreshSeconds = 30;

}  // namespace

QList<ApprovalTask> appendNewTasks(const QList<ApprovalTask> &existing, const QList<ApprovalTask> &pageTasks)
{
    if (pageTasks.isEmpty())
        return existing;
    QSet<qint64> loadedIds;
    for (const ApprovalTask &task : existing)
        loadedIds.insert(task.id);
    QList<ApprovalTask> merged = existing;
    for (const ApprovalTask &task : pageTasks) {
        if (!loadedIds.contains(task.id))
            merged.append(task);
    }
    return merged;
}

ApprovalCentreModel::ApprovalCentreModel(ApprovalRepositoryPtr repository, ApprovalBucket initialBucket,
                                         std::shared_ptr<kestrin::backend::ChangeLedger> changes, QObject *parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_currentBucket(initialBucket)
    , m_changes(std::move(changes))
{
    for (ApprovalBucket bucket : {ApprovalBucket::todo, ApprovalBucket::done, ApprovalBucket::initiated, ApprovalBucket::cc})
        m_states.insert(bucket, ApprovalBucketState{});
    if (m_changes) {
        for (const auto &entry : m_changes->entriesWithPrefix(u"approval-"))
            if (entry.status == kestrin::backend::ChangeStatus::inFlight)
                for (const QString &key : entry.keys)
                    m_inFlightKeys.insert(key);
        connect(m_changes.get(), &kestrin::backend::ChangeLedger::changed, this, &ApprovalCentreModel::followChanges);
    }
}

QString ApprovalCentreModel::heldText(ApprovalBucket bucket, const ApprovalTask &task) const
{
    return m_changes ? m_changes->heldText(approvalRowChangeKey(bucket, task)) : QString();
}

void ApprovalCentreModel::followChanges()
{
    bool answered = false;
    for (auto it = m_inFlightKeys.begin(); it != m_inFlightKeys.end();) {
        if (m_changes->statusOf(*it) == kestrin::backend::ChangeStatus::inFlight) {
            ++it;
            continue;
        }
        answered = answered || !m_changes->isHeld(*it);
        it = m_inFlightKeys.erase(it);
        endJoiningReads(std::nullopt);  // answered or lost: a read begun before may not show it
    }
    for (const auto &entry : m_changes->entriesWithPrefix(u"approval-"))
        if (entry.status == kestrin::backend::ChangeStatus::inFlight)
            for (const QString &key : entry.keys)
                m_inFlightKeys.insert(key);
    for (auto it = m_states.begin(); it != m_states.end(); ++it)
        applyBucketView(it.key(), it.value());
    Q_EMIT changed();
    if (!answered)
        return;
    for (auto it = m_states.begin(); it != m_states.end(); ++it)
        markBucketStale(it.key());
    if (m_states[m_currentBucket].loadedOnce)
        loadBucketPage(m_currentBucket, false);  // runs on; the rows stay while it loads
}

ApprovalBucket ApprovalCentreModel::initialBucketFor(std::optional<ApprovalBucket> requested, kestrin::ui::UserRole role)
{
    if (requested)
        return *requested;
    return role == kestrin::ui::UserRole::employee ? ApprovalBucket::initiated : ApprovalBucket::todo;
}

void ApprovalCentreModel::setApprovalFilter(ApprovalFilter filter)
{
    ApprovalBucketState &state = m_states[m_currentBucket];
    if (state.filter == filter)
        return;
    state.filter = filter;
    applyBucketView(m_currentBucket, state);
    Q_EMIT changed();
}

bool ApprovalCentreModel::isBucketFresh(ApprovalBucket bucket) const
{
    const auto &loadedAt = m_states[bucket].loadedAt;
    return loadedAt && loadedAt->secsTo(kestrin::ui::currentDateTime()) < kBucketFreshSeconds;
}

void ApprovalCentreModel::markBucketStale(ApprovalBucket bucket)
{
    m_states[bucket].loadedAt.reset();
    endJoiningReads(bucket);
}

void ApprovalCentreModel::endJoiningReads(std::optional<ApprovalBucket> bucket)
{
    for (auto it = m_firstPageReads.begin(); it != m_firstPageReads.end(); ++it) {
        if (!bucket || it.key() == *bucket)
            it->joinable = false;
    }
}

void ApprovalCentreModel::invalidateBucketsAfterAction(ApprovalActionType type)
{
    using B = ApprovalBucket;
    QList<B> stale;
    switch (type) {
    case ApprovalActionType::approve:
    case ApprovalActionType::reject:
    case ApprovalActionType::returnTo:
        stale = {B::todo, B::done, B::initiated};
        break;
    case ApprovalActionType::claim:
        stale = {B::todo};
        break;
    case ApprovalActionType::urge:
        stale = {B::initiated};
        break;
    case ApprovalActionType::revoke:
        stale = {B::todo, B::initiated};
        break;
    case ApprovalActionType::markRead:
        stale = {B::cc};
        break;
    }
    for (B bucket : stale)
        markBucketStale(bucket);
}

void ApprovalCentreModel::applyBucketView(ApprovalBucket bucket, ApprovalBucketState &state)
{
    state.visibleTasks.clear();
    for (const ApprovalTask &task : state.tasks) {
        if (!approvalFilterMatches(task, state.filter))
            continue;
        state.visibleTasks.append(task);
        if (const QString held = heldText(bucket, task); !held.isEmpty())
            state.visibleTasks.last().status = held;
    }
}

void ApprovalCentreModel::notifyIfCurrent(ApprovalBucket bucket)
{
    if (bucket == m_currentBucket)
        Q_EMIT changed();
}

QCoro::Task<> ApprovalCentreModel::loadBucketPage(ApprovalBucket bucket, bool showLoading, bool reset)
{
    const QPointer<ApprovalCentreModel> self(this);
    const ApprovalRepositoryPtr repository = m_repository;
    ApprovalBucketState &start = m_states[bucket];
    const int generation = ++start.generation;
    // What this load shows settles the changes whose answer was lost before it began.
    const quint64 begunAt = m_changes ? m_changes->readBegins() : 0;
    const bool neverLoaded = !start.loadedOnce;
    const QString keyword = start.keyword;
    start.loadingMore = false;
    start.errorText.reset();
    if (bucket == ApprovalBucket::todo)
        ++m_countWalk;  // a running count walk counts rows this load replaces: it stops
    if (reset) {
        start.tasks.clear();
        start.visibleTasks.clear();
        start.hasMore = false;
        start.total = 0;
        start.pageNumber = 0;
    }
    if (showLoading)
        start.loading = true;
    QPromise<void> ended;
    ended.start();
    m_firstPageReads.insert(bucket, FirstPageRead{generation, ended.future()});
    const auto endRead = qScopeGuard([&ended, self, bucket, generation] {
        if (self && self->m_firstPageReads.value(bucket).generation == generation)
            self->m_firstPageReads.remove(bucket);
        ended.finish();
    });
    notifyIfCurrent(bucket);

    std::optional<QString> failure;
    std::optional<ApprovalPage> page;
    try {
        page = co_await repository->fetchApprovalPage(bucket, keyword, 0);
    } catch (...) {
        failure = kestrin::backend::userErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    ApprovalBucketState &state = m_states[bucket];
    if (state.generation != generation)
        co_return;  // a newer load owns the bucket and its loading flag
    if (page) {
        state.counts = page->counts;
        state.tasks = page->tasks;
        state.total = page->total;
        state.hasMore = page->hasMore;
        state.pageNumber = page->pageNumber;
        state.loadedAt = kestrin::ui::currentDateTime();
        state.loadedGeneration = generation;
        state.shownAtClock = begunAt;
        state.loadedOnce = true;
        applyBucketView(bucket, state);
        if (bucket == ApprovalBucket::todo)
            refreshTodoCounts(generation, keyword, page->tasks);  // runs on, not awaited
    } else if (reset || neverLoaded) {
        state.errorText = failure;
    }
    state.loading = false;
    notifyIfCurrent(bucket);
}

QCoro::Task<> ApprovalCentreModel::refreshTodoCounts(int generation, QString keyword, QList<ApprovalTask> tasks)
{
    const QPointer<ApprovalCentreModel> self(this);
    const ApprovalRepositoryPtr repository = m_repository;
    const int walk = ++m_countWalk;
    const auto superseded = [self, walk] { return !self || self->m_countWalk != walk; };
    ApprovalCounts counts;
    try {
        counts = co_await repository->fetchTodoCounts(keyword, tasks, superseded);
    } catch (...) {
        co_return;  // the old counts stay
    }
    if (superseded())
        co_return;
    ApprovalBucketState &state = m_states[ApprovalBucket::todo];
    if (state.generation != generation || state.counts == counts)
        co_return;
    state.counts = counts;
    notifyIfCurrent(ApprovalBucket::todo);
}

QCoro::Task<> ApprovalCentreModel::refreshCurrentBucket()
{
    const ApprovalBucket bucket = m_currentBucket;
    ApprovalBucketState &state = m_states[bucket];
    const FirstPageRead running = m_firstPageReads.value(bucket);
    if (running.generation == 0 || running.generation != state.generation || !running.joinable) {
        co_await loadBucketPage(bucket, true);
        co_return;
    }
    if (!state.loading) {
        state.loading = true;  // the running read's end clears it
        notifyIfCurrent(bucket);
    }
    co_await running.ended;
}

QCoro::Task<> ApprovalCentreModel::loadMoreApprovalTasks()
{
    const QPointer<ApprovalCentreModel> self(this);
    const ApprovalRepositoryPtr repository = m_repository;
    const ApprovalBucket bucket = m_currentBucket;
    ApprovalBucketState &start = m_states[bucket];
    if (start.loading || start.loadingMore || !start.hasMore)
        co_return;
    const int generation = start.generation;
    const QString keyword = start.keyword;
    const int nextPage = start.pageNumber + 1;
    start.loadingMore = true;
    Q_EMIT changed();

    std::optional<ApprovalPage> page;
    std::optional<QString> failure;
    try {
        page = co_await repository->fetchApprovalPage(bucket, keyword, nextPage);
    } catch (...) {
        failure = kestrin::backend::userErrorText(std::current_exception());
    }
    if (!self)
        co_return;
    ApprovalBucketState &state = m_states[bucket];
    if (state.generation != generation)
        co_return;
    if (page) {
        state.pageNumber = page->pageNumber;
        state.hasMore = page->hasMore;
        state.total = page->total;
        state.tasks = appendNewTasks(state.tasks, page->tasks);
        applyBucketView(bucket, state);
    } else {
        state.errorText = failure;
    }
    state.loadingMore = false;
    notifyIfCurrent(bucket);
}

QCoro::Task<> ApprovalCentreModel::selectBucket(ApprovalBucket bucket, bool forceReload)
{
    if (bucket == m_currentBucket) {
        if (forceReload)
            co_await refreshCurrentBucket();
        co_return;
    }
    m_currentBucket = bucket;
    Q_EMIT changed();
    if (!forceReload && isBucketFresh(bucket))
        co_return;
    const ApprovalBucketState &state = m_states[bucket];
    if (forceReload || !state.loadedOnce)
        co_await loadBucketPage(bucket, !state.loadedOnce);
    else
        loadBucketPage(bucket, false);  // the old rows stay visible while it runs; not awaited
}

QCoro::Task<> ApprovalCentreModel::setKeyword(QString text)
{
    const QString keyword = text.trimmed();
    ApprovalBucketState &state = m_states[m_currentBucket];
    if (keyword == state.keyword)
        co_return;
    state.keyword = keyword;
    state.loadedAt.reset();
    co_await loadBucketPage(m_currentBucket, true, true);
}

QCoro::Task<> ApprovalCentreModel::runApprovalAction(ApprovalActionRequest request, QPointer<const QObject> owner)
{
    const QPointer<ApprovalCentreModel> self(this);
    const ApprovalRepositoryPtr repository = m_repository;
    const ApprovalBucket bucket = m_currentBucket;
    m_busy = true;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        co_await repository->performApprovalAction(request, owner);
        if (self) {
            invalidateBucketsAfterAction(request.type);
            co_await loadBucketPage(bucket, false);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_busy = false;
        Q_EMIT changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<ApprovalDetail> ApprovalCentreModel::loadApprovalDetail(qint64 instanceId)
{
    const ApprovalRepositoryPtr repository = m_repository;
    co_return co_await repository->fetchApprovalDetail(instanceId);
}

}  // namespace kestrin::approval
