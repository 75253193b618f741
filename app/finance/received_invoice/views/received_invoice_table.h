// One page of received invoices as a fixed-column table whose columns stretch with the width
// between the compact and the full layout and scroll sideways below the compact one; for a
// general taxpayer with the selection and deduction columns. It owns no data: the page passes the
// rows in and gets the ticks and "查看" back.
#pragma once

#include "app/finance/received_invoice/received_invoice_records.h"

#include <QFrame>
#include <QSet>

#include <functional>

class QScrollArea;
class QWidget;

namespace kestrin::finance {

class ReceivedInvoiceTable : public QFrame
{
    Q_OBJECT
public:
    using ToggleAction = std::function<void(const ReceivedInvoice &, bool)>;
    using ViewAction = std::function<void(const ReceivedInvoice &)>;
    using SelectableCheck = std::function<bool(const ReceivedInvoice &)>;
    using HeldTextOf = std::function<QString(const ReceivedInvoice &)>;

    // A row's box can be ticked when selectable says so; a row held by a selection in flight or of
    // unknown outcome shows heldText in place of its deduction status.
    ReceivedInvoiceTable(const QList<ReceivedInvoice> &records, bool showDeduction, const QSet<QString> &selectedIds,
                         SelectableCheck selectable, ToggleAction onToggle, ViewAction onView, HeldTextOf heldText = {},
                         QWidget *parent = nullptr);

    // The widths the cells have now, in column order.
    QList<int> columnWidths() const;
    int contentWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidths();

    bool m_showDeduction;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QList<QList<QWidget *>> m_cells;  // per row (header first), per column
};

}  // namespace kestrin::finance
