// The repository's received-invoice calls: the list and its totals, the deduction selection and
// its result, the certification sync, tax-bureau synchronisation with its log, the deduction
// statistics and the invoice files.
#include "app/backend/path_segment.h"
#include "app/finance/invoice/http_invoice_repository.h"
#include "app/finance/invoice/invoice_reply_lists.h"

namespace kestrin::finance {

using backend::ApiClientPtr;
using backend::getJson;
using backend::jsonAt;
using backend::postJson;
using backend::readJsonInt;

namespace {

Json receivedDataMapOf(const Json &reply) { return backend::asStringKeyedMap(jsonAt(reply, "data")); }

Json receivedJsonText(const QString &text) { return Json(text.toStdString()); }

qint64 receivedMidnightMillis(QDate date) { return epochMillis(date.startOfDay()); }

}  // namespace

QCoro::Task<ReceivedInvoiceSummary> HttpInvoiceRepository::fetchReceivedInvoiceSummary(ReceivedInvoiceFilter filter)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/received/summary"),
                                        buildReceivedInvoiceQuery(filter, std::nullopt));
    co_return parseReceivedInvoiceSummary(jsonAt(reply, "data"));
}

QCoro::Task<ReceivedInvoicePageResult> HttpInvoiceRepository::fetchReceivedInvoicePage(ReceivedInvoiceFilter filter, int pageIndex)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/received/page"), buildReceivedInvoiceQuery(filter, pageIndex));
    co_return ReceivedInvoicePageResult{readJsonInt(jsonAt(reply, "total")),
                                        dataListOf<ReceivedInvoice>(reply, "data", parseReceivedInvoice)};
}

QCoro::Task<ProviderInvokeResult> HttpInvoiceRepository::submitDeductionSelection(QString taxpayerNum, QStringList invoiceIds)
{
    const ApiClientPtr client = m_client;
    Json ids = Json::array();
    for (const QString &id : invoiceIds)
        ids.push_back(id.toStdString());
    Json body{{"taxpayerNum", receivedJsonText(taxpayerNum.trimmed())}, {"invoiceIds", ids}, {"selectionType", "1"}};
    const Json reply = co_await postJson(*client, QStringLiteral("/invoice/received/deduction/select"), {}, body);
    co_return parseProviderInvokeResult(reply);
}

QCoro::Task<ProviderInvokeResult> HttpInvoiceRepository::fetchDeductionSelectResult(QString taxpayerNum, QString requestId)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await postJson(*client, QStringLiteral("/invoice/received/deduction/select-result"),
                                         {{QStringLiteral("taxpayerNum"), taxpayerNum.trimmed()},
                                          {QStringLiteral("requestId"), requestId.trimmed()}},
                                         Json::object());
    co_return parseProviderInvokeResult(reply);
}

QCoro::Task<ProviderInvokeResult> HttpInvoiceRepository::syncCertificationStatus(QString taxpayerNum, QDateTime startDate,
                                                                                 QDateTime endDate)
{
    const ApiClientPtr client = m_client;
    Json body{{"taxpayerNum", receivedJsonText(taxpayerNum.trimmed())},
              {"invoiceDateStart", epochMillis(startDate)},
              {"invoiceDateEnd", epochMillis(endDate)}};
    const Json reply = co_await postJson(*client, QStringLiteral("/invoice/received/certification/sync"), {}, body);
    co_return parseProviderInvokeResult(reply);
}

QCoro::Task<ReceivedInvoiceSyncResult> HttpInvoiceRepository::startReceivedInvoiceSync(std::optional<QDate> day,
                                                                                       std::optional<QDate> month,
                                                                                       QString syncMode, QString taxpayerNum)
{
    const ApiClientPtr client = m_client;
    const QString mode = syncMode.trimmed().toUpper();
    Json body{{"taxpayerNum", receivedJsonText(taxpayerNum.trimmed())}, {"syncMode", receivedJsonText(mode)}, {"account", nullptr}};
    if (mode == QLatin1String("DAY") && day)
        body["invoiceDate"] = receivedMidnightMillis(*day);
    else if (mode == QLatin1String("MONTH") && month)
        body["invoiceMonth"] = receivedMidnightMillis(QDate(month->year(), month->month(), 1));
    const Json reply = co_await postJson(*client, QStringLiteral("/invoice/received/sync"), {}, body);
    co_return parseReceivedInvoiceSyncResult(jsonAt(reply, "data"));
}

QCoro::Task<ReceivedInvoiceSyncResult> HttpInvoiceRepository::refreshReceivedInvoiceSync(QString syncLogId)
{
    const ApiClientPtr client = m_client;
    const QString path = QStringLiteral("/invoice/received/sync/") + backend::pathSegment(syncLogId.trimmed()) + QStringLiteral("/refresh");
    const Json reply = co_await postJson(*client, path, {}, Json::object());
    co_return parseReceivedInvoiceSyncResult(jsonAt(reply, "data"));
}

QCoro::Task<ReceivedInvoiceSyncLogPage> HttpInvoiceRepository::fetchReceivedInvoiceSyncLogs(QString taxpayerNum, int pageIndex)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/received/sync-log/page"),
                                        {{QStringLiteral("taxpayerNum"), taxpayerNum.trimmed()},
                                         {QStringLiteral("pageNumber"), QString::number(pageIndex)},
                                         {QStringLiteral("pageSize"), QString::number(kReceivedInvoicePageSize)}});
    co_return ReceivedInvoiceSyncLogPage{readJsonInt(jsonAt(reply, "total")),
                                         dataListOf<ReceivedInvoiceSyncLog>(reply, "data", parseReceivedInvoiceSyncLog)};
}

QCoro::Task<ProviderInvokeResult> HttpInvoiceRepository::fetchDeductionStatistics(QString taxpayerNum)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await getJson(*client, QStringLiteral("/invoice/received/deduction/statistics"),
                                        {{QStringLiteral("taxpayerNum"), taxpayerNum.trimmed()}});
    co_return parseProviderInvokeResult(reply);
}

QCoro::Task<ProviderInvokeResult> HttpInvoiceRepository::submitDeductionStatisticsAction(QString action, QString taxpayerNum)
{
    const ApiClientPtr client = m_client;
    Json body{{"taxpayerNum", receivedJsonText(taxpayerNum.trimmed())}, {"action", receivedJsonText(action.trimmed().toUpper())}};
    const Json reply = co_await postJson(*client, QStringLiteral("/invoice/received/deduction/statistics"), {}, body);
    co_return parseProviderInvokeResult(reply);
}

QCoro::Task<Json> HttpInvoiceRepository::fetchReceivedInvoiceFile(QString format, QString invoiceId)
{
    const ApiClientPtr client = m_client;
    const QString path = QStringLiteral("/invoice/received/") + backend::pathSegment(invoiceId.trimmed()) + QStringLiteral("/file");
    const Json reply = co_await getJson(*client, path, {{QStringLiteral("fileType"), format.trimmed().toUpper()}});
    co_return receivedDataMapOf(reply);
}

}  // namespace kestrin::finance
