/*
 * Ties three page ids to functions that build the matching widget from a generic request. Each
 * builder turns the request's optional fields into constructor arguments. The detail and record
 * pages need a record id, and the record page also a payload of the right type; without them their
 * builders return null and no page is made.
 */
#include "app/business/sales/sales_pages.h"

#include "app/business/sales/business_detail_page.h"
#include "app/business/sales/ledger_list_page.h"
#include "app/business/sales/order_records_page.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"

namespace kestrin::business {

namespace {

// The business detail: a sales order stays one, any other kind is a project.
QWidget *businessDetailEntry(const BusinessPageRequest &request)
{
    if (!request.recordId)
        return nullptr;
    const BusinessDetailKind kind = request.detailKind == BusinessDetailKind::salesOrder ? BusinessDetailKind::salesOrder : BusinessDetailKind::project;
    return new BusinessDetailPage(kind, *request.recordId, request.title, request.session, request.desktop);
}

}  // namespace

void registerSalesPages()
{
    registerBusinessPage(BusinessPageId::ledgerList, [](const BusinessPageRequest &request) -> QWidget * {
        // A request that names no kind opens the project ledger.
        return new LedgerListPage(request.detailKind.value_or(BusinessDetailKind::project), request.session);
    });
    registerBusinessPage(BusinessPageId::businessDetail, businessDetailEntry);
    registerBusinessPage(BusinessPageId::salesOrderRecords, [](const BusinessPageRequest &request) -> QWidget * {
        // The pointer form of any_cast gives null for an empty payload or one of another type,
        // where the value form would throw.
        const auto *kind = std::any_cast<SalesOrderCollaborationKind>(&request.payload);
        if (!request.recordId || !kind)
            return nullptr;
        return new SalesOrderCollaborationRecordsPage(request.session ? request.session->newClient() : nullptr, *kind, *request.recordId,
                                                      request.title, request.subtitle);
    });
}

}  // namespace kestrin::business
