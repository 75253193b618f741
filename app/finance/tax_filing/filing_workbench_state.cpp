/*
 * Loads one period's filing tasks, latest refresh job and access checks, and keeps the locks on
 * tasks already sent for declaration or payment. A load gathers its result in locals and writes it
 * to the members only if no newer load has started meanwhile. Two counters drive the locks:
 * m_loadSerial tells whether a load began after a send, m_moments whether a user's request came
 * after an outcome became unknown. A successful load passes both to releaseSentTasks, which frees
 * locks here and in the shared ChangeLedger. A load that finds a refresh job still running starts
 * a poller, which ends in another load once the job is done.
 */
#include "app/finance/tax_filing/filing_workbench_state.h"

#include "app/backend/app_errors.h"
#include "app/backend/change_ledger.h"
#include "app/backend/reply_stages.h"
#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"
#include "app/backend/user_error_text.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"

#include <QScopeGuard>

#include <algorithm>

namespace kestrin::finance::tax_filing {

using kestrin::backend::ChangeStatus;
using kestrin::backend::StateError;
using kestrin::backend::userErrorText;

QString sentTaskReloadFailedText(const QString &error)
{
    return QStringLiteral("事项状态未能刷新（") + error + QStringLiteral("），已提交的事项在刷新成功前不能再次申报或缴款");
}

QString initializationReadFailedText(const QString &error)
{
    return QStringLiteral("取数进度读取失败：") + error
           + QStringLiteral("。取数可能仍在进行，请稍后刷新查看该事项的数据状态，再决定是否重新取数");
}

namespace {

// These must match the start of the keys that filingTaskKey and filingTaskDataKey build: the
// ledger is searched by prefix and the rest of the key is taken as the task id, so
// "filing-task:42" gives "42". Neither prefix begins the other, so a search for one kind does not
// pick up the other.
const QString kTaskKeyPrefix = QStringLiteral("filing-task:");
const QString kTaskDataKeyPrefix = QStringLiteral("filing-task-data:");

// What one load read, kept together so that tasks, job and access of different loads are not
// mixed. latestJob is empty when the period has no job to show.
struct WorkbenchReads
{
    QList<FilingTask> tasks;
    std::optional<FilingRefreshJob> latestJob;
    FilingBusinessAccess access;
};

// The three reads of a load, sent together; waits for all of them (none is left running) and then
// rethrows the first failure.
QCoro::Task<WorkbenchReads> readWorkbench(FiscoraClientPtr client, QString subjectId, QString period)
{
    // QCoro tasks start when called, so all three requests are under way before the first
    // co_await; awaiting each call directly would run them one after another.
    auto tasks = fetchFilingTasks(client, subjectId, period);
    auto latestJob = fetchLatestRefreshJob(client, subjectId, period);
    auto access = fetchBusinessAccess(client, subjectId, period);
    WorkbenchReads reads;
    std::exception_ptr failure;
    // Must be called inside a catch block, where current_exception() is set. The failure kept is
    // the first in the order of awaiting (tasks, job, access), not the first in time.
    const auto note = [&failure] {
        if (!failure)
            failure = std::current_exception();
    };
    try {
        reads.tasks = co_await std::move(tasks);
    } catch (...) {
        note();
    }
    try {
        reads.latestJob = co_await std::move(latestJob);
    } catch (...) {
        note();
    }
    try {
        reads.access = co_await std::move(access);
    } catch (...) {
        note();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return reads;
}

}  // namespace

// Falls back to a private ledger when the store has none, so the rest of the class uses m_changes
// without a null check. Holds in the private ledger are not seen by other pages and go with this
// state.
FilingWorkbenchState::FilingWorkbenchState(const kestrin::backend::SessionStore &store, FilingWorkbenchPrompts &prompts,
                                           FiscoraConnectionSetup setup, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_changes(store.changes())
    , m_prompts(prompts)
    , m_setup(std::move(setup))
{
    // A change of another page (or of this one gone and opened again) holds or frees rows here.
    if (m_changes)
        connect(m_changes.get(), &kestrin::backend::ChangeLedger::changed, this, &FilingWorkbenchState::changed);
    else
        m_changes = std::make_shared<kestrin::backend::ChangeLedger>();
}

FilingWorkbenchState::~FilingWorkbenchState() = default;

void FilingWorkbenchState::start()
{
    // The period has to be set before the load, which copies m_period as it starts.
    m_period = previousMonthPeriod(kestrin::ui::currentDateTime().date());
    (void)loadFilingWorkbench();
}

QString FilingWorkbenchState::currentMonth()
{
    return kestrin::ui::formatFilingPeriod(kestrin::ui::currentDateTime().date());
}

// The user's moment is taken here, at the call, not when the data arrives: an outcome that becomes
// unknown while the load is running gets a later number and is not freed by it.
QCoro::Task<> FilingWorkbenchState::loadFilingWorkbench(bool silent, bool renewSession, LoadCause cause)
{
    return load(silent, renewSession, cause == LoadCause::user ? userRequestNow() : std::nullopt);
}

// Runs a load from session to published result. The client, session and reads stay in locals until
// the serial check, so a failed or overtaken load leaves the shown tasks as they were.
// renewSession ignores the cached session and opens a new one; the client is reused once a load
// has succeeded.
QCoro::Task<> FilingWorkbenchState::load(bool silent, bool renewSession, UserRequest request)
{
    const QPointer<FilingWorkbenchState> self(this);
    const quint64 serial = ++m_loadSerial;
    if (!silent) {
        m_loading = true;
        m_loadError.reset();
        Q_EMIT changed();
    }
    const QString period = m_period;
    // Taken before any request goes out and handed to each settle of this load, so the ledger is
    // told when the data was asked for rather than when it arrived.
    const quint64 readBegunAt = m_changes->readBegins();
    FiscoraClientPtr client = m_client;
    std::optional<FiscoraSession> session = renewSession ? std::nullopt : m_session;
    std::optional<WorkbenchReads> reads;
    std::exception_ptr failure;
    try {
        // A missing connection, token or organisation is thrown inside the try, so it reaches the
        // screen as m_loadError like a failed request.
        const kestrin::backend::ServerConnection &connection = m_store.connection();
        const QString orgId = m_store.user() ? m_store.user()->currentOrgId.trimmed() : QString();
        if (connection.baseUrl.trimmed().isEmpty() || connection.token.trimmed().isEmpty() || orgId.isEmpty())
            throw StateError(QString::fromUtf8(kNeedsOaSessionText));
        if (!client) {
            client = std::make_shared<FiscoraClient>(kestrin::backend::createSessionApiClient(m_store), orgId, m_setup.baseUrl);
            if (m_setup.timeouts)
                client->setTimeouts(*m_setup.timeouts);
        }
        if (!session)
            session = co_await openFiscoraSession(client);
        applyFiscoraSession(*client, *session);
        reads = co_await readWorkbench(client, session->subjectId, period);
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing of this object may be touched before this check, as the screen can close during a
    // co_await. An overtaken load drops its error as well as its data; the newer one reports.
    if (!self || serial != m_loadSerial)
        co_return;
    if (failure) {
        // Tasks, selection and job stay from the last good load. If May is shown and reading June
        // fails, the period goes back to May; before the first successful load there is no month
        // to go back to and the chosen one stays.
        m_loadError = userErrorText(failure);
        // A month that could not be read is not shown under the tasks of the month before.
        if (!m_shownPeriod.isEmpty() && m_period == period)
            m_period = m_shownPeriod;
    } else {
        QList<FilingTask> merged;
        merged.reserve(reads->tasks.size());
        for (const FilingTask &task : reads->tasks)
            merged.append(mergeTaskAccess(task, taskAccessFor(reads->access, task)));
        // Has to run before the selection is rebuilt: isSelectable asks isSent, which must already
        // know the locks this load has freed.
        releaseSentTasks(serial, request, merged, readBegunAt);
        m_changes->settle(filingPeriodKey(session->subjectId, period), readBegunAt);  // its latest job is shown
        // A ticked task stays ticked only if the new list still has it and it can still be
        // submitted.
        QSet<QString> kept;
        for (const FilingTask &task : merged) {
            if (m_selectedTaskIds.contains(task.id) && isSelectable(task))
                kept.insert(task.id);
        }
        m_shownPeriod = period;
        m_client = client;
        m_session = session;
        m_businessAccess = reads->access;
        m_tasks = std::move(merged);
        m_refreshJob = reads->latestJob;
        m_selectedTaskIds = std::move(kept);
        m_loadError.reset();
    }
    // Cleared by silent loads too: a silent load that overtakes a visible one makes it return
    // early, and the loading mark would otherwise stay on.
    m_loading = false;
    Q_EMIT changed();
    // Not awaited, so the load ends while the polling goes on. Repeated loads may call this for
    // the same job, since followRefreshJob keeps one follower per job.
    if (!failure && m_refreshJob && isRefreshJobProcessing(*m_refreshJob))
        (void)pollRefreshJob(m_refreshJob->jobId);
}

QCoro::Task<> FilingWorkbenchState::pollRefreshJob(QString jobId)
{
    return followRefreshJob(std::move(jobId), std::nullopt);
}

// Polls a job until it stops processing, then reloads silently so the tasks show its result. It
// gives up when the polls run out, a read fails, the month changes or the state is gone; the job
// last read stays shown, and a later load that finds it running starts a new follower.
QCoro::Task<> FilingWorkbenchState::followRefreshJob(QString jobId, UserRequest request)
{
    const QPointer<FilingWorkbenchState> self(this);
    const FiscoraClientPtr client = m_client;
    if (!client)
        co_return;
    // One follower per job: every load that sees the job still running would start another. A user
    // request for a job already followed goes to its follower.
    if (const auto followed = m_followedRefreshJobs.find(jobId); followed != m_followedRefreshJobs.end()) {
        // The running follower reads this value for its final load, which then counts as asked for
        // by the user at that moment. A call without a request leaves an earlier one in place.
        if (request)
            *followed = request;
        co_return;
    }
    m_followedRefreshJobs.insert(jobId, request);
    // Removes the mark on every way out, including the early returns; a mark left behind would
    // keep the job from being followed again. The guard may run after the state is gone, hence the
    // check.
    const auto unfollow = qScopeGuard([self, jobId] {
        if (self)
            self->m_followedRefreshJobs.remove(jobId);
    });
    const QString period = m_period;
    const FilingFollowUpSchedule schedule = m_setup.schedule;
    for (int poll = 0; poll < schedule.refreshPolls; ++poll) {
        // Waits before each read, the first included, because the caller has just seen the job's
        // status.
        if (!co_await kestrin::backend::detail::delayWhileAlive(this, schedule.refreshIntervalMs) || !self)
            co_return;
        FilingRefreshJob job;
        try {
            job = co_await fetchRefreshJob(client, jobId);
        } catch (...) {
            co_return;  // the last job read stays shown
        }
        // A job of a month no longer shown is not this page's business any more.
        if (!self || m_period != period)
            co_return;
        m_refreshJob = job;
        Q_EMIT changed();
        if (isRefreshJobProcessing(job))
            continue;
        // The job is still marked as followed during this load, so the load cannot start a second
        // follower for it. The message comes after the reload, when the tasks already show the
        // job's result.
        co_await load(true, false, m_followedRefreshJobs.value(jobId));
        if (self && (job.status == QLatin1String("FAILED") || job.status == QLatin1String("PARTIAL_SUCCESS")))
            m_prompts.showSnack(job.message);
        co_return;
    }
}

// Locks the tasks before the first co_await, so they cannot be sent again while the reload runs.
// The made-up key, such as "unanswered:1", stands in for the batch or payment number that did not
// arrive and keeps this send apart from others.
QCoro::Task<> FilingWorkbenchState::holdUnansweredSend(QList<FilingTask> tasks, QString text)
{
    const QPointer<FilingWorkbenchState> self(this);
    const QString key = QStringLiteral("unanswered:") + QString::number(++m_unansweredSends);
    for (const FilingTask &task : std::as_const(tasks))
        m_selectedTaskIds.remove(task.id);
    // Has to come before stopFollowUp, which marks the entries stored under this key, and before
    // the reload, whose serial must be higher than the one recorded here.
    rememberSentTasks(tasks, key);
    // No reload of the page's own can tell a send the platform is still carrying out from one it
    // never received: a load showing the tasks moved on frees them, else the user's next refresh.
    stopFollowUp(key);
    Q_EMIT changed();
    m_prompts.showSnack(text);
    co_await loadFilingWorkbench(true);
    if (self && m_loadError)
        addNotice(text + u'\n' + sentTaskReloadFailedText(*m_loadError));
}

// Joins this page's locks with those the ledger holds for other workbenches; a task in both
// appears once. A ledger entry can carry keys of several kinds, so each key is checked for the
// prefix before it is cut.
QSet<QString> FilingWorkbenchState::sentTaskIds() const
{
    QSet<QString> ids;
    for (auto it = m_sentTasks.cbegin(); it != m_sentTasks.cend(); ++it)
        ids.insert(it.key());
    for (const kestrin::backend::ChangeEntry &entry : m_changes->entriesWithPrefix(kTaskKeyPrefix))
        for (const QString &key : entry.keys)
            if (key.startsWith(kTaskKeyPrefix))
                ids.insert(key.mid(kTaskKeyPrefix.size()));
    return ids;
}

// The same union as sentTaskIds, narrowed on both sides to outcomes that are unknown; a task whose
// follow-up is still running is left out.
QSet<QString> FilingWorkbenchState::unknownOutcomeTaskIds() const
{
    QSet<QString> ids;
    for (auto it = m_sentTasks.cbegin(); it != m_sentTasks.cend(); ++it)
        if (it->unknownSince)
            ids.insert(it.key());
    for (const kestrin::backend::ChangeEntry &entry : m_changes->entriesWithPrefix(kTaskKeyPrefix))
        if (entry.status == ChangeStatus::outcomeUnknown)
            for (const QString &key : entry.keys)
                if (key.startsWith(kTaskKeyPrefix))
                    ids.insert(key.mid(kTaskKeyPrefix.size()));
    return ids;
}

// False until a load has succeeded, since the ledger key needs the session's subject.
bool FilingWorkbenchState::refreshOutcomeUnknown() const
{
    return m_session && m_changes->statusOf(filingPeriodKey(m_session->subjectId, m_period)) == ChangeStatus::outcomeUnknown;
}

bool FilingWorkbenchState::isSent(const QString &taskId) const
{
    return m_sentTasks.contains(taskId) || m_changes->isHeld(filingTaskKey(taskId));
}

bool FilingWorkbenchState::isSelectable(const FilingTask &task) const
{
    return canSubmitDeclaration(task) && !isSent(task.id);
}

// A text already shown is not added again, so repeated failures do not pile up.
void FilingWorkbenchState::addNotice(const QString &text)
{
    if (!m_notices.contains(text))
        m_notices.append(text);
    Q_EMIT changed();
}

void FilingWorkbenchState::dismissNotice(int index)
{
    if (index < 0 || index >= m_notices.size())
        return;
    m_notices.removeAt(index);
    Q_EMIT changed();
}

// Records the statuses from before the send, against which later loads are compared. An entry
// already stored for the task is replaced, along with its follow-up and marks.
void FilingWorkbenchState::rememberSentTasks(const QList<FilingTask> &tasks, const QString &followUp)
{
    for (const FilingTask &task : tasks)
        m_sentTasks.insert(task.id, SentTask{task.declareStatus, task.payStatus, followUp, m_loadSerial, std::nullopt});
}

// Keeps the first end seen. A load already running at this moment may have read the old state, so
// the current serial is stored and a higher one is needed to free the task.
void FilingWorkbenchState::endFollowUp(const QString &followUp)
{
    for (SentTask &sent : m_sentTasks) {
        if (sent.followUp == followUp && !sent.endedAtLoad)
            sent.endedAtLoad = m_loadSerial;
    }
}

// Skips tasks whose follow-up reached its end, and keeps an earlier moment, so a second call does
// not push the lock past a refresh the user has already asked for.
void FilingWorkbenchState::stopFollowUp(const QString &followUp)
{
    for (SentTask &sent : m_sentTasks) {
        if (sent.followUp == followUp && !sent.endedAtLoad && !sent.unknownSince)
            sent.unknownSince = ++m_moments;
    }
}

// Decides which locks a successful load frees: first this page's sent tasks, then unknown sends in
// the ledger, then the same two steps for held initialisations. A freed lock is also settled in
// the ledger; otherwise isSent would go on reporting the task as held.
void FilingWorkbenchState::releaseSentTasks(quint64 loadSerial, UserRequest request, const QList<FilingTask> &tasks,
                                            quint64 readBegunAt)
{
    const auto shownTask = [&tasks](const QString &id) {
        const auto shown = std::find_if(tasks.cbegin(), tasks.cend(), [&id](const FilingTask &t) { return t.id == id; });
        return shown != tasks.cend() ? &*shown : nullptr;
    };
    // The user's refresh frees a lock of unknown outcome only when it shows the task: a month that
    // does not list it says nothing about what the platform did with it.
    for (auto it = m_sentTasks.begin(); it != m_sentTasks.end();) {
        const SentTask &sent = *it;
        const FilingTask *shown = shownTask(it.key());
        bool release = false;
        // With an outcome unknown since moment 3, a request of moment 4 frees the task even if its
        // status is unchanged, while one of moment 2 does not. When this test fails, the next
        // branch can still free the task on a changed status.
        if (sent.unknownSince && request && *request > *sent.unknownSince && shown) {
            release = true;
        } else if (loadSerial > sent.sentAtLoad) {
            // For a task sent at serial 5 whose follow-up ended at serial 7, loads 6 and 7 free it
            // only by showing a changed status. Load 8 frees it in any case, even if the task is
            // not listed. Load 5 frees nothing here, as it started before the send.
            if (sent.endedAtLoad && loadSerial > *sent.endedAtLoad)
                release = true;
            else
                release = shown && (shown->declareStatus != sent.declareStatus || shown->payStatus != sent.payStatus);
        }
        if (release)
            m_changes->settle(filingTaskKey(it.key()), readBegunAt);
        it = release ? m_sentTasks.erase(it) : std::next(it);
    }
    // Lost sends of another workbench (one closed since, or open elsewhere): this page never saw
    // what they looked like before, so only the user's load that shows the task settles them.
    const auto settleUnknown = [&](const QString &prefix, const auto &heldHere) {
        if (!request)
            return;
        for (const kestrin::backend::ChangeEntry &entry : m_changes->entriesWithPrefix(prefix)) {
            if (entry.status != ChangeStatus::outcomeUnknown)
                continue;
            for (const QString &key : entry.keys) {
                const QString id = key.mid(prefix.size());
                // Tasks still locked by this page are skipped: the loop above has just decided
                // that this load does not free them.
                if (key.startsWith(prefix) && shownTask(id) && !heldHere.contains(id))
                    m_changes->settle(key, readBegunAt);
            }
        }
    };
    settleUnknown(kTaskKeyPrefix, m_sentTasks);
    for (auto it = m_heldInitializations.begin(); it != m_heldInitializations.end();) {
        const HeldInitialization &held = *it;
        const FilingTask *shown = shownTask(it.key());
        // The changed-data test needs a load started after the hold, because an older one may
        // carry earlier data. The user's request is compared by moment instead and frees the hold
        // even if the data looks the same.
        const bool changed = loadSerial > held.heldAtLoad && shown
                             && (shown->dataStatus != held.dataStatus || shown->declarationSnapshotAvailable != held.snapshotAvailable);
        const bool release = changed || (shown && request && *request > held.unknownSince);
        if (release)
            m_changes->settle(filingTaskDataKey(it.key()), readBegunAt);
        it = release ? m_heldInitializations.erase(it) : std::next(it);
    }
    settleUnknown(kTaskDataKeyPrefix, m_heldInitializations);
}

// Call it once the reload after a send has ended, as it reads that load's error. It stays silent
// if the reload worked or none of the given tasks is locked any more.
void FilingWorkbenchState::reportLockedAfterFailedReload(const QStringList &taskIds)
{
    if (!m_loadError)
        return;
    if (std::any_of(taskIds.cbegin(), taskIds.cend(), [this](const QString &id) { return isSent(id); }))
        addNotice(sentTaskReloadFailedText(*m_loadError));
}

void FilingWorkbenchState::toggleTaskSelection(const FilingTask &task, bool checked)
{
    // A task sent on this page cannot be ticked again before its new state is shown.
    if (checked && isSent(task.id))
        return;
    if (checked)
        m_selectedTaskIds.insert(task.id);
    else
        m_selectedTaskIds.remove(task.id);
    Q_EMIT changed();
}

// Rows that cannot be submitted are left alone in both directions. The signal goes out once, after
// the loop.
void FilingWorkbenchState::selectAllSubmittable(bool checked)
{
    for (const FilingTask &task : std::as_const(m_tasks)) {
        if (!isSelectable(task))
            continue;
        if (checked)
            m_selectedTaskIds.insert(task.id);
        else
            m_selectedTaskIds.remove(task.id);
    }
    Q_EMIT changed();
}

// The coroutines are started and not awaited; a QCoro task goes on running after its returned
// object is dropped.
void FilingWorkbenchState::runTaskAction(const FilingTask &task)
{
    switch (taskActionFor(task)) {
    case TaskAction::recordsPage:
        (void)openFilingRecordPage(task.id, task.taxType);
        break;
    case TaskAction::professionalEditor:
        openTaskEditor(task);
        break;
    case TaskAction::declarationOutcome:
        (void)showDeclarationOutcome(task);
        break;
    case TaskAction::declarationSnapshot:
        (void)showDeclarationSnapshot(task);
        break;
    case TaskAction::initialize:
        (void)initializeFilingTask(task);
        break;
    case TaskAction::none:
        break;
    }
}

// Opens the picker on the current period, or on today when the period text cannot be parsed. The
// load is started but not awaited, so this ends before the new month's tasks arrive.
QCoro::Task<> FilingWorkbenchState::chooseFilingPeriod()
{
    const QPointer<FilingWorkbenchState> self(this);
    QDate initial;
    try {
        initial = parseFilingPeriod(m_period);
    } catch (const kestrin::backend::ArgumentError &) {
        initial = kestrin::ui::currentDateTime().date();
    }
    const std::optional<QDate> chosen = co_await m_prompts.pickFilingPeriod(initial);
    if (!chosen || !self)
        co_return;
    const QString period = kestrin::ui::formatFilingPeriod(*chosen);
    // The same month again is a reload only while a lost refresh waits for one.
    if (period == m_period && !refreshOutcomeUnknown())
        co_return;
    // The selection is cleared at once because it holds ids from the month being left. If the load
    // then fails, the period goes back but the ticks do not. Passing LoadCause::user lets this
    // load free locks of unknown outcome.
    m_period = period;
    m_selectedTaskIds.clear();
    Q_EMIT changed();
    (void)loadFilingWorkbench(false, false, LoadCause::user);
}

QCoro::Task<> FilingWorkbenchState::openTaxAccountSettings()
{
    const QPointer<FilingWorkbenchState> self(this);
    // Before the first successful load there is no client or session to open the page with, so the
    // call does nothing.
    if (!m_client || !m_session)
        co_return;
    // The page gets its own copy of the session. After it closes, the reload opens a new session
    // instead of using the cached one, and runs silently so the tasks stay on screen.
    co_await m_prompts.openTaxAccountPage(TaxAccountPageInputs{m_client, *m_session, m_period, m_businessAccess});
    if (self)
        co_await loadFilingWorkbench(true, true);
}

}  // namespace kestrin::finance::tax_filing
