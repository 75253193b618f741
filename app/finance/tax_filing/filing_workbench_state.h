// The state of the tax filing workbench: one subject's tasks of one period, the access checks and
// the refresh job, the selection, the busy marks of the actions, and the actions themselves
// (loading, submission, payment, refresh, initialisation, declaration data, platform pages). The
// screen reaches dialogs and snack bars through FilingWorkbenchPrompts.
//
// The screen owns the state; when it goes, the state goes, and every running follow-up stops at its
// next step, except a task's initialisation, which is followed to its end and then writes nothing.
#pragma once

#include "app/finance/tax_filing/filing_follow_ups.h"
#include "app/finance/tax_filing/filing_workbench_prompts.h"
#include "app/finance/tax_filing/fiscora_repository.h"

#include <QObject>
#include <QHash>
#include <QPointer>
#include <QSet>

namespace kestrin::backend {
class ChangeLedger;
class SessionStore;
}

namespace kestrin::finance::tax_filing {

inline constexpr const char *kNeedsOaSessionText = "请先登录 OA 并选择企业";
inline constexpr const char *kSentTaskReloadFailedText = "事项状态未能刷新，已提交的事项在刷新成功前不能再次申报或缴款";
// The same, naming the reload's own error.
QString sentTaskReloadFailedText(const QString &error);
inline constexpr const char *kPaymentAnswerLostText
    = "缴款请求未收到答复，缴款可能已经发起。请刷新后查看该事项的缴款状态，确认未发起再缴款";
inline constexpr const char *kDeclarationAnswerLostText
    = "申报请求未收到答复，申报可能已经提交。请在申报记录中查看进度，刷新显示新状态后再操作";
inline constexpr const char *kInitializationUnknownText
    = "取数未收到答复，可能仍在进行。请稍后刷新查看该事项的数据状态，再决定是否重新取数";
inline constexpr const char *kInitializationStillRunningText
    = "取数仍在进行。请稍后刷新查看该事项的数据状态，再决定是否重新取数";
// A job read failed: its error, and that the job may still be running.
QString initializationReadFailedText(const QString &error);
inline constexpr const char *kPaymentNotSyncedText = "缴款状态暂未同步，请稍后点击“刷新”查看";

// What started a load: the page itself (after an action, at a follow-up's end, on leaving a
// platform page) or the user asking to see the platform's state (重新加载, 同步清册, another month).
enum class LoadCause
{
    automatic,
    user,
};

class FilingWorkbenchState : public QObject
{
    Q_OBJECT

public:
    // The store and the prompts outlive the state.
    FilingWorkbenchState(const kestrin::backend::SessionStore &store, FilingWorkbenchPrompts &prompts,
                         FiscoraConnectionSetup setup = {}, QObject *parent = nullptr);
    ~FilingWorkbenchState() override;

    // Sets the period to the month before today and runs the first load.
    void start();

    const FiscoraClientPtr &client() const { return m_client; }
    const std::optional<FiscoraSession> &session() const { return m_session; }
    const std::optional<FilingBusinessAccess> &businessAccess() const { return m_businessAccess; }
    const QList<FilingTask> &tasks() const { return m_tasks; }
    const std::optional<FilingRefreshJob> &refreshJob() const { return m_refreshJob; }
    const QSet<QString> &selectedTaskIds() const { return m_selectedTaskIds; }
    const QString &period() const { return m_period; }
    bool loading() const { return m_loading; }
    bool refreshing() const { return m_refreshing; }
    // A refresh of the shown month whose answer was lost waits for a load of that month: the
    // platform may have started its job, so no other starts meanwhile.
    bool refreshOutcomeUnknown() const;
    bool submitting() const { return m_submitting; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    const std::optional<QString> &lastBatchNo() const { return m_lastBatchNo; }
    const std::optional<QString> &lastBatchStatus() const { return m_lastBatchStatus; }
    const std::optional<PaymentProgress> &paymentProgress() const { return m_paymentProgress; }
    const QSet<QString> &payingTaskIds() const { return m_payingTaskIds; }
    // Tasks whose payment was started or whose declaration was submitted here and whose new state
    // no load has shown yet: they can be neither paid nor selected meanwhile. A load that started
    // after the sending frees a task when it shows another declaration or payment status, or when
    // the batch or payment followed for it reached its final state before that load started. When
    // the outcome is unknown (the send's answer was lost, or its follow-up gave up), only a load the
    // user asked for after that frees it, whatever it shows: the page's own reloads cannot tell.
    //
    // A send whose answer was lost is held in the space's change ledger (filingTaskKey), so a
    // workbench opened again, or elsewhere, holds the task too until a load shows what happened.
    QSet<QString> sentTaskIds() const;
    // Sent tasks whose outcome is unknown (a lost answer, or a follow-up that gave up).
    QSet<QString> unknownOutcomeTaskIds() const;
    // Notices after a failure that stay until the user closes them.
    const QStringList &notices() const { return m_notices; }
    void dismissNotice(int index);
    const std::optional<EmbeddedFilingPage> &openPage() const { return m_openPage; }
    const std::optional<FiscoraSession> &pageSession() const { return m_pageSession; }
    bool openingPage() const { return m_openingPage; }
    const std::optional<QString> &pageError() const { return m_pageError; }

    // Loading. Only the latest load started writes its outcome (and ends `loading`).
    QCoro::Task<> loadFilingWorkbench(bool silent = false, bool renewSession = false,
                                      LoadCause cause = LoadCause::automatic);
    QCoro::Task<> pollRefreshJob(QString jobId);

    // Selection and the row action.
    void toggleTaskSelection(const FilingTask &task, bool checked);
    void selectAllSubmittable(bool checked);
    void runTaskAction(const FilingTask &task);
    QCoro::Task<> chooseFilingPeriod();
    QCoro::Task<> openTaxAccountSettings();

    // Declarations and records.
    QCoro::Task<> confirmAndSubmitDeclarations();
    QCoro::Task<> pollDeclarationBatch(QString batchNo);
    QCoro::Task<> showFilingRecordsDialog();
    QCoro::Task<> openFilingRecordPage(QString taskId, QString title);

    // Payments.
    QCoro::Task<> startTaxPayment(FilingTask task);
    QCoro::Task<> pollPaymentProgress(QString paymentBatchNo);

    // Period refresh, initialisation and declaration data.
    QCoro::Task<> refreshFilingPeriod();
    QCoro::Task<> initializeFilingTask(FilingTask task);
    QCoro::Task<bool> showDeclarationSnapshot(FilingTask task);
    QCoro::Task<> showDeclarationOutcome(FilingTask task);

    // The platform's pages inside the workbench.
    QCoro::Task<> openEmbeddedFilingPage(EmbeddedFilingPage page);
    void closeEmbeddedFilingPage();
    void openTaskEditor(const FilingTask &task);

Q_SIGNALS:
    void changed();

private:
    // What a task looked like when it was sent, and which follow-up watches it.
    struct SentTask
    {
        QString declareStatus;
        QString payStatus;
        QString followUp;                 // the batch or payment number
        quint64 sentAtLoad = 0;           // loads up to this serial started before the sending
        std::optional<quint64> endedAtLoad;  // the follow-up saw its end when loads had reached this serial
        std::optional<quint64> unknownSince;  // the moment the outcome became unknown (see UserRequest)
    };
    // The moment the user asked to see the platform's state (none for the page's own loads), on the
    // scale of SentTask::unknownSince.
    using UserRequest = std::optional<quint64>;

    QCoro::Task<> load(bool silent, bool renewSession, UserRequest request);
    QCoro::Task<> followRefreshJob(QString jobId, UserRequest request);
    UserRequest userRequestNow() { return ++m_moments; }
    bool isSelectable(const FilingTask &task) const;
    // After a send whose answer was lost: the tasks count as sent, the text says so, and a reload
    // shows what the platform did.
    QCoro::Task<> holdUnansweredSend(QList<FilingTask> tasks, QString text);
    void rememberSentTasks(const QList<FilingTask> &tasks, const QString &followUp);
    void endFollowUp(const QString &followUp);
    // A task's initialisation was started, or may have been, and is followed no further (its answer
    // was lost, a job read failed, the polls ran out): the job may still be fetching, so another
    // start waits for a load that shows the task's data changed, or for the user's refresh.
    void holdInitialization(const FilingTask &task, const QString &text);
    // The follow-up gave up: what the platform did is unknown until the user asks.
    void stopFollowUp(const QString &followUp);
    // After a load of this serial showed these tasks: the sent tasks and held initialisations it
    // shows moved on are freed, and those whose outcome is unknown when the user asked for it.
    void releaseSentTasks(quint64 loadSerial, UserRequest request, const QList<FilingTask> &tasks, quint64 readBegunAt);
    bool isSent(const QString &taskId) const;
    void addNotice(const QString &text);
    // Says so when the tasks just sent are still locked because the reload after them failed.
    void reportLockedAfterFailedReload(const QStringList &taskIds);
    bool isCurrentPage(const EmbeddedFilingPage &page) const;
    // The submission month of records: the current calendar month.
    static QString currentMonth();

    const kestrin::backend::SessionStore &m_store;
    std::shared_ptr<kestrin::backend::ChangeLedger> m_changes;
    FilingWorkbenchPrompts &m_prompts;
    QStringList m_notices;
    FiscoraConnectionSetup m_setup;

    FiscoraClientPtr m_client;
    std::optional<FiscoraSession> m_session;
    std::optional<FilingBusinessAccess> m_businessAccess;
    QList<FilingTask> m_tasks;
    std::optional<FilingRefreshJob> m_refreshJob;
    QSet<QString> m_selectedTaskIds;
    QString m_period;
    bool m_loading = true;
    bool m_refreshing = false;
    bool m_submitting = false;
    std::optional<QString> m_loadError;
    std::optional<QString> m_lastBatchNo;
    std::optional<QString> m_lastBatchStatus;
    std::optional<PaymentProgress> m_paymentProgress;
    QString m_latestPaymentBatchNo;  // only its follow-up writes the payment banner
    QSet<QString> m_payingTaskIds;
    QHash<QString, UserRequest> m_followedRefreshJobs;  // with the latest user request for the job
    QSet<QString> m_snapshotTaskIds;      // snapshot being read or shown
    QSet<QString> m_initializingTaskIds;
    // Initialisations whose outcome is unknown (holdInitialization).
    struct HeldInitialization
    {
        QString dataStatus;
        bool snapshotAvailable = false;
        quint64 heldAtLoad = 0;
        quint64 unknownSince = 0;
        QString text;  // what stopped it, told again at a second press
    };
    QHash<QString, HeldInitialization> m_heldInitializations;
    int m_unansweredSends = 0;
    QHash<QString, SentTask> m_sentTasks;
    quint64 m_moments = 0;  // counts user requests and outcomes becoming unknown, in order
    std::optional<EmbeddedFilingPage> m_openPage;
    std::optional<FiscoraSession> m_pageSession;
    bool m_openingPage = false;
    std::optional<QString> m_pageError;

    // Serial of the latest load started; a load whose serial is older writes nothing.
    quint64 m_loadSerial = 0;
    // The month of the tasks shown (empty before the first successful load).
    QString m_shownPeriod;
};

}  // namespace kestrin::finance::tax_filing
