/*
 * Turns collaboration records into amounts, ids and ledger keys, and builds the list reads that
 * tell whether a change whose answer was lost was made. Each set of reads pairs a filtered page
 * query with a rowShows test that ends in listRowShowsSent, which compares the sent body with a
 * row member by member. heldCollaborationReads picks the reads for a held key: a source task's key
 * is parsed back into its source, while a sales-outbound start needs the body that was sent. The
 * key writers and the parser must keep one format.
 */
#include "app/business/collaboration/tasks/collaboration_task_values.h"

#include "app/backend/change_ledger.h"

#include <QHash>
#include "app/ui/format/typed_number.h"


#include <initializer_list>

namespace kestrin::business {

namespace {

// The order of keys is the order of preference. Zero and negative figures are passed over, so
// pendingAmount 0 with planAmount 500 gives 500.
ui::Quantity firstPositiveAmount(const Json &record, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const ui::Quantity amount = figureOrZero(backend::jsonAt(record, key));
        if (amount.isPositive())
            return amount;
    }
    return {};
}

}  // namespace

ui::Quantity firstPositiveReceiptAmount(const Json &record)
{
    return firstPositiveAmount(record, {"pendingAmount", "unreceivedAmount", "remainingAmount", "requestedAmount", "planAmount", "amount"});
}

ui::Quantity firstPositiveInvoiceAmount(const Json &record)
{
    return firstPositiveAmount(record, {"requestedAmount", "invoiceAmount", "amount", "taxIncludedAmount", "taxExclusiveAmount"});
}

std::optional<qint64> collaborationTaskIdOf(const Json &record)
{
    const Json &taskId = backend::jsonAt(record, "collaborationTaskId");
    return toIntOrNull(taskId.is_null() ? backend::jsonAt(record, "id") : taskId);
}

QString collaborationChangeKey(QStringView kind, const Json &record)
{
    const QString prefix = QStringLiteral("collaboration-") + kind.toString();
    if (const std::optional<qint64> taskId = collaborationTaskIdOf(record))
        return backend::changeKey(prefix, QString::number(*taskId));
    // The "source-" mark keeps a source id apart from a task id with the same digits: without it
    // task 12 and source 12 of one kind would share a key.
    return backend::changeKey(prefix, QStringLiteral("source-") + backend::textOrFallback(backend::jsonAt(record, "sourceId")));
}

QString taskSourceDetailPath(const QString &sourceTypeCode, const QString &sourceId)
{
    return (sourceTypeCode == QStringLiteral("3") ? QStringLiteral("/biz/project/") : QStringLiteral("/biz/sales-order/")) + sourceId;
}

QString taskSourceLabel(const Json &sourceType)
{
    static const QStringList names = {QStringLiteral("合同"),     QStringLiteral("销售订单"), QStringLiteral("项目"),
                                      QStringLiteral("项目成本"), QStringLiteral("项目里程碑"), QStringLiteral("工资表"),
                                      QStringLiteral("费用报销"), QStringLiteral("付款申请"), QStringLiteral("个人借支")};
    QString text;
    if (sourceType.is_object()) {
        text = trimmedText(backend::jsonAt(sourceType, "value"));
        if (text.isEmpty())
            text = trimmedText(backend::jsonAt(sourceType, "code"));
    } else {
        text = trimmedText(sourceType);
    }
    if (text.isEmpty() || text == QStringLiteral("null"))
        return QStringLiteral("业务单据");
    bool isNumber = false;
    const int code = text.toInt(&isNumber);
    // toInt also reads "05" and "+5", so the length test leaves such text unchanged. The range
    // test keeps the index inside the list: "3" takes names[2], "项目".
    if (isNumber && code >= 1 && code <= 9 && text.size() == 1)
        return names[code - 1];
    return text;
}

std::optional<Json> typedAmount(const QString &text)
{
    const auto amount = ui::typedNumberValue(text, ui::NumberKind::amount);
    if (!amount)
        return std::nullopt;
    if (amount->isWhole())
        return Json(std::int64_t(amount->rounded(0).units));  // at most 15 digits
    return amount->toJsonNumber();
}

bool isPositiveTypedAmount(const QString &text) { return ui::positiveTypedAmount(text).has_value(); }

QString sourceTaskChangeKey(bool invoice, const QString &sourceTypeCode, qint64 sourceId)
{
    // sourceTaskReadsOfKey splits this text at its first dash, so the type code must come first
    // and hold no dash itself.
    return backend::changeKey(invoice ? u"collaboration-invoice-task" : u"collaboration-receipt-task",
                              sourceTypeCode + QLatin1Char('-') + QString::number(sourceId));
}

bool listRowShowsSent(const Json &sent, const Json &row, const QStringList &required, const QHash<QString, QString> &rowNames)
{
    if (!sent.is_object() || !row.is_object())
        return false;
    // Counts the required members that were compared and agreed. Each sent member adds at most
    // one, so required must name a member once, by its sent name and not the row's.
    int carried = 0;
    for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
        const QString name = QString::fromStdString(it.key());
        // The row's own member wins; the rowNames one is tried when it is missing or null. A sent
        // requestedAmount of 500 can thus meet a row's applyAmount of 500.
        auto found = row.find(it.key());
        if ((found == row.cend() || found->is_null()) && rowNames.contains(name))
            found = row.find(rowNames.value(name).toStdString());
        // A row may carry a label map where the body sent a code: such a member is not compared.
        if (found == row.cend() || found->is_null() || found->is_structured() != it.value().is_structured())
            continue;
        if (!storedDocumentShows(it.value(), *found))
            return false;
        carried += required.contains(name) ? 1 : 0;
    }
    // A required member that was not sent, or that the row lacks, leaves the count short. With
    // nothing required, a row that shares no member with the body passes, so such a caller needs a
    // test of its own.
    return carried == required.size();
}

StoredDocumentReads sourceTaskReads(bool invoice, const QString &sourceTypeCode, qint64 sourceId)
{
    StoredDocumentReads reads;
    reads.list.path = invoice ? QStringLiteral("/biz/collaboration/invoice-apply/page") : QStringLiteral("/biz/collaboration/receipt-record/page");
    reads.list.query = {{QStringLiteral("sourceType"), sourceTypeCode}, {QStringLiteral("sourceId"), QString::number(sourceId)}};
    if (!invoice)
        reads.list.query.emplace_back(QStringLiteral("direction"), QStringLiteral("IN"));
    reads.list.pageName = QStringLiteral("pageNumber");
    reads.list.sizeName = QStringLiteral("pageSize");
    reads.list.firstPage = 0;
    reads.rowShows = [](const Json &sent, const Json &row) {
        // The source's type and id are the list's filter; the rows show them as labels.
        Json compared = sent;
        compared.erase("sourceType");
        compared.erase("sourceId");
        return listRowShowsSent(compared, row, {QStringLiteral("requestedAmount")},
                                {{QStringLiteral("requestedAmount"), QStringLiteral("applyAmount")}});
    };
    return reads;
}

namespace {

// The query that a start and a bind share. It leaves rowShows unset: each caller must add the test
// that tells its change from a record that was there before.
StoredDocumentReads salesOutboundRecordReads(const QString &sourceTypeCode, qint64 sourceId)
{
    StoredDocumentReads reads;
    reads.list.path = QStringLiteral("/biz/collaboration/sales-outbound/page");
    reads.list.query = {{QStringLiteral("sourceType"), sourceTypeCode}, {QStringLiteral("sourceId"), QString::number(sourceId)}};
    reads.list.pageName = QStringLiteral("pageNumber");
    reads.list.sizeName = QStringLiteral("pageSize");
    reads.list.firstPage = 0;
    reads.matchingRowIsProof = true;  // the order's outbound record exists before its start or bind
    return reads;
}

}  // namespace

StoredDocumentReads salesOutboundStartReads(const QString &sourceTypeCode, qint64 sourceId)
{
    StoredDocumentReads reads = salesOutboundRecordReads(sourceTypeCode, sourceId);
    reads.rowShows = [](const Json &sent, const Json &row) {
        // The record is listed before a start as well, so its presence proves nothing; a task
        // count of at least 1 is what tells.
        if (toIntOrZero(backend::jsonAt(row, "taskCount")) < 1)
            return false;
        // The source's type and id are the list's filter; the rows show them as labels.
        Json compared = sent;
        compared.erase("sourceType");
        compared.erase("sourceId");
        const Json &lines = backend::jsonAt(sent, "lineItems");
        try {
            // The body holds quantities per line while the row has one total, so lines of 2 and
            // 3.5 are compared as 5.5. Without a list of lines the total is 0.
            ui::Quantity requested;
            for (std::size_t i = 0; lines.is_array() && i < lines.size(); ++i)
                requested += figureOrZero(backend::jsonAt(lines[i], "outboundQuantity"));
            compared["requestedQuantity"] = requested.toJsonNumber();
        } catch (const ui::MoneyOverflow &) {
            return false;
        }
        return listRowShowsSent(compared, row, {}, {});
    };
    return reads;
}

StoredDocumentReads salesOutboundBindReads(const QString &sourceTypeCode, qint64 sourceId)
{
    StoredDocumentReads reads = salesOutboundRecordReads(sourceTypeCode, sourceId);
    reads.rowShows = [](const Json &sent, const Json &row) { return listRowShowsSent(sent, row, {QStringLiteral("saleId")}, {}); };
    return reads;
}

StoredDocumentReads receiptRegistrationReads()
{
    StoredDocumentReads reads;
    reads.list.path = QStringLiteral("/financial/cashier/fund-journals/page");
    reads.list.query = {{QStringLiteral("status"), QStringLiteral("APPROVED")}};
    reads.list.pageName = QStringLiteral("pageNumber");
    reads.list.sizeName = QStringLiteral("pageSize");
    reads.list.firstPage = 0;
    reads.rowShows = [](const Json &sent, const Json &row) {
        // The query narrows by status alone, so these three members are what ties a journal to the
        // receipt; a row that lacks one of them does not count.
        return listRowShowsSent(sent, row, {QStringLiteral("amount"), QStringLiteral("businessDate"), QStringLiteral("counterparty")}, {});
    };
    return reads;
}

std::optional<StoredDocumentReads> sourceTaskReadsOfKey(const QString &key)
{
    const QString kind = backend::kindOfKey(key);
    const bool invoice = kind == QStringLiteral("collaboration-invoice-task");
    if (!invoice && kind != QStringLiteral("collaboration-receipt-task"))
        return std::nullopt;
    // The 1 skips the separator after the kind: "collaboration-receipt-task:2-815" leaves "2-815",
    // giving code "2" and id 815.
    const QString source = key.mid(kind.size() + 1);
    const qsizetype dash = source.indexOf(QLatin1Char('-'));
    bool ok = false;
    // ok stays false when there is no dash, when the code before it is empty or when the rest is
    // no integer; the key then yields no reads.
    const qint64 sourceId = dash > 0 ? source.mid(dash + 1).toLongLong(&ok) : 0;
    if (!ok)
        return std::nullopt;
    return sourceTaskReads(invoice, source.left(dash), sourceId);
}

std::optional<StoredDocumentReads> heldCollaborationReads(const QString &key, const std::optional<Json> &sent)
{
    if (std::optional<StoredDocumentReads> reads = sourceTaskReadsOfKey(key))
        return reads;
    if (backend::kindOfKey(key) != QStringLiteral("collaboration-sales-outbound") || !sent)
        return std::nullopt;
    // An outbound key holds a task id, or a source id without its type, so the source is taken
    // from the sent body. Both parts are needed because the list is filtered by them.
    const std::optional<qint64> sourceId = toIntOrNull(backend::jsonAt(*sent, "sourceId"));
    const QString code = backend::textOrFallback(backend::jsonAt(*sent, "sourceType"));
    if (!sourceId || code.isEmpty())
        return std::nullopt;
    return salesOutboundStartReads(code, *sourceId);
}

}  // namespace kestrin::business
