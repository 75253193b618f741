/*
 * Builds the customer, switch and contract controls once, then keeps them in step with a single
 * link value that refresh() writes back into them. A user's choice first changes the link and
 * emits linkChanged, then redraws, and then starts the requests that depend on it. Two counters
 * number the contract-list and readiness requests, and a reply is applied only while its number is
 * still the latest. Showing a stored link takes the same loading path but emits no linkChanged, so
 * the form can tell loading from editing.
 */
#include "app/business/sales/forms/linked_contract_fields.h"

#include "app/business/sales/forms/sales_form_fields.h"
#include "app/business/sales/forms/sales_form_requests.h"
#include "app/business/parties/party_form_parts.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/receivable_plans.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/format/clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace kestrin::business {

// The controls are created without a parent, so they have no owner until addTo() hands them to the
// grid; the wide warning label is placed by the form through warning().
LinkedContractFields::LinkedContractFields(const LinkedContractKeys &keys, LinkedDocument document, bool desktop,
                                           bool newDocument, QObject *parent)
    : QObject(parent), m_document(document), m_desktop(desktop), m_newDocument(newDocument)
{
    m_customer = salesFormCombo(keys.customer);
    m_hasContract = new QCheckBox(QStringLiteral("是否有合同"));
    m_hasContract->setObjectName(keys.prefix + QStringLiteral("has-contract"));
    m_hasContract->setChecked(true);
    m_switchPanel = new QWidget;
    auto *switchColumn = new QVBoxLayout(m_switchPanel);
    switchColumn->setContentsMargins(0, 0, 0, 0);
    switchColumn->addWidget(m_hasContract);
    auto *note = new QLabel(desktop ? QStringLiteral("有关联合同时校验合同状态")
                                    : QStringLiteral("有关联合同时，需要先确认合同处于可执行状态。"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#667085;font-size:12px;"));
    switchColumn->addWidget(note);
    m_contract = salesFormCombo(keys.prefix + QStringLiteral("contract"));
    const QString ringKey = keys.prefix + QStringLiteral("contracts-loading");
    m_contractRow = comboWithLoadingRing(m_contract, ringKey);
    // findChild looks the ring up by object name and returns null when nothing matches. The
    // pointer is used unchecked later, so the row helper must name its ring with exactly this key.
    m_contractsRing = m_contractRow->findChild<QWidget *>(ringKey);

    const QString warningKey = keys.prefix + QStringLiteral("contract-warning");
    m_warning = ui::plainTextLabel(QString());  // carries the contract's own status texts
    m_warning->setObjectName(warningKey);
    m_warning->setWordWrap(true);
    // The #name selector matches the object name set above, so the two must stay equal or the box
    // loses its background and border.
    m_warning->setStyleSheet(
        QStringLiteral("#%1{background:#FFF7ED;border:1px solid #FED7AA;color:#9A3412;border-radius:10px;padding:10px;}").arg(warningKey));
    m_warning->setVisible(false);
    m_warningStatus = ui::plainTextLabel(QString());
    m_warningStatus->setObjectName(warningKey + QStringLiteral("-status"));
    m_warningStatus->setWordWrap(true);
    m_warningStatus->setStyleSheet(QStringLiteral("color:#9A3412;font-weight:700;"));
    m_warningStatus->setVisible(false);
    if (desktop) {
        // The wide warning is one text: the status line is never shown, but stays owned.
        m_warningStatus->setParent(m_switchPanel);
    } else {
        m_compactWarning = new QWidget;
        auto *warningColumn = new QVBoxLayout(m_compactWarning);
        warningColumn->setContentsMargins(0, 0, 0, 0);
        warningColumn->setSpacing(6);
        warningColumn->addWidget(m_warning);
        warningColumn->addWidget(m_warningStatus);
    }

    // QComboBox::activated fires only for a user's choice, so refilling the drop-downs in
    // refresh() does not come back here as a change.
    connect(m_customer, &QComboBox::activated, this, [this](int) { changeCustomer(optionComboId(m_customer)); });
    connect(m_hasContract, &QCheckBox::toggled, this, [this](bool on) { toggleHasContract(on); });
    connect(m_contract, &QComboBox::activated, this, [this](int) { changeContract(optionComboId(m_contract)); });
}

void LinkedContractFields::addTo(ui::ColumnGrid *grid)
{
    grid->addItem(new FormFieldBox(QStringLiteral("客户"), m_customer));
    grid->addItem(m_switchPanel);
    grid->addItem(new FormFieldBox(QStringLiteral("合同"), m_contractRow));
    if (m_compactWarning)
        grid->addItem(m_compactWarning);
}

void LinkedContractFields::setEditable(bool editable)
{
    m_editable = editable;
    m_customer->setEnabled(editable);
    m_hasContract->setEnabled(editable);
    refresh();
}

void LinkedContractFields::setCustomers(const QList<SelectOption> &customers)
{
    m_customerOptions = customers;
    refresh();
}

void LinkedContractFields::refresh()
{
    fillOptionCombo(m_customer, QString(), m_customerOptions, m_link.customerId);
    fillOptionCombo(m_contract, QStringLiteral("不关联合同"), m_contractOptions, m_link.contractId);
    m_customer->setPlaceholderText(QStringLiteral("请选择客户"));
    // The switch is tested before the customer in the placeholder, so with the switch off and no
    // customer chosen the text speaks of the missing contract, not of the missing customer.
    m_contract->setEnabled(m_editable && m_link.customerId && m_link.hasContract);
    m_contract->setPlaceholderText(!m_link.hasContract   ? QStringLiteral("当前选择为无合同")
                                   : !m_link.customerId ? QStringLiteral("请先选择客户")
                                                        : QStringLiteral("请选择对应合同"));
    {
        // Unlike activated, toggled also fires for setChecked. Without the blocker, showing a
        // stored link whose switch is off would run toggleHasContract(), which clears the contract
        // and reports a user change.
        const QSignalBlocker block(m_hasContract);
        m_hasContract->setChecked(m_link.hasContract);
    }
    m_contractsRing->setVisible(m_contractsLoading);

    // Today's date is read again at each refresh, so the expiry is judged by the current day and
    // not by the day the form was opened. The warning texts are rewritten only while the choice is
    // blocked; otherwise the hidden labels keep their old text.
    const LinkedContractChoice choice{m_link.hasContract, m_link.contractId, m_facts, ui::currentDateTime().date()};
    m_warning->setVisible(choice.blocked());
    m_warningStatus->setVisible(choice.blocked() && !m_desktop);
    if (choice.blocked() && m_desktop) {
        m_warning->setText(wideContractWarning(choice));
    } else if (choice.blocked()) {
        const auto [explanation, status] = compactContractWarning(choice, m_document);
        m_warning->setText(explanation);
        m_warningStatus->setText(status);
    }
}

// The arguments are taken by value because the coroutine still needs them after it suspends, when
// a caller's references could be gone.
QCoro::Task<> LinkedContractFields::showStoredLink(QList<SelectOption> customers, LinkedContractLink link, Json record)
{
    QPointer<LinkedContractFields> self = this;
    m_link = link;
    m_customerOptions = ensureSelectedOption(customers, link.customerId, partyOptionLabel(record));
    if (link.customerId)
        co_await loadCustomerContracts(*link.customerId, contractOptionLabel(record));
    // The awaited load returns normally even when this object was deleted meanwhile, so the
    // pointer has to be checked again before the next member call. The readiness is then loaded
    // for whatever contract m_link holds by now.
    if (!self)
        co_return;
    co_await loadContractFacts();
}

void LinkedContractFields::changeCustomer(std::optional<qint64> customerId)
{
    m_link.customerId = customerId;
    m_link.contractId.reset();
    m_contractOptions.clear();
    m_facts = {};
    // Outdates a readiness request still running for the previous customer's contract, which would
    // otherwise fill m_facts again after they were cleared.
    ++m_contractSerial;
    Q_EMIT linkChanged();
    refresh();
    if (customerId)
        loadCustomerContracts(*customerId, QString());
}

void LinkedContractFields::toggleHasContract(bool on)
{
    m_link.hasContract = on;
    if (!on) {
        m_link.contractId.reset();
        m_contractOptions.clear();
        m_facts = {};
        // Both kinds of running request are outdated here. A dropped contract-list reply returns
        // before it clears the loading flag, so the flag must be cleared by hand or the ring would
        // stay visible.
        ++m_customerSerial;
        ++m_contractSerial;
        m_contractsLoading = false;
    }
    Q_EMIT linkChanged();
    refresh();
    // Switching off emptied the contract options, so switching on again has to fetch them for the
    // customer that was kept.
    if (on && m_link.customerId)
        loadCustomerContracts(*m_link.customerId, QString());
}

QCoro::Task<> LinkedContractFields::loadCustomerContracts(qint64 customerId, QString label)
{
    const int serial = ++m_customerSerial;
    QPointer<LinkedContractFields> self = this;
    backend::ApiClientPtr client = m_client;
    m_contractsLoading = true;
    m_contractsRing->show();
    QList<SelectOption> options;
    try {
        options = co_await fetchCustomerContracts(client, customerId);
    } catch (...) {
        options.clear();
    }
    // The pointer is tested first so that no member of a deleted object is read. If customer A's
    // request got serial 1 and customer B's got 2, A's late reply finds 1 != 2 and leaves both B's
    // options and the ring alone.
    if (!self || serial != m_customerSerial)
        co_return;
    m_contractsLoading = false;
    // After a failed request the list is empty, but the linked contract is still passed with its
    // label so that it can stay selectable.
    m_contractOptions = ensureSelectedOption(options, m_link.contractId, label);
    refresh();
}

QCoro::Task<> LinkedContractFields::loadContractFacts()
{
    // The serial advances before the early return, so choosing no contract also outdates a
    // readiness request that is still running.
    const int serial = ++m_contractSerial;
    if (!m_link.hasContract || !m_link.contractId) {
        m_facts = {};
        refresh();
        co_return;
    }
    QPointer<LinkedContractFields> self = this;
    backend::ApiClientPtr client = m_client;
    LinkedContractFacts facts;
    try {
        facts = co_await fetchLinkedContractFacts(client, *m_link.contractId);
    } catch (...) {
        facts = {};
    }
    if (!self || serial != m_contractSerial)
        co_return;
    m_facts = facts;
    refresh();
}

QCoro::Task<> LinkedContractFields::changeContract(std::optional<qint64> contractId)
{
    QPointer<LinkedContractFields> self = this;
    backend::ApiClientPtr client = m_client;
    m_link.contractId = contractId;
    Q_EMIT linkChanged();
    refresh();
    // loadContractFacts() raises the serial by one as its first step, so this is the number it
    // will take. From 4 this expects 5; if the user picks another contract during the wait the
    // serial becomes 6, and the plans for the earlier choice are neither fetched nor announced.
    const int serial = m_contractSerial + 1;
    co_await loadContractFacts();
    if (!self || serial != m_contractSerial || !m_newDocument || !m_link.hasContract)
        co_return;
    QList<Json> records;
    if (contractId && *contractId > 0) {
        try {
            records = co_await fetchReceivablePlans(client, ReceivablePlanSource::contract(contractId, std::nullopt));
        } catch (...) {
            records.clear();
        }
    }
    if (!self || serial != m_contractSerial)
        co_return;
    // An empty list is emitted for no contract, for an id below 1 and for a failed request alike,
    // so the receiver cannot tell these apart.
    Q_EMIT contractPlansFetched(records);
}

}  // namespace kestrin::business
