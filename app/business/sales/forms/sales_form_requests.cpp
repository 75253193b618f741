/*
 * Loads the choices and records that the project and sales-order forms need, and writes a document
 * together with its receivable plans. Loads start several reads, wait for them as a group and turn
 * the replies into options by their position in the list. Reads that a form can do without are
 * wrapped so that their failure becomes an empty reply and does not fail the group. A save sends
 * the document first, because the plans need its id as their source, and reports plan trouble as a
 * notice beside the saved id. The coroutines take their arguments by value, so these stay alive in
 * the frame across each co_await.
 */
#include "app/business/sales/forms/sales_form_requests.h"

#include "app/backend/api_exception.h"
#include "app/business/shared/business_document_reads.h"
#include "app/backend/when_all.h"

namespace kestrin::business {

namespace {

using backend::QueryMap;

QCoro::Task<Json> salesFormUserTreeOrEmpty(backend::ApiClientPtr client)
{
    // Catching inside this task keeps the failure out of whenAll; otherwise a failed user read
    // would fail the whole form load.
    try {
        co_return co_await backend::getJson(*client, QStringLiteral("/userOrg"));
    } catch (const std::exception &) {
        co_return Json();
    }
}

QCoro::Task<Json> salesFormNothing()
{
    // Fills the record's place in the request list when there is no project to read, so replies[3]
    // exists for a new project too.
    co_return Json();
}

QList<SelectOption> salesFormPartyOptions(const Json &reply, const QStringList &keys)
{
    QList<SelectOption> options;
    for (const Json &record : readResponseRecords(reply, keys)) {
        // An id that is missing or unreadable becomes 0 and is dropped by the check below, as is a
        // record without a label. Records with ids 4, 0 and none give one option, 4, provided it
        // has a label.
        const SelectOption option{parseIntOrNull(readMapField(record, "id")).value_or(0), partyOptionLabel(record)};
        if (option.id > 0 && !option.label.isEmpty())
            options.append(option);
    }
    return options;
}

QueryMap salesFormPartyQuery()
{
    // One page of at most 100 parties is requested and no further page follows, so a party beyond
    // it is not among the options.
    return {{QStringLiteral("current"), QStringLiteral("1")}, {QStringLiteral("size"), QStringLiteral("100")}};
}

std::optional<qint64> salesFormSavedId(const Json &reply, std::optional<qint64> existingId)
{
    const std::optional<qint64> id = parseIntOrNull(readMapField(reply, "data"));
    // The id in the reply wins over the known one. An update of 12 answered without an id still
    // gives 12; a creation answered that way gives none, which the save functions must handle.
    return id ? id : existingId;
}

}  // namespace

QCoro::Task<ProjectFormLoad> fetchProjectFormLoad(backend::ApiClientPtr client, std::optional<qint64> projectId)
{
    // The order of these pushes is a contract with the code below, which reads the replies by
    // index: parties, users, employees, project. A request added in between shifts the indexes
    // after it.
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(backend::getJson(*client, QStringLiteral("/biz/party/page"), salesFormPartyQuery()));
    requests.push_back(salesFormUserTreeOrEmpty(client));
    requests.push_back(backend::getJson(*client, QStringLiteral("/personnel/address-book/page"),
                                        {{QStringLiteral("current"), QStringLiteral("1")},
                                         {QStringLiteral("size"), QStringLiteral("50")},
                                         {QStringLiteral("onlyActive"), QStringLiteral("true")}}));
    requests.push_back(projectId ? backend::getJson(*client, QStringLiteral("/biz/project/%1").arg(*projectId))
                                 : salesFormNothing());
    const std::vector<Json> replies = co_await backend::whenAll(std::move(requests));
    ProjectFormLoad load;
    load.customers = salesFormPartyOptions(replies[0], projectFormRecordKeys());
    load.managers = parseUserOptions(replies[1]);
    load.employees = employeeOptionsOf(replies[2]);
    load.record = backend::asStringKeyedMap(readMapField(replies[3], "data"));
    co_return load;
}

QCoro::Task<SalesOrderFormLoad> fetchSalesOrderFormLoad(backend::ApiClientPtr client, std::optional<qint64> orderId)
{
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(backend::getJson(*client, QStringLiteral("/biz/party/page"), salesFormPartyQuery()));
    requests.push_back(salesFormUserTreeOrEmpty(client));
    const std::vector<Json> replies = co_await backend::whenAll(std::move(requests));
    SalesOrderFormLoad load;
    load.parties = salesFormPartyOptions(replies[0], standardRecordKeys());
    load.users = parseUserOptions(replies[1]);
    // Runs after the group, so a failed party read ends the load before the order is requested. A
    // failure of this read reaches the caller too.
    if (orderId) {
        const Json reply = co_await backend::getJson(*client, QStringLiteral("/biz/sales-order/%1").arg(*orderId));
        load.record = backend::asStringKeyedMap(readMapField(reply, "data"));
    }
    co_return load;
}

QCoro::Task<QList<SelectOption>> fetchMilestoneEmployees(backend::ApiClientPtr client)
{
    const Json reply = co_await backend::getJson(*client, QStringLiteral("/personnel/address-book/page"),
                                                 {{QStringLiteral("current"), QStringLiteral("1")},
                                                  {QStringLiteral("size"), QStringLiteral("50")},
                                                  {QStringLiteral("onlyActive"), QStringLiteral("true")}});
    co_return employeeOptionsOf(reply);
}

QCoro::Task<QList<SelectOption>> fetchCustomerContracts(backend::ApiClientPtr client, qint64 customerId)
{
    const Json reply = co_await backend::getJson(*client, QStringLiteral("/biz/contract/page"),
                                                 {{QStringLiteral("current"), QStringLiteral("1")},
                                                  {QStringLiteral("size"), QStringLiteral("100")},
                                                  {QStringLiteral("partyId"), QString::number(customerId)}});
    QList<SelectOption> options;
    // Applies the same filter as salesFormPartyOptions: a contract without a positive id or a
    // label is left out.
    for (const Json &record : readResponseRecords(reply)) {
        const SelectOption option{parseIntOrNull(readMapField(record, "id")).value_or(0), contractOptionLabel(record)};
        if (option.id > 0 && !option.label.isEmpty())
            options.append(option);
    }
    co_return options;
}

namespace {

QCoro::Task<Json> salesFormLatestApprovalOrEmpty(backend::ApiClientPtr client, qint64 contractId)
{
    try {
        co_return co_await backend::getJson(*client, QStringLiteral("/biz/collaboration/approval/page"),
                                            {{QStringLiteral("current"), QStringLiteral("1")},
                                             {QStringLiteral("size"), QStringLiteral("1")},
                                             {QStringLiteral("sourceType"), QStringLiteral("1")},
                                             {QStringLiteral("sourceId"), QString::number(contractId)}});
    } catch (const std::exception &) {
        co_return Json();
    }
}

}  // namespace

QCoro::Task<LinkedContractFacts> fetchLinkedContractFacts(backend::ApiClientPtr client, qint64 contractId)
{
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(backend::getJson(*client, QStringLiteral("/biz/contract/%1").arg(contractId)));
    requests.push_back(salesFormLatestApprovalOrEmpty(client, contractId));
    const std::vector<Json> replies = co_await backend::whenAll(std::move(requests));
    const QList<Json> approvals = readResponseRecords(replies[1]);
    co_return LinkedContractFacts::fromRecords(backend::asStringKeyedMap(readMapField(replies[0], "data")),
                                               approvals.isEmpty() ? Json::object() : approvals.first());
}

QCoro::Task<DocumentSaveOutcome> saveProjectDocument(backend::ApiClientPtr client, ProjectFormValues values,
                                                     MilestoneDrafts milestones, ReceivablePlanDrafts plans,
                                                     FormChangeScope scope)
{
    const Json body = projectSaveBody(values, milestones);
    // The key depends on whether the project has an id, as do the description and the choice
    // between PUT and POST below; values.projectId alone separates creating from updating.
    backend::ChangeRequest change{{scope.keyFor(u"project", values.projectId)},
                                  values.projectId ? QStringLiteral("保存项目") : QStringLiteral("创建项目"), scope.owner};
    change.listedIn = createdListOf(u"project", !values.projectId);
    const Json reply = values.projectId ? co_await backend::putChange(*client, change, QStringLiteral("/biz/project"), body)
                                        : co_await backend::postChange(*client, change, QStringLiteral("/biz/project"), {}, body);
    DocumentSaveOutcome outcome;
    outcome.savedId = salesFormSavedId(reply, values.projectId);
    // Worked out once because it decides two things: whether a missing id deserves a notice, and
    // whether the plans are sent at all. Without a customer the plans are skipped silently.
    const bool writePlans = projectPlansWritable(values, plans) && values.customerId;
    // Reached just for a creation, since salesFormSavedId falls back to the existing id. The
    // project was accepted, so this counts as a save without an id; the plans cannot be attached
    // to it, and the user is told so if there were plans to write.
    if (!outcome.savedId) {
        if (writePlans)
            outcome.notice = QStringLiteral("项目已创建，但回款计划未能同步，请稍后补充。");
        co_return outcome;
    }
    if (!writePlans)
        co_return outcome;
    const PlanSyncResult sync = co_await syncReceivablePlanDrafts(
        client, plans,
        ReceivablePlanSource::project(outcome.savedId, values.hasContract ? values.contractId : std::nullopt,
                                      values.customerId),
        scope);
    // Plans that fail do not undo the project: savedId stays set and the notice tells how many
    // failed, so failureCount 2 puts "2 条" in the text.
    if (!sync.allSynced)
        outcome.notice = sync.problemText(QStringLiteral("项目已保存，但回款计划有 %1 条同步失败。").arg(sync.failureCount));
    co_return outcome;
}

// Follows the steps of saveProjectDocument with the order's lines in place of milestones and the
// party in place of the customer. A change to the order of steps or to the handling of a missing
// id most likely belongs in both functions.
QCoro::Task<DocumentSaveOutcome> saveSalesOrderDocument(backend::ApiClientPtr client, SalesOrderValues values,
                                                        SalesOrderLines lines, ReceivablePlanDrafts plans,
                                                        FormChangeScope scope)
{
    const Json body = salesOrderSaveBody(values, lines);
    backend::ChangeRequest change{{scope.keyFor(u"sales-order", values.orderId)},
                                  values.orderId ? QStringLiteral("保存销售订单") : QStringLiteral("创建销售订单"), scope.owner};
    change.listedIn = createdListOf(u"sales-order", !values.orderId);
    const Json reply = values.orderId ? co_await backend::putChange(*client, change, QStringLiteral("/biz/sales-order"), body)
                                      : co_await backend::postChange(*client, change, QStringLiteral("/biz/sales-order"), {}, body);
    DocumentSaveOutcome outcome;
    outcome.savedId = salesFormSavedId(reply, values.orderId);
    // Plans whose load failed are not written, since the drafts then do not stand for what the
    // server holds. The plans must also be switched on and the order must have a party.
    const bool writePlans = plans.plansEnabled() && !plans.loadFailed() && values.partyId;
    if (!outcome.savedId) {
        if (writePlans)
            outcome.notice = QStringLiteral("订单已创建，但回款计划未能同步，请稍后补充。");
        co_return outcome;
    }
    if (!writePlans)
        co_return outcome;
    const PlanSyncResult sync = co_await syncReceivablePlanDrafts(
        client, plans,
        ReceivablePlanSource::salesOrder(outcome.savedId, values.hasContract ? values.contractId : std::nullopt,
                                         values.partyId),
        scope);
    if (!sync.allSynced)
        outcome.notice = sync.problemText(QStringLiteral("订单已保存，但回款计划有 %1 条同步失败。").arg(sync.failureCount));
    co_return outcome;
}

}  // namespace kestrin::business
