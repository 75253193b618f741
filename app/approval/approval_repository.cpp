#include "app/approval/approval_repository.h"

#include "app/approval/demo/demo_approval_repository.h"
#include "app/approval/empty_approval_repository.h"
#include "app/approval/live_approval_repository.h"
#include "app/backend/api_url.h"
#include "app/backend/session_api_client.h"

namespace kestrin::approval {

ApprovalRepositoryPtr chooseApprovalRepository(const kestrin::backend::SessionStore &sessionStore, bool productionBuild)
{
    if (auto client = kestrin::backend::createSessionApiClient(sessionStore))
        return std::make_shared<LiveApprovalRepository>(std::move(client));
    if (productionBuild)
        return std::make_shared<EmptyApprovalRepository>();
    return std::make_shared<DemoApprovalRepository>();
}

ApprovalRepositoryPtr chooseApprovalRepository(const kestrin::backend::SessionStore &sessionStore)
{
    return chooseApprovalRepository(sessionStore, kestrin::backend::isProductionBuild());
}

}  // namespace kestrin::approval
