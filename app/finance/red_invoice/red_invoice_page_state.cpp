#include "app/finance/red_invoice/red_invoice_page_state.h"

#include "app/backend/user_error_text.h"
#include "app/backend/when_all.h"

#include <QPointer>

namespace kestrin::finance {

using backend::settleFuture;

int redFlowModeColumns(int width) { return width >= 900 ? 3 : width >= 600 ? 2 : 1; }

RedInvoicePageState::RedInvoicePageState(InvoiceRepositoryPtr repository, QObject *parent)
    : QObject(parent), m_repository(std::move(repository))
{
}

QCoro::Task<> RedInvoicePageState::loadRedInvoiceWorkbench()
{
    QPointer<RedInvoicePageState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    if (m_closed)
        co_return;
    const quint64 generation = ++m_loadGeneration;
    m_pageLoading = true;
    m_loadErrorText.reset();
    Q_EMIT changed();

    IssuedResultQuery query;
    query.keyword = m_loadKeywordText;
    query.redFlushStatus = QStringLiteral("0");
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
    if (!self || m_closed || generation != m_loadGeneration)
        co_return;
    m_pageLoading = false;
    for (const std::exception_ptr &error :
         {resultsDone.error, afterSalesDone.error, confirmationsDone.error, serialDone.error, subjectsDone.error})
        if (error) {
            m_loadErrorText = backend::userErrorText(error);
            Q_EMIT changed();
            co_return;
        }
    m_issuedResults.clear();
    for (const IssuedInvoiceResult &result : resultsDone.value->items)
        if (isRedFlushCandidate(result))
            m_issuedResults.append(result);
    m_confirmations = *confirmationsDone.value;
    m_redRequestSerialNo = *serialDone.value;
    m_currentSubject = preferredSubject(*subjectsDone.value);
    if (m_selectedBlueInvoice) {
        const QString serialNo = m_selectedBlueInvoice->invoiceReqSerialNo;
        m_selectedBlueInvoice.reset();
        for (const IssuedInvoiceResult &result : std::as_const(m_issuedResults))
            if (result.invoiceReqSerialNo == serialNo)
                m_selectedBlueInvoice = result;
    }
    Q_EMIT changed();
}

void RedInvoicePageState::selectRedFlowMode(InvoiceAfterSaleMode mode)
{
    m_afterSaleMode = mode;
    if (mode == InvoiceAfterSaleMode::quick)
        m_selectedBlueInvoice.reset();
    Q_EMIT changed();
}

void RedInvoicePageState::backToModeSelection()
{
    m_afterSaleMode.reset();
    Q_EMIT changed();
}

void RedInvoicePageState::selectBlueInvoice(std::optional<IssuedInvoiceResult> invoice)
{
    m_selectedBlueInvoice = std::move(invoice);
    Q_EMIT changed();
}

void RedInvoicePageState::beginOperation(const QString &key)
{
    if (m_closed)
        return;
    m_busyOperationKey = key;
    Q_EMIT changed();
}

void RedInvoicePageState::endOperation(const QString &key)
{
    if (m_closed || m_busyOperationKey != key)
        return;
    m_busyOperationKey.clear();
    Q_EMIT changed();
}

void RedInvoicePageState::showInvoiceFeedback(const QString &text, InvoiceFeedbackTone tone)
{
    if (!m_closed && !text.trimmed().isEmpty())
        Q_EMIT feedback(text.trimmed(), tone);
}

}  // namespace kestrin::finance
