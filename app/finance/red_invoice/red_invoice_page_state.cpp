/*
 * Loads the red-invoice page, keeps the selected blue invoice with its red lines, and tracks which
 * platform operations are running. Both coroutines take a generation number before they wait and
 * write nothing if the page was closed, destroyed or overtaken by a newer call meanwhile. A load
 * also settles entries of the change ledger shared through the repository, so that changes with an
 * unknown outcome stop being held once a later read shows what they did. Views are told through
 * changed() after a step has written its fields.
 */
#include "app/finance/red_invoice/red_invoice_page_state.h"

#include "app/backend/app_errors.h"
#include "app/backend/user_error_text.h"
#include "app/backend/when_all.h"
#include "app/finance/invoice/invoice_change_keys.h"

#include <QPointer>

#include <algorithm>

namespace kestrin::finance {

using backend::settleFuture;

namespace {

// Ends the held flushes whose blue invoice the list of those not yet flushed shows, and, when that
// list was read whole, those it no longer shows (they were flushed).
void settleShownFlushes(backend::ChangeLedger &changes, const QList<IssuedInvoiceResult> &unflushed, bool wholeList,
                        quint64 begunAt)
{
    // The listed serials are turned into ledger keys first, so they compare directly with the keys
    // the entries carry.
    QSet<QString> listed;
    for (const IssuedInvoiceResult &invoice : unflushed)
        listed.insert(redFlushKey(invoice.invoiceReqSerialNo));
    const QString prefix = redFlushKey(QString());
    // An entry can carry several keys. The first that settles ends the search in that entry; when
    // settle() refuses one, the next is still tried.
    for (const backend::ChangeEntry &entry : changes.entriesWithPrefix(prefix))
        for (const QString &key : entry.keys)
            if (key.startsWith(prefix) && (wholeList || listed.contains(key)) && changes.settle(key, begunAt))
                break;
}

}  // namespace

// The wider bound is tested first, so 899 falls through to 2 columns and 599 to 1.
int redFlowModeColumns(int width) { return width >= 900 ? 3 : width >= 600 ? 2 : 1; }

// The ledger is read from m_repository because the parameter has already been moved from; this
// relies on m_repository being declared before m_changes. Without a repository the page gets a
// ledger of its own, so m_changes is never null.
RedInvoicePageState::RedInvoicePageState(InvoiceRepositoryPtr repository, QObject *parent)
    : QObject(parent),
      m_repository(std::move(repository)),
      m_changes(m_repository ? m_repository->changes() : std::make_shared<backend::ChangeLedger>())
{
    // A form held or freed from another page changes what this one offers.
    connect(m_changes.get(), &backend::ChangeLedger::changed, this, [this] {
        // Between close() and destruction the connection still exists, so the flag is what keeps a
        // closed page silent.
        if (!m_closed)
            Q_EMIT changed();
    });
}

// Works backwards from the ledger: cutting the prefix off a held key gives the form's subject,
// from which the action keys used by the buttons are rebuilt.
QHash<QString, QString> RedInvoicePageState::heldOperationLabels() const
{
    const QString prefix = redConfirmationKey(QString());
    QHash<QString, QString> labels;
    for (const backend::ChangeEntry &entry : m_changes->entriesWithPrefix(prefix))
        for (const QString &key : entry.keys)
            if (key.startsWith(prefix)) {
                const QString subject = key.mid(prefix.size());
                // One hold covers three operations on the form, so a single held subject yields
                // three entries with the same text.
                for (const char *operation : {"2.30", "2.31", "2.32"})
                    labels.insert(confirmationActionKey(QString::fromLatin1(operation), subject), m_changes->heldText(key));
            }
    return labels;
}

QString RedInvoicePageState::confirmationHeldText(const QString &subject) const
{
    return m_changes->heldText(redConfirmationKey(subject));
}

QCoro::Task<bool> RedInvoicePageState::loadRedInvoiceWorkbench()
{
    // The page may be destroyed while the coroutine waits. The QPointer then becomes null, and the
    // local copies of the repository and ledger stay valid without touching the page.
    QPointer<RedInvoicePageState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    if (m_closed)
        co_return false;
    // Raising the generation makes any load still waiting outdated.
    const quint64 generation = ++m_loadGeneration;
    const std::shared_ptr<backend::ChangeLedger> changes = m_changes;
    // The mark is taken before the reads are requested and handed to settle() later; taken
    // afterwards, it could credit a read with changes it was too early to see.
    const quint64 begunAt = changes->readBegins();
    m_pageLoading = true;
    m_loadErrorText.reset();
    Q_EMIT changed();

    IssuedResultQuery query;
    query.keyword = m_loadKeywordText;
    query.redFlushStatus = QStringLiteral("0");
    // All five reads are requested before the first is awaited. settleFuture hands back an error
    // as a value, so one failure does not leave the others unawaited.
    auto results = settleFuture(repository->fetchIssuedResults(query));
    auto afterSales = settleFuture(repository->fetchAfterSalesPage(m_loadKeywordText));
    auto confirmations = settleFuture(repository->fetchRedConfirmations());
    auto serial = settleFuture(repository->fetchInvoiceRequestSerialNo());
    auto subjects = settleFuture(repository->fetchTaxpayerSubjects());
    const auto resultsDone = co_await std::move(results);
    const auto afterSalesDone = co_await std::move(afterSales);
    const auto confirmationsDone = co_await std::move(confirmations);
    const auto serialDone = co_await std::move(serial);
    const auto subjectsDone = co_await std::move(subjects);
    // self is tested first because no member may be read once the page is gone. An overtaken load
    // leaves m_pageLoading alone, since the flag now belongs to the newer load.
    if (!self || m_closed || generation != m_loadGeneration)
        co_return false;
    m_pageLoading = false;
    // The first error in this order is the one shown. Returning here keeps the earlier page data
    // and settles nothing in the ledger.
    for (const std::exception_ptr &error :
         {resultsDone.error, afterSalesDone.error, confirmationsDone.error, serialDone.error, subjectsDone.error})
        if (error) {
            m_loadErrorText = backend::userErrorText(error);
            Q_EMIT changed();
            co_return false;
        }
    // The forms and applications read after a change whose answer was lost show what it did: their
    // list is read whole. A flush shows in the list of blue invoices not yet flushed, read a page
    // at a time: where it lists the invoice, or where its page held all of them.
    for (const QString &prefix : {redConfirmationKey(QString()), redApplicationKey(QString())})
        settleWithPrefix(*changes, prefix, begunAt);
    // The list counts as whole only when the page is not full and the total agrees. With a page
    // size of 20, 12 items of 12 are whole, but 20 of 20 are not.
    settleShownFlushes(*changes, resultsDone.value->items, resultsDone.value->items.size() < query.pageSize
                                                             && resultsDone.value->total <= resultsDone.value->items.size(),
                       begunAt);
    // Only keys marked before this load started are released. A key marked during load 4 stores 4,
    // so load 4 keeps it (4 < 4 is false) and load 5 removes it.
    for (auto it = m_endedWithNextLoad.begin(); it != m_endedWithNextLoad.end();) {
        if (it.value() < generation) {
            m_runningOperations.remove(it.key());
            it = m_endedWithNextLoad.erase(it);
        } else {
            ++it;
        }
    }
    // Filtering comes after the settling above, which needs the unfiltered list.
    m_issuedResults.clear();
    for (const IssuedInvoiceResult &result : resultsDone.value->items)
        if (isRedFlushCandidate(result))
            m_issuedResults.append(result);
    m_confirmations = *confirmationsDone.value;
    m_redRequestSerialNo = *serialDone.value;
    m_currentSubject = preferredSubject(*subjectsDone.value);
    // The selection is looked up again by serial so that it holds the freshly read record; an
    // invoice no longer among the candidates is deselected together with its lookup.
    if (m_selectedBlueInvoice) {
        const QString serialNo = m_selectedBlueInvoice->invoiceReqSerialNo;
        m_selectedBlueInvoice.reset();
        for (const IssuedInvoiceResult &result : std::as_const(m_issuedResults))
            if (result.invoiceReqSerialNo == serialNo)
                m_selectedBlueInvoice = result;
        if (!m_selectedBlueInvoice)
            m_selectedLookup.reset();
    }
    if (!m_searchStarted)
        m_systemBlueInvoices.clear();
    prefillApplication();
    Q_EMIT changed();
    co_return true;
}

// Entering the quick mode starts from an empty selection and result list but keeps the typed
// number and date. Other modes leave the selection as it is.
void RedInvoicePageState::selectRedFlowMode(InvoiceAfterSaleMode mode)
{
    m_afterSaleMode = mode;
    if (mode == InvoiceAfterSaleMode::quick) {
        clearSelection();
        m_externalBlueInvoice.reset();
        m_searchValidationText.reset();
        m_systemBlueInvoices.clear();
        m_searchStarted = false;
    }
    Q_EMIT changed();
}

void RedInvoicePageState::backToModeSelection()
{
    m_afterSaleMode.reset();
    Q_EMIT changed();
}

QString RedInvoicePageState::currentSubjectTaxpayerNum() const
{
    return m_currentSubject ? m_currentSubject->taxpayerNum.trimmed() : QString();
}

QString RedInvoicePageState::currentSubjectName() const
{
    return m_currentSubject ? m_currentSubject->subjectName.trimmed() : QString();
}

// Advancing the generation makes a detail load in progress discard its answer. That load then
// never resets m_detailLoading, so it is done here. No signal is sent; callers emit changed() once
// their own fields are written.
void RedInvoicePageState::clearSelection()
{
    ++m_selectionGeneration;
    m_detailLoading = false;
    m_selectedBlueInvoice.reset();
    m_selectedLookup.reset();
    m_sourceInvoiceRequest.reset();
    m_redItemLookup.reset();
    m_initialRedItemRows.clear();
    m_redItemRows.clear();
    m_pricesIncludeTax = false;
    m_redReasonCode = QStringLiteral("01");
}

void RedInvoicePageState::resetBlueInvoiceSearch()
{
    m_electronicInvoiceNoText.clear();
    m_blueInvoiceDateText.clear();
    m_searchValidationText.reset();
    m_searchStarted = false;
    m_systemBlueInvoices.clear();
    m_externalBlueInvoice.reset();
    clearSelection();
    Q_EMIT changed();
}

void RedInvoicePageState::reselectBlueInvoice()
{
    clearSelection();
    m_externalBlueInvoice.reset();
    Q_EMIT changed();
}

QCoro::Task<> RedInvoicePageState::startRedFlushForResult(IssuedInvoiceResult invoice, std::optional<BlueInvoiceLookup> lookup)
{
    QPointer<RedInvoicePageState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    if (m_closed)
        co_return;
    // This must come before the generation is read: it advances the number, and the value read
    // next identifies this selection.
    clearSelection();
    const quint64 generation = m_selectionGeneration;
    m_detailLoading = true;
    m_selectedBlueInvoice = invoice;
    m_selectedLookup = lookup;
    Q_EMIT changed();

    std::optional<InvoiceRequestRecord> request;
    InvoiceItemRows rows;
    QString serial;
    std::exception_ptr failure;
    // A bureau record already contains the lines, so only a serial is fetched; otherwise the
    // issued request is read alongside it and the lines are derived from that.
    if (lookup) {
        rows = lookup->itemList;
        auto serialDone = co_await settleFuture(repository->fetchInvoiceRequestSerialNo());
        failure = serialDone.error;
        if (!failure)
            serial = *serialDone.value;
    } else {
        auto requestRead = settleFuture(repository->fetchInvoiceRequest(invoice.invoiceReqSerialNo));
        auto serialRead = settleFuture(repository->fetchInvoiceRequestSerialNo());
        const auto requestDone = co_await std::move(requestRead);
        const auto serialDone = co_await std::move(serialRead);
        failure = requestDone.error ? requestDone.error : serialDone.error;
        if (!failure) {
            request = *requestDone.value;
            serial = *serialDone.value;
            rows = redItemsFromRequest(request, invoice);
        }
    }
    // A newer selection (or none) owns the form now.
    if (!self || m_closed || generation != m_selectionGeneration)
        co_return;
    m_detailLoading = false;
    // After a failure the invoice stays selected with no lines, and the previous request serial is
    // kept.
    if (failure) {
        Q_EMIT changed();
        showInvoiceFeedback(QStringLiteral("加载发票详情失败：") + backend::errorTextForm(failure), InvoiceFeedbackTone::error);
        co_return;
    }
    m_sourceInvoiceRequest = request;
    m_redRequestSerialNo = serial;
    // The first copy is kept apart from the edited one so that a change of reason can restore the
    // lines as loaded.
    m_initialRedItemRows = rows;
    m_redItemRows = rows;
    m_pricesIncludeTax = redRowsIncludeTax(rows);
    Q_EMIT changed();
}

bool RedInvoicePageState::operationRunningWithPrefix(const QString &prefix) const
{
    return std::any_of(m_runningOperations.cbegin(), m_runningOperations.cend(),
                       [&prefix](const QString &key) { return key.startsWith(prefix); });
}

// A caller that gets true has to end the key through endOperation or endOperationWithNextLoad, or
// its control stays busy.
bool RedInvoicePageState::beginOperation(const QString &key)
{
    if (m_closed || m_runningOperations.contains(key))
        return false;
    m_runningOperations.insert(key);
    Q_EMIT changed();
    return true;
}

// A key waiting for a load is left running, so shared cleanup code may call this after
// endOperationWithNextLoad. The signal is sent only when a key was really removed.
void RedInvoicePageState::endOperation(const QString &key)
{
    if (m_closed || m_endedWithNextLoad.contains(key) || !m_runningOperations.remove(key))
        return;
    Q_EMIT changed();
}

// Stores the current generation, which a later load must exceed to release the key; a key that is
// not running is ignored.
void RedInvoicePageState::endOperationWithNextLoad(const QString &key)
{
    if (!m_closed && m_runningOperations.contains(key))
        m_endedWithNextLoad.insert(key, m_loadGeneration);
}

void RedInvoicePageState::showInvoiceFeedback(const QString &text, InvoiceFeedbackTone tone)
{
    if (!m_closed && !text.trimmed().isEmpty())
        Q_EMIT feedback(text.trimmed(), tone);
}

}  // namespace kestrin::finance
