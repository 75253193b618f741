#include "app/finance/red_invoice/views/red_quick_submit_flow.h"

#include "app/backend/answer_lost.h"
#include "app/backend/app_errors.h"
#include "app/finance/red_invoice/red_invoice_page_state.h"
#include "app/finance/red_invoice/views/red_invoice_sheets.h"

#include <QWidget>

namespace kestrin::finance {

namespace {

// Sends the platform operation of a tax-bureau invoice and shows its answer; the selection goes
// after a success.
QCoro::Task<> submitExternalRedInvoice(QPointer<QWidget> window, QPointer<RedInvoicePageState> state, quint64 selection)
{
    const InvoiceRepositoryPtr repository = state->repository();
    const IssuedInvoiceResult invoice = *state->selectedBlueInvoice();
    const std::optional<BlueInvoiceLookup> lookup = state->selectedLookup();
    const InvoiceItemRows rows = state->redItemRows();
    const auto built = externalRedFlushRequest({&invoice, lookup ? &*lookup : nullptr, state->currentSubjectTaxpayerNum(),
                                                state->redRequestSerialNo(), state->redReasonCode(), &rows, state->pricesIncludeTax()});
    if (const QString *problem = std::get_if<QString>(&built)) {
        state->showInvoiceFeedback(*problem);
        co_return;
    }
    const ExternalRedFlushRequest request = std::get<ExternalRedFlushRequest>(built);
    const ProviderInvokeResult reply = co_await repository->invokeInvoiceProvider(request.operation, request.payload, request.taxpayerNum);
    if (!state || state->isClosed())
        co_return;
    if (window)
        co_await showProviderResult(window, request.resultTitle, reply);
    if (state && reply.success)
        state->finishQuickSubmit(selection);
}

}  // namespace

QCoro::Task<> submitQuickRedInvoice(QPointer<QWidget> anchor, QPointer<RedInvoicePageState> state)
{
    if (!state || state->isClosed())
        co_return;
    const std::optional<IssuedInvoiceResult> invoice = state->selectedBlueInvoice();
    if (!invoice) {
        state->showInvoiceFeedback(QStringLiteral("请先选择一张蓝票结果"));
        co_return;
    }
    const bool external = invoice->origin == QLatin1String("external");
    // The after-sale request carries only the reason and the whole total: edited lines would go
    // out as a full red flush.
    if (!external && state->redItemRowsEdited()) {
        state->showInvoiceFeedback(QStringLiteral("本系统蓝票暂不支持部分红冲，请重新选择红冲原因后提交"));
        co_return;
    }
    // The sheet goes over the window, which outlives the form should the user leave the form.
    QPointer<QWidget> window = anchor ? anchor->window() : nullptr;
    const InvoiceRepositoryPtr repository = state->repository();
    const quint64 selection = state->selectionGeneration();
    if (!state->beginQuickSubmit())
        co_return;
    std::exception_ptr failure;
    try {
        if (external) {
            co_await submitExternalRedInvoice(window, state, selection);
        } else {
            co_await repository->submitAfterSale(quickAfterSaleRequest(*invoice, state->redRequestSerialNo(), state->redReasonCode()));
            if (state && !state->isClosed()) {
                state->showInvoiceFeedback(QStringLiteral("红冲请求已提交"), InvoiceFeedbackTone::success);
                state->finishQuickSubmit(selection);
                co_await state->loadRedInvoiceWorkbench();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!state)
        co_return;
    if (failure && backend::isAnswerLost(failure) && !state->isClosed()) {
        // The red flush may have gone through: the selection goes as after a success, and the
        // reloaded ledger shows what happened.
        state->showInvoiceFeedback(QStringLiteral("红冲请求未收到答复，红冲可能已经提交。已刷新列表，请核对后再操作"),
                                   InvoiceFeedbackTone::error);
        state->finishQuickSubmit(selection);
        co_await state->loadRedInvoiceWorkbench();
        if (!state)
            co_return;
    } else if (failure) {
        state->showInvoiceFeedback(QStringLiteral("提交失败：") + backend::errorTextForm(failure), InvoiceFeedbackTone::error);
    }
    state->endQuickSubmit();
}

}  // namespace kestrin::finance
