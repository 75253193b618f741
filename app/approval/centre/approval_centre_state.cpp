/*
 * Turns taps, searches, notices and app activation into model loads and actions, and puts what
 * comes back into the selection fields, the compact detail or a result notice. The wide layout
 * shows an item through the selected task and detail, the compact one through a pair with its own
 * signal. Coroutines that touch the page after a wait hold guarded pointers, since the state or
 * its model can be deleted meanwhile; a generation number also drops detail answers that a newer
 * selection has overtaken. The session's change ledger joins actions to lists: a row whose answer
 * was lost stays held until a later list load settles it.
 */
#include "app/approval/centre/approval_centre_state.h"

#include "app/approval/approval_change_keys.h"
#include "app/approval/start/lost_start_check.h"
#include "app/approval/views/approval_action_dialog.h"
#include "app/approval/views/approval_action_sheet.h"
#include "app/approval/views/approval_result_notice.h"
#include "app/backend/answer_lost.h"
#include "app/backend/api_url.h"
#include "app/backend/change_ledger.h"
#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"
#include "app/backend/user_error_text.h"
#include "app/ui/controls/dialog_end.h"
#include "app/ui/controls/sheet_panel.h"

#include <QCoroTimer>
#include <QGuiApplication>

#include <chrono>
#include <utility>

namespace kestrin::approval {

using kestrin::backend::userErrorText;

namespace {

const QString kDetailLoadFailedTitle = QStringLiteral("审批详情加载失败");
const QString kActionFailedTitle = QStringLiteral("审批处理失败");
const QString kActionUnknownTitle = QStringLiteral("审批结果未知");
const QString kActionHeldTitle = QStringLiteral("审批处理中");

// Lets the views of the current frame settle before a detail opens.
QCoro::Task<> afterCurrentFrame()
{
    // A zero timeout still suspends: the coroutine resumes from the event loop and not inline, so
    // the code that is running and events already queued get their turn first.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

}  // namespace

ApprovalCentreState::ApprovalCentreState(const kestrin::backend::SessionStore &sessionStore, ApprovalCentreInputs inputs,
                                         QWidget *host, bool productionBuild, QObject *parent)
    : QObject(parent)
    , m_sessionStore(sessionStore)
    , m_inputs(std::move(inputs))
    , m_host(host)
    , m_productionBuild(productionBuild)
{
    m_searchDebounce.setSingleShot(true);
    m_searchDebounce.setInterval(kApprovalSearchDebounceMs);
    // The model is looked up when the timer fires, not captured here, so a search typed around a
    // rebuild can't reach a deleted model.
    connect(&m_searchDebounce, &QTimer::timeout, this, [this] { m_model->setKeyword(m_searchText); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ApprovalCentreState::onApplicationStateChanged);
    createModel();
    reloadApprovalCentre();  // runs on; the page shows the loading state meanwhile
}

ApprovalCentreState::ApprovalCentreState(const kestrin::backend::SessionStore &sessionStore, ApprovalCentreInputs inputs,
                                         QWidget *host, QObject *parent)
    : ApprovalCentreState(sessionStore, std::move(inputs), host, kestrin::backend::isProductionBuild(), parent)
{
}

ApprovalCentreState::~ApprovalCentreState()
{
    m_searchDebounce.stop();
}

// Needs m_inputs already set, since the first bucket comes from the requested one and the role.
// The state owns the model as its parent, and the model is the context of the ledger connection,
// so deleting it also ends that connection and a rebuild does not leave two of them emitting.
void ApprovalCentreState::createModel()
{
    const ApprovalBucket bucket = ApprovalCentreModel::initialBucketFor(m_inputs.initialBucket, m_inputs.role);
    m_model = new ApprovalCentreModel(chooseApprovalRepository(m_sessionStore, m_productionBuild), bucket,
                                      m_sessionStore.changes(), this);
    connect(m_model, &ApprovalCentreModel::changed, this, &ApprovalCentreState::settleShownOutcomes);
    // A held item's detail offers no action: an entry that begins or ends redraws it.
    connect(m_sessionStore.changes().get(), &kestrin::backend::ChangeLedger::changed, m_model,
            [this] { Q_EMIT changed(); });
}

// Runs on every change of the model and goes through the three buckets, not just the current one,
// because an action in one list can be settled by what another list shows. A bucket whose clock is
// 0 is passed over.
void ApprovalCentreState::settleShownOutcomes()
{
    const std::shared_ptr<kestrin::backend::ChangeLedger> &ledger = m_model->changes();
    if (!ledger)
        return;
    for (ApprovalBucket bucket : {ApprovalBucket::todo, ApprovalBucket::initiated, ApprovalBucket::cc}) {
        const ApprovalBucketState &state = m_model->bucketState(bucket);
        const quint64 shownAt = state.shownAtClock;
        if (shownAt == 0)
            continue;
        // A row shows its item's state. An item no row shows has left the list only when one
        // unsearched page held all of it; one page of more, or a search, says nothing of it.
        const bool wholeList = state.keyword.isEmpty() && state.pageNumber == 0 && !state.hasMore && state.tasks.size() <= state.total;
        // With 20 rows shown and more to come, a held key of an item on the second page is not in
        // this set and stays held. With 3 rows of a total of 3, no keyword and no further page, a
        // key missing from the set is settled too, since its item has left the list.
        QSet<QString> listed;
        for (const ApprovalTask &task : state.tasks)
            listed.insert(approvalRowChangeKey(bucket, task));
        // An entry can carry several keys. The prefix test lets this bucket settle just the keys
        // its own list speaks for; the other keys of the same entry wait for a bucket that shows
        // them.
        for (const QString &prefix : approvalKeyPrefixesShownBy(bucket))
            for (const kestrin::backend::ChangeEntry &entry : ledger->entriesWithPrefix(prefix))
                for (const QString &key : entry.keys)
                    if (key.startsWith(prefix) && (wholeList || listed.contains(key)))
                        ledger->settle(key, shownAt);
    }
    const quint64 initiatedAt = m_model->bucketState(ApprovalBucket::initiated).shownAtClock;
    // The model reports many changes for one load, so the load's clock value is remembered and
    // starts one check at most. It is stored before the check begins, so that a change reported
    // while the check starts does not start a second.
    if (initiatedAt != 0 && initiatedAt != m_startsCheckedAt && !ledger->entriesWithPrefix(approvalStartKeyPrefix()).isEmpty()) {
        m_startsCheckedAt = initiatedAt;
        checkStartsAfterInitiatedLoad();  // runs on
    }
}

QCoro::Task<> ApprovalCentreState::checkStartsAfterInitiatedLoad()
{
    // The client holds the space's ledger; the read outlives the centre if it must.
    if (const kestrin::backend::ApiClientPtr client = kestrin::backend::createSessionApiClient(m_sessionStore))
        co_await checkLostStarts(client, false);
}

// Both the held check and the rules go by the current bucket, not by anything stored in the task,
// so the same task can offer other actions after a bucket switch. The held check comes first and
// overrides the rules.
QList<ApprovalActionType> ApprovalCentreState::offeredActions(const ApprovalTask &task,
                                                               const std::optional<ApprovalDetail> &detail) const
{
    if (!heldText(m_model->currentBucket(), task).isEmpty())
        return {};
    return offeredApprovalActions(m_model->currentBucket(), task, detail);
}

void ApprovalCentreState::applyInputs(const ApprovalCentreInputs &inputs)
{
    // The order matters: createModel reads the new inputs, and the old model must be gone before
    // its pointer is replaced. Stopping the timer keeps a keyword typed for the old space out of
    // the new model, and clearing the handled flag lets the item named by the new inputs open
    // after the reload.
    m_inputs = inputs;
    delete m_model;  // its running loads see it gone and change nothing
    createModel();
    m_searchDebounce.stop();
    m_searchText.clear();
    m_scrollOffsets.clear();
    m_initialTargetHandled = false;
    m_waitingItem.reset();  // asked for in the old space
    resetApprovalSelection();
    m_compactDetail.reset();
    Q_EMIT changed();
    reloadApprovalCentre();
}

void ApprovalCentreState::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    // Starting a running timer restarts it. Changes at 0, 200 and 350 ms therefore give one
    // search, at 650 ms, with the last text.
    m_searchDebounce.start();
}

void ApprovalCentreState::onApprovalListScrolled(double offset, double maxExtent)
{
    m_scrollOffsets[m_model->currentBucket()] = offset;
    // With a maximum extent of 1000 the next page is asked for from offset 780 on. A list too
    // short to scroll has an extent of 0, which puts the threshold at -220, so it asks at offset 0
    // already.
    if (offset >= maxExtent - kApprovalLoadMoreDistance)
        m_model->loadMoreApprovalTasks();  // does nothing while loading or without more pages
}

void ApprovalCentreState::onApprovalListSettled(double offset, double maxExtent)
{
    // The error is looked at on this path alone; a scroll by the user goes straight to
    // onApprovalListScrolled and can ask again after a failed load.
    if (!m_model->currentBucketState().errorText)
        onApprovalListScrolled(offset, maxExtent);
}

void ApprovalCentreState::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive)
        m_model->refreshCurrentBucket();
}

QCoro::Task<> ApprovalCentreState::reloadApprovalCentre()
{
    const QPointer<ApprovalCentreState> self(this);
    // The list is loaded first so that the requested item can be looked for among its rows. Later
    // calls for the same inputs just refresh, because the request is handled once.
    co_await m_model->refreshCurrentBucket();
    if (!self)
        co_return;
    co_await openRequestedApprovalItem();
}

QCoro::Task<> ApprovalCentreState::switchApprovalBucket(ApprovalBucket bucket, bool forceReload, bool restoreScroll)
{
    const QPointer<ApprovalCentreState> self(this);
    const QPointer<ApprovalCentreModel> model(m_model);
    // A keyword still waiting in the timer was typed for the bucket being left; if it fired after
    // the switch it would search the new one. The field then takes the keyword the new bucket was
    // last loaded with.
    m_searchDebounce.stop();
    if (!restoreScroll)
        m_scrollOffsets[bucket] = 0.0;
    // Read before the load, so offsets the list reports while its rows are being replaced do not
    // change the position restored at the end.
    const double offset = scrollOffset(bucket);
    // The task starts running at the call and is awaited further down. In between, the page
    // already shows the new bucket's keyword and position; both are sent again after the load,
    // when the rows to scroll over exist.
    auto selection = model->selectBucket(bucket, forceReload);
    m_searchText = model->bucketState(bucket).keyword;
    Q_EMIT changed();
    Q_EMIT scrollRestoreRequested(offset);
    co_await std::move(selection);
    // If another bucket was chosen during the load, the text and offset held here belong to a list
    // no longer shown and must not be published.
    if (!self || !model || model->currentBucket() != bucket)
        co_return;
    m_searchText = model->bucketState(bucket).keyword;
    Q_EMIT changed();
    Q_EMIT scrollRestoreRequested(offset);
}

QCoro::Task<> ApprovalCentreState::openApprovalDetail(ApprovalTask task)
{
    const QPointer<ApprovalCentreState> self(this);
    const QPointer<ApprovalCentreModel> model(m_model);
    if (!wide()) {
        try {
            ApprovalDetail detail = co_await model->loadApprovalDetail(task.flowInstId);
            if (!self)
                co_return;
            // Comes after the detail has loaded, so an item whose detail failed to load is not
            // marked as read.
            markCcReadOnOpen(task);  // runs on
            co_await showApprovalTaskDetail(task, detail);
        } catch (...) {
            if (self)
                showResult(kDetailLoadFailedTitle, userErrorText(std::current_exception()));
        }
        co_return;
    }
    // Opening A may take number 5 and opening B then 6. When A's answer arrives it finds 6 instead
    // of 5 and is dropped, and so is A's failure, without a notice. Closing the detail moves the
    // number on in the same way.
    const int generation = ++m_detailGeneration;
    m_selectedTask = task;
    m_selectedDetail.reset();
    m_detailLoading = true;
    Q_EMIT changed();
    try {
        ApprovalDetail detail = co_await model->loadApprovalDetail(task.flowInstId);
        if (!self || m_detailGeneration != generation)
            co_return;
        m_selectedDetail = detail;
        m_detailLoading = false;
        Q_EMIT changed();
        markCcReadOnOpen(task);  // runs on
    } catch (...) {
        if (!self || m_detailGeneration != generation)
            co_return;
        m_selectedTask.reset();
        m_selectedDetail.reset();
        m_detailLoading = false;
        Q_EMIT changed();
        showResult(kDetailLoadFailedTitle, userErrorText(std::current_exception()));
    }
}

QCoro::Task<> ApprovalCentreState::showApprovalTaskDetail(ApprovalTask task, ApprovalDetail detail)
{
    // For a detail that is already loaded. Moving the generation on stops an earlier load that
    // still runs from replacing it later.
    if (wide()) {
        ++m_detailGeneration;
        m_selectedTask = task;
        m_selectedDetail = detail;
        m_detailLoading = false;
        Q_EMIT changed();
    } else {
        m_compactDetail = std::make_pair(task, detail);
        Q_EMIT compactDetailChanged();
    }
    co_return;
}

void ApprovalCentreState::closeApprovalDetail()
{
    if (!m_selectedTask && !m_detailLoading)
        return;
    ++m_detailGeneration;
    m_selectedTask.reset();
    m_selectedDetail.reset();
    m_detailLoading = false;
    Q_EMIT changed();
}

void ApprovalCentreState::closeCompactDetail()
{
    if (!m_compactDetail)
        return;
    m_compactDetail.reset();
    Q_EMIT compactDetailChanged();
}

// Unlike closeApprovalDetail this emits nothing, so the caller must emit changed itself. It also
// closes the start workspace, and inputs that were waiting for that workspace are then applied
// later rather than from inside this call.
void ApprovalCentreState::resetApprovalSelection()
{
    ++m_detailGeneration;
    m_selectedTask.reset();
    m_selectedDetail.reset();
    m_detailLoading = false;
    if (std::exchange(m_startWorkspaceOpen, false) && m_pendingInputs)
        applyPendingInputsLater();
}

QCoro::Task<> ApprovalCentreState::markCcReadOnOpen(ApprovalTask task)
{
    // Without this test, reopening an item already read would send the action again.
    if (!task.isCc || task.status != QStringLiteral("待阅"))
        co_return;
    const QPointer<ApprovalCentreModel> model(m_model);
    try {
        co_await model->runApprovalAction({task.id, ApprovalActionType::markRead, std::nullopt, std::nullopt});
    } catch (...) {
        // marking read is best effort and silent
    }
}

QCoro::Task<> ApprovalCentreState::startApprovalAction(ApprovalTask task, ApprovalActionType type)
{
    const QPointer<ApprovalCentreState> self(this);
    const QPointer<ApprovalCentreModel> model(m_model);
    // A second press while the claim or the return nodes load opens nothing.
    if (m_preparingActions.contains(task.id))
        co_return;
    // Kept from before the waits, because the user can switch buckets while the claim runs and a
    // lost claim must reload the list it was made from.
    const ApprovalBucket bucket = model->currentBucket();
    if (const auto held = m_sessionStore.changes()->statusOf(approvalRowChangeKey(bucket, task))) {
        if (*held == kestrin::backend::ChangeStatus::outcomeUnknown)
            showResult(kActionUnknownTitle, kestrin::backend::kAnswerLostNotice);
        else
            showResult(kActionHeldTitle, kestrin::backend::kChangeHeldInFlightText);
        co_return;
    }
    // Set after the held check, whose early return thus has nothing to undo. From here on, every
    // way out with the state still alive has to remove the id, or the item's buttons would stay
    // dead.
    m_preparingActions.insert(task.id);
    std::optional<ApprovalDetail> detail;
    // Tells the handler which of the two waits threw. A lost answer to the claim leaves its
    // outcome unknown; a lost answer while loading the return nodes changed nothing and is told as
    // an ordinary failure.
    bool claiming = false;
    try {
        if (bucket == ApprovalBucket::todo && !task.claimed && type != ApprovalActionType::claim) {
            claiming = true;
            co_await model->runApprovalAction({task.id, ApprovalActionType::claim, std::nullopt, std::nullopt}, this);
            claiming = false;
        }
        if (self && model && type == ApprovalActionType::returnTo)
            detail = co_await model->loadApprovalDetail(task.flowInstId);
    } catch (...) {
        // the action does not start
        if (self) {
            m_preparingActions.remove(task.id);
            const std::exception_ptr failure = std::current_exception();
            const bool claimLost = claiming && kestrin::backend::isAnswerLost(failure);
            // tellUnknownOutcome works on the current model, so it is called just when that is
            // still the one the claim ran on; after a rebuild the notice alone is shown.
            if (claimLost && model && model == m_model)
                tellUnknownOutcome(bucket, ApprovalActionType::claim);
            else if (claimLost)
                showResult(kActionUnknownTitle, kestrin::backend::kAnswerLostNotice);
            else
                showResult(kActionFailedTitle, userErrorText(failure));
        }
        co_return;
    }
    if (!self)
        co_return;
    m_preparingActions.remove(task.id);
    if (!model)
        co_return;
    if (wide())
        co_await runApprovalActionWithDialog(task, type, detail);
    else
        openCompactActionSheet(task, type, detail);
}

QCoro::Task<> ApprovalCentreState::runApprovalActionWithDialog(ApprovalTask task, ApprovalActionType type,
                                                                std::optional<ApprovalDetail> detail)
{
    const QPointer<ApprovalActionDialog> dialog = new ApprovalActionDialog(m_host, type, task, detail);
    // Confirming is connected, not awaited in line, because one dialog can be confirmed several
    // times: a failed try leaves it open for the next.
    connect(dialog, &ApprovalActionDialog::confirmed, this,
            [this, dialog, task, type] { performConfirmedAction(dialog, task, type); });
    dialog->open();
    co_await kestrin::ui::dialogEnd(dialog);
    // The host may have deleted the dialog by now. Deletion is deferred because the dialog's end
    // can resume this coroutine from within the dialog's own signal.
    if (dialog)
        dialog->deleteLater();
}

QCoro::Task<> ApprovalCentreState::performConfirmedAction(QPointer<ApprovalActionDialog> dialog, ApprovalTask task,
                                                          ApprovalActionType type)
{
    const QPointer<ApprovalCentreState> self(this);
    const QPointer<ApprovalCentreModel> model(m_model);
    if (!dialog || !dialog->input() || !model)
        co_return;
    dialog->setBusy(true);
    // The input is passed by value, so the action keeps its comment and node even if the dialog
    // goes while it runs.
    auto running = runConfirmedAction(task, type, *dialog->input());
    const ActionOutcome outcome = co_await std::move(running);
    // After a failure the dialog stays open with what was typed, for another try or a cancel.
    if (dialog) {
        dialog->setBusy(false);
        if (outcome != ActionOutcome::failed)
            dialog->accept();
    }
    // An unknown outcome stops here as well: runConfirmedAction has already told it and closed the
    // detail, and a success notice would contradict that.
    if (!self || outcome != ActionOutcome::done)
        co_return;
    closeApprovalDetail();
    showResult(approvalActionResultTitle(type), approvalActionResultText(type, task.flowTitle));
}

QCoro::Task<ApprovalCentreState::ActionOutcome> ApprovalCentreState::runConfirmedAction(ApprovalTask task,
                                                                                      ApprovalActionType type,
                                                                                      ApprovalActionInput input)
{
    const QPointer<ApprovalCentreState> self(this);
    const QPointer<ApprovalCentreModel> model(m_model);
    if (!model)
        co_return ActionOutcome::failed;
    const ApprovalBucket bucket = model->currentBucket();
    std::exception_ptr failure;
    try {
        co_await model->runApprovalAction({task.id, type, input.comment, input.targetNodeId}, this);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return ActionOutcome::failed;
    // A success counts even if the model was replaced during the action; just the lost answer
    // below needs the same model, since it reloads a list.
    if (!failure)
        co_return ActionOutcome::done;
    // A failure that was answered may be tried again from the open form. A lost answer may hide an
    // action that was carried out, so trying again could run it twice.
    if (!kestrin::backend::isAnswerLost(failure)) {
        showResult(kActionFailedTitle, userErrorText(failure));
        co_return ActionOutcome::failed;
    }
    if (model != m_model) {
        // The page was rebuilt meanwhile and loads its lists anew: nothing to lock here.
        showResult(kActionUnknownTitle, kestrin::backend::kAnswerLostNotice);
        co_return ActionOutcome::unknown;
    }
    tellUnknownOutcome(bucket, type);
    co_return ActionOutcome::unknown;
}

void ApprovalCentreState::tellUnknownOutcome(ApprovalBucket bucket, ApprovalActionType type)
{
    showResult(kActionUnknownTitle, kestrin::backend::kAnswerLostNotice);
    if (wide())
        closeApprovalDetail();
    else
        closeCompactDetail();
    reloadAfterUnknownOutcome(bucket, type);  // runs on; its load frees the item
}

QCoro::Task<> ApprovalCentreState::reloadAfterUnknownOutcome(ApprovalBucket bucket, ApprovalActionType type)
{
    // The bucket is marked on its own, so that its reload does not depend on which lists the
    // action type invalidates. It need not be the current bucket any more.
    m_model->markBucketStale(bucket);
    m_model->invalidateBucketsAfterAction(type);
    co_await m_model->loadBucketPage(bucket, false);
}

void ApprovalCentreState::openCompactActionSheet(const ApprovalTask &task, ApprovalActionType type,
                                                 const std::optional<ApprovalDetail> &detail)
{
    auto *body = new ApprovalActionSheet(type, task, detail);
    auto *sheet = kestrin::ui::BottomSheet::show(m_host, new kestrin::ui::SheetPanel(body, std::nullopt, nullptr, 0.88));
    if (!sheet)
        return;
    const QPointer<ApprovalActionSheet> sheetBody(body);
    // The signal below reports later changes only, so a model that is already busy when the sheet
    // opens has to be passed on here.
    body->setBusy(m_model->busy());
    connect(m_model, &ApprovalCentreModel::changed, body, [body, model = QPointer<ApprovalCentreModel>(m_model)] {
        if (model)
            body->setBusy(model->busy());
    });
    connect(body, &ApprovalActionSheet::cancelRequested, sheet, &kestrin::ui::BottomSheet::dismiss);
    const QPointer<kestrin::ui::BottomSheet> shownSheet(sheet);
    connect(body, &ApprovalActionSheet::confirmRequested, this,
            [this, sheetBody, shownSheet, task] { confirmCompactApprovalAction(sheetBody, shownSheet, task); });
}

QCoro::Task<> ApprovalCentreState::confirmCompactApprovalAction(QPointer<ApprovalActionSheet> sheet,
                                                                  QPointer<kestrin::ui::BottomSheet> shownSheet,
                                                                  ApprovalTask task)
{
    const QPointer<ApprovalCentreState> self(this);
    if (!sheet)
        co_return;
    const ApprovalActionType type = sheet->type();
    const auto checked = checkApprovalActionInput(type, sheet->comment(), sheet->selectedNodeId());
    // A rejection with no comment, for example, gives missingRejectReason: the notice is shown,
    // nothing is sent and the sheet stays open with what was entered.
    if (const auto *problem = std::get_if<ApprovalInputProblem>(&checked)) {
        if (*problem == ApprovalInputProblem::missingRejectReason)
            showResult(QStringLiteral("审批拒绝"), QStringLiteral("拒绝时请填写审批意见。"));
        else
            showResult(QStringLiteral("审批退回"), QStringLiteral("请选择要退回的节点。"));
        co_return;
    }
    auto running = runConfirmedAction(task, type, std::get<ApprovalActionInput>(checked));
    const ActionOutcome outcome = co_await std::move(running);  // after a failure the sheet stays open
    if (!self || outcome == ActionOutcome::failed || !sheet || !shownSheet)
        co_return;
    shownSheet->dismiss();
    if (outcome == ActionOutcome::unknown)
        co_return;
    closeCompactDetail();
    showResult(approvalActionResultTitle(type), approvalActionResultText(type, task.flowTitle));
}

// Returns a copy, so callers can keep the row across a wait in which the list is replaced.
std::optional<ApprovalTask> ApprovalCentreState::visibleTaskWhere(const std::function<bool(const ApprovalTask &)> &matches) const
{
    for (const ApprovalTask &task : m_model->visibleApprovalTasks()) {
        if (matches(task))
            return task;
    }
    return std::nullopt;
}

QCoro::Task<> ApprovalCentreState::openApprovalItem(ApprovalBucket bucket, std::optional<qint64> instanceId,
                                                    std::optional<qint64> taskId)
{
    if (!wide())
        co_return;
    if (startWorkspaceSaves()) {
        waitForStartWorkspaceSave({bucket, instanceId, taskId});
        co_return;
    }
    const QPointer<ApprovalCentreState> self(this);
    m_waitingItem.reset();  // this one is newer
    if (m_startWorkspaceOpen && m_startWorkspaceSave.mayLeave) {
        const bool leave = co_await m_startWorkspaceSave.mayLeave();
        if (!self || !leave)
            co_return;
        // A save begun meanwhile keeps the workspace again.
        if (startWorkspaceSaves()) {
            waitForStartWorkspaceSave({bucket, instanceId, taskId});
            co_return;
        }
    }
    resetApprovalSelection();
    Q_EMIT changed();
    // With an id given the list starts from the top; with neither id its old position is restored
    // and the switch is all that happens.
    co_await switchApprovalBucket(bucket, false, !taskId && !instanceId);
    if (!self || (!taskId && !instanceId))
        co_return;
    std::optional<ApprovalTask> row = visibleTaskWhere([&](const ApprovalTask &task) {
        return (taskId && task.id == *taskId) || (instanceId && task.flowInstId == *instanceId);
    });
    // With a task id alone, a row not found gets one refresh and a second look. With an instance
    // id that is not needed, because the detail can be loaded directly.
    if (!row && !instanceId) {
        co_await m_model->refreshCurrentBucket();
        if (!self)
            co_return;
        row = visibleTaskWhere([&](const ApprovalTask &task) { return task.id == *taskId; });
    }
    if (row) {
        co_await openApprovalDetail(*row);
        co_return;
    }
    if (!instanceId || *instanceId < 1) {
        showResult(QStringLiteral("审批事项未找到"), QStringLiteral("该审批可能已被处理，请刷新列表后重试。"));
        co_return;
    }
    const QPointer<ApprovalCentreModel> model(m_model);
    try {
        const ApprovalDetail detail = co_await model->loadApprovalDetail(*instanceId);
        if (!self)
            co_return;
        co_await showApprovalTaskDetail(approvalTaskFromDetail(detail, *instanceId, taskId), detail);
    } catch (...) {
        if (self)
            showResult(kDetailLoadFailedTitle, userErrorText(std::current_exception()));
    }
}

QCoro::Task<> ApprovalCentreState::openRequestedApprovalItem()
{
    const QPointer<ApprovalCentreState> self(this);
    if (m_initialTargetHandled)
        co_return;
    // Set before any wait, so that a second reload running meanwhile does not open the item twice.
    m_initialTargetHandled = true;
    const std::optional<qint64> instanceId = m_inputs.initialInstanceId;
    const std::optional<qint64> taskId = m_inputs.initialTaskId;
    // A task id alone opens nothing here; it just helps to find the row of a given instance.
    if (!instanceId || *instanceId <= 0)
        co_return;
    std::optional<ApprovalTask> row;
    if (taskId && *taskId > 0)
        row = visibleTaskWhere([&](const ApprovalTask &task) { return task.id == *taskId; });
    if (row) {
        co_await afterCurrentFrame();
        if (self)
            co_await openApprovalDetail(*row);
        co_return;
    }
    const QPointer<ApprovalCentreModel> model(m_model);
    try {
        const ApprovalDetail detail = co_await model->loadApprovalDetail(*instanceId);
        if (!self)
            co_return;
        co_await afterCurrentFrame();
        if (self)
            co_await showApprovalTaskDetail(approvalTaskFromDetail(detail, *instanceId, taskId), detail);
    } catch (...) {
        if (self)
            showResult(kDetailLoadFailedTitle, userErrorText(std::current_exception()));
    }
}

void ApprovalCentreState::reloadStartedApprovals()
{
    // Marked stale even when another bucket is shown, so that the list loads anew when it is next
    // chosen.
    m_model->markBucketStale(ApprovalBucket::initiated);
    if (m_model->currentBucket() == ApprovalBucket::initiated)
        m_model->refreshCurrentBucket();
}

void ApprovalCentreState::showApprovalList()
{
    if (keepsSavingStartWorkspace())
        return;
    closeApprovalDetail();
    endStartWorkspace();
}

QCoro::Task<> ApprovalCentreState::showApprovalSubmittedNotice(bool answerLost)
{
    const QPointer<ApprovalCentreState> self(this);
    endStartWorkspace();  // the form's own outcome: its save is ending
    // The switch below does not force a reload; the stale mark is what makes it load the new
    // start.
    m_model->markBucketStale(ApprovalBucket::initiated);
    // A lost answer is told at once, while a success is told after the list has loaded, so that
    // the notice pointing to the list appears over its new content.
    if (answerLost)
        showResult(QStringLiteral("提交结果未知"), kestrin::backend::kAnswerLostNotice);
    co_await switchApprovalBucket(ApprovalBucket::initiated);
    if (self && !answerLost)
        showResult(QStringLiteral("审批已提交"), QStringLiteral("请在“我发起的”中查看审批进度。"));
}

void ApprovalCentreState::showResult(const QString &title, const QString &message)
{
    showApprovalResult(m_host, wide(), title, message);
}

}  // namespace kestrin::approval
