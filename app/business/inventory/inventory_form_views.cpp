/*
 * Provides the widgets that inventory forms and filters are built from: labelled fields, date
 * boxes, option boxes, info rows and line cards. A line editor shares its line object with the
 * form: quantity and price edits are written into it first, then the amount is shown anew, then
 * lineChanged is emitted. Changes made to a bill line by code travel the other way, through
 * refreshFromLine. A date field stores no date; it reports taps and clears, and
 * bindInventoryDateFilter connects these to the picker and to the day the caller keeps.
 */
#include "app/business/inventory/inventory_form_views.h"

#include "app/backend/business_fields.h"
#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_view_parts.h"
#include "app/ui/controls/date_picker.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/value_chip.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/format/clock.h"
#include "app/ui/icons/material_icons.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

const QString kInvFormLabelStyle = QStringLiteral("font-size:12px;font-weight:600;color:#5F6C7B;");
const QString kInvFormValueStyle = QStringLiteral("font-size:13px;color:#1D2939;");

// Trimming is only for the test: a text of blanks becomes a dash, while any other text is returned
// with its blanks intact.
QString invFormDash(const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text; }

QLineEdit *invFormNumberEditor(ui::NumberKind kind, ui::NumberSign sign, const QString &label, const QString &text,
                               const QString &key, QWidget *parent)
{
    auto *editor = new ui::NumberField(kind, text, parent);
    editor->setSign(sign);
    editor->setLabel(label);
    editor->setObjectName(key);
    editor->setMinimumHeight(36);
    return editor;
}

// Hands both editors back to the caller without ownership; they belong to the card they are laid
// out in.
struct InvNumberEditors
{
    QLineEdit *quantity;
    QLineEdit *price;
};

// The quantity and price editors side by side; each edit writes its text into the line's field and
// runs onEdit (the editors stay, so focus and caret stay).
template <typename Line>
InvNumberEditors invQuantityPriceRow(QVBoxLayout *column, QWidget *card, const QString &keyPrefix,
                                     const QString &quantityLabel, const QString &priceLabel, Line &line,
                                     const std::function<void()> &onEdit)
{
    // These point into the line itself, so the line must live as long as the card. The line
    // editors see to that by holding it in m_line.
    QString *quantity = &line.quantity;
    QString *price = &line.price;
    auto *numbers = new QHBoxLayout;
    numbers->setSpacing(10);
    // The allowed signs come from the line type, so bill lines and return lines can differ without
    // a further parameter.
    InvNumberEditors editors{invFormNumberEditor(ui::NumberKind::quantity, Line::kQuantitySign, quantityLabel, *quantity,
                                                 keyPrefix + QStringLiteral("-quantity"), card),
                             invFormNumberEditor(ui::NumberKind::unitPrice, Line::kPriceSign, priceLabel, *price,
                                                 keyPrefix + QStringLiteral("-price"), card)};
    numbers->addWidget(newInventoryLabelledField(quantityLabel, editors.quantity, card), 1);
    numbers->addWidget(newInventoryLabelledField(priceLabel, editors.price, card), 1);
    column->addLayout(numbers);
    // QLineEdit emits textEdited for the user's typing and not for setText, so a price filled in
    // by code does not come back through here. The card is the context object, which ends the
    // connection when the card is deleted.
    QObject::connect(editors.quantity, &QLineEdit::textEdited, card, [quantity, onEdit](const QString &text) {
        *quantity = text;
        // Runs after the text is stored, because the callback computes the amount from the line
        // and not from the editor.
        onEdit();
    });
    QObject::connect(editors.price, &QLineEdit::textEdited, card, [price, onEdit](const QString &text) {
        *price = text;
        onEdit();
    });
    return editors;
}


// The key serves as object name and as style sheet selector, which keeps the frame off the child
// widgets. It must therefore be a valid selector name, without blanks or dots.
QWidget *invFormLineCard(const QString &key, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(key);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1{background:#FBFCFE;border:1px solid #DDE4ED;border-radius:10px;}").arg(key));
    return card;
}

}  // namespace

// An info row whose value label the caller keeps (to update it in place).
static QWidget *invFormInfo(const QString &label, const QString &value, QWidget *parent, InventoryInfoRow **out = nullptr)
{
    auto *row = new InventoryInfoRow(label, value, false, parent);
    // Only rows that change later ask for the pointer; rows filled once leave it out.
    if (out)
        *out = row;
    return row;
}

QWidget *newInventoryLabelledField(const QString &label, QWidget *control, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(bizText(label, kInvFormLabelStyle, box));
    // Adding the control to the layout also makes it a child of the box, whatever parent it was
    // created with.
    column->addWidget(control);
    return box;
}

// Equal stretches above and below centre the child, and the minimum height keeps the box from
// shrinking to the child's size. The box has no parent yet; the caller places it.
QWidget *newInventoryCentredBox(QWidget *child)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(child, 0, Qt::AlignCenter);
    column->addStretch(1);
    box->setMinimumHeight(240);
    return box;
}

QWidget *newInventoryFormError(const QString &text)
{
    auto *error = bizText(text, QStringLiteral("font-size:14px;color:#8B98A9;"));
    error->setObjectName(QStringLiteral("inventory-form-error"));
    error->setWordWrap(true);
    return newInventoryCentredBox(error);
}

QPlainTextEdit *newInventoryRemarkEdit(const QString &text, int lines)
{
    auto *remark = new QPlainTextEdit;
    remark->setObjectName(QStringLiteral("inventory-form-remark"));
    remark->setPlainText(text);
    ui::limitTextLength(remark, ui::kNoteTextMax, QStringLiteral("备注"));
    // Shows the asked number of lines plus 16 px for frame and margins: 3 lines at a spacing of 17
    // px give 67 px. The height is fixed, so longer text scrolls.
    remark->setFixedHeight(remark->fontMetrics().lineSpacing() * lines + 16);
    return remark;
}

// Offers days from 2020 to the end of 2100 and starts at today when no day is set. An empty result
// means that nothing was picked.
QCoro::Task<std::optional<QDate>> pickInventoryDate(QWidget *over, std::optional<QDate> current)
{
    co_return co_await ui::pickDate(over, QDate(2020, 1, 1), current.value_or(ui::currentDateTime().date()), QDate(2100, 12, 31));
}

// The day is reached through a function, so its place is looked up at each use instead of being
// held as a reference. The connections use the field as context and end with it.
void bindInventoryDateFilter(InventoryDateField *field, std::function<std::optional<QDate> &()> day, std::function<void()> changed)
{
    QObject::connect(field, &InventoryDateField::cleared, field, [day, changed] {
        // The day is changed before the callback runs, so that a reload started there already sees
        // the new filter.
        day().reset();
        changed();
    });
    QObject::connect(field, &InventoryDateField::tapped, field, [field, day, changed] {
        // This coroutine lambda captures nothing on purpose: the lambda object is gone when the
        // handler returns, while its parameters live on in the coroutine frame until the picker
        // closes.
        auto pick = [](QPointer<InventoryDateField> self, std::function<std::optional<QDate> &()> day,
                       std::function<void()> changed) -> QCoro::Task<> {
            const std::optional<QDate> picked = co_await pickInventoryDate(self, day());
            // If the field was deleted while the picker was open, day() is not called either,
            // since what it refers to may have gone with the field.
            if (!picked || !self)
                co_return;
            day() = *picked;
            changed();
        };
        // The task is not kept. A QCoro task starts running when it is called and goes on after
        // its handle is dropped.
        pick(field, day, changed);
    });
}

// The amount comes as a function so that its computation runs inside the try. An overflow, from
// computing or from formatting, becomes a dash; other exceptions pass through.
QString inventoryAmountText(const std::function<ui::Quantity()> &amount)
{
    try {
        return formatTwoDecimals(amount());
    } catch (const ui::MoneyOverflow &) {
        return QStringLiteral("-");
    }
}

// Starts with the placeholder text and without a clear button; the owner brings in the rest
// through setDateText and setClearable. The dense form is 4 px lower and white, the other one is
// light grey.
InventoryDateField::InventoryDateField(const QString &label, bool showLabel, bool dense, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (showLabel)
        column->addWidget(bizText(label, kInvFormLabelStyle, this));
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("inventory-date-box"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setCursor(Qt::PointingHandCursor);
    m_box->setFixedHeight(dense ? 42 : 46);
    m_box->setStyleSheet(dense ? QStringLiteral("#inventory-date-box{background:white;border:1px solid #D8E0EA;border-radius:8px;}")
                               : QStringLiteral("#inventory-date-box{background:#F7F9FC;border:1px solid #D8E0EA;border-radius:10px;}"));
    // A plain widget has no clicked signal, so eventFilter makes one out of the mouse releases on
    // the box.
    m_box->installEventFilter(this);
    // With showLabel off the label is not drawn, so assistive tools learn the field's name from
    // here.
    m_box->setAccessibleName(label.isEmpty() ? QStringLiteral("选择日期") : label);
    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(4);
    m_text = bizText(QStringLiteral("请选择日期"), QStringLiteral("font-size:13px;color:#8B98A9;"), m_box);
    m_text->setObjectName(QStringLiteral("inventory-date-text"));
    row->addWidget(m_text, 1);
    m_clear = new QPushButton(m_box);
    m_clear->setObjectName(QStringLiteral("inventory-date-clear"));
    m_clear->setAccessibleName(QStringLiteral("清除日期"));
    m_clear->setIcon(ui::materialIcon(QStringLiteral("close"), ui::IconStyle::outlined, QColor(0x8B, 0x98, 0xA9), 16));
    m_clear->setFixedSize(24, 24);
    m_clear->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    m_clear->hide();
    // The button handles its own clicks, so clearing does not count as a tap on the box and opens
    // no picker.
    connect(m_clear, &QPushButton::clicked, this, &InventoryDateField::cleared);
    row->addWidget(m_clear);
    auto *calendar = new QLabel(m_box);
    calendar->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
    calendar->setPixmap(ui::materialPixmap(QStringLiteral("calendar_today"), ui::IconStyle::outlined, QColor(0x5F, 0x6C, 0x7B), 18,
                                           devicePixelRatioF()));
    row->addWidget(calendar);
    column->addWidget(m_box);
}

// An empty text brings back the grey placeholder. The whole style sheet is set again because the
// colour is part of it.
void InventoryDateField::setDateText(const QString &text)
{
    m_text->setText(text.isEmpty() ? QStringLiteral("请选择日期") : text);
    m_text->setStyleSheet(QStringLiteral("border:none;background:transparent;font-size:13px;color:%1;")
                              .arg(text.isEmpty() ? QStringLiteral("#8B98A9") : QStringLiteral("#1D2939")));
}

// Gives the placeholder when no date is set, so a result that is not empty does not mean that a
// day was chosen.
QString InventoryDateField::shownText() const { return m_text->text(); }

// Independent of setDateText: the caller has to keep the button in step with whether a date is
// set.
void InventoryDateField::setClearable(bool clearable) { m_clear->setVisible(clearable); }

bool InventoryDateField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release outside the box does not count, so a press can be called off by dragging away
        // before letting go.
        if (mouse->button() == Qt::LeftButton && m_box->rect().contains(mouse->position().toPoint()))
            Q_EMIT tapped();
        // Releases of the other buttons end here too; the box does not pass them on to the widgets
        // around it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

InventoryReadOnlyField::InventoryReadOnlyField(const QString &label, const QString &value, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(bizText(label, kInvFormLabelStyle, this));
    m_value = bizText(invFormDash(value), QStringLiteral("font-size:13px;color:#1D2939;"), this);
    // The label is part of the object name, so several read-only fields in one form can be told
    // apart.
    m_value->setObjectName(QStringLiteral("inventory-readonly-") + label);
    m_value->setMinimumHeight(46);
    // setStyleSheet replaces the label's earlier sheet as a whole, which is why font size and
    // colour are stated again beside the frame.
    m_value->setStyleSheet(QStringLiteral("QLabel{background:#F2F5F9;border:1px solid #E3E8EF;border-radius:10px;padding:0 12px;"
                                          "font-size:13px;color:#1D2939;}"));
    column->addWidget(m_value);
}

// Applies the same dash rule as the constructor, so a blank value never leaves the box empty.
void InventoryReadOnlyField::setValue(const QString &value) { m_value->setText(invFormDash(value)); }
QString InventoryReadOnlyField::shownValue() const { return m_value->text(); }

InventoryEmptyNote::InventoryEmptyNote(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("inventory-form-hint"));
    // Without this QLabel would guess the format, and a text that looks like markup would be
    // rendered instead of shown as written.
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("QLabel{background:#F4F6F9;border-radius:10px;padding:18px;font-size:13px;color:#5F6C7B;}"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
}

InventoryInfoRow::InventoryInfoRow(const QString &label, const QString &value, bool emphasised, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *name = bizText(label, QStringLiteral("font-size:12px;color:#5F6C7B;"), this);
    // The fixed label width makes the values of rows stacked above each other start at the same x.
    name->setFixedWidth(74);
    row->addWidget(name);
    m_value = bizText(value, emphasised ? QStringLiteral("font-size:16px;font-weight:700;color:#1D2939;") : kInvFormValueStyle, this);
    m_value->setObjectName(QStringLiteral("inventory-info-") + label);
    row->addWidget(m_value, 1);
}

// The value is shown as given. Unlike the read-only field, this row puts in no dash, so callers
// that want one pass their text through invFormDash.
void InventoryInfoRow::setValue(const QString &value) { m_value->setText(value); }
QString InventoryInfoRow::value() const { return m_value->text(); }

CompactFormSection::CompactFormSection(const QString &title, QWidget *child, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("inventory-compact-section"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#inventory-compact-section{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    QWidget *card = this;
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(bizText(title, QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;"), card), 1);
    // The trailing widget is optional; the stretch on the title keeps it at the right edge. Both
    // it and the child become owned by the section.
    if (trailing)
        head->addWidget(trailing);
    column->addLayout(head);
    column->addWidget(child);
}

// Builds the box so that each item carries its value as data, and picks the current one by that
// value and not by its label. A current value missing from the options gets an item of its own, so
// opening a form does not silently change what is stored.
QComboBox *newInventoryOptionBox(const QList<InventoryOption> &options, const QString &current, const QString &allLabel,
                                 QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setMinimumHeight(36);
    // The entry for all carries an empty value, so an empty current value selects it.
    if (!allLabel.isEmpty())
        box->addItem(allLabel, QString());
    // An empty value needs no item of its own and counts as found from the start.
    bool found = current.isEmpty();
    for (const InventoryOption &option : options) {
        box->addItem(option.label.isEmpty() ? option.value : option.label, option.value);
        found = found || option.value == current;
    }
    // The unknown value goes in front of the options but after the entry for all. With options A
    // and B and current C the box lists C, A, B, or all, C, A, B when there is such an entry.
    if (!found)
        box->insertItem(allLabel.isEmpty() ? 0 : 1, current, current);
    if (current.isEmpty() && allLabel.isEmpty()) {
        // QComboBox selects the first item it is given, so the choice must be taken back here. The
        // placeholder shows only while the index is -1.
        box->setCurrentIndex(-1);
        box->setPlaceholderText(QStringLiteral("请选择"));
    } else {
        // The search returns -1 when nothing matches, which the maximum turns into the first item.
        // Among options with the same value the first one is selected.
        box->setCurrentIndex(std::max(0, box->findData(current)));
    }
    return box;
}

// No choice and the entry for all both give an empty string; a caller that must tell them apart
// has to look at the index.
QString inventoryOptionBoxValue(const QComboBox *box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

// The parameter is moved into m_line before the body runs, so the body must read the line through
// m_line. The info rows are created blank and filled by refreshFromLine at the end.
InventoryBillLineEditor::InventoryBillLineEditor(int index, InventoryLinePtr line, InventoryDocumentKind kind,
                                   const QList<InventoryOption> &productOptions, QWidget *parent)
    : QWidget(parent), m_line(std::move(line))
{
    setObjectName(QStringLiteral("inventory-line-row"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget *card = invFormLineCard(QStringLiteral("inventory-line-card"), this);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    m_title = bizText(QString(), QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;"), card);
    head->addWidget(m_title, 1);
    m_remove = new QPushButton(QStringLiteral("移除"), card);
    m_remove->setObjectName(QStringLiteral("inventory-line-remove"));
    m_remove->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:#C83B36;padding:2px 6px;}"));
    m_remove->setCursor(Qt::PointingHandCursor);
    connect(m_remove, &QPushButton::clicked, this, &InventoryBillLineEditor::removeRequested);
    head->addWidget(m_remove);
    column->addLayout(head);
    // No label for all is passed, so a line without a product shows the placeholder and has to be
    // given a choice.
    m_product = newInventoryOptionBox(productOptions, m_line->productId, {}, card);
    m_product->setObjectName(QStringLiteral("inventory-line-product"));
    // Activated comes only from a choice by the user, not from setting the index in code. The
    // choice is only signalled: m_line is not changed here, and refreshFromLine shows what it
    // holds afterwards.
    connect(m_product, &QComboBox::activated, this, [this] { Q_EMIT productChosen(inventoryOptionBoxValue(m_product)); });
    column->addWidget(newInventoryLabelledField(QStringLiteral("商品"), m_product, card));
    column->addWidget(invFormInfo(QStringLiteral("商品编码"), QString(), card, &m_code));
    column->addWidget(invFormInfo(QStringLiteral("规格"), QString(), card, &m_variant));
    column->addWidget(invFormInfo(QStringLiteral("单位"), QString(), card, &m_unit));
    const InvNumberEditors editors = invQuantityPriceRow(
        column, card, QStringLiteral("inventory-line"), QStringLiteral("数量"),
        kind == InventoryDocumentKind::sale ? QStringLiteral("销售单价") : QStringLiteral("采购单价"), *m_line,
        [this] {
            // Comes before the signal, so listeners find the new amount on display. The amount row
            // is created further down, which is in order because this runs only on an edit, after
            // the constructor has ended.
            showAmount();
            Q_EMIT lineChanged();
        });
    m_quantity = editors.quantity;
    m_price = editors.price;
    column->addWidget(invFormInfo(QStringLiteral("金额"), QString(), card, &m_amount));
    m_remark = new QLineEdit(m_line->remark, card);
    m_remark->setObjectName(QStringLiteral("inventory-line-remark"));
    m_remark->setMinimumHeight(36);
    ui::limitTextLength(m_remark, ui::kNoteTextMax, QStringLiteral("明细备注"));
    column->addWidget(newInventoryLabelledField(QStringLiteral("备注"), m_remark, card));
    // Added to the card's sheet instead of replacing it, so the card keeps its frame while the
    // inputs inside it get their style.
    card->setStyleSheet(card->styleSheet() + businessInputStyleSheet());
    // The remark has no part in the amount, so the line is updated and signalled without computing
    // anything.
    connect(m_remark, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_line->remark = text;
        Q_EMIT lineChanged();
    });
    setIndex(index);
    // Must come after all info rows exist, since it writes into each of them.
    refreshFromLine();
}

// The index counts from zero and the title from one: index 0 is shown as 明细 1. Call it again when
// a line before this one is removed.
void InventoryBillLineEditor::setIndex(int index) { m_title->setText(QStringLiteral("明细 ") + QString::number(index + 1)); }

void InventoryBillLineEditor::setRemovable(bool removable) { m_remove->setVisible(removable); }

// Brings in what the line holds about its product: code, variant, unit and price. The quantity and
// remark editors and the product box are left as they are.
void InventoryBillLineEditor::refreshFromLine()
{
    m_code->setValue(invFormDash(m_line->productCode));
    m_variant->setValue(invFormDash(m_line->variant));
    m_unit->setValue(invFormDash(m_line->unit));
    // Setting a text moves the cursor to the end and clears the undo history, so an unchanged
    // price is not set again.
    if (m_price->text() != m_line->price)
        m_price->setText(m_line->price);
    showAmount();
}

// An amount that overflows shows as a dash, so no exception leaves the edit handler that called
// this.
void InventoryBillLineEditor::showAmount()
{
    m_amount->setValue(inventoryAmountText([line = m_line] { return line->amount(); }));
}

QString InventoryBillLineEditor::amountText() const { return m_amount->value(); }

// The product of a return line is fixed, so there is no product box and no remove button. Its
// name, code, variant and unit are written once here; only the amount is shown anew later.
ReturnLineEditor::ReturnLineEditor(ReturnLinePtr line, InventoryReturnKind kind, QWidget *parent)
    : QWidget(parent), m_line(std::move(line))
{
    setObjectName(QStringLiteral("inventory-return-line-row"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget *card = invFormLineCard(QStringLiteral("inventory-return-line-card"), this);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(bizText(m_line->productName.isEmpty() ? QStringLiteral("未命名商品") : m_line->productName,
                            QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;"), card), 1);
    // Shows the returnable quantity as the line holds it at construction; the chip is not updated
    // afterwards.
    auto *chip = new ui::ValueChip(QStringLiteral("可退 ") + formatQuantity(m_line->availableQuantity), QColor(0xFF, 0xFB, 0xEB),
                                   QColor(0xF5, 0x9E, 0x0B), card);
    chip->setObjectName(QStringLiteral("inventory-return-available"));
    head->addWidget(chip);
    column->addLayout(head);
    column->addWidget(invFormInfo(QStringLiteral("商品编码"), m_line->productCode, card));
    column->addWidget(invFormInfo(QStringLiteral("规格"), invFormDash(m_line->variant), card));
    column->addWidget(invFormInfo(QStringLiteral("单位"), invFormDash(m_line->unit), card));
    const InvNumberEditors editors = invQuantityPriceRow(
        column, card, QStringLiteral("inventory-return"), QStringLiteral("退货数量"),
        kind == InventoryReturnKind::sale ? QStringLiteral("销售单价") : QStringLiteral("采购单价"), *m_line,
        [this] {
            // The same order as in the bill line: first the amount on display, then the signal to
            // the form.
            showAmount();
            Q_EMIT lineChanged();
        });
    m_quantity = editors.quantity;
    m_price = editors.price;
    column->addWidget(invFormInfo(QStringLiteral("退货金额"), QString(), card, &m_amount));
    card->setStyleSheet(card->styleSheet() + businessInputStyleSheet());
    // Fills the amount row for the first time, now that it exists; without this it would stay
    // blank until the first edit.
    showAmount();
}

void ReturnLineEditor::showAmount()
{
    m_amount->setValue(inventoryAmountText([line = m_line] { return line->amount(); }));
}

QString ReturnLineEditor::amountText() const { return m_amount->value(); }

// A read-only card drawn straight from a JSON line, without a line object behind it, so it does
// not follow later changes. Fields without text show their fallback, and price and amount are
// brought to two decimals.
QWidget *newInventoryProductLineCard(const Json &line, QWidget *parent)
{
    QWidget *card = invFormLineCard(QStringLiteral("inventory-product-line-card"), parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto text = [&](const char *key, const QString &fallback) { return backend::textOrFallback(backend::jsonAt(line, key), fallback); };
    column->addWidget(bizText(text("productName", QStringLiteral("未命名商品")), QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;"), card));
    column->addWidget(invFormInfo(QStringLiteral("规格"), text(backend::kProductVariantKey, QStringLiteral("-")), card));
    column->addWidget(invFormInfo(QStringLiteral("数量"), formatQuantity(backend::jsonAt(line, "quantity")), card));
    column->addWidget(invFormInfo(QStringLiteral("单价"), formatTwoDecimals(inventoryNumber(backend::jsonAt(line, "price"))), card));
    column->addWidget(invFormInfo(QStringLiteral("金额"), formatTwoDecimals(inventoryNumber(backend::jsonAt(line, "amount"))), card));
    column->addWidget(invFormInfo(QStringLiteral("备注"), text("remark", QStringLiteral("-")), card));
    return card;
}

QWidget *newStockDetailCard(const Json &row, QWidget *parent)
{
    QWidget *card = invFormLineCard(QStringLiteral("inventory-stock-detail-card"), parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto text = [&](const char *key, const QString &fallback) { return backend::textOrFallback(backend::jsonAt(row, key), fallback); };
    // The title falls back in steps: the warehouse, else the product, else a general title. A row
    // with only a product name is titled with it, and the same name appears again in the product
    // row below.
    const QString title = text("warehouseName", text("productName", QStringLiteral("库存明细")));
    auto *titleLabel = bizText(title, QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;"), card);
    titleLabel->setObjectName(QStringLiteral("inventory-stock-detail-title"));
    column->addWidget(titleLabel);
    column->addWidget(invFormInfo(QStringLiteral("商品"), text("productName", QStringLiteral("-")), card));
    column->addWidget(invFormInfo(QStringLiteral("库存数量"), formatQuantity(backend::jsonAt(row, "quantity")), card));
    column->addWidget(invFormInfo(QStringLiteral("平均单价"), formatTwoDecimals(inventoryNumber(backend::jsonAt(row, "averagePrice"))), card));
    column->addWidget(invFormInfo(QStringLiteral("更新时间"), text("updateTime", QStringLiteral("-")), card));
    return card;
}

}  // namespace kestrin::business
