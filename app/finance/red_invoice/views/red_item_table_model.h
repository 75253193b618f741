// The red lines as the wide form's read-only table shows them: nine columns (position, name,
// variant, unit, quantity, unit price, amount, rate, tax), amounts negative and in red; one
// row "暂无明细" when there are no lines.
#pragma once

#include "app/finance/invoice/invoice_item_rows.h"

#include <QAbstractTableModel>

namespace kestrin::finance {

inline constexpr int kRedItemColumnCount = 9;
// Fixed column widths, left to right.
inline constexpr int kRedItemColumnWidths[kRedItemColumnCount] = {44, 150, 100, 70, 90, 120, 130, 95, 95};

class RedItemTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Changes rows in place when their number stays; the headers follow the tax basis.
    void setRows(const InvoiceItemRows &rows, bool pricesIncludeTax);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString cellText(int row, int column) const;

    InvoiceItemRows m_rows;
    bool m_pricesIncludeTax = true;
};

}  // namespace kestrin::finance
