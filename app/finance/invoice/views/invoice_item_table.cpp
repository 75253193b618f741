/*
 * Shows the invoice's lines as an editable grid with a totals footer. The form state holds the
 * rows; the model reads them through rowAt and keeps just a row count and the tax-included flag of
 * its own. The delegate paints the cells, creates their editors and turns clicks on the painted
 * buttons into signals, which the table widget passes to the form. A keystroke travels from the
 * editor through commitData, setModelData and setData to the form's updateItemRow, and the form's
 * signals bring the repaint back. The table widget also sizes the grid to its rows, so scrolling
 * inside it is sideways only.
 */
#include "app/finance/invoice/views/invoice_item_table.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/invoice/views/invoice_item_table_layout.h"
#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/text_length_limit.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

namespace kestrin::finance {

namespace {

// The padding serves both the painted box and the open editor, so an editor lands exactly on the
// box it replaces.
constexpr int kCellPadX = 8;
constexpr int kCellPadY = 7;
constexpr int kTaxButtonWidth = 132;
const QColor kItemGridLine("#DDE4ED");

// The member pointer lets one lookup serve reading and writing, as row.*(field->field). The hint
// is a UTF-8 literal, so it goes through QString::fromUtf8 before it is shown.
struct ItemColumnField
{
    QString InvoiceItemRow::*field;
    ItemField edited;
    const char *hint;
};

// The editable text columns: the row field, the edit it reports, the hint.
std::optional<ItemColumnField> itemColumnField(int column)
{
    // The index, rate and action columns have no entry and give nullopt, so callers treat those by
    // column number.
    switch (column) {
    case itemColumnName:
        return ItemColumnField{&InvoiceItemRow::goodsName, ItemField::none, "请输入项目名称"};
    case itemColumnVariant:
        return ItemColumnField{&InvoiceItemRow::variant, ItemField::none, "请输入"};
    case itemColumnUnit:
        return ItemColumnField{&InvoiceItemRow::unit, ItemField::none, "单位"};
    case itemColumnQuantity:
        return ItemColumnField{&InvoiceItemRow::quantity, ItemField::quantity, "数量"};
    case itemColumnUnitPrice:
        return ItemColumnField{&InvoiceItemRow::unitPrice, ItemField::unitPrice, "单价"};
    case itemColumnAmount:
        return ItemColumnField{&InvoiceItemRow::invoiceAmount, ItemField::invoiceAmount, "金额"};
    // Tax is listed for its text and hint although it cannot be typed into. setData, createEditor
    // and cellMark each rule it out by column, and a new caller that writes must do the same.
    case itemColumnTax:
        return ItemColumnField{&InvoiceItemRow::taxAmount, ItemField::none, "自动计算"};
    }
    return std::nullopt;
}

// The rate is shown as a percentage while the row stores the raw value. Code that needs the stored
// rate must read taxRateValue from the row, not the cell's text.
QString cellText(const InvoiceItemRow &row, int rowIndex, int column)
{
    if (column == itemColumnIndex)
        return QString::number(rowIndex + 1);
    if (column == itemColumnRate)
        return row.taxRateValue.trimmed().isEmpty() ? QString() : formatTaxRatePercent(row.taxRateValue);
    if (const auto field = itemColumnField(column))
        return row.*(field->field);
    return QString();
}

QRect fieldRect(const QRect &cell, int column)
{
    // The extra pixel on the right and bottom keeps the box clear of the grid line drawn there. A
    // cell 100 wide and 50 high at 0,0 gives x 8 to 90 and y 7 to 41: 8 and 7 free pixels, then
    // the line at 99 and 49.
    QRect box = cell.adjusted(kCellPadX, kCellPadY, -kCellPadX - 1, -kCellPadY - 1);
    // The name box gives way to the tax-code button in the same cell. In a cell 400 wide at 0 the
    // button starts at 259, so the box ends at 255.
    if (column == itemColumnName)
        box.setRight(InvoiceItemDelegate::taxCodeButtonRect(cell).left() - 4);
    return box;
}

}  // namespace

// Model ------------------------------------------------------------------------------------------

InvoiceItemTableModel::InvoiceItemTableModel(BlueInvoiceFormState *form, QObject *parent)
    : QAbstractTableModel(parent), m_form(form), m_count(int(form->itemRows().size())), m_includeTax(form->itemsIncludeTax())
{
    // Lines change by rows: an edit repaints its own row, an added or removed line moves only that.
    connect(form, &BlueInvoiceFormState::itemRowChanged, this, [this](int row) {
        if (row < m_count)
            Q_EMIT dataChanged(index(row, 0), index(row, itemColumnCount - 1));
    });
    // m_count changes strictly between the begin and end calls, because the view asks rowCount on
    // either side of them. With 3 lines the new one is announced at row 3 and the count becomes 4.
    connect(form, &BlueInvoiceFormState::itemRowAppended, this, [this] {
        beginInsertRows({}, m_count, m_count);
        ++m_count;
        endInsertRows();
    });
    // Removing row 1 of 4 leaves 3 lines, and rows 1 and 2 get their number cells repainted.
    // Removing the last line leaves nothing below it to renumber.
    connect(form, &BlueInvoiceFormState::itemRowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        --m_count;
        endRemoveRows();
        if (row < m_count)  // the numbers below moved up
            Q_EMIT dataChanged(index(row, itemColumnIndex), index(m_count - 1, itemColumnIndex));
    });
    connect(form, &BlueInvoiceFormState::itemRowsReset, this, [this] {
        if (!m_form)
            return;
        beginResetModel();
        m_count = int(m_form->itemRows().size());
        endResetModel();
        // The column titles depend on the tax-included flag, so the header from unit price to
        // amount is refreshed, but just when the flag has really changed.
        if (const bool includeTax = m_form->itemsIncludeTax(); includeTax != m_includeTax) {
            m_includeTax = includeTax;
            Q_EMIT headerDataChanged(Qt::Horizontal, itemColumnUnitPrice, itemColumnAmount);
        }
    });
    connect(form, &BlueInvoiceFormState::changed, this, [this] {
        if (m_count > 0)  // the catalog ring of the tax-code buttons
            Q_EMIT dataChanged(index(0, itemColumnName), index(m_count - 1, itemColumnName));
    });
}

// An unknown row or a missing form yields a shared blank row, so painting and text code need no
// check of their own. The result refers into the form's list and must not be kept across a change
// to it; setData works on a copy.
const InvoiceItemRow &InvoiceItemTableModel::rowAt(int row) const
{
    static const InvoiceItemRow blank;
    if (!m_form || row < 0 || row >= m_form->itemRows().size())
        return blank;
    return m_form->itemRows()[row];
}

// The count comes from m_count and not from the form's list, so it stays in step with the begin
// and end notifications. A valid parent has no children, as a flat table model requires.
int InvoiceItemTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_count; }

int InvoiceItemTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : itemColumnCount; }

// Translates the form's marked field into a cell, or nothing when there is no mark or its row is
// not in the model yet.
std::optional<QModelIndex> InvoiceItemTableModel::markedCell() const
{
    if (!m_form || !m_form->markedItemField() || m_form->markedItemField()->row >= m_count)
        return std::nullopt;
    const UnreadableItemField &marked = *m_form->markedItemField();
    // A mark with no number field stands for the rate column. It has to be handled before the
    // search, since the name column also reports none and would be found first.
    if (marked.field == ItemField::none)
        return index(int(marked.row), itemColumnRate);
    for (int column = 0; column < itemColumnCount; ++column)
        if (const auto field = itemColumnField(column); field && field->edited == marked.field)
            return index(int(marked.row), column);
    return std::nullopt;
}

// Gives the problem text for a number cell whose stored text cannot be read, and an empty string
// for other cells. It is worked out afresh from the row on each call, so no stored state can go
// stale.
QString InvoiceItemTableModel::cellMark(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_count)
        return QString();
    const auto field = itemColumnField(index.column());
    const auto kind = field ? itemFieldNumberKind(field->edited) : std::nullopt;
    if (!kind || index.column() == itemColumnTax)
        return QString();
    // What the cell's number field shows while open, kept on the closed cell.
    return ui::readNumberField(cellText(rowAt(index.row()), index.row(), index.column()), *kind, ui::NumberSign::any).problem;
}

// Two independent causes turn a cell red: the form's own mark, and number text that does not read.
// An empty markedCell never equals an index.
bool InvoiceItemTableModel::isMarked(const QModelIndex &index) const { return markedCell() == index || !cellMark(index).isEmpty(); }

QVariant InvoiceItemTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    const InvoiceItemRow &row = rowAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(row, index.row(), index.column());
    // The tax-code button is painted and not a widget, so a screen reader learns its label from
    // the name cell's text. The delete column's icon has no text either, and its whole description
    // is replaced.
    case Qt::AccessibleTextRole: {
        QString text = itemTableColumnTitle(index.column(), m_includeTax) + QStringLiteral("：") +
                       cellText(row, index.row(), index.column());
        if (index.column() == itemColumnName)
            text += QStringLiteral("，") + InvoiceItemDelegate::taxCodeButtonText(row);
        if (index.column() == itemColumnAction)
            text = QStringLiteral("删除本行");
        else if (const QString mark = cellMark(index); !mark.isEmpty())
            text += QStringLiteral("，") + mark;
        return text;
    }
    case Qt::ToolTipRole:
        if (index.column() == itemColumnAction)
            return QStringLiteral("删除本行");
        if (const QString mark = cellMark(index); !mark.isEmpty())
            return mark;
        return QVariant();
    }
    return {};
}

bool InvoiceItemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_form || role != Qt::EditRole || !index.isValid() || index.row() >= m_count)
        return false;
    // The edit is made on a copy and handed to the form, which stays the sole owner of the rows.
    // The model never writes into the list itself.
    InvoiceItemRow row = rowAt(index.row());
    const QString text = value.toString();
    if (index.column() == itemColumnRate) {
        // An empty choice falls back to 0.06, so this path never stores a blank rate.
        row.taxRateValue = text.isEmpty() ? QStringLiteral("0.06") : text;
        m_form->updateItemRow(index.row(), row, ItemField::none);
        return true;
    }
    const auto field = itemColumnField(index.column());
    // Text equal to the stored text stops here. An editor commits again when it closes, after each
    // keystroke has already been committed, and that repeat must not reach the form as a new edit.
    if (!field || index.column() == itemColumnTax || row.*(field->field) == text)
        return false;
    row.*(field->field) = text;
    // The last argument tells the form which of quantity, unit price or amount was typed; for
    // name, variant and unit it is none.
    m_form->updateItemRow(index.row(), row, field->edited);
    return true;
}

Qt::ItemFlags InvoiceItemTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    const int column = index.column();
    // The view opens editors on all triggers, so this flag is what keeps the number, tax and
    // delete cells closed.
    if (column != itemColumnIndex && column != itemColumnTax && column != itemColumnAction)
        flags |= Qt::ItemIsEditable | Qt::ItemIsSelectable;
    return flags;
}

QVariant InvoiceItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return (itemTableColumnRequired(section) ? QStringLiteral("* ") : QString()) + itemTableColumnTitle(section, m_includeTax);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

// Delegate ---------------------------------------------------------------------------------------

QRect InvoiceItemDelegate::taxCodeButtonRect(const QRect &cell)
{
    // Painting, hit testing and fieldRect all take the button from here, so the clickable area
    // cannot drift from the drawn one. In a cell 400 by 50 at 0,0 it covers x 259 to 390 and y 7
    // to 41, ending level with the boxes of other columns.
    return QRect(cell.right() - kCellPadX - kTaxButtonWidth, cell.top() + kCellPadY, kTaxButtonWidth,
                 cell.height() - 2 * kCellPadY - 1);
}

QString InvoiceItemDelegate::taxCodeButtonText(const InvoiceItemRow &row)
{
    const QString code = row.taxClassificationCode.trimmed();
    return code.isEmpty() ? QStringLiteral("选择税收分类编码") : QStringLiteral("税编 ") + code;
}

void InvoiceItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked, so this delegate may be set only on a view whose model is the
    // InvoiceItemTableModel itself, not a proxy around it.
    const auto *model = static_cast<const InvoiceItemTableModel *>(index.model());
    const QRect cell = option.rect;
    const int column = index.column();
    painter->save();
    // The cell is drawn entirely here, without the base class, so no selection or focus look
    // appears. The view's own grid is switched off, and each cell draws its bottom line and,
    // except for the delete column, its right one.
    painter->fillRect(cell, Qt::white);
    painter->setPen(kItemGridLine);
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    if (column != itemColumnAction)
        painter->drawLine(cell.topRight(), cell.bottomRight());
    const QString text = index.data(Qt::DisplayRole).toString();
    if (column == itemColumnIndex) {
        painter->setPen(QColor("#344054"));
        painter->drawText(cell, Qt::AlignCenter, text);
    } else if (column == itemColumnAction) {
        const QIcon icon = ui::materialIcon(QStringLiteral("delete_outline"), ui::IconStyle::outlined, QColor("#E53935"), 18);
        icon.paint(painter, QRect(cell.center() - QPoint(9, 9), QSize(18, 18)));
    } else {
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect box = fieldRect(cell, column);
        painter->setPen(model->isMarked(index) ? ui::appTheme().controls.textField.errorBorder.color : kItemGridLine);
        painter->setBrush(column == itemColumnTax ? QColor("#F8FAFC") : QColor(Qt::white));
        // The half-pixel inset centres a one-pixel pen on whole pixels, which keeps the
        // antialiased border sharp.
        painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        // The 11 pixels match the side padding of the line editor, so text does not shift when a
        // cell opens.
        const QRect textBox = box.adjusted(11, 0, -11, 0);
        if (text.isEmpty()) {
            const auto field = itemColumnField(column);
            painter->setPen(QColor("#98A2B3"));
            painter->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                              column == itemColumnRate ? QStringLiteral("请选择") : QString::fromUtf8(field ? field->hint : ""));
        } else {
            painter->setPen(QColor("#1D2939"));
            painter->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                              painter->fontMetrics().elidedText(text, Qt::ElideRight, textBox.width()));
        }
        if (column == itemColumnName) {
            const QRect button = taxCodeButtonRect(cell);
            painter->setPen(QColor("#BFD3F5"));
            painter->setBrush(QColor("#EAF2FF"));
            painter->drawRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            if (model->catalogLoading()) {  // a small ring instead of the label while the catalog loads
                painter->setPen(QPen(QColor("#1565C0"), 2));
                painter->setBrush(Qt::NoBrush);
                // Qt measures arcs in sixteenths of a degree: 270 * 16 is 4320, three quarters of
                // a circle.
                painter->drawArc(QRect(button.center() - QPoint(7, 7), QSize(14, 14)), 0, 270 * 16);
            } else {
                painter->setPen(QColor("#1565C0"));
                painter->drawText(button.adjusted(6, 0, -6, 0), Qt::AlignCenter,
                                  painter->fontMetrics().elidedText(taxCodeButtonText(model->rowAt(index.row())),
                                                                    Qt::ElideRight, button.width() - 12));
            }
        }
    }
    painter->restore();
}

QWidget *InvoiceItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // createEditor is const, but the handlers connected below emit commitData, which needs a
    // non-const delegate.
    auto *self = const_cast<InvoiceItemDelegate *>(this);
    if (index.column() == itemColumnRate) {
        const auto *model = static_cast<const InvoiceItemTableModel *>(index.model());
        const QString rate = model->rowAt(index.row()).taxRateValue.trimmed();
        auto *combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("desktop-tax-rate-%1-%2").arg(index.row()).arg(rate));
        combo->setPlaceholderText(QStringLiteral("请选择"));
        for (const TaxRateOption &option : taxRateOptionsFor(rate))
            combo->addItem(option.label, option.value);
        // activated fires when the user picks an entry, not when setEditorData sets the current
        // index, so filling the combo commits nothing.
        connect(combo, &QComboBox::activated, self, [self, combo] { Q_EMIT self->commitData(combo); });
        return combo;
    }
    const auto field = itemColumnField(index.column());
    if (!field || index.column() == itemColumnTax)
        return nullptr;
    const auto kind = itemFieldNumberKind(field->edited);
    QLineEdit *editor = nullptr;
    // Number columns get a NumberField and the rest a plain line edit. Both are used as QLineEdit
    // from here on, which is why setEditorData, setModelData and the marking code need one branch
    // for them.
    if (kind) {
        auto *number = new ui::NumberField(*kind, parent);
        number->setLabel(QStringLiteral("第 %1 行").arg(index.row() + 1) + QString::fromUtf8(field->hint));
        editor = number;
    } else {
        editor = new QLineEdit(parent);
    }
    editor->setObjectName(QStringLiteral("desktop-invoice-item-editor"));
    compactFieldDecoration(editor, QString::fromUtf8(field->hint));
    if (!kind)
        ui::limitTextLength(editor, kFinanceLineTextMax, itemTableColumnTitle(index.column(), true));
    // The cell gives the height: no vertical padding inside it.
    editor->setStyleSheet(editor->styleSheet().replace(QStringLiteral("padding:10px 11px;"), QStringLiteral("padding:0 11px;")));
    // Every keystroke goes to the form at once.
    connect(editor, &QLineEdit::textEdited, self, [self, editor] { Q_EMIT self->commitData(editor); });
    const auto *model = static_cast<const InvoiceItemTableModel *>(index.model());
    markFieldError(editor, model->markedCell() == index);
    return editor;
}

void InvoiceItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Runs again for an open editor when its row's data changes. After typing 12 the row already
    // reads 12 and the field is left alone; a text that differs from the row's is overwritten.
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const auto *model = static_cast<const InvoiceItemTableModel *>(index.model());
        // The lookup uses the stored rate because the cell's own text is the formatted percentage.
        // A rate missing from the options gives -1, which shows the placeholder.
        combo->setCurrentIndex(combo->findData(model->rowAt(index.row()).taxRateValue.trimmed()));
        return;
    }
    // A field that already shows its line keeps its caret and selection.
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && line->text() != text)
        line->setText(text);
}

void InvoiceItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        if (combo->currentIndex() >= 0)  // left without a choice: the rate stays as it was
            model->setData(index, combo->currentData().toString());
    }
    else if (auto *line = qobject_cast<QLineEdit *>(editor))
        model->setData(index, line->text());
}

void InvoiceItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    editor->setGeometry(fieldRect(option.rect, index.column()));
}

bool InvoiceItemDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (!event)
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *items = static_cast<const InvoiceItemTableModel *>(model);
        // A release on the button is consumed even while the catalog loads, so that click neither
        // asks for a code nor falls through to the base class.
        if (index.column() == itemColumnName && taxCodeButtonRect(option.rect).contains(mouse->position().toPoint())) {
            if (!items->catalogLoading())
                Q_EMIT pickTaxCode(index.row());
            return true;
        }
        // The whole cell acts as the delete button, not just the icon.
        if (index.column() == itemColumnAction) {
            Q_EMIT removeRow(index.row());
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress && index.column() == itemColumnName &&
        taxCodeButtonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
        return true;  // a press on the button opens no editor
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Table ------------------------------------------------------------------------------------------

InvoiceItemTable::InvoiceItemTable(BlueInvoiceFormState *form, QWidget *parent)
    : QWidget(parent), m_form(form), m_model(new InvoiceItemTableModel(form, this)), m_scroll(new QScrollArea(this)),
      m_content(new QWidget), m_view(new QTableView(m_content))
{
    setObjectName(QStringLiteral("desktop-invoice-item-table"));
    // A QWidget subclass draws a style sheet's border and background only with this attribute; the
    // one-pixel layout margin below leaves room for that border.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#desktop-invoice-item-table{border:1px solid #DDE4ED;border-radius:10px;background:white;}"));
    m_content->setObjectName(QStringLiteral("desktop-invoice-item-table-content"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->addWidget(m_scroll);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll area takes ownership of the content widget, which was created without a parent.
    // Header, rows and footer sit inside it and so scroll sideways together.
    m_scroll->setWidget(m_content);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The model has to be set before applyGeometry runs, since the view has no columns to size
    // until then.
    m_view->setModel(m_model);
    auto *delegate = new InvoiceItemDelegate(m_view);
    m_view->setItemDelegate(delegate);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(kItemTableRowHeight);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setFixedHeight(kItemTableHeaderHeight);
    m_view->horizontalHeader()->setStyleSheet(QStringLiteral(
        "QHeaderView::section{background:#F8FAFC;color:#5F6C7B;font-size:12px;font-weight:600;border:none;"
        "border-right:1px solid #DDE4ED;border-bottom:1px solid #DDE4ED;}"));
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setShowGrid(false);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    // A single click is enough to open a cell's editor.
    m_view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_view->setWordWrap(false);
    column->addWidget(m_view);

    auto *footer = new QWidget(m_content);
    footer->setFixedHeight(kItemTableFooterHeight);
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(QStringLiteral("background:#F8FAFC;"));
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 0, 16, 0);
    footerRow->setSpacing(20);
    auto footerLabel = [footer](const char *key) {
        QLabel *label = ui::plainTextLabel(QString(), footer);
        label->setObjectName(QString::fromLatin1(key));
        label->setStyleSheet(QStringLiteral("font-size:13px;font-weight:600;color:#1D2939;"));
        return label;
    };
    footerRow->addWidget(ui::plainTextLabel(QStringLiteral("合计"), footer));
    m_totalExcludingTax = footerLabel("desktop-invoice-total-excluding-tax");
    m_totalTax = footerLabel("desktop-invoice-total-tax");
    m_capitals = footerLabel("desktop-invoice-total-capitals");
    m_totalWithTax = footerLabel("desktop-invoice-total-with-tax");
    footerRow->addWidget(m_totalExcludingTax);
    footerRow->addWidget(m_totalTax);
    footerRow->addStretch(1);
    footerRow->addWidget(m_capitals);
    footerRow->addWidget(m_totalWithTax);
    column->addWidget(footer);

    connect(delegate, &InvoiceItemDelegate::pickTaxCode, this, [this](int row) {
        if (m_form)
            m_form->pickTaxCodeForRow(row);
    });
    connect(delegate, &InvoiceItemDelegate::removeRow, this, [this](int row) {
        if (m_form)
            m_form->removeItemRow(row);
    });
    // These follow the model's signals, not the form's, so fitHeight reads a row count that is
    // already up to date.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &InvoiceItemTable::fitHeight);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &InvoiceItemTable::fitHeight);
    connect(m_model, &QAbstractItemModel::modelReset, this, &InvoiceItemTable::fitHeight);
    connect(form, &BlueInvoiceFormState::itemRowsChanged, this, &InvoiceItemTable::updateFooter);
    connect(form, &BlueInvoiceFormState::itemFieldMarked, this, &InvoiceItemTable::focusMarkedCell);
    connect(form, &BlueInvoiceFormState::itemRowsChanged, this, &InvoiceItemTable::clearEditorMarks);
    // No signal announces the rows the form already had, so widths, height and totals are set once
    // by hand.
    applyGeometry();
    fitHeight();
    updateFooter();
}

void InvoiceItemTable::focusMarkedCell()
{
    const auto cell = m_model->markedCell();
    if (!cell)
        return;
    m_view->setCurrentIndex(*cell);  // closes an editor open on another cell
    m_view->edit(*cell);
    // The view does not hand out the editor it opened, so it is found among the viewport's
    // children as the visible one that overlaps the cell.
    for (QWidget *editor : m_view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!editor->isVisible() || !editor->geometry().intersects(m_view->visualRect(*cell)))
            continue;
        // An editor that was already open on this cell was created before the mark existed and
        // missed the check in createEditor. A rate combo just takes the focus.
        if (qobject_cast<QLineEdit *>(editor))
            markFieldError(editor, true);
        editor->setFocus();
    }
    // visualRect is relative to the viewport, so the view's own x is added to get a position in
    // the scrolled content.
    m_scroll->ensureVisible(m_view->visualRect(*cell).center().x() + m_view->x(), m_view->y());
}

void InvoiceItemTable::clearEditorMarks()
{
    // Rows can change while a mark still stands; the red border stays until the form has dropped
    // it.
    if (m_model->markedCell())
        return;
    for (QLineEdit *editor : m_view->viewport()->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        markFieldError(editor, false);
}

void InvoiceItemTable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyGeometry();
}

void InvoiceItemTable::applyGeometry()
{
    const ItemTableGeometry geometry = itemTableGeometry(width());
    // Resizing often leaves the computed widths as they were, and then no column is touched. The
    // content width is compared as well, so the first call still applies it.
    if (geometry.columnWidths == m_geometry.columnWidths && m_content->width() == geometry.tableWidth)
        return;
    m_geometry = geometry;
    for (int column = 0; column < itemColumnCount; ++column)
        m_view->setColumnWidth(column, m_geometry.columnWidths[column]);
    m_content->setFixedWidth(m_geometry.tableWidth);
}

void InvoiceItemTable::fitHeight()
{
    // The view is made exactly as tall as its header and rows: 3 lines need the header height plus
    // 3 row heights. Its own scroll bars are off, so a height that lags behind would cut lines
    // off.
    const int viewHeight = kItemTableHeaderHeight + m_model->rowCount() * kItemTableRowHeight;
    m_view->setFixedHeight(viewHeight);
    m_content->setFixedHeight(viewHeight + kItemTableFooterHeight);
    // Room for the horizontal bar is reserved whether or not it shows, so the table's height does
    // not jump when the bar appears.
    const int bar = m_scroll->horizontalScrollBar()->sizeHint().height();
    m_scroll->setFixedHeight(m_content->height() + bar);
}

void InvoiceItemTable::updateFooter()
{
    if (!m_form)
        return;
    // When the form has no totals, the three amounts show a dash instead of a figure. The member
    // pointer picks which part of the totals each label prints.
    const auto totals = m_form->totals();
    auto money = [&](Quantity ItemTotals::*part) {
        return totals ? QStringLiteral("￥") + formatTwoDecimals((*totals).*part) : QStringLiteral("-");
    };
    m_totalExcludingTax->setText(QStringLiteral("不含税金额：") + money(&ItemTotals::amountExcludingTax));
    m_totalTax->setText(QStringLiteral("税额：") + money(&ItemTotals::taxAmount));
    m_capitals->setText(QStringLiteral("价税合计（大写）：") + m_form->totalInCapitals());
    m_totalWithTax->setText(QStringLiteral("价税合计（小写）：") + money(&ItemTotals::amountWithTax));
}

}  // namespace kestrin::finance
