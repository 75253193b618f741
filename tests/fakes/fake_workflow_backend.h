#pragma once
// The workflow endpoints of the company backend over a small data set, on top of FakeBackend:
// the four approval lists (paged by pageNumber / pageSize), the to-do count, instance details,
// the seven actions, the definition catalogue, forms, approver candidates, file upload and start.
// Tests change the data set before the requests and read paths, queries and bodies from the log.

#include "fakes/fake_http_server.h"

#include <QMap>
#include <QString>

namespace kestrin::fakes {

struct WorkflowDataSet
{
    using Json = nlohmann::ordered_json;

    // Rows of each list, keyed by its path ("/workflow/task/todo", "/workflow/task/done",
    // "/workflow/instance/my-initiated", "/workflow/cc").
    QMap<QString, Json> lists;
    // A total to report instead of the row count, per list path.
    QMap<QString, int> totals;
    int todoCount = 0;
    QMap<qint64, Json> instanceDetails;  // "data" of "/workflow/instance/<id>/detail"
    Json publishedDefinitions = Json::array();
    QMap<qint64, Json> definitions;  // "data" of "/workflow/definition/<id>"
    QMap<qint64, Json> forms;        // "data" of "/workflow/form/<id>"
    Json approverCandidates = Json::array();
};

class FakeWorkflowBackend
{
public:
    // Installs the routes on the backend; they read the data set at each request.
    explicit FakeWorkflowBackend(FakeBackend &backend);

    WorkflowDataSet &data() { return m_data; }
    FakeBackend &backend() { return m_backend; }

    // Every request to a path under the context path, e.g. "/workflow/task/approve".
    QList<FakeRequest> requestsTo(const QString &path) const { return m_backend.requestsTo(path); }

    // One row of a to-do list in the backend's form.
    static nlohmann::ordered_json todoRow(qint64 id, qint64 instanceId, const QString &flowTitle,
                                          const QString &flowDefName = QStringLiteral("费用报销审批"));

private:
    FakeResponse listPage(const QString &path, const FakeRequest &request) const;

    FakeBackend &m_backend;
    WorkflowDataSet m_data;
};

} // namespace kestrin::fakes
