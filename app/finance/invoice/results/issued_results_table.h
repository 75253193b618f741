// The table of one page of issued results: date, buyer, buyer tax number, amount, invoice number,
// red-flush state, status and the row action ("查看原因" for a failed result, else "查看").
#pragma once

#include "app/finance/invoice/invoice_records.h"

#include <QFrame>

#include <functional>

class QGridLayout;

namespace kestrin::finance {

// View key "desktop-invoice-result-table", its content "desktop-invoice-result-table-content";
// rows "desktop-invoice-result-row-" + serial, their buttons "desktop-invoice-result-open-" + serial.
class IssuedResultsTable : public QFrame
{
    Q_OBJECT
public:
    IssuedResultsTable(const QList<IssuedInvoiceResult> &rows, std::function<void(const IssuedInvoiceResult &)> onOpen,
                       QWidget *parent = nullptr);
    // The widths the columns have now (for the width the table was last given).
    QList<int> columnWidths() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidths(int width);
    QList<QList<QWidget *>> m_cells;  // per line (header first), one box per column
};

}  // namespace kestrin::finance
