/*
 * Drives the received-invoice page: it chooses a taxpayer subject, loads lists and summaries,
 * sends ticked invoices for deduction, collects invoices from the tax bureau and fetches their
 * files. Requests are coroutines that test a QPointer before touching the state again, and a
 * serial or a polled id discards overtaken answers. A deduction goes from sending to polling, then
 * to a status refresh and a list reload; meanwhile the change ledger holds its invoices, until a
 * shown list settles them. The view follows changed(), and messages go through the host.
 */
#include "app/finance/received_invoice/received_invoices_page_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/background_task.h"
#include "app/backend/files/local_file_locations.h"
#include "app/backend/user_error_text.h"
#include "app/finance/invoice/invoice_change_keys.h"
#include "app/finance/received_invoice/received_invoice_file.h"
#include "app/finance/received_invoice/received_invoice_rules.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/format/clock.h"

#include <QPointer>
#include <QTimer>

#include <utility>

namespace kestrin::finance {

using backend::userErrorText;

namespace {

// Both limits count attempts from 0, so a selection is polled at attempts 0 to 29 and given up at
// 30. A poll that fails uses up an attempt too.
constexpr int kReceivedSelectResultPollLimit = 30;
constexpr int kReceivedSyncPollLimit = 100;

QDateTime receivedTodayMidnight() { return ui::currentDateTime().date().startOfDay(); }

QDateTime receivedFirstOfMonthMidnight()
{
    const QDate today = ui::currentDateTime().date();
    return QDate(today.year(), today.month(), 1).startOfDay();
}

// The parent owns the timer, so a waiting poll ends with the page state. It fires once; the next
// poll is armed only after the previous answer, which keeps polls from overlapping.
QTimer *receivedOneShotTimer(QObject *parent)
{
    auto *timer = new QTimer(parent);
    timer->setSingleShot(true);
    return timer;
}

// Replaces what the timer runs and starts it.
void receivedArmTimer(QTimer *timer, int ms, QObject *context, std::function<void()> run)
{
    // The old connection has to go first: otherwise each arming would add one, and a single
    // timeout would run every earlier poll again. The disconnect removes all receivers of this
    // timer's timeout, so nothing else should be connected to it.
    timer->stop();
    QObject::disconnect(timer, &QTimer::timeout, nullptr, nullptr);
    QObject::connect(timer, &QTimer::timeout, context, std::move(run));
    timer->start(ms);
}

// Keeps the order of the ids, which matters to selectionAwaitingRead: it compares the whole key
// list with the one in the ledger.
QStringList deductionKeys(const QStringList &ids)
{
    QStringList keys;
    for (const QString &id : ids)
        keys.append(deductionKey(id));
    return keys;
}

// The request id may arrive under any of three names; the first filled one is taken. An empty
// result means there is nothing to poll.
QString receivedRequestIdOf(const ProviderInvokeResult &result)
{
    return backend::firstFilledText({backend::textOrFallback(backend::jsonAt(result.data, "taskId")),
                                     backend::textOrFallback(backend::jsonAt(result.data, "reqId")),
                                     backend::textOrFallback(backend::jsonAt(result.data, "requestId"))},
                                    QString());
}

}  // namespace

// m_changes is made from m_repository, so m_repository must be declared before it: members are
// initialised in the order of their declaration. Without a repository the state gets a ledger of
// its own, which gives the connection below a sender.
ReceivedInvoicesPageState::ReceivedInvoicesPageState(InvoiceRepositoryPtr repository, ReceivedInvoicesPageHost *host,
                                                     QObject *parent)
    : QObject(parent),
      m_repository(std::move(repository)),
      m_host(host),
      m_changes(m_repository ? m_repository->changes() : std::make_shared<backend::ChangeLedger>()),
      m_selectResultPollTimer(receivedOneShotTimer(this)),
      m_syncPollTimer(receivedOneShotTimer(this))
{
    m_startDate = receivedFirstOfMonthMidnight();
    m_endDate = receivedTodayMidnight();
    // A selection sent or settled elsewhere changes what this page offers.
    connect(m_changes.get(), &backend::ChangeLedger::changed, this, &ReceivedInvoicesPageState::changed);
}

ReceivedInvoicesPageState::~ReceivedInvoicesPageState()
{
    // The page this state belongs to is going too: the ledger's change below must not reach it
    // through this state's own signal while it is half destroyed.
    disconnect(m_changes.get(), nullptr, this, nullptr);
    // Its result is polled no more: the bureau may still take the invoices.
    if (m_polledSelection)
        m_changes->answerLost(*m_polledSelection);
}

// False as well while no subject is chosen, so a true answer also promises that m_subject holds a
// value.
bool ReceivedInvoicesPageState::subjectIsGeneralTaxpayer() const { return m_subject && isGeneralTaxpayer(*m_subject); }

bool ReceivedInvoicesPageState::selectResultPollPending() const { return m_selectResultPollTimer->isActive(); }

bool ReceivedInvoicesPageState::syncPollPending() const { return m_syncPollTimer->isActive(); }

void ReceivedInvoicesPageState::message(const QString &text, bool isError)
{
    if (m_host)
        m_host->showReceivedInvoiceMessage(text, isError);
}

// List ---------------------------------------------------------------------------------------------

void ReceivedInvoicesPageState::initReceivedInvoicesPage()
{
    // The dates are worked out again here: a state built on the last day of a month and opened on
    // the next starts with the new month. The load is not awaited, as it reports its own errors.
    m_startDate = receivedFirstOfMonthMidnight();
    m_endDate = receivedTodayMidnight();
    loadReceivedInvoices();
}

QCoro::Task<> ReceivedInvoicesPageState::loadReceivedInvoices()
{
    // After a co_await this object may be gone. The local copies let the coroutine go on without
    // reading a member, and members may be touched only once self has been tested.
    QPointer<ReceivedInvoicesPageState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    try {
        const QList<TaxpayerSubject> subjects = co_await repository->fetchTaxpayerSubjects();
        if (!self)
            co_return;
        m_subjects = subjects;
        m_subject = preferredSubject(subjects);
        m_loadingSubjects = false;
        m_errorText.reset();
        Q_EMIT changed();
        // The reload puts failures of its own requests into m_errorText, so the catch below mainly
        // serves the subject request. Nothing follows this line, so self needs no further test.
        if (m_subject)
            co_await reloadReceivedInvoiceList(true);
    } catch (...) {
        if (!self)
            co_return;
        m_loadingSubjects = false;
        m_errorText = userErrorText(std::current_exception());
        Q_EMIT changed();
    }
}

// The one place where the page's choices become a filter; the list and the summary both take
// theirs from here.
ReceivedInvoiceFilter ReceivedInvoicesPageState::currentFilter() const
{
    ReceivedInvoiceFilter filter;
    filter.taxpayerNum = m_subject ? m_subject->taxpayerNum : QString();
    filter.invoiceCategory = m_category;
    filter.providerInvoiceTypeCode = m_kindCode;
    // A status chosen for a general taxpayer is ignored for other subjects but not erased, so it
    // applies again once a general taxpayer is the subject.
    filter.deductionStatus = subjectIsGeneralTaxpayer() ? m_deductionStatus : QString();
    filter.startDate = m_startDate;
    filter.endDate = m_endDate;
    return filter;
}

// Answers true only when the answer to this very call is now shown. It is false without a subject
// or taxpayer number, after a failure, when a newer reload has overtaken this one, and when the
// page state has gone.
QCoro::Task<bool> ReceivedInvoicesPageState::reloadReceivedInvoiceList(bool resetPage, bool withSummary)
{
    if (!m_subject || m_subject->taxpayerNum.trimmed().isEmpty())
        co_return false;
    QPointer<ReceivedInvoicesPageState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    if (resetPage)
        m_pageIndex = 0;
    // Numbers the reloads so that only the latest may write its answer. If reload 5 starts while 4
    // is waiting, the answer to 4 finds m_listSerial at 5 and is dropped; reload 5 then clears
    // m_loadingList.
    const quint64 serial = ++m_listSerial;
    // Taken before the request goes out, so that a change made while the list is on its way is not
    // settled by a list that may not show it yet.
    const quint64 begunAt = m_changes->readBegins();
    m_loadingList = true;
    m_errorText.reset();
    Q_EMIT changed();

    // One copy serves both requests, so the rows and the totals belong to the same selection even
    // if the user edits the filter during the wait.
    const ReceivedInvoiceFilter filter = currentFilter();
    const ReceivedInvoiceSummary previousSummary = m_summary;
    // A QCoro task starts when it is created. Creating both before awaiting either lets the two
    // requests run side by side.
    QCoro::Task<ReceivedInvoicePageResult> pageTask = repository->fetchReceivedInvoicePage(filter, m_pageIndex);
    std::optional<QCoro::Task<ReceivedInvoiceSummary>> summaryTask;
    if (withSummary)
        summaryTask.emplace(repository->fetchReceivedInvoiceSummary(filter));
    std::exception_ptr failure;
    ReceivedInvoicePageResult page;
    ReceivedInvoiceSummary summary = previousSummary;
    try {
        page = co_await std::move(pageTask);
    } catch (...) {
        failure = std::current_exception();
    }
    // The summary is awaited even when the page has failed, so neither request is left behind; the
    // first failure is the one reported.
    if (summaryTask) {
        try {
            summary = co_await std::move(*summaryTask);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    // The order of the tests matters: m_listSerial may be read only if the state still exists.
    if (!self || serial != m_listSerial)
        co_return false;
    // A failure leaves the rows, total, summary and ticks as they were and only sets the error
    // text.
    if (failure) {
        m_errorText = userErrorText(failure);
    } else {
        m_records = page.records;
        m_total = page.total;
        // Has to come after m_records is replaced, since it walks the new rows, and before
        // changed(), so that the view draws them with their holds already updated.
        settleShownSelections(begunAt);
        if (withSummary)
            m_summary = summary;
        // The ticks belonged to the previous rows, so a new list starts with none.
        m_selectedIds.clear();
    }
    m_loadingList = false;
    Q_EMIT changed();
    co_return !failure;
}

// Names what a status refresh covered: one subject and one date range. Category, kind and status
// filters are left out because syncCertificationStatus is not given them, so changing those keeps
// the refresh valid.
QString ReceivedInvoicesPageState::syncScope() const
{
    return (m_subject ? m_subject->taxpayerNum.trimmed() : QString()) + u'|' + m_startDate.toString(Qt::ISODate) + u'|'
           + m_endDate.toString(Qt::ISODate);
}

void ReceivedInvoicesPageState::settleShownSelections(quint64 listBegunAt)
{
    // Only a row shows its invoice's status: one the page leaves out stays held for a read that
    // shows it. An invoice no longer available was taken by its selection (it was available when
    // sent); one still available shows a selection's outcome once statuses were read after it.
    const bool synced = m_statusesSyncedFor == syncScope();
    for (const ReceivedInvoice &record : std::as_const(m_records)) {
        const QString key = deductionKey(record.id);
        const backend::ChangeEntry *entry = m_changes->entryFor(key);
        if (!entry)
            continue;
        // The settling time differs by case. A changed status is proof in itself, so the time of
        // this list counts. An AVAILABLE row proves only as much as the last status refresh, so
        // the earlier time at which that began is used. For an unknown outcome
        // m_statusesSyncedByUserAt must also be non-zero; 0 means the user has not refreshed this
        // scope.
        if (record.deductionStatus != QLatin1String("AVAILABLE"))
            m_changes->settle(key, listBegunAt);
        else if (synced && entry->status == backend::ChangeStatus::awaitingRead)
            m_changes->settle(key, m_statusesSyncedAt);
        else if (synced && entry->status == backend::ChangeStatus::outcomeUnknown && m_statusesSyncedByUserAt)
            m_changes->settle(key, m_statusesSyncedByUserAt);
    }
}

void ReceivedInvoicesPageState::goToReceivedInvoicePage(int index)
{
    // The index is zero-based: with 3 pages, 0 to 2 pass. A click during a load is ignored.
    if (m_loadingList || index < 0 || index >= pageCount())
        return;
    m_pageIndex = index;
    Q_EMIT changed();
    // The first false keeps the page index just set, and the second skips the summary, which is
    // not divided into pages.
    reloadReceivedInvoiceList(false, false);
}

void ReceivedInvoicesPageState::setCategory(const QString &category)
{
    m_category = category;
    // Drops a kind the new category does not list, as the two together would match nothing. Kind
    // "81" survives a change to SPECIAL but not one to ORDINARY; the empty category keeps every
    // listed kind. Like the other setters, this one does not reload the list.
    if (!m_kindCode.isEmpty()) {
        bool kept = false;
        for (const ReceivedFilterOption &option : invoiceKindOptions(category))
            kept = kept || option.value == m_kindCode;
        if (!kept)
            m_kindCode.clear();
    }
    Q_EMIT changed();
}

void ReceivedInvoicesPageState::setKindCode(const QString &code)
{
    m_kindCode = code;
    Q_EMIT changed();
}

void ReceivedInvoicesPageState::setDeductionStatusFilter(const QString &status)
{
    m_deductionStatus = status;
    Q_EMIT changed();
}

void ReceivedInvoicesPageState::setStartDate(QDate date)
{
    // The start never passes the end: with a range from the 1st to the 10th, a start on the 15th
    // moves the end to the 15th too.
    m_startDate = date.startOfDay();
    if (m_endDate < m_startDate)
        m_endDate = m_startDate;
    Q_EMIT changed();
}

void ReceivedInvoicesPageState::setEndDate(QDate date)
{
    // The mirror case: with a start on the 8th, an end on the 5th pulls the start back to the 5th.
    m_endDate = date.startOfDay();
    if (m_startDate > m_endDate)
        m_startDate = m_endDate;
    Q_EMIT changed();
}

// The subject stays chosen. Unlike the single setters, this reloads at once, from the first page
// and with the summary.
void ReceivedInvoicesPageState::resetReceivedInvoiceFilters()
{
    m_category.clear();
    m_kindCode.clear();
    m_deductionStatus.clear();
    m_startDate = receivedFirstOfMonthMidnight();
    m_endDate = receivedTodayMidnight();
    Q_EMIT changed();
    reloadReceivedInvoiceList(true);
}

// Deduction ----------------------------------------------------------------------------------------

bool ReceivedInvoicesPageState::canSelectForDeduction(const ReceivedInvoice &invoice) const
{
    // The row alone is not enough: it can still say AVAILABLE after its invoice was sent, here or
    // from another page, and only the ledger knows that.
    return isSelectableForDeduction(invoice) && !m_changes->isHeld(deductionKey(invoice.id));
}

QString ReceivedInvoicesPageState::deductionHeldText(const ReceivedInvoice &invoice) const
{
    return m_changes->heldText(deductionKey(invoice.id));
}

void ReceivedInvoicesPageState::toggleDeductionSelection(const ReceivedInvoice &invoice, bool ticked)
{
    // Tested again at the click, because the invoice may have become held since its row was drawn.
    if (!canSelectForDeduction(invoice))
        return;
    if (ticked)
        m_selectedIds.insert(invoice.id);
    else
        m_selectedIds.remove(invoice.id);
    Q_EMIT changed();
}

QList<ReceivedInvoice> ReceivedInvoicesPageState::selectedDeductionRecords() const
{
    // Walks the rows rather than the id set, so the result follows the list's order and an id
    // without a shown row is not sent.
    QList<ReceivedInvoice> selected;
    for (const ReceivedInvoice &record : m_records)
        if (m_selectedIds.contains(record.id))
            selected.append(record);
    return selected;
}

QCoro::Task<> ReceivedInvoicesPageState::submitSelectedForDeduction()
{
    QPointer<ReceivedInvoicesPageState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    // This copy fixes what is sent. The total, the ids and the question to the user all come from
    // it, so ticks changed while the dialog is open have no effect.
    const QList<ReceivedInvoice> selected = selectedDeductionRecords();
    if (selected.isEmpty() || !m_subject) {
        message(QStringLiteral("请先选择待勾选的可抵扣发票"));
        co_return;
    }
    if (m_submittingSelection)
        co_return;
    const QString taxpayerNum = m_subject->taxpayerNum;
    QStringList ids;
    QString text;
    try {
        Quantity total;
        for (const ReceivedInvoice &record : selected) {
            // An invoice without a valid amount but with tax 13.00 and one with a valid amount of
            // 6.50 add up to 19.50. If the sum overflows, the catch below ends the submission
            // before the user is asked.
            total += effectiveTaxAmount(record);
            ids.append(record.id);
        }
        text = QStringLiteral("将勾选 %1 张发票，有效税额合计 %2 元。提交后将进入税局抵扣流程。")
                   .arg(selected.size())
                   .arg(ui::formatAmount(total));
    } catch (const ui::MoneyOverflow &) {
        message(QStringLiteral("有效税额合计超出可计算范围，请减少勾选的发票"), true);
        co_return;
    }
    // A dialog closed without an answer gives nullopt, which is treated like a refusal; only an
    // explicit true goes on.
    const std::optional<bool> confirmed = co_await m_host->confirmDeductionSelection(text);
    if (!self || confirmed != true)
        co_return;
    m_submittingSelection = true;
    Q_EMIT changed();
    try {
        // Accepted, the invoices stay held in the ledger until a refresh of the statuses begun
        // after the answer shows them, also when this page has gone by then.
        const ProviderInvokeResult result = co_await repository->submitDeductionSelection(taxpayerNum, ids, this);
        if (!self)
            co_return;
        // After a refusal the ticks stay, so the user can correct the selection and send it again.
        if (!result.success) {
            message(result.message, true);
        } else {
            m_selectedIds.clear();
            const QString requestId = receivedRequestIdOf(result);
            // With a request id the bureau is still working and the result has to be polled;
            // without one the selection counts as finished and the statuses are refreshed at once.
            if (!requestId.isEmpty()) {
                // An older selection still polled is followed no more: its outcome stays unknown.
                if (!m_polledRequestId.isEmpty())
                    resultOfPolledSelectionKnown(PolledOutcome::unknown);
                // The earlier selection must be closed before this assignment, or its ledger
                // ticket would be overwritten and lost. Marking the new one as pending keeps a
                // list read in the meantime from settling it before the result is known.
                m_polledSelection = selectionAwaitingRead(ids);
                if (m_polledSelection)
                    m_changes->resultPending(*m_polledSelection);
                Q_EMIT changed();
                message(QStringLiteral("税局已受理勾选，正在确认处理结果"));
                // Set before the first poll is armed, since each poll's answer is compared with
                // this id.
                m_polledRequestId = requestId;
                scheduleSelectResultPoll(requestId, 0);
            } else {
                Q_EMIT changed();
                co_await refreshAfterSelection(QStringLiteral("发票勾选完成"));
                if (!self)
                    co_return;
            }
        }
    } catch (...) {
        if (!self)
            co_return;
        const std::exception_ptr failure = std::current_exception();
        // A lost answer leaves open whether the invoices were taken, so the ticks go and nothing
        // is resent by accident. After other errors the ticks remain for another try.
        if (backend::isAnswerLost(failure)) {
            // The ledger keeps them held with their outcome unknown.
            m_selectedIds.clear();
            message(QString::fromUtf8(kDeductionAnswerLostText), true);
        } else {
            message(userErrorText(failure), true);
        }
    }
    if (!self)
        co_return;
    m_submittingSelection = false;
    Q_EMIT changed();
}

void ReceivedInvoicesPageState::scheduleSelectResultPoll(const QString &requestId, int attempt)
{
    m_selectResultPollTimer->stop();
    if (attempt >= kReceivedSelectResultPollLimit) {
        // The result stays unknown: the invoices stay locked until the user refreshes the statuses.
        resultOfPolledSelectionKnown(PolledOutcome::unknown);
        message(QStringLiteral("勾选仍在处理中，请稍后刷新抵扣状态"));
        return;
    }
    // The lambda carries its own request id and attempt number, so the timer needs no further
    // state and an outdated poll can be recognised.
    receivedArmTimer(m_selectResultPollTimer, m_pollIntervalMs, this, [this, requestId, attempt] { pollSelectResult(requestId, attempt); });
}

// The id is taken by value: the coroutine outlives the call from the timer's lambda, whose
// captures disappear when the timer is armed anew.
QCoro::Task<> ReceivedInvoicesPageState::pollSelectResult(QString requestId, int attempt)
{
    if (!m_subject)
        co_return;
    QPointer<ReceivedInvoicesPageState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const QString taxpayerNum = m_subject->taxpayerNum;
    try {
        const ProviderInvokeResult result = co_await repository->fetchDeductionSelectResult(taxpayerNum, requestId);
        // A newer selection may have replaced this one during the wait, or it may have been
        // closed. Its answer must then neither change the ledger nor start another poll.
        if (!self || requestId != m_polledRequestId)
            co_return;
        if (!result.success) {
            // The bureau refused it: nothing was taken, and the list's statuses stand.
            resultOfPolledSelectionKnown(PolledOutcome::refused);
            message(result.message, true);
            co_return;
        }
        const QString zt = backend::textOrFallback(backend::jsonAt(result.data, "zt"));
        // Only an empty zt or "3" ends the polling. Any other value, say "1" at attempt 4, arms
        // attempt 5.
        if (!zt.isEmpty() && zt != QLatin1String("3")) {
            scheduleSelectResultPoll(requestId, attempt + 1);
            co_return;
        }
        // Must come before the refresh: the ledger then waits for a read, and the refresh, which
        // begins later, is recent enough to settle the invoices.
        resultOfPolledSelectionKnown();
        co_await refreshAfterSelection(QStringLiteral("发票勾选结果已更新"));
    } catch (...) {
        // An error while asking says nothing about the selection, so the poll is repeated until
        // the limit is reached.
        if (self && requestId == m_polledRequestId)
            scheduleSelectResultPoll(requestId, attempt + 1);
    }
}

void ReceivedInvoicesPageState::resultOfPolledSelectionKnown(PolledOutcome outcome)
{
    // Clearing the id turns away answers still on their way. The ticket is taken out of the member
    // before the ledger is told, so neither a reaction to the ledger's signal nor the destructor
    // can report it twice.
    m_polledRequestId.clear();
    if (const std::optional<quint64> ticket = std::exchange(m_polledSelection, std::nullopt)) {
        if (outcome == PolledOutcome::done)
            m_changes->awaitRead(*ticket);  // a refresh begun from now shows it
        else if (outcome == PolledOutcome::refused)
            m_changes->answered(*ticket);
        else
            m_changes->answerLost(*ticket);
    }
    Q_EMIT changed();
}

// One submission is one ledger entry under the keys of all its invoices, so the first id finds it.
// The comparison of the whole key list rules out an entry of another selection that shares that
// invoice.
std::optional<quint64> ReceivedInvoicesPageState::selectionAwaitingRead(const QStringList &ids) const
{
    // None when a read has shown it already.
    const backend::ChangeEntry *entry = ids.isEmpty() ? nullptr : m_changes->entryFor(deductionKey(ids.first()));
    if (!entry || entry->status != backend::ChangeStatus::awaitingRead || entry->keys != deductionKeys(ids))
        return std::nullopt;
    return entry->ticket;
}

QCoro::Task<> ReceivedInvoicesPageState::refreshAfterSelection(QString doneText)
{
    // The text is bound to the first round that can show the selection. If round 3 is running, it
    // is marked 4: round 3 ends without announcing it, and round 4 does. Should round 4 fail, the
    // text waits for round 5.
    m_selectionDoneText = std::pair(m_deductionRound + 1, std::move(doneText));
    // The running round may have read the statuses before this selection finished, so another is
    // queued instead of relying on it.
    if (m_refreshingDeduction) {
        m_deductionRefreshQueued = true;
        co_return;
    }
    co_await runDeductionRefresh(false);
}

QCoro::Task<> ReceivedInvoicesPageState::refreshDeductionStatus() { return runDeductionRefresh(true); }

QCoro::Task<> ReceivedInvoicesPageState::runDeductionRefresh(bool byUser)
{
    // Deduction statuses are refreshed for general taxpayers only, and one refresh runs at a time;
    // a second request by the user is dropped, not queued.
    if (!subjectIsGeneralTaxpayer() || m_refreshingDeduction)
        co_return;
    QPointer<ReceivedInvoicesPageState> self = this;
    m_refreshingDeduction = true;
    Q_EMIT changed();
    do {
        // Cleared before the round starts, so a selection that finishes during it leads to one
        // more. Several finishing in the same round share that single extra one.
        m_deductionRefreshQueued = false;
        co_await runDeductionRefreshRound(byUser);
        if (!self)
            co_return;
        byUser = false;  // a queued round is the selection's
    } while (m_deductionRefreshQueued && subjectIsGeneralTaxpayer());
    m_refreshingDeduction = false;
    Q_EMIT changed();
}

// One round has two halves: the bureau's statuses are synchronised first, then the list is read to
// show them. True means that both succeeded and the list is on screen.
QCoro::Task<bool> ReceivedInvoicesPageState::runDeductionRefreshRound(bool byUser)
{
    QPointer<ReceivedInvoicesPageState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const quint64 round = ++m_deductionRound;
    const std::shared_ptr<backend::ChangeLedger> changes = m_changes;
    // Taken before the request is sent, so selections made while it runs count as later and are
    // not settled by its statuses.
    const quint64 begunAt = changes->readBegins();
    try {
        // m_subject can be read without a test: runDeductionRefresh checks for a general taxpayer
        // before the first round and again before each queued one.
        const ProviderInvokeResult result =
            co_await repository->syncCertificationStatus(m_subject->taxpayerNum, m_startDate, m_endDate);
        if (!self)
            co_return false;
        if (!result.success) {
            message(result.message, true);
            co_return false;
        }
        // Every list read from now shows statuses read after this round began: of the selections
        // before it, those answered are shown where their rows are; one still polled stays held,
        // and one whose outcome is unknown only a refresh of the user's frees.
        if (m_statusesSyncedFor != syncScope())
            m_statusesSyncedByUserAt = 0;
        // Written only after the comparison above: a user's refresh for another subject or period
        // says nothing about these rows, so its time is reset when the scope changes.
        m_statusesSyncedFor = syncScope();
        m_statusesSyncedAt = begunAt;
        if (byUser)
            m_statusesSyncedByUserAt = begunAt;
        // The three sync members must be set by now, as settleShownSelections reads them while
        // this list is being shown.
        const bool shown = co_await reloadReceivedInvoiceList(true);
        if (!self || !shown)
            co_return false;
        Q_EMIT changed();
        message(result.message);
        // Comes after the refresh's own message and stays unsaid while the round is older than the
        // one the text was marked with.
        if (m_selectionDoneText && m_selectionDoneText->first <= round) {
            message(m_selectionDoneText->second);
            m_selectionDoneText.reset();
        }
        co_return true;
    } catch (...) {
        if (self)
            message(userErrorText(std::current_exception()), true);
    }
    co_return false;
}

// Synchronisation ----------------------------------------------------------------------------------

QString ReceivedInvoicesPageState::syncHeldText() const
{
    return m_subject ? m_changes->heldText(receivedSyncKey(m_subject->taxpayerNum)) : QString();
}

// Starts one collection for a subject. A quick job ends within this call; a longer one is handed
// to the poll timer by its log id.
QCoro::Task<> ReceivedInvoicesPageState::runReceivedInvoiceSync(ReceivedInvoiceSyncRequest request)
{
    if (m_syncing)
        co_return;
    // A collection sent from this page or one left meanwhile: its job may be running. Nothing goes
    // until its answer came or the log read after a lost one showed it.
    if (const std::optional<backend::ChangeStatus> held = m_changes->statusOf(receivedSyncKey(request.taxpayerNum))) {
        message(*held == backend::ChangeStatus::inFlight ? QString::fromUtf8(kReceivedSyncInFlightText)
                                                         : QString::fromUtf8(kReceivedSyncUnknownText),
                true);
        co_return;
    }
    QPointer<ReceivedInvoicesPageState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    m_syncing = true;
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        // At most one of the two is filled: "DAY" passes the date as day, "MONTH" as month, and
        // any other mode passes neither.
        const std::optional<QDate> day = request.syncMode == QLatin1String("DAY") ? std::optional(request.date) : std::nullopt;
        const std::optional<QDate> month = request.syncMode == QLatin1String("MONTH") ? std::optional(request.date) : std::nullopt;
        const ReceivedInvoiceSyncResult result =
            co_await repository->startReceivedInvoiceSync(day, month, request.syncMode, request.taxpayerNum, this);
        if (!self)
            co_return;
        // SUCCESS reloads the list before the message, so the counts appear together with the new
        // rows. PROCESSING needs a log id to be polled; without one it lands in the last branch,
        // where only FAILED is shown as an error.
        if (result.status == QLatin1String("SUCCESS")) {
            co_await reloadReceivedInvoiceList(true);
            if (!self)
                co_return;
            message(!result.message.isEmpty() ? result.message
                                               : QStringLiteral("同步完成：新增 %1 条，更新 %2 条")
                                                     .arg(result.insertedCount)
                                                     .arg(result.updatedCount));
        } else if (result.status == QLatin1String("PROCESSING") && !result.syncLogId.isEmpty()) {
            message(!result.message.isEmpty() ? result.message : QStringLiteral("税局正在归集发票，完成后自动刷新"));
            m_polledSyncLogId = result.syncLogId;
            scheduleReceivedInvoiceSyncPoll(result.syncLogId, 0);
        } else {
            message(!result.message.isEmpty() ? result.message : QStringLiteral("归集任务未完成，请查看同步记录"),
                    result.status == QLatin1String("FAILED"));
        }
    } catch (...) {
        // Only stored here, so that a single test of self below covers both the normal and the
        // failing path.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure && backend::isAnswerLost(failure)) {
        // The collection may have started: its log row shows it, and the list of invoices does not.
        // It stays held until the log is read.
        message(QString::fromUtf8(kReceivedSyncAnswerLostText), true);
    } else if (failure) {
        message(userErrorText(failure), true);
    }
    // Ends the request, not the job: a collection in PROCESSING goes on being followed by
    // m_syncPollTimer.
    m_syncing = false;
    Q_EMIT changed();
}

// Attempts 0 to 99 are polled. Giving up at 100 changes only what this page follows; the message
// sends the user to the sync log for the outcome.
void ReceivedInvoicesPageState::scheduleReceivedInvoiceSyncPoll(const QString &syncLogId, int attempt)
{
    m_syncPollTimer->stop();
    if (attempt >= kReceivedSyncPollLimit) {
        message(QStringLiteral("归集仍在处理中，可稍后在同步记录中查看"));
        return;
    }
    receivedArmTimer(m_syncPollTimer, m_pollIntervalMs, this, [this, syncLogId, attempt] { pollReceivedInvoiceSync(syncLogId, attempt); });
}

QCoro::Task<> ReceivedInvoicesPageState::pollReceivedInvoiceSync(QString syncLogId, int attempt)
{
    QPointer<ReceivedInvoicesPageState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    ReceivedInvoiceSyncResult result;
    try {
        result = co_await repository->refreshReceivedInvoiceSync(syncLogId);
    } catch (...) {
        // A failed poll does not mean a failed job, so it is asked again, unless a newer
        // collection has taken over the polling.
        if (self && syncLogId == m_polledSyncLogId)
            scheduleReceivedInvoiceSyncPoll(syncLogId, attempt + 1);
        co_return;
    }
    // The answer counts only for the collection followed last; an older one stays silent.
    if (!self || syncLogId != m_polledSyncLogId)
        co_return;
    if (result.status == QLatin1String("PROCESSING")) {
        scheduleReceivedInvoiceSyncPoll(syncLogId, attempt + 1);
    } else if (result.status == QLatin1String("SUCCESS")) {
        // The rows are reloaded before success is announced, and self is tested again because the
        // reload is another wait.
        co_await reloadReceivedInvoiceList(true);
        if (!self)
            co_return;
        message(!result.message.isEmpty() ? result.message : QStringLiteral("已取得发票归集完成"));
    } else {
        message(!result.message.isEmpty() ? result.message : QStringLiteral("已取得发票归集未完成"),
                result.status == QLatin1String("FAILED"));
    }
}

// Files --------------------------------------------------------------------------------------------

QCoro::Task<> ReceivedInvoicesPageState::downloadReceivedInvoiceFile(ReceivedInvoice invoice, QString format)
{
    // The request needs the id, and only invoices with an electronic number have a file to fetch
    // here; others get a hint, not an error.
    if (invoice.id.trimmed().isEmpty() || invoice.electronicInvoiceNo.trimmed().isEmpty()) {
        message(QStringLiteral("当前仅支持下载数电发票文件"));
        co_return;
    }
    // One download runs at a time. A filled key marks it and names the invoice and format, such as
    // "17-PDF" for id 17.
    if (!m_downloadingFileKey.isEmpty())
        co_return;
    QPointer<ReceivedInvoicesPageState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    m_downloadingFileKey = invoice.id + QLatin1Char('-') + format;
    Q_EMIT changed();
    try {
        // From here to the preview only parameters and local values are used, so the file is still
        // saved when the user leaves the page; just the messages and the preview need it.
        const Json data = co_await repository->fetchReceivedInvoiceFile(format, invoice.id);
        const QString payload = receivedInvoiceFilePayload(data);
        if (payload.isEmpty()) {
            if (self)
                message(QStringLiteral("未获取到发票文件，请稍后重试"), true);
        } else {
            const QString folder = backend::applicationDownloadFolder();
            const QString fileName = receivedInvoiceFileName(invoice, format);
            // Decoding and the blocking write run away from the interface thread. The lambda holds
            // copies, so it does not depend on this page.
            const QString path = co_await backend::runInBackground([payload, folder, fileName] {
                return saveReceivedInvoiceFile(folder, fileName, decodeReceivedInvoiceFile(payload));
            });
            if (self)
                co_await m_host->previewReceivedInvoiceFile(fileName, path, receivedInvoiceMimeType(format));
        }
    } catch (...) {
        if (self)
            message(userErrorText(std::current_exception()), true);
    }
    if (!self)
        co_return;
    // Reached after failures as well; a key left filled would make the check at the top ignore
    // every later download.
    m_downloadingFileKey.clear();
    Q_EMIT changed();
}

}  // namespace kestrin::finance
