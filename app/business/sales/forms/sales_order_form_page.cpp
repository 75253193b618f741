#include "app/business/sales/forms/sales_order_form_page.h"

#include "app/backend/api_exception.h"
#include "app/business/parties/party_form_parts.h"
#include "app/business/sales/forms/sales_form_fields.h"
#include "app/business/sales/forms/sales_form_frame.h"
#include "app/business/sales/forms/sales_form_requests.h"
#include "app/business/sales/sales_view_parts.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/form_save_report.h"
#include "app/business/shared/receivable_plan_section.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/format/clock.h"
#include "app/ui/icons/material_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

// A compact info row: the grey label on the left, the value on the right.
QWidget *orderInfoRow(const QString &label, QLabel *value)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(label);
    caption->setStyleSheet(QStringLiteral("color:#667085;"));
    line->addWidget(caption);
    line->addStretch(1);
    line->addWidget(value);
    return row;
}

}  // namespace

SalesOrderFormPage::SalesOrderFormPage(std::optional<qint64> orderId, BusinessSession *session, bool desktop, QWidget *parent)
    : QWidget(parent), m_orderId(orderId), m_session(session), m_desktop(desktop)
{
    const bool editing = orderId.has_value();
    m_values.orderId = orderId;
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(desktop ? 16 : 12);

    ui::ColumnGrid *grid = salesFieldGrid(desktop, 300);
    // The number is a read-only field in the wide grid, an info row in the compact list.
    if (desktop) {
        auto *number = salesFormLineEdit(QStringLiteral("sales-order-no"), QString());
        number->setReadOnly(true);
        m_orderNoBox = new FormFieldBox(QStringLiteral("订单编号"), number);
        m_showOrderNo = [number](const QString &text) { number->setText(text); };
    } else {
        auto *number = new QLabel;
        number->setObjectName(QStringLiteral("sales-order-no"));
        number->setTextFormat(Qt::PlainText);
        number->setStyleSheet(QStringLiteral("color:#0F172A;"));
        m_orderNoBox = orderInfoRow(QStringLiteral("订单编号"), number);
        m_showOrderNo = [number](const QString &text) { number->setText(text); };
    }
    m_party = salesFormCombo(QStringLiteral("sales-order-party"));
    m_hasContract = new QCheckBox(QStringLiteral("是否有合同"));
    m_hasContract->setObjectName(QStringLiteral("sales-order-has-contract"));
    m_hasContract->setChecked(true);
    auto *contractPanel = new QWidget;
    auto *contractPanelColumn = new QVBoxLayout(contractPanel);
    contractPanelColumn->setContentsMargins(0, 0, 0, 0);
    contractPanelColumn->addWidget(m_hasContract);
    auto *note = new QLabel(desktop ? QStringLiteral("有关联合同时校验合同状态")
                                    : QStringLiteral("有关联合同时，需要先确认合同处于可执行状态。"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#667085;font-size:12px;"));
    contractPanelColumn->addWidget(note);
    m_contract = salesFormCombo(QStringLiteral("sales-order-contract"));
    m_owner = salesFormCombo(QStringLiteral("sales-order-owner"));
    if (editing)
        grid->addItem(m_orderNoBox);
    grid->addItem(new FormFieldBox(QStringLiteral("客户"), m_party));
    grid->addItem(contractPanel);
    QWidget *contractRow = comboWithLoadingRing(m_contract, QStringLiteral("sales-order-contracts-loading"));
    m_contractsRing = contractRow->findChild<QWidget *>(QStringLiteral("sales-order-contracts-loading"));
    grid->addItem(new FormFieldBox(QStringLiteral("合同"), contractRow));
    m_warning = ui::plainTextLabel(QString());  // carries the contract's own status texts
    m_warning->setObjectName(QStringLiteral("sales-order-contract-warning"));
    m_warning->setWordWrap(true);
    m_warning->setStyleSheet(QStringLiteral(
        "#sales-order-contract-warning{background:#FFF7ED;border:1px solid #FED7AA;color:#9A3412;border-radius:10px;padding:10px;}"));
    m_warningStatus = ui::plainTextLabel(QString());
    m_warningStatus->setObjectName(QStringLiteral("sales-order-contract-warning-status"));
    m_warningStatus->setWordWrap(true);
    m_warningStatus->setStyleSheet(QStringLiteral("color:#9A3412;font-weight:700;"));
    m_warningStatus->setVisible(false);
    if (!desktop) {
        // The compact list puts the warning between the contract and the salesperson.
        auto *warningBox = new QWidget;
        auto *warningColumn = new QVBoxLayout(warningBox);
        warningColumn->setContentsMargins(0, 0, 0, 0);
        warningColumn->setSpacing(6);
        warningColumn->addWidget(m_warning);
        warningColumn->addWidget(m_warningStatus);
        grid->addItem(warningBox);
    }
    grid->addItem(new FormFieldBox(QStringLiteral("业务员"), m_owner));
    m_remark = new QPlainTextEdit;
    m_remark->setObjectName(QStringLiteral("sales-order-remark"));
    m_remark->setPlaceholderText(QStringLiteral("补充订单说明、交付要求或特殊约定"));
    m_remark->setStyleSheet(businessInputStyleSheet());
    m_remark->setFixedHeight(78);
    auto *info = new QWidget;
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(0, 8, 0, 0);
    infoColumn->setSpacing(14);
    infoColumn->addWidget(grid);
    if (desktop)
        infoColumn->addWidget(m_warning);
    infoColumn->addWidget(new FormFieldBox(QStringLiteral("备注"), m_remark));
    column->addWidget(salesFormSection(desktop, QStringLiteral("基础信息"), info, QStringLiteral("receipt")));

    auto *addLine = new QPushButton(QStringLiteral("新增条目"));
    addLine->setObjectName(QStringLiteral("sales-order-add-line"));
    addLine->setIcon(ui::materialIcon(QStringLiteral("add"), ui::IconStyle::outlined, QColor("#356AE6"), 16));
    m_lineGrid = salesFieldGrid(desktop, 400);
    column->addWidget(salesFormSection(desktop, QStringLiteral("商品明细"), m_lineGrid, QStringLiteral("inventory_2"), addLine));

    m_plans = new ReceivablePlanSection(salesPlanTexts(QStringLiteral("订单金额："), QStringLiteral("计划总金额已超出订单总金额，请调整。")),
                                        editing, [this] { return m_lines.salesOrderTotal(); },
                                        salesPlanLayout(desktop, QStringLiteral("plan-amount-")));
    column->addWidget(m_plans);
    if (!desktop) {
        auto *summary = new QWidget;
        auto *rows = new QVBoxLayout(summary);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        m_lineCount = new QLabel;
        m_lineCount->setObjectName(QStringLiteral("sales-order-line-count"));
        m_orderTotal = new QLabel;
        m_orderTotal->setObjectName(QStringLiteral("sales-order-total"));
        m_orderTotal->setStyleSheet(QStringLiteral("font-size:17px;font-weight:700;color:#0F172A;"));
        rows->addWidget(orderInfoRow(QStringLiteral("商品条目"), m_lineCount));
        rows->addWidget(orderInfoRow(QStringLiteral("订单金额"), m_orderTotal));
        column->addWidget(new CompactSectionCard(QStringLiteral("金额汇总"), summary));
    }
    column->addStretch(1);

    m_states = new FormBodyStates(form, [this] { loadSalesOrderForm(); });
    SalesFormTexts frameTexts;
    if (desktop)
        frameTexts = {editing ? QStringLiteral("编辑销售订单") : QStringLiteral("新建销售订单"),
                      QStringLiteral("维护订单基础信息、商品明细与回款计划"),
                      editing ? QStringLiteral("保存订单") : QStringLiteral("创建订单")};
    else
        frameTexts = {editing ? QStringLiteral("编辑订单") : QStringLiteral("新建订单"), QString(),
                      editing ? QStringLiteral("保存订单") : QStringLiteral("创建订单")};
    m_frame = new SalesFormFrame(desktop, frameTexts, m_states, 1220, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);

    connect(m_party, &QComboBox::activated, this, [this](int) { changeOrderParty(optionComboId(m_party)); });
    connect(m_hasContract, &QCheckBox::toggled, this, [this](bool on) { toggleOrderHasContract(on); });
    connect(m_contract, &QComboBox::activated, this, [this](int) { changeOrderContract(optionComboId(m_contract)); });
    connect(m_owner, &QComboBox::activated, this, [this](int) { m_values.ownerId = optionComboId(m_owner); });
    connect(addLine, &QPushButton::clicked, this, [this] {
        m_lines.addOrderLine();
        refreshLines();
    });
    connect(m_frame, &SalesFormFrame::submitRequested, this, [this] { saveSalesOrder(); });
    connect(m_frame, &SalesFormFrame::cancelRequested, this, [this] {
        if (auto *stack = ui::PageStack::of(this))
            stack->pop(this);
    });

    m_client = session ? session->newClient() : nullptr;
    loadSalesOrderForm();
}

SalesOrderFormPage::LineCard SalesOrderFormPage::makeLineCard(const SalesOrderLine &line)
{
    const int key = line.rowKey;
    const SalesRowCardFrame frame = salesRowCardFrame(QStringLiteral("sales-order-line-%1").arg(key),
                                                       QStringLiteral("line-remove-%1").arg(key));
    QVBoxLayout *column = frame.column;
    LineCard card;
    card.card = frame.card;
    card.title = frame.title;
    card.subtitle = frame.subtitle;
    card.remove = frame.remove;

    auto update = [this, key](auto change) {
        m_lines.updateOrderLine(key, [&](SalesOrderLine l) {
            change(l);
            return l;
        });
        refreshLines();
        m_plans->refresh();
    };
    QLineEdit *product = salesFormLineEdit(QStringLiteral("product-%1").arg(key), line.productName);
    QLineEdit *variant = salesFormLineEdit(QStringLiteral("spec-%1").arg(key), line.variant);
    QLineEdit *quantity = salesFormLineEdit(QStringLiteral("quantity-%1").arg(key), planAmountText(line.quantity));
    QLineEdit *price = salesFormLineEdit(QStringLiteral("price-%1").arg(key), planAmountText(line.unitPrice));
    QLineEdit *delivery = salesFormLineEdit(QStringLiteral("delivery-%1").arg(key), line.deliveryType);
    for (QLineEdit *edit : {product, variant, quantity, price, delivery})
        connect(edit, &QLineEdit::returnPressed, this, [this] { saveSalesOrder(); });
    connect(product, &QLineEdit::textEdited, this, [update](const QString &t) { update([&](SalesOrderLine &l) { l.productName = t; }); });
    connect(variant, &QLineEdit::textEdited, this, [update](const QString &t) { update([&](SalesOrderLine &l) { l.variant = t; }); });
    connect(quantity, &QLineEdit::textEdited, this,
            [update](const QString &t) { update([&](SalesOrderLine &l) { l.quantity = parseDoubleOr(t, l.quantity); }); });
    connect(price, &QLineEdit::textEdited, this,
            [update](const QString &t) { update([&](SalesOrderLine &l) { l.unitPrice = parseDoubleOr(t, l.unitPrice); }); });
    connect(delivery, &QLineEdit::textEdited, this, [update](const QString &t) { update([&](SalesOrderLine &l) { l.deliveryType = t; }); });
    column->addWidget(new FormFieldBox(QStringLiteral("商品或服务名称"), product));
    column->addWidget(new FormFieldBox(QStringLiteral("规格型号"), variant));
    auto *pair = new QHBoxLayout;
    pair->addWidget(new FormFieldBox(QStringLiteral("数量"), quantity), 1);
    pair->addWidget(new FormFieldBox(QStringLiteral("单价"), price), 1);
    column->addLayout(pair);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(new QLabel(QStringLiteral("明细金额")));
    card.amount = new QLabel;
    card.amount->setObjectName(QStringLiteral("line-amount-%1").arg(key));
    card.amount->setStyleSheet(QStringLiteral("font-weight:700;"));
    amountRow->addWidget(card.amount, 0, Qt::AlignRight);
    column->addLayout(amountRow);
    column->addWidget(new FormFieldBox(QStringLiteral("交付方式"), delivery));
    connect(card.remove, &QPushButton::clicked, this, [this, key] {
        m_lines.removeOrderLine(key);
        refreshLines();
        m_plans->refresh();
    });
    return card;
}

void SalesOrderFormPage::refreshLines()
{
    QList<QWidget *> ordered;
    QHash<int, LineCard> kept;
    const QList<SalesOrderLine> &lines = m_lines.lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SalesOrderLine &line = lines[i];
        LineCard card = m_lineCards.contains(line.rowKey) ? m_lineCards.value(line.rowKey) : makeLineCard(line);
        const QString name = line.productName.trimmed();
        card.title->setText(name.isEmpty() ? QStringLiteral("商品明细 %1").arg(i + 1) : name);
        card.subtitle->setText(QStringLiteral("数量 ") + planAmountText(line.quantity) + QStringLiteral(" · 单价 ") +
                               formatPlanAmount(line.unitPrice));
        card.amount->setText(formatPlanAmount(lineAmount(line)));
        card.remove->setEnabled(lines.size() > 1);
        kept.insert(line.rowKey, card);
        ordered.append(card.card);
    }
    m_lineCards = kept;
    m_lineGrid->setItems(ordered);
    if (m_lineCount) {
        m_lineCount->setText(QStringLiteral("%1 条").arg(lines.size()));
        m_orderTotal->setText(formatPlanAmount(m_lines.salesOrderTotal()));
    }
}

void SalesOrderFormPage::refreshChoices()
{
    fillOptionCombo(m_party, QString(), m_partyOptions, m_values.partyId);
    fillOptionCombo(m_contract, QStringLiteral("不关联合同"), m_contractOptions, m_values.contractId);
    fillOptionCombo(m_owner, QStringLiteral("暂不指定"), m_userOptions, m_values.ownerId);
    m_party->setPlaceholderText(QStringLiteral("请选择客户"));
    {
        const QSignalBlocker block(m_hasContract);
        m_hasContract->setChecked(m_values.hasContract);
    }
    m_contract->setEnabled(m_values.partyId && m_values.hasContract);
    m_contract->setPlaceholderText(!m_values.hasContract ? QStringLiteral("当前选择为无合同")
                                   : !m_values.partyId   ? QStringLiteral("请先选择客户")
                                                         : QStringLiteral("请选择对应合同"));
    m_contractsRing->setVisible(m_contractsLoading);
    m_showOrderNo(m_values.orderNo);
    m_orderNoBox->setVisible(m_orderId && !m_values.orderNo.trimmed().isEmpty());
    refreshWarning();
}

void SalesOrderFormPage::refreshWarning()
{
    LinkedContractChoice choice{m_values.hasContract, m_values.contractId, m_facts, ui::currentDateTime().date()};
    m_warning->setVisible(choice.blocked());
    m_warningStatus->setVisible(choice.blocked() && !m_desktop);
    if (choice.blocked() && m_desktop) {
        m_warning->setText(wideContractWarning(choice));
    } else if (choice.blocked()) {
        const auto [explanation, status] = compactContractWarning(choice, LinkedDocument::salesOrder);
        m_warning->setText(explanation);
        m_warningStatus->setText(status);
    }
}

void SalesOrderFormPage::sync()
{
    if (m_loading)
        m_states->showLoading();
    else if (m_error)
        m_states->showError(*m_error);
    else
        m_states->showForm();
    m_frame->setSaving(m_saving);
    // The compact button only waits for the load; a save without an address does nothing.
    m_frame->setCanSubmit(m_desktop ? !m_loading && !m_error && m_client : !m_loading);
}

QCoro::Task<> SalesOrderFormPage::loadSalesOrderForm()
{
    if (!m_client) {
        m_loading = false;
        m_error = QStringLiteral("当前未配置可用接口地址，无法打开销售订单表单。");
        sync();
        co_return;
    }
    const int serial = ++m_loadSerial;
    QPointer<SalesOrderFormPage> self = this;
    m_loading = true;
    m_error.reset();
    sync();
    SalesOrderFormLoad load;
    std::optional<QString> failure;
    try {
        load = co_await fetchSalesOrderFormLoad(m_client, m_orderId);
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = QStringLiteral("销售订单表单加载失败，请稍后重试。");
    }
    if (!self || serial != m_loadSerial)
        co_return;
    if (failure) {
        m_loading = false;
        m_error = failure;
        sync();
        co_return;
    }
    if (!m_orderId) {
        m_partyOptions = load.parties;
        m_userOptions = load.users;
        m_lines.resetToOneLine();
        m_plans->drafts().resetFirstReceivablePlans();
    } else {
        applySalesOrderRecord(load.record, m_values, m_lines);
        m_remark->setPlainText(m_values.remark);
        m_partyOptions = ensureSelectedOption(load.parties, m_values.partyId, partyOptionLabel(load.record));
        m_userOptions = ensureSelectedOption(load.users, m_values.ownerId,
                                             firstNonBlank({readMapField(load.record, "currentOwnerName"),
                                                            readMapField(load.record, "ownerName")}));
        if (m_values.partyId)
            co_await loadCustomerContracts(*m_values.partyId, contractOptionLabel(load.record));
        if (!self)
            co_return;
        co_await loadLinkedContractStatus();
        if (!self)
            co_return;
        try {
            const QList<Json> plans = co_await fetchReceivablePlans(
                m_client, ReceivablePlanSource::salesOrder(m_orderId, std::nullopt, m_values.partyId));
            if (!self)
                co_return;
            m_plans->drafts().takeStoredPlans(plans);
        } catch (...) {
            if (!self)
                co_return;
            m_plans->drafts().markLoadFailed();
        }
    }
    m_loading = false;
    refreshChoices();
    refreshLines();
    m_plans->refresh();
    sync();
}

void SalesOrderFormPage::changeOrderParty(std::optional<qint64> partyId)
{
    m_values.partyId = partyId;
    m_values.contractId.reset();
    m_contractOptions.clear();
    m_facts = {};
    ++m_contractSerial;
    refreshChoices();
    if (partyId)
        loadCustomerContracts(*partyId, QString());
}

void SalesOrderFormPage::toggleOrderHasContract(bool on)
{
    m_values.hasContract = on;
    if (!on) {
        m_values.contractId.reset();
        m_contractOptions.clear();
        m_facts = {};
        ++m_partySerial;
        ++m_contractSerial;
        m_contractsLoading = false;
    }
    refreshChoices();
    if (on && m_values.partyId)
        loadCustomerContracts(*m_values.partyId, QString());
}

QCoro::Task<> SalesOrderFormPage::loadCustomerContracts(qint64 partyId, QString label)
{
    const int serial = ++m_partySerial;
    QPointer<SalesOrderFormPage> self = this;
    m_contractsLoading = true;
    m_contractsRing->show();
    QList<SelectOption> options;
    try {
        options = co_await fetchCustomerContracts(m_client, partyId);
    } catch (...) {
        options.clear();
    }
    if (!self || serial != m_partySerial)
        co_return;
    m_contractsLoading = false;
    m_contractOptions = ensureSelectedOption(options, m_values.contractId, label);
    refreshChoices();
}

QCoro::Task<> SalesOrderFormPage::loadLinkedContractStatus()
{
    const int serial = ++m_contractSerial;
    if (!m_values.hasContract || !m_values.contractId) {
        m_facts = {};
        refreshWarning();
        co_return;
    }
    QPointer<SalesOrderFormPage> self = this;
    LinkedContractFacts facts;
    try {
        facts = co_await fetchLinkedContractFacts(m_client, *m_values.contractId);
    } catch (...) {
        facts = {};
    }
    if (!self || serial != m_contractSerial)
        co_return;
    m_facts = facts;
    refreshWarning();
}

QCoro::Task<> SalesOrderFormPage::changeOrderContract(std::optional<qint64> contractId)
{
    QPointer<SalesOrderFormPage> self = this;
    m_values.contractId = contractId;
    refreshChoices();
    const int serial = m_contractSerial + 1;
    co_await loadLinkedContractStatus();
    if (!self || serial != m_contractSerial || m_orderId || !m_values.hasContract)
        co_return;
    co_await copyContractPlansToOrder(contractId);
}

QCoro::Task<> SalesOrderFormPage::copyContractPlansToOrder(std::optional<qint64> contractId)
{
    QPointer<SalesOrderFormPage> self = this;
    const int serial = m_contractSerial;
    QList<Json> records;
    if (contractId && *contractId > 0) {
        try {
            records = co_await fetchReceivablePlans(m_client, ReceivablePlanSource::contract(contractId, std::nullopt));
        } catch (...) {
            records.clear();
        }
    }
    if (!self || serial != m_contractSerial)
        co_return;
    // The copies belong to the order once it is saved: they are new plans, without the contract's ids.
    for (Json &record : records)
        record.erase("id");
    m_plans->drafts().takeStoredPlans(records);
    m_plans->refresh();
}

SalesOrderValues SalesOrderFormPage::currentValues() const
{
    SalesOrderValues values = m_values;
    values.remark = m_remark->toPlainText();
    return values;
}

QCoro::Task<> SalesOrderFormPage::saveSalesOrder()
{
    if (!m_client || m_saving || m_loading || m_error)
        co_return;
    const SalesOrderValues values = currentValues();
    if (const auto message = validateSalesOrder(values, m_lines, m_plans->drafts())) {
        ui::showSnackText(this, *message, 4000);
        co_return;
    }
    QPointer<SalesOrderFormPage> self = this;
    const FormSaveReport report(this, m_session, BusinessPageId::salesOrderForm);
    const QString failureText = m_orderId ? QStringLiteral("销售订单保存失败，请稍后重试。") : QStringLiteral("销售订单创建失败，请稍后重试。");
    m_saving = true;
    sync();
    DocumentSaveOutcome outcome;
    std::optional<QString> failure;
    try {
        outcome = co_await saveSalesOrderDocument(m_client, values, m_lines, m_plans->drafts());
    } catch (const backend::ApiException &error) {
        failure = error.message();
    } catch (...) {
        failure = failureText;
    }
    if (self) {
        m_saving = false;
        sync();
    }
    report.finish(self, failure, outcome.notice, outcome.savedId);
}

}  // namespace kestrin::business
