// The workbench's actions that change something on the platform or follow it: submission and its
// batch, payments, the period refresh, initialisation, declaration data and the platform's pages.
#include "app/finance/tax_filing/filing_workbench_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/app_errors.h"
#include "app/backend/change_ledger.h"
#include "app/backend/reply_stages.h"
#include "app/backend/user_error_text.h"

#include <QScopeGuard>

namespace kestrin::finance::tax_filing {

using kestrin::backend::StateError;
using kestrin::backend::userErrorText;
using kestrin::backend::detail::delayWhileAlive;

// Submits the ticked tasks as one batch. The checks run before the dialog and again after it,
// because m_submitting is set only once the user has confirmed and other actions can run while the
// dialog is open. On success the batch is followed by pollDeclarationBatch while the list reloads.
QCoro::Task<> FilingWorkbenchState::confirmAndSubmitDeclarations()
{
    // The object can be destroyed during a co_await, so self is tested after each suspension
    // before a member is touched again.
    const QPointer<FilingWorkbenchState> self(this);
    // Copies of the tasks are kept, so a reload of m_tasks behind the dialog cannot change what
    // the user was shown and confirmed.
    QList<FilingTask> selected;
    for (const FilingTask &task : std::as_const(m_tasks)) {
        if (m_selectedTaskIds.contains(task.id) && !isSent(task.id))
            selected.append(task);
    }
    if (!m_client || selected.isEmpty() || m_submitting)
        co_return;
    DeclarationConfirmationTexts texts;
    try {
        // The sum is worked out before the dialog opens, so an overflow stops the submission with
        // nothing sent.
        texts = declarationConfirmationTexts(selected);
    } catch (const kestrin::ui::MoneyOverflow &) {
        m_prompts.showSnack(QStringLiteral("应缴金额超出可计算范围，请核对申报数据"));
        co_return;
    }
    const std::optional<DeclarationConfirmation> confirmation = co_await m_prompts.confirmDeclaration(texts);
    if (!confirmation || !self)
        co_return;
    if (m_submitting) {
        m_prompts.showSnack(QStringLiteral("另一项申报正在提交，本次未申报，请在其完成后再操作"));
        co_return;
    }
    // A task sent by another submission while the dialog was open goes once only.
    if (std::any_of(selected.cbegin(), selected.cend(), [this](const FilingTask &task) { return isSent(task.id); })) {
        m_prompts.showSnack(QStringLiteral("所选事项已在别处提交，本次未重复申报，请点击“刷新”核对"));
        co_return;
    }
    // No co_await lies between the checks above and this line, so a second submission on the same
    // thread cannot slip in between them.
    m_submitting = true;
    Q_EMIT changed();
    QStringList ids;
    for (const FilingTask &task : selected)
        ids.append(task.id);
    // The exception is carried out of the handler because C++ forbids co_await inside a catch
    // block, and the lost-answer path below has to await.
    std::exception_ptr failure;
    try {
        const FilingBatch batch = co_await submitDirectDeclare(m_client, ids, confirmation->declarationDataConfirmed, this);
        if (!self)
            co_return;
        m_selectedTaskIds.clear();
        // The tasks are recorded under the batch number, the same key that pollDeclarationBatch
        // later hands to endFollowUp or stopFollowUp.
        rememberSentTasks(selected, batch.batchNo);
        m_lastBatchNo = batch.batchNo;
        m_lastBatchStatus = batch.status;
        Q_EMIT changed();
        m_prompts.showSnack(QStringLiteral("已提交后台处理，可在申报记录查看进度"));
        (void)pollDeclarationBatch(batch.batchNo);
        // The poll started above is not awaited and runs on beside this reload, so m_submitting is
        // not held for the whole life of the batch.
        co_await loadFilingWorkbench(true);
        if (self)
            reportLockedAfterFailedReload(ids);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A lost answer does not prove that nothing was sent: the batch may exist on the platform. The
    // tasks are therefore held instead of being offered again, while an ordinary failure just
    // shows its text.
    if (failure && kestrin::backend::isAnswerLost(failure)) {
        co_await holdUnansweredSend(selected, QString::fromUtf8(kDeclarationAnswerLostText));
        if (!self)
            co_return;
    } else if (failure) {
        m_prompts.showSnack(userErrorText(failure));
    }
    m_submitting = false;
    Q_EMIT changed();
}

// Waits first and reads afterwards, at most batchPolls times; with 3 polls at 2000 ms the reads
// start after roughly 2, 4 and 6 seconds plus the time of earlier reads. A final status ends the
// follow-up and reloads the list. The batch number is taken by value because the coroutine
// outlives the caller's reference.
QCoro::Task<> FilingWorkbenchState::pollDeclarationBatch(QString batchNo)
{
    const QPointer<FilingWorkbenchState> self(this);
    if (!m_client || !m_session)
        co_return;
    // Client, subject and schedule are copied once, so the whole follow-up uses the same ones even
    // if m_session is replaced, as openEmbeddedFilingPage does.
    const FiscoraClientPtr client = m_client;
    const QString subjectId = m_session->subjectId;
    const FilingFollowUpSchedule schedule = m_setup.schedule;
    for (int poll = 0; poll < schedule.batchPolls; ++poll) {
        if (!co_await delayWhileAlive(this, schedule.batchIntervalMs) || !self)
            co_return;
        QList<FilingRecord> records;
        bool read = true;
        try {
            records = co_await fetchFilingRecords(client, subjectId, currentMonth());
        } catch (...) {
            read = false;  // a failed read is tried again at the next poll
        }
        if (!self)
            co_return;
        if (!read)
            continue;
        const auto record = std::find_if(records.cbegin(), records.cend(),
                                         [&batchNo](const FilingRecord &r) { return r.batchNo == batchNo; });
        // The batch may not be listed yet, so a missing record means another poll and not a
        // failure.
        if (record == records.cend())
            continue;
        const QString status = record->status;
        // A later submission's banner is not rewritten by this batch.
        if (m_lastBatchNo == batchNo) {
            m_lastBatchStatus = status;
            Q_EMIT changed();
        }
        if (!isFinalRecordStatus(status))
            continue;
        endFollowUp(batchNo);
        co_await loadFilingWorkbench(true);
        if (self && status == QLatin1String("waiting_user"))
            m_prompts.showSnack(QStringLiteral("税局返回了需要确认的提示，请点击“处理税局提示”后继续申报"));
        co_return;
    }
    // Followed no further: the user's next refresh frees the batch's tasks.
    stopFollowUp(batchNo);
}

QCoro::Task<> FilingWorkbenchState::showFilingRecordsDialog()
{
    const QPointer<FilingWorkbenchState> self(this);
    if (!m_client || !m_session)
        co_return;
    // The read is passed on without being awaited here, so its result and its failure are left to
    // the prompt.
    const std::optional<FilingRecordItem> item
        = co_await m_prompts.showFilingRecords(fetchFilingRecords(m_client, m_session->subjectId, currentMonth()));
    if (item && self)
        co_await openFilingRecordPage(item->taskId, item->taxType);
}

QCoro::Task<> FilingWorkbenchState::openFilingRecordPage(QString taskId, QString title)
{
    if (!m_client || taskId.trimmed().isEmpty())
        co_return;
    EmbeddedFilingPage page;
    try {
        // An ArgumentError is shown and ends the call before page state is touched. The handler
        // may co_return, though it could not co_await.
        page = recordsPageFor(currentMonth(), taskId, title);
    } catch (const kestrin::backend::ArgumentError &error) {
        m_prompts.showSnack(userErrorText(error));
        co_return;
    }
    co_await openEmbeddedFilingPage(std::move(page));
}

// Pays one task. The guard is per task id, so payments of different tasks may run side by side,
// unlike declarations, which share one flag. The user confirms the remainder from amountDue: 500
// payable with 200 paid asks for 300.
QCoro::Task<> FilingWorkbenchState::startTaxPayment(FilingTask task)
{
    const QPointer<FilingWorkbenchState> self(this);
    if (!m_client || m_payingTaskIds.contains(task.id) || isSent(task.id))
        co_return;
    if (!task.paymentActionAvailable) {
        m_prompts.showSnack(task.paymentActionMessage.isEmpty() ? QStringLiteral("当前事项暂不支持缴款")
                                                                : task.paymentActionMessage);
        co_return;
    }
    const std::optional<PaymentConfirmation> confirmation = co_await m_prompts.confirmPayment(task, amountDue(task));
    // The dialog may have stayed open while the same task's payment was started elsewhere.
    if (!confirmation || !self || !m_client)
        co_return;
    if (m_payingTaskIds.contains(task.id) || isSent(task.id)) {
        m_prompts.showSnack(QStringLiteral("该事项的缴款已在别处发起，本次未重复发起，请点击“刷新”核对"));
        co_return;
    }
    // Marked after the dialog and right after the second check, with no suspension between, so two
    // dialogs open for one task cannot both send a payment.
    m_payingTaskIds.insert(task.id);
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        const PaymentStart start = co_await postPaymentStart(m_client, task.id, confirmation->agreementNo, this);
        if (!self)
            co_return;
        rememberSentTasks({task}, start.paymentBatchNo);
        // Set before the poll starts, since pollPaymentProgress updates the banner only while this
        // number equals its own.
        m_latestPaymentBatchNo = start.paymentBatchNo;
        m_paymentProgress = PaymentProgress::fromStart(start);
        Q_EMIT changed();
        m_prompts.showSnack(start.message.isEmpty() ? QStringLiteral("缴款任务已提交") : start.message);
        (void)pollPaymentProgress(start.paymentBatchNo);
        co_await loadFilingWorkbench(true);
        if (self)
            reportLockedAfterFailedReload({task.id});
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A payment without an answer may still have been taken, so the task is held. Its id stays in
    // m_payingTaskIds until that hold has finished, leaving no gap for a second press.
    if (failure && kestrin::backend::isAnswerLost(failure)) {
        co_await holdUnansweredSend({task}, QString::fromUtf8(kPaymentAnswerLostText));
        if (!self)
            co_return;
    } else if (failure) {
        m_prompts.showSnack(userErrorText(failure));
    }
    m_payingTaskIds.remove(task.id);
    Q_EMIT changed();
}

QCoro::Task<> FilingWorkbenchState::pollPaymentProgress(QString paymentBatchNo)
{
    const QPointer<FilingWorkbenchState> self(this);
    const FiscoraClientPtr client = m_client;
    if (!client)
        co_return;
    const FilingFollowUpSchedule schedule = m_setup.schedule;
    // Counting starts at 1 so that the last round can be recognised by poll == paymentPolls.
    for (int poll = 1; poll <= schedule.paymentPolls; ++poll) {
        if (!co_await delayWhileAlive(this, schedule.paymentIntervalMs) || !self)
            co_return;
        PaymentProgress progress;
        bool read = true;
        try {
            progress = co_await fetchPaymentProgress(client, paymentBatchNo);
        } catch (...) {
            read = false;  // a failed read is tried again at the next poll
        }
        if (!self)
            co_return;
        if (!read) {
            // Earlier failed reads stay silent. With 3 polls, failures in rounds 1 and 2 show
            // nothing, while one in round 3 shows the notice, and the continue then leaves the
            // loop for stopFollowUp.
            if (poll == schedule.paymentPolls)
                m_prompts.showSnack(QString::fromUtf8(kPaymentNotSyncedText));
            continue;
        }
        // A later payment's banner is not rewritten by this one.
        if (m_latestPaymentBatchNo == paymentBatchNo) {
            m_paymentProgress = progress;
            Q_EMIT changed();
        }
        if (isPaymentInProgress(progress.status))
            continue;
        // Reached once the status is none of the four running ones. The follow-up is closed before
        // the reload, and the result is announced after it, so the list is updated by the time the
        // message appears.
        endFollowUp(paymentBatchNo);
        co_await loadFilingWorkbench(true);
        if (self)
            m_prompts.showSnack(progress.message.isEmpty() ? paymentStatusLabel(progress) : progress.message);
        co_return;
    }
    // Followed no further: the user's next refresh frees the task.
    stopFollowUp(paymentBatchNo);
}

// Asks the platform to refresh the shown period and follows the job. m_refreshing stays set
// through the request and the follow-up, so a second press in that time does nothing.
QCoro::Task<> FilingWorkbenchState::refreshFilingPeriod()
{
    const QPointer<FilingWorkbenchState> self(this);
    if (!m_client || !m_session || m_refreshing)
        co_return;
    if (refreshOutcomeUnknown()) {
        m_prompts.showSnack(kestrin::backend::kAnswerLostNotice);
        co_return;
    }
    m_refreshing = true;
    m_loadError.reset();
    Q_EMIT changed();
    // The user can switch periods while the request is under way. The copy is compared with
    // m_period afterwards, and a job for a period no longer shown is neither displayed nor
    // followed here.
    const QString period = m_period;
    // The reload at the job's end shows what the user asked to see.
    const UserRequest request = userRequestNow();
    std::exception_ptr failure;
    try {
        const FilingRefreshJob job = co_await requestPeriodRefresh(m_client, m_session->subjectId, period, this);
        if (!self)
            co_return;
        if (m_period == period) {
            m_refreshJob = job;
            Q_EMIT changed();
            co_await followRefreshJob(job.jobId, request);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared on success and failure alike, and before the reload of the lost-answer path.
    m_refreshing = false;
    if (failure && kestrin::backend::isAnswerLost(failure)) {
        // The platform may have started the job: the ledger holds the month until a load begun after
        // this shows its latest job.
        Q_EMIT changed();
        m_prompts.showSnack(kestrin::backend::kAnswerLostNotice);
        co_await load(true, false, std::nullopt);
        co_return;
    }
    if (failure)
        m_loadError = userErrorText(failure);
    Q_EMIT changed();
}

// Starts the platform's data job for one task, polls it, reloads the list and opens the snapshot.
// The part up to the end of the polling uses local copies because it goes on after the workbench
// is gone; what follows needs a live object.
QCoro::Task<> FilingWorkbenchState::initializeFilingTask(FilingTask task)
{
    const QPointer<FilingWorkbenchState> self(this);
    const FiscoraClientPtr client = m_client;
    // A second press while the task's data is being fetched starts nothing: each start would end
    // in its own snapshot dialog.
    if (!client || m_initializingTaskIds.contains(task.id))
        co_return;
    // A hold left by an earlier run whose result is still open blocks a new start and repeats its
    // text.
    if (const auto held = m_heldInitializations.constFind(task.id); held != m_heldInitializations.cend()) {
        m_prompts.showSnack(held->text);
        co_return;
    }
    if (m_changes->isHeld(filingTaskDataKey(task.id))) {  // started on a workbench since closed
        m_prompts.showSnack(QString::fromUtf8(kInitializationUnknownText));
        co_return;
    }
    m_initializingTaskIds.insert(task.id);
    // Removes the id on each way out, including the early returns. It captures self and a copy of
    // the id, since the workbench may be gone when it runs.
    const auto done = qScopeGuard([self, id = task.id] {
        if (self)
            self->m_initializingTaskIds.remove(id);
    });
    const FilingFollowUpSchedule schedule = m_setup.schedule;
    // The task's data is about to change, so it leaves the selection and is not submitted along
    // with the others.
    m_selectedTaskIds.remove(task.id);
    Q_EMIT changed();
    m_prompts.showSnack(task.taxType + QStringLiteral("正在取数，离开页面也会继续执行"));
    FilingRefreshJob job;
    // Separates two kinds of failure: before it is set the job may never have begun, afterwards
    // the platform has accepted it.
    bool started = false;
    std::exception_ptr failure;
    try {
        job = co_await startTaskInitialization(client, task.id, this);
        started = true;
        // Kept apart because job is overwritten by each poll's reply.
        const QString jobId = job.jobId;
        // Followed to its end even when the page is left: the platform's job does not stop with it.
        for (int poll = 0; job.status == QLatin1String("PROCESSING") && poll < schedule.initializationPolls; ++poll) {
            // Uses delayFor, not delayWhileAlive as the other polls do, because the wait must go
            // on without the workbench.
            co_await kestrin::backend::detail::delayFor(schedule.initializationIntervalMs);
            job = co_await fetchInitializationJob(client, jobId);
        }
        if (!self)
            co_return;
        co_await loadFilingWorkbench(true);
        if (!self)
            co_return;
        if (job.status == QLatin1String("PROCESSING")) {
            holdInitialization(task, QString::fromUtf8(kInitializationStillRunningText));  // followed no further
            co_return;
        }
        if (job.status == QLatin1String("FAILED")) {
            m_prompts.showSnack(job.message);
            co_return;
        }
        // The task passed in dates from before the job, so the reloaded list is searched for its
        // current state. Without a snapshot there is nothing to open and the job's message is
        // shown instead.
        const auto reloaded = std::find_if(m_tasks.cbegin(), m_tasks.cend(),
                                           [&task](const FilingTask &t) { return t.id == task.id; });
        if (reloaded == m_tasks.cend() || !reloaded->declarationSnapshotAvailable) {
            m_prompts.showSnack(job.message);
            co_return;
        }
        co_await showDeclarationSnapshot(*reloaded);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    // Three outcomes: a lost answer to the start holds the task as unknown, a failure after the
    // start holds it with the reason, and a refused start holds nothing, so the user may try again
    // at once.
    if (!started && kestrin::backend::isAnswerLost(failure))
        holdInitialization(task, QString::fromUtf8(kInitializationUnknownText));
    else if (started)
        holdInitialization(task, initializationReadFailedText(userErrorText(failure)));
    else
        m_prompts.showSnack(userErrorText(failure));
}

// The data status and snapshot flag come from the caller's copy of the task, taken before the job
// ran. They are stored with the current load serial and a newly advanced moment, so the hold can
// be placed in time against later loads.
void FilingWorkbenchState::holdInitialization(const FilingTask &task, const QString &text)
{
    m_heldInitializations.insert(task.id, HeldInitialization{task.dataStatus, task.declarationSnapshotAvailable,
                                                             m_loadSerial, ++m_moments, text});
    m_prompts.showSnack(text);
    Q_EMIT changed();
}

// Returns true when the snapshot was shown or is already being read or shown, and false when it
// could not be. showDeclarationOutcome relies on this to choose whether to fall back to its own
// dialog.
QCoro::Task<bool> FilingWorkbenchState::showDeclarationSnapshot(FilingTask task)
{
    const QPointer<FilingWorkbenchState> self(this);
    if (!m_client)
        co_return false;
    // One snapshot per task at a time: a press while it is read or shown adds nothing.
    if (m_snapshotTaskIds.contains(task.id))
        co_return true;
    m_snapshotTaskIds.insert(task.id);
    // The mark covers the read and the open dialog, and is also removed when the read throws.
    const auto done = qScopeGuard([self, id = task.id] {
        if (self)
            self->m_snapshotTaskIds.remove(id);
    });
    std::exception_ptr failure;
    try {
        const DeclarationSnapshot snapshot = co_await fetchDeclarationSnapshot(m_client, task.id);
        if (!self)
            co_return false;
        co_await m_prompts.showDeclarationSnapshot(task, snapshot);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        m_prompts.showSnack(userErrorText(failure));
    co_return false;
}

QCoro::Task<> FilingWorkbenchState::showDeclarationOutcome(FilingTask task)
{
    const QPointer<FilingWorkbenchState> self(this);
    if (task.declareStatus == QLatin1String("success") && task.declarationSnapshotAvailable) {
        // A failed read has already shown its error, and the outcome dialog then follows as the
        // fallback. False also comes back when the workbench is gone, hence the check after it.
        if (co_await showDeclarationSnapshot(task))
            co_return;
    }
    if (!self)
        co_return;
    const bool wantsRecords = co_await m_prompts.showDeclarationOutcome(task);
    if (wantsRecords && self)
        co_await showFilingRecordsDialog();
}

// Pages are compared by key, not by object; with no page open the answer is false.
bool FilingWorkbenchState::isCurrentPage(const EmbeddedFilingPage &page) const
{
    return m_openPage && pageKey(*m_openPage) == pageKey(page);
}

// Shows the page as opening at once, then fetches a session for its route. A second call during
// that time is ignored, and closeEmbeddedFilingPage clears m_openingPage, which both discards the
// late result and allows another page to open.
QCoro::Task<> FilingWorkbenchState::openEmbeddedFilingPage(EmbeddedFilingPage page)
{
    const QPointer<FilingWorkbenchState> self(this);
    if (m_openingPage || !m_client)
        co_return;
    const FiscoraClientPtr client = m_client;
    m_openPage = page;
    m_pageSession.reset();
    m_openingPage = true;
    m_pageError.reset();
    Q_EMIT changed();
    std::optional<FiscoraSession> session;
    std::exception_ptr failure;
    try {
        session = co_await openFiscoraSession(client, page.route);
        // The page is entered by POST with a ticket, so another method, a blank address or a blank
        // ticket is turned into an error. It is thrown inside the try and so ends in m_pageError
        // like a failed request.
        if (session->webEntryMethod.toUpper() != QLatin1String("POST") || session->webEntryUrl.trimmed().isEmpty()
            || session->webEntryTicket.trimmed().isEmpty())
            throw StateError(QStringLiteral("Fiscora 未返回有效的安全页面入口"));
        applyFiscoraSession(*client, *session);
    } catch (...) {
        failure = std::current_exception();
    }
    // A page closed or replaced meanwhile gets no late result.
    if (!self || !m_openingPage || !isCurrentPage(page))
        co_return;
    if (failure) {
        m_pageError = userErrorText(failure);
    } else {
        // The new session also becomes the workbench's own, so later reads that take the subject
        // from m_session use it.
        m_session = session;
        m_pageSession = session;
        m_pageError.reset();
    }
    m_openingPage = false;
    Q_EMIT changed();
}

// The list is reloaded because work done on the page may have changed the tasks. The reload is not
// awaited, so the page disappears at once.
void FilingWorkbenchState::closeEmbeddedFilingPage()
{
    m_openPage.reset();
    m_pageSession.reset();
    m_pageError.reset();
    m_openingPage = false;
    Q_EMIT changed();
    (void)loadFilingWorkbench(true);
}

// Uses the period shown in the workbench, whereas openFilingRecordPage uses the current month.
void FilingWorkbenchState::openTaskEditor(const FilingTask &task)
{
    (void)openEmbeddedFilingPage(editorPageFor(m_period, task));
}

}  // namespace kestrin::finance::tax_filing
