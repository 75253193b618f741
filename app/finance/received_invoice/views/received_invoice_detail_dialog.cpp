/*
 * Presents one received invoice, with its details, file buttons and item lines, in a scrolling
 * dialog. The content widget keeps its own copy of the invoice and builds the view from it once;
 * after that only the file buttons change. A click on one runs the download function handed in by
 * the caller, and the format being downloaded is the single state that locks the buttons and marks
 * one busy. The item lines go through a read-only table model whose headings, cell values,
 * alignment and column widths all depend on the same column order.
 */
#include "app/finance/received_invoice/views/received_invoice_detail_dialog.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/received_invoice/received_invoice_rules.h"
#include "app/finance/received_invoice/views/received_invoice_dialog_parts.h"
#include "app/ui/controls/centered_dialog.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/controls/wrapping_row_layout.h"
#include "app/ui/format/amount_format.h"
#include "app/ui/icons/material_icons.h"
#include "app/ui/theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

namespace kestrin::finance {

namespace {

// Sets the column order and, through columnCount(), the number of columns. A new or moved column
// also needs changes in isNumericItemColumn(), in the switch in data() and in the widths array of
// the detail content.
const QStringList &receivedItemHeadings()
{
    static const QStringList headings{QStringLiteral("序号"), QStringLiteral("货物名称"), QStringLiteral("税收分类编码"),
                                      QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("项目金额"),
                                      QStringLiteral("税率"), QStringLiteral("税额")};
    return headings;
}

// Quantity, unit price, item amount and tax amount are right-aligned in cells and headings alike.
// The tax rate, column 6, stays on the left with the text columns.
bool isNumericItemColumn(int column) { return column == 3 || column == 4 || column == 5 || column == 7; }

// Text of spaces alone counts as blank, but other text is returned untrimmed.
QString dashIfBlank(const QString &text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text; }

// A long value wraps, so the caption is aligned to the top to stay beside its first line. The
// value can be selected with the mouse for copying, and blank values become a dash here, which
// lets the field list pass them on as they are.
QWidget *receivedDetailTile(const QString &caption, const QString &value, QWidget *parent)
{
    auto *tile = new QWidget(parent);
    tile->setObjectName(QStringLiteral("received-invoice-detail-") + caption);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 4, 0, 4);
    auto *captionLabel = new QLabel(caption, tile);
    captionLabel->setFixedWidth(96);
    captionLabel->setStyleSheet(QStringLiteral("color:#8B98A9;font-size:13px;"));
    captionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(captionLabel);
    QLabel *valueLabel = ui::plainTextLabel(dashIfBlank(value), tile);
    valueLabel->setObjectName(QStringLiteral("received-invoice-detail-value-") + caption);
    valueLabel->setWordWrap(true);
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    valueLabel->setStyleSheet(QStringLiteral("color:#243042;font-size:13px;"));
    row->addWidget(valueLabel, 1);
    return tile;
}

}  // namespace

ReceivedInvoiceItemModel::ReceivedInvoiceItemModel(QList<ReceivedInvoiceItem> items, QObject *parent)
    : QAbstractTableModel(parent), m_items(std::move(items))
{
}

// A valid parent means a cell, and cells of a flat table have no children, hence 0 here and in
// columnCount().
int ReceivedInvoiceItemModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

int ReceivedInvoiceItemModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(receivedItemHeadings().size());
}

// Alignment is answered first, as it depends on the column alone. The tooltip is built from the
// display text by a second call, so a cell too narrow for its text can still be read in full; the
// accessible text is the same as the display text.
QVariant ReceivedInvoiceItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(isNumericItemColumn(index.column()) ? Qt::AlignRight | Qt::AlignVCenter
                                                                        : Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole)
        return ui::plainToolTip(data(index, Qt::DisplayRole).toString());
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    const ReceivedInvoiceItem &item = m_items[index.row()];
    switch (index.column()) {
    // A line without its own number shows its position counted from 1: row index 0 gives "1".
    case 0: return item.itemNo.isEmpty() ? QString::number(index.row() + 1) : item.itemNo;
    case 1: return item.goodsName;
    case 2: return item.taxClassificationCode;
    case 3: return item.quantity;
    case 4: return item.unitPrice;
    case 5: return item.itemAmount;
    case 6: return item.taxRate;
    case 7: return item.taxRateAmount;
    default: return {};
    }
}

// Aligns each heading like the cells beneath it. Vertical headers get no data; the detail content
// hides them.
QVariant ReceivedInvoiceItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= receivedItemHeadings().size())
        return {};
    if (role == Qt::DisplayRole)
        return receivedItemHeadings()[section];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(isNumericItemColumn(section) ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

// The order is the reading order of the grid, two to a row, and the remark must stay last because
// the detail content gives the last field a full row. Code and number share one field and are
// dashed separately, so a blank code with number 123 reads "- / 123".
QList<std::pair<QString, QString>> receivedInvoiceDetailFields(const ReceivedInvoice &invoice)
{
    return {
        {QStringLiteral("销售方"), invoice.sellerName},
        {QStringLiteral("销售方税号"), invoice.sellerTaxpayerNum},
        {QStringLiteral("购买方"), invoice.buyerName},
        {QStringLiteral("购买方税号"), invoice.buyerTaxpayerNum},
        {QStringLiteral("开票日期"), formatInvoiceDate(invoice.invoiceDate)},
        {QStringLiteral("票种"), receivedInvoiceKindLabel(invoice)},
        {QStringLiteral("数电票号"), invoice.electronicInvoiceNo},
        {QStringLiteral("发票代码/号码"), dashIfBlank(invoice.invoiceCode) + QStringLiteral(" / ") + dashIfBlank(invoice.invoiceNo)},
        {QStringLiteral("不含税金额"), ui::formatAmount(invoice.noTaxAmount)},
        {QStringLiteral("税额"), ui::formatAmount(invoice.taxAmount)},
        {QStringLiteral("价税合计"), ui::formatAmount(invoice.amountWithTax)},
        {QStringLiteral("开票人"), invoice.drawerName},
        {QStringLiteral("抵扣状态"), deductionStatusLabel(invoice.deductionStatus)},
        {QStringLiteral("有效抵扣税额"), ui::formatAmount(invoice.validTaxAmount)},
        {QStringLiteral("税款所属期"), invoice.deductionTaxPeriod},
        {QStringLiteral("勾选时间"), invoice.selectionTime},
        {QStringLiteral("备注"), invoice.remark},
    };
}

// Reads from m_invoice throughout, since the parameter has been moved into it. The final
// refreshButtons() needs the file buttons to be in m_fileButtons and sets their first enabled and
// busy state.
ReceivedInvoiceDetailContent::ReceivedInvoiceDetailContent(ReceivedInvoice invoice, ReceivedInvoiceDownload download,
                                                           std::function<void()> close, QWidget *parent)
    : QWidget(parent), m_invoice(std::move(invoice)), m_download(std::move(download))
{
    setObjectName(QStringLiteral("desktop-received-invoice-detail"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 12);
    outer->addWidget(receivedDialogHeader(QStringLiteral("取得发票详情"), nullptr, QStringLiteral("received-invoice-detail-close"),
                                          std::move(close), this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget() further down hands it to the scroll area, which
    // then owns it.
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("received-invoice-detail-body"));
    // The rule is tied to the object name so that the white background does not spread to the
    // child widgets.
    body->setStyleSheet(QStringLiteral("#received-invoice-detail-body{background:white;}"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(12);

    auto *summary = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    QLabel *seller = ui::plainTextLabel(m_invoice.sellerName, body);
    seller->setStyleSheet(QStringLiteral("font-weight:700;font-size:15px;color:#1D2939;"));
    names->addWidget(seller);
    QLabel *number = ui::plainTextLabel(receivedInvoiceNumberText(m_invoice), body);
    number->setObjectName(QStringLiteral("received-invoice-detail-number"));
    number->setStyleSheet(QStringLiteral("color:#5F6C7B;font-size:13px;"));
    names->addWidget(number);
    summary->addLayout(names, 1);
    const ReceivedStatusLook red = redStatusLook(m_invoice.redFlag);
    summary->addWidget(InvoiceStatusPill(red.label, red.color, body), 0, Qt::AlignTop);
    column->addLayout(summary);

    column->addWidget(receivedSectionHeading(QStringLiteral("发票信息"), body));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    const QList<std::pair<QString, QString>> fields = receivedInvoiceDetailFields(m_invoice);
    for (int i = 0; i < fields.size(); ++i) {
        QWidget *tile = receivedDetailTile(fields[i].first, fields[i].second, body);
        // The last tile needs a row of its own. With 17 fields its index is 16, giving row 8 below
        // the eight full rows 0 to 7. The added remainder serves an even count: with 18 fields
        // index 17 gives 8 + 1 = 9, clear of the tile at row 8, column 0.
        if (i == fields.size() - 1)
            grid->addWidget(tile, i / 2 + (i % 2), 0, 1, 2);  // 备注 takes the whole width
        else
            grid->addWidget(tile, i / 2, i % 2);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    column->addWidget(receivedSectionHeading(QStringLiteral("发票文件"), body));
    auto *files = new QWidget(body);
    auto *wrap = new ui::WrappingRowLayout(8, files);
    for (const QString &format : {QStringLiteral("PDF"), QStringLiteral("OFD"), QStringLiteral("XML")}) {
        auto *button = new QPushButton(QStringLiteral("查看 / 下载 ") + format, files);
        // The name must end in the format after the last hyphen, because refreshButtons() reads
        // the format back from it.
        button->setObjectName(QStringLiteral("received-invoice-download-") + format);
        ui::setButtonKind(button, ui::ButtonKind::outlined);
        connect(button, &QPushButton::clicked, this, [this, format] { requestReceivedInvoiceFile(format); });
        wrap->addWidget(button);
        m_fileButtons.append(button);
    }
    column->addWidget(files);

    column->addWidget(receivedSectionHeading(QStringLiteral("商品明细"), body));
    if (m_invoice.items.isEmpty()) {
        QWidget *none = receivedNotePanel(QStringLiteral("当前发票没有商品明细"), QStringLiteral("#8B98A9"), QStringLiteral("#F6F8FB"), body);
        none->setObjectName(QStringLiteral("received-invoice-detail-no-items"));
        column->addWidget(none);
    } else {
        auto *table = new QTableView(body);
        table->setObjectName(QStringLiteral("received-invoice-detail-items"));
        // A Qt view does not take ownership of its model, so the table is made its parent and
        // deletes it.
        table->setModel(new ReceivedInvoiceItemModel(m_invoice.items, table));
        table->verticalHeader()->hide();
        table->setWordWrap(true);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setMinimumHeight(220);
        // One width for each heading, in the same order; the loop's 8 must match both.
        const int widths[] = {56, 220, 170, 90, 110, 110, 70, 100};
        for (int i = 0; i < 8; ++i)
            table->setColumnWidth(i, widths[i]);
        column->addWidget(table);
    }
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    refreshButtons();
}

// Runs one download at a time: the mark is set before the download starts, so a further request
// returns at once until it is cleared. An empty download function makes the call do nothing.
QCoro::Task<> ReceivedInvoiceDetailContent::requestReceivedInvoiceFile(QString format)
{
    if (!m_downloadingFormat.isEmpty() || !m_download)
        co_return;
    QPointer<ReceivedInvoiceDetailContent> self = this;
    m_downloadingFormat = format;
    refreshButtons();
    QCoro::Task<> running = m_download(format);
    try {
        co_await std::move(running);
    } catch (...) {
        // The page reports its own failures; the mark is cleared below in every case.
    }
    // The dialog may have been closed during the download; its members and buttons are then gone.
    if (!self)
        co_return;
    m_downloadingFormat.clear();
    refreshButtons();
}

// Without an electronic invoice number no format can be fetched from here, so all the buttons stay
// disabled. During a download they are all disabled too, and the one whose format matches is shown
// busy.
void ReceivedInvoiceDetailContent::refreshButtons()
{
    const bool hasFile = !m_invoice.electronicInvoiceNo.isEmpty();
    for (QPushButton *button : m_fileButtons) {
        // Section -1 is the part after the last hyphen: "received-invoice-download-PDF" gives
        // "PDF".
        const QString format = button->objectName().section(QLatin1Char('-'), -1);
        button->setEnabled(hasFile && m_downloadingFormat.isEmpty());
        setReceivedButtonBusy(button, format == m_downloadingFormat, QStringLiteral("download"), QColor("#1565C0"));
    }
}

QCoro::Task<> showReceivedInvoiceDetailDialog(QWidget *context, ReceivedInvoice invoice, ReceivedInvoiceDownload download)
{
    // The reference captures stay valid because the parameters live in this coroutine's frame
    // until the await ends. The content gets copies of the invoice and the download function, and
    // its close button rejects the dialog.
    co_await ui::showCenteredDialog(context, [&](ui::CenteredDialog *dialog) {
        dialog->setObjectName(QStringLiteral("desktop-received-invoice-detail-dialog"));
        dialog->setMinimumHeight(560);
        return new ReceivedInvoiceDetailContent(invoice, download, [dialog] { dialog->reject(); }, dialog);
    }, 900, 0.9);
}

}  // namespace kestrin::finance
