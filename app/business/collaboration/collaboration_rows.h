// How a collaboration record becomes a row: title, subtitle, coloured status and metrics; the
// status labels, the row actions a record offers, the invoice prefill and the receivable-plan groups.
#pragma once

#include "app/business/collaboration/collaboration_model.h"
#include "app/business/collaboration/invoice_issue_prefill.h"

#include <functional>

namespace kestrin::business {

struct CollaborationMetric
{
    QString label;
    QString value;
    bool operator==(const CollaborationMetric &) const = default;
};

struct CollaborationRecordSummary
{
    QString title;
    QString subtitle;  // may hold a line break
    QString statusText;
    QColor statusColor;
    QList<CollaborationMetric> metrics;
};

// What an action opens; the owner (the centre or the record list) binds it to its own operation.
enum class CollaborationActionTarget { businessDetail, openRecord, processInfo, receiptFlow, outboundTask, invoiceFlow };

struct CollaborationRowAction
{
    QString label;
    QColor background;
    QColor foreground;
    CollaborationActionTarget target = CollaborationActionTarget::businessDetail;
    std::function<void()> callback;
    // The ledger key of the change the action leads to sending; empty for one that only shows.
    QString changeKey;
};

struct CollaborationRowButton
{
    QString label;
    QColor colour;
    std::function<void()> callback;
    bool primary = false;
    QString changeKey;  // as its action's
};

struct CollaborationRecordRow
{
    QString title;
    QString subtitle;
    QString statusText;
    QColor statusColor;
    QList<CollaborationMetric> metrics;
    QList<CollaborationRowButton> buttons;
    std::function<void()> onTap;  // empty: the row does nothing when tapped
};

struct CollaborationPlanGroup
{
    CollaborationSourceRef source;
    QString title;
    QString partyName;
    int planCount = 0;
    QString latestPlanDate;
    // Exact sums; not in range when one of them leaves the decimal's range (shown as "-").
    ui::Quantity planSum;
    ui::Quantity receivedSum;
    ui::Quantity outstandingSum;
    bool sumsInRange = true;
};

QString joinShownParts(const QStringList &parts);
QString collaborationValueLabel(const Json &value, const QString &fallback);
QString approvalStatusLabel(const Json &value);
QColor approvalStatusColor(const Json &value);
QString receiptStatusLabel(const Json &value);
QColor receiptStatusColor(const Json &value);
QString outboundStatusLabel(const Json &record);
QColor outboundStatusColor(const Json &record);
QColor invoiceStatusColor(const Json &value);
qint64 taskStatusCode(const Json &value);
QString invoiceRowSubtitle(const Json &record);
QString formatProgressPercent(const Json &value);
QString formatCollaborationQuantity(const Json &value);
bool hasInvoiceResult(const Json &record);
QString invoiceActionLabel(const Json &record);
QString outboundActionLabel(const Json &record);
bool hasLinkedSaleBill(const Json &record);
InvoiceIssuePrefill invoicePrefillFromRecord(const Json &record);
// What a blue invoice issued from the prefill is held under in the space's ledger
// ("invoice-source:task-<id>", "invoice-source:application-<id>", "invoice-source:<type>-<source id>"),
// none when it names no task, application or source.
std::optional<QString> invoiceIssueSourceKey(const InvoiceIssuePrefill &prefill);
// The ledger key of the change an action of a record leads to sending (a receipt registered, a
// sales outbound started, a blue invoice issued for it); empty for an action that only shows.
QString collaborationActionChangeKey(BusinessCollaborationKind kind, CollaborationActionTarget target, const Json &record);

CollaborationRecordSummary buildCollaborationSummary(BusinessCollaborationKind kind, const Json &record);
// A button is primary when the row has two or more and it is the last one.
CollaborationRecordRow toCollaborationRecordRow(const CollaborationRecordSummary &summary, std::function<void()> onTap,
                                                const QList<CollaborationRowAction> &actions = {});

// The centre's buttons of a record (without callbacks): "查看业务" and the main action for sales
// outbound records of a sales order and invoice records of a sales order or project, else none.
QList<CollaborationRowAction> centreRowActions(BusinessCollaborationKind kind, const Json &record);

QList<CollaborationPlanGroup> groupReceivablePlans(const QList<Json> &plans);
CollaborationRecordSummary planGroupSummary(const CollaborationPlanGroup &group);

}  // namespace kestrin::business
