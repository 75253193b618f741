// The payment request form: its fields and evidence, the draft it re-opens, its checks (a draft
// needs only a payment type) and its body with the evidence list.
#pragma once

#include "app/finance/spending/spend_form_state.h"

#include <QDateTime>

namespace kestrin::finance {

struct PaymentRequestFields
{
    QString payeeName;
    QString amount;
    QString relation;  // related contract, order or project
    QString summary;
    QString bankName;
    QString accountNo;
    QString paymentType = QStringLiteral("供应商付款");
    QString payeeType = QStringLiteral("enterprise");
    QString urgency = QStringLiteral("normal");
    QDateTime expectedDate;
    QList<PaymentEvidenceItem> evidence;
};

// "供应商付款", "服务费付款", "行政付款", "对私劳务付款".
const QStringList &paymentRequestTypes();
// "normal", "urgent".
const QStringList &spendUrgencies();
// The bank and the account number joined by one blank, trimmed (no blank before a lone account).
QString payeeAccountText(const QString &bankName, const QString &accountNo);

class PaymentRequestFormState final : public SpendFormState
{
    Q_OBJECT

public:
    explicit PaymentRequestFormState(SpendFormInputs inputs, QObject *parent = nullptr);

    PaymentRequestFields &fields() { return m_fields; }
    const PaymentRequestFields &fields() const { return m_fields; }

    void start() override;
    void applyDraft(const Json &document) override;
    // A file picked in the file dialog: type "合同", status "complete", uploaded by the next save.
    void addPickedEvidence(const QString &path);
    void removePaymentAttachment(int index);

protected:
    std::optional<QString> checkBeforeSave(bool submit) override;
    SpendSaveRequest saveRequest() override;
    QString saveFailurePrefix() const override { return QStringLiteral("保存付款申请失败: "); }

private:
    PaymentRequestFields m_fields;
};

}  // namespace kestrin::finance
