// The page on which a contract is created or edited (drafts only): its fields with searchable
// customer and owner pickers, its dates, and its receivable plans. It writes the contract, then
// the plans, and closes with the contract's id, or with nothing when left without saving.
#pragma once
#include "app/business/shared/business_change_keys.h"

#include "app/backend/api_client.h"
#include "app/business/shared/form_load.h"
#include "app/business/shared/form_save_report.h"
#include "app/business/shared/select_options.h"
#include "app/ui/format/money.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace kestrin::ui {
class NumberField;
class PickerFieldView;
}

namespace kestrin::business {

class BusinessFormPage;
class BusinessSession;
class DateFieldView;
class FormBodyStates;
class FormFieldBox;
class ReceivablePlanSection;

// What a contract body is made of.
struct ContractFormValues
{
    QString contractNo;
    QString contractName;
    std::optional<qint64> partyId;
    ui::Quantity amount;
    std::optional<QDate> signDate;
    std::optional<QDate> effectiveDate;
    std::optional<QDate> expireDate;
    std::optional<qint64> ownerId;
    std::optional<qint64> status;
    QString remark;
};
// id?, contractNo? (when not blank), contractName, partyId, amount, signDate, effectiveDate,
// expireDate, ownerId, status, remark (null when blank).
Json contractFormBody(const ContractFormValues &values, std::optional<qint64> contractId);
// The status code of a stored contract: its {code}, else the value itself.
std::optional<qint64> contractStatusOf(const Json &contract);
// "请输入合同金额", "合同金额格式不正确", "合同金额不能小于 0", "合同金额最多保留两位小数",
// "合同金额超出范围", or "" when the text is an amount.
QString contractAmountMessage(const QString &text);

class ContractFormPage : public QWidget {
    Q_OBJECT
public:
    ContractFormPage(std::optional<qint64> contractId, BusinessSession *session, QWidget *parent = nullptr);

    bool loading() const { return m_load.loading; }
    bool saving() const { return m_saving; }
    const std::optional<QString> &error() const { return m_load.error; }
    std::optional<qint64> partyId() const { return m_partyId; }
    std::optional<qint64> ownerId() const { return m_ownerId; }
    ReceivablePlanSection *planSection() const { return m_plans; }

    QCoro::Task<> loadContractForm();
    QCoro::Task<> saveContract();
    QCoro::Task<> pickContractCustomer();
    QCoro::Task<> pickContractOwner();

private:
    void sync();
    QCoro::Task<> checkLostContract(Json typed, bool plansOn);
    void showChoices();
    ui::Quantity contractAmountValue() const;
    bool validateFields();
    ContractFormValues currentValues() const;
    void pickDateInto(DateFieldView *field);

    std::optional<qint64> m_contractId;
    QPointer<BusinessSession> m_session;
    backend::ApiClientPtr m_client;
    FormLoadState m_load;
    bool m_saving = false;
    // What the form's writes are held under: a second press or a form left mid-save cannot send them twice.
    const FormChangeScope m_changeScope = FormChangeScope::opened();
    LostSaveFlow m_lostSave;
    std::optional<qint64> m_partyId;
    std::optional<qint64> m_ownerId;
    std::optional<qint64> m_status;
    bool m_editable = true;
    QList<SelectOption> m_partyOptions;
    QList<SelectOption> m_userOptions;

    BusinessFormPage *m_frame;
    FormBodyStates *m_states;
    QLineEdit *m_number;
    QLineEdit *m_name;
    ui::NumberField *m_amount;
    QPlainTextEdit *m_remark;
    QComboBox *m_statusBox;
    ui::PickerFieldView *m_customer;
    ui::PickerFieldView *m_owner;
    DateFieldView *m_signDate;
    DateFieldView *m_effectiveDate;
    DateFieldView *m_expireDate;
    FormFieldBox *m_nameBox;
    FormFieldBox *m_amountBox;
    ReceivablePlanSection *m_plans;
};

}  // namespace kestrin::business
