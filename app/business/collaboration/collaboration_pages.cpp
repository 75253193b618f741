/*
 * Connects the collaboration pages to the business page registry by giving it one factory function
 * for each page id. A factory reads the request's payload, chooses an API client and returns a new
 * page, or null when something it needs is absent. registerCollaborationPages must have run before
 * one of these pages is opened through the registry. The record list builds a whole config from
 * its request, while the task pages share registerTaskPage.
 */
#include "app/business/collaboration/collaboration_pages.h"

#include "app/backend/session_store.h"
#include "app/business/collaboration/collaboration_record_list_page.h"
#include "app/business/collaboration/tasks/linked_document_pages.h"
#include "app/business/collaboration/tasks/receipt_registration_page.h"
#include "app/business/collaboration/tasks/sales_outbound_task_page.h"
#include "app/business/collaboration/tasks/source_task_pages.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"

namespace kestrin::business {

namespace {

// The opener's client, else a new one of the session.
backend::ApiClientPtr taskPageClient(const BusinessPageRequest &request)
{
    if (request.apiClient)
        return request.apiClient;
    // With neither a client nor a session the result is null, which the factory in
    // registerTaskPage answers with no page.
    return request.session ? request.session->newClient() : nullptr;
}

using TaskPageMaker = QWidget *(*)(backend::ApiClientPtr apiClient, Json record, bool desktop);

// A task page takes the record the opener passes, the opener's client and its presentation.
void registerTaskPage(BusinessPageId page, TaskPageMaker make)
{
    registerBusinessPage(page, [make](const BusinessPageRequest &request) -> QWidget * {
        // The pointer form of any_cast gives null instead of throwing when the payload is empty or
        // of another type. The payload must therefore hold exactly a Json; a type that merely
        // converts to Json is not accepted.
        const auto *record = std::any_cast<Json>(&request.payload);
        backend::ApiClientPtr client = taskPageClient(request);
        if (!record || !client)
            return nullptr;
        return make(std::move(client), *record, request.desktop);
    });
}

}  // namespace

void registerCollaborationPages()
{
    registerBusinessPage(BusinessPageId::collaborationRecordList, [](const BusinessPageRequest &request) -> QWidget * {
        const auto *settings = std::any_cast<CollaborationListRequest>(&request.payload);
        // The session is required here even if the request brings its own client, because the
        // scope key and the user are read from it.
        if (!settings || !request.session)
            return nullptr;
        CollaborationListConfig config;
        config.apiClient = request.apiClient ? request.apiClient : request.session->newClient();
        config.kind = settings->kind;
        config.session = request.session;
        config.sessionScopeKey = request.session->scopeKey();
        config.extraQuery = settings->extraQuery;
        config.title = settings->title.value_or(QString());
        // Without withSessionUser, or with nobody signed in, config.user keeps its empty id and
        // name, and those are what the scope match and the approval filters then see.
        if (const auto &user = request.session->store().user(); user && settings->withSessionUser)
            config.user = {user->id, user->name};
        config.scope = settings->scope;
        config.autoStart = settings->autoStart;
        config.desktop = request.desktop;
        return new CollaborationRecordListPage(std::move(config));
    });
    registerTaskPage(BusinessPageId::receiptRegistration, &ReceiptRegistrationPage::create);
    registerTaskPage(BusinessPageId::cashierJournal, &CashierJournalPage::create);
    registerTaskPage(BusinessPageId::invoiceRequest, &InvoiceRequestPage::create);
    registerTaskPage(BusinessPageId::receiptTask, &ReceiptTaskPage::create);
    registerTaskPage(BusinessPageId::invoiceTask, &InvoiceTaskPage::create);
    registerTaskPage(BusinessPageId::salesOutboundTask, &SalesOutboundTaskPage::create);
}

}  // namespace kestrin::business
