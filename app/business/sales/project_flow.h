// The project's stage board, as values: the flow summary of the project, its milestones and its
// related records, the five lane steps and the action cards of the current stage.
#pragma once
#include "app/business/sales/stage_flow_values.h"
#include "app/business/shared/record_readers.h"

namespace kestrin::business {

struct ProjectFlowSummary
{
    Json detail = Json::object();
    QList<Json> milestones;
    QString stageKey = QStringLiteral("draft");
    QString stageLabel, stageColour, headline, hint, panelTitle, panelHint;
    // Exact; all 0 when a sum leaves the decimal's range.
    ui::Quantity totalAmount;
    int closedCount = 0, inProgressCount = 0, notStartedCount = 0, awaitingCount = 0;
    ui::Quantity receivedAmount, unreceivedAmount, invoicedAmount, invoicingAmount, notInvoicedAmount;
    int planCount = 0;
    bool canSubmit = false, submitted = false, approved = false, rejected = false, finished = false;
};

struct ProjectFlowActions
{
    std::function<void()> edit;  // none when editing is not allowed
    std::function<void()> submitApproval, openApprovals, openReceipts, openInvoices, startInvoiceRequest, openAcceptances;
};

ProjectFlowSummary deriveProjectFlowSummary(const QList<Json> &approvalRecords, const Json &detail,
                                            const QList<Json> &invoiceApplyRecords, const QList<Json> &milestones,
                                            const QList<Json> &receiptRecords, const QList<Json> &receivablePlans);
int projectStageIndex(const ProjectFlowSummary &summary);
QList<StageStep> buildProjectStageSteps(const ProjectFlowSummary &summary);
QList<StageActionCard> buildProjectActionCards(const ProjectFlowSummary &summary, const ProjectFlowActions &actions, bool submitting);

}  // namespace kestrin::business
