// The quick red invoice's form steps on the page state: the red reason with the bureau's record of
// the invoice, the tax basis, typed quantities and amounts, the summary values and the
// submission's state changes.
#include "app/backend/app_errors.h"
#include "app/finance/invoice/invoice_item_rows.h"
#include "app/finance/red_invoice/red_invoice_page_state.h"

#include <QPointer>

namespace kestrin::finance {

QCoro::Task<> RedInvoicePageState::changeRedReason(std::optional<QString> chosen)
{
    if (m_closed)
        co_return;
    const QString code = normalizeRedReason(chosen.value_or(QString()));
    if (code == m_redReasonCode)
        co_return;
    m_redReasonCode = code;
    if (redReasonNeedsItemList(code)) {
        Q_EMIT changed();
        co_await loadRedItemsFromTaxBureau();
        co_return;
    }
    m_pricesIncludeTax = redRowsIncludeTax(m_initialRedItemRows);
    m_redItemRows = m_initialRedItemRows;
    m_editedRowsSelection.reset();
    Q_EMIT changed();
}

QCoro::Task<> RedInvoicePageState::loadRedItemsFromTaxBureau()
{
    QPointer<RedInvoicePageState> self = this;
    const InvoiceRepositoryPtr repository = m_repository;
    const quint64 selection = m_selectionGeneration;
    // One request per selection: a reason chosen while it runs is served by its answer.
    if (!m_selectedBlueInvoice || m_redItemLookupLoadingFor == selection)
        co_return;
    std::optional<BlueInvoiceLookup> lookup = m_redItemLookup;
    if (!lookup) {
        m_redItemLookupLoadingFor = selection;
        m_detailLoading = true;
        Q_EMIT changed();
        std::optional<ProviderInvokeResult> reply;
        std::exception_ptr failure;
        try {
            reply = co_await repository->invokeInvoiceProvider(QStringLiteral("2.36"), blueInvoiceLookupPayload(m_selectedBlueInvoice),
                                                               m_selectedBlueInvoice->taxpayerNum);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || m_closed || selection != m_selectionGeneration)
            co_return;
        m_redItemLookupLoadingFor.reset();
        m_detailLoading = false;
        if (failure) {
            Q_EMIT changed();
            showInvoiceFeedback(QStringLiteral("税局校验失败：") + backend::errorTextForm(failure), InvoiceFeedbackTone::error);
            co_return;
        }
        if (!reply->success || !reply->data.is_object() || reply->data.empty()) {
            Q_EMIT changed();
            showInvoiceFeedback(reply->message, InvoiceFeedbackTone::error);
            co_return;
        }
        lookup = parseBlueInvoiceLookup(reply->data);
    }
    m_redItemLookup = lookup;
    // The reason may have changed while the record was asked for: the lines follow the current one.
    if (redReasonNeedsItemList(m_redReasonCode)) {
        m_pricesIncludeTax = true;
        m_redItemRows = deriveRedItemRows(lookup->itemList.isEmpty() ? m_initialRedItemRows : lookup->itemList, m_redReasonCode);
        m_editedRowsSelection.reset();
    }
    Q_EMIT changed();
}

void RedInvoicePageState::togglePricesIncludeTax()
{
    if (m_closed)
        return;
    const bool includeTax = !m_pricesIncludeTax;
    InvoiceItemRows converted = convertRedItemsTaxBasis(m_redItemRows, includeTax);
    // A line whose figures leave the range on the other basis keeps its own: the page's basis
    // stays with it, so the switch and the column titles never disagree with a line.
    for (qsizetype i = 0; i < converted.size(); ++i) {
        if (isInvoiceItemRowBlank(converted[i]) || converted[i].includeTaxFlag == QLatin1String(includeTax ? "1" : "0"))
            continue;
        showInvoiceFeedback(QStringLiteral("第 %1 条明细换算后超出金额范围，未切换含税方式").arg(i + 1));
        Q_EMIT changed();
        return;
    }
    m_pricesIncludeTax = includeTax;
    m_redItemRows = std::move(converted);
    Q_EMIT changed();
}

void RedInvoicePageState::editRedItemRow(qsizetype index, ItemField field, const QString &text)
{
    if (m_closed || index < 0 || index >= m_redItemRows.size())
        return;
    InvoiceItemRows rows = m_redItemRows;
    rows[index] = editedRedItemRow(rows[index], m_redReasonCode, field, text);
    m_redItemRows = std::move(rows);
    m_editedRowsSelection = m_selectionGeneration;
    Q_EMIT changed();
}

RedSelection RedInvoicePageState::redSelection() const
{
    return {m_selectedBlueInvoice ? &*m_selectedBlueInvoice : nullptr, m_selectedLookup ? &*m_selectedLookup : nullptr,
            m_sourceInvoiceRequest ? &*m_sourceInvoiceRequest : nullptr};
}

bool RedInvoicePageState::beginQuickSubmit()
{
    if (m_closed || m_quickSubmitting)
        return false;
    m_quickSubmitting = true;
    Q_EMIT changed();
    return true;
}

void RedInvoicePageState::endQuickSubmit()
{
    if (m_closed || !m_quickSubmitting)
        return;
    m_quickSubmitting = false;
    Q_EMIT changed();
}

void RedInvoicePageState::finishQuickSubmit(quint64 selectionGeneration)
{
    // The user may have chosen another invoice meanwhile: that one stays.
    if (m_closed || selectionGeneration != m_selectionGeneration)
        return;
    clearSelection();
    m_externalBlueInvoice.reset();
    m_systemBlueInvoices.clear();
    m_searchStarted = false;
    Q_EMIT changed();
}

}  // namespace kestrin::finance
