// The repository's received-invoice calls: the list and its totals, the deduction selection and
// its result, the certification sync, tax-bureau synchronisation with its log, the deduction
// statistics and the invoice files.
#include "app/backend/path_segment.h"
#include "app/finance/invoice/http_invoice_repository.h"
#include "app/finance/invoice/invoice_change_keys.h"
#include "app/finance/invoice/invoice_reply_lists.h"

namespace kestrin::finance {

using backend::ApiClientPtr;
using backend::getJson;
using backend::jsonAt;
using backend::ChangeRequest;
using backend::postChange;
using backend::postRead;
using backend::readJsonInt;

namespace {

Json receivedDataMapOf(const Json &reply) { return backend::asStringKeyedMap(jsonAt(reply, "data")); }

Json receivedJsonText(const QString &text) { return Json(text.toStdString()); }

// The start of the day is taken in the machine's local time zone. At UTC+8, 2024-03-05 becomes
// 16:00 UTC on 2024-03-04, so the same date gives another number in another zone.
qint64 receivedMidnightMillis(QDate date) { return epochMillis(date.startOfDay()); }

}  // namespace

// Asks for the totals with the same query builder as the page call, so both see the filter in the
// same form. The page index is nullopt here because the totals belong to no single page.
QCoro::Task<ReceivedInvoiceSummary> HttpInvoiceRepository::fetchReceivedInvoiceSummary(ReceivedInvoiceFilter filter)
{
    // The client pointer is copied before the first wait, and nothing after the wait reads a
    // member. The other calls here follow the same pattern; keep it when adding a step after a
    // co_await.
    const ApiClientPtr client = m_client;
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/received/summary"),
                                        buildReceivedInvoiceQuery(filter, std::nullopt));
    co_return parseReceivedInvoiceSummary(jsonAt(reply, "data"));
}

QCoro::Task<ReceivedInvoicePageResult> HttpInvoiceRepository::fetchReceivedInvoicePage(ReceivedInvoiceFilter filter, int pageIndex)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/received/page"), buildReceivedInvoiceQuery(filter, pageIndex));
    // The total sits beside "data" in the reply, not inside it, so the two are read separately.
    co_return ReceivedInvoicePageResult{readJsonInt(jsonAt(reply, "total")),
                                        dataListOf<ReceivedInvoice>(reply, "data", parseReceivedInvoice)};
}

// Sends the chosen invoices in one request but registers a change key for each of them. The answer
// is parsed twice: once by the hold predicate, to decide whether the keys stay held, and once for
// the caller.
QCoro::Task<ProviderInvokeResult> HttpInvoiceRepository::submitDeductionSelection(QString taxpayerNum, QStringList invoiceIds,
                                                                                  const QObject *owner)
{
    const ApiClientPtr client = m_client;
    Json ids = Json::array();
    // The keys start empty and are filled in the loop below; the label and the owner are fixed
    // here.
    ChangeRequest change{{}, QStringLiteral("勾选抵扣"), owner};
    // Taken by the bureau, the invoices change status only later: they stay held until a read of
    // the statuses begun after the answer shows them, wherever the page that sent them went.
    change.heldUntilRead = [](const Json &answer) { return parseProviderInvokeResult(answer).success; };
    // The body and the keys are filled side by side so that they name the same invoices. Ids A and
    // B give the body ["A","B"] and the keys deductionKey(A) and deductionKey(B).
    for (const QString &id : invoiceIds) {
        ids.push_back(id.toStdString());
        change.keys.append(deductionKey(id));
    }
    Json body{{"taxpayerNum", receivedJsonText(taxpayerNum.trimmed())}, {"invoiceIds", ids}, {"selectionType", "1"}};
    // The change is moved away here, so its keys and its predicate must be complete before this
    // call.
    const Json reply = co_await postChange(*client, std::move(change), QStringLiteral("/invoice/received/deduction/select"), {}, body);
    co_return parseProviderInvokeResult(reply);
}

// Both values travel as query parameters and the body is an empty object. It is posted as a read,
// so it registers no change key of its own.
QCoro::Task<ProviderInvokeResult> HttpInvoiceRepository::fetchDeductionSelectResult(QString taxpayerNum, QString requestId)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await postRead(*client, QStringLiteral("/invoice/received/deduction/select-result"),
                                         {{QStringLiteral("taxpayerNum"), taxpayerNum.trimmed()},
                                          {QStringLiteral("requestId"), requestId.trimmed()}},
                                         Json::object());
    co_return parseProviderInvokeResult(reply);
}

QCoro::Task<ProviderInvokeResult> HttpInvoiceRepository::syncCertificationStatus(QString taxpayerNum, QDateTime startDate,
                                                                                 QDateTime endDate)
{
    const ApiClientPtr client = m_client;
    // The two bounds go out as the exact moments given, not rounded to midnight as in
    // startReceivedInvoiceSync, so the caller decides the time of day at each end.
    Json body{{"taxpayerNum", receivedJsonText(taxpayerNum.trimmed())},
              {"invoiceDateStart", epochMillis(startDate)},
              {"invoiceDateEnd", epochMillis(endDate)}};
    // Reads the bureau's deduction statuses into the list; asking twice changes nothing.
    const Json reply = co_await postRead(*client, QStringLiteral("/invoice/received/certification/sync"), {}, body);
    co_return parseProviderInvokeResult(reply);
}

// Starts a collection for one day or one month. The mode decides which of the two dates is used;
// the other one is ignored even when it is set.
QCoro::Task<ReceivedInvoiceSyncResult> HttpInvoiceRepository::startReceivedInvoiceSync(std::optional<QDate> day,
                                                                                       std::optional<QDate> month,
                                                                                       QString syncMode, QString taxpayerNum,
                                                                                       const QObject *owner)
{
    const ApiClientPtr client = m_client;
    // Normalised first, because the comparisons below are exact: " month " becomes "MONTH". With
    // that mode and 2024-03-17, the body carries invoiceMonth as local midnight of 2024-03-01, and
    // no invoiceDate.
    const QString mode = syncMode.trimmed().toUpper();
    Json body{{"taxpayerNum", receivedJsonText(taxpayerNum.trimmed())}, {"syncMode", receivedJsonText(mode)}, {"account", nullptr}};
    if (mode == QLatin1String("DAY") && day)
        body["invoiceDate"] = receivedMidnightMillis(*day);
    else if (mode == QLatin1String("MONTH") && month)
        body["invoiceMonth"] = receivedMidnightMillis(QDate(month->year(), month->month(), 1));
    // fetchReceivedInvoiceSyncLogs settles this same key, so both must build it from the taxpayer
    // number in the same way.
    const Json reply = co_await postChange(*client, ChangeRequest{{receivedSyncKey(taxpayerNum)}, QStringLiteral("同步已取得发票"), owner},
                                           QStringLiteral("/invoice/received/sync"), {}, body);
    co_return parseReceivedInvoiceSyncResult(jsonAt(reply, "data"));
}

// Asks about a job that is already known by its log id. It goes out as a read and leaves the key
// held by startReceivedInvoiceSync alone; settling that key is left to the log list.
QCoro::Task<ReceivedInvoiceSyncResult> HttpInvoiceRepository::refreshReceivedInvoiceSync(QString syncLogId)
{
    const ApiClientPtr client = m_client;
    const QString path = QStringLiteral("/invoice/received/sync/") + backend::pathSegment(syncLogId.trimmed()) + QStringLiteral("/refresh");
    const Json reply = co_await postRead(*client, path, {}, Json::object());  // the job's progress
    co_return parseReceivedInvoiceSyncResult(jsonAt(reply, "data"));
}

QCoro::Task<ReceivedInvoiceSyncLogPage> HttpInvoiceRepository::fetchReceivedInvoiceSyncLogs(QString taxpayerNum, int pageIndex)
{
    const ApiClientPtr client = m_client;
    const std::shared_ptr<backend::ChangeLedger> changes = client->changes();
    // The mark has to be taken before the request goes out. Taken after the answer, it would let
    // this read vouch for a change that began while the request was still under way, which the log
    // may not show yet.
    const quint64 begunAt = changes->readBegins();
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/received/sync-log/page"),
                                        {{QStringLiteral("taxpayerNum"), taxpayerNum.trimmed()},
                                         {QStringLiteral("pageNumber"), QString::number(pageIndex)},
                                         {QStringLiteral("pageSize"), QString::number(kReceivedInvoicePageSize)}});
    // The page is parsed before the key is settled, so an exception from the request or the
    // parsing leaves the key unsettled.
    ReceivedInvoiceSyncLogPage page{readJsonInt(jsonAt(reply, "total")),
                                    dataListOf<ReceivedInvoiceSyncLog>(reply, "data", parseReceivedInvoiceSyncLog)};
    // The log read after a collection whose answer was lost shows whether its job began.
    changes->settle(receivedSyncKey(taxpayerNum), begunAt);
    co_return page;
}

QCoro::Task<ProviderInvokeResult> HttpInvoiceRepository::fetchDeductionStatistics(QString taxpayerNum)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/received/deduction/statistics"),
                                        {{QStringLiteral("taxpayerNum"), taxpayerNum.trimmed()}});
    co_return parseProviderInvokeResult(reply);
}

QCoro::Task<ProviderInvokeResult> HttpInvoiceRepository::submitDeductionStatisticsAction(QString action, QString taxpayerNum,
                                                                                         const QObject *owner)
{
    const ApiClientPtr client = m_client;
    const QString code = action.trimmed().toUpper();
    // This is only the label of the change. A code other than APPLY or CONFIRM gets the last
    // label, while the body carries the trimmed, upper-case code itself.
    const QString named = code == QLatin1String("APPLY")     ? QStringLiteral("申请统计")
                          : code == QLatin1String("CONFIRM") ? QStringLiteral("统计确认")
                                                             : QStringLiteral("撤销确认");
    Json body{{"taxpayerNum", receivedJsonText(taxpayerNum.trimmed())}, {"action", receivedJsonText(code)}};
    // Taken by the bureau, its effect shows only in a state read begun later: the entry stays.
    ChangeRequest change{{deductionStatisticsKey(taxpayerNum)}, named, owner};
    // The hold applies only when the answer parses as a success; for a refusal the predicate
    // returns false.
    change.heldUntilRead = [](const Json &answer) { return parseProviderInvokeResult(answer).success; };
    const Json reply = co_await postChange(*client, std::move(change), QStringLiteral("/invoice/received/deduction/statistics"),
                                           {}, body);
    co_return parseProviderInvokeResult(reply);
}

// Returns the reply's "data" as a JSON map without turning it into a record, so the caller has to
// pick out the fields it needs.
QCoro::Task<Json> HttpInvoiceRepository::fetchReceivedInvoiceFile(QString format, QString invoiceId)
{
    const ApiClientPtr client = m_client;
    const QString path = QStringLiteral("/invoice/received/") + backend::pathSegment(invoiceId.trimmed()) + QStringLiteral("/file");
    // The type is sent trimmed and in upper case, so " pdf " and "PDF" ask for the same thing.
    const Json reply = co_await getJson(*client, path, {{QStringLiteral("fileType"), format.trimmed().toUpper()}});
    co_return receivedDataMapOf(reply);
}

}  // namespace kestrin::finance
