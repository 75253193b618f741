/*
 * Gathers the features' page registrations behind one call that can be repeated without
 * registering again.
 */
#include "app/business/section/business_pages.h"

#include "app/business/collaboration/collaboration_pages.h"
#include "app/business/inventory/inventory_pages.h"
#include "app/business/item_applications/pre_apply_pages.h"
#include "app/business/parties/party_pages.h"
#include "app/business/sales/forms/sales_form_pages.h"
#include "app/business/sales/sales_pages.h"

namespace kestrin::business {

void registerBusinessPages()
{
    // The initialiser of a function-local static runs on the first call only, and a second thread
    // arriving meanwhile waits for it to finish, so pages are registered before either returns.
    static const bool registered = [] {
        // Each feature folder registers its own pages here, one call per feature.
        registerPartyPages();
        registerInventoryPages();
        registerCollaborationPages();
        preapply::registerItemApplicationPages();
        registerSalesPages();
        registerSalesFormPages();
        return true;
    }();
    (void)registered;
}

}  // namespace kestrin::business
