// The data source of the start-approval page: the published catalogue, one definition with its
// form and next-approver rule, the approver candidates, attachment upload and the start request;
// live over the backend, unavailable, or the built-in demonstration catalogue.
#pragma once

#include "app/approval/workflow/workflow_definition.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace kestrin::backend {
class ChangeLedger;
}

namespace kestrin::backend {
class SessionStore;
struct SignedInUser;
}

namespace kestrin::approval {

struct ApproverCandidate
{
    QString id;  // may be empty when read; candidate lists hold none such
    QString name;
    std::optional<QString> account;

    bool operator==(const ApproverCandidate &) const = default;
};

struct WorkflowUploadRequest
{
    QString fileName;
    QByteArray bytes;
    std::optional<QString> uploadPath;
    QString contentType = QStringLiteral("application/octet-stream");
};

struct UploadedFileRecord
{
    Json id;  // the server's value as it is
    QString name;
    QString url;
    std::optional<qint64> size;

    bool operator==(const UploadedFileRecord &) const = default;
};

struct StartApprovalRequest
{
    qint64 flowDefId = 0;
    QString title;
    std::optional<QString> comment;
    Json formData = Json::object();   // field values in field order
    Json variables = Json::object();  // sent as null while empty
    QStringList nextApprovers;        // candidate ids
    // Not sent: what the space's ledger holds the start under, and the form waiting for it.
    QString changeKey;
    QPointer<const QObject> owner;
};

class WorkflowRepository
{
public:
    virtual ~WorkflowRepository() = default;

    virtual QCoro::Task<QList<WorkflowDefinitionGroup>> fetchPublishedDefinitions() = 0;
    virtual QCoro::Task<WorkflowDefinitionDetail> fetchDefinitionDetail(qint64 definitionId) = 0;
    virtual QCoro::Task<QList<ApproverCandidate>> fetchApproverCandidates() = 0;
    virtual QCoro::Task<UploadedFileRecord> uploadWorkflowFile(WorkflowUploadRequest request) = 0;
    virtual QCoro::Task<> startApprovalInstance(StartApprovalRequest request) = 0;
    // The signed-in space's ledger the starts are held in; none where nothing is sent.
    virtual std::shared_ptr<kestrin::backend::ChangeLedger> changes() const { return nullptr; }
    // Reads whether the starts of unknown outcome were made and settles those it decides.
    virtual QCoro::Task<> checkLostStarts() { co_return; }
};

using WorkflowRepositoryPtr = std::shared_ptr<WorkflowRepository>;

// Only absent or null values fall through: user id, else the entry's id, else ""; user name,
// else user account, else "未命名用户".
ApproverCandidate parseApproverCandidate(const Json &entry);
// {"flowDefId","title","comment","formData","variables","nextApprovers"}, nulls kept.
Json startApprovalBody(const StartApprovalRequest &request);

// Live when the session's base URL is not blank; else unavailable in a production build, else the
// demonstration catalogue for the signed-in user.
WorkflowRepositoryPtr chooseWorkflowRepository(const kestrin::backend::SessionStore &sessionStore, bool productionBuild);
WorkflowRepositoryPtr chooseWorkflowRepository(const kestrin::backend::SessionStore &sessionStore);

}  // namespace kestrin::approval
