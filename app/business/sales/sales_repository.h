// The backend requests of the project and sales-order pages: a ledger page, one detail load with
// its related pages, submission for approval, the customer acceptance, milestone logs and reports,
// and a page of an order's collaboration records.
#pragma once
#include "app/backend/api_client.h"
#include "app/business/sales/business_detail_rules.h"
#include "app/business/sales/ledger_rows.h"
#include "app/business/shared/held_write_check.h"
#include <QCoroTask>
#include <QPointer>

namespace kestrin::business {

struct LedgerPageReply
{
    QList<WorkItem> rows;
    qint64 total = 0;
};

// Rows only from a `data` list; a missing total is 0.
QCoro::Task<LedgerPageReply> loadLedgerPage(backend::ApiClientPtr client, BusinessDetailKind kind, int page, LedgerFilters filters);

// The record and its six related pages. The record and the plan page decide failure; the others
// give empty lists. With recordAfterApprovals the record is asked for once the approval page answered.
QCoro::Task<BusinessDetailData> loadBusinessDetailData(backend::ApiClientPtr client, BusinessDetailKind kind, qint64 id,
                                                       bool recordAfterApprovals);

// The key a project ("project:<id>") or sales order ("sales-order:<id>") is held under.
QString businessDocumentKey(BusinessDetailKind kind, qint64 id);

// The changes name the page waiting for them (owner) and are held under the document's key.
QCoro::Task<> submitBusinessForApproval(backend::ApiClientPtr client, BusinessDetailKind kind, qint64 id,
                                        QPointer<const QObject> owner);
QCoro::Task<> putSalesOrderAcceptance(backend::ApiClientPtr client, qint64 orderId, Json body, QPointer<const QObject> owner);
QCoro::Task<QList<Json>> loadMilestoneLog(backend::ApiClientPtr client, qint64 milestoneId);
// Where a progress report shows once saved: an entry of the milestone's log carrying every field
// sent (the log may name the status as a code-and-label map). Log entries carry no id: each is
// known by its content and how many entries before it read the same, so a report identical to an
// earlier one is taken as written only when the log holds one more such entry than before the send.
StoredDocumentReads milestoneProgressReads(qint64 milestoneId);
// Held under "milestone:<id>"; the log is read before the send (milestoneProgressReads).
QCoro::Task<> postMilestoneProgress(backend::ApiClientPtr client, qint64 milestoneId, Json body, QPointer<const QObject> owner);

}  // namespace kestrin::business
