#include "fakes/fake_workflow_backend.h"

namespace kestrin::fakes {

namespace {

using Json = nlohmann::ordered_json;

FakeResponse workflowEnvelope(const Json &data)
{
    return FakeResponse::envelope(data);
}

FakeResponse workflowNotFound()
{
    return FakeResponse::json({{"code", 404}, {"msg", "记录不存在"}});
}

// The number between a path prefix and the rest ("/workflow/instance/5001/detail" → 5001).
qint64 idAfter(const QString &path, const QString &prefix)
{
    const QString rest = path.mid(path.indexOf(prefix) + prefix.size());
    return rest.section(QLatin1Char('/'), 0, 0).toLongLong();
}

} // namespace

FakeWorkflowBackend::FakeWorkflowBackend(FakeBackend &backend)
    : m_backend(backend)
{
    // Prefix routes first: a later route wins, so the exact paths below take precedence.
    m_backend.handle("GET", QStringLiteral("/workflow/instance/*"), [this](const FakeRequest &request) {
        const auto found = m_data.instanceDetails.constFind(idAfter(request.path, QStringLiteral("/workflow/instance/")));
        return found == m_data.instanceDetails.constEnd() ? workflowNotFound() : workflowEnvelope(*found);
    });
    // approve, reject, return, claim, urge, revoke, read and start all answer with an empty success.
    for (const char *path : {"/workflow/task/*", "/workflow/instance/*", "/workflow/cc/*"})
        m_backend.handle("POST", QString::fromLatin1(path), [](const FakeRequest &) { return workflowEnvelope(nullptr); });

    for (const char *path : {"/workflow/task/todo", "/workflow/task/done", "/workflow/instance/my-initiated", "/workflow/cc"}) {
        const QString listPath = QString::fromLatin1(path);
        m_backend.handle("GET", listPath, [this, listPath](const FakeRequest &request) { return listPage(listPath, request); });
    }
    m_backend.handle("GET", QStringLiteral("/workflow/task/todo/count"),
                     [this](const FakeRequest &) { return workflowEnvelope(m_data.todoCount); });
    m_backend.handle("GET", QStringLiteral("/workflow/definition/*"), [this](const FakeRequest &request) {
        const auto found = m_data.definitions.constFind(idAfter(request.path, QStringLiteral("/workflow/definition/")));
        return found == m_data.definitions.constEnd() ? workflowNotFound() : workflowEnvelope(*found);
    });
    m_backend.handle("GET", QStringLiteral("/workflow/definition/published"),
                     [this](const FakeRequest &) { return workflowEnvelope(m_data.publishedDefinitions); });
    m_backend.handle("GET", QStringLiteral("/workflow/form/*"), [this](const FakeRequest &request) {
        const auto found = m_data.forms.constFind(idAfter(request.path, QStringLiteral("/workflow/form/")));
        return found == m_data.forms.constEnd() ? workflowNotFound() : workflowEnvelope(*found);
    });
    m_backend.handle("GET", QStringLiteral("/userOrg"),
                     [this](const FakeRequest &) { return workflowEnvelope(m_data.approverCandidates); });
}

FakeResponse FakeWorkflowBackend::listPage(const QString &path, const FakeRequest &request) const
{
    const Json rows = m_data.lists.value(path, Json::array());
    const int pageNumber = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt();
    const int pageSize = qMax(1, request.query.queryItemValue(QStringLiteral("pageSize")).toInt());
    Json page = Json::array();
    for (size_t i = size_t(pageNumber) * size_t(pageSize); i < rows.size() && page.size() < size_t(pageSize); ++i)
        page.push_back(rows[i]);
    const int total = m_data.totals.value(path, int(rows.size()));
    return FakeResponse::json({{"code", 0}, {"msg", "ok"}, {"data", page}, {"total", total}, {"pageNumber", pageNumber}});
}

Json FakeWorkflowBackend::todoRow(qint64 id, qint64 instanceId, const QString &flowTitle, const QString &flowDefName)
{
    return {{"id", id},
            {"flowInstId", instanceId},
            {"flowTitle", flowTitle.toStdString()},
            {"flowDefName", flowDefName.toStdString()},
            {"nodeId", "finance-review"},
            {"nodeName", "财务审批"},
            {"initiatorName", "申请人甲"},
            {"status", "PENDING"},
            {"claimTime", "2026-05-01T09:00:00"},
            {"createTime", "2026-05-01T08:00:00"}};
}

} // namespace kestrin::fakes
