// The editable lines of the bill and return forms and the rules that turn them into request
// bodies: amounts (quantity × price rounded once to cents, as the card shows them), the lines that
// are sent, the total of those lines.
#pragma once

#include "app/business/inventory/inventory_values.h"

#include <QMap>

#include <memory>

namespace kestrin::business {

// Built by the sales-outbound task: the order the new sales-out bill comes from.
struct SourceSalesOrder
{
    qint64 salesOrderId = 0;
    std::optional<qint64> collaborationTaskId;
};

// quantity × price rounded half away from zero to cents, once: what the card shows and the body sends.
ui::Quantity inventoryLineAmount(const ui::Quantity &quantity, const ui::Quantity &price);

struct InventoryLineDraft
{
    QString productId;  // empty: no product chosen
    QString productCode;
    QString productName;
    QString variant;
    QString unit;
    QString quantity = QStringLiteral("1");
    QString price = QStringLiteral("0");
    QString remark;
    Json sourceRecord = Json::object();  // saved detail or order item the line came from

    // The sign rules of the line's editors; the save's check reads the texts alike.
    static constexpr ui::NumberSign kQuantitySign = ui::NumberSign::positive;
    static constexpr ui::NumberSign kPriceSign = ui::NumberSign::nonNegative;

    ui::Quantity quantityValue() const { return inventoryNumberText(quantity, ui::NumberKind::quantity); }
    ui::Quantity priceValue() const { return inventoryNumberText(price, ui::NumberKind::unitPrice); }
    ui::Quantity amount() const { return inventoryLineAmount(quantityValue(), priceValue()); }
    bool isValid() const { return !productId.trimmed().isEmpty() && quantityValue().isPositive(); }
    Json toDetailJson() const;
};
using InventoryLinePtr = std::shared_ptr<InventoryLineDraft>;

struct ReturnLineDraft
{
    QString productId;
    QString productCode;
    QString productName;
    QString variant;
    QString unit;
    ui::Quantity availableQuantity;
    QString quantity;
    QString price;
    Json costPrice;   // null: not sent
    Json costAmount;  // null: not sent

    // 0 is a product of the source bill that is not returned (the lines start at what is returnable).
    static constexpr ui::NumberSign kQuantitySign = ui::NumberSign::nonNegative;
    static constexpr ui::NumberSign kPriceSign = ui::NumberSign::nonNegative;

    ui::Quantity quantityValue() const { return inventoryNumberText(quantity, ui::NumberKind::quantity); }
    ui::Quantity priceValue() const { return inventoryNumberText(price, ui::NumberKind::unitPrice); }
    ui::Quantity amount() const { return inventoryLineAmount(quantityValue(), priceValue()); }
    bool isValid() const { return !productId.trimmed().isEmpty() && quantityValue().isPositive(); }
    Json toDetailJson() const;
};
using ReturnLinePtr = std::shared_ptr<ReturnLineDraft>;

InventoryLinePtr lineDraftFromBillDetail(const Json &detail);
InventoryLinePtr lineDraftFromOrderItem(const Json &item);
// The order's items with a product and a quantity above 0; one blank line when none is left.
QList<InventoryLinePtr> linesFromSalesOrder(const Json &order);
ReturnLinePtr returnLineFromSourceDetail(const Json &detail, const ui::Quantity &available);

// The sum of quantity × price over the lines that are sent (valid ones).
ui::Quantity sentLinesTotal(const QList<InventoryLinePtr> &lines);
ui::Quantity sentLinesTotal(const QList<ReturnLinePtr> &lines);

// What stops a save when a line's quantity or price is one its editor marks (no number, too many
// decimals, beyond the range, a sign the line does not take: a bill quantity of 0 or below, a
// negative price), a bill line with a product has no quantity, or a total would overflow. Lines
// count from 1: "第 2 行数量超出可处理范围", "第 2 行请输入有效单价", "第 2 行单价不能小于 0". None
// when every line reads.
std::optional<QString> lineFigureProblem(const QList<InventoryLinePtr> &lines);
std::optional<QString> lineFigureProblem(const QList<ReturnLinePtr> &lines);

struct InventoryBillFields
{
    std::optional<qint64> billId;
    QString partnerId;
    QString warehouseId;
    std::optional<QDate> billDate;
    QString remark;
};
Json inventoryBillBody(const InventoryBillFields &fields, const QList<InventoryLinePtr> &lines);
// "saleId", then "collaborationTaskId" when it is above 0.
Json salesOrderWriteBackBody(qint64 saleId, std::optional<qint64> collaborationTaskId);

struct InventoryReturnFields
{
    std::optional<qint64> returnId;
    QString sourceBillId;
    QString sourceBillNo;
    QString partnerId;
    QString partnerName;
    QString warehouseId;
    QString warehouseName;
    std::optional<QDate> billDate;
    QString remark;
};
Json inventoryReturnBody(InventoryReturnKind kind, const InventoryReturnFields &fields, const QList<ReturnLinePtr> &lines);

// The first product (by line order) whose valid lines together ask for more than is returnable;
// its name (its code when the name is empty). None when every product stays within its limit.
std::optional<QString> firstExceedingReturnProduct(const QList<ReturnLinePtr> &lines,
                                                   const QMap<QString, ui::Quantity> &available);

}  // namespace kestrin::business
