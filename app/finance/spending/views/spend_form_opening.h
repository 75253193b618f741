// The one way the finance centre opens a spend form: pushed on the finance navigator, awaited until
// it closes. The outcome it closed with, none when it was left by back or 取消. A save that ends
// after its form went is told the one way too, wherever the form was opened.
#pragma once

#include "app/backend/session_store.h"
#include "app/finance/spending/spend_form_state.h"
#include "app/ui/app_enums.h"

#include <QCoroTask>

#include <functional>

#include <memory>
#include <optional>

namespace kestrin::ui {
class PageStack;
}

namespace kestrin::finance {

struct SpendFormOpening
{
    ui::FinanceSpendScene scene = ui::FinanceSpendScene::expenseReimbursement;
    std::shared_ptr<backend::SessionStore> store;
    std::optional<qint64> draftId;  // none for a new document
    // A save still running when the form was left ends here instead of in the pop result.
    std::function<void(std::optional<ui::FinanceCreateOutcome>, QString)> onLateResult;
    // A save whose answer was lost: the document may exist, whether the form is still shown or not.
    std::function<void()> onAnswerLost;
};

// The form page closes itself with its outcome as the pop result.
QCoro::Task<std::optional<ui::FinanceCreateOutcome>> openSpendForm(ui::PageStack *navigator, SpendFormOpening opening);

// The end of a save whose form was left while it ran: a snack over anchor's window says how it
// ended (the scene's title and "已提交审批" or "草稿已保存", or the failure), and a success reloads
// the list that opened the form. Nothing is shown once the anchor has gone.
SpendLateResultHandler lateSpendResultReport(QWidget *anchor, ui::FinanceSpendScene scene, std::function<void()> reloadOpener);

}  // namespace kestrin::finance
