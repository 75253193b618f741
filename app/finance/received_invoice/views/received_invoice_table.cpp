/*
 * Draws received invoices as a fixed-height table that scrolls sideways. The constructor builds a
 * header and one row per invoice from a shared list of columns, wires the tick boxes and view
 * buttons to the caller's callbacks, and records the cells of each line. applyWidths() then gives
 * the cells of a column the same whole-pixel width, and runs again on each resize. The deduction
 * flag is stored because the columns and their widths must be asked for with the same value.
 */
#include "app/finance/received_invoice/views/received_invoice_table.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/received_invoice/received_invoice_rules.h"
#include "app/finance/received_invoice/views/received_invoice_table_layout.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/theme/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace kestrin::finance {

namespace {

// Rows and header are fixed to these heights, and applyWidths() computes the total from the same
// constants; the two uses have to agree or rows would be cut off.
constexpr int kReceivedRowHeight = 48;
constexpr int kReceivedHeaderHeight = 42;

// A cell of the column's width with, unless it is the last column, a thin divider on its right.
QFrame *receivedTableCell(QWidget *child, Qt::Alignment alignment, bool divider, QWidget *parent)
{
    auto *cell = new QFrame(parent);
    cell->setObjectName(QStringLiteral("received-cell"));
    cell->setStyleSheet(divider ? QStringLiteral("#received-cell{border:none;border-right:1px solid #E8EDF4;}")
                                : QStringLiteral("#received-cell{border:none;}"));
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(8, 0, 8, 0);
    // Text fills its cell and aligns itself; badges, boxes and buttons sit where the column puts them.
    if (qobject_cast<ui::ElidedLabel *>(child))
        layout->addWidget(child, 1);
    else
        layout->addWidget(child, 1, alignment);
    return cell;
}

QWidget *receivedTextCell(const QString &value, Qt::Alignment alignment, QWidget *parent)
{
    // Trimming serves the blank test alone: a value of spaces shows as "-", while other text is
    // displayed with its spaces as given.
    const QString shown = value.trimmed().isEmpty() ? QStringLiteral("-") : value;
    auto *label = new ui::ElidedLabel(shown, parent);
    // Invoice text may contain characters that look like markup; plain format displays them
    // literally.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // The tooltip carries the whole text, which the label may have shortened.
    label->setToolTip(ui::plainToolTip(shown));
    label->setStyleSheet(QStringLiteral("color:#243042;font-size:13px;"));
    return label;
}

QWidget *receivedBadgeCell(const ReceivedStatusLook &look, QWidget *parent)
{
    return InvoiceStatusPill(look.label, look.color, parent);
}

// The two amount titles are right-aligned to stand above their right-aligned figures.
Qt::Alignment receivedHeaderAlignment(ReceivedColumn column)
{
    return column == ReceivedColumn::amountWithTax || column == ReceivedColumn::validTax ? Qt::AlignRight | Qt::AlignVCenter
                                                                                         : Qt::AlignCenter;
}

}  // namespace

ReceivedInvoiceTable::ReceivedInvoiceTable(const QList<ReceivedInvoice> &records, bool showDeduction,
                                           const QSet<QString> &selectedIds, SelectableCheck selectable,
                                           ToggleAction onToggle, ViewAction onView, HeldTextOf heldText,
                                           QWidget *parent)
    : QFrame(parent), m_showDeduction(showDeduction)
{
    setObjectName(QStringLiteral("desktop-received-invoice-table"));
    setStyleSheet(QStringLiteral("#desktop-received-invoice-table{background:white;border:1px solid #DDE4ED;border-radius:12px;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content keeps the exact size set in applyWidths(); a resizable area would stretch it to
    // the viewport and upset the column widths.
    m_scroll->setWidgetResizable(false);
    // The scroll area is made tall enough for all rows, so it needs no vertical bar. The
    // horizontal bar is shown permanently, which lets applyWidths() reserve a constant height for
    // it.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->horizontalScrollBar()->setObjectName(QStringLiteral("desktop-received-invoice-horizontal-scrollbar"));
    outer->addWidget(m_scroll);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("received-invoice-table-content"));
    m_content->setStyleSheet(QStringLiteral("#received-invoice-table-content{background:white;}"));
    auto *rows = new QVBoxLayout(m_content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // This list sets the column order for the header and for the rows, and position i in a line of
    // m_cells refers to entry i here.
    const QList<ReceivedColumnLayout> columns = receivedInvoiceColumns(showDeduction);

    auto *header = new QWidget(m_content);
    header->setFixedHeight(kReceivedHeaderHeight);
    header->setStyleSheet(QStringLiteral("background:#F6F8FB;"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    QList<QWidget *> headerCells;
    for (const ReceivedColumnLayout &entry : columns) {
        QLabel *title = ui::plainTextLabel(entry.title, header);
        title->setStyleSheet(QStringLiteral("font-weight:600;color:#243042;font-size:13px;background:transparent;"));
        // The action column goes without a divider because it is treated as the last one; a column
        // placed after it would need this test changed, here and in the rows.
        QFrame *cell = receivedTableCell(title, receivedHeaderAlignment(entry.column), entry.column != ReceivedColumn::action, header);
        headerRow->addWidget(cell);
        headerCells.append(cell);
    }
    rows->addWidget(header);
    // The header must be the first entry: columnWidths() reads the first line, and applyWidths()
    // subtracts one line when it counts the rows.
    m_cells.append(headerCells);

    for (const ReceivedInvoice &invoice : records) {
        auto *row = new QFrame(m_content);
        row->setObjectName(QStringLiteral("desktop-received-invoice-row-") + invoice.id);
        row->setFixedHeight(kReceivedRowHeight);
        // The cells inside are QFrames too, so the selector names this row's id to keep the top
        // border off them.
        row->setStyleSheet(QStringLiteral("QFrame#%1{border:none;border-top:1px solid #EEF2F6;}").arg(row->objectName()));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        QList<QWidget *> cells;
        for (const ReceivedColumnLayout &entry : columns) {
            // Each case has to set the child, since it is handed to receivedTableCell() after the
            // switch. A new ReceivedColumn value therefore needs a case of its own here.
            QWidget *child = nullptr;
            Qt::Alignment alignment = Qt::AlignCenter;
            switch (entry.column) {
            case ReceivedColumn::select: {
                auto *box = new QCheckBox(row);
                box->setObjectName(QStringLiteral("desktop-received-invoice-select-") + invoice.id);
                box->setChecked(selectedIds.contains(invoice.id));
                // Without a selectable callback the boxes are disabled.
                box->setEnabled(selectable && selectable(invoice));
                // The connection is made after setChecked(), so restoring the selection does not
                // call onToggle. The invoice is captured by value, because the handler may run
                // after the caller's list is gone.
                connect(box, &QCheckBox::toggled, this, [onToggle, invoice](bool ticked) {
                    if (onToggle)
                        onToggle(invoice, ticked);
                });
                child = box;
                break;
            }
            case ReceivedColumn::invoiceDate:
                child = receivedTextCell(formatInvoiceDate(invoice.invoiceDate), Qt::AlignCenter, row);
                break;
            case ReceivedColumn::seller:
                alignment = Qt::AlignLeft | Qt::AlignVCenter;
                child = receivedTextCell(invoice.sellerName, alignment, row);
                break;
            case ReceivedColumn::sellerTaxpayerNum:
                child = receivedTextCell(invoice.sellerTaxpayerNum, Qt::AlignCenter, row);
                break;
            case ReceivedColumn::kind:
                child = receivedTextCell(receivedInvoiceKindLabel(invoice), Qt::AlignCenter, row);
                break;
            case ReceivedColumn::amountWithTax:
                alignment = Qt::AlignRight | Qt::AlignVCenter;
                child = receivedTextCell(ui::formatAmount(invoice.amountWithTax), alignment, row);
                break;
            case ReceivedColumn::number:
                child = receivedTextCell(receivedInvoiceNumberText(invoice), Qt::AlignCenter, row);
                break;
            case ReceivedColumn::voidStatus:
                child = receivedBadgeCell(voidStatusLook(invoice.invalidFlag), row);
                break;
            case ReceivedColumn::redStatus:
                child = receivedBadgeCell(redStatusLook(invoice.redFlag), row);
                break;
            case ReceivedColumn::deductionStatus: {
                // A held text, when there is one, takes the place of the normal deduction status.
                // Without the callback the text is empty and the status is shown.
                const QString held = heldText ? heldText(invoice) : QString();
                child = held.isEmpty() ? receivedBadgeCell(deductionStatusLook(invoice.deductionStatus), row)
                                       : InvoiceStatusPill(held, QColor("#D47A10"), row);
                // The name is set after the choice, so the pill can be found under the same key in
                // both cases.
                child->setObjectName(QStringLiteral("desktop-received-invoice-deduction-status-") + invoice.id);
                break;
            }
            case ReceivedColumn::validTax:
                alignment = Qt::AlignRight | Qt::AlignVCenter;
                child = receivedTextCell(ui::formatAmount(invoice.validTaxAmount), alignment, row);
                break;
            case ReceivedColumn::action: {
                auto *view = new QPushButton(QStringLiteral("查看"), row);
                view->setObjectName(QStringLiteral("desktop-received-invoice-view-") + invoice.id);
                ui::setButtonKind(view, ui::ButtonKind::outlined);
                connect(view, &QPushButton::clicked, this, [onView, invoice] {
                    if (onView)
                        onView(invoice);
                });
                child = view;
                break;
            }
            }
            QFrame *cell = receivedTableCell(child, alignment, entry.column != ReceivedColumn::action, row);
            line->addWidget(cell);
            cells.append(cell);
        }
        rows->addWidget(row);
        m_cells.append(cells);
    }
    // setWidget() takes ownership of the content, which was created without a parent.
    m_scroll->setWidget(m_content);
    // The table may not have its final width yet; this call gives the cells a consistent first
    // size, and resizeEvent() corrects it later.
    applyWidths();
}

QList<int> ReceivedInvoiceTable::columnWidths() const
{
    QList<int> widths;
    // Reading the header is enough because all lines receive the same widths, and the constructor
    // adds a header even when there are no records.
    for (QWidget *cell : m_cells.first())
        widths.append(cell->width());
    return widths;
}

// This equals the sum of the pixel widths of the columns, and can be larger than the visible area.
int ReceivedInvoiceTable::contentWidth() const { return m_content->width(); }

void ReceivedInvoiceTable::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    applyWidths();
}

void ReceivedInvoiceTable::applyWidths()
{
    const QList<double> widths = receivedInvoiceColumnWidths(double(width()), m_showDeduction);
    // Each column edge is rounded from the exact running sum, so the rounding never adds up.
    QList<int> pixels;
    // With three columns of 10.4 the edges 10.4, 20.8 and 31.2 round to 10, 21 and 31, giving
    // widths of 10, 11 and 10. Rounding each width by itself would give 30 in total and lose a
    // pixel.
    double edge = 0;
    int placed = 0;
    for (const double w : widths) {
        edge += w;
        const int next = int(std::lround(edge));
        pixels.append(next - placed);
        placed = next;
    }
    // The second bound stops the loop at the shorter list, so a cell without a computed width
    // keeps the one it has.
    for (const QList<QWidget *> &row : m_cells)
        for (qsizetype i = 0; i < row.size() && i < pixels.size(); ++i)
            row[i]->setFixedWidth(pixels[i]);
    // Three records give 42 + 48 * 3 = 186, and none leaves 42 for the header alone. The height
    // depends on the row count and not on the width, so setting it from a resize does not start a
    // chain of further changes.
    const int height = kReceivedHeaderHeight + kReceivedRowHeight * int(m_cells.size() - 1);
    m_content->setFixedSize(placed, height);
    // The bar's height is added so that it sits below the last row instead of covering it.
    m_scroll->setFixedHeight(height + m_scroll->horizontalScrollBar()->sizeHint().height());
}

}  // namespace kestrin::finance
