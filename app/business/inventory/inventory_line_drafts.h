// The editable lines of the bill and return forms and the rules that turn them into request
// bodies: exact amounts (quantity × price), the lines that are sent, the total of those lines.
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

    ui::Quantity quantityValue() const { return inventoryNumberText(quantity, ui::NumberKind::quantity); }
    ui::Quantity priceValue() const { return inventoryNumberText(price, ui::NumberKind::unitPrice); }
    ui::Quantity amount() const { return quantityValue() * priceValue(); }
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

    ui::Quantity quantityValue() const { return inventoryNumberText(quantity, ui::NumberKind::quantity); }
    ui::Quantity priceValue() const { return inventoryNumberText(price, ui::NumberKind::unitPrice); }
    ui::Quantity amount() const { return quantityValue() * priceValue(); }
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

// What stops a save when a line holds a number the shared rule of typed numbers refuses (no
// number, too many decimals, beyond the range), or an amount or total that would overflow. Lines
// count from 1: "第 2 行数量超出可处理范围", "第 2 行请输入有效单价". None when every number can be read.
std::optional<QString> outOfRangeLineMessage(const QList<InventoryLinePtr> &lines);
std::optional<QString> outOfRangeLineMessage(const QList<ReturnLinePtr> &lines);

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
