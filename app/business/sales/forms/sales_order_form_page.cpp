/*
 * Builds the widgets of the sales order form, fills them for a new or a stored order, and hands
 * what was entered to the save. Line fields and the salesperson are written into m_lines and
 * m_values as the user edits, while the link section, the remark box and the plan section hold
 * their own state until a save reads it. A line edit changes m_lines first; the cards and the plan
 * section are then refreshed from it. The constructor starts the load as its last step because the
 * load uses the widgets built before it. A save does nothing while that load runs or after it
 * failed.
 */
#include "app/business/sales/forms/sales_order_form_page.h"

#include "app/business/parties/party_form_parts.h"
#include "app/business/sales/forms/linked_contract_fields.h"
#include "app/business/sales/forms/sales_form_fields.h"
#include "app/ui/controls/number_field.h"
#include "app/business/sales/forms/sales_form_frame.h"
#include "app/business/sales/forms/sales_form_requests.h"
#include "app/business/sales/forms/sales_form_save.h"
#include "app/business/sales/sales_view_parts.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_session.h"
#include "app/business/shared/form_load.h"
#include "app/business/shared/receivable_plan_section.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/format/clock.h"
#include "app/ui/controls/text_length_limit.h"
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
    // The layout is installed on the row, so both labels become the row's children and are deleted
    // with it. The caller may keep its pointer to the value label only as long as the row lives.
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
    // Carried into the save body as the order's id; without it the body describes a new order.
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
        // The closure hides which kind of widget shows the number, so refreshChoices() can set it
        // without knowing the layout.
        m_showOrderNo = [number](const QString &text) { number->setText(text); };
    } else {
        auto *number = new QLabel;
        number->setObjectName(QStringLiteral("sales-order-no"));
        // A QLabel left to detect the format would render an order number containing tags as
        // markup.
        number->setTextFormat(Qt::PlainText);
        number->setStyleSheet(QStringLiteral("color:#0F172A;"));
        m_orderNoBox = orderInfoRow(QStringLiteral("订单编号"), number);
        m_showOrderNo = [number](const QString &text) { number->setText(text); };
    }
    m_link = new LinkedContractFields({QStringLiteral("sales-order-party"), QStringLiteral("sales-order-")},
                                      LinkedDocument::salesOrder, desktop, !editing, this);
    m_owner = salesFormCombo(QStringLiteral("sales-order-owner"));
    if (editing)
        grid->addItem(m_orderNoBox);
    m_link->addTo(grid);
    grid->addItem(new FormFieldBox(QStringLiteral("业务员"), m_owner));
    m_remark = new QPlainTextEdit;
    m_remark->setObjectName(QStringLiteral("sales-order-remark"));
    m_remark->setPlaceholderText(QStringLiteral("补充订单说明、交付要求或特殊约定"));
    m_remark->setStyleSheet(businessInputStyleSheet());
    m_remark->setFixedHeight(78);
    ui::limitTextLength(m_remark, ui::kNoteTextMax, QStringLiteral("备注"));
    auto *info = new QWidget;
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(0, 8, 0, 0);
    infoColumn->setSpacing(14);
    infoColumn->addWidget(grid);
    if (desktop)
        infoColumn->addWidget(m_link->warning());
    infoColumn->addWidget(new FormFieldBox(QStringLiteral("备注"), m_remark));
    column->addWidget(salesFormSection(desktop, QStringLiteral("基础信息"), info, QStringLiteral("receipt")));

    auto *addLine = new QPushButton(QStringLiteral("新增条目"));
    addLine->setObjectName(QStringLiteral("sales-order-add-line"));
    addLine->setIcon(ui::materialIcon(QStringLiteral("add"), ui::IconStyle::outlined, QColor("#356AE6"), 16));
    m_lineGrid = salesFieldGrid(desktop, 400);
    column->addWidget(salesFormSection(desktop, QStringLiteral("商品明细"), m_lineGrid, QStringLiteral("inventory_2"), addLine));

    // The section asks for the order total through this callback, so each call reads the lines as
    // they are then. The answer is none while some line has no readable amount.
    m_plans = new ReceivablePlanSection(salesPlanTexts(QStringLiteral("订单金额："), QStringLiteral("计划总金额已超出订单总金额，请调整。")),
                                        editing, [this] { return m_lines.salesOrderTotal(); },
                                        salesPlanLayout(desktop, QStringLiteral("plan-amount-")));
    column->addWidget(m_plans);
    // Both summary labels exist only in the compact layout and stay null in the wide one;
    // refreshLines() tests for that before writing to them.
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
    // Takes up spare height, so the sections stay together at the top instead of spreading out.
    column->addStretch(1);

    // The callback runs the same load as the constructor, so a repeated load fills the form by the
    // same path as the first.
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

    // The list arrives by value, so removing the ids here leaves the sender's records as they
    // were.
    connect(m_link, &LinkedContractFields::contractPlansFetched, this, [this](QList<Json> records) {
        // The copies belong to the order once it is saved: they are new plans, without the contract's ids.
        for (Json &record : records)
            record.erase("id");
        m_plans->drafts().takeStoredPlans(records);
        m_plans->refresh();
    });
    // The activated signal comes from a user's choice and not from code that fills the combo, so
    // refreshChoices() can refill it without overwriting the stored owner id.
    connect(m_owner, &QComboBox::activated, this, [this](int) { m_values.ownerId = optionComboId(m_owner); });
    connect(addLine, &QPushButton::clicked, this, [this] {
        // A new line has quantity 1 and price 0, so its amount is 0 and the order total stays as
        // it was. That is why the plan section needs no refresh here, unlike after an edit or a
        // removal.
        m_lines.addOrderLine();
        refreshLines();
    });
    connect(m_frame, &SalesFormFrame::submitRequested, this, [this] { saveSalesOrder(); });
    // Popping without a result is how the page reports that it was left unsaved. Outside a page
    // stack the button has no effect.
    connect(m_frame, &SalesFormFrame::cancelRequested, this, [this] {
        if (auto *stack = ui::PageStack::of(this))
            stack->pop(this);
    });

    // Without a session there is no client; the load then shows its message about the missing
    // address, and saveSalesOrder() returns at once. The link section gets the same client before
    // the load starts, because the load has it show the stored link.
    m_client = session ? session->newClient() : nullptr;
    m_link->setClient(m_client);
    // The returned task is not kept: a QCoro task starts at once and goes on without its handle,
    // so the constructor returns when the load first suspends.
    loadSalesOrderForm();
}

// Builds the inputs of one line and fills them this once. Later changes reach the card through
// refreshLines(), which rewrites the title, subtitle, messages and amount but never the input
// texts, so a half-typed or refused text stays as the user left it. Code that changes a line's
// product name, say, under an existing key would therefore not show it in the field.
SalesOrderFormPage::LineCard SalesOrderFormPage::makeLineCard(const SalesOrderLine &line)
{
    // The handlers below capture this copy and not the line: the reference may be gone when they
    // run, and positions shift when a line is removed, whereas the key stays with its line.
    const int key = line.rowKey;
    const SalesRowCardFrame frame = salesRowCardFrame(QStringLiteral("sales-order-line-%1").arg(key),
                                                       QStringLiteral("line-remove-%1").arg(key));
    QVBoxLayout *column = frame.column;
    LineCard card;
    card.card = frame.card;
    card.title = frame.title;
    card.subtitle = frame.subtitle;
    card.remove = frame.remove;

    // The shared path of the line edits: copy the line with this key, let the handler change the
    // copy, store it back, then redraw. The line must be stored before the refreshes, since both
    // compute from m_lines. If no line has the key any more, nothing is stored.
    auto update = [this, key](auto change) {
        m_lines.updateOrderLine(key, [&](SalesOrderLine l) {
            change(l);
            return l;
        });
        refreshLines();
        m_plans->refresh();
    };
    QLineEdit *product = salesFormLineEdit(QStringLiteral("product-%1").arg(key), line.productName);
    QLineEdit *variant = salesFormLineEdit(QStringLiteral("variant-%1").arg(key), line.variant);
    ui::NumberField *quantity = salesFormNumberEdit(QStringLiteral("quantity-%1").arg(key), ui::NumberKind::quantity,
                                                    planAmountText(line.quantity));
    quantity->setLabel(QStringLiteral("数量"));
    ui::NumberField *price = salesFormNumberEdit(QStringLiteral("price-%1").arg(key), ui::NumberKind::unitPrice,
                                                 planAmountText(line.unitPrice));
    price->setLabel(QStringLiteral("单价"));
    QLineEdit *delivery = salesFormLineEdit(QStringLiteral("delivery-%1").arg(key), line.deliveryType);
    ui::limitTextLength(product, ui::kLineTextMax, QStringLiteral("商品或服务名称"));
    ui::limitTextLength(variant, ui::kLineTextMax, QStringLiteral("规格型号"));
    ui::limitTextLength(delivery, ui::kLineTextMax, QStringLiteral("交付方式"));
    // The casts give the braced list a single element type, without which the loop does not
    // compile. Enter in one of these fields saves the whole order, not just the line.
    for (QLineEdit *edit : {product, variant, static_cast<QLineEdit *>(quantity), static_cast<QLineEdit *>(price), delivery})
        connect(edit, &QLineEdit::returnPressed, this, [this] { saveSalesOrder(); });
    connect(product, &QLineEdit::textEdited, this, [update](const QString &t) { update([&](SalesOrderLine &l) { l.productName = t; }); });
    connect(variant, &QLineEdit::textEdited, this, [update](const QString &t) { update([&](SalesOrderLine &l) { l.variant = t; }); });
    // The figure and its problem are updated together. Say quantity 3 at price 10 gives 30, and
    // the next text is refused: the line still holds 3, but the problem is set, so the line amount
    // and the order total become none instead of staying at 30.
    connect(quantity, &QLineEdit::textEdited, this, [update](const QString &t) {
        update([&](SalesOrderLine &l) { takeTypedNumber(t, ui::NumberKind::quantity, l.quantity, l.quantityProblem); });
    });
    connect(price, &QLineEdit::textEdited, this, [update](const QString &t) {
        update([&](SalesOrderLine &l) { takeTypedNumber(t, ui::NumberKind::unitPrice, l.unitPrice, l.unitPriceProblem); });
    });
    connect(delivery, &QLineEdit::textEdited, this, [update](const QString &t) { update([&](SalesOrderLine &l) { l.deliveryType = t; }); });
    column->addWidget(new FormFieldBox(QStringLiteral("商品或服务名称"), product));
    column->addWidget(new FormFieldBox(QStringLiteral("规格型号"), variant));
    auto *pair = new QHBoxLayout;
    card.quantityBox = new FormFieldBox(QStringLiteral("数量"), quantity);
    card.priceBox = new FormFieldBox(QStringLiteral("单价"), price);
    pair->addWidget(card.quantityBox, 1);
    pair->addWidget(card.priceBox, 1);
    column->addLayout(pair);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(new QLabel(QStringLiteral("明细金额")));
    card.amount = new QLabel;
    card.amount->setObjectName(QStringLiteral("line-amount-%1").arg(key));
    card.amount->setStyleSheet(QStringLiteral("font-weight:700;"));
    amountRow->addWidget(card.amount, 0, Qt::AlignRight);
    column->addLayout(amountRow);
    column->addWidget(new FormFieldBox(QStringLiteral("交付方式"), delivery));
    // The plan section is refreshed as well because the order total usually changes with the
    // removed amount.
    connect(card.remove, &QPushButton::clicked, this, [this, key] {
        m_lines.removeOrderLine(key);
        refreshLines();
        m_plans->refresh();
    });
    return card;
}

// Brings the cards in line with m_lines. A card is looked up by row key and reused, so its input
// widgets survive each keystroke; one is built only for a key not seen before. Cards of removed
// lines drop out because both the new map and the ordered list are made from the current lines
// alone.
void SalesOrderFormPage::refreshLines()
{
    QList<QWidget *> ordered;
    QHash<int, LineCard> kept;
    const QList<SalesOrderLine> &lines = m_lines.lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const SalesOrderLine &line = lines[i];
        LineCard card = m_lineCards.contains(line.rowKey) ? m_lineCards.value(line.rowKey) : makeLineCard(line);
        // An unnamed line is titled by its position, not its key. If the first of three unnamed
        // lines is removed, the one titled 2 becomes 1.
        const QString name = line.productName.trimmed();
        card.title->setText(name.isEmpty() ? QStringLiteral("商品明细 %1").arg(i + 1) : name);
        // A figure whose text does not read is shown as none, never as the one typed before it.
        const bool quantityRead = line.quantityProblem == ui::TypedNumberProblem::none;
        const bool priceRead = line.unitPriceProblem == ui::TypedNumberProblem::none;
        card.subtitle->setText(QStringLiteral("数量 ") + (quantityRead ? planAmountText(line.quantity) : kNoPlanFigure) +
                               QStringLiteral(" · 单价 ") + planFigureText(priceRead ? std::optional(line.unitPrice) : std::nullopt));
        card.quantityBox->setMessage(ui::typedNumberProblemText(ui::NumberKind::quantity, line.quantityProblem));
        card.priceBox->setMessage(ui::typedNumberProblemText(ui::NumberKind::unitPrice, line.unitPriceProblem));
        card.amount->setText(planFigureText(lineAmount(line)));
        // The last line cannot be removed from the page, as a save needs at least one.
        card.remove->setEnabled(lines.size() > 1);
        kept.insert(line.rowKey, card);
        ordered.append(card.card);
    }
    m_lineCards = kept;
    m_lineGrid->setItems(ordered);
    // One test serves both labels, because the constructor creates them together.
    if (m_lineCount) {
        m_lineCount->setText(QStringLiteral("%1 条").arg(lines.size()));
        m_orderTotal->setText(planFigureText(m_lines.salesOrderTotal()));
    }
}

void SalesOrderFormPage::refreshChoices()
{
    // The owner id comes from m_values, so the choice survives a refill of the options.
    fillOptionCombo(m_owner, QStringLiteral("暂不指定"), m_userOptions, m_values.ownerId);
    m_showOrderNo(m_values.orderNo);
    // The number appears only for an existing order that has a non-blank one.
    m_orderNoBox->setVisible(m_orderId && !m_values.orderNo.trimmed().isEmpty());
}

// Hands the page's state to the frame. Nothing else in the page does so, which means a change to
// m_load, m_saving or m_lostSave becomes visible only after a call here.
void SalesOrderFormPage::sync()
{
    m_frame->showStatus(m_states, m_load, m_saving, m_client != nullptr, true);
    m_frame->showLostSave(m_lostSave.checking(), m_lostSave.pending());
}

QCoro::Task<> SalesOrderFormPage::loadSalesOrderForm()
{
    // The page can be deleted while a request is awaited. The guard is tested after the link and
    // plan waits below, before members are touched again.
    QPointer<SalesOrderFormPage> self = this;
    const std::optional<SalesOrderFormLoad> loaded = co_await loadFormData<SalesOrderFormLoad>(
        this, m_load, m_client != nullptr, QStringLiteral("当前未配置可用接口地址，无法打开销售订单表单。"),
        QStringLiteral("销售订单表单加载失败，请稍后重试。"), [this] { sync(); },
        [client = m_client, id = m_orderId] { return fetchSalesOrderFormLoad(client, id); });
    if (!loaded)
        co_return;
    const SalesOrderFormLoad &load = *loaded;
    if (!m_orderId) {
        m_link->setCustomers(load.parties);
        m_userOptions = load.users;
        m_lines.resetToOneLine();
        m_plans->drafts().resetFirstReceivablePlans();
    } else {
        // Must come first in this branch: the owner option, the stored link and the plan source
        // below all read ids that this call puts into m_values.
        applySalesOrderRecord(load.record, m_values, m_lines);
        m_remark->setPlainText(m_values.remark);
        // The stored owner's id and name go in along with the user list; currentOwnerName is
        // preferred and ownerName is used when it is blank.
        m_userOptions = ensureSelectedOption(load.users, m_values.ownerId,
                                             firstNonBlank({readMapField(load.record, "currentOwnerName"),
                                                            readMapField(load.record, "ownerName")}));
        co_await m_link->showStoredLink(load.parties, {m_values.partyId, m_values.hasContract, m_values.contractId}, load.record);
        if (!self)
            co_return;
        co_await m_plans->loadStoredPlans(m_client, ReceivablePlanSource::salesOrder(m_orderId, std::nullopt, m_values.partyId));
        if (!self)
            co_return;
    }
    // Loading ends only after the link and the plans have been awaited. saveSalesOrder() refuses
    // while the flag is set, so clearing it earlier would let a save start with an incomplete
    // form. The sync() comes last, once the widgets are filled.
    m_load.loading = false;
    refreshChoices();
    refreshLines();
    m_plans->refresh();
    sync();
}

// The customer, contract and remark in m_values are only what was loaded, so the current ones are
// read from their widgets. The other values, such as the delivered, received and invoiced amounts,
// pass through unchanged and go back with an edit.
SalesOrderValues SalesOrderFormPage::currentValues() const
{
    SalesOrderValues values = m_values;
    values.partyId = m_link->link().customerId;
    values.hasContract = m_link->link().hasContract;
    values.contractId = m_link->link().contractId;
    values.remark = m_remark->toPlainText();
    return values;
}

QCoro::Task<> SalesOrderFormPage::saveSalesOrder()
{
    // Enter in a line field and the submit button both arrive here, possibly during a load or a
    // running save; such a press ends silently.
    if (!m_client || m_saving || m_load.loading || m_load.error)
        co_return;
    const SalesOrderValues values = currentValues();
    // A figure that does not read stops the save at its field, the first one as the form shows them.
    if (const QString marked = ui::focusFirstMarkedNumberField(this); !marked.isEmpty()) {
        ui::showSnackText(this, marked, 4000);
        co_return;
    }
    // Runs after the marked-field check, so an unreadable figure is met with focus on its field,
    // while this check gives only a message.
    if (const auto message = validateSalesOrder(values, m_lines, m_plans->drafts())) {
        ui::showSnackText(this, *message, 4000);
        co_return;
    }
    if (ui::refuseOverlongTextField(this))
        co_return;
    co_await saveSalesDocument(
        this, m_session, BusinessPageId::salesOrderForm,
        m_orderId ? QStringLiteral("销售订单保存失败，请稍后重试。") : QStringLiteral("销售订单创建失败，请稍后重试。"),
        [this](bool saving) {
            // Set before sync(), which reads it. The guard at the top reads it too, so a second
            // press during the write goes no further.
            m_saving = saving;
            sync();
        },
        SalesDocumentSave{&m_lostSave, m_client, QStringLiteral("sales-order"), m_changeScope.keyFor(u"sales-order", m_orderId),
                          m_orderId, salesOrderSaveBody(values, m_lines), m_plans->drafts().plansEnabled() && !m_plans->drafts().loadFailed() && values.partyId.has_value(), QStringLiteral("销售订单已创建"),
                          QStringLiteral("销售订单已保存"), [this] { sync(); }},
        [client = m_client, scope = m_changeScope, values, lines = m_lines, plans = m_plans->drafts()](QPointer<const QObject> owner) {
            return saveSalesOrderDocument(client, values, lines, plans, scope.ownedBy(owner));
        });
}

}  // namespace kestrin::business
