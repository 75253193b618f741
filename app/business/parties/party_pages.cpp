/*
 * Ties six page ids to functions that build the matching widget from a request. Parties and
 * contracts share the list and detail classes, told apart by the list kind, while each has its own
 * form class. Call it before one of these pages is requested, since the registry learns of them
 * here.
 */
#include "app/business/parties/party_pages.h"

#include "app/business/parties/contract_form_page.h"
#include "app/business/parties/party_contract_detail_page.h"
#include "app/business/parties/party_contract_list_page.h"
#include "app/business/parties/party_form_page.h"
#include "app/business/shared/business_page_registry.h"

namespace kestrin::business {

void registerPartyPages()
{
    registerBusinessPage(BusinessPageId::partyList, [](const BusinessPageRequest &request) -> QWidget * {
        return new PartyContractListPage(BusinessEntryListKind::customer, request.session);
    });
    registerBusinessPage(BusinessPageId::contractList, [](const BusinessPageRequest &request) -> QWidget * {
        return new PartyContractListPage(BusinessEntryListKind::contract, request.session);
    });
    // A detail page needs a record, so a request without an id yields a null widget that the
    // requester must expect.
    registerBusinessPage(BusinessPageId::partyDetail, [](const BusinessPageRequest &request) -> QWidget * {
        return request.recordId ? new PartyContractDetailPage(BusinessEntryListKind::customer, *request.recordId, request.session) : nullptr;
    });
    registerBusinessPage(BusinessPageId::contractDetail, [](const BusinessPageRequest &request) -> QWidget * {
        return request.recordId ? new PartyContractDetailPage(BusinessEntryListKind::contract, *request.recordId, request.session) : nullptr;
    });
    // The id is passed on as an optional: without one the form opens for a new party.
    registerBusinessPage(BusinessPageId::partyForm, [](const BusinessPageRequest &request) -> QWidget * {
        return new PartyFormPage(request.recordId, request.session);
    });
    registerBusinessPage(BusinessPageId::contractForm, [](const BusinessPageRequest &request) -> QWidget * {
        return new ContractFormPage(request.recordId, request.session);
    });
}

}  // namespace kestrin::business
