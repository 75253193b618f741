// The red-invoice page's issue of a red invoice from a confirmed form: preparing and opening the
// sheet (one at a time: its form stays busy until it closes), then submitting operation 2.30 and
// showing its result. An unsuccessful answer leaves the sheet open with what was typed.
#include "app/backend/answer_lost.h"
#include "app/backend/app_errors.h"
#include "app/finance/invoice/invoice_change_keys.h"
#include "app/finance/red_invoice/views/issue_red_invoice_sheet.h"
#include "app/finance/red_invoice/views/red_invoice_page.h"
#include "app/finance/red_invoice/views/red_invoice_sheets.h"
#include "app/ui/controls/sheet_panel.h"
#include "app/ui/controls/text_length_limit.h"

#include <QPointer>
#include <QScrollArea>

namespace kestrin::finance {

namespace {

const QString kRedIssueResultTitle = QStringLiteral("红字发票开具结果");

// The page was left while the issue ran (its stack cleared or gone): what came back is told over
// the window.
QCoro::Task<> tellIssueAfterLeaving(QPointer<QWidget> window, std::optional<ProviderInvokeResult> reply, std::exception_ptr failure)
{
    if (!failure) {
        if (window)
            co_await showProviderResult(window, kRedIssueResultTitle, *reply);
    } else if (backend::isAnswerLost(failure)) {
        tellOverWindowAfterLeaving(window, QStringLiteral("开具请求未收到答复，红字发票可能已经开具。请打开发票红冲核对确认单状态后再操作"));
    } else {
        tellOverWindowAfterLeaving(window, QStringLiteral("开具失败：") + backend::errorTextForm(failure));
    }
}

}  // namespace

QCoro::Task<> RedInvoicePage::openIssueRedInvoiceSheet(RedConfirmationRecord record)
{
    QPointer<RedInvoicePage> self = this;
    const InvoiceRepositoryPtr repository = m_state->repository();
    if (record.taxpayerNum.trimmed().isEmpty() || record.redBillNo.trimmed().isEmpty()) {
        m_state->showInvoiceFeedback(QStringLiteral("确认单缺少关键字段，暂时无法开具红字发票"));
        co_return;
    }
    if (record.blueAllEleInvNo.trimmed().isEmpty() && (record.invoiceCode.trimmed().isEmpty() || record.invoiceNo.trimmed().isEmpty())) {
        m_state->showInvoiceFeedback(QStringLiteral("请至少提供原数电发票号码，或补齐蓝票代码和号码"));
        co_return;
    }
    if (const QString held = m_state->confirmationHeldText(record.redBillNo); !held.isEmpty()) {
        m_state->showInvoiceFeedback(QStringLiteral("该确认单") + held + QStringLiteral("，请稍后再操作"));
        co_return;
    }
    const QString key = confirmationActionKey(QStringLiteral("2.30"), record.redBillNo.trimmed());
    if (m_state->operationRunningWithPrefix(QStringLiteral("2.30::")) || !m_state->beginOperation(key))
        co_return;
    QString serial;
    std::exception_ptr failure;
    try {
        serial = co_await repository->fetchInvoiceRequestSerialNo();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_state->endOperation(key);
        m_state->showInvoiceFeedback(QStringLiteral("准备开具页失败：") + backend::errorTextForm(failure), InvoiceFeedbackTone::error);
        co_return;
    }
    auto *content = new IssueRedInvoiceSheet(record, issueRedInvoiceFieldsFor(record, serial));
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    ui::BottomSheet *sheet = ui::BottomSheet::show(this, new ui::SheetPanel(scroll, std::nullopt, nullptr, 0.9));
    if (!sheet) {
        m_state->endOperation(key);
        co_return;
    }
    sheet->setObjectName(QStringLiteral("desktop-red-issue-bottom-sheet"));
    // The sheet lives on the window: it goes with the page.
    connect(this, &QObject::destroyed, sheet, &ui::BottomSheet::dismiss);
    QPointer<ui::BottomSheet> sheetGuard = sheet;
    QPointer<IssueRedInvoiceSheet> contentGuard = content;
    connect(content, &IssueRedInvoiceSheet::closeRequested, sheet, &ui::BottomSheet::dismiss);
    connect(content, &IssueRedInvoiceSheet::submitRequested, this, [self, sheetGuard, contentGuard, key] {
        if (self)
            self->submitIssueRedInvoice(sheetGuard, contentGuard, key);
    });
    co_await ui::untilSheetClosed(sheet);
    if (self)
        m_state->endOperation(key);  // an issued form's key waits for the ledger instead
}

QCoro::Task<> RedInvoicePage::submitIssueRedInvoice(QPointer<ui::BottomSheet> sheet, QPointer<IssueRedInvoiceSheet> content,
                                                    QString key)
{
    QPointer<RedInvoicePage> self = this;
    const QPointer<QWidget> window = this->window();  // outlives the page, should the page be left
    const InvoiceRepositoryPtr repository = m_state->repository();
    if (!content || content->isSubmitting())
        co_return;
    if (const QString overlong = ui::focusFirstOverlongTextField(content); !overlong.isEmpty()) {
        m_state->showInvoiceFeedback(overlong);
        co_return;
    }
    const IssueRedInvoiceFields fields = content->fields();
    if (const auto problem = issueRedInvoiceProblem(fields)) {
        m_state->showInvoiceFeedback(*problem);
        co_return;
    }
    // An issued red invoice must be reported: the sheet stays until the answer is in.
    content->setSubmitting(true);
    if (sheet)
        sheet->setScrimDismisses(false);
    std::optional<ProviderInvokeResult> reply;
    std::exception_ptr failure;
    try {
        reply = co_await repository->invokeInvoiceProvider(
            QStringLiteral("2.30"), issueRedInvoicePayload(fields), fields.taxpayerNum,
            backend::ChangeRequest{{redConfirmationKey(fields.redBillNo)}, QStringLiteral("开具红字发票"), {}});
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        if (sheet)  // no sheet outlives its page
            sheet->dismiss();
        co_await tellIssueAfterLeaving(window, reply, failure);
        co_return;
    }
    const auto reopen = [&content, &sheet] {
        if (content)
            content->setSubmitting(false);
        if (sheet)
            sheet->setScrimDismisses(true);
    };
    if (failure && !backend::isAnswerLost(failure)) {
        m_state->showInvoiceFeedback(QStringLiteral("开具失败：") + backend::errorTextForm(failure), InvoiceFeedbackTone::error);
        reopen();
        co_return;
    }
    if (!failure && !reply->success) {
        // Nothing was issued: the sheet and what was typed in it stay for another try.
        reopen();
        co_await showProviderResult(this, kRedIssueResultTitle, *reply);
        co_return;
    }
    if (!sheet)
        co_return;
    // Issued, or perhaps issued: the confirmation stays busy until a reloaded ledger shows it.
    m_state->endOperationWithNextLoad(key);
    sheet->dismiss();
    if (!failure)
        co_await showProviderResult(this, kRedIssueResultTitle, *reply);
    if (!self)
        co_return;
    const bool shown = co_await m_state->loadRedInvoiceWorkbench();
    if (self && failure)
        m_state->showInvoiceFeedback(shown ? QStringLiteral("开具请求未收到答复，红字发票可能已经开具。已刷新列表，请核对确认单状态后再操作")
                                           : QStringLiteral("开具请求未收到答复，红字发票可能已经开具。列表未能刷新，请刷新后核对确认单状态，"
                                                            "刷新前不能再次开具"),
                                     InvoiceFeedbackTone::error);
}

}  // namespace kestrin::finance
