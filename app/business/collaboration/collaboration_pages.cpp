#include "app/business/collaboration/collaboration_pages.h"

#include "app/backend/session_store.h"
#include "app/business/collaboration/collaboration_record_list_page.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"

namespace kestrin::business {

void registerCollaborationPages()
{
    registerBusinessPage(BusinessPageId::collaborationRecordList, [](const BusinessPageRequest &request) -> QWidget * {
        const auto *settings = std::any_cast<CollaborationListRequest>(&request.payload);
        if (!settings || !request.session)
            return nullptr;
        CollaborationListConfig config;
        config.apiClient = request.apiClient ? request.apiClient : request.session->newClient();
        config.kind = settings->kind;
        config.session = request.session;
        config.sessionScopeKey = request.session->scopeKey();
        config.extraQuery = settings->extraQuery;
        config.title = settings->title.value_or(QString());
        if (const auto &user = request.session->store().user())
            config.user = {user->id, user->name};
        config.scope = settings->scope;
        config.autoStart = settings->autoStart;
        config.desktop = request.desktop;
        return new CollaborationRecordListPage(std::move(config));
    });
}

}  // namespace kestrin::business
