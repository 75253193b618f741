/*
 * Turns the red lines into read-only cell texts, colours and headers. setRows is the one way in:
 * it compares new lines with the held ones and emits a reset, a data change or nothing, plus a
 * header change when the tax basis flips. With no lines the model still reports one row, and
 * cellText, alignment and colour each treat that row as a notice.
 */
#include "app/finance/red_invoice/views/red_item_table_model.h"

#include "app/finance/red_invoice/red_form_rules.h"
#include "app/ui/controls/plain_text.h"

#include <QColor>
#include <QFont>

namespace kestrin::finance {

namespace {

// The order must match kRedItemColumnWidths, which is indexed by the same column numbers.
enum RedItemColumn { redColPosition, redColGoods, redColVariant, redColUnit, redColQuantity, redColUnitPrice, redColAmount, redColRate, redColTax };

bool isRedAmountColumn(int column)
{
    return column == redColQuantity || column == redColUnitPrice || column == redColAmount || column == redColTax;
}

}  // namespace

void RedItemTableModel::setRows(const InvoiceItemRows &rows, bool pricesIncludeTax)
{
    // Compared before the member is overwritten, as the header signal is sent last.
    const bool basisChanged = pricesIncludeTax != m_pricesIncludeTax;
    m_pricesIncludeTax = pricesIncludeTax;
    // Another number of lines resets the model, which also makes the header lose its column
    // widths; the view sets them again on modelReset.
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    } else if (rows != m_rows) {
        // Equal sizes with different content mean at least one line, so the last row index below
        // is valid.
        m_rows = rows;
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kRedItemColumnCount - 1));
    }
    // One range covers both basis-dependent titles because the two columns are neighbours.
    if (basisChanged)
        Q_EMIT headerDataChanged(Qt::Horizontal, redColUnitPrice, redColAmount);
}

int RedItemTableModel::rowCount(const QModelIndex &parent) const
{
    // No lines give 1 row, three lines give 3.
    return parent.isValid() ? 0 : std::max<int>(1, int(m_rows.size()));
}

int RedItemTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kRedItemColumnCount; }

QString RedItemTableModel::cellText(int row, int column) const
{
    // This check must come before m_rows[row], since row 0 exists for the view even when the list
    // is empty.
    if (m_rows.isEmpty())
        return column == redColGoods ? QStringLiteral("暂无明细") : QStringLiteral("-");
    const InvoiceItemRow &line = m_rows[row];
    switch (column) {
    case redColPosition: return QString::number(row + 1);
    case redColGoods: return redItemText(line.goodsName);
    case redColVariant: return redItemText(line.variant);
    case redColUnit: return redItemText(line.unit);
    case redColQuantity: return redItemAmountText(line.quantity);
    case redColUnitPrice: return redItemAmountText(line.unitPrice);
    case redColAmount: return redItemAmountText(line.invoiceAmount);
    case redColRate: return redItemRateText(line.taxRateValue);
    default: return redItemAmountText(line.taxAmount);
    }
}

QVariant RedItemTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cellText(index.row(), index.column());
    case Qt::ToolTipRole:
        return ui::plainToolTip(cellText(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        // The notice row is centred in every column; otherwise only the position is.
        return int(m_rows.isEmpty() || index.column() == redColPosition ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return !m_rows.isEmpty() && isRedAmountColumn(index.column()) ? QColor(229, 57, 53) : QColor(71, 84, 103);
    default:
        return {};
    }
}

QVariant RedItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(section == redColPosition ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    // The position column has an empty visible title, so its name is given to assistive tools
    // only.
    if (role == Qt::AccessibleTextRole && section == redColPosition)
        return QStringLiteral("序号");
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case redColPosition: return QString();
    case redColGoods: return QStringLiteral("项目名称");
    case redColVariant: return QStringLiteral("规格型号");
    case redColUnit: return QStringLiteral("单位");
    case redColQuantity: return QStringLiteral("数量");
    case redColUnitPrice: return redUnitPriceColumnTitle(m_pricesIncludeTax);
    case redColAmount: return redAmountColumnTitle(m_pricesIncludeTax);
    case redColRate: return QStringLiteral("税率/征收率");
    default: return QStringLiteral("税额");
    }
}

}  // namespace kestrin::finance
