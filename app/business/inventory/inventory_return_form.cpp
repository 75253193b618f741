/*
 * Shows the return form and keeps it in step with InventoryReturnFormState. The state's changed
 * signal makes render throw away the body and build a new one: a progress ring, an error, or the
 * fields with lines and total. Edits travel the other way, straight into the state and without
 * that signal, so the widgets survive typing. Saving runs through saveInventoryForm, and leave
 * hands the result to the PageStack, where openInventoryReturnForm is waiting for it.
 */
#include "app/business/inventory/inventory_return_form.h"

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

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kestrin::business {

InventoryReturnFormPage::InventoryReturnFormPage(backend::ApiClientPtr client, InventoryReturnKind kind,
                                                 std::optional<qint64> returnId, QWidget *parent)
    : QWidget(parent), m_state(std::move(client), kind, returnId)
{
    setObjectName(QStringLiteral("desktop-inventory-return-form"));
    m_body = new InventoryFormBody;
    m_frame = new BusinessFormPage((returnId ? QStringLiteral("编辑") : QStringLiteral("新增")) + m_state.kindLabel(),
                                   QStringLiteral("选择来源单据并填写退货数量，往来单位和仓库由来源单据带出"), QStringLiteral("保存"),
                                   m_body, 1180, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_frame);
    connect(m_frame, &BusinessFormPage::cancelRequested, this, [this] { leave(false); });
    connect(m_frame, &BusinessFormPage::submitRequested, this, [this] { saveInventoryReturn(); });
    // Connected before load() because load emits changed before its first wait; that first signal
    // is what draws the progress ring. render uses m_frame and m_body, so both must exist by now.
    connect(&m_state, &InventoryReturnFormState::changed, this, &InventoryReturnFormPage::render);
    m_state.load();
}

void InventoryReturnFormPage::render()
{
    m_frame->setCanSubmit(!m_state.loading && !m_state.errorText);
    // removeWidget does not delete the page, hence deleteLater. A direct delete would break the
    // case where the source box is still inside its activated signal: selectReturnSource emits
    // changed at once, which leads here.
    while (m_body->count() > 0) {
        QWidget *old = m_body->widget(0);
        m_body->removeWidget(old);
        old->deleteLater();
    }
    // These point into the body just removed, so they are emptied before anything can use them.
    m_rows.clear();
    m_total = nullptr;
    QWidget *shown = nullptr;
    if (m_state.loading) {
        shown = newInventoryCentredBox(new ui::ProgressRing(32));
    } else if (m_state.errorText) {
        shown = newInventoryFormError(*m_state.errorText);
    } else {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        auto *source = newInventoryOptionBox(m_state.sourceOptions, m_state.sourceBillId);
        source->setObjectName(QStringLiteral("inventory-return-source"));
        // A filled combo box would otherwise display its first option as if it had been chosen.
        if (m_state.sourceBillId.isEmpty())
            source->setCurrentIndex(-1);
        // activated fires for a choice by the user and not for an index set in code, so rebuilding
        // the box does not load the source again.
        connect(source, &QComboBox::activated, this, [this, source] { m_state.selectReturnSource(inventoryOptionBoxValue(source)); });
        auto *date = new InventoryDateField(QStringLiteral("单据日期"), true, false);
        date->setObjectName(QStringLiteral("inventory-form-date"));
        date->setDateText(m_state.billDate ? ui::formatDateYmd(*m_state.billDate) : QString());
        date->setClearable(m_state.billDate.has_value());
        connect(date, &InventoryDateField::tapped, this, [this] { pickBillDate(); });
        // The field is updated by hand because clearing the date sends no changed signal.
        connect(date, &InventoryDateField::cleared, this, [this, date] {
            m_state.billDate.reset();
            date->setDateText(QString());
            date->setClearable(false);
        });
        QPlainTextEdit *remark = newInventoryRemarkEdit(m_state.remark, 3);
        // Writes to the state silently; a render on each keystroke would replace the editor and
        // lose the cursor.
        connect(remark, &QPlainTextEdit::textChanged, this, [this, remark] { m_state.remark = remark->toPlainText(); });
        ui::ColumnGrid *basics = ui::newResponsiveFieldGrid(300);
        basics->addItem(newInventoryLabelledField(m_state.sourceLabel(), source));
        basics->addItem(date);
        basics->addItem(new InventoryReadOnlyField(m_state.sourceNumberLabel(), m_state.sourceBillNo));
        basics->addItem(new InventoryReadOnlyField(m_state.partnerLabel(), m_state.partnerName));
        basics->addItem(new InventoryReadOnlyField(QStringLiteral("仓库"), m_state.warehouseName));
        basics->addItem(newInventoryLabelledField(QStringLiteral("备注"), remark));
        column->addWidget(new BusinessFormSection(QStringLiteral("基础信息"), basics, QStringLiteral("description")));
        QWidget *linesBody = nullptr;
        if (m_state.lines.isEmpty()) {
            linesBody = new InventoryEmptyNote(m_state.emptyLinesHint());
        } else {
            ui::ColumnGrid *grid = ui::newResponsiveFieldGrid(420);
            for (const auto &line : m_state.lines) {
                // The row works on the state's own line through its pointer, so after lineChanged
                // syncTotal can add up m_state.lines without asking the rows.
                auto *row = new ReturnLineEditor(line, m_state.kind());
                connect(row, &ReturnLineEditor::lineChanged, this, &InventoryReturnFormPage::syncTotal);
                m_rows.append(row);
                grid->addItem(row);
            }
            linesBody = grid;
        }
        auto *caption = bizText(QStringLiteral("来源单据明细自动带出"), QStringLiteral("font-size:12px;color:#8B98A9;"));
        column->addWidget(new BusinessFormSection(QStringLiteral("退货明细"), linesBody, QStringLiteral("list"), caption));
        m_total = new InventoryInfoRow(QStringLiteral("退货金额"), QString(), true);
        column->addWidget(new BusinessFormSection(QStringLiteral("金额汇总"), m_total, QStringLiteral("calculate")));
        column->addStretch(1);
        syncTotal();
        shown = content;
    }
    m_body->addWidget(shown);
    m_body->setCurrentWidget(shown);
}

// Does nothing while the ring or the error is shown, since m_total is null then.
void InventoryReturnFormPage::syncTotal()
{
    if (m_total)
        m_total->setValue(inventoryAmountText([this] { return sentLinesTotal(m_state.lines); }));
}

QString InventoryReturnFormPage::totalText() const { return m_total ? m_total->value() : QString(); }

// A cancelled picker leaves the date as it was. The page may close while the picker is open, so
// after the wait members are reached only through self.
QCoro::Task<> InventoryReturnFormPage::pickBillDate()
{
    QPointer<InventoryReturnFormPage> self = this;
    const auto picked = co_await pickInventoryDate(this, m_state.billDate);
    if (!picked || !self)
        co_return;
    self->m_state.billDate = *picked;
    // Looked up by name because a render during the wait may have replaced the field that was
    // tapped.
    if (auto *date = self->findChild<InventoryDateField *>(QStringLiteral("inventory-form-date"))) {
        date->setDateText(ui::formatDateYmd(*picked));
        date->setClearable(true);
    }
}

// The callbacks connect the shared save routine to this page: one shows the saving state, one
// closes with true, and the last copies the progress of a lost save into the frame.
QCoro::Task<> InventoryReturnFormPage::saveInventoryReturn()
{
    return saveInventoryForm(this, m_state, [this](bool saving) { m_frame->setSaving(saving); }, [this] { leave(true); },
                             m_session, BusinessPageId::inventoryReturnForm, [this] {
                                 m_frame->setChecking(m_state.lostSave.checking());
                                 m_frame->setRecheck(m_state.lostSave.pending());
                             });
}

void InventoryReturnFormPage::leave(bool saved)
{
    // The page stays open while a save runs or a lost answer is being checked, so its result still
    // has a form to land in.
    if (m_state.saving || m_state.lostSave.checking())
        return;
    // Cancelling pops an empty QVariant, which toBool() in openInventoryReturnForm reads as false.
    if (ui::PageStack *stack = ui::PageStack::of(this))
        stack->pop(this, saved ? QVariant(true) : QVariant());
}

void InventoryReturnFormPage::setSession(BusinessSession *session)
{
    m_session = session;
}

// Resumes when the page is popped and is true only after a save. Without a PageStack around from,
// no page is built and the answer is false.
QCoro::Task<bool> openInventoryReturnForm(QWidget *from, backend::ApiClientPtr client, InventoryReturnKind kind,
                                          std::optional<qint64> returnId, BusinessSession *session)
{
    ui::PageStack *stack = ui::PageStack::of(from);
    if (!stack)
        co_return false;
    auto *page = new InventoryReturnFormPage(std::move(client), kind, returnId);
    page->setSession(session);
    const QVariant result = co_await stack->push(page);
    co_return result.toBool();
}

}  // namespace kestrin::business
