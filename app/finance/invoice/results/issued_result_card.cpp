/*
 * Lays out one issued result as three rows of text, all built in the constructor. The first pairs
 * the dated caption with a status pill, the second gives buyer and amount, and the third says
 * whether the result can be viewed. The card keeps no copy of the result, so a changed record
 * needs a new card.
 */
#include "app/finance/invoice/results/issued_result_card.h"

#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/invoice/views/issued_result_status.h"
#include "app/ui/controls/plain_text.h"
#include "app/ui/format/amount_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrin::finance {

IssuedResultCard::IssuedResultCard(const IssuedInvoiceResult &result, QWidget *parent) : InvoiceTapArea(parent)
{
    setObjectName(QStringLiteral("desktop-invoice-result-card-") + result.invoiceReqSerialNo);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    // The stretch of 1 gives the caption the spare width, which leaves the pill at the right edge.
    top->addWidget(invoiceWrappedText(resultDateCaption(result) + QStringLiteral("：") + resultDisplayDate(result),
                            QStringLiteral("font-size:12px;color:#667085;"), this),
                   1);
    top->addWidget(InvoiceStatusPill(resultStatusLabel(result), resultStatusColor(result), this));
    column->addLayout(top);
    column->addWidget(invoiceWrappedText(QStringLiteral("抬头：") + result.buyerName + QStringLiteral("    金额：") + ui::formatAmount(result.totalAmount),
                               QStringLiteral("font-size:12px;font-weight:600;color:#475467;"), this));
    // One test picks both the wording and the colour of the last row, so the two cannot disagree.
    const bool succeeded = isResultSuccess(result);
    column->addWidget(invoiceWrappedText(succeeded ? QStringLiteral("点击查看发票与交付操作") : QStringLiteral("开票失败或处理中记录暂不支持查看"),
                               succeeded ? QStringLiteral("font-size:11px;color:#1565C0;") : QStringLiteral("font-size:11px;color:#98A2B3;"),
                               this));
}

}  // namespace kestrin::finance
