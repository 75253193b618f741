/*
 * Lets the user edit one invoice line without owning the outcome. Each edit copies m_row, alters
 * the copy and emits it through changed; m_row itself moves on only in setRow, so the receiver has
 * to hand the accepted line back before the next edit can build on it. Filling the controls from
 * setRow sends no new changed signal, because the connections use textEdited and activated, which
 * Qt emits for user input and not for setText or setCurrentIndex.
 */
#include "app/finance/red_invoice/views/application_item_editor.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/invoice/views/invoice_item_table_layout.h"
#include "app/finance/red_invoice/red_application_rules.h"
#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/text_length_limit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <type_traits>

namespace kestrin::finance {

namespace {

// Builds a named, outlined line field. Extra arguments in kind go to the Field constructor ahead
// of the parent, which is how the amount field gets its number kind. The text limit is compiled in
// for a plain QLineEdit only, so another field type has to bring its own rules.
template <typename Field = QLineEdit, typename... Kind>
Field *lineField(const QString &key, const QString &hint, QWidget *parent, Kind... kind)
{
    auto *field = new Field(kind..., parent);
    field->setObjectName(key);
    field->setAccessibleName(hint);
    outlinedFieldDecoration(field, hint);
    if constexpr (std::is_same_v<Field, QLineEdit>)
        ui::limitTextLength(field, kFinanceLineTextMax, hint);
    return field;
}

QComboBox *choiceField(const QString &key, const QString &name, QWidget *parent)
{
    auto *choice = new QComboBox(parent);
    choice->setObjectName(key);
    choice->setAccessibleName(name);
    choice->setMinimumHeight(44);
    choice->setStyleSheet(QStringLiteral("QComboBox{background:white;border:1px solid #E8EDF4;border-radius:10px;padding:0 12px;}"
                                         "QComboBox:focus{border:1px solid #1D4ED8;}QComboBox::drop-down{border:none;width:28px;}"
                                         "QComboBox::down-arrow{image:url(:/assets/icons/outlined/expand_more.svg);width:18px;height:18px;}"));
    return choice;
}

// The item whose value is the text (rates compared as numbers); -1 for none.
int choiceIndexOf(const QComboBox *choice, const QString &value, bool numeric)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return -1;
    // A rate that does not parse leaves number empty, and the loop then falls back to comparing
    // text alone.
    const auto number = numeric ? parseOptionalDecimal(trimmed, ui::NumberKind::rate) : std::nullopt;
    for (int i = 0; i < choice->count(); ++i) {
        const QString item = choice->itemData(i).toString();
        if (item == trimmed)
            return i;
        // Rates written differently still match when they parse to equal numbers, as 0.130 and
        // 0.13 would. The first item that fits by text or by number wins.
        if (number) {
            const auto itemNumber = parseOptionalDecimal(item, ui::NumberKind::rate);
            if (itemNumber && itemNumber->compareTo(*number) == 0)
                return i;
        }
    }
    return -1;
}

// Selects the value; a value none of the items holds shows itself greyed instead of a choice.
void selectChoice(QComboBox *choice, const QString &value, const QString &hint, const QString &unmatchedText, bool numeric)
{
    const int index = choiceIndexOf(choice, value, numeric);
    // QComboBox shows its placeholder only while the index is -1, so this text appears exactly
    // when no item matched: the hint for an empty value, otherwise the unmatched value itself.
    choice->setPlaceholderText(value.trimmed().isEmpty() ? hint : unmatchedText);
    if (choice->currentIndex() != index)
        choice->setCurrentIndex(index);
}

void showText(QLineEdit *field, const QString &text)
{
    // Setting equal text again would still move the cursor to the end, so it is skipped.
    if (field->text() != text)
        field->setText(text);
}

}  // namespace

ApplicationItemEditor::ApplicationItemEditor(int index, const InvoiceItemRow &row, QWidget *parent)
    : QWidget(parent), m_row(row)
{
    // A QWidget subclass paints its style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    // Qt writes the namespace separator as "--" in a selector. Matching by class keeps the style
    // valid when setIndex changes the object name.
    setStyleSheet(QStringLiteral("kestrin--finance--ApplicationItemEditor{background:rgb(248,250,252);border-radius:12px;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("desktop-red-application-line-title"));
    m_title->setStyleSheet(QStringLiteral("font-size:12px;font-weight:700;color:#1F2937;"));
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    auto *remove = new QPushButton(QStringLiteral("删除"), this);
    remove->setObjectName(QStringLiteral("desktop-red-application-line-delete"));
    remove->setFlat(true);
    remove->setCursor(Qt::PointingHandCursor);
    connect(remove, &QPushButton::clicked, this, &ApplicationItemEditor::deleteRequested);
    titleRow->addWidget(remove);
    column->addLayout(titleRow);

    m_goodsName = lineField(QStringLiteral("desktop-red-application-line-goods"), QStringLiteral("项目名称"), this);
    column->addWidget(m_goodsName);

    m_taxCode = choiceField(QStringLiteral("desktop-red-application-line-code"), QStringLiteral("税编"), this);
    for (const ApplicationTaxCodePreset &preset : applicationTaxCodePresets())
        m_taxCode->addItem(preset.code + QLatin1Char(' ') + preset.category, preset.code);
    column->addWidget(m_taxCode);

    auto *amountRow = new QHBoxLayout;
    amountRow->setSpacing(10);
    m_amount = lineField<ui::NumberField>(QStringLiteral("desktop-red-application-line-amount"), QStringLiteral("负数金额"), this,
                                          ui::NumberKind::amount);
    // Replaces the accessible name lineField took from the hint, so the hint and the name differ
    // for this field.
    m_amount->setAccessibleName(QStringLiteral("红冲金额"));
    amountRow->addWidget(m_amount, 1);
    m_rate = choiceField(QStringLiteral("desktop-red-application-line-rate"), QStringLiteral("税率"), this);
    // The options are asked for with an empty value and not with the row's rate, so a rate outside
    // them is left to selectChoice to show as a placeholder.
    for (const TaxRateOption &option : taxRateOptionsFor(QString()))
        m_rate->addItem(option.label, option.value);
    amountRow->addWidget(m_rate, 1);
    column->addLayout(amountRow);

    connect(m_goodsName, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The edit goes into a copy; m_row keeps the last line handed in through setRow.
        InvoiceItemRow edited = m_row;
        edited.goodsName = text;
        Q_EMIT changed(edited);
    });
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString &text) {
        InvoiceItemRow edited = m_row;
        edited.invoiceAmount = text;
        Q_EMIT changed(edited);
    });
    // While the field has focus setRow leaves it alone, so the stored form appears here: "106"
    // stays as typed and turns into "106.00" when editing finishes.
    connect(m_amount, &QLineEdit::editingFinished, this, [this] { showText(m_amount, m_row.invoiceAmount); });
    connect(m_taxCode, &QComboBox::activated, this, [this](int i) {
        Q_EMIT changed(withApplicationTaxCode(m_row, m_taxCode->itemData(i).toString()));
    });
    connect(m_rate, &QComboBox::activated, this, [this](int i) {
        InvoiceItemRow edited = m_row;
        edited.taxRateValue = m_rate->itemData(i).toString();
        Q_EMIT changed(edited);
    });
    setIndex(index);
    // Also clears the first item, which a combo box selects by itself when it is filled: an empty
    // code or rate sets the index back to -1.
    setRow(row);
}

void ApplicationItemEditor::setIndex(int index)
{
    // The key counts from 0 and the visible texts from 1: index 0 gives the key ending in "-0" and
    // the title "明细 1".
    setObjectName(QStringLiteral("desktop-red-application-line-%1").arg(index));
    m_title->setText(QStringLiteral("明细 %1").arg(index + 1));
    // A refused press names the line as well as the field.
    m_amount->setLabel(QStringLiteral("第 %1 条明细红冲金额").arg(index + 1));
}

void ApplicationItemEditor::setRow(const InvoiceItemRow &row)
{
    m_row = row;
    showText(m_goodsName, row.goodsName);
    // The stored amount is the typed one rewritten ("106" → "106.00"): the field keeps what is
    // being typed and shows the stored text once it is left.
    if (!m_amount->hasFocus())
        showText(m_amount, row.invoiceAmount);
    // An unmatched code is shown as it stands, while an unmatched rate below is shown as a
    // percentage.
    selectChoice(m_taxCode, row.taxClassificationCode, QStringLiteral("税收分类编码"), row.taxClassificationCode.trimmed(), false);
    selectChoice(m_rate, row.taxRateValue, QStringLiteral("税率"), formatTaxRatePercent(row.taxRateValue), true);
}

}  // namespace kestrin::finance
