// The sales order's stage board, as values: the flow summary of the order and its related records,
// the five lane steps and the action cards of the current stage.
#pragma once
#include "app/business/sales/stage_flow_values.h"
#include "app/business/shared/record_readers.h"

namespace kestrin::business {

struct SalesOrderFlowSummary
{
    QString stage = QStringLiteral("draft");
    QString stageLabel, stageColour, headline, description, panelTitle, hint;
    Json detail = Json::object();
    // Exact; the money all 0 when a sum leaves the decimal's range, the quantities likewise.
    ui::Quantity totalAmount;
    ui::Quantity orderedQuantity, shippedQuantity, inProgressQuantity, unshippedQuantity;
    ui::Quantity invoicedByRequests, invoicingInProgress, notInvoiced;
    ui::Quantity receivedByReceipts, notReceived;
    int planCount = 0;
    ui::Quantity pendingOutboundAmount, pendingInvoiceAmount, pendingReceivableAmount;
    bool started = false, approved = false, rejected = false, accepted = false, canSubmit = false, fulfilled = false,
         complete = false;
};

struct SalesOrderFlowActions
{
    std::function<void()> edit, submitApproval, openApprovals, openReceipts, openOutbounds, startInvoiceRequest, openInvoices;
    std::function<void(bool)> setAccepted;
};

SalesOrderFlowSummary buildSalesOrderFlowSummary(const Json &detail, const QList<Json> &invoiceApplyRecords,
                                                 const QList<Json> &outboundRecords, const QList<Json> &receiptRecords,
                                                 const QList<Json> &receivablePlans);
int salesOrderStageIndex(const SalesOrderFlowSummary &summary);
QList<StageStep> buildSalesOrderStageSteps(const SalesOrderFlowSummary &summary);
QList<StageActionCard> buildSalesOrderActionCards(const SalesOrderFlowSummary &summary, const SalesOrderFlowActions &actions,
                                                  bool submitting, bool acceptanceUpdating);
QString linkedContractStatusText(const SalesOrderFlowSummary &summary);

}  // namespace kestrin::business
