/*
 * Holds the arithmetic, checks and JSON conversion behind the sales order form, without touching
 * widgets. A stored record enters through applySalesOrderRecord(), which fills the header values
 * and passes the items to the line list. On the way out validateSalesOrder() must run before
 * salesOrderSaveBody(), because the body builders do not refuse anything: they write null where an
 * amount or total is missing. Both directions share lineAmount() as the one source of a line's
 * amount, and a single line without one leaves the whole order without a total.
 */
#include "app/business/sales/forms/sales_order_values.h"

#include "app/backend/business_fields.h"
namespace kestrin::business {

std::optional<Quantity> lineAmount(const SalesOrderLine &line)
{
    // A refused text keeps the figure typed before it, which is no longer what the line says.
    if (line.quantityProblem != ui::TypedNumberProblem::none || line.unitPriceProblem != ui::TypedNumberProblem::none)
        return std::nullopt;
    try {
        // For example, 1.5 × 0.33 is 0.495 and becomes 0.50. The range is tested on the rounded
        // figure, the one that is shown and sent.
        const Quantity amount = (line.quantity * line.unitPrice).rounded(2);
        return ui::withinTypedRange(amount, ui::NumberKind::amount) ? std::optional(amount) : std::nullopt;
    } catch (const ui::MoneyOverflow &) {
        return std::nullopt;
    }
}

Json salesOrderLineToJson(const SalesOrderLine &line)
{
    Json json = Json::object();
    // Only a line read from a record has an id; for a new line the key is left out, not sent as
    // null.
    if (line.id)
        json["id"] = *line.id;
    json["productName"] = line.productName.trimmed().toStdString();
    json[backend::kProductVariantKey] = line.variant.trimmed().toStdString();
    // The quantity and price the amount was computed from, as typed.
    json["quantity"] = exactNumberJson(line.quantity);
    json["unitPrice"] = exactNumberJson(line.unitPrice);
    // Checked before any body is built (SalesOrderLines::checkMessage); an unreadable line is no 0.
    const std::optional<Quantity> amount = lineAmount(line);
    json["amount"] = amount ? exactNumberJson(*amount) : Json();
    json["deliveryType"] = line.deliveryType.trimmed().toStdString();
    return json;
}

// Keys start at 0 and are never given out twice by the same list, so the page cannot match a card
// kept for an old line with a new one.
SalesOrderLine SalesOrderLines::newSalesOrderLine()
{
    SalesOrderLine line;
    line.rowKey = m_nextKey++;
    return line;
}

SalesOrderLine SalesOrderLines::salesOrderLineFromJson(const Json &element)
{
    const Json record = backend::asStringKeyedMap(element);
    SalesOrderLine line = newSalesOrderLine();
    line.id = parseIntOrNull(readMapField(record, "id"));
    line.productName = trimmedText(readMapField(record, "productName"));
    line.variant = trimmedText(readMapField(record, backend::kProductVariantKey));
    line.deliveryType = trimmedText(readMapField(record, "deliveryType"));
    // Replaces the starting quantity of 1, which therefore applies only to lines added in the
    // form.
    line.quantity = readFormAmount(readMapField(record, "quantity"));
    line.unitPrice = readFormAmount(readMapField(record, "unitPrice"));
    return line;
}

void SalesOrderLines::takeRecordItems(const Json &items)
{
    // The key counter is not reset, so lines from a repeated load get new keys and the page builds
    // new cards with the loaded texts.
    m_lines.clear();
    if (items.is_array())
        for (const Json &element : items)
            m_lines.append(salesOrderLineFromJson(element));
    if (m_lines.isEmpty())
        m_lines.append(newSalesOrderLine());
}

void SalesOrderLines::resetToOneLine()
{
    m_lines = {newSalesOrderLine()};
}

void SalesOrderLines::removeOrderLine(int rowKey)
{
    m_lines.removeIf([rowKey](const SalesOrderLine &line) { return line.rowKey == rowKey; });
    // Removing the only line leaves a blank one under a new key, which keeps the list from
    // becoming empty.
    if (m_lines.isEmpty())
        m_lines.append(newSalesOrderLine());
}

// Adds amounts already rounded to cents, so the total matches the figures on the cards: two lines
// of 0.495 make 0.50 + 0.50 = 1.00, not 0.99. One line without an amount ends the sum, since a
// partial total would look like a real one.
std::optional<Quantity> SalesOrderLines::salesOrderTotal() const
{
    Quantity total;
    try {
        for (const SalesOrderLine &line : m_lines) {
            const std::optional<Quantity> amount = lineAmount(line);
            if (!amount)
                return std::nullopt;
            total += *amount;
        }
    } catch (const ui::MoneyOverflow &) {
        return std::nullopt;
    }
    // Lines that each fit the range can still add up to more than an amount holds.
    return ui::withinTypedRange(total, ui::NumberKind::amount) ? std::optional(total) : std::nullopt;
}

// Reports the first problem in the order of the lines, and within a line by name, quantity, price
// and amount. Each figure's typed problem is tested before its sign, because a refused text leaves
// the earlier figure in place: a stale 5 would pass as positive.
std::optional<QString> SalesOrderLines::checkMessage() const
{
    if (m_lines.isEmpty())
        return QStringLiteral("请至少填写一条商品明细");
    for (int index = 0; index < m_lines.size(); ++index) {
        const QString n = QString::number(index + 1);
        const SalesOrderLine &line = m_lines[index];
        if (line.productName.trimmed().isEmpty())
            return QStringLiteral("请完善第 ") + n + QStringLiteral(" 条明细的商品名称");
        if (std::optional<QString> problem = typedRowProblem(index + 1, QStringLiteral("明细"), ui::NumberKind::quantity, line.quantityProblem))
            return problem;
        if (!line.quantity.isPositive())
            return QStringLiteral("第 ") + n + QStringLiteral(" 条明细的数量必须大于 0");
        if (std::optional<QString> problem = typedRowProblem(index + 1, QStringLiteral("明细"), ui::NumberKind::unitPrice, line.unitPriceProblem))
            return problem;
        if (line.unitPrice.isNegative())
            return QStringLiteral("第 ") + n + QStringLiteral(" 条明细的单价不能小于 0");
        // Both figures read by now, so a missing amount can only mean it is out of range. The
        // total after the loop follows the same reasoning.
        if (!lineAmount(line))
            return QStringLiteral("第 ") + n + QStringLiteral(" 条明细：金额超出范围");
    }
    if (!salesOrderTotal())
        return QStringLiteral("订单金额超出范围");
    return std::nullopt;
}

Json SalesOrderLines::toJson() const
{
    Json list = Json::array();
    for (const SalesOrderLine &line : m_lines)
        list.push_back(salesOrderLineToJson(line));
    return list;
}

void applySalesOrderRecord(const Json &record, SalesOrderValues &values, SalesOrderLines &lines)
{
    values.orderNo = trimmedText(readMapField(record, "orderNo"));
    values.partyId = parseIntOrNull(readMapField(record, "partyId"));
    values.contractId = parseIntOrNull(readMapField(record, "contractId"));
    values.ownerId = parseIntOrNull(readMapField(record, "ownerId"));
    // A stored order without a contract id turns the contract option off; for a new order it
    // starts on.
    values.hasContract = values.contractId.has_value();
    values.deliveredAmount = readFormAmount(readMapField(record, "deliveredAmount"));
    values.receivedAmount = readFormAmount(readMapField(record, "receivedAmount"));
    values.invoicedAmount = readFormAmount(readMapField(record, "invoicedAmount"));
    // Only a JSON true counts; a text such as "true" reads as not accepted.
    values.accepted = readMapField(record, "accepted") == Json(true);
    values.remark = trimmedText(readMapField(record, "remark"));
    lines.takeRecordItems(readMapField(record, "items"));
}

std::optional<QString> validateSalesOrder(const SalesOrderValues &values, const SalesOrderLines &lines,
                                          const ReceivablePlanDrafts &plans)
{
    // A missing customer, 0 and negative ids all fail this one test.
    if (values.partyId.value_or(0) < 1)
        return QStringLiteral("请选择客户");
    if (values.hasContract && values.contractId.value_or(0) < 1)
        return QStringLiteral("已选择“有合同”时，必须挂接对应合同");
    if (std::optional<QString> message = lines.checkMessage())
        return message;
    // Drafts that are switched off or failed to load are not checked, so they cannot block saving
    // the order itself.
    if (!plans.plansEnabled() || plans.loadFailed())
        return std::nullopt;
    PlanCheckTexts texts;
    texts.noRows = QStringLiteral("请至少填写一条订单回款计划");
    texts.exceeds = QStringLiteral("订单回款计划总金额不能大于订单总金额");
    // The lines' check has made sure the total reads.
    return plans.checkMessage(lines.salesOrderTotal().value_or(Quantity{}), texts);
}

namespace {

Json salesOrderIdJson(const std::optional<qint64> &id)
{
    // An absent id is sent as an explicit null, so the key is present in the body either way.
    return id ? Json(*id) : Json();
}

}  // namespace

Json salesOrderSaveBody(const SalesOrderValues &values, const SalesOrderLines &lines)
{
    Json body = Json::object();
    if (values.orderId)
        body["id"] = *values.orderId;
    body["orderNo"] = values.orderNo.trimmed().toStdString();
    body["partyId"] = salesOrderIdJson(values.partyId);
    // The form may still hold a contract id after the option was turned off; the option decides,
    // and null is sent.
    body["contractId"] = values.hasContract ? salesOrderIdJson(values.contractId) : Json();
    body["ownerId"] = salesOrderIdJson(values.ownerId);
    const std::optional<Quantity> total = lines.salesOrderTotal();
    body["totalAmount"] = total ? centsJson(*total) : Json();
    body["deliveredAmount"] = centsJson(values.deliveredAmount);
    body["receivedAmount"] = centsJson(values.receivedAmount);
    body["invoicedAmount"] = centsJson(values.invoicedAmount);
    body["accepted"] = values.accepted;
    body["remark"] = values.remark.trimmed().toStdString();
    body["items"] = lines.toJson();
    return body;
}

}  // namespace kestrin::business
