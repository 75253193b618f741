/*
 * Converts saved details, order items and source bill details into editable line drafts, checks
 * their figures and builds the request bodies from them. Drafts hold quantity and price as typed
 * text; numbers are read from that text each time they are needed. The figure check belongs before
 * a body is built, since the body builders run no range checks of their own. isValid() decides
 * throughout which lines count, so details, totals and the return limit work on the same set of
 * lines.
 */
#include "app/business/inventory/inventory_line_drafts.h"

#include "app/backend/business_fields.h"
#include "app/business/shared/receivable_plans.h"
#include "app/ui/format/date_format.h"

#include <QSet>

namespace kestrin::business {

namespace {

QString invDraftText(const Json &record, const char *key) { return backend::textOrFallback(backend::jsonAt(record, key)); }

}  // namespace

// Rounding happens on the product, not on the factors: 2.5 × 1.25 = 3.125 gives 3.13, while
// rounding the quantity to whole units first would give another amount.
ui::Quantity inventoryLineAmount(const ui::Quantity &quantity, const ui::Quantity &price)
{
    return (quantity * price).rounded(2);
}

Json InventoryLineDraft::toDetailJson() const
{
    Json detail = Json::object();
    const Json &id = backend::jsonAt(sourceRecord, "id");
    // The key is left out, not sent as null, when the line has no saved id, as with a line that
    // was added blank.
    if (!id.is_null())
        detail["id"] = id;
    detail["productId"] = toIdValue(productId);
    detail["productCode"] = backend::nullIfBlank(productCode);
    detail["productName"] = backend::nullIfBlank(productName);
    detail[backend::kProductVariantKey] = backend::nullIfBlank(variant);
    detail["unit"] = backend::nullIfBlank(unit);
    detail["quantity"] = exactNumberJson(quantityValue());
    detail["price"] = exactNumberJson(priceValue());
    detail["amount"] = exactNumberJson(amount());
    detail["remark"] = backend::nullIfBlank(remark);
    // The draft has no cost fields of its own. Both values go back as the source record held them,
    // and a null is left out.
    for (const char *key : {"costPrice", "costAmount"}) {
        const Json &value = backend::jsonAt(sourceRecord, key);
        if (!value.is_null())
            detail[key] = value;
    }
    return detail;
}

// Unlike a bill line, a return line sends neither an id nor a remark, as the draft keeps neither.
// Costs come from its own fields, filled by returnLineFromSourceDetail.
Json ReturnLineDraft::toDetailJson() const
{
    Json detail = Json::object();
    detail["productId"] = toIdValue(productId);
    detail["productCode"] = backend::nullIfBlank(productCode);
    detail["productName"] = backend::nullIfBlank(productName);
    detail[backend::kProductVariantKey] = backend::nullIfBlank(variant);
    detail["unit"] = backend::nullIfBlank(unit);
    detail["quantity"] = exactNumberJson(quantityValue());
    detail["price"] = exactNumberJson(priceValue());
    detail["amount"] = exactNumberJson(amount());
    if (!costPrice.is_null())
        detail["costPrice"] = costPrice;
    if (!costAmount.is_null())
        detail["costAmount"] = costAmount;
    return detail;
}

namespace {

// Shared by bill details and order items, which differ here only in the key that holds the price.
InventoryLinePtr invDraftFrom(const Json &record, const char *priceKey)
{
    auto line = std::make_shared<InventoryLineDraft>();
    line->productId = invDraftText(record, "productId");
    line->productCode = invDraftText(record, "productCode");
    line->productName = invDraftText(record, "productName");
    line->variant = invDraftText(record, backend::kProductVariantKey);
    line->unit = invDraftText(record, "unit");
    line->remark = invDraftText(record, "remark");
    line->quantity = formatQuantityText(backend::jsonAt(record, "quantity"), QStringLiteral("1"));
    line->price = formatQuantityText(backend::jsonAt(record, priceKey));
    // The whole record is kept because toDetailJson later takes the id and the costs from it.
    // Anything but an object is replaced by an empty one.
    line->sourceRecord = record.is_object() ? record : Json::object();
    return line;
}

}  // namespace

InventoryLinePtr lineDraftFromBillDetail(const Json &detail) { return invDraftFrom(detail, "price"); }

InventoryLinePtr lineDraftFromOrderItem(const Json &item) { return invDraftFrom(item, "unitPrice"); }

// A missing or non-array "items" ends like an order without usable items: with one blank draft, so
// the form has a line to edit.
QList<InventoryLinePtr> linesFromSalesOrder(const Json &order)
{
    QList<InventoryLinePtr> lines;
    const Json &items = backend::jsonAt(order, "items");
    if (items.is_array())
        for (const Json &item : items) {
            InventoryLinePtr line = lineDraftFromOrderItem(backend::asStringKeyedMap(item));
            if (line->isValid())
                lines.append(line);
        }
    // The blank draft has quantity 1 but no product. isValid() is therefore false, and it stays
    // out of details and total until a product is chosen.
    if (lines.isEmpty())
        lines.append(std::make_shared<InventoryLineDraft>());
    return lines;
}

ReturnLinePtr returnLineFromSourceDetail(const Json &detail, const ui::Quantity &available)
{
    auto line = std::make_shared<ReturnLineDraft>();
    line->productId = invDraftText(detail, "productId");
    line->productCode = invDraftText(detail, "productCode");
    line->productName = invDraftText(detail, "productName");
    line->variant = invDraftText(detail, backend::kProductVariantKey);
    line->unit = invDraftText(detail, "unit");
    line->availableQuantity = available;
    // The line starts as a full return of what is available; the user lowers it. availableQuantity
    // keeps the limit apart from the editable text.
    line->quantity = available.shortestText();
    line->price = formatQuantityText(backend::jsonAt(detail, "price"));
    line->costPrice = backend::jsonAt(detail, "costPrice");
    line->costAmount = backend::jsonAt(detail, "costAmount");
    return line;
}

namespace {

// Adds amounts that are already rounded, so the total equals the sum of the amounts sent. Two
// lines of 1.5 × 0.33 = 0.495 count 0.50 each and give 1.00, not 0.99. A MoneyOverflow passes
// through to the caller.
template <typename Line>
ui::Quantity invSentTotal(const QList<std::shared_ptr<Line>> &lines)
{
    ui::Quantity total;
    for (const auto &line : lines)
        if (line->isValid())
            total += line->amount();
    return total;
}

}  // namespace

ui::Quantity sentLinesTotal(const QList<InventoryLinePtr> &lines) { return invSentTotal(lines); }

ui::Quantity sentLinesTotal(const QList<ReturnLinePtr> &lines) { return invSentTotal(lines); }

namespace {

// Returns the first problem found: line by line, quantity before price, then the line's amount,
// and the total last. The sign rules come from the line type, so a quantity of 0 stops a bill line
// but not a return line.
template <typename Line>
std::optional<QString> invLineFigureProblem(const QList<std::shared_ptr<Line>> &lines)
{
    const auto lineMessage = [](qsizetype index, const QString &text) { return QStringLiteral("第 %1 行").arg(index + 1) + text; };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line &line = *lines[i];
        for (const auto &[text, kind, sign] : {std::tuple{line.quantity, ui::NumberKind::quantity, Line::kQuantitySign},
                                               std::tuple{line.price, ui::NumberKind::unitPrice, Line::kPriceSign}}) {
            const ui::NumberFieldReading reading = ui::readNumberField(text, kind, sign);
            if (reading.problem.isEmpty())
                continue;
            // Out of range gets a message that names the figure; other problems reuse the text the
            // reading supplies.
            if (ui::readTypedNumber(text, kind).problem == ui::TypedNumberProblem::outOfRange)
                return lineMessage(i, ui::numberKindName(kind) + QStringLiteral("超出可处理范围"));
            return lineMessage(i, reading.problem);
        }
        // A blank quantity would drop a chosen product from the bill without a word.
        if (Line::kQuantitySign == ui::NumberSign::positive && !line.productId.trimmed().isEmpty()
            && line.quantity.trimmed().isEmpty())
            return lineMessage(i, ui::typedNumberProblemText(ui::NumberKind::quantity, ui::TypedNumberProblem::notANumber));
        // The product is sent as an amount: it keeps to what an amount field accepts.
        try {
            if (!ui::withinTypedRange(line.amount(), ui::NumberKind::amount))
                return lineMessage(i, QStringLiteral("金额超出可处理范围"));
        } catch (const ui::MoneyOverflow &) {
            return lineMessage(i, QStringLiteral("金额超出可处理范围"));
        }
    }
    // Each amount can be within range while their sum is not, so the total needs its own check.
    // Overflow and out of range share one message.
    try {
        if (!ui::withinTypedRange(invSentTotal(lines), ui::NumberKind::amount))
            return QStringLiteral("合计金额超出可处理范围");
    } catch (const ui::MoneyOverflow &) {
        return QStringLiteral("合计金额超出可处理范围");
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> lineFigureProblem(const QList<InventoryLinePtr> &lines) { return invLineFigureProblem(lines); }

std::optional<QString> lineFigureProblem(const QList<ReturnLinePtr> &lines) { return invLineFigureProblem(lines); }

// A new bill has no billId and its body no "id". Invalid lines are skipped in both details and
// totalAmount, so 2 × 3.50 plus a blank line sends one detail and a total of 7.00.
Json inventoryBillBody(const InventoryBillFields &fields, const QList<InventoryLinePtr> &lines)
{
    Json body = Json::object();
    if (fields.billId)
        body["id"] = *fields.billId;
    body["partnerId"] = toIdValue(fields.partnerId);
    body["warehouseId"] = toIdValue(fields.warehouseId);
    body["billDate"] = backend::toJsonString(fields.billDate ? ui::formatDateYmd(*fields.billDate) : QString());
    body["remark"] = backend::nullIfBlank(fields.remark);
    Json details = Json::array();
    for (const auto &line : lines)
        if (line->isValid())
            details.push_back(line->toDetailJson());
    body["details"] = std::move(details);
    body["totalAmount"] = exactNumberJson(sentLinesTotal(lines));
    return body;
}

// A task id of 0 or below is treated like a missing one.
Json salesOrderWriteBackBody(qint64 saleId, std::optional<qint64> collaborationTaskId)
{
    Json body = Json::object();
    body["saleId"] = saleId;
    if (collaborationTaskId && *collaborationTaskId > 0)
        body["collaborationTaskId"] = *collaborationTaskId;
    return body;
}

Json inventoryReturnBody(InventoryReturnKind kind, const InventoryReturnFields &fields, const QList<ReturnLinePtr> &lines)
{
    Json body = Json::object();
    if (fields.returnId)
        body["id"] = *fields.returnId;
    // The kind decides only the name of the source key; the rest of the body is the same for sale
    // and purchase returns.
    body[kind == InventoryReturnKind::sale ? "sourceSaleId" : "sourcePurchaseId"] = toIdValue(fields.sourceBillId);
    body["sourceBillNo"] = backend::nullIfBlank(fields.sourceBillNo);
    body["partnerId"] = toIdValue(fields.partnerId);
    body["partnerName"] = backend::nullIfBlank(fields.partnerName);
    body["warehouseId"] = toIdValue(fields.warehouseId);
    body["warehouseName"] = backend::nullIfBlank(fields.warehouseName);
    body["billDate"] = backend::toJsonString(fields.billDate ? ui::formatDateYmd(*fields.billDate) : QString());
    body["remark"] = backend::nullIfBlank(fields.remark);
    Json details = Json::array();
    for (const auto &line : lines)
        if (line->isValid())
            details.push_back(line->toDetailJson());
    body["details"] = std::move(details);
    body["totalAmount"] = exactNumberJson(sentLinesTotal(lines));
    return body;
}

// Works in two passes, as one product may stand on several lines. With 5 returnable, two lines of
// 3 each pass alone, but together ask for 6, and the product is reported at its first line.
std::optional<QString> firstExceedingReturnProduct(const QList<ReturnLinePtr> &lines,
                                                   const QMap<QString, ui::Quantity> &available)
{
    QMap<QString, ui::Quantity> asked;
    QSet<QString> beyondRange;  // a sum too large to hold asks for more than any stock
    for (const auto &line : lines)
        if (line->isValid()) {
            // Ids are trimmed before they serve as keys, so the keys of available must be trimmed
            // as well.
            const QString id = line->productId.trimmed();
            try {
                asked[id] += line->quantityValue();
            } catch (const ui::MoneyOverflow &) {
                beyondRange.insert(id);
            }
        }
    for (const auto &line : lines) {
        if (!line->isValid())
            continue;
        const QString id = line->productId.trimmed();
        // The overflow mark is tested first because the sum in asked stopped growing when the
        // addition threw. A product absent from available has a limit of 0, so any valid line of
        // it exceeds.
        if (beyondRange.contains(id) || asked.value(id).compareTo(available.value(id)) > 0)
            return line->productName.isEmpty() ? line->productCode : line->productName;
    }
    return std::nullopt;
}

}  // namespace kestrin::business
