/*
 * Picks the form view for a scene and wraps it in a page that fills itself with that view. The
 * session constructor only derives the repository and the user, then delegates to the other one,
 * where the form is built and wired. The handlers for late results and lost answers go to the
 * form's state, while onBack and onOutcome travel into the form's constructor.
 */
#include "app/finance/spending/views/spend_form_route_page.h"

#include "app/finance/spending/views/payment_request_form_view.h"
#include "app/finance/spending/views/personal_advance_form_view.h"
#include "app/finance/spending/views/reimbursement_form_view.h"

#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

SpendFormView *newSpendFormView(FinanceSpendScene scene, SpendFormInputs inputs, SpendFormViewOptions options)
{
    switch (scene) {
    case FinanceSpendScene::personalAdvance:
        return new PersonalAdvanceFormView(std::move(inputs), std::move(options));
    case FinanceSpendScene::paymentRequest:
        return new PaymentRequestFormView(std::move(inputs), std::move(options));
    case FinanceSpendScene::expenseReimbursement:
        // Reimbursement leaves the switch, so the return below also covers a value outside the
        // enumerators and the function never ends without a view.
        break;
    }
    return new ReimbursementFormView(std::move(inputs), std::move(options));
}

}  // namespace

SpendFormRoutePage::SpendFormRoutePage(const kestrin::backend::SessionStore &store, SpendFormRoute route, QWidget *parent)
    : SpendFormRoutePage(createSpendRepository(store), store.user().value_or(kestrin::backend::SignedInUser()),
                         std::move(route), parent)
{
}

SpendFormRoutePage::SpendFormRoutePage(SpendRepositoryPtr repository, kestrin::backend::SignedInUser user,
                                       SpendFormRoute route, QWidget *parent)
    : QWidget(parent)
{
    SpendFormInputs inputs{std::move(repository), std::move(user), route.draftId, std::move(route.onOutcome)};
    m_form = newSpendFormView(route.scene, std::move(inputs), SpendFormViewOptions{std::move(route.onBack)});
    m_form->setParent(this);
    // The stack holds this wrapper, not the form inside it, so a pop has to name the wrapper. This
    // replaces the form's own default, which is itself.
    m_form->setClosingPage(this);
    m_form->state()->setLateResultHandler(std::move(route.onLateResult));
    m_form->state()->setAnswerLostHandler(std::move(route.onAnswerLost));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
}

QWidget *buildSpendFormRoutePage(const kestrin::backend::SessionStore &store, FinanceSpendScene scene,
                                 std::optional<qint64> draftId, SpendLateResultHandler onLateResult,
                                 SpendAnswerLostHandler onAnswerLost, QWidget *parent)
{
    // The two empty handlers are onBack and onOutcome: with no embedding page, back pops this page
    // from its PageStack.
    return new SpendFormRoutePage(
        store, SpendFormRoute{scene, draftId, {}, {}, std::move(onLateResult), std::move(onAnswerLost)}, parent);
}

}  // namespace kestrin::finance
