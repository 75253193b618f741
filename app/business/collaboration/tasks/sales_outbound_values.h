// The data of the sales-outbound task form: order lines with the quantity to send out, the sale
// bills that can be bound, and the record tests that decide what the form offers. Quantities and
// amounts are exact decimals, so 3 × 0.1 is 0.3.
#pragma once

#include "app/business/shared/business_values.h"
#include "app/business/shared/receivable_plans.h"
#include "app/ui/format/money.h"

#include <QColor>

#include <optional>

namespace kestrin::business {

struct OutboundLineDraft
{
    std::optional<qint64> productId;
    QString productName;
    QString variant;
    ui::Quantity orderedQuantity;
    ui::Quantity outboundQuantity;
    ui::Quantity unitPrice;
    std::optional<ui::Quantity> amount;  // outboundQuantity × unitPrice; none when beyond the range
    bool typedOutOfRange = false;        // the typed quantity is a number too large to hold

    static OutboundLineDraft fromOrderItem(const Json &item);
    // A copy with the typed quantity: unreadable text gives 0, below 0 gives 0, above the ordered
    // quantity gives the ordered quantity; a number beyond the range gives 0 and is marked.
    OutboundLineDraft withTypedQuantity(const QString &text) const;
    // Can go out: neither the typed quantity nor the amount is beyond the range.
    bool inRange() const { return !typedOutOfRange && amount.has_value(); }
    Json toJson() const;
};

// The lines of an order with an ordered quantity above 0, in order.
QList<OutboundLineDraft> outboundLinesOf(const Json &order);

struct OutboundBillOption
{
    qint64 id = 0;
    QString billNo;
    QString partnerName;
    QString warehouseName;
    QString billDate;
    Json totalAmount;
    qint64 status = 0;

    static OutboundBillOption fromMap(const Json &map);
};
QList<OutboundBillOption> outboundBillsOf(const Json &reply);

// "已审核" (20, green), "草稿" (10, orange), else "状态" and the number (grey).
QString outboundBillStatusText(qint64 status);
QColor outboundBillStatusColor(qint64 status);

// Source-type code "2" with a readable source id.
bool isSalesOrderSource(const Json &record);
bool canStartOutboundTask(const Json &record);

}  // namespace kestrin::business
