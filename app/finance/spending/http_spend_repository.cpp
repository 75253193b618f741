/*
 * Reads and writes spend documents over HTTP, with the scene choosing the endpoint. The list view
 * asks for the first page of each of three kinds at once and merges them, keeping a kind's failure
 * beside the others' results. Creating goes through postChange with keys that name the change. If
 * the outcome of a create is unknown, readLostCreate searches the kind's list for the sent body,
 * first by comparing a row's fields and then by reading the full document. The same checked read
 * serves that comparison and the loading of drafts.
 */
#include "app/finance/spending/http_spend_repository.h"

#include "app/backend/change_ledger.h"
#include "app/backend/multipart_upload.h"
#include "app/backend/when_all.h"
#include "app/finance/spending/spend_document_detail.h"

#include <QUuid>

namespace kestrin::finance {

using kestrin::backend::ApiClientPtr;
using kestrin::backend::asStringKeyedMap;
using kestrin::backend::jsonAt;
using kestrin::backend::jsonTextForm;

namespace {

// Either the items or the error is filled; on failure the items stay empty.
struct SpendPageOutcome
{
    QList<SpendDocument> items;
    std::exception_ptr error;
};

// The first page of one kind; a failure is kept, not thrown.
QCoro::Task<SpendPageOutcome> guardedFirstPage(ApiClientPtr client, FinanceSpendScene scene)
{
    // Reading the page happens inside the try as well, so a reply that cannot be interpreted is
    // kept as this kind's failure just like a failed request.
    SpendPageOutcome outcome;
    try {
        const Json reply = co_await kestrin::backend::getJson(
            *client, spendEndpoint(scene) + QStringLiteral("/page"),
            {{QStringLiteral("pageNumber"), QStringLiteral("0")}, {QStringLiteral("pageSize"), QStringLiteral("20")}});
        outcome.items = readSpendDocumentPage(scene, reply).items;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

QString documentPath(FinanceSpendScene scene, qint64 id)
{
    return spendEndpoint(scene) + QLatin1Char('/') + QString::number(id);
}

// The list a new document of scene joins.
kestrin::backend::CreatedList spendCreatedList(FinanceSpendScene scene)
{
    kestrin::backend::CreatedList list;
    list.path = spendEndpoint(scene) + QStringLiteral("/page");
    list.pageName = QStringLiteral("pageNumber");
    list.sizeName = QStringLiteral("pageSize");
    list.firstPage = 0;
    // The kinds' pages list the newest documents first; a document tells when it was made or sent.
    list.newestFirst = true;
    // Tries createTime first and moves on to submitTime when the first is missing or gives 0. A
    // row without a usable time yields no value, not the time 0.
    list.madeAtOf = [](const Json &row) -> std::optional<qint64> {
        for (const char *key : {"createTime", "submitTime"})
            if (const auto text = jsonTextForm(jsonAt(row, key)))
                if (const qint64 at = submitTimeMillis(*text))
                    return at;
        return std::nullopt;
    };
    return list;
}

// Whether the fields a list row carries agree with those sent under the same names: a row that
// shows another amount or title is not the document, and its detail need not be read.
bool spendRowMayShow(const Json &sent, const Json &row)
{
    // Only fields present on both sides are compared. A row with no summary still passes, but one
    // listing amount 200 when 100 was sent is ruled out. Passing means "possibly the document",
    // which spendRowShows then settles.
    for (const char *key : {"title", "amount", "applicant", "department", "advanceType", "payeeName", "paymentType",
                            "category", "summary"}) {
        const Json &listed = jsonAt(row, key);
        const Json &value = jsonAt(sent, key);
        if (!listed.is_null() && !value.is_null() && !kestrin::backend::recordShows(value, listed))
            return false;
    }
    return true;
}

// The document as saved; an answer whose data is no object is no read of it.
QCoro::Task<Json> readSpendDocumentData(ApiClientPtr client, FinanceSpendScene scene, qint64 id)
{
    const Json reply = co_await kestrin::backend::getJson(*client, documentPath(scene, id));
    // An answer without the document, or with one that holds no field, is no read of it: a blank
    // form must not save over the stored draft, and a check cannot compare with it.
    const Json &data = jsonAt(reply, "data");
    if (!data.is_object() || data.empty())
        throw kestrin::backend::ApiException(QStringLiteral("未读取到单据内容"));
    co_return asStringKeyedMap(data);
}

// The cheap comparison runs first, so the detail is requested only for rows that could match. A
// failed detail read throws and does not answer false: not being able to look is different from
// not finding the document. The parameters are taken by value because they are used after a wait.
QCoro::Task<bool> spendRowShows(ApiClientPtr client, FinanceSpendScene scene, Json sent, Json row)
{
    const Json &id = jsonAt(row, "id");
    if (!id.is_number_integer() || !spendRowMayShow(sent, row))
        co_return false;
    co_return spendDocumentShows(sent, co_await readSpendDocumentData(client, scene, id.get<qint64>()));
}

}  // namespace

// The pointer is moved into m_client first, so the change ledger must be taken from the member and
// not from the parameter. The client must not be null.
HttpSpendRepository::HttpSpendRepository(ApiClientPtr client) : m_client(std::move(client))
{
    m_changes = m_client->changes();
}

QCoro::Task<SpendDocumentList> HttpSpendRepository::fetchSpendDocuments()
{
    const ApiClientPtr client = m_client;
    constexpr FinanceSpendScene kOrder[] = {FinanceSpendScene::expenseReimbursement, FinanceSpendScene::paymentRequest,
                                            FinanceSpendScene::personalAdvance};
    // The requests are built in the order of kOrder, because the loop below uses the same index to
    // tell which kind an outcome belongs to.
    std::vector<QCoro::Task<SpendPageOutcome>> requests;
    for (const FinanceSpendScene scene : kOrder)
        requests.push_back(guardedFirstPage(client, scene));
    std::vector<SpendPageOutcome> outcomes = co_await kestrin::backend::whenAll(std::move(requests));
    SpendDocumentList list;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        list.documents.append(std::move(outcomes[i].items));
        if (outcomes[i].error)
            list.failures.append({kOrder[i], outcomes[i].error});
    }
    // Failures are thrown only when there is nothing to show. If one kind fails and another
    // returns 5 documents, those 5 come back with the failure listed; if one fails and the others
    // are empty, the first failure is thrown, so the user does not see an empty list as the truth.
    if (list.documents.isEmpty() && !list.failures.isEmpty())
        std::rethrow_exception(list.failures.first().error);
    // Each page is ordered only within its kind, so the merged list has to be sorted again.
    sortNewestFirst(list.documents);
    co_return list;
}

QCoro::Task<kestrin::backend::CreateReadOutcome> HttpSpendRepository::readLostCreate(FinanceSpendScene scene, Json sent,
                                                                                     std::optional<QSet<QString>> listedBefore,
                                                                                     std::optional<qint64> sentAtMs)
{
    const ApiClientPtr client = m_client;
    // The lambda copies what it needs and hands it on by value, so a running comparison depends
    // neither on the lambda nor on this repository.
    const kestrin::backend::RowShowsSent shows = [client, scene, sent](Json row) {
        return spendRowShows(client, scene, sent, std::move(row));
    };
    co_return co_await kestrin::backend::readWhetherCreated(client, spendCreatedList(scene), shows, std::move(listedBefore),
                                                            sentAtMs);
}

QCoro::Task<SpendDocumentDetail> HttpSpendRepository::fetchSpendDocumentDetail(qint64 id, FinanceSpendScene scene)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await kestrin::backend::getJson(*client, documentPath(scene, id));
    co_return readSpendDocumentDetail(scene, jsonAt(reply, "data"));
}

// Goes through the checked read, so a reply without document fields raises an error and does not
// come back as an empty draft.
QCoro::Task<Json> HttpSpendRepository::fetchSpendDraft(FinanceSpendScene scene, qint64 id)
{
    co_return co_await readSpendDocumentData(m_client, scene, id);
}

// A reply whose data is not an array counts as no advances, not as an error.
QCoro::Task<QList<OffsettableAdvance>> HttpSpendRepository::fetchOffsettableAdvances()
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await kestrin::backend::getJson(*client, QStringLiteral("/financial/personal-advance/available"));
    QList<OffsettableAdvance> advances;
    const Json &data = jsonAt(reply, "data");
    if (data.is_array())
        for (const Json &element : data)
            advances.append(readOffsettableAdvance(element));
    co_return advances;
}

QCoro::Task<> HttpSpendRepository::createSpendDocument(FinanceSpendScene scene, Json body, SpendChange change)
{
    const ApiClientPtr client = m_client;
    // A caller that names no key sends a document of its own.
    if (change.key.isEmpty()) {
        // The random part gives each unnamed create a key of its own, so two separate documents
        // are not taken for the same change.
        change.key = spendChangeKey(scene, QStringLiteral("new-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        change.newDocument = true;
    }
    if (change.action.isEmpty())
        change.action = QStringLiteral("保存") + spendSceneTitle(scene);
    kestrin::backend::ChangeRequest request{{change.key}, change.action, change.owner};
    // A new document also carries its kind's shared create key and a description of the list it
    // will appear in; a change to an existing document has only its own key. This must follow the
    // defaults above, which may have just set newDocument.
    if (change.newDocument) {
        request.keys.append(spendCreateKindKey(scene));
        request.listedIn = spendCreatedList(scene);
    }
    co_await kestrin::backend::postChange(*client, std::move(request), spendEndpoint(scene), {}, std::move(body));
}

QCoro::Task<SpendAttachmentFile> HttpSpendRepository::uploadSpendAttachment(LocalSpendFile file, QString fileName,
                                                                            QString folder)
{
    const ApiClientPtr client = m_client;
    kestrin::backend::UploadFilePart upload;
    upload.fileName = fileName;
    upload.path = file.path;
    upload.declaredLength = file.size;
    const Json reply = co_await kestrin::backend::uploadMultipart(*client, QStringLiteral("/file/upload"),
                                                                   {{QStringLiteral("path"), folder}}, {upload});
    // The id stays JSON as the server sent it. The name is originName, else name, else the name
    // that was uploaded, and a missing url becomes an empty text.
    const Json data = asStringKeyedMap(jsonAt(reply, "data"));
    const auto textOf = [&data](const char *key) { return jsonTextForm(jsonAt(data, key)); };
    co_return SpendAttachmentFile{jsonAt(data, "id"), textOf("url").value_or(QString()),
                                  textOf("originName").value_or(textOf("name").value_or(fileName))};
}

}  // namespace kestrin::finance
