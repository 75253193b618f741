#include "app/business/parties/party_pages.h"

#include "app/business/parties/party_contract_list_page.h"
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
}

}  // namespace kestrin::business
