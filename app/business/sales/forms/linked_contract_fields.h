// The customer and linked-contract fields of the project and sales-order forms: the customer
// drop-down, the "是否有合同" switch with its note, the contract drop-down with its loading ring and
// the readiness warning. They load the customer's contracts and the chosen contract's readiness,
// dropping replies for a customer or contract no longer chosen, and hand a new document the chosen
// contract's receivable plans to start from.
#pragma once

#include "app/business/sales/forms/linked_contract.h"
#include "app/business/shared/select_options.h"

#include "app/backend/api_client.h"

#include <QCoroTask>
#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

namespace kestrin::ui {
class ColumnGrid;
}

namespace kestrin::business {

struct LinkedContractKeys
{
    QString customer;  // the customer drop-down's view key
    // The other view keys are this prefix and "has-contract", "contract", "contracts-loading",
    // "contract-warning" and "contract-warning-status".
    QString prefix;
};

struct LinkedContractLink
{
    std::optional<qint64> customerId;
    bool hasContract = true;
    std::optional<qint64> contractId;
};

class LinkedContractFields : public QObject {
    Q_OBJECT
public:
    // newDocument: the form creates its document, so a chosen contract's plans are offered to it.
    LinkedContractFields(const LinkedContractKeys &keys, LinkedDocument document, bool desktop, bool newDocument,
                         QObject *parent);

    void setClient(backend::ApiClientPtr client) { m_client = std::move(client); }
    // Adds the customer, the switch, the contract and (compact only) the warning to the grid.
    void addTo(ui::ColumnGrid *grid);
    // The warning label; the wide presentation places it under its grid.
    QLabel *warning() const { return m_warning; }

    const LinkedContractLink &link() const { return m_link; }
    // Customer and switch follow editable; the contract also needs a customer and the switch on.
    void setEditable(bool editable);
    void setCustomers(const QList<SelectOption> &customers);
    // A stored document's link: its customer among the options (labelled from the record), then the
    // customer's contracts with its own contract among them, then that contract's readiness.
    QCoro::Task<> showStoredLink(QList<SelectOption> customers, LinkedContractLink link, Json record);

Q_SIGNALS:
    // The user changed the customer, the switch or the contract.
    void linkChanged();
    // A new document's chosen contract's plans (none for no contract), while it is still chosen.
    void contractPlansFetched(const QList<Json> &records);

private:
    void refresh();
    void changeCustomer(std::optional<qint64> customerId);
    void toggleHasContract(bool on);
    QCoro::Task<> changeContract(std::optional<qint64> contractId);
    QCoro::Task<> loadCustomerContracts(qint64 customerId, QString label);
    QCoro::Task<> loadContractFacts();

    LinkedDocument m_document;
    bool m_desktop;
    bool m_newDocument;
    bool m_editable = true;
    backend::ApiClientPtr m_client;
    LinkedContractLink m_link;
    LinkedContractFacts m_facts;
    QList<SelectOption> m_customerOptions;
    QList<SelectOption> m_contractOptions;
    bool m_contractsLoading = false;
    // Replies for a customer or contract no longer chosen are dropped by these serials.
    int m_customerSerial = 0;
    int m_contractSerial = 0;

    QComboBox *m_customer;
    QCheckBox *m_hasContract;
    QWidget *m_switchPanel;
    QComboBox *m_contract;
    QWidget *m_contractRow;
    QWidget *m_contractsRing;
    QLabel *m_warning;
    QLabel *m_warningStatus;  // the compact warning's bold second line
    QWidget *m_compactWarning = nullptr;
};

}  // namespace kestrin::business
