// The personal advance page ("个人借支"): basic data, payee, purpose, and the type, overview and
// check cards beside them.
#pragma once

#include "app/finance/spending/personal_advance_form_state.h"
#include "app/finance/spending/views/spend_form_view.h"

namespace kestrin::finance {

class FinanceDateField;
class FinanceFieldLabel;
class FinanceSelectField;

class PersonalAdvanceFormView final : public SpendFormView
{
    Q_OBJECT

public:
    PersonalAdvanceFormView(SpendFormInputs inputs, SpendFormViewOptions options = {}, QWidget *parent = nullptr);

private:
    PersonalAdvanceFormState *advance() const;
    void refresh() override;
    QList<QWidget *> sideCards() const;

    FinanceSelectField *m_type = nullptr;
    FinanceTextField *m_amount = nullptr;
    FinanceDateField *m_repayment = nullptr;
    FinanceTextField *m_project = nullptr;
    FinanceSelectField *m_method = nullptr;
    FinanceTextField *m_bank = nullptr;
    FinanceTextField *m_account = nullptr;
    FinanceTextField *m_summary = nullptr;
};

}  // namespace kestrin::finance
