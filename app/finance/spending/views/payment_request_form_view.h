// The payment request page ("付款管理"): basic data, payee, attachments, and the type, overview and
// check cards beside them.
#pragma once

#include "app/finance/spending/payment_request_form_state.h"
#include "app/finance/spending/views/spend_form_view.h"

#include <qcorotask.h>

namespace kestrin::finance {

class FinanceDateField;
class FinanceSelectField;
class SpendAttachmentList;

// "enterprise" → "企业", "person" → "个人"; others as they are.
QString payeeTypeLabel(const QString &key);
// "normal" → "普通", "urgent" → "紧急"; others as they are.
QString urgencyLabel(const QString &key);

class PaymentRequestFormView final : public SpendFormView
{
    Q_OBJECT

public:
    PaymentRequestFormView(SpendFormInputs inputs, SpendFormViewOptions options = {}, QWidget *parent = nullptr);

private:
    PaymentRequestFormState *payment() const;
    void refresh() override;
    QList<QWidget *> sideCards() const;
    QCoro::Task<> pickAttachments();

    FinanceSelectField *m_type = nullptr;
    FinanceSelectField *m_urgency = nullptr;
    FinanceSelectField *m_payeeType = nullptr;
    FinanceDateField *m_expected = nullptr;
    FinanceTextField *m_amount = nullptr;
    FinanceTextField *m_relation = nullptr;
    FinanceTextField *m_summary = nullptr;
    FinanceTextField *m_payeeName = nullptr;
    FinanceTextField *m_bank = nullptr;
    FinanceTextField *m_account = nullptr;
    SpendAttachmentList *m_attachments = nullptr;
};

}  // namespace kestrin::finance
