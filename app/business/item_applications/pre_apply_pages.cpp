/*
 * Gives the page registry a factory that builds the list page on the request session's shared
 * store, and connects the session's scope key to reconnect, so a page left open follows a changed
 * session.
 */
#include "app/business/item_applications/pre_apply_pages.h"

#include "app/business/item_applications/pre_apply_list_page.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"

namespace kestrin::business::preapply {

void registerItemApplicationPages()
{
    registerBusinessPage(BusinessPageId::itemApplicationList, [](const BusinessPageRequest &request) -> QWidget * {
        // Without a session there is no store to build on, so the caller gets a null page.
        if (!request.session)
            return nullptr;
        auto *page = new PreApplyListPage(request.session->sharedStore());
        QObject::connect(request.session, &BusinessSession::scopeKeyChanged, page, &PreApplyListPage::reconnect);
        return page;
    });
}

}  // namespace kestrin::business::preapply
