#include "app/approval/workflow/workflow_repository.h"

#include "app/approval/workflow/demo_workflow_repository.h"
#include "app/approval/workflow/live_workflow_repository.h"
#include "app/backend/api_url.h"
#include "app/backend/session_api_client.h"
#include "app/backend/session_store.h"

namespace kestrin::approval {

using kestrin::backend::jsonTextForm;

ApproverCandidate parseApproverCandidate(const Json &entry)
{
    const Json user = kestrin::backend::asStringKeyedMap(jsonAt(entry, "user"));
    ApproverCandidate candidate;
    candidate.id = jsonTextForm(jsonAt(user, "id")).value_or(jsonTextForm(jsonAt(entry, "id")).value_or(QString()));
    candidate.account = jsonTextForm(jsonAt(user, "account"));
    candidate.name = jsonTextForm(jsonAt(user, "name")).value_or(candidate.account.value_or(QStringLiteral("未命名用户")));
    return candidate;
}

Json startApprovalBody(const StartApprovalRequest &request)
{
    Json approvers;  // null while empty
    for (const QString &id : request.nextApprovers)
        approvers.push_back(approverIdValue(id));
    return Json{{"flowDefId", request.flowDefId},
                {"title", request.title.toStdString()},
                {"comment", request.comment ? Json(request.comment->toStdString()) : Json()},
                {"formData", request.formData},
                {"variables", request.variables.empty() ? Json() : request.variables},
                {"nextApprovers", approvers}};
}

WorkflowRepositoryPtr chooseWorkflowRepository(const kestrin::backend::SessionStore &sessionStore, bool productionBuild)
{
    if (auto client = kestrin::backend::createSessionApiClient(sessionStore))
        return std::make_shared<LiveWorkflowRepository>(std::move(client));
    if (productionBuild)
        return std::make_shared<EmptyWorkflowRepository>();
    return std::make_shared<DemoWorkflowRepository>(sessionStore.user());
}

WorkflowRepositoryPtr chooseWorkflowRepository(const kestrin::backend::SessionStore &sessionStore)
{
    return chooseWorkflowRepository(sessionStore, kestrin::backend::isProductionBuild());
}

}  // namespace kestrin::approval
