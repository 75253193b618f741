#include "app/approval/workflow/live_workflow_repository.h"

#include "app/approval/approval_change_keys.h"
#include "app/approval/start/lost_start_check.h"
#include "app/approval/workflow/workflow_form_request.h"
#include "app/backend/api_exception.h"
#include "app/backend/change_ledger.h"
#include "app/backend/multipart_upload.h"

namespace kestrin::approval {

using kestrin::backend::asStringKeyedMap;
using kestrin::backend::getJson;
using kestrin::backend::jsonTextForm;
using kestrin::backend::sessionUnavailableError;

LiveWorkflowRepository::LiveWorkflowRepository(kestrin::backend::ApiClientPtr client)
    : m_client(std::move(client))
{
}

QCoro::Task<QList<WorkflowDefinitionGroup>> LiveWorkflowRepository::fetchPublishedDefinitions()
{
    const auto client = m_client;
    const Json reply = co_await getJson(*client, QStringLiteral("/workflow/definition/published"));
    const Json &data = jsonAt(reply, "data");
    co_return readPublishedDefinitions(data.is_array() ? data : Json::array());
}

QCoro::Task<WorkflowDefinitionDetail> LiveWorkflowRepository::fetchDefinitionDetail(qint64 definitionId)
{
    const auto client = m_client;
    const Json reply = co_await getJson(*client, QStringLiteral("/workflow/definition/%1").arg(definitionId));
    const Json data = asStringKeyedMap(jsonAt(reply, "data"));
    const std::optional<QString> process = definitionProcessText(data);
    WorkflowDefinitionDetail detail;
    detail.definition = readDefinitionOfDetail(data, definitionId);
    if (const auto formId = startFormIdOf(process))
        detail.formFields = co_await fetchFormFields(*client, *formId);
    const NextApproverRequirement requirement = nextApproverRequirementOf(process);
    detail.requiresNextApprover = requirement.required;
    detail.nextApproverNodeName = requirement.nodeName;
    co_return detail;
}

QCoro::Task<QList<ApproverCandidate>> LiveWorkflowRepository::fetchApproverCandidates()
{
    const auto client = m_client;
    const Json reply = co_await getJson(*client, QStringLiteral("/userOrg"), {{QStringLiteral("enable"), QStringLiteral("true")}});
    QList<ApproverCandidate> candidates;
    const Json &data = jsonAt(reply, "data");
    if (!data.is_array())
        co_return candidates;
    for (const Json &entry : data) {
        ApproverCandidate candidate = parseApproverCandidate(asStringKeyedMap(entry));
        if (!candidate.id.isEmpty())
            candidates.append(std::move(candidate));
    }
    co_return candidates;
}

QCoro::Task<UploadedFileRecord> LiveWorkflowRepository::uploadWorkflowFile(WorkflowUploadRequest request)
{
    const auto client = m_client;
    kestrin::backend::UploadFilePart part;
    part.fileName = request.fileName;
    part.bytes = request.bytes;
    part.contentType = request.contentType;
    const Json reply = co_await kestrin::backend::uploadMultipart(
        *client, QStringLiteral("/file/upload"), {{QStringLiteral("path"), request.uploadPath}}, {part});
    const Json data = asStringKeyedMap(jsonAt(reply, "data"));
    const auto textOf = [&](const char *key) { return jsonTextForm(jsonAt(data, key)); };
    UploadedFileRecord record;
    record.id = jsonAt(data, "id");
    record.name = textOf("originName").value_or(textOf("name").value_or(request.fileName));
    record.url = textOf("url").value_or(QString());
    record.size = kestrin::backend::readIntValue(jsonAt(data, "byteSize"))
                      .value_or(kestrin::backend::readIntValue(jsonAt(data, "size")).value_or(request.bytes.size()));
    co_return record;
}

QCoro::Task<> LiveWorkflowRepository::startApprovalInstance(StartApprovalRequest request)
{
    const auto client = m_client;
    kestrin::backend::ChangeRequest change{{request.changeKey, approvalStartProcessKey(request.flowDefId)},
                                           QStringLiteral("发起审批"), request.owner};
    change.listedIn = initiatedInstanceList();
    co_await kestrin::backend::postChange(*client, std::move(change), QStringLiteral("/workflow/instance/start"), {},
                                          startApprovalBody(request));
}

QCoro::Task<> LiveWorkflowRepository::checkLostStarts()
{
    const auto client = m_client;
    co_await approval::checkLostStarts(client, true);
}

QCoro::Task<QList<WorkflowDefinitionGroup>> EmptyWorkflowRepository::fetchPublishedDefinitions()
{
    throw sessionUnavailableError();
    co_return {};
}

QCoro::Task<WorkflowDefinitionDetail> EmptyWorkflowRepository::fetchDefinitionDetail(qint64)
{
    throw sessionUnavailableError();
    co_return {};
}

QCoro::Task<QList<ApproverCandidate>> EmptyWorkflowRepository::fetchApproverCandidates()
{
    throw sessionUnavailableError();
    co_return {};
}

QCoro::Task<UploadedFileRecord> EmptyWorkflowRepository::uploadWorkflowFile(WorkflowUploadRequest)
{
    throw sessionUnavailableError();
    co_return {};
}

QCoro::Task<> EmptyWorkflowRepository::startApprovalInstance(StartApprovalRequest)
{
    throw sessionUnavailableError();
    co_return;
}

}  // namespace kestrin::approval
