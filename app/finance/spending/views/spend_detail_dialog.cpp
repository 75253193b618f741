/*
 * Opens a dialog on a placeholder, fetches the document's detail in the background and swaps the
 * result or an error into the dialog. Two coroutines share the work: loadDetailInto waits for the
 * repository, while showSpendDetailDialog waits for the dialog to end. They share a guarded dialog
 * pointer and the approvalChosen flag, which carries the user's choice past the dialog's own
 * deletion.
 */
#include "app/finance/spending/views/spend_detail_dialog.h"

#include "app/backend/user_error_text.h"
#include "app/finance/spending/views/spend_detail_views.h"
#include "app/ui/controls/barrier_dialog.h"
#include "app/ui/controls/dialog_end.h"

#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

constexpr int kDetailDialogInset = 48;

void showDetailBody(QDialog *dialog, QWidget *body)
{
    QLayout *layout = dialog->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Deleted at once, not later, so the placeholder and the new body are not laid out
        // together.
        delete item->widget();
        delete item;
    }
    layout->addWidget(body);
}

// Fills the dialog once the request answers; a dialog closed meanwhile drops the answer.
QCoro::Task<> loadDetailInto(QPointer<QDialog> dialog, SpendRepositoryPtr repository, SpendDocument document,
                             std::shared_ptr<bool> approvalChosen, bool canOpenApproval)
{
    std::optional<SpendDocumentDetail> detail;
    QString failureText;
    try {
        detail = co_await repository->fetchSpendDocumentDetail(document.id, document.scene);
    } catch (...) {
        // The text is made inside the handler because std::current_exception only returns the
        // failure while it is being handled.
        failureText = backend::userErrorText(std::current_exception());
    }
    // The dialog deletes itself on close, so the pointer may have turned null during the wait.
    if (!dialog)
        co_return;
    const auto close = [dialog] {
        if (dialog)
            dialog->reject();
    };
    if (!detail) {
        showDetailBody(dialog, spendDetailErrorView(failureText.isEmpty() ? QStringLiteral("加载详情失败") : failureText, close));
        co_return;
    }
    std::function<void()> viewApproval;
    // Otherwise viewApproval stays empty, which tells the view to leave the button out.
    if (detail->workflowInstanceId && canOpenApproval)
        viewApproval = [dialog, approvalChosen] {
            *approvalChosen = true;
            // The flag is set before accept, since accept ends the dialog and the waiting
            // coroutine then reads it.
            if (dialog)
                dialog->accept();
        };
    showDetailBody(dialog, spendDetailView(*detail, close, viewApproval));
}

}  // namespace

QSize spendDetailDialogSize(QSize window)
{
    // A 1000 × 700 window gives 880 × 652: the width meets its cap, the height is 700 − 48.
    return {qMin(window.width() - kDetailDialogInset, 880), qMin(window.height() - kDetailDialogInset, 720)};
}

QCoro::Task<> showSpendDetailDialog(QWidget *context, SpendRepositoryPtr repository, SpendDocument document,
                                    std::function<void()> openApprovalSection)
{
    QWidget *window = context ? context->window() : nullptr;
    auto *dialog = new ui::BarrierDialog(window, 14, Qt::white, ui::OutsideClick::dismisses);
    dialog->setObjectName(QStringLiteral("desktop-spend-detail-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (window)
        dialog->resize(spendDetailDialogSize(window->size()));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(spendDetailLoadingView());
    QPointer<QDialog> guard = dialog;
    auto approvalChosen = std::make_shared<bool>(false);
    // Started but not awaited, so the dialog opens on the placeholder while the request runs.
    loadDetailInto(guard, std::move(repository), std::move(document), approvalChosen, bool(openApprovalSection));
    dialog->open();
    co_await ui::dialogEnd(dialog);
    // Runs after the dialog has ended, so the section does not open beneath it.
    if (*approvalChosen && openApprovalSection)
        openApprovalSection();
}

}  // namespace kestrin::finance
