// The state of the received-invoices page: the subject, filters, the shown page with its totals,
// the deduction selection with its result polling, the tax-bureau synchronisation with its job
// polling and the one file download of the page. It lives as long as the page (its poll timers
// are its children, so none runs after the page is gone); the page is its host for messages and
// the dialogs the operations open.
#pragma once

#include "app/finance/invoice/invoice_repository.h"
#include "app/finance/received_invoice/received_invoice_records.h"

#include <QObject>
#include <QSet>

#include <optional>

class QTimer;

namespace kestrin::finance {

inline constexpr const char *kDeductionAnswerLostText
    = "勾选请求未收到答复，税局可能已受理。请点击“刷新抵扣状态”查看结果，状态更新前这些发票不能再次勾选";

// A collection from the tax bureau whose answer was lost shows in its log row, never in the list of
// invoices: "同步记录" reads that log, and its read settles the collection.
inline constexpr const char *kReceivedSyncAnswerLostText
    = "同步请求未收到答复，结果未知，正在核对。请打开“同步记录”查看是否已开始归集，查看前不能再次同步";
inline constexpr const char *kReceivedSyncUnknownText = "上次同步的结果未知，正在核对，请打开“同步记录”查看后再同步";
inline constexpr const char *kReceivedSyncInFlightText = "同步请求正在处理中，请等待结果后再同步";

class ReceivedInvoicesPageHost
{
public:
    virtual ~ReceivedInvoicesPageHost() = default;
    // A 4 s snack bar, on the error colour for an error.
    virtual void showReceivedInvoiceMessage(const QString &text, bool isError) = 0;
    // The confirmation "确认勾选抵扣": true for 确认勾选, false for 取消, none when dismissed.
    virtual QCoro::Task<std::optional<bool>> confirmDeductionSelection(QString text) = 0;
    // The attachment preview of a downloaded file; completes when it closes.
    virtual QCoro::Task<> previewReceivedInvoiceFile(QString name, QString path, QString mimeType) = 0;
};

class ReceivedInvoicesPageState : public QObject
{
    Q_OBJECT
public:
    ReceivedInvoicesPageState(InvoiceRepositoryPtr repository, ReceivedInvoicesPageHost *host, QObject *parent = nullptr);
    // A selection whose result this page still polls is left with its outcome unknown: its
    // invoices stay held in the ledger until a refresh of the statuses shows them.
    ~ReceivedInvoicesPageState() override;

    const InvoiceRepositoryPtr &repository() const { return m_repository; }

    bool loadingSubjects() const { return m_loadingSubjects; }
    bool loadingList() const { return m_loadingList; }
    bool syncing() const { return m_syncing; }
    bool refreshingDeduction() const { return m_refreshingDeduction; }
    bool submittingSelection() const { return m_submittingSelection; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    const QList<TaxpayerSubject> &subjects() const { return m_subjects; }
    const std::optional<TaxpayerSubject> &subject() const { return m_subject; }
    bool subjectIsGeneralTaxpayer() const;
    const QList<ReceivedInvoice> &records() const { return m_records; }
    const ReceivedInvoiceSummary &summary() const { return m_summary; }
    const QSet<QString> &selectedIds() const { return m_selectedIds; }
    const QString &category() const { return m_category; }
    const QString &kindCode() const { return m_kindCode; }
    const QString &deductionStatus() const { return m_deductionStatus; }
    const QDateTime &startDate() const { return m_startDate; }
    const QDateTime &endDate() const { return m_endDate; }
    int pageIndex() const { return m_pageIndex; }
    qint64 total() const { return m_total; }
    int pageCount() const { return receivedPageCount(m_total); }
    const QString &downloadingFileKey() const { return m_downloadingFileKey; }
    bool selectResultPollPending() const;
    bool syncPollPending() const;

    // Poll intervals (3 s); tests shorten them.
    void setPollIntervalMs(int ms) { m_pollIntervalMs = ms; }

    // The range becomes the first of this month to today; then the subjects and the list load.
    void initReceivedInvoicesPage();
    QCoro::Task<> loadReceivedInvoices();
    // Only the latest load started writes rows, totals, the error and the loading mark; true when
    // this load wrote its rows.
    QCoro::Task<bool> reloadReceivedInvoiceList(bool resetPage = false, bool withSummary = true);
    void goToReceivedInvoicePage(int index);

    // Filter changes: state only, no reload.
    void setCategory(const QString &category);
    void setKindCode(const QString &code);
    void setDeductionStatusFilter(const QString &status);
    // A start after the end moves the end with it, and an end before the start the start.
    void setStartDate(QDate date);
    void setEndDate(QDate date);
    void resetReceivedInvoiceFilters();

    // Selectable by its status, and not held in the ledger: a selection sent from any page whose
    // outcome no refresh of the statuses has shown yet.
    bool canSelectForDeduction(const ReceivedInvoice &invoice) const;
    // "处理中", "结果未知，正在核对", or empty when no selection holds the invoice.
    QString deductionHeldText(const ReceivedInvoice &invoice) const;
    void toggleDeductionSelection(const ReceivedInvoice &invoice, bool ticked);
    QList<ReceivedInvoice> selectedDeductionRecords() const;
    QCoro::Task<> submitSelectedForDeduction();
    // The user's 刷新抵扣状态. One at a time: a press while one runs does nothing. Invoices sent
    // for deduction stay held in the space's ledger: an accepted selection is freed by the first
    // refresh that starts after its result is known (its answer, or its polled result) and reloads
    // the list; one whose result is unknown (an answer lost, a poll given up, the page left while
    // polling) only by such a refresh of the user's or a list that shows their status changed.
    QCoro::Task<> refreshDeductionStatus();

    // "处理中" or "结果未知，正在核对" while a collection for the subject, sent from any page, has no
    // known outcome; empty otherwise. A collection is not sent again meanwhile.
    QString syncHeldText() const;
    QCoro::Task<> runReceivedInvoiceSync(ReceivedInvoiceSyncRequest request);

    QCoro::Task<> downloadReceivedInvoiceFile(ReceivedInvoice invoice, QString format);

Q_SIGNALS:
    void changed();

private:
    void message(const QString &text, bool isError = false);
    ReceivedInvoiceFilter currentFilter() const;
    void scheduleSelectResultPoll(const QString &requestId, int attempt);
    QCoro::Task<> pollSelectResult(QString requestId, int attempt);
    // The polled selection's result is in (its invoices wait for a refresh), it was refused (they
    // are free), or it is followed no more (they stay held with an unknown outcome).
    enum class PolledOutcome { done, refused, unknown };
    void resultOfPolledSelectionKnown(PolledOutcome outcome = PolledOutcome::done);
    // The ledger's entry of the accepted selection of ids, while it waits for a read.
    std::optional<quint64> selectionAwaitingRead(const QStringList &ids) const;
    QCoro::Task<> runDeductionRefresh(bool byUser);
    // A refresh for a selection's sake, which then says doneText: runs one, or one more round after
    // the running one, whose list may have been read before the selection.
    QCoro::Task<> refreshAfterSelection(QString doneText);
    // One synchronisation and list reload; true when the list shows statuses read after it began.
    QCoro::Task<bool> runDeductionRefreshRound(bool byUser);
    // The subject and period a synchronisation reads the statuses of.
    QString syncScope() const;
    // Settles the selections whose rows the list just read (begun at listBegunAt) shows decided.
    void settleShownSelections(quint64 listBegunAt);
    void scheduleReceivedInvoiceSyncPoll(const QString &syncLogId, int attempt);
    QCoro::Task<> pollReceivedInvoiceSync(QString syncLogId, int attempt);

    InvoiceRepositoryPtr m_repository;
    ReceivedInvoicesPageHost *m_host;
    bool m_loadingSubjects = true;
    bool m_loadingList = false;
    bool m_syncing = false;
    bool m_refreshingDeduction = false;
    bool m_submittingSelection = false;
    std::optional<QString> m_errorText;
    QList<TaxpayerSubject> m_subjects;
    std::optional<TaxpayerSubject> m_subject;
    QList<ReceivedInvoice> m_records;
    ReceivedInvoiceSummary m_summary;
    QSet<QString> m_selectedIds;
    std::shared_ptr<backend::ChangeLedger> m_changes;
    // The ledger's entry of the selection whose result is polled.
    std::optional<quint64> m_polledSelection;
    quint64 m_deductionRound = 0;  // refresh rounds started
    bool m_deductionRefreshQueued = false;
    // Shown by the first successful round at or after the given one.
    std::optional<std::pair<quint64, QString>> m_selectionDoneText;
    // The selection and the synchronisation job being polled: an older one's answer changes nothing.
    QString m_polledRequestId;
    QString m_polledSyncLogId;
    QString m_category;
    QString m_kindCode;
    QString m_deductionStatus;
    QDateTime m_startDate;
    QDateTime m_endDate;
    int m_pageIndex = 0;
    qint64 m_total = 0;
    QString m_downloadingFileKey;
    quint64 m_listSerial = 0;
    // The ledger's clock when the latest status synchronisation (of any kind, of the user's) began,
    // and the subject and period it read (syncScope).
    QString m_statusesSyncedFor;
    quint64 m_statusesSyncedAt = 0;
    quint64 m_statusesSyncedByUserAt = 0;
    int m_pollIntervalMs = 3000;
    QTimer *m_selectResultPollTimer;
    QTimer *m_syncPollTimer;
};

}  // namespace kestrin::finance
