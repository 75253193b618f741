/*
 * Turns order, bill and record JSON into the values the outbound form shows, and turns edited
 * lines back into JSON. An order's items become drafts, each typed quantity yields a new clamped
 * draft instead of changing the old one, and the drafts are then written out again. The functions
 * keep no state between calls, and quantity and amount are set together so that one never lags
 * behind the other.
 */
#include "app/business/collaboration/tasks/sales_outbound_values.h"

#include "app/ui/format/typed_number.h"

#include "app/backend/business_fields.h"
#include "app/business/collaboration/collaboration_model.h"
#include "app/business/collaboration/collaboration_rows.h"

namespace kestrin::business {

namespace {

using backend::jsonAt;

QString outboundText(const Json &map, const char *key, const QString &fallback)
{
    return backend::textOrFallback(jsonAt(map, key), fallback);
}

// Multiplies exactly and turns the overflow exception into an empty result, which inRange later
// reads as a line that cannot go out.
std::optional<ui::Quantity> outboundAmount(const ui::Quantity &quantity, const ui::Quantity &unitPrice)
{
    try {
        return quantity * unitPrice;
    } catch (const ui::MoneyOverflow &) {
        return std::nullopt;
    }
}

}  // namespace

OutboundLineDraft OutboundLineDraft::fromOrderItem(const Json &item)
{
    OutboundLineDraft line;
    line.productId = toIntOrNull(jsonAt(item, "productId"));
    line.productName = outboundText(item, "productName", QStringLiteral("-"));
    line.variant = outboundText(item, backend::kProductVariantKey, QString());
    line.orderedQuantity = ui::Quantity::fromJsonOrZero(jsonAt(item, "quantity"));
    // A fresh draft sends out everything ordered, so 5 ordered at a price of 2 opens with 5 and an
    // amount of 10.
    line.outboundQuantity = line.orderedQuantity;
    line.unitPrice = ui::Quantity::fromJsonOrZero(jsonAt(item, "unitPrice"));
    line.amount = outboundAmount(line.outboundQuantity, line.unitPrice);
    return line;
}

OutboundLineDraft OutboundLineDraft::withTypedQuantity(const QString &text) const
{
    // Text the quantity rule refuses counts 0, and leaving the field shows that 0.
    const ui::TypedNumber typed = ui::readTypedNumber(text, ui::NumberKind::quantity);
    ui::Quantity value = typed.value.value_or(ui::Quantity{});
    // With 5 ordered at a price of 2, typing 8 gives 5 and an amount of 10, while typing -1 gives
    // 0 and an amount of 0.
    if (value.compareTo(ui::Quantity{}) < 0)
        value = ui::Quantity{};
    if (value.compareTo(orderedQuantity) > 0)
        value = orderedQuantity;
    OutboundLineDraft line = *this;
    line.outboundQuantity = value;
    line.amount = outboundAmount(value, unitPrice);
    // A number too large to hold has become 0 by now and its amount fits, so this flag alone keeps
    // inRange false.
    line.typedOutOfRange = typed.problem == ui::TypedNumberProblem::outOfRange;
    return line;
}

Json OutboundLineDraft::toJson() const
{
    Json map = Json::object();
    map["productId"] = productId ? Json(*productId) : Json(nullptr);
    map["productName"] = backend::toJsonString(productName);
    map[backend::kProductVariantKey] = backend::toJsonString(variant);
    map["orderedQuantity"] = decimalJson(orderedQuantity);
    map["outboundQuantity"] = decimalJson(outboundQuantity);
    map["unitPrice"] = decimalJson(unitPrice);
    map["amount"] = amount ? decimalJson(*amount) : Json(nullptr);
    return map;
}

QList<OutboundLineDraft> outboundLinesOf(const Json &order)
{
    QList<OutboundLineDraft> lines;
    const Json &items = jsonAt(order, "items");
    if (!items.is_array())
        return lines;
    for (const Json &item : items) {
        // An entry that is not an object is read as an empty one, whose ordered quantity of 0
        // fails the test below.
        const OutboundLineDraft line = OutboundLineDraft::fromOrderItem(item.is_object() ? item : Json::object());
        if (line.orderedQuantity.isPositive())
            lines.append(line);
    }
    return lines;
}

OutboundBillOption OutboundBillOption::fromMap(const Json &map)
{
    OutboundBillOption bill;
    bill.id = toIntOrZero(jsonAt(map, "id"));
    bill.billNo = outboundText(map, "billNo", QStringLiteral("-"));
    bill.partnerName = outboundText(map, "partnerName", QString());
    bill.warehouseName = outboundText(map, "warehouseName", QString());
    bill.billDate = outboundText(map, "billDate", QStringLiteral("-"));
    bill.totalAmount = jsonAt(map, "totalAmount");
    bill.status = toIntOrZero(jsonAt(map, "status"));
    return bill;
}

QList<OutboundBillOption> outboundBillsOf(const Json &reply)
{
    QList<OutboundBillOption> bills;
    const Json &data = jsonAt(reply, "data");
    if (!data.is_array())
        return bills;
    // No entry is filtered out here: one that is not an object still yields an option, with id 0
    // and dashes for number and date.
    for (const Json &entry : data)
        bills.append(OutboundBillOption::fromMap(entry.is_object() ? entry : Json::object()));
    return bills;
}

QString outboundBillStatusText(qint64 status)
{
    if (status == 20)
        return QStringLiteral("已审核");
    if (status == 10)
        return QStringLiteral("草稿");
    return QStringLiteral("状态") + QString::number(status);
}

QColor outboundBillStatusColor(qint64 status)
{
    if (status == 20)
        return QColor(kCollaborationSuccess);
    if (status == 10)
        return QColor(0xDC6803);
    return QColor(0x667085);
}

bool isSalesOrderSource(const Json &record)
{
    const Json &type = jsonAt(record, "sourceType");
    const std::optional<QString> code = presentTextOrNull(type) ? sourceTypeCode(type) : std::nullopt;
    // An empty optional never equals "2", so a record without a source type fails here without a
    // test of its own.
    return code == QStringLiteral("2") && toIntOrNull(jsonAt(record, "sourceId")).has_value();
}

bool canStartOutboundTask(const Json &record)
{
    // A missing or unreadable taskCount counts as 0 and so does not block a start; a count of 1
    // does.
    return isSalesOrderSource(record) && !hasLinkedSaleBill(record) && toIntOrZero(jsonAt(record, "taskCount")) < 1;
}

}  // namespace kestrin::business
