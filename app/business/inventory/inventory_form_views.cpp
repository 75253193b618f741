#include "app/business/inventory/inventory_form_views.h"

#include "app/business/shared/business_form_page.h"
#include "app/business/shared/business_view_parts.h"
#include "app/ui/icons/material_icons.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin::business {

namespace {

const QString kFormLabelStyle = QStringLiteral("font-size:12px;font-weight:600;color:#5F6C7B;");
const QString kFormValueStyle = QStringLiteral("font-size:13px;color:#1D2939;");

QString formDash(const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text; }

// A label in a fixed column 74 wide, the value beside it.
QWidget *formInfoRow(const QString &label, QLabel **valueOut, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *name = bizText(label, QStringLiteral("font-size:12px;color:#5F6C7B;"), row);
    name->setFixedWidth(74);
    layout->addWidget(name);
    auto *shown = bizText(value, kFormValueStyle, row);
    shown->setObjectName(QStringLiteral("inventory-info-") + label);
    layout->addWidget(shown, 1);
    if (valueOut)
        *valueOut = shown;
    return row;
}

QLineEdit *formNumberEditor(const QString &text, const QString &key, QWidget *parent)
{
    auto *editor = new QLineEdit(text, parent);
    editor->setObjectName(key);
    editor->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    editor->setMinimumHeight(36);
    return editor;
}

QWidget *formLabelled(const QString &label, QWidget *control, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(bizText(label, kFormLabelStyle, box));
    column->addWidget(control);
    return box;
}

QWidget *formLineCard(const QString &key, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(key);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#%1{background:#FBFCFE;border:1px solid #DDE4ED;border-radius:10px;}").arg(key));
    return card;
}

}  // namespace

QString inventoryAmountText(const std::function<ui::Quantity()> &amount)
{
    try {
        return formatTwoDecimals(amount());
    } catch (const ui::MoneyOverflow &) {
        return QStringLiteral("-");
    }
}

FormDateField::FormDateField(const QString &label, bool showLabel, bool dense, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (showLabel)
        column->addWidget(bizText(label, kFormLabelStyle, this));
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("inventory-date-box"));
    m_box->setAttribute(Qt::WA_StyledBackground);
    m_box->setCursor(Qt::PointingHandCursor);
    m_box->setFixedHeight(dense ? 42 : 46);
    m_box->setStyleSheet(dense ? QStringLiteral("#inventory-date-box{background:white;border:1px solid #D8E0EA;border-radius:8px;}")
                               : QStringLiteral("#inventory-date-box{background:#F7F9FC;border:1px solid #D8E0EA;border-radius:10px;}"));
    m_box->installEventFilter(this);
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
    connect(m_clear, &QPushButton::clicked, this, &FormDateField::cleared);
    row->addWidget(m_clear);
    auto *calendar = new QLabel(m_box);
    calendar->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
    calendar->setPixmap(ui::materialPixmap(QStringLiteral("calendar_today"), ui::IconStyle::outlined, QColor(0x5F, 0x6C, 0x7B), 18,
                                           devicePixelRatioF()));
    row->addWidget(calendar);
    column->addWidget(m_box);
}

void FormDateField::setDateText(const QString &text)
{
    m_text->setText(text.isEmpty() ? QStringLiteral("请选择日期") : text);
    m_text->setStyleSheet(QStringLiteral("border:none;background:transparent;font-size:13px;color:%1;")
                              .arg(text.isEmpty() ? QStringLiteral("#8B98A9") : QStringLiteral("#1D2939")));
}

QString FormDateField::shownText() const { return m_text->text(); }

void FormDateField::setClearable(bool clearable) { m_clear->setVisible(clearable); }

bool FormDateField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_box->rect().contains(mouse->position().toPoint()))
            Q_EMIT tapped();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

ReadOnlyFormField::ReadOnlyFormField(const QString &label, const QString &value, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(bizText(label, kFormLabelStyle, this));
    m_value = bizText(formDash(value), QStringLiteral("font-size:13px;color:#1D2939;"), this);
    m_value->setObjectName(QStringLiteral("inventory-readonly-") + label);
    m_value->setMinimumHeight(46);
    m_value->setStyleSheet(QStringLiteral("QLabel{background:#F2F5F9;border:1px solid #E3E8EF;border-radius:10px;padding:0 12px;"
                                          "font-size:13px;color:#1D2939;}"));
    column->addWidget(m_value);
}

void ReadOnlyFormField::setValue(const QString &value) { m_value->setText(formDash(value)); }
QString ReadOnlyFormField::shownValue() const { return m_value->text(); }

QWidget *newFormHintBox(const QString &text, QWidget *parent)
{
    auto *box = bizText(text, QStringLiteral("QLabel{background:#F4F6F9;border-radius:10px;padding:18px;font-size:13px;color:#5F6C7B;}"), parent);
    box->setObjectName(QStringLiteral("inventory-form-hint"));
    box->setStyleSheet(QStringLiteral("QLabel{background:#F4F6F9;border-radius:10px;padding:18px;font-size:13px;color:#5F6C7B;}"));
    box->setAlignment(Qt::AlignCenter);
    box->setWordWrap(true);
    return box;
}

FormSummaryRow::FormSummaryRow(const QString &label, const QString &value, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *name = bizText(label, QStringLiteral("font-size:13px;color:#5F6C7B;"), this);
    name->setFixedWidth(74);
    row->addWidget(name);
    m_value = bizText(value, QStringLiteral("font-size:16px;font-weight:700;color:#1D2939;"), this);
    m_value->setObjectName(QStringLiteral("inventory-summary-") + label);
    row->addWidget(m_value, 1);
}

void FormSummaryRow::setValue(const QString &value) { m_value->setText(value); }
QString FormSummaryRow::value() const { return m_value->text(); }

QWidget *newCompactFormSection(const QString &title, QWidget *child, QWidget *trailing, QWidget *parent)
{
    QWidget *card = bizCard(QStringLiteral("inventory-compact-section"), parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(bizText(title, QStringLiteral("font-size:15px;font-weight:700;color:#1D2939;"), card), 1);
    if (trailing)
        head->addWidget(trailing);
    column->addLayout(head);
    column->addWidget(child);
    return card;
}

QComboBox *newInventoryOptionBox(const QList<InventoryOption> &options, const QString &current, const QString &allLabel,
                                 QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setMinimumHeight(36);
    if (!allLabel.isEmpty())
        box->addItem(allLabel, QString());
    bool found = current.isEmpty();
    for (const InventoryOption &option : options) {
        box->addItem(option.label.isEmpty() ? option.value : option.label, option.value);
        found = found || option.value == current;
    }
    if (!found)
        box->insertItem(allLabel.isEmpty() ? 0 : 1, current, current);
    if (current.isEmpty() && allLabel.isEmpty()) {
        box->setCurrentIndex(-1);
        box->setPlaceholderText(QStringLiteral("请选择"));
    } else {
        box->setCurrentIndex(std::max(0, box->findData(current)));
    }
    return box;
}

QString inventoryOptionBoxValue(const QComboBox *box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

InventoryLineRow::InventoryLineRow(int index, InventoryLinePtr line, InventoryDocumentKind kind,
                                   const QList<InventoryOption> &productOptions, QWidget *parent)
    : QWidget(parent), m_line(std::move(line))
{
    setObjectName(QStringLiteral("inventory-line-row"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget *card = formLineCard(QStringLiteral("inventory-line-card"), this);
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
    connect(m_remove, &QPushButton::clicked, this, &InventoryLineRow::removeRequested);
    head->addWidget(m_remove);
    column->addLayout(head);
    m_product = newInventoryOptionBox(productOptions, m_line->productId, {}, card);
    m_product->setObjectName(QStringLiteral("inventory-line-product"));
    connect(m_product, &QComboBox::activated, this, [this] { Q_EMIT productChosen(inventoryOptionBoxValue(m_product)); });
    column->addWidget(formLabelled(QStringLiteral("商品"), m_product, card));
    column->addWidget(formInfoRow(QStringLiteral("商品编码"), &m_code, QString(), card));
    column->addWidget(formInfoRow(QStringLiteral("规格"), &m_spec, QString(), card));
    column->addWidget(formInfoRow(QStringLiteral("单位"), &m_unit, QString(), card));
    auto *numbers = new QHBoxLayout;
    numbers->setSpacing(10);
    m_quantity = formNumberEditor(m_line->quantity, QStringLiteral("inventory-line-quantity"), card);
    m_price = formNumberEditor(m_line->price, QStringLiteral("inventory-line-price"), card);
    numbers->addWidget(formLabelled(QStringLiteral("数量"), m_quantity, card), 1);
    numbers->addWidget(formLabelled(kind == InventoryDocumentKind::sale ? QStringLiteral("销售单价") : QStringLiteral("采购单价"),
                                    m_price, card), 1);
    column->addLayout(numbers);
    column->addWidget(formInfoRow(QStringLiteral("金额"), &m_amount, QString(), card));
    m_remark = new QLineEdit(m_line->remark, card);
    m_remark->setObjectName(QStringLiteral("inventory-line-remark"));
    m_remark->setMinimumHeight(36);
    column->addWidget(formLabelled(QStringLiteral("备注"), m_remark, card));
    card->setStyleSheet(card->styleSheet() + businessInputStyleSheet());
    connect(m_quantity, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_line->quantity = text;
        showAmount();
        Q_EMIT lineChanged();
    });
    connect(m_price, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_line->price = text;
        showAmount();
        Q_EMIT lineChanged();
    });
    connect(m_remark, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_line->remark = text;
        Q_EMIT lineChanged();
    });
    setIndex(index);
    refreshFromLine();
}

void InventoryLineRow::setIndex(int index) { m_title->setText(QStringLiteral("明细 ") + QString::number(index + 1)); }

void InventoryLineRow::setRemovable(bool removable) { m_remove->setVisible(removable); }

void InventoryLineRow::refreshFromLine()
{
    m_code->setText(formDash(m_line->productCode));
    m_spec->setText(formDash(m_line->spec));
    m_unit->setText(formDash(m_line->unit));
    if (m_price->text() != m_line->price)
        m_price->setText(m_line->price);
    showAmount();
}

void InventoryLineRow::showAmount()
{
    m_amount->setText(inventoryAmountText([line = m_line] { return line->amount(); }));
}

QString InventoryLineRow::amountText() const { return m_amount->text(); }

ReturnLineRow::ReturnLineRow(ReturnLinePtr line, InventoryReturnKind kind, QWidget *parent)
    : QWidget(parent), m_line(std::move(line))
{
    setObjectName(QStringLiteral("inventory-return-line-row"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget *card = formLineCard(QStringLiteral("inventory-return-line-card"), this);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(bizText(m_line->productName.isEmpty() ? QStringLiteral("未命名商品") : m_line->productName,
                            QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;"), card), 1);
    auto *chip = bizText(QStringLiteral("可退 ") + formatQuantity(m_line->availableQuantity),
                         QStringLiteral("QLabel{background:#FFFBEB;color:#F59E0B;border-radius:10px;padding:3px 8px;font-size:12px;font-weight:600;}"), card);
    chip->setObjectName(QStringLiteral("inventory-return-available"));
    chip->setStyleSheet(QStringLiteral("QLabel{background:#FFFBEB;color:#F59E0B;border-radius:10px;padding:3px 8px;font-size:12px;font-weight:600;}"));
    head->addWidget(chip);
    column->addLayout(head);
    column->addWidget(formInfoRow(QStringLiteral("商品编码"), nullptr, m_line->productCode, card));
    column->addWidget(formInfoRow(QStringLiteral("规格"), nullptr, formDash(m_line->spec), card));
    column->addWidget(formInfoRow(QStringLiteral("单位"), nullptr, formDash(m_line->unit), card));
    auto *numbers = new QHBoxLayout;
    numbers->setSpacing(10);
    m_quantity = formNumberEditor(m_line->quantity, QStringLiteral("inventory-return-quantity"), card);
    m_price = formNumberEditor(m_line->price, QStringLiteral("inventory-return-price"), card);
    numbers->addWidget(formLabelled(QStringLiteral("退货数量"), m_quantity, card), 1);
    numbers->addWidget(formLabelled(kind == InventoryReturnKind::sale ? QStringLiteral("销售单价") : QStringLiteral("采购单价"),
                                    m_price, card), 1);
    column->addLayout(numbers);
    column->addWidget(formInfoRow(QStringLiteral("退货金额"), &m_amount, QString(), card));
    card->setStyleSheet(card->styleSheet() + businessInputStyleSheet());
    connect(m_quantity, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_line->quantity = text;
        showAmount();
        Q_EMIT lineChanged();
    });
    connect(m_price, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_line->price = text;
        showAmount();
        Q_EMIT lineChanged();
    });
    showAmount();
}

void ReturnLineRow::showAmount()
{
    m_amount->setText(inventoryAmountText([line = m_line] { return line->amount(); }));
}

QString ReturnLineRow::amountText() const { return m_amount->text(); }

QWidget *newInventoryProductLineCard(const Json &line, QWidget *parent)
{
    QWidget *card = formLineCard(QStringLiteral("inventory-product-line-card"), parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto text = [&](const char *key, const QString &fallback) { return backend::textOrFallback(backend::jsonAt(line, key), fallback); };
    column->addWidget(bizText(text("productName", QStringLiteral("未命名商品")), QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;"), card));
    column->addWidget(formInfoRow(QStringLiteral("规格"), nullptr, text("spec", QStringLiteral("-")), card));
    column->addWidget(formInfoRow(QStringLiteral("数量"), nullptr, formatQuantity(backend::jsonAt(line, "quantity")), card));
    column->addWidget(formInfoRow(QStringLiteral("单价"), nullptr, formatTwoDecimals(backend::jsonAt(line, "price")), card));
    column->addWidget(formInfoRow(QStringLiteral("金额"), nullptr, formatTwoDecimals(backend::jsonAt(line, "amount")), card));
    column->addWidget(formInfoRow(QStringLiteral("备注"), nullptr, text("remark", QStringLiteral("-")), card));
    return card;
}

QWidget *newStockDetailCard(const Json &row, QWidget *parent)
{
    QWidget *card = formLineCard(QStringLiteral("inventory-stock-detail-card"), parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto text = [&](const char *key, const QString &fallback) { return backend::textOrFallback(backend::jsonAt(row, key), fallback); };
    const QString title = text("warehouseName", text("productName", QStringLiteral("库存明细")));
    auto *titleLabel = bizText(title, QStringLiteral("font-size:14px;font-weight:700;color:#1D2939;"), card);
    titleLabel->setObjectName(QStringLiteral("inventory-stock-detail-title"));
    column->addWidget(titleLabel);
    column->addWidget(formInfoRow(QStringLiteral("商品"), nullptr, text("productName", QStringLiteral("-")), card));
    column->addWidget(formInfoRow(QStringLiteral("库存数量"), nullptr, formatQuantity(backend::jsonAt(row, "quantity")), card));
    column->addWidget(formInfoRow(QStringLiteral("平均单价"), nullptr, formatTwoDecimals(backend::jsonAt(row, "averagePrice")), card));
    column->addWidget(formInfoRow(QStringLiteral("更新时间"), nullptr, text("updateTime", QStringLiteral("-")), card));
    return card;
}

}  // namespace kestrin::business
