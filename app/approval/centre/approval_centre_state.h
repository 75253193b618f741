// The state of one approval centre page (wide inside the frame, compact when pushed for a notice):
// its model, search text and debounce, scroll offsets, the selected item and its detail, the
// start workspace flag, and the operations from a row tap or an action button to the result
// notice. Every operation checks after each await that the state still lives.
#pragma once

#include "app/approval/centre/approval_action_rules.h"
#include "app/approval/centre/approval_centre_model.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

namespace kestrin::backend {
class SessionStore;
}

namespace kestrin::ui {
class BottomSheet;
}

namespace kestrin::approval {

class ApprovalActionDialog;
class ApprovalActionSheet;

// What the page is given; a change of any of these rebuilds the model.
struct ApprovalCentreInputs
{
    kestrin::ui::UserRole role = kestrin::ui::UserRole::employee;
    QString sessionKey;
    bool wide = true;
    std::optional<ApprovalBucket> initialBucket;
    std::optional<qint64> initialTaskId;
    std::optional<qint64> initialInstanceId;

    bool operator==(const ApprovalCentreInputs &) const = default;
};

// What the page tells of the spend form its start workspace holds.
struct StartWorkspaceSave
{
    // A save of the form runs.
    std::function<bool()> running;
    // Runs then once, when the save that runs now has ended or its form has gone.
    std::function<void(std::function<void()>)> whenEnded;
    // With typed edits in the form, asks as the form asks on leaving; true when it may go.
    std::function<QCoro::Task<bool>()> mayLeave;
};

inline constexpr int kApprovalSearchDebounceMs = 300;
inline constexpr double kApprovalLoadMoreDistance = 220;

class ApprovalCentreState : public QObject
{
    Q_OBJECT

public:
    // host: the page widget the dialogs, sheets and notices are shown over.
    ApprovalCentreState(const kestrin::backend::SessionStore &sessionStore, ApprovalCentreInputs inputs, QWidget *host,
                        bool productionBuild, QObject *parent = nullptr);
    ApprovalCentreState(const kestrin::backend::SessionStore &sessionStore, ApprovalCentreInputs inputs, QWidget *host,
                        QObject *parent = nullptr);
    ~ApprovalCentreState() override;

    ApprovalCentreModel *model() const { return m_model; }
    // What the start workspace chooses its repository by and hands to the views it opens.
    const kestrin::backend::SessionStore &sessionStore() const { return m_sessionStore; }
    bool productionBuild() const { return m_productionBuild; }
    const ApprovalCentreInputs &inputs() const { return m_inputs; }
    bool wide() const { return m_inputs.wide; }

    const QString &searchText() const { return m_searchText; }
    double scrollOffset(ApprovalBucket bucket) const { return m_scrollOffsets.value(bucket, 0.0); }
    bool initialTargetHandled() const { return m_initialTargetHandled; }
    const std::optional<ApprovalTask> &selectedTask() const { return m_selectedTask; }
    const std::optional<ApprovalDetail> &selectedDetail() const { return m_selectedDetail; }
    bool detailLoading() const { return m_detailLoading; }
    int detailGeneration() const { return m_detailGeneration; }
    bool startWorkspaceOpen() const { return m_startWorkspaceOpen; }
    // The compact detail page the state asked to show (the compact page pushes it).
    const std::optional<std::pair<ApprovalTask, ApprovalDetail>> &compactDetail() const { return m_compactDetail; }
    // The actions the open item offers.
    QList<ApprovalActionType> offeredActions(const ApprovalTask &task, const std::optional<ApprovalDetail> &detail) const;

    // Same inputs change nothing; others dispose the model, build a new one, cancel the search,
    // clear the search text, offsets and selection, and reload. While the start workspace holds a
    // spend form, the change waits for it as the finance centre does: a running save is waited for,
    // visibly (switchWaitsForSave), and typed edits are asked about; a refusal keeps the old inputs
    // and the form until the form or the workspace is left.
    void setInputs(const ApprovalCentreInputs &inputs);
    // The inputs the page follows: those waiting for the start workspace, else the shown ones.
    const ApprovalCentreInputs &followedInputs() const { return m_pendingInputs ? *m_pendingInputs : m_inputs; }
    // A renewed token of the same account and space: the key is taken, nothing is rebuilt.
    void renewSessionKey(const QString &key) { (m_pendingInputs ? *m_pendingInputs : m_inputs).sessionKey = key; }
    // The start workspace's spend form went (its own back or outcome): a waiting change goes on.
    void startWorkspaceFormLeft();
    // Asked by the space switcher before a switch runs: a running save of the start workspace's
    // spend form is waited for, visibly, then typed edits are asked about as on leaving. True when
    // the switch may run (the workspace is then closed); false for 继续填写, or when a newer switch
    // replaced this one.
    QCoro::Task<bool> leaveStartWorkspaceBeforeSwitch();
    // A space switch waits for the start workspace's save (shown on the workspace until it ends).
    bool switchWaitsForSave() const { return m_switchWaitsForSave || m_switchesWaitingForSave > 0; }
    // The search field's text; the search runs 300 ms after the last change.
    void setSearchText(const QString &text);
    // The list's pixel offset as the view reports it; near the end the next page loads.
    void onApprovalListScrolled(double offset, double maxExtent);
    // The list's position once its rows are laid out: rows that end near the bottom load the next
    // page as a scroll there would, but not after a failed load (retrying is the user's choice).
    void onApprovalListSettled(double offset, double maxExtent);
    void onApplicationStateChanged(Qt::ApplicationState state);

    QCoro::Task<> reloadApprovalCentre();
    QCoro::Task<> switchApprovalBucket(ApprovalBucket bucket, bool forceReload = false, bool restoreScroll = true);
    QCoro::Task<> openApprovalDetail(ApprovalTask task);
    QCoro::Task<> showApprovalTaskDetail(ApprovalTask task, ApprovalDetail detail);
    void closeApprovalDetail();
    void closeCompactDetail();
    void resetApprovalSelection();
    // Entry point of every action button: claims an unclaimed to-do item first, loads the nodes a
    // return needs, then confirms (dialog or sheet) and runs the action.
    QCoro::Task<> startApprovalAction(ApprovalTask task, ApprovalActionType type);
    // A notice's item: the loaded row, else a row built from its detail. While the start
    // workspace's spend form saves, the item waits, with a notice that says so, and opens when the
    // save has ended; a form that still holds typed edits then asks first, as on leaving.
    QCoro::Task<> openApprovalItem(ApprovalBucket bucket, std::optional<qint64> instanceId, std::optional<qint64> taskId);
    QCoro::Task<> openRequestedApprovalItem();
    void openStartWorkspace();
    // Not while the start workspace holds a spend form that saves: as in the finance centre, the
    // form stays until its save has ended, so that a failure leaves what was typed. A space switch
    // waits for it too (setInputs).
    void closeStartWorkspace();
    // The start workspace's spend form as the page sees it.
    void setStartWorkspaceSave(StartWorkspaceSave save) { m_startWorkspaceSave = std::move(save); }
    // Closes an open detail and the start workspace: the list shows.
    void showApprovalList();
    // A start whose outcome came after its workspace went, or whose answer was lost: "我发起的" is
    // stale and reloads now when shown.
    void reloadStartedApprovals();
    // Leaves the start workspace for "我发起的", reloaded. A start whose answer was lost is told as
    // an unknown outcome while the list reloads.
    QCoro::Task<> showApprovalSubmittedNotice(bool answerLost = false);
    // The change the signed-in space's ledger holds on the row ("处理中", "结果未知，正在核对"), else
    // empty: a held row offers no action, wherever it is opened.
    QString heldText(ApprovalBucket bucket, const ApprovalTask &task) const { return m_model->heldText(bucket, task); }

Q_SIGNALS:
    // A field of the page changed; the model has its own signal.
    void changed();
    // The list should scroll to this offset of the current bucket.
    void scrollRestoreRequested(double offset);
    // Compact: show (or close) the detail page of compactDetail().
    void compactDetailChanged();

private:
    void createModel();
    // The start workspace stays for a save that runs; says so.
    bool keepsSavingStartWorkspace(const QString &refusal = QStringLiteral("正在保存，请等待保存完成"));
    bool startWorkspaceSaves() const;
    struct RequestedItem
    {
        ApprovalBucket bucket;
        std::optional<qint64> instanceId;
        std::optional<qint64> taskId;
    };
    // The newest item asked for while the start workspace saves; opened when the save has ended.
    void waitForStartWorkspaceSave(RequestedItem item);
    void openWaitingItem();
    void endStartWorkspace();
    void applyInputs(const ApprovalCentreInputs &inputs);
    // Asks the start workspace's spend form to go for the waiting inputs, or waits for its save.
    QCoro::Task<> leaveStartWorkspaceForPendingInputs();
    void waitForSaveThenAskAgain();
    void applyPendingInputsLater();
    void showResult(const QString &title, const QString &message);
    QCoro::Task<> markCcReadOnOpen(ApprovalTask task);
    // The wide dialog stays open, busy, while the action runs and closes only when it succeeded.
    QCoro::Task<> runApprovalActionWithDialog(ApprovalTask task, ApprovalActionType type, std::optional<ApprovalDetail> detail);
    enum class ActionOutcome { failed, done, unknown };
    // Runs a confirmed action; a failure is shown and keeps the form. An answer that never came
    // (unknown) locks the item and reloads its list; the form closes as after a success.
    QCoro::Task<ActionOutcome> runConfirmedAction(ApprovalTask task, ApprovalActionType type, ApprovalActionInput input);
    // The ledger keeps the item whose action's answer was lost; tells so and reloads its list.
    void tellUnknownOutcome(ApprovalBucket bucket, ApprovalActionType type);
    QCoro::Task<> reloadAfterUnknownOutcome(ApprovalBucket bucket, ApprovalActionType type);
    // Settles the ledger's entries shown by the lists loaded since: a load begun after an answer
    // was lost shows whether the action was carried out.
    void settleShownOutcomes();
    // Starts of unknown outcome are settled by a read of the initiated instances that shows what was
    // sent, begun once the initiated list has loaded again; one it does not show stays held.
    QCoro::Task<> checkStartsAfterInitiatedLoad();
    QCoro::Task<> performConfirmedAction(QPointer<ApprovalActionDialog> dialog, ApprovalTask task, ApprovalActionType type);
    void openCompactActionSheet(const ApprovalTask &task, ApprovalActionType type, const std::optional<ApprovalDetail> &detail);
    QCoro::Task<> confirmCompactApprovalAction(QPointer<ApprovalActionSheet> sheet,
                                               QPointer<kestrin::ui::BottomSheet> shownSheet, ApprovalTask task);
    std::optional<ApprovalTask> visibleTaskWhere(const std::function<bool(const ApprovalTask &)> &matches) const;

    const kestrin::backend::SessionStore &m_sessionStore;
    ApprovalCentreInputs m_inputs;
    QPointer<QWidget> m_host;
    bool m_productionBuild;
    ApprovalCentreModel *m_model = nullptr;
    quint64 m_startsCheckedAt = 0;  // the initiated list's load whose starts were checked
    QString m_searchText;
    QTimer m_searchDebounce;
    QHash<ApprovalBucket, double> m_scrollOffsets;
    bool m_initialTargetHandled = false;
    std::optional<ApprovalTask> m_selectedTask;
    std::optional<ApprovalDetail> m_selectedDetail;
    bool m_detailLoading = false;
    int m_detailGeneration = 0;
    bool m_startWorkspaceOpen = false;
    StartWorkspaceSave m_startWorkspaceSave;
    std::optional<RequestedItem> m_waitingItem;
    QPointer<QWidget> m_waitingNotice;  // says the item waits; goes when the save ends
    // A space switch that waits for the start workspace's spend form.
    std::optional<ApprovalCentreInputs> m_pendingInputs;
    bool m_switchQuestionOpen = false;
    bool m_switchWaitsForSave = false;
    // Switches asked before they run (leaveStartWorkspaceBeforeSwitch): the newest one's ticket,
    // and how many wait for the save.
    quint64 m_switchTicket = 0;
    int m_switchesWaitingForSave = 0;
    std::optional<std::pair<ApprovalTask, ApprovalDetail>> m_compactDetail;
    // Items whose action is claiming or loading its return nodes before it confirms.
    QSet<qint64> m_preparingActions;
};

}  // namespace kestrin::approval
