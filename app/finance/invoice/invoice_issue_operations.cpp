// The repository's issuing operations: subjects, tax catalog, templates, shops and accounts, the
// application detail, the serial number, the issue request, a new application and its binding.
#include "app/backend/path_segment.h"
#include "app/business/shared/held_write_check.h"
#include "app/business/shared/record_readers.h"
#include "app/finance/invoice/http_invoice_repository.h"
#include "app/finance/invoice/invoice_change_keys.h"
#include "app/finance/invoice/invoice_reply_lists.h"
#include "app/finance/invoice/issuing_stats_cache.h"

namespace kestrin::finance {

using backend::ApiClientPtr;
using backend::asStringKeyedMap;
using backend::getJson;
using backend::jsonAt;
using backend::ChangeRequest;
using backend::postChange;
using backend::readJsonInt;
using backend::textOrFallback;

namespace {

// Ids below 1 count as no id: 0 and -1 give nullopt, 1 gives 1.
std::optional<qint64> positiveId(qint64 id) { return id >= 1 ? std::optional(id) : std::nullopt; }

// The applications, all in one read: where a created one is looked for.
business::StoredDocumentReads invoiceApplicationReads()
{
    // createInvoiceApplication and checkHeldApplication both take their reads from here, so the
    // list attached to the change and the list searched by a later check stay the same.
    business::StoredDocumentReads reads;
    reads.list.path = QStringLiteral("/invoice/applications");
    reads.list.paged = false;
    return reads;
}

// GET path with taxpayerNum (and the extra entries); an empty list without a request for a blank number.
template <typename Record, typename Reader>
QCoro::Task<QList<Record>> taxpayerList(ApiClientPtr client, QString path, QString taxpayerNum, backend::QueryMap extra,
                                        Reader read)
{
    // Client, path and query entries are parameters by value because the coroutine frame must own
    // them across the co_await; references to the caller's temporaries would dangle once the task
    // suspends.
    const QString number = taxpayerNum.trimmed();
    if (number.isEmpty())
        co_return QList<Record>{};
    backend::QueryMap query{{QStringLiteral("taxpayerNum"), number}};
    query.insert(query.end(), extra.begin(), extra.end());
    const Json reply = co_await getJson(*client, path, query);
    co_return dataListOf<Record>(reply, "data", read);
}

}  // namespace

// A free function that needs just a client, so the subjects can be read without a repository; the
// query asks for enabled subjects.
QCoro::Task<QList<TaxpayerSubject>> requestTaxpayerSubjects(ApiClientPtr client)
{
    const Json reply =
        co_await getJson(*client, QStringLiteral("/invoice/config/subject"), {{QStringLiteral("enable"), QStringLiteral("true")}});
    co_return dataListOf<TaxpayerSubject>(reply, "data", parseTaxpayerSubject);
}

// Not a coroutine itself: it hands on the task, which holds its own copy of the client pointer and
// does not use this repository after the call returns.
QCoro::Task<QList<TaxpayerSubject>> HttpInvoiceRepository::fetchTaxpayerSubjects()
{
    return requestTaxpayerSubjects(m_client);
}

// This reply nests its list one level deeper, under data.items, so taxpayerList cannot serve it. A
// blank number again gives an empty list without a request, and items that
// parseTaxClassificationRecord rejects are left out.
QCoro::Task<QList<TaxClassificationRecord>> HttpInvoiceRepository::fetchTaxCatalog(QString taxpayerNum)
{
    const ApiClientPtr client = m_client;
    const QString number = taxpayerNum.trimmed();
    if (number.isEmpty())
        co_return QList<TaxClassificationRecord>{};
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/tax-classifications/catalog"),
                                        {{QStringLiteral("taxpayerNum"), number}});
    QList<TaxClassificationRecord> records;
    // Kept as a named local because items is a reference that may point into it.
    const Json data = asStringKeyedMap(jsonAt(reply, "data"));
    const Json &items = jsonAt(data, "items");
    if (items.is_array())
        for (const Json &item : items)
            if (auto record = parseTaxClassificationRecord(asStringKeyedMap(item)))
                records.append(std::move(*record));
    co_return records;
}

// A blank scene is passed as nullopt, not as empty text, so the query entry differs from a scene
// that was really given.
QCoro::Task<QList<GoodsTemplate>> HttpInvoiceRepository::fetchAvailableTemplates(QString taxpayerNum, int kindCode,
                                                                                QString sceneApiNo)
{
    const QString scene = sceneApiNo.trimmed();
    return taxpayerList<GoodsTemplate>(m_client, QStringLiteral("/invoice/config/template/available"), taxpayerNum,
                                       {{QStringLiteral("invoiceKindCode"), QString::number(kindCode)},
                                        {QStringLiteral("sceneApiNo"), scene.isEmpty() ? std::nullopt : std::optional(scene)}},
                                       parseGoodsTemplate);
}

QCoro::Task<QList<SellerShop>> HttpInvoiceRepository::fetchSellerShops(QString taxpayerNum)
{
    return taxpayerList<SellerShop>(m_client, QStringLiteral("/invoice/config/shop"), taxpayerNum,
                                    {{QStringLiteral("enable"), QStringLiteral("true")}}, parseSellerShop);
}

QCoro::Task<QList<SellerTaxAccount>> HttpInvoiceRepository::fetchIssuingAccounts(QString taxpayerNum)
{
    return taxpayerList<SellerTaxAccount>(m_client, QStringLiteral("/invoice/config/account"), taxpayerNum, {},
                                          parseSellerTaxAccount);
}

// Reads the whole application list and picks the row by id, so the cost grows with the list. The
// first match wins; a data value that is not an array, or an id that is not listed, gives nullopt.
QCoro::Task<std::optional<InvoiceApplicationDetail>> HttpInvoiceRepository::fetchInvoiceApplicationDetail(qint64 applicationId)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/applications"));
    const Json &data = jsonAt(reply, "data");
    if (data.is_array())
        for (const Json &element : data) {
            const Json map = asStringKeyedMap(element);
            if (readJsonInt(jsonAt(map, "id")) == applicationId)
                co_return parseInvoiceApplicationDetail(map);
        }
    co_return std::nullopt;
}

// The number is taken from data, and from msg when data yields no text.
QCoro::Task<QString> HttpInvoiceRepository::fetchInvoiceRequestSerialNo()
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/requests/serial-no"));
    co_return textOrFallback(jsonAt(reply, "data"), textOrFallback(jsonAt(reply, "msg")));
}

// The serial number makes the change key, so sending the same draft again falls under the same
// key, while a draft with a fresh serial number counts as a new change.
QCoro::Task<IssueRequestOutcome> HttpInvoiceRepository::postInvoiceRequest(IssueRequestDraft draft)
{
    const ApiClientPtr client = m_client;
    // Taken before the co_await: the scope may have changed by the time the reply arrives, and the
    // figures to drop are those of the scope the request was made in.
    const QString scope = issuingStatsCacheScope();
    const Json reply = co_await postChange(*client, ChangeRequest{{invoiceRequestKey(draft.invoiceReqSerialNo)}, QStringLiteral("开具发票"), {}},
                                           QStringLiteral("/invoice/requests"), {}, buildIssueRequestBody(draft));
    IssueRequestOutcome outcome;
    outcome.result = parseProviderInvokeResult(reply);
    // The id is looked for under applicationId first and under id when that is null; positiveId
    // then turns anything below 1 into nullopt.
    const Json &id = jsonAt(outcome.result.data, "applicationId");
    outcome.applicationId = positiveId(readJsonInt(id.is_null() ? jsonAt(outcome.result.data, "id") : id));
    // An unsuccessful result leaves the cached issuing figures in place.
    if (outcome.result.success)
        dropIssuingStatsOfScope(scope);
    co_return outcome;
}

// Posts the draft under a key derived from its content and returns the new application's id from
// data, or nullopt when the reply carries no id of at least 1.
QCoro::Task<std::optional<qint64>> HttpInvoiceRepository::createInvoiceApplication(IssueApplicationDraft draft)
{
    const ApiClientPtr client = m_client;
    ChangeRequest change{{invoiceApplicationKey(draft)}, QStringLiteral("创建开票申请"), {}};
    // Must be set before change is moved into postChange; it names the list where the new
    // application would show up.
    change.listedIn = business::listOfReads(invoiceApplicationReads());
    const Json reply = co_await postChange(*client, std::move(change), QStringLiteral("/invoice/applications"), {},
                                           buildApplicationBody(draft));
    co_return positiveId(readJsonInt(jsonAt(reply, "data")));
}

// Tells three cases apart. Nullopt means undecided: the check gave no answer, or it says written
// without naming the document. A positive number is the application found. The fallback 0 is
// reached only under a verdict other than written, so callers must not treat 0 as an id.
QCoro::Task<std::optional<qint64>> HttpInvoiceRepository::checkHeldApplication(QString key)
{
    const ApiClientPtr client = m_client;
    const std::optional<business::HeldWriteCheck> check = co_await business::checkHeldWrite(client, std::move(key), invoiceApplicationReads());
    if (!check || (check->verdict == business::HeldWriteVerdict::written && !check->documentId))
        co_return std::nullopt;
    co_return check->documentId.value_or(0);
}

// True means nothing is left to do: the prefill has no source to bind, an earlier bind is already
// stored, or the post went through. False means the bind is not confirmed and can be tried again
// under the same key.
QCoro::Task<bool> HttpInvoiceRepository::bindApplicationToSource(qint64 applicationId, InvoiceIssuePrefill prefill)
{
    const ApiClientPtr client = m_client;
    if (!isBindablePrefill(prefill))
        co_return true;
    const QString sourceType = prefill.sourceType.value_or(QString()).trimmed();
    const QString sourceId = prefill.sourceId.value_or(QString()).trimmed();
    // isBindablePrefill has let through just "2" and "3", so whatever is not a sales order here is
    // a project. A further source type would need its own path here as well.
    const QString owner = sourceType == QLatin1String("2") ? QStringLiteral("/biz/sales-order/") : QStringLiteral("/biz/project/");
    Json body = Json::object();
    body["applicationId"] = applicationId;
    // Left out of the body when there is no positive task id; the rowShows test in
    // invoiceBindReads then matches on the application alone.
    if (prefill.taskId && *prefill.taskId > 0)
        body["collaborationTaskId"] = *prefill.taskId;
    // The key holds the application id and not the source, so binds of one application share one
    // key whichever source they name.
    const QString key = backend::changeKey(u"invoice-bind", QString::number(applicationId));
    // An earlier bind whose answer was lost is decided by the source's apply tasks before another goes out.
    if (client->changes()->statusOf(key) == backend::ChangeStatus::outcomeUnknown && !sourceId.isEmpty()) {
        const std::optional<business::HeldWriteCheck> check = co_await business::checkHeldWrite(client, key, invoiceBindReads(sourceType, sourceId));
        if (!check)
            co_return false;  // unread: it stays held
        // Any other verdict falls through to the post below, which reuses the same key.
        if (check->verdict == business::HeldWriteVerdict::written)
            co_return true;
    }
    // Building the path is inside the try too, so an exception over the source id ends in false
    // just as a failed post does.
    try {
        // The id comes from data: one path segment, and a dot-only id is refused before sending.
        const QString path = owner + backend::pathSegment(sourceId) + QStringLiteral("/bind-invoice-application");
        co_await postChange(*client, ChangeRequest{{key}, QStringLiteral("关联开票申请"), {}}, path, {}, body);
    } catch (...) {
        co_return false;
    }
    co_return true;
}

// Describes how to find a bind in the apply tasks of one source: a paged list, counted from page
// 0, and a test that compares a listed task with the body that was sent.
business::StoredDocumentReads invoiceBindReads(const QString &sourceType, const QString &sourceId)
{
    business::StoredDocumentReads reads;
    reads.list.path = QStringLiteral("/biz/collaboration/invoice-apply/page");
    reads.list.query = {{QStringLiteral("sourceType"), sourceType}, {QStringLiteral("sourceId"), sourceId}};
    reads.list.pageName = QStringLiteral("pageNumber");
    reads.list.sizeName = QStringLiteral("pageSize");
    reads.list.firstPage = 0;
    reads.matchingRowIsProof = true;  // the bind names an application on an apply task already listed
    reads.rowShows = [](const Json &sent, const Json &task) {
        // A task names its application as the apply task reads it, and itself by its id.
        const Json &applyId = jsonAt(task, "invoiceApplyId");
        // For a sent applicationId of 41, a task with invoiceApplyId 41 passes this step and one
        // with 42 fails. The applicationId field is consulted when invoiceApplyId is null, and a
        // task with neither cannot match.
        const std::optional<qint64> application = business::parseIntOrNull(applyId.is_null() ? jsonAt(task, "applicationId") : applyId);
        if (!application || Json(*application) != jsonAt(sent, "applicationId"))
            return false;
        // Without a task id in the sent body the application match is enough. Otherwise the row
        // must show that task, by its collaborationTaskId or, when that is null, by its own id.
        const Json &taskId = jsonAt(sent, "collaborationTaskId");
        const Json &shownTask = jsonAt(task, "collaborationTaskId");
        return taskId.is_null() || backend::recordShows(taskId, shownTask.is_null() ? jsonAt(task, "id") : shownTask);
    };
    return reads;
}

}  // namespace kestrin::finance
