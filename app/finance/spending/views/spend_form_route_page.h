// The spend form of a scene as one page: on the finance centre's PageStack it closes with the
// save's outcome (back and "取消" close it without one); embedded in the start-approval page it
// reports through onBack and onOutcome instead.
#pragma once

#include "app/finance/spending/views/spend_form_view.h"

#include <QWidget>

namespace kestrin::finance {

struct SpendFormRoute
{
    FinanceSpendScene scene = FinanceSpendScene::expenseReimbursement;
    std::optional<qint64> draftId;
    std::function<void()> onBack;  // given by an embedding page
    SpendOutcomeHandler onOutcome; // given by an embedding page
    SpendLateResultHandler onLateResult;  // a save that ends after the page closed
    SpendAnswerLostHandler onAnswerLost;  // a save whose answer was lost
};

class SpendFormRoutePage : public QWidget
{
    Q_OBJECT

public:
    // The repository by the session (live, demonstration or unavailable), the user from it.
    SpendFormRoutePage(const kestrin::backend::SessionStore &store, SpendFormRoute route, QWidget *parent = nullptr);
    // Over a given repository (tests and callers that hold one).
    SpendFormRoutePage(SpendRepositoryPtr repository, kestrin::backend::SignedInUser user, SpendFormRoute route,
                       QWidget *parent = nullptr);

    SpendFormView *form() const { return m_form; }

private:
    SpendFormView *m_form;
};

// The page the finance centre pushes for a new (no draft id) or re-opened document.
QWidget *buildSpendFormRoutePage(const kestrin::backend::SessionStore &store, FinanceSpendScene scene,
                                 std::optional<qint64> draftId, SpendLateResultHandler onLateResult = {},
                                 SpendAnswerLostHandler onAnswerLost = {}, QWidget *parent = nullptr);

}  // namespace kestrin::finance
