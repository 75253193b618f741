// The one way the finance centre opens a spend form: pushed on the finance navigator, awaited until
// it closes. The outcome it closed with, none when it was left by back or 取消.
#pragma once

#include "app/backend/session_store.h"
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

}  // namespace kestrin::finance
