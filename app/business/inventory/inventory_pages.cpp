/*
 * Registers a factory that turns another feature's page request into a sales-out bill form tied to
 * the requested sales order. It gives back nullptr when there is no client or no order id.
 */
#include "app/business/inventory/inventory_pages.h"

#include "app/business/inventory/inventory_bill_form.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"

namespace kestrin::business {

void registerInventoryPages()
{
    // A sales-out bill made from the sales order request.recordId, bound back to it after the save.
    registerBusinessPage(BusinessPageId::inventoryBillForm, [](const BusinessPageRequest &request) -> QWidget * {
        // The request's own client goes first; only without one does the session make a new one.
        // No parent is passed to the page, so whoever asked for it owns it.
        backend::ApiClientPtr client = request.apiClient;
        if (!client && request.session)
            client = request.session->newClient();
        if (!client || !request.recordId)
            return nullptr;
        auto *page = new InventoryBillFormPage(client, InventoryDocumentKind::sale, std::nullopt,
                                               SourceSalesOrder{*request.recordId, request.collaborationTaskId}, request.desktop);
        page->setSession(request.session);
        return page;
    });
}

}  // namespace kestrin::business
