/*
 * Fetches the data of the project and sales-order pages and sends their changes. Reads go through
 * getJson, and rows are taken from the reply's data list. The detail load runs several requests at
 * once, split into those whose failure ends the load and those that may come back empty. Changes
 * go out with a document key, an action label and the owner waiting for them. The milestone report
 * also carries a description of the log it should appear in, where entries get ids made from their
 * content.
 */
#include "app/business/sales/sales_repository.h"

#include "app/backend/change_ledger.h"
#include "app/backend/when_all.h"
#include "app/business/shared/business_change_keys.h"
#include "app/business/shared/record_readers.h"

#include <QHash>

namespace kestrin::business {

namespace {

using backend::jsonAt;

// A reply whose data is not an array gives an empty list, so callers can pass the empty object of
// a failed optional page straight in.
QList<Json> salesDataMaps(const Json &reply)
{
    QList<Json> list;
    const Json &data = jsonAt(reply, "data");
    if (data.is_array())
        for (const Json &entry : data)
            list.append(backend::asStringKeyedMap(entry));
    return list;
}

// A related page that may fail: its failure reads as an empty reply.
QCoro::Task<Json> optionalSalesPage(backend::ApiClientPtr client, QString path, backend::QueryMap query)
{
    try {
        Json reply = co_await backend::getJson(*client, path, std::move(query));
        // A reply that is not an object, such as a bare array, counts as empty too, so callers are
        // handed an object in every case.
        co_return reply.is_object() ? reply : Json::object();
    } catch (...) {
        co_return Json::object();
    }
}

// Lets an exception pass to whoever awaits it, unlike optionalSalesPage. The parameters are taken
// by value because a coroutine's frame then keeps its own copies; a reference to a caller's
// temporary could dangle after the first suspension.
QCoro::Task<Json> requiredSalesPage(backend::ApiClientPtr client, QString path, backend::QueryMap query)
{
    co_return co_await backend::getJson(*client, path, std::move(query));
}

// The approval reply leaves through the pointer, since the task's own result is the record. The
// target must outlive the task; loadBusinessDetailData keeps it in its own frame, where it also
// awaits the task.
QCoro::Task<Json> recordAfter(backend::ApiClientPtr client, QString path, QCoro::Task<Json> approvals, Json *approvalReply)
{
    *approvalReply = co_await std::move(approvals);
    co_return co_await backend::getJson(*client, path);
}

// Asks for the first page only, so a total in the reply can be larger than the number of rows that
// come with it.
backend::QueryMap sourceQuery(const char *size, qint64 id, BusinessDetailKind kind)
{
    return {{QStringLiteral("current"), QStringLiteral("1")},
            {QStringLiteral("size"), QString::fromLatin1(size)},
            {QStringLiteral("sourceId"), QString::number(id)},
            {QStringLiteral("sourceType"), kind == BusinessDetailKind::salesOrder ? QStringLiteral("2") : QStringLiteral("3")}};
}

QString recordBase(BusinessDetailKind kind)
{
    return kind == BusinessDetailKind::salesOrder ? QStringLiteral("/biz/sales-order/") : QStringLiteral("/biz/project/");
}

}  // namespace

QCoro::Task<LedgerPageReply> loadLedgerPage(backend::ApiClientPtr client, BusinessDetailKind kind, int page, LedgerFilters filters)
{
    const Json reply = co_await backend::getJson(*client, ledgerPagePath(kind), ledgerPageQuery(kind, page, filters));
    LedgerPageReply result;
    const Json &data = jsonAt(reply, "data");
    if (data.is_array())
        for (const Json &record : data)
            result.rows.append(kind == BusinessDetailKind::salesOrder ? salesOrderWorkItemFromJson(record)
                                                                      : projectWorkItemFromJson(record));
    result.total = toIntOrZero(jsonAt(reply, "total"));
    co_return result;
}

QCoro::Task<BusinessDetailData> loadBusinessDetailData(backend::ApiClientPtr client, BusinessDetailKind kind, qint64 id,
                                                       bool recordAfterApprovals)
{
    const QString recordPath = recordBase(kind) + QString::number(id);
    // A QCoro task starts running when it is created, so the approval request is under way in both
    // modes. The flag decides which group awaits it and whether the record request is held back
    // for it.
    QCoro::Task<Json> approvals = optionalSalesPage(client, QStringLiteral("/biz/collaboration/approval/page"), sourceQuery("5", id, kind));
    Json approvalReply;
    std::vector<QCoro::Task<Json>> required;
    // The record must be entry 0 and the plan page entry 1, because the replies are read by
    // position below.
    if (recordAfterApprovals)
        required.push_back(recordAfter(client, recordPath, std::move(approvals), &approvalReply));
    else
        required.push_back(requiredSalesPage(client, recordPath, {}));
    required.push_back(requiredSalesPage(client, QStringLiteral("/biz/receivable-plan/page"), sourceQuery("50", id, kind)));
    // Order matters here as well: 0 is invoices, 1 is receipts, 2 is acceptance for a project or
    // outbound for an order. Approvals, when they belong to this group, go last so that back()
    // finds them.
    std::vector<QCoro::Task<Json>> optional;
    optional.push_back(optionalSalesPage(client, QStringLiteral("/biz/collaboration/invoice-apply/page"), sourceQuery("5", id, kind)));
    optional.push_back(optionalSalesPage(client, QStringLiteral("/biz/collaboration/receipt-record/page"), sourceQuery("5", id, kind)));
    if (kind == BusinessDetailKind::project)
        optional.push_back(optionalSalesPage(client, QStringLiteral("/biz/collaboration/acceptance/page"),
                                             {{QStringLiteral("current"), QStringLiteral("1")},
                                              {QStringLiteral("size"), QStringLiteral("5")},
                                              {QStringLiteral("projectId"), QString::number(id)}}));
    else
        optional.push_back(optionalSalesPage(client, QStringLiteral("/biz/collaboration/sales-outbound/page"), sourceQuery("5", id, kind)));
    if (!recordAfterApprovals)
        optional.push_back(std::move(approvals));

    // The optional pages never fail, so waiting for them after a failed required one leaves nothing running.
    std::exception_ptr failure;
    std::vector<Json> requiredReplies;
    try {
        requiredReplies = co_await backend::whenAll(std::move(required));
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the exception is kept and thrown again
        // once the optional pages have been awaited.
        failure = std::current_exception();
    }
    std::vector<Json> optionalReplies = co_await backend::whenAll(std::move(optional));
    if (failure)
        std::rethrow_exception(failure);
    // With the flag set, recordAfter has already filled approvalReply, and the last optional reply
    // is the acceptance or outbound page, which must not overwrite it.
    if (!recordAfterApprovals)
        approvalReply = optionalReplies.back();

    BusinessDetailData data;
    data.detail = backend::asStringKeyedMap(jsonAt(requiredReplies[0], "data"));
    data.receivablePlans = salesDataMaps(requiredReplies[1]);
    data.receivableTotal = toIntOrZero(jsonAt(requiredReplies[1], "total"));
    data.approvalRecords = salesDataMaps(approvalReply);
    data.approvalTotal = toIntOrZero(jsonAt(approvalReply, "total"));
    data.invoiceApplyRecords = salesDataMaps(optionalReplies[0]);
    data.invoiceTotal = toIntOrZero(jsonAt(optionalReplies[0], "total"));
    data.receiptRecords = salesDataMaps(optionalReplies[1]);
    data.receiptTotal = toIntOrZero(jsonAt(optionalReplies[1], "total"));
    if (kind == BusinessDetailKind::project) {
        data.acceptanceRecords = salesDataMaps(optionalReplies[2]);
    } else {
        data.outboundRecords = salesDataMaps(optionalReplies[2]);
        data.outboundTotal = toIntOrZero(jsonAt(optionalReplies[2], "total"));
    }
    co_return data;
}

QString businessDocumentKey(BusinessDetailKind kind, qint64 id)
{
    return businessChangeKey(kind == BusinessDetailKind::project ? u"project" : u"sales-order", id);
}

QCoro::Task<> submitBusinessForApproval(backend::ApiClientPtr client, BusinessDetailKind kind, qint64 id,
                                        QPointer<const QObject> owner)
{
    const QString action = kind == BusinessDetailKind::project ? QStringLiteral("提交项目审批") : QStringLiteral("提交销售订单审批");
    co_await backend::postChange(*client, {{businessDocumentKey(kind, id)}, action, owner},
                                 recordBase(kind) + QString::number(id) + QStringLiteral("/submit-approval"));
}

// orderId only forms the document key. The path carries no id, so whatever tells the backend which
// order is meant has to be in body already.
QCoro::Task<> putSalesOrderAcceptance(backend::ApiClientPtr client, qint64 orderId, Json body, QPointer<const QObject> owner)
{
    co_await backend::putChange(*client,
                                {{businessDocumentKey(BusinessDetailKind::salesOrder, orderId)}, QStringLiteral("标记客户验收"), owner},
                                QStringLiteral("/biz/sales-order"), std::move(body));
}

QCoro::Task<QList<Json>> loadMilestoneLog(backend::ApiClientPtr client, qint64 milestoneId)
{
    const Json reply = co_await backend::getJson(*client, QStringLiteral("/biz/project/milestone/%1/progress-log").arg(milestoneId));
    co_return salesDataMaps(reply);
}

namespace {

// Where a log entry's stand-in id is kept on the rows read.
constexpr const char *kLogEntryKey = "_logEntryKey";

// The log's entries, each given a stand-in id: its content and its place among the entries that
// read the same ("<content>#2" for the second), so equal entries are counted, not merged.
QList<Json> numberedLogEntries(const Json &reply)
{
    QList<Json> entries = readResponseRecords(reply);
    QHash<QString, int> seen;
    for (Json &entry : entries) {
        if (!entry.is_object())
            continue;  // shows nothing, and names nothing
        const QString content = QString::fromStdString(entry.dump());
        // The text was dumped before the key is added, so the id rests on the entry's own content.
        // A new hash entry starts at 0 and is counted up first: two equal entries end in #1 and
        // #2. If the log held one before a send and two after it, #2 is the new id, wherever the
        // new entry stands in the list.
        entry[kLogEntryKey] = (content + QLatin1Char('#') + QString::number(++seen[content])).toStdString();
    }
    return entries;
}

}  // namespace

StoredDocumentReads milestoneProgressReads(qint64 id)
{
    StoredDocumentReads reads;
    reads.list.path = QStringLiteral("/biz/project/milestone/%1/progress-log").arg(id);
    // The numbering needs the whole log in one reply, as the counts start afresh with each call of
    // numberedLogEntries.
    reads.list.paged = false;
    reads.list.rowsOf = numberedLogEntries;
    reads.list.idOf = [](const Json &entry) { return backend::textOrFallback(backend::jsonAt(entry, kLogEntryKey), QString()); };
    reads.rowShows = [](const Json &sent, const Json &entry) {
        // The comparison uses a copy in which a status map is replaced by its code: {"code": 2}
        // becomes 2 and can match a status sent as a plain 2. The entry itself stays as read.
        Json shown = entry;
        if (const Json &status = backend::jsonAt(entry, "status"); status.is_object())
            shown["status"] = backend::jsonAt(status, "code");
        return storedDocumentShows(sent, shown);
    };
    return reads;
}

QCoro::Task<> postMilestoneProgress(backend::ApiClientPtr client, qint64 milestoneId, Json body, QPointer<const QObject> owner)
{
    backend::ChangeRequest change{{businessChangeKey(u"milestone", milestoneId)}, QStringLiteral("更新里程碑进度"), owner};
    change.listedIn = listOfReads(milestoneProgressReads(milestoneId));
    co_await backend::postChange(*client, std::move(change), QStringLiteral("/biz/project/milestone/%1/progress-log").arg(milestoneId),
                                 {}, std::move(body));
}

}  // namespace kestrin::business
