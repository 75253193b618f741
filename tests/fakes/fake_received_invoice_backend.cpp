/*
 * Answers a received-invoice request from the route's scripted answers if it has some, and
 * otherwise from the public data members as they stand at that moment. The constructor scripts
 * successful defaults for six routes, and a later answer() for the same method and path replaces
 * them. The registered handlers hold this object, so it must outlive their use by the server.
 */
#include "fakes/fake_received_invoice_backend.h"

namespace kestrin::fakes {

namespace {

using Json = nlohmann::ordered_json;

// Scripts are stored and looked up under this key, so GET and POST of one path, as with the
// statistics, are scripted apart.
QString receivedAnswerKey(const QByteArray &method, const QString &path) { return QString::fromLatin1(method) + QLatin1Char(' ') + path; }

// Pages count from 0 and a missing pageNumber reads as 0: of 45 rows with pageSize 20, page 2
// holds rows 40 to 44. The total stands beside "data", and a given one lets it differ from the
// rows served.
Json receivedPageOf(const Json &rows, const QUrlQuery &query, std::optional<qint64> total)
{
    const int number = query.queryItemValue(QStringLiteral("pageNumber")).toInt();
    const int size = qMax(1, query.queryItemValue(QStringLiteral("pageSize")).toInt());
    Json page = Json::array();
    for (size_t i = size_t(number) * size_t(size); i < rows.size() && page.size() < size_t(size); ++i)
        page.push_back(rows[i]);
    return Json{{"code", 0}, {"msg", "ok"}, {"data", page}, {"total", total.value_or(qint64(rows.size()))}};
}

}  // namespace

FakeReceivedInvoiceBackend::FakeReceivedInvoiceBackend(FakeBackend &backend) : m_backend(backend)
{
    for (const QByteArray &method : {QByteArray("GET"), QByteArray("POST")})
        m_backend.handle(method, QStringLiteral("/invoice/received/*"), [this](const FakeRequest &request) { return route(request); });
    // These defaults are ordinary scripts of one answer each, so they repeat until replaced.
    answer("POST", QStringLiteral("/invoice/received/deduction/select"), providerReply(true, QStringLiteral("勾选已提交")));
    answer("POST", QStringLiteral("/invoice/received/deduction/select-result"),
           providerReply(true, QStringLiteral("处理完成"), Json{{"zt", "3"}}));
    answer("POST", QStringLiteral("/invoice/received/certification/sync"), providerReply(true, QStringLiteral("抵扣状态已刷新")));
    answer("POST", QStringLiteral("/invoice/received/sync"), syncReply(QStringLiteral("SUCCESS"), QStringLiteral("L1"), {}, 2, 1));
    answer("GET", QStringLiteral("/invoice/received/deduction/statistics"), providerReply(true, {}, Json::object()));
    answer("POST", QStringLiteral("/invoice/received/deduction/statistics"), providerReply(true, QStringLiteral("已提交")));
}

void FakeReceivedInvoiceBackend::answer(const QByteArray &method, const QString &path, QList<FakeResponse> responses)
{
    // Answers left from an earlier script are dropped. An empty list hands the route back to the
    // fallbacks in route(), or to its 404 where there is none.
    m_answers[receivedAnswerKey(method, path)] = std::move(responses);
}

// The success flag sits inside "data", so a refusal by the provider still comes in an envelope
// with code 0.
FakeResponse FakeReceivedInvoiceBackend::providerReply(bool success, const QString &message, const Json &data)
{
    Json result{{"success", success}, {"displayMessage", message.toStdString()}, {"data", data}};
    return FakeResponse::envelope(result);
}

FakeResponse FakeReceivedInvoiceBackend::syncReply(const QString &status, const QString &syncLogId, const QString &message,
                                                   int inserted, int updated)
{
    return FakeResponse::envelope(Json{{"syncLogId", syncLogId.toStdString()},
                                       {"status", status.toStdString()},
                                       {"message", message.toStdString()},
                                       {"insertedCount", inserted},
                                       {"updatedCount", updated}});
}

QStringList FakeReceivedInvoiceBackend::targets() const
{
    QStringList list;
    const QByteArray context = FakeBackend::kContextPath;
    for (const FakeRequest &request : m_backend.requests()) {
        // The raw target keeps the query and its percent escapes, so expected strings must be
        // written in encoded form.
        QByteArray target = request.rawTarget;
        if (target.startsWith(context))
            target.remove(0, context.size());
        if (target.startsWith("/invoice/received"))
            list.append(QString::fromUtf8(request.method + ' ' + target));
    }
    return list;
}

FakeResponse FakeReceivedInvoiceBackend::route(const FakeRequest &request)
{
    // Cuts by length without comparing, so the path has to begin with the context path.
    const QString path = request.path.mid(int(qstrlen(FakeBackend::kContextPath)));
    // Scripts go before the data members. Of answers A and B the first request takes A, and B
    // stays for the later ones.
    if (auto found = m_answers.find(receivedAnswerKey(request.method, path)); found != m_answers.end() && !found->isEmpty())
        return found->size() > 1 ? found->takeFirst() : found->first();
    if (path == QLatin1String("/invoice/received/page"))
        return FakeResponse::json(receivedPageOf(invoices, request.query, invoiceTotal));
    if (path == QLatin1String("/invoice/received/summary"))
        return FakeResponse::envelope(summary);
    if (path == QLatin1String("/invoice/received/sync-log/page"))
        return FakeResponse::json(receivedPageOf(syncLogs, request.query, syncLogTotal));
    if (path.endsWith(QLatin1String("/file"))) {
        // "/invoice/received/42/file" loses 18 characters in front and 5 at the end, leaving "42".
        const QString id = path.mid(18).chopped(5);  // between "/invoice/received/" and "/file"
        return FakeResponse::envelope(files.value(id, Json::object()));
    }
    // Whatever log id stands in the middle, the reply is a success with an empty syncLogId and
    // zero counts.
    if (path.startsWith(QLatin1String("/invoice/received/sync/")) && path.endsWith(QLatin1String("/refresh")))
        return syncReply(QStringLiteral("SUCCESS"));
    return FakeResponse::text("not found", 404);
}

}  // namespace kestrin::fakes
