// The values of the sales-order form: its product and service lines with their amounts, what it
// reads from an order record, the checks before a save and the save body.
#pragma once

#include "app/business/shared/receivable_plans.h"

namespace kestrin::business {

struct SalesOrderLine
{
    int rowKey = 0;
    std::optional<qint64> id;
    QString productName;
    QString variant;
    Quantity quantity{1, 0};
    Quantity unitPrice;
    // Of the typed texts: a refused text keeps the figure before it and blocks the save.
    ui::TypedNumberProblem quantityProblem = ui::TypedNumberProblem::none;
    ui::TypedNumberProblem unitPriceProblem = ui::TypedNumberProblem::none;
    QString deliveryType;
};

// quantity × unitPrice exactly, rounded half away from zero to cents once; none while a typed
// figure of the line does not read, or beyond what an amount holds.
std::optional<Quantity> lineAmount(const SalesOrderLine &line);
Json salesOrderLineToJson(const SalesOrderLine &line);

// The order's lines with their row-key sequence, which only grows; never empty once loaded.
class SalesOrderLines
{
public:
    const QList<SalesOrderLine> &lines() const { return m_lines; }
    SalesOrderLine newSalesOrderLine();
    SalesOrderLine salesOrderLineFromJson(const Json &element);
    // The record's `items` when it is a list (one new line when it yields none).
    void takeRecordItems(const Json &items);
    void resetToOneLine();
    void addOrderLine() { m_lines.append(newSalesOrderLine()); }
    void removeOrderLine(int rowKey);
    template <typename Update>
    void updateOrderLine(int rowKey, Update update)
    {
        for (SalesOrderLine &line : m_lines)
            if (line.rowKey == rowKey)
                line = update(line);
    }
    // The sum of the line amounts (each at cents); none while a line has none, or beyond what an
    // amount holds.
    std::optional<Quantity> salesOrderTotal() const;
    std::optional<QString> checkMessage() const;
    Json toJson() const;

private:
    QList<SalesOrderLine> m_lines;
    int m_nextKey = 0;
};

struct SalesOrderValues
{
    std::optional<qint64> orderId;
    QString orderNo;
    std::optional<qint64> partyId;
    bool hasContract = true;
    std::optional<qint64> contractId;
    std::optional<qint64> ownerId;
    Quantity deliveredAmount;
    Quantity receivedAmount;
    Quantity invoicedAmount;
    bool accepted = false;
    QString remark;
};

// Fills the values and the lines from an order record (a map).
void applySalesOrderRecord(const Json &record, SalesOrderValues &values, SalesOrderLines &lines);
std::optional<QString> validateSalesOrder(const SalesOrderValues &values, const SalesOrderLines &lines,
                                          const ReceivablePlanDrafts &plans);
Json salesOrderSaveBody(const SalesOrderValues &values, const SalesOrderLines &lines);

}  // namespace kestrin::business
