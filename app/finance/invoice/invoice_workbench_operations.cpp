// The repository's workbench reads: statistics (cached per taxpayer), seller accounts, apply tasks
// and issued results.
#include "app/finance/invoice/http_invoice_repository.h"
#include "app/finance/invoice/invoice_reply_lists.h"
#include "app/finance/invoice/issuing_stats_cache.h"

namespace kestrin::finance {

using backend::ApiClientPtr;
using backend::getJson;
using backend::jsonAt;
using backend::QueryMap;
using backend::readJsonInt;

namespace {

QString pageSizeText(int pageSize) { return QString::number(pageSize); }

// A filter of blanks counts as not set: " 12 " gives "12", while "   " gives none rather than an
// empty value.
std::optional<QString> textIfFilled(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// Milliseconds since the epoch name an instant, so the time zone the QDateTime carries does not
// change the text: one second past the epoch in UTC gives "1000".
std::optional<QString> epochMsText(const std::optional<QDateTime> &time)
{
    return time ? std::optional(QString::number(time->toMSecsSinceEpoch())) : std::nullopt;
}


}  // namespace

HttpInvoiceRepository::HttpInvoiceRepository(ApiClientPtr client) : m_client(std::move(client)) {}

// Tenant and token together keep one sign-in's statistics apart from another's. A missing part
// counts as empty, so no tenant with token "abc" gives "|abc". Storing and dropping must build the
// same text, or invalidateIssuingStats would miss the entries.
QString HttpInvoiceRepository::issuingStatsCacheScope() const
{
    return m_client->tenantId().value_or(QString()) + QLatin1Char('|') + m_client->token().value_or(QString());
}

QCoro::Task<IssuingStats> HttpInvoiceRepository::fetchIssuingStats()
{
    const ApiClientPtr client = m_client;
    // Read before the first co_await, as it goes through this object; after a suspension the
    // coroutine works on its locals only.
    const QString scope = issuingStatsCacheScope();
    const auto subject = preferredSubject(co_await requestTaxpayerSubjects(client));
    // Without a taxpayer number there is nothing to ask for: the caller gets empty texts, and
    // nothing is cached, so the next call tries again.
    if (!subject || subject->taxpayerNum.trimmed().isEmpty())
        co_return IssuingStats{};
    const QString key = issuingStatsCacheKey(scope, subject->taxpayerNum);
    // The key needs the taxpayer number, so the subjects are looked up even on a hit; a hit saves
    // only the statistics request.
    if (const auto cached = freshIssuingStats(key))
        co_return *cached;
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/dashboard/issuing-stats"),
                                        {{QStringLiteral("taxpayerNum"), subject->taxpayerNum}});
    const IssuingStats stats = parseIssuingStats(backend::asStringKeyedMap(jsonAt(reply, "data")));
    // Reached only after the reply was read, so a request that throws leaves no entry behind.
    storeIssuingStats(key, stats);
    co_return stats;
}

void HttpInvoiceRepository::invalidateIssuingStats() { dropIssuingStatsOfScope(issuingStatsCacheScope()); }

QCoro::Task<SellerAccountPage> HttpInvoiceRepository::fetchSellerAccounts(bool authNeedAction, QString keyword, int pageSize)
{
    const ApiClientPtr client = m_client;
    QueryMap query{{QStringLiteral("pageNumber"), QStringLiteral("0")},
                   {QStringLiteral("pageSize"), pageSizeText(pageSize)},
                   {QStringLiteral("keyword"), textIfFilled(keyword)}};
    // Sent only when true; false leaves the parameter out instead of asking for accounts that need
    // no action.
    if (authNeedAction)
        query.push_back({QStringLiteral("authNeedAction"), QStringLiteral("true")});
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/accounts/page"), query);
    // The total is the server's count while the items are the first page only, so it can exceed
    // their number.
    co_return SellerAccountPage{readJsonInt(jsonAt(reply, "total")), dataListOf<SellerTaxAccount>(reply, "data", parseSellerTaxAccount)};
}

QCoro::Task<ApplyTaskPage> HttpInvoiceRepository::fetchInvoiceApplyTasks(QString businessStatus, int pageSize)
{
    const ApiClientPtr client = m_client;
    const QString status = businessStatus.trimmed();
    const Json reply = co_await getJson(*client, QStringLiteral("/biz/collaboration/invoice-apply/page"),
                                        {{QStringLiteral("pageNumber"), QStringLiteral("0")},
                                         {QStringLiteral("pageSize"), pageSizeText(pageSize)},
                                         {QStringLiteral("businessStatus"), textIfFilled(status)}});
    const QList<InvoiceApplyTask> tasks = dataListOf<InvoiceApplyTask>(reply, "data", parseInvoiceApplyTask);
    // The fallback of -1 tells a missing count from a real 0, which wholeList depends on.
    const qint64 serverTotal = readJsonInt(jsonAt(reply, "total"), -1);
    // wholeList is measured on the tasks as received, before the status filter. With a page size
    // of 20, a count of 45 and 20 tasks give false; no count and 7 tasks give true; no count and
    // 20 tasks give false, as more may follow.
    ApplyTaskPage page;
    // Every task is in the answer when the server counts no more; without a count, when it ended
    // before the page did.
    page.wholeList = serverTotal >= 0 ? serverTotal <= tasks.size() : jsonAt(reply, "data").is_array() && tasks.size() < pageSize;
    if (status.isEmpty()) {
        // Keeps the -1 marker from reaching the caller as a total.
        page.total = qMax<qint64>(serverTotal, 0);
        page.items = tasks;
        co_return page;
    }
    // normalizeApplyTaskStatus answers in lower case, so "FAILED" has to be lowered to match. The
    // tasks are filtered again here by that normalised status, whatever the server returned.
    const QString wanted = status.toLower();
    for (const InvoiceApplyTask &task : tasks)
        if (normalizeApplyTaskStatus(task) == wanted)
            page.items.append(task);
    // Counts the matches on this page, not the server's total: 6 matches among 20 tasks give 6.
    page.total = page.items.size();
    co_return page;
}

// Unlike the apply tasks, the results are not filtered again here: items and total are taken as
// the server gives them, for the page the query names.
QCoro::Task<IssuedResultPage> HttpInvoiceRepository::fetchIssuedResults(IssuedResultQuery query)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/results/page"),
                                        {{QStringLiteral("pageNumber"), QString::number(query.pageNumber)},
                                         {QStringLiteral("pageSize"), pageSizeText(query.pageSize)},
                                         {QStringLiteral("keyword"), textIfFilled(query.keyword)},
                                         {QStringLiteral("redFlushStatus"), textIfFilled(query.redFlushStatus)},
                                         {QStringLiteral("resultStatus"), textIfFilled(query.resultStatus)},
                                         {QStringLiteral("issueDateStart"), epochMsText(query.issueDateStart)},
                                         {QStringLiteral("issueDateEnd"), epochMsText(query.issueDateEnd)}});
    co_return IssuedResultPage{readJsonInt(jsonAt(reply, "total")),
                               dataListOf<IssuedInvoiceResult>(reply, "data", parseIssuedInvoiceResult)};
}

}  // namespace kestrin::finance
