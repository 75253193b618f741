// The receipt registration form: records the money actually received for a collaboration record as
// an approved incoming cashier fund journal linked to the record's task and source. Closes with
// true after the journal is saved.
#pragma once

#include "app/backend/api_client.h"
#include "app/business/collaboration/tasks/task_page_parts.h"

#include <QCoroTask>
#include <QDateTime>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace kestrin::business {

using backend::Json;

struct CashAccountOption
{
    qint64 id = 0;
    QString accountCode;
    QString accountName;
    QString account;
    bool enable = true;
};
CashAccountOption cashAccountOptionOf(const Json &map);
// The enabled accounts of an accounts page reply, in reply order.
QList<CashAccountOption> enabledCashAccounts(const Json &reply);

// The remark a record starts with: its remark, else "来源<kind>：<number>".
QString receiptRemarkPrefill(const Json &record);

class ReceiptRegistrationPage : public CollaborationTaskBody
{
public:
    ReceiptRegistrationPage(backend::ApiClientPtr apiClient, Json record, bool desktop);

    static QWidget *create(backend::ApiClientPtr apiClient, Json record, bool desktop);

    QDateTime businessDateTime() const { return m_businessDateTime; }

private:
    QCoro::Task<> loadCashierAccountOptions();
    QCoro::Task<> pickBusinessDateTime();
    QCoro::Task<> submitReceiptRegistration();
    bool validate();
    Json requestBody() const;
    void showAccounts();
    void showBusinessDateTime();
    void showLostWrite() override;

    backend::ApiClientPtr m_apiClient;
    Json m_record;
    QList<CashAccountOption> m_accounts;
    std::optional<qint64> m_selectedAccountId;
    QDateTime m_businessDateTime;
    bool m_loadingAccounts = false;

    QComboBox *m_accountBox;
    QLineEdit *m_amount;
    QPushButton *m_dateField;
    QLineEdit *m_counterparty;
    QPlainTextEdit *m_remark;
    TaskFieldBox *m_accountField;
    TaskFieldBox *m_amountField;
    TaskFieldBox *m_counterpartyField;
    TaskFieldBox *m_remarkField;
    TaskSubmitButton *m_submit;
};

}  // namespace kestrin::business
