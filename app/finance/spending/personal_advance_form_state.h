// The personal advance form: its fields, the draft it re-opens, its five checks and its body.
#pragma once

#include "app/finance/spending/spend_form_state.h"

#include <QDateTime>

namespace kestrin::finance {

struct PersonalAdvanceFields
{
    QString documentNo;
    QString amount;
    QString relatedProject;
    QString bankName;
    QString accountNo;
    QString summary;
    QString advanceType = QStringLiteral("差旅借支");
    QString payeeMethod = QStringLiteral("银行转账");
    QDateTime expectedRepaymentDate;
};

// "差旅借支", "项目备用金", "行政采购借支", "市场活动借支".
const QStringList &personalAdvanceTypes();
// "银行转账", "支付宝", "微信".
const QStringList &spendPayeeMethods();

class PersonalAdvanceFormState final : public SpendFormState
{
    Q_OBJECT

public:
    explicit PersonalAdvanceFormState(SpendFormInputs inputs, QObject *parent = nullptr);

    PersonalAdvanceFields &fields() { return m_fields; }
    const PersonalAdvanceFields &fields() const { return m_fields; }

    // Without a draft id the type is cleared; with one the draft loads.
    void start() override;
    void applyDraft(const Json &document) override;

protected:
    std::optional<QString> checkBeforeSave(bool submit) override;
    SpendSaveRequest saveRequest() override;
    QString saveFailurePrefix() const override { return QStringLiteral("保存个人借支失败: "); }

private:
    PersonalAdvanceFields m_fields;
};

}  // namespace kestrin::finance
