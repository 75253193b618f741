/*
 * Draws one page of results as a column of fixed-height lines, a header and then one line per row,
 * each holding eight cell boxes. The constructor builds every line through one local helper, which
 * also records the boxes in m_cells. After that only the widths change: a resize recomputes them
 * once and sets them on every line, which is what keeps the columns aligned without a grid. The
 * rows cannot be replaced, so showing other results takes a new table.
 */
#include "app/finance/invoice/results/issued_results_table.h"

#include "app/finance/invoice/results/issued_results_rules.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/invoice/views/issued_result_status.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

constexpr int kColumns = 8;

// Takes over the child by reparenting it to the new box. The box, not the child, later receives
// the column width, so the padding of 8 on each side lies inside that width. The divider is the
// box's right border, left out for the last column.
QWidget *cellBox(QWidget *child, Qt::Alignment alignment, bool divider, QWidget *parent)
{
    auto *cell = new QFrame(parent);
    cell->setStyleSheet(divider ? QStringLiteral("QFrame{border-right:1px solid #EDF1F6;}") : QString());
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(8, 0, 8, 0);
    child->setParent(cell);
    layout->addWidget(child, 1, alignment | Qt::AlignVCenter);
    return cell;
}

QLabel *textCell(const QString &text, Qt::Alignment alignment)
{
    // Blank or whitespace-only text becomes a dash, while other text is shown untrimmed. The
    // tooltip repeats the shown text for columns too narrow for it.
    const QString shown = text.trimmed().isEmpty() ? QStringLiteral("-") : text;
    QLabel *label = ui::plainTextLabel(shown);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setToolTip(ui::plainToolTip(shown));
    label->setStyleSheet(QStringLiteral("font-size:12px;color:#243042;border:none;"));
    label->setMinimumWidth(0);
    // Ignored takes the text's length out of the width calculation, so a long buyer name cannot
    // push its cell wider than the column.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QString invoiceNumberOf(const IssuedInvoiceResult &result)
{
    // The electronic number comes first, then the plain invoice number, with a dash as the
    // fallback.
    return backend::firstFilledText({result.electronicInvoiceNo, result.invoiceNo}, QStringLiteral("-"));
}

}  // namespace

IssuedResultsTable::IssuedResultsTable(const QList<IssuedInvoiceResult> &rows, std::function<void(const IssuedInvoiceResult &)> onOpen,
                                       QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("desktop-invoice-result-table"));
    setStyleSheet(QStringLiteral("#desktop-invoice-result-table{border:1px solid #DDE4ED;border-radius:8px;background:white;}"));
    auto *outer = new QVBoxLayout(this);
    // This margin leaves room for the frame's one-pixel border; resultTableColumnWidths subtracts
    // the same 2 pixels, so change both together.
    outer->setContentsMargins(1, 1, 1, 1);
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("desktop-invoice-result-table-content"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    outer->addWidget(content);

    const auto addLine = [&](const QString &key, int height, const QString &background, QList<QWidget *> cells) {
        auto *line = new QFrame(content);
        line->setObjectName(key);
        line->setFixedHeight(height);
        // The object name doubles as the style selector, which keeps the background and top border
        // on the line itself and off its child frames. The header is recognised by the end of its
        // key and gets no top border.
        line->setStyleSheet(QStringLiteral("#%1{background:%2;border-top:%3;}")
                                .arg(key, background, key.endsWith(QLatin1String("header")) ? QStringLiteral("none")
                                                                                              : QStringLiteral("1px solid #DDE4ED")));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (QWidget *cell : cells) {
            cell->setParent(line);
            row->addWidget(cell);
        }
        // Takes up the pixels left over by truncated widths, so the cells stay packed to the left
        // and line up from one row to the next.
        row->addStretch(1);
        column->addWidget(line);
        // Lines must be recorded here to take part in resizing; the header is added first, and
        // columnWidths relies on that.
        m_cells.append(cells);
    };

    const char *headers[kColumns] = {"开票日期", "购买方", "购买方税号", "价税合计", "发票号码", "红冲状态", "状态", "操作"};
    QList<QWidget *> headerCells;
    for (int i = 0; i < kColumns; ++i) {
        QLabel *label = ui::plainTextLabel(QString::fromUtf8(headers[i]));
        label->setStyleSheet(QStringLiteral("font-size:12px;font-weight:600;color:#475467;border:none;"));
        // Column 3 is the amount, right-aligned like the figures below it.
        const Qt::Alignment alignment = i == 3 ? Qt::AlignRight : Qt::AlignHCenter;
        headerCells.append(cellBox(label, alignment, i < kColumns - 1, nullptr));
    }
    addLine(QStringLiteral("desktop-invoice-result-header"), 42, QStringLiteral("#F7F9FC"), headerCells);

    for (qsizetype index = 0; index < rows.size(); ++index) {
        const IssuedInvoiceResult &result = rows[index];
        QList<QWidget *> cells;
        // The cells must be appended in the order of the header texts, since widths are assigned
        // by position. They have no parent until addLine gives them one.
        cells.append(cellBox(textCell(resultDisplayDate(result), Qt::AlignHCenter), Qt::AlignHCenter, true, nullptr));
        cells.append(cellBox(textCell(result.buyerName, Qt::AlignLeft), Qt::AlignLeft, true, nullptr));
        cells.append(cellBox(textCell(result.buyerTaxpayerNum, Qt::AlignHCenter), Qt::AlignHCenter, true, nullptr));
        cells.append(cellBox(textCell(ui::formatAmount(result.totalAmount), Qt::AlignRight), Qt::AlignRight, true, nullptr));
        cells.append(cellBox(textCell(invoiceNumberOf(result), Qt::AlignHCenter), Qt::AlignHCenter, true, nullptr));
        cells.append(cellBox(InvoiceStatusPill(redFlushStatusLabel(result), redFlushStatusColor(result)), Qt::AlignHCenter, true, nullptr));
        cells.append(cellBox(InvoiceStatusPill(resultStatusLabel(result), resultStatusColor(result)), Qt::AlignHCenter, true, nullptr));
        auto *open = new QPushButton(isResultFailed(result) ? QStringLiteral("查看原因") : QStringLiteral("查看"));
        open->setObjectName(QStringLiteral("desktop-invoice-result-open-") + result.invoiceReqSerialNo);
        open->setMinimumHeight(32);
        ui::setButtonKind(open, ui::ButtonKind::outlined);
        // The result is captured by value because rows is only borrowed from the caller and the
        // click comes later. An empty onOpen makes the button do nothing.
        connect(open, &QPushButton::clicked, this, [onOpen, result] {
            if (onOpen)
                onOpen(result);
        });
        cells.append(cellBox(open, Qt::AlignHCenter, false, nullptr));
        // The index starts at 0, so the second, fourth and further even-numbered rows are tinted.
        const QString background = index % 2 == 1 ? QStringLiteral("rgba(247,249,252,115)") : QStringLiteral("white");
        addLine(QStringLiteral("desktop-invoice-result-row-") + result.invoiceReqSerialNo, 58, background, cells);
    }
    // Gives the cells fixed widths at once, before any resize event arrives.
    applyWidths(width());
}

QList<int> IssuedResultsTable::columnWidths() const
{
    // The header line can stand for the whole table because applyWidths gives every line the same
    // widths.
    QList<int> widths;
    if (!m_cells.isEmpty())
        for (QWidget *cell : m_cells.first())
            widths.append(cell->width());
    return widths;
}

void IssuedResultsTable::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    applyWidths(event->size().width());
}

void IssuedResultsTable::applyWidths(int width)
{
    const QList<int> widths = resultTableColumnWidths(width);
    // The widths list has exactly kColumns entries, so the loop bound also protects the access to
    // it.
    for (const QList<QWidget *> &line : m_cells)
        for (int i = 0; i < kColumns && i < line.size(); ++i)
            line[i]->setFixedWidth(widths[i]);
}

}  // namespace kestrin::finance
