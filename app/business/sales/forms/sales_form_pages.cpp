/*
 * Ties the project and sales-order page ids to factories, each building a new page from the
 * request's record id, session and desktop flag. The page is created without a parent, so whoever
 * asked for it must take ownership.
 */
#include "app/business/sales/forms/sales_form_pages.h"

#include "app/business/sales/forms/project_form_page.h"
#include "app/business/sales/forms/sales_order_form_page.h"
#include "app/business/shared/business_page_registry.h"

namespace kestrin::business {

void registerSalesFormPages()
{
    registerBusinessPage(BusinessPageId::projectForm, [](const BusinessPageRequest &request) -> QWidget * {
        return new ProjectFormPage(request.recordId, request.session, request.desktop);
    });
    registerBusinessPage(BusinessPageId::salesOrderForm, [](const BusinessPageRequest &request) -> QWidget * {
        return new SalesOrderFormPage(request.recordId, request.session, request.desktop);
    });
}

}  // namespace kestrin::business
