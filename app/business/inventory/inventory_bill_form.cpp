#include "app/business/inventory/inventory_bill_form.h"

#include "app/business/inventory/inventory_form_save.h"
#include "app/business/shared/business_session.h"
#include "app/business/inventory/inventory_form_views.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/controls/snack_bar.h"
#include "app/ui/controls/state_views.h"
#include "app/ui/format/clock.h"
#include "app/ui/format/date_format.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

QString invBillFormTitle(const InventoryBillFormState &state)
{
    return (state.billId() ? QStringLiteral("编辑") : QStringLiteral("新增")) + state.kindLabel();
}

}  // namespace

InventoryBillFormPage::InventoryBillFormPage(backend::ApiClientPtr client, InventoryDocumentKind kind,
                                             std::optional<qint64> billId, std::optional<SourceSalesOrder> source,
                                             bool desktopLayout, QWidget *parent)
    : QWidget(parent), m_state(std::move(client), kind, billId, std::move(source)), m_desktop(desktopLayout)
{
    setObjectName(QStringLiteral("desktop-inventory-bill-form"));
    m_body = new InventoryFormBody;
    m_body->addWidget(newInventoryCentredBox(new ui::ProgressRing(32)));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (m_desktop) {
        const QString subtitle = m_state.fromSalesOrder() ? QStringLiteral("从当前销售订单生成出库单，保存后自动关联销售协同")
                                                          : QStringLiteral("填写单据基础信息和商品明细");
        m_frame = new BusinessFormPage(invBillFormTitle(m_state), subtitle, QStringLiteral("保存"), m_body, 1180, this);
        connect(m_frame, &BusinessFormPage::cancelRequested, this, [this] { leave(false); });
        connect(m_frame, &BusinessFormPage::submitRequested, this, [this] { saveInventoryBill(); });
        outer->addWidget(m_frame);
    } else {
        auto *bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("inventory-compact-bar"));
        auto *barRow = new QHBoxLayout(bar);
        auto *back = new QPushButton(bar);
        back->setObjectName(QStringLiteral("inventory-compact-back"));
        back->setAccessibleName(QStringLiteral("返回"));
        back->setIcon(ui::materialIcon(QStringLiteral("arrow_back"), ui::IconStyle::outlined, QColor(0x1D, 0x29, 0x39), 20));
        ui::setButtonKind(back, ui::ButtonKind::icon);
        connect(back, &QPushButton::clicked, this, [this] { leave(false); });
        barRow->addWidget(back);
        barRow->addWidget(bizText(invBillFormTitle(m_state), QStringLiteral("font-size:17px;font-weight:700;color:#1D2939;")), 1);
        outer->addWidget(bar);
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(m_body);
        outer->addWidget(scroll, 1);
        auto *bottom = new QWidget(this);
        auto *bottomRow = new QHBoxLayout(bottom);
        m_compactCancel = new QPushButton(QStringLiteral("取消"), bottom);
        m_compactCancel->setObjectName(QStringLiteral("inventory-compact-cancel"));
        ui::setButtonKind(m_compactCancel, ui::ButtonKind::outlined);
        m_compactSave = new QPushButton(QStringLiteral("保存"), bottom);
        m_compactSave->setObjectName(QStringLiteral("inventory-compact-save"));
        ui::setButtonKind(m_compactSave, ui::ButtonKind::filled);
        bottomRow->addWidget(m_compactCancel, 1);
        bottomRow->addWidget(m_compactSave, 1);
        connect(m_compactCancel, &QPushButton::clicked, this, [this] { leave(false); });
        connect(m_compactSave, &QPushButton::clicked, this, [this] { saveInventoryBill(); });
        outer->addWidget(bottom);
    }
    connect(&m_state, &InventoryBillFormState::loaded, this, &InventoryBillFormPage::showForm);
    setSaving(false);
    m_state.load();
}

void InventoryBillFormPage::setSaving(bool saving)
{
    const bool checking = m_state.lostSave.checking();
    const bool recheck = m_state.lostSave.pending();
    if (m_frame) {
        m_frame->setSaving(saving);
        m_frame->setChecking(checking);
        m_frame->setRecheck(recheck);
        m_frame->setCanSubmit(!m_state.loading && !m_state.errorText);
    } else {
        const bool busy = saving || checking;
        m_body->setEnabled(!busy && !recheck);
        m_compactSave->setEnabled(!busy);
        m_compactCancel->setEnabled(!busy);
        m_compactSave->setText(checking ? QStringLiteral("核对中...")
                               : saving ? QStringLiteral("…")
                               : recheck ? QStringLiteral("重新核对")
                                         : QStringLiteral("保存"));
    }
}

void InventoryBillFormPage::showForm()
{
    QWidget *shown = nullptr;
    if (m_state.errorText) {
        shown = newInventoryFormError(*m_state.errorText);
    } else {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);

        auto *partner = newInventoryOptionBox(m_state.partnerOptions, m_state.partnerId);
        partner->setObjectName(QStringLiteral("inventory-form-partner"));
        connect(partner, &QComboBox::activated, this, [this, partner] { m_state.partnerId = inventoryOptionBoxValue(partner); });
        auto *warehouse = newInventoryOptionBox(m_state.warehouseOptions, m_state.warehouseId);
        warehouse->setObjectName(QStringLiteral("inventory-form-warehouse"));
        connect(warehouse, &QComboBox::activated, this, [this, warehouse] { m_state.warehouseId = inventoryOptionBoxValue(warehouse); });
        m_date = new InventoryDateField(QStringLiteral("单据日期"), true, false);
        m_date->setObjectName(QStringLiteral("inventory-form-date"));
        connect(m_date, &InventoryDateField::tapped, this, [this] { pickBillDate(); });
        connect(m_date, &InventoryDateField::cleared, this, [this] {
            m_state.billDate.reset();
            syncDate();
        });
        m_remark = newInventoryRemarkEdit(m_state.remark, m_desktop ? 3 : 4);
        connect(m_remark, &QPlainTextEdit::textChanged, this, [this] { m_state.remark = m_remark->toPlainText(); });
        syncDate();

        const QList<QWidget *> basics{newInventoryLabelledField(m_state.partnerLabel(), partner), newInventoryLabelledField(QStringLiteral("仓库"), warehouse),
                                      m_date, newInventoryLabelledField(QStringLiteral("备注"), m_remark)};
        QWidget *basicBody = nullptr;
        QWidget *lineBody = nullptr;
        if (m_desktop) {
            ui::ColumnGrid *grid = ui::newResponsiveFieldGrid(300);
            for (QWidget *field : basics)
                grid->addItem(field);
            basicBody = grid;
            m_lineGrid = ui::newResponsiveFieldGrid(420);
            lineBody = m_lineGrid;
        } else {
            basicBody = new QWidget;
            auto *stack = new QVBoxLayout(basicBody);
            stack->setContentsMargins(0, 0, 0, 0);
            for (QWidget *field : basics)
                stack->addWidget(field);
            lineBody = new QWidget;
            m_compactLines = new QVBoxLayout(lineBody);
            m_compactLines->setContentsMargins(0, 0, 0, 0);
        }
        auto *addLine = new QPushButton(QStringLiteral("新增一行"));
        addLine->setObjectName(QStringLiteral("inventory-form-add-line"));
        addLine->setIcon(ui::materialIcon(QStringLiteral("add"), ui::IconStyle::outlined, QColor(0x2D, 0x6F, 0xC2), 18));
        ui::setButtonKind(addLine, ui::ButtonKind::text);
        connect(addLine, &QPushButton::clicked, this, [this] {
            auto line = std::make_shared<InventoryLineDraft>();
            m_state.lines.append(line);
            addLineRow(line);
            syncLines();
        });
        m_total = new InventoryInfoRow(QStringLiteral("合计金额"), QString(), true);
        const QString linesTitle = m_state.kindLabel() + QStringLiteral("明细");
        if (m_desktop) {
            column->addWidget(new BusinessFormSection(QStringLiteral("基础信息"), basicBody, QStringLiteral("description")));
            column->addWidget(new BusinessFormSection(linesTitle, lineBody, QStringLiteral("list"), addLine));
            column->addWidget(new BusinessFormSection(QStringLiteral("金额汇总"), m_total, QStringLiteral("calculate")));
        } else {
            column->addWidget(new CompactFormSection(QStringLiteral("基础信息"), basicBody));
            column->addWidget(new CompactFormSection(linesTitle, lineBody, addLine));
            column->addWidget(new CompactFormSection(QStringLiteral("金额汇总"), m_total));
        }
        column->addStretch(1);
        for (const auto &line : m_state.lines)
            addLineRow(line);
        syncLines();
        shown = content;
    }
    m_body->addWidget(shown);
    m_body->setCurrentWidget(shown);
    setSaving(m_state.saving);
}

void InventoryBillFormPage::addLineRow(const InventoryLinePtr &line)
{
    auto *row = new InventoryBillLineEditor(int(m_rows.size()), line, m_state.kind(), m_state.productOptions);
    connect(row, &InventoryBillLineEditor::lineChanged, this, &InventoryBillFormPage::syncTotal);
    connect(row, &InventoryBillLineEditor::productChosen, this, [this, row](const QString &value) {
        m_state.chooseProduct(row->line(), value);
        row->refreshFromLine();
        syncTotal();
    });
    connect(row, &InventoryBillLineEditor::removeRequested, this, [this, row] { removeLineRow(row); });
    m_rows.append(row);
    if (m_lineGrid)
        m_lineGrid->addItem(row);
    else
        m_compactLines->addWidget(row);
}

void InventoryBillFormPage::removeLineRow(InventoryBillLineEditor *row)
{
    if (m_rows.size() <= 1)
        return;
    m_state.lines.removeOne(row->line());
    m_rows.removeOne(row);
    if (m_lineGrid) {
        // The grid keeps the other editors as they are and releases this one (later: its own 移除
        // button is still in its click).
        m_lineGrid->setItems(QList<QWidget *>(m_rows.cbegin(), m_rows.cend()));
    } else {
        row->hide();
        row->deleteLater();
    }
    syncLines();
}

void InventoryBillFormPage::syncLines()
{
    for (int i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setIndex(i);
        m_rows[i]->setRemovable(m_rows.size() > 1);
    }
    syncTotal();
}

void InventoryBillFormPage::syncTotal()
{
    if (m_total)
        m_total->setValue(inventoryAmountText([this] { return sentLinesTotal(m_state.lines); }));
}

QString InventoryBillFormPage::totalText() const { return m_total ? m_total->value() : QString(); }

void InventoryBillFormPage::syncDate()
{
    m_date->setDateText(m_state.billDate ? ui::formatDateYmd(*m_state.billDate) : QString());
    m_date->setClearable(m_state.billDate.has_value());
}

QCoro::Task<> InventoryBillFormPage::pickBillDate()
{
    QPointer<InventoryBillFormPage> self = this;
    const auto picked = co_await pickInventoryDate(this, m_state.billDate);
    if (!picked || !self)
        co_return;
    self->m_state.billDate = *picked;
    self->syncDate();
}

QCoro::Task<> InventoryBillFormPage::saveInventoryBill()
{
    return saveInventoryForm(this, m_state, [this](bool saving) { setSaving(saving); }, [this] { leave(true); }, m_session,
                             BusinessPageId::inventoryBillForm, [this] { setSaving(m_state.saving); });
}

void InventoryBillFormPage::leave(bool saved)
{
    if (m_state.saving || m_state.lostSave.checking())
        return;
    if (ui::PageStack *stack = ui::PageStack::of(this))
        stack->pop(this, saved ? QVariant(true) : QVariant());
}

void InventoryBillFormPage::setSession(BusinessSession *session)
{
    m_session = session;
}

QCoro::Task<bool> openInventoryBillForm(QWidget *from, backend::ApiClientPtr client, InventoryDocumentKind kind,
                                        std::optional<qint64> billId, std::optional<SourceSalesOrder> source,
                                        bool desktopLayout, BusinessSession *session)
{
    ui::PageStack *stack = ui::PageStack::of(from);
    if (!stack)
        co_return false;
    auto *page = new InventoryBillFormPage(std::move(client), kind, billId, std::move(source), desktopLayout);
    page->setSession(session);
    const QVariant result = co_await stack->push(page);
    co_return result.toBool();
}

}  // namespace kestrin::business
