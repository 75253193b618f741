#include "app/approval/live_approval_repository.h"

#include "app/approval/approval_change_keys.h"
#include "app/approval/approval_detail_request.h"
#include "app/approval/approval_detail_rows.h"
#include "app/approval/approval_list_readers.h"
#include "app/approval/approval_task_figures.h"
#include "app/approval/approval_task_rules.h"
#include "app/backend/change_ledger.h"
#include "app/backend/when_all.h"

#include <QSet>
#include <QUrl>

namespace kestrin::approval {

using kestrin::backend::ApiClient;
using kestrin::backend::asJsonMap;
using kestrin::backend::readJsonMapList;
using kestrin::backend::getJson;
using kestrin::backend::postChange;
using kestrin::backend::whenAll;

namespace {

using RowReader = ApprovalTask (*)(const Json &);

ApprovalTask readTodoRow(const Json &record)
{
    return normalizeApprovalTask(record, true);
}

struct ListEndpoint
{
    const char *path;
    RowReader reader;
};

ListEndpoint listEndpointOf(ApprovalBucket bucket)
{
    switch (bucket) {
    case ApprovalBucket::todo:
        return {"/workflow/task/todo", &readTodoRow};
    case ApprovalBucket::done:
        return {"/workflow/task/done", &parseDoneTask};
    case ApprovalBucket::initiated:
        return {"/workflow/instance/my-initiated", &parseInitiatedTask};
    case ApprovalBucket::cc:
        return {"/workflow/cc", &parseCcTask};
    }
    return {"/workflow/task/todo", &readTodoRow};
}

QString instanceDetailPath(qint64 instanceId)
{
    return QStringLiteral("/workflow/instance/%1/detail").arg(instanceId);
}

struct BusinessTitleEndpoint
{
    ApprovalBusinessScene scene;
    const char *path;
    const char *titleKey;
};

const BusinessTitleEndpoint kBusinessTitleEndpoints[] = {
    {ApprovalBusinessScene::preApply, "/biz/pre-apply/", "title"},
    {ApprovalBusinessScene::personalAdvance, "/financial/personal-advance/", "title"},
    {ApprovalBusinessScene::paymentRequest, "/financial/payment/", "title"},
    {ApprovalBusinessScene::expenseReimbursement, "/financial/expense-reimbursement/", "title"},
    {ApprovalBusinessScene::project, "/biz/project/", "projectName"},
    {ApprovalBusinessScene::contract, "/biz/contract/", "contractName"},
    {ApprovalBusinessScene::salesOrder, "/biz/sales-order/", "orderName"},
};

// Any failure gives nothing.
QCoro::Task<std::optional<QString>> fetchBusinessDocumentTitle(ApiClient &client, BusinessSourceLink link)
{
    if (!link.scene || !link.sourceId)
        co_return std::nullopt;
    for (const BusinessTitleEndpoint &endpoint : kBusinessTitleEndpoints) {
        if (endpoint.scene != *link.scene)
            continue;
        try {
            const Json reply = co_await getJson(client, QString::fromUtf8(endpoint.path) + QString::number(*link.sourceId));
            co_return nonEmptyText(jsonAt(asJsonMap(jsonAt(reply, "data")), endpoint.titleKey));
        } catch (...) {
            co_return std::nullopt;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<Json> fetchInstanceDocument(ApiClient &client, qint64 instanceId)
{
    const Json reply = co_await getJson(client, instanceDetailPath(instanceId));
    co_return asJsonMap(jsonAt(reply, "data"));
}

// The row with the title of the business document its instance links, or nothing when no title
// differs or anything fails.
QCoro::Task<std::optional<ApprovalTask>> businessTitleFromInstance(ApiClient &client, ApprovalTask row, Json instance)
{
    const Json form = asJsonMap(jsonAt(instance, "formData"));
    const BusinessSourceLink link = readBusinessSourceLink(instance);
    const std::optional<QString> documentTitle = co_await fetchBusinessDocumentTitle(client, link);
    const auto title = firstNonBlankText({link.title, businessTitleFromForm(form), documentTitle});
    if (!title || title == row.displayTitle)
        co_return std::nullopt;
    co_return copyApprovalTask(row, {.displayTitle = title});
}

// The done row with its instance's live status and node, or nothing when unchanged.
std::optional<ApprovalTask> liveStatusFromInstance(const ApprovalTask &row, const Json &instance)
{
    const QString status = instanceStatusOf(instance);
    const QString node = textOrDefault(jsonAt(instance, "currentNodeName"));
    if (status == row.status && (node.isEmpty() || node == row.nodeName))
        return std::nullopt;
    return copyApprovalTask(row, {.status = status, .nodeName = node.isEmpty() ? row.nodeName : node});
}

bool needsInstanceLookup(const ApprovalTask &row, bool liveStatus)
{
    return mentionsBusinessDocument(row) || (liveStatus && !row.isCc);
}

// What a list row learns from its instance, read once: the business title when the row concerns a
// business document and, on the done list, the live status of every row that is not a copy.
// Any failure leaves the row as it is.
QCoro::Task<std::optional<ApprovalTask>> lookUpRowInstance(ApiClient &client, ApprovalTask row, bool liveStatus)
{
    Json instance;
    try {
        instance = co_await fetchInstanceDocument(client, row.flowInstId);
    } catch (...) {
        co_return std::nullopt;
    }
    std::optional<ApprovalTask> updated;
    if (mentionsBusinessDocument(row))
        updated = co_await businessTitleFromInstance(client, row, instance);
    if (liveStatus && !row.isCc) {
        if (auto live = liveStatusFromInstance(updated.value_or(row), instance))
            updated = live;
    }
    co_return updated;
}

// Looks up the rows that need it at the same time and puts every result back at its row.
QCoro::Task<QList<ApprovalTask>> lookUpRowInstances(ApiClient &client, QList<ApprovalTask> rows, bool liveStatus)
{
    QList<int> positions;
    std::vector<QCoro::Task<std::optional<ApprovalTask>>> lookups;
    for (int i = 0; i < rows.size(); ++i) {
        if (!needsInstanceLookup(rows[i], liveStatus))
            continue;
        positions.append(i);
        lookups.push_back(lookUpRowInstance(client, rows[i], liveStatus));
    }
    if (lookups.empty())
        co_return rows;
    const auto results = co_await whenAll(std::move(lookups));
    for (int i = 0; i < positions.size(); ++i) {
        if (results[size_t(i)])
            rows[positions[i]] = *results[size_t(i)];
    }
    co_return rows;
}

struct ListTaskPage
{
    QList<ApprovalTask> tasks;
    int total = 0;
    int pageNumber = 0;
    bool hasMore = false;
};

// The list path with its query written out: the keyword travels exactly as typed (the shared
// query builder would trim it), and only when it is not blank.
QString listRequestPath(ListEndpoint endpoint, const QString &keyword, int pageNumber)
{
    QString path = QString::fromUtf8(endpoint.path) + QStringLiteral("?pageNumber=%1&pageSize=%2").arg(pageNumber).arg(kApprovalPageSize);
    if (!keyword.trimmed().isEmpty())
        path += QStringLiteral("&keyword=") + QString::fromLatin1(QUrl::toPercentEncoding(keyword));
    return path;
}

// One page of a list as the server sends it, without any per-row lookup.
QCoro::Task<ListTaskPage> fetchTaskPage(ApiClient &client, ListEndpoint endpoint, QString keyword, int pageNumber)
{
    const Json reply = co_await getJson(client, listRequestPath(endpoint, keyword, pageNumber));
    ListTaskPage page;
    page.tasks = readJsonMapList(jsonAt(reply, "data"), endpoint.reader);
    // Counts beyond the int range read as absent, never wrapped.
    page.total = kestrin::backend::intIfFits(kestrin::backend::readJsonOptionalInt(jsonAt(reply, "total"))).value_or(0);
    page.pageNumber = kestrin::backend::intIfFits(kestrin::backend::readJsonOptionalInt(jsonAt(reply, "pageNumber"))).value_or(pageNumber);
    page.hasMore = (qint64(page.pageNumber) + 1) * kApprovalPageSize < page.total;
    co_return page;
}

QString actionPath(const ApprovalActionRequest &request)
{
    const QString id = QString::number(request.id);
    switch (request.type) {
    case ApprovalActionType::approve:
        return QStringLiteral("/workflow/task/approve");
    case ApprovalActionType::reject:
        return QStringLiteral("/workflow/task/reject");
    case ApprovalActionType::returnTo:
        return QStringLiteral("/workflow/task/return");
    case ApprovalActionType::claim:
        return QStringLiteral("/workflow/task/%1/claim").arg(id);
    case ApprovalActionType::urge:
        return QStringLiteral("/workflow/instance/%1/urge").arg(id);
    case ApprovalActionType::revoke:
        return QStringLiteral("/workflow/instance/%1/revoke").arg(id);
    case ApprovalActionType::markRead:
        return QStringLiteral("/workflow/cc/%1/read").arg(id);
    }
    return QString();
}

Json actionTextOrNull(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json();
}

}  // namespace

Json approvalActionBody(const ApprovalActionRequest &request)
{
    Json body{{"taskId", request.id}};
    if (request.type == ApprovalActionType::returnTo)
        body["targetNodeId"] = actionTextOrNull(request.targetNodeId);
    body["comment"] = actionTextOrNull(request.comment);
    return body;
}

LiveApprovalRepository::LiveApprovalRepository(kestrin::backend::ApiClientPtr client)
    : m_client(std::move(client))
{
}

QCoro::Task<ApprovalPage> LiveApprovalRepository::fetchApprovalPage(ApprovalBucket bucket, QString keyword, int pageNumber)
{
    const auto client = m_client;
    ListTaskPage page = co_await fetchTaskPage(*client, listEndpointOf(bucket), keyword, pageNumber);
    page.tasks = co_await lookUpRowInstances(*client, page.tasks, bucket == ApprovalBucket::done);
    ApprovalCounts counts;
    if (pageNumber == 0 && bucket == ApprovalBucket::todo) {
        counts = countApprovalTasks(page.tasks);
        counts.total = page.total;
    } else if (pageNumber == 0) {
        const Json reply = co_await getJson(*client, QStringLiteral("/workflow/task/todo/count"));
        counts.total = kestrin::backend::intIfFits(kestrin::backend::readJsonOptionalInt(jsonAt(reply, "data"))).value_or(0);
    }
    co_return ApprovalPage{counts, page.tasks, page.total, page.pageNumber, page.hasMore};
}

// The figures read only urgency and creation time, so the pages are read without lookups.
QCoro::Task<ApprovalCounts> LiveApprovalRepository::fetchTodoCounts(QString keyword, QList<ApprovalTask> loadedTodoTasks,
                                                                    ApprovalReadSuperseded superseded)
{
    const auto client = m_client;
    // Pages can shift between two reads (a to-do arriving or handled meanwhile): a task is counted
    // once, and the walk ends once it has read as many rows as the list announces.
    QList<ApprovalTask> all;
    QSet<qint64> seen;
    const auto collect = [&](const QList<ApprovalTask> &tasks) {
        for (const ApprovalTask &task : tasks) {
            if (task.id > 0 && seen.contains(task.id))
                continue;
            seen.insert(task.id);
            all.append(task);
        }
    };
    collect(loadedTodoTasks);
    qint64 rowsRead = loadedTodoTasks.size();
    int pageNumber = loadedTodoTasks.isEmpty() ? 0 : 1;
    while (true) {
        if (superseded && superseded())
            co_return ApprovalCounts{};
        const ListTaskPage page = co_await fetchTaskPage(*client, listEndpointOf(ApprovalBucket::todo), keyword, pageNumber);
        if (page.tasks.isEmpty())
            break;
        collect(page.tasks);
        rowsRead += page.tasks.size();
        if (!page.hasMore || rowsRead >= page.total)
            break;
        ++pageNumber;
    }
    co_return countApprovalTasks(all);
}

QCoro::Task<ApprovalDetail> LiveApprovalRepository::fetchApprovalDetail(qint64 instanceId)
{
    const auto client = m_client;
    co_return co_await kestrin::approval::fetchApprovalDetail(*client, instanceId);
}

QCoro::Task<> LiveApprovalRepository::performApprovalAction(ApprovalActionRequest request, QPointer<const QObject> owner)
{
    const auto client = m_client;
    const QString path = actionPath(request);
    kestrin::backend::ChangeRequest change{{approvalChangeKey(request.type, request.id)}, approvalChangeAction(request.type),
                                           owner};
    switch (request.type) {
    case ApprovalActionType::approve:
    case ApprovalActionType::reject:
    case ApprovalActionType::returnTo:
        co_await postChange(*client, std::move(change), path, {}, approvalActionBody(request));
        break;
    case ApprovalActionType::urge:
        co_await postChange(*client, std::move(change), path, {{QStringLiteral("comment"), request.comment}});
        break;
    default:
        co_await postChange(*client, std::move(change), path);
        break;
    }
}

}  // namespace kestrin::approval
