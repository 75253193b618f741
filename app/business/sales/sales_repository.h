// The backend requests of the project and sales-order pages: a ledger page, one detail load with
// its related pages, submission for approval, the customer acceptance, milestone logs and reports,
// and a page of an order's collaboration records.
#pragma once
#include "app/backend/api_client.h"
#include "app/business/sales/business_detail_rules.h"
#include "app/business/sales/ledger_rows.h"
#include <QCoroTask>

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

QCoro::Task<> submitBusinessForApproval(backend::ApiClientPtr client, BusinessDetailKind kind, qint64 id);
QCoro::Task<> putSalesOrderAcceptance(backend::ApiClientPtr client, Json body);
QCoro::Task<QList<Json>> loadMilestoneLog(backend::ApiClientPtr client, qint64 milestoneId);
QCoro::Task<> postMilestoneProgress(backend::ApiClientPtr client, qint64 milestoneId, Json body);

}  // namespace kestrin::business
