/*
 * Turns an entry kind into a newly built page, returned without a parent, so the caller must take
 * ownership.
 */
#include "app/business/inventory/inventory_home_page.h"
#include "app/business/inventory/inventory_list_page.h"
#include "app/business/inventory/inventory_report_page.h"
#include "app/business/inventory/stock_query_page.h"

namespace kestrin::business {

QWidget *buildInventoryEntryPage(InventoryEntryKind kind, BusinessSession *session)
{
    // The first flag is set for returns and the second for sales, so saleReturn passes both as
    // true.
    switch (kind) {
    case InventoryEntryKind::purchase:
        return new InventoryListPage({false, false}, session);
    case InventoryEntryKind::purchaseReturn:
        return new InventoryListPage({true, false}, session);
    case InventoryEntryKind::sale:
        return new InventoryListPage({false, true}, session);
    case InventoryEntryKind::saleReturn:
        return new InventoryListPage({true, true}, session);
    case InventoryEntryKind::stock:
        return new InventoryStockQueryPage(session);
    // Falls through to the report page, so each path returns one.
    case InventoryEntryKind::report:
        break;
    }
    return new InventoryReportPage(session);
}

}  // namespace kestrin::business
