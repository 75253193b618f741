/*
 * Shows the state's red lines twice, as a table and as one card per line, and lets the width
 * decide which is visible. Each state change runs refresh, which fills both views, so crossing the
 * width limit needs no new data. Typing in a card goes through its edited signal to the state, and
 * the state's change comes back through refresh. The field being typed in is remembered in
 * m_typing, so this round trip does not overwrite its text; when editing finishes the field is
 * filled from the state again.
 */
#include "app/finance/red_invoice/views/red_item_section.h"

#include "app/finance/red_invoice/red_invoice_page_state.h"
#include "app/finance/red_invoice/views/red_item_table_model.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/plain_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

namespace kestrin::finance {

namespace {

constexpr int kRedItemRowHeight = 42;  // 12 px text at 1.5 line height, 12 above and below
const QString kRedCardDark = QStringLiteral("#1F2937");
const QString kRedCardRed = QStringLiteral("#E53935");

// The widths add up to 894: 44 + 150 + 100 + 70 + 90 + 120 + 130 + 95 + 95. Both the table's
// maximum width and the test for a horizontal scroll bar rest on this sum.
int redItemTableContentWidth()
{
    int total = 0;
    for (int width : kRedItemColumnWidths)
        total += width;
    return total;
}

QString redCardValueStyle(const QString &colour)
{
    return QStringLiteral("font-size:13px;font-weight:600;color:%1;").arg(colour);
}

QString redCardFieldStyle(const QString &colour)
{
    return QStringLiteral("QLineEdit{font-size:13px;font-weight:700;color:%1;background:white;border:1px solid #E6ECF5;"
                          "border-radius:8px;padding:6px 10px;}"
                          "QLineEdit:focus{border:1px solid #4C6FFF;}")
        .arg(colour);
}

// Cells keep 10 pixels of room left and right of their text.
class RedItemCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem padded = option;
        // A cell 150 pixels wide leaves 130 for its text.
        padded.rect.adjust(10, 0, -10, 0);
        QStyledItemDelegate::paint(painter, padded, index);
    }
};

// A field starts empty where the line reads "-".
QString redFieldText(const QString &shown) { return shown == QLatin1String("-") ? QString() : shown; }

}  // namespace

// The index is fixed for the card's life: it names the object, numbers the pill from 1 and goes
// out with each edit. A card must therefore stay at the row it was made for.
RedItemCard::RedItemCard(int index, QWidget *parent) : QWidget(parent), m_index(index)
{
    setObjectName(QStringLiteral("desktop-red-invoice-form-item-card-%1").arg(index));
    // A QWidget subclass without its own paintEvent draws a style sheet background only with this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The selector by object name keeps the border and background off the labels and rows inside
    // the card.
    setStyleSheet(QStringLiteral("#%1{background:#F8FAFC;border:1px solid #E6ECF5;border-radius:16px;}").arg(objectName()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    auto *pill = new QLabel(QStringLiteral("明细 %1").arg(index + 1), this);
    pill->setStyleSheet(QStringLiteral("font-size:12px;font-weight:700;color:#35508A;background:#E8EEF9;border-radius:10px;padding:3px 10px;"));
    column->addWidget(pill, 0, Qt::AlignLeft);
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(0);
    column->addLayout(m_lines);
    // Lines appear in the order of these calls. Only quantity and amount are given an ItemField,
    // so only they can turn into fields.
    m_goods = addLine(QStringLiteral("goods"), false, std::nullopt);
    m_variant = addLine(QStringLiteral("variant"), false, std::nullopt);
    m_unit = addLine(QStringLiteral("unit"), false, std::nullopt);
    m_quantity = addLine(QStringLiteral("quantity"), false, ItemField::quantity);
    m_unitPrice = addLine(QStringLiteral("unit-price"), false, std::nullopt);
    m_amount = addLine(QStringLiteral("amount"), false, ItemField::invoiceAmount);
    m_rate = addLine(QStringLiteral("rate"), false, std::nullopt);
    m_tax = addLine(QStringLiteral("tax"), true, std::nullopt);
    // The captions of unit price and amount are left out here because they depend on the tax
    // basis; showRow sets them.
    m_goods.caption->setText(QStringLiteral("项目名称"));
    m_variant.caption->setText(QStringLiteral("规格型号"));
    m_unit.caption->setText(QStringLiteral("单位"));
    m_quantity.caption->setText(QStringLiteral("数量"));
    m_rate.caption->setText(QStringLiteral("税率/征收率"));
    m_tax.caption->setText(QStringLiteral("税额"));
}

// Builds a caption with a value label and, for an editable line, a number field in the same place.
// The returned Line holds plain pointers; the widgets belong to the row, and the row to the card.
RedItemCard::Line RedItemCard::addLine(const QString &key, bool lastLine, std::optional<ItemField> editable)
{
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("desktop-red-invoice-form-item-line"));
    row->setAttribute(Qt::WA_StyledBackground);
    if (!lastLine)
        row->setStyleSheet(QStringLiteral("#desktop-red-invoice-form-item-line{border-bottom:1px solid #E6ECF5;}"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(10);
    Line line{new QLabel(row), ui::plainTextLabel(QString(), row), nullptr};
    line.caption->setFixedWidth(96);
    line.caption->setStyleSheet(QStringLiteral("font-size:12px;color:#667085;"));
    layout->addWidget(line.caption, 0, Qt::AlignVCenter);
    line.value->setObjectName(QStringLiteral("desktop-red-invoice-form-item-%1").arg(key));
    line.value->setWordWrap(true);
    layout->addWidget(line.value, 1);
    if (editable) {
        auto *number = new ui::NumberField(*editable == ItemField::quantity ? ui::NumberKind::quantity : ui::NumberKind::amount, row);
        // A refused press names the line as well as the field.
        number->setLabel(QStringLiteral("第 %1 条明细").arg(m_index + 1)
                         + (*editable == ItemField::quantity ? QStringLiteral("数量") : QStringLiteral("金额")));
        line.field = number;
        line.field->setObjectName(QStringLiteral("desktop-red-invoice-form-item-%1-field").arg(key));
        // Hidden until showRow knows from the red reason whether this field may be used.
        line.field->hide();
        layout->addWidget(line.field, 1);
        // The lambdas outlive the local Line, so they capture the field pointer by itself.
        QLineEdit *field = line.field;
        const ItemField which = *editable;
        // textEdited reports the user's typing and not setText, so filling the field in showRow
        // does not come back as an edit.
        connect(field, &QLineEdit::textEdited, this, [this, field, which](const QString &text) {
            Q_EMIT edited(m_index, which, text, field);
        });
        connect(field, &QLineEdit::editingFinished, this, [this, field] { Q_EMIT editingFinished(field); });
    }
    m_lines->addWidget(row);
    return line;
}

void RedItemCard::showRow(const InvoiceItemRow &row, const QString &reason, bool pricesIncludeTax, const QLineEdit *typing)
{
    // The reason alone decides which fields open and whether quantity and unit price read as a
    // dash.
    const RedItemEditability editability = redItemEditability(reason);
    const auto show = [typing](const Line &line, const QString &text, const QString &colour, bool editable) {
        // A style sheet is set only when it differs, as setting one makes Qt work out the widget's
        // style again, and this runs on every state change.
        if (const QString style = redCardValueStyle(colour); line.value->styleSheet() != style)
            line.value->setStyleSheet(style);
        ui::setPlainText(line.value, text);
        // Label and field take turns. A line without a field must be shown with editable false, or
        // nothing would remain beside its caption.
        line.value->setVisible(!editable);
        if (!line.field)
            return;
        line.field->setVisible(editable);
        if (const QString style = redCardFieldStyle(colour); line.field->styleSheet() != style)
            line.field->setStyleSheet(style);
        // Read from the caption, so the two basis-dependent captions have to be set before the
        // show calls below.
        line.field->setAccessibleName(line.caption->text());
        // The field in use is skipped, and others are written only when their text differs,
        // because setText moves the cursor to the end and clears the undo history. A shown "-" is
        // compared as an empty text.
        if (line.field != typing && line.field->text() != redFieldText(text))
            line.field->setText(redFieldText(text));
    };
    const bool dashed = editability.quantityAndPriceDashed;
    m_unitPrice.caption->setText(redUnitPriceColumnTitle(pricesIncludeTax));
    m_amount.caption->setText(redAmountColumnTitle(pricesIncludeTax));
    show(m_goods, redItemText(row.goodsName), kRedCardDark, false);
    show(m_variant, redItemText(row.variant), kRedCardDark, false);
    show(m_unit, redItemText(row.unit), kRedCardDark, false);
    show(m_quantity, dashed ? QStringLiteral("-") : redItemFieldText(row.quantity, ui::NumberKind::quantity), kRedCardDark,
         editability.quantity);
    // A dash takes the dark colour; only a real price is shown in red.
    show(m_unitPrice, dashed ? QStringLiteral("-") : redItemAmountText(row.unitPrice), dashed ? kRedCardDark : kRedCardRed, false);
    show(m_amount, redItemFieldText(row.invoiceAmount, ui::NumberKind::amount), kRedCardRed, editability.amount);
    show(m_rate, redItemRateText(row.taxRateValue), kRedCardDark, false);
    show(m_tax, redItemAmountText(row.taxAmount), kRedCardRed, false);
}

RedItemSection::RedItemSection(RedInvoicePageState *state, QWidget *parent)
    : QWidget(parent), m_state(state), m_model(new RedItemTableModel(this))
{
    setObjectName(QStringLiteral("desktop-red-invoice-form-items"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("desktop-red-invoice-form-item-table"));
    m_table->setAccessibleName(QStringLiteral("红字票面明细"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new RedItemCellDelegate(m_table));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::TabFocus);
    m_table->setWordWrap(false);
    // There is no vertical scroll bar, so fitTableHeight has to make the table tall enough for all
    // its rows.
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lowers the style's own minimum, which could otherwise keep rows from being as low as the 42
    // pixels set next.
    m_table->verticalHeader()->setMinimumSectionSize(1);
    m_table->verticalHeader()->setDefaultSectionSize(kRedItemRowHeight);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setMinimumSectionSize(1);
    // A reset of the model (another number of lines) gives the header its default sizes again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &RedItemSection::applyColumnWidths);
    // Needs the model set above, since the header has no sections to resize without it.
    applyColumnWidths();
    m_table->setStyleSheet(QStringLiteral(
        "QTableView{background:white;border:1px solid #E5EAF3;border-radius:12px;gridline-color:#E5EAF3;font-size:12px;}"
        "QHeaderView::section{background:#F8FAFC;color:#1F2937;font-size:12px;font-weight:700;padding:12px 10px;border:none;"
        "border-right:1px solid #E5EAF3;border-bottom:1px solid #E5EAF3;}"));
    // The box ends where the columns end.
    m_table->setMaximumWidth(redItemTableContentWidth() + 2 * m_table->frameWidth());
    column->addWidget(m_table);

    m_cards = new QWidget(this);
    m_cards->setObjectName(QStringLiteral("desktop-red-invoice-form-item-cards"));
    m_cardColumn = new QVBoxLayout(m_cards);
    m_cardColumn->setContentsMargins(0, 0, 0, 0);
    m_cardColumn->setSpacing(12);
    m_empty = new QLabel(QStringLiteral("暂无明细"), m_cards);
    m_empty->setObjectName(QStringLiteral("desktop-red-invoice-form-items-empty"));
    m_empty->setStyleSheet(QStringLiteral("font-size:13px;color:#98A2B3;background:#F8FAFC;border:1px solid #E6ECF5;border-radius:14px;padding:16px;"));
    m_cardColumn->addWidget(m_empty);
    column->addWidget(m_cards);

    // The first width picks the visible view before refresh fills both; later widths arrive
    // through resizeEvent.
    applyWidth(width());
    refresh();
    if (state)
        connect(state, &RedInvoicePageState::changed, this, &RedItemSection::refresh);
}

void RedItemSection::refresh()
{
    if (!m_state)
        return;
    // The model comes first because fitTableHeight counts the model's rows.
    m_model->setRows(m_state->redItemRows(), m_state->pricesIncludeTax());
    fitTableHeight();
    refreshCards();
}

void RedItemSection::applyColumnWidths()
{
    for (int i = 0; i < kRedItemColumnCount; ++i)
        m_table->horizontalHeader()->resizeSection(i, kRedItemColumnWidths[i]);
}

void RedItemSection::refreshCards()
{
    const InvoiceItemRows &rows = m_state->redItemRows();
    // Cards are removed and added at the end only, so card i keeps index i. Going from 5 lines to
    // 3 deletes the cards with index 4 and 3. If a deleted card held the field in m_typing, the
    // QPointer becomes null.
    while (m_cardList.size() > rows.size())
        delete m_cardList.takeLast();
    while (m_cardList.size() < rows.size()) {
        auto *card = new RedItemCard(int(m_cardList.size()), m_cards);
        connect(card, &RedItemCard::edited, this, [this](int index, ItemField field, const QString &text, QLineEdit *from) {
            // Set before the state is told, because its changed signal may run refresh inside that
            // call, and showRow must already know which field to spare.
            m_typing = from;
            if (m_state)
                m_state->editRedItemRow(index, field, text);
        });
        connect(card, &RedItemCard::editingFinished, this, [this](QLineEdit *from) {
            // Typing is over: the field shows the line's value as the other lines do.
            if (m_typing == from) {
                // Cleared first; otherwise showRow would skip this field once more and leave the
                // typed text in it.
                m_typing = nullptr;
                refreshCards();
            }
        });
        m_cardColumn->addWidget(card);
        m_cardList.append(card);
    }
    m_empty->setVisible(rows.isEmpty());
    // After the two loops there is one card per row, so both lists can share the index.
    for (qsizetype i = 0; i < rows.size(); ++i)
        m_cardList[i]->showRow(rows[i], m_state->redReasonCode(), m_state->pricesIncludeTax(), m_typing);
}

void RedItemSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth(width());
    // The width decides whether the horizontal scroll bar takes up room, so the height is worked
    // out again after a resize.
    fitTableHeight();
}

void RedItemSection::applyWidth(int width)
{
    // At 719 pixels the cards show, at 720 the table.
    m_showsTable = width >= kRedItemTableFromWidth;
    m_table->setVisible(m_showsTable);
    m_cards->setVisible(!m_showsTable);
}

// Adds up header, frame, rows and, if needed, the scroll bar. Three lines of 42 give 126 pixels
// for the rows; an empty list still counts one row, which the model uses for its notice.
void RedItemSection::fitTableHeight()
{
    const int frame = 2 * m_table->frameWidth();
    // The columns need their 894 pixels plus the frame on both sides; a table 800 pixels wide
    // therefore scrolls sideways.
    const bool sideways = m_table->width() < redItemTableContentWidth() + frame;
    int height = m_table->horizontalHeader()->sizeHint().height() + frame;
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += m_table->rowHeight(row);
    // Without this extra height the scroll bar would cover part of the last row.
    if (sideways)
        height += m_table->horizontalScrollBar()->sizeHint().height();
    m_table->setFixedHeight(height);
}

}  // namespace kestrin::finance
