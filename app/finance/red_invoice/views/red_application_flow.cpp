/*
 * Runs the confirmation application as coroutines over one shared page state: one opens the sheet
 * and wires its signals, one sends the 2.36 check, one the 2.38 application. Both requests take
 * the same path: refuse while either is running, validate the state's fields, begin a keyed
 * operation, await the reply, then show the result and end the operation. The page can go away
 * during an await, so the anchor and state are held in QPointer and tested again before anything
 * after it uses them.
 */
#include "app/finance/red_invoice/views/red_application_flow.h"

#include "app/backend/answer_lost.h"

#include "app/backend/app_errors.h"
#include "app/backend/when_all.h"
#include "app/finance/invoice/invoice_change_keys.h"
#include "app/finance/red_invoice/views/red_confirmation_application_sheet.h"
#include "app/finance/red_invoice/views/red_invoice_sheets.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/text_length_limit.h"


namespace kestrin::finance {

namespace {

// Opens at 88 % of the window and is dragged between 60 % and 96 %.
constexpr double kApplicationSheetShare = 0.88;
constexpr double kApplicationSheetMinimumShare = 0.60;
constexpr double kApplicationSheetMaximumShare = 0.96;
// The application sheet asks the state about the same key and the same "2.38::" prefix to set its
// buttons, so a change to either string has to be made there too.
const QString kApplicationLookupKey = QStringLiteral("2.36::lookup");
const QString kApplicationSubmitPrefix = QStringLiteral("2.38::");
const QString kApplicationAnswerLostText = QStringLiteral("申请确认单未收到答复，申请可能已经提交。");


// The two pointers are tested before isClosed(), so a destroyed state is never called; a state
// that still exists but is closed counts as gone as well.
bool pageGone(const QPointer<QWidget> &anchor, const QPointer<RedInvoicePageState> &state)
{
    return !anchor || !state || state->isClosed();
}

// The page was left while the application ran (its stack cleared or gone): what came back is told
// over the window.
QCoro::Task<> tellApplicationAfterLeaving(QPointer<QWidget> window, backend::SettledResult<ProviderInvokeResult> reply)
{
    // The value is read only on the branch without an error. A reply needs the window for its
    // result sheet and goes unshown if the window is gone too.
    if (!reply.error) {
        if (window)
            co_await showProviderResult(window, QStringLiteral("申请确认单结果"), *reply.value);
    } else if (backend::isAnswerLost(reply.error)) {
        // A lost answer is told apart from a failure: the application may have gone through, so
        // the words send the user to the list before a second try.
        tellOverWindowAfterLeaving(window, QStringLiteral("申请确认单未收到答复，申请可能已经提交。请打开发票红冲核对确认单列表后再决定是否重新申请"));
    } else {
        tellOverWindowAfterLeaving(window, QStringLiteral("申请失败：") + backend::errorTextForm(reply.error));
    }
}

}  // namespace

// Stays suspended until the sheet closes, so a caller that awaits it resumes only then.
QCoro::Task<> openApplyConfirmationSheet(QPointer<QWidget> anchor, QPointer<RedInvoicePageState> state)
{
    if (pageGone(anchor, state))
        co_return;
    // Prefilling comes before the sheet is built, because the sheet's constructor copies the
    // state's fields into its inputs.
    state->prefillApplicationForm();
    auto *content = new RedConfirmationApplicationSheet(state);
    content->setAutoFillBackground(false);
    auto *panel = new ui::SheetPanel(content, std::nullopt, nullptr, kApplicationSheetShare, QMargins(16, 8, 16, 24));
    panel->setDragRange(kApplicationSheetMinimumShare, kApplicationSheetMaximumShare);
    ui::BottomSheet *sheet = ui::BottomSheet::show(anchor, panel);
    if (!sheet)
        co_return;
    sheet->setObjectName(QStringLiteral("desktop-red-application-bottom-sheet"));
    QObject::connect(content, &RedConfirmationApplicationSheet::closeRequested, sheet, &ui::BottomSheet::dismiss);
    // The sheet's fields and buttons work on the state, so the sheet closes when the state is
    // destroyed.
    QObject::connect(state, &QObject::destroyed, sheet, &ui::BottomSheet::dismiss);
    // The content is the context of both connections, so they end with it. The tasks these lambdas
    // start are not awaited: a QCoro task starts at once and runs on without its handle. The
    // submit passes the content as `form`, which keeps the number check inside this sheet.
    QObject::connect(content, &RedConfirmationApplicationSheet::lookupRequested, content,
                     [anchor, state] { lookupBlueInvoiceForApplication(anchor, state); });
    QObject::connect(content, &RedConfirmationApplicationSheet::submitRequested, content,
                     [anchor, state, content] { submitConfirmationApplication(anchor, state, content); });
    co_await ui::untilSheetClosed(sheet);
}

QCoro::Task<> lookupBlueInvoiceForApplication(QPointer<QWidget> anchor, QPointer<RedInvoicePageState> state)
{
    // While an application runs, its lines stay the ones it sent: the bureau's lines wait.
    if (pageGone(anchor, state) || state->operationRunning(kApplicationLookupKey) ||
        state->operationRunningWithPrefix(kApplicationSubmitPrefix))
        co_return;
    const InvoiceRepositoryPtr repository = state->repository();
    // A copy, so the fields that were checked are the ones sent.
    const RedInvoicePageState::ApplicationFields fields = state->applicationFields();
    if (const auto problem = applicationLookupProblem(fields)) {
        state->showInvoiceFeedback(*problem);
        co_return;
    }
    if (!state->beginOperation(kApplicationLookupKey))
        co_return;
    // A failed call comes back as reply.error instead of an exception, so it still reaches
    // endOperation() below.
    const auto reply = co_await backend::settleFuture(
        repository->invokeInvoiceProvider(QStringLiteral("2.36"), applicationLookupPayload(fields), fields.taxpayerNum.trimmed()));
    if (pageGone(anchor, state))
        co_return;
    if (reply.error) {
        state->showInvoiceFeedback(QStringLiteral("税局校验失败：") + backend::errorTextForm(reply.error), InvoiceFeedbackTone::error);
    } else {
        // Only a successful reply with a non-empty object fills the form; an empty object or an
        // array is shown in the result sheet but leaves the fields as they are.
        if (reply.value->success && reply.value->data.is_object() && !reply.value->data.empty())
            state->applyApplicationLookup(reply.value->data);
        co_await showProviderResult(anchor, QStringLiteral("税局蓝票校验结果"), *reply.value);
        if (pageGone(anchor, state))
            co_return;
    }
    state->endOperation(kApplicationLookupKey);
}

QCoro::Task<> submitConfirmationApplication(QPointer<QWidget> anchor, QPointer<RedInvoicePageState> state, QPointer<QWidget> form)
{
    // While a check runs its answer would replace the lines being sent.
    if (pageGone(anchor, state) || state->operationRunningWithPrefix(kApplicationSubmitPrefix)
        || state->operationRunning(kApplicationLookupKey))
        co_return;
    const InvoiceRepositoryPtr repository = state->repository();
    state->prefillApplicationForm();
    // A figure that does not read stops the press at its field, the first one as the sheet shows
    // them; the red form under the sheet has fields of its own.
    const QWidget *sheet = form ? form.data() : anchor->window();
    // This check and the two after it return a text only when something is wrong, and stop the
    // press before a serial is made or an operation begun.
    if (const QString marked = ui::focusFirstMarkedNumberField(sheet); !marked.isEmpty()) {
        state->showInvoiceFeedback(marked);
        co_return;
    }
    // A text beyond what the server takes is refused at its field, never cut.
    if (const QString overlong = ui::focusFirstOverlongTextField(anchor->window()); !overlong.isEmpty()) {
        state->showInvoiceFeedback(overlong);
        co_return;
    }
    if (const auto problem = applicationSubmitProblem(state->applicationFields(), state->confirmationItemRows())) {
        state->showInvoiceFeedback(*problem);
        co_return;
    }
    // The body is built before the operation begins: should the builder ever refuse what the check
    // let through, nothing is left running and the press gets a word.
    state->ensureApplicationSerialNo();
    // Copied after the serial is ensured, so the copy holds it. The change key and
    // markApplicationSent() then use this same serial even if the field is edited during the wait.
    const RedInvoicePageState::ApplicationFields fields = state->applicationFields();
    // A reference into the state: it is used up before the first await, while the selection cannot
    // change under it.
    const auto &selected = state->selectedBlueInvoice();
    Json payload;
    try {
        payload = confirmationApplicationPayload(fields, state->redReasonCode(),
                                                 selected ? std::optional(selected->invoiceKind) : std::nullopt,
                                                 state->confirmationItemRows());
    } catch (const std::exception &) {
        state->showInvoiceFeedback(QStringLiteral("明细金额无法读取，请检查后再申请"), InvoiceFeedbackTone::error);
        co_return;
    }
    // Gives the key that the end of this function must hand to endOperation(); without one,
    // nothing was begun and nothing is ended.
    const std::optional<QString> began = state->beginConfirmationApplication();
    if (!began)
        co_return;
    const QString key = *began;
    const QPointer<QWidget> window = anchor->window();  // outlives the page, should the page be left
    // The change request names what this call touches: the application by its serial and the blue
    // invoice by its code and numbers.
    const auto reply = co_await backend::settleFuture(repository->invokeInvoiceProvider(
        QStringLiteral("2.38"), payload, fields.taxpayerNum.trimmed(),
        backend::ChangeRequest{QStringList{redApplicationKey(fields.serialNo)}
                                   + blueInvoiceRedKeys(fields.invoiceCode, fields.invoiceNo, fields.allEleInvNo),
                               QStringLiteral("申请红字确认单"), {}}));
    if (pageGone(anchor, state)) {
        co_await tellApplicationAfterLeaving(window, reply);
        co_return;
    }
    // Tested before the plain failure, because the application may have been accepted. The serial
    // is marked as sent, which keeps the sheet's submit button off, and the list is reloaded so
    // the user can look for the application.
    if (reply.error && backend::isAnswerLost(reply.error)) {
        state->markApplicationSent(fields.serialNo);
        state->showInvoiceFeedback(kApplicationAnswerLostText + QStringLiteral("正在刷新确认单列表…"), InvoiceFeedbackTone::error);
        const bool shown = co_await state->loadRedInvoiceWorkbench();
        if (pageGone(anchor, state))
            co_return;
        // Said only after the list was read.
        state->showInvoiceFeedback(kApplicationAnswerLostText
                                       + (shown ? QStringLiteral("已刷新确认单列表，请核对后再决定是否以新的申请流水号重新申请")
                                                : QStringLiteral("确认单列表未能刷新，请刷新后核对，再决定是否以新的申请流水号重新申请")),
                                   InvoiceFeedbackTone::error);
    } else if (reply.error) {
        state->showInvoiceFeedback(QStringLiteral("申请失败：") + backend::errorTextForm(reply.error), InvoiceFeedbackTone::error);
    } else {
        // Marked before the result sheet is awaited, so the same serial cannot go out again
        // meanwhile. A refusal by the platform leaves the serial unmarked, and the form can be
        // corrected and sent again.
        if (reply.value->success)
            state->markApplicationSent(fields.serialNo);
        co_await showProviderResult(anchor, QStringLiteral("申请确认单结果"), *reply.value);
        if (pageGone(anchor, state))
            co_return;
        if (reply.value->success) {
            // The mode is switched before the reload, so the page already stands on the
            // confirmation ledger when the list arrives.
            state->selectRedFlowMode(InvoiceAfterSaleMode::confirm);
            co_await state->loadRedInvoiceWorkbench();
            if (pageGone(anchor, state))
                co_return;
        }
    }
    // Ended only after the result and the reload, so the sheet shows the application as running
    // until then.
    state->endOperation(key);
}

}  // namespace kestrin::finance
