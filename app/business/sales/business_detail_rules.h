// What the business detail page derives from its loaded data: the effective approval status, the
// edit rules, the collaboration tab, the labels and chip colours of the header, the metrics and
// the customer-acceptance body of a sales order.
#pragma once
#include "app/business/shared/record_readers.h"
#include "app/business/shared/work_items.h"
#include <QList>
#include <QString>

namespace kestrin::business {

// One load of a project or sales order: the record and its related pages (page 1 each).
struct BusinessDetailData
{
    Json detail = Json::object();
    QList<Json> approvalRecords;
    QList<Json> receivablePlans;
    QList<Json> invoiceApplyRecords;
    QList<Json> receiptRecords;
    QList<Json> acceptanceRecords;  // project only
    QList<Json> outboundRecords;    // sales order only
    qint64 approvalTotal = 0;
    qint64 receivableTotal = 0;
    qint64 invoiceTotal = 0;
    qint64 receiptTotal = 0;
    qint64 outboundTotal = 0;

    bool hasDetail() const { return detail.is_object() && !detail.empty(); }
    QList<Json> milestones() const;
};

// The first approval record's approvalStatus, else the record's own.
Json effectiveApprovalStatus(const BusinessDetailData &data);
// A status map's code; 0 for a bare code or anything else (the edit rules' reading).
int mapStatusCode(const Json &status);
bool canEditProject(BusinessDetailKind kind, const BusinessDetailData &data);
bool canEditSalesOrder(BusinessDetailKind kind, const BusinessDetailData &data);

// "approval", "outbound", "receipt", "invoice", "receivable" (orders) or "acceptance", "approval",
// "receivable", "receipt", "invoice" (projects): the largest count wins, ties by that order.
QString chooseCollaborationTab(BusinessDetailKind kind, const BusinessDetailData &data);

QString projectStageLabel(const BusinessDetailData &data);
QString projectApprovalLabel(const BusinessDetailData &data);
QString salesOrderApprovalLabel(const BusinessDetailData &data);
QString salesOrderFulfilmentLabel(const BusinessDetailData &data);
QString stageChipColour(const QString &text);
QString approvalChipColour(const QString &text);
QString detailAmountOwnerLine(BusinessDetailKind kind, const Json &detail);
QString detailTitle(BusinessDetailKind kind, const Json &detail, const QString &pageTitle);
QString detailSubtitle(BusinessDetailKind kind, const Json &detail);

struct DetailMetricValue
{
    QString label;
    QString value;
    QString caption;
    QString colour;
};
QList<DetailMetricValue> detailMetrics(BusinessDetailKind kind, const BusinessDetailData &data);

// The whole order body with `accepted`; empty when the detail is empty.
Json salesOrderAcceptanceBody(qint64 id, const Json &detail, bool accepted);

}  // namespace kestrin::business
