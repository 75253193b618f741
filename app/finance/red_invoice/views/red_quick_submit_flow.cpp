#include "app/finance/red_invoice/views/red_quick_submit_flow.h"

#include "app/backend/answer_lost.h"
#include "app/backend/app_errors.h"
#include "app/finance/invoice/invoice_change_keys.h"
#include "app/finance/red_invoice/red_invoice_page_state.h"
#include "app/finance/red_invoice/views/red_invoice_sheets.h"
#include "app/ui/controls/number_field.h"

#include <QWidget>

namespace kestrin::finance {

namespace {

const QString kQuickFlushAnswerLost = QStringLiteral("红冲请求未收到答复，红冲可能已经提交。");

// The page is gone (the user left it while the request ran): what came back is told over the
// window, which outlives it.
bool quickFlushPageGone(const QPointer<RedInvoicePageState> &state) { return !state || state->isClosed(); }

QStringList blueInvoiceKeysOf(const IssuedInvoiceResult &invoice)
{
    return blueInvoiceRedKeys(invoice.invoiceCode, invoice.invoiceNo, invoice.electronicInvoiceNo);
}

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
    const ProviderInvokeResult reply = co_await repository->invokeInvoiceProvider(
        request.operation, request.payload, request.taxpayerNum,
        backend::ChangeRequest{QStringList{redFlushKey(invoice.invoiceReqSerialNo)} + blueInvoiceKeysOf(invoice),
                               QStringLiteral("红冲发票"), {}});
    if (window)  // shown over the window, also when the page was left meanwhile
        co_await showProviderResult(window, request.resultTitle, reply);
    if (!quickFlushPageGone(state) && reply.success)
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
    // A figure that does not read stops the press at its field, the first one as the form shows them.
    if (const QString marked = ui::focusFirstMarkedNumberField(anchor); !marked.isEmpty()) {
        state->showInvoiceFeedback(marked);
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
            co_await repository->submitAfterSale(quickAfterSaleRequest(*invoice, state->redRequestSerialNo(), state->redReasonCode()),
                                                 blueInvoiceKeysOf(*invoice));
            if (quickFlushPageGone(state)) {
                tellOverWindowAfterLeaving(window, QStringLiteral("红冲请求已提交"));
            } else {
                state->showInvoiceFeedback(QStringLiteral("红冲请求已提交"), InvoiceFeedbackTone::success);
                state->finishQuickSubmit(selection);
                co_await state->loadRedInvoiceWorkbench();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    const bool lost = failure && backend::isAnswerLost(failure);
    if (quickFlushPageGone(state)) {
        if (lost)
            tellOverWindowAfterLeaving(window, kQuickFlushAnswerLost + QStringLiteral("请打开发票红冲核对后再操作"));
        else if (failure)
            tellOverWindowAfterLeaving(window, QStringLiteral("红冲提交失败：") + backend::errorTextForm(failure));
        co_return;
    }
    if (lost) {
        // The red flush may have gone through: the selection goes as after a success, and the
        // reloaded ledger shows what happened.
        state->finishQuickSubmit(selection);
        const bool shown = co_await state->loadRedInvoiceWorkbench();
        if (quickFlushPageGone(state)) {
            tellOverWindowAfterLeaving(window, kQuickFlushAnswerLost + QStringLiteral("请打开发票红冲核对后再操作"));
            co_return;
        }
        state->showInvoiceFeedback(kQuickFlushAnswerLost + (shown ? QStringLiteral("已刷新列表，请核对后再操作")
                                                             : QStringLiteral("列表未能刷新，请刷新后核对再操作")),
                                   InvoiceFeedbackTone::error);
    } else if (failure) {
        state->showInvoiceFeedback(QStringLiteral("提交失败：") + backend::errorTextForm(failure), InvoiceFeedbackTone::error);
    }
    state->endQuickSubmit();
}

}  // namespace kestrin::finance
