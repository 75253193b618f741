// The page on which a sales order is created or edited: customer, linked contract with its
// readiness warning, salesperson, remark, product lines and receivable plans. It writes the order,
// then the plans one request at a time, and closes with the order's id, or with nothing when left
// without saving.
#pragma once

#include "app/business/sales/forms/linked_contract.h"
#include "app/business/sales/forms/sales_order_values.h"
#include "app/business/shared/select_options.h"

#include "app/backend/api_client.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrin::ui {
class ColumnGrid;
}

namespace kestrin::business {

class BusinessSession;
class FormBodyStates;
class ReceivablePlanSection;
class SalesFormFrame;

class SalesOrderFormPage : public QWidget {
    Q_OBJECT
public:
    // desktop selects the wide presentation, else the compact page with an app bar.
    SalesOrderFormPage(std::optional<qint64> orderId, BusinessSession *session, bool desktop = true, QWidget *parent = nullptr);

    bool saving() const { return m_saving; }
    const SalesOrderLines &lines() const { return m_lines; }
    ReceivablePlanSection *planSection() const { return m_plans; }

    QCoro::Task<> loadSalesOrderForm();
    QCoro::Task<> saveSalesOrder();

private:
    struct LineCard
    {
        QWidget *card = nullptr;
        QLabel *title = nullptr;
        QLabel *subtitle = nullptr;
        QLabel *amount = nullptr;
        QPushButton *remove = nullptr;
    };
    LineCard makeLineCard(const SalesOrderLine &line);
    void refreshLines();
    void refreshChoices();
    void refreshWarning();
    void sync();
    void changeOrderParty(std::optional<qint64> partyId);
    void toggleOrderHasContract(bool on);
    QCoro::Task<> changeOrderContract(std::optional<qint64> contractId);
    QCoro::Task<> loadCustomerContracts(qint64 partyId, QString label);
    QCoro::Task<> loadLinkedContractStatus();
    QCoro::Task<> copyContractPlansToOrder(std::optional<qint64> contractId);
    SalesOrderValues currentValues() const;

    std::optional<qint64> m_orderId;
    QPointer<BusinessSession> m_session;
    backend::ApiClientPtr m_client;
    bool m_loading = true;
    bool m_saving = false;
    bool m_contractsLoading = false;
    std::optional<QString> m_error;
    SalesOrderValues m_values;
    SalesOrderLines m_lines;
    LinkedContractFacts m_facts;
    QList<SelectOption> m_partyOptions;
    QList<SelectOption> m_contractOptions;
    QList<SelectOption> m_userOptions;
    // Replies for a customer or contract no longer chosen are dropped by these serials.
    int m_partySerial = 0;
    int m_contractSerial = 0;
    int m_loadSerial = 0;

    bool m_desktop;
    SalesFormFrame *m_frame;
    FormBodyStates *m_states;
    QWidget *m_orderNoBox;
    std::function<void(const QString &)> m_showOrderNo;
    QComboBox *m_party;
    QCheckBox *m_hasContract;
    QComboBox *m_contract;
    QWidget *m_contractsRing;
    QComboBox *m_owner;
    QLabel *m_warning;
    QLabel *m_warningStatus;  // the compact warning's bold second line
    QLabel *m_lineCount = nullptr;   // compact summary
    QLabel *m_orderTotal = nullptr;  // compact summary
    QPlainTextEdit *m_remark;
    ui::ColumnGrid *m_lineGrid;
    QHash<int, LineCard> m_lineCards;
    ReceivablePlanSection *m_plans;
};

}  // namespace kestrin::business
