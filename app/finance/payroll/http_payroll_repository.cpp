/*
 * Carries out payroll reads and writes as HTTP requests on the shared client. Reads go through
 * payrollGetData, which unwraps the reply's "data" member, and the parsers turn that into typed
 * rows. Writes pass a ChangeRequest from change(), whose key names the thing being changed, so
 * that the change ledger can follow a write whose outcome is unknown. The request coroutines copy
 * the client pointer into their own frame before they wait, and take their arguments by value for
 * the same reason.
 */
#include "app/finance/payroll/http_payroll_repository.h"

#include "app/backend/change_ledger.h"
#include "app/backend/path_segment.h"
#include "app/backend/when_all.h"

#include <algorithm>

namespace kestrin::finance {

using kestrin::backend::ApiClientPtr;
using kestrin::backend::asJsonList;
using kestrin::backend::asStringKeyedMap;
using kestrin::backend::jsonAt;
using kestrin::backend::readJsonMapList;

namespace {

const QString kPayrollBase = QStringLiteral("/financial/payroll");

// The rest must be plain ASCII and start with a slash: "/items" gives "/financial/payroll/items".
QString payrollPath(const char *rest)
{
    return kPayrollBase + QString::fromLatin1(rest);
}

// The parameters are values, not references, because the coroutine outlives the call expression
// and a caller's temporary would be gone after the first wait.
QCoro::Task<Json> payrollGetData(ApiClientPtr client, QString path, kestrin::backend::QueryMap query = {})
{
    const Json reply = co_await kestrin::backend::getJson(*client, std::move(path), std::move(query));
    co_return jsonAt(reply, "data");
}

// Asks for all months in one request, joined by commas, and then picks each month's list out of
// the answer by its key. The result has one entry per month asked for, in the order asked; months
// the answer holds beyond those are dropped.
template <typename T, typename Reader>
QCoro::Task<PayrollMonthBatch<T>> fetchPayrollBatch(ApiClientPtr client, const char *path, QStringList months,
                                                    Reader read)
{
    PayrollMonthBatch<T> batch;
    // Without months nothing is sent, and the caller gets an empty batch.
    if (months.isEmpty())
        co_return batch;
    const Json data = asStringKeyedMap(co_await payrollGetData(
        client, payrollPath(path), {{QStringLiteral("months"), months.join(QLatin1Char(','))}}));
    for (const QString &month : months)
        batch.append({month, readJsonMapList(jsonAt(data, month.toStdString()), read)});
    co_return batch;
}

}  // namespace

HttpPayrollRepository::HttpPayrollRepository(ApiClientPtr client) : m_client(std::move(client))
{
    // Reads m_client, not the parameter, which has already been moved from. Taking the client's
    // own ledger lets fetchSheetItems settle changes sent through that client.
    m_changes = m_client->changes();
}

kestrin::backend::ChangeRequest HttpPayrollRepository::change(QString key, const char *action) const
{
    // The action texts are Chinese literals and need fromUtf8; the fromLatin1 used for paths would
    // garble them.
    return {{std::move(key)}, QString::fromUtf8(action), m_changeOwner};
}

QCoro::Task<QList<PayrollItem>> HttpPayrollRepository::fetchAllItems()
{
    const ApiClientPtr client = m_client;
    QList<PayrollItem> items = readJsonMapList(co_await payrollGetData(client, payrollPath("/items")), parsePayrollItem);
    // Amounts are looked up by itemKey, so an item with a blank key could not be matched to its
    // figures.
    items.removeIf([](const PayrollItem &item) { return item.itemKey.trimmed().isEmpty(); });
    co_return items;
}

// Reads the items and, when there are none, has the defaults created and reads again. This happens
// once: a second empty answer is returned as it is, without a loop.
QCoro::Task<QList<PayrollItem>> HttpPayrollRepository::fetchSheetItems()
{
    const std::shared_ptr<kestrin::backend::ChangeLedger> changes = m_changes;
    // Taken before the read starts and handed to settle after it, so the ledger learns when the
    // read began, not when it ended. If the read throws, nothing is settled.
    const quint64 begunAt = changes->readBegins();
    QList<PayrollItem> items = co_await fetchAllItems();
    // The stored items show whether a lost creation of the defaults went through.
    changes->settle(QStringLiteral("payroll-items:defaults"), begunAt);
    if (items.isEmpty()) {
        // The creation returns no items, so a second read has to fetch them.
        co_await initDefaultItems();
        items = co_await fetchAllItems();
    }
    co_return sheetItemsOf(items);
}

QCoro::Task<> HttpPayrollRepository::initDefaultItems()
{
    const ApiClientPtr client = m_client;
    co_await kestrin::backend::postChange(*client, change(QStringLiteral("payroll-items:defaults"), "初始化工资项"),
                                          payrollPath("/items/init-defaults"));
}

// A new item has no id yet, so its change key is built from "new:" and the itemKey. The returned
// item is parsed from the reply, not copied from the argument.
QCoro::Task<PayrollItem> HttpPayrollRepository::createItem(PayrollItem item)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await kestrin::backend::postChange(
        *client, change(kestrin::backend::changeKey(u"payroll-item", QStringLiteral("new:") + item.itemKey), "新增工资项"),
        payrollPath("/items"), {}, payrollItemToJson(item));
    co_return parsePayrollItem(jsonAt(reply, "data"));
}

// The key is built from the id exactly as in deleteItem, so an update and a deletion of item 7
// count as changes to the same thing.
QCoro::Task<PayrollItem> HttpPayrollRepository::updateItem(PayrollItem item)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await kestrin::backend::putChange(
        *client, change(kestrin::backend::changeKey(u"payroll-item", QString::number(item.id)), "修改工资项"),
        payrollPath("/items/") + QString::number(item.id), payrollItemToJson(item));
    co_return parsePayrollItem(jsonAt(reply, "data"));
}

QCoro::Task<> HttpPayrollRepository::deleteItem(qint64 id)
{
    const ApiClientPtr client = m_client;
    co_await kestrin::backend::deleteChange(
        *client, change(kestrin::backend::changeKey(u"payroll-item", QString::number(id)), "删除工资项"),
        payrollPath("/items/") + QString::number(id));
}

QCoro::Task<QList<PayrollEmployee>> HttpPayrollRepository::fetchEmployees()
{
    const ApiClientPtr client = m_client;
    QList<PayrollEmployee> employees =
        readJsonMapList(co_await payrollGetData(client, payrollPath("/employees")), parsePayrollEmployee);
    // Sheet cells are keyed by employeeId, so rows without a positive id are left out.
    employees.removeIf([](const PayrollEmployee &employee) { return employee.employeeId <= 0; });
    co_return employees;
}

QCoro::Task<QList<PayrollRecord>> HttpPayrollRepository::fetchMyPayrollHistory()
{
    const ApiClientPtr client = m_client;
    QList<PayrollRecord> records = readJsonMapList(
        co_await payrollGetData(client, payrollPath("/my/records/history"), {{QStringLiteral("limit"), QStringLiteral("24")}}),
        parsePayrollRecord);
    // Newest month first. The stable sort keeps the order of the reply for records of the same
    // month.
    std::stable_sort(records.begin(), records.end(),
                     [](const PayrollRecord &a, const PayrollRecord &b) { return a.payrollMonth > b.payrollMonth; });
    co_return records;
}

QCoro::Task<PayrollSheet> HttpPayrollRepository::fetchSheet(QString month)
{
    const ApiClientPtr client = m_client;
    const kestrin::backend::QueryMap query{{QStringLiteral("month"), month}};
    // QCoro tasks start when they are created, so both requests are under way before the wait. The
    // answers keep the order of the pushes: 0 is the summary, 1 the records.
    std::vector<QCoro::Task<Json>> requests;
    requests.push_back(payrollGetData(client, payrollPath("/sheet"), query));
    requests.push_back(payrollGetData(client, payrollPath("/records"), query));
    const std::vector<Json> answers = co_await kestrin::backend::whenAll(std::move(requests));
    co_return PayrollSheet{parsePayrollSheetSummary(answers[0]), readJsonMapList(answers[1], parsePayrollRecord)};
}

QCoro::Task<> HttpPayrollRepository::saveRecords(QString month, QList<PayrollRecordInput> rows)
{
    const ApiClientPtr client = m_client;
    Json body = Json::object();
    body["payrollMonth"] = month.toStdString();
    // Set explicitly so that an empty list is sent as [] and not as null.
    body["rows"] = Json::array();
    for (const PayrollRecordInput &row : rows)
        body["rows"].push_back(payrollRecordInputToJson(row));
    co_await kestrin::backend::postChange(*client, change(payrollSheetKey(month), "保存工资表"),
                                          payrollPath("/records/batch-save"), {}, std::move(body));
}

QCoro::Task<> HttpPayrollRepository::saveTaxAdjustments(QString month, QList<TaxAdjustment> rows)
{
    const ApiClientPtr client = m_client;
    Json body = Json::object();
    body["payrollMonth"] = month.toStdString();
    body["rows"] = Json::array();
    for (const TaxAdjustment &row : rows)
        body["rows"].push_back(taxAdjustmentToJson(row));
    // The body has the same shape as in saveRecords, but the key comes from payrollTaxKey, so a
    // tax save is followed separately from a save of the sheet.
    co_await kestrin::backend::postChange(*client, change(payrollTaxKey(month), "保存个税数据"),
                                          payrollPath("/tax-adjustments/batch-save"), {}, std::move(body));
}

QCoro::Task<PayrollSheetSummary> HttpPayrollRepository::submitSheet(QString month)
{
    const ApiClientPtr client = m_client;
    const Json reply = co_await kestrin::backend::postChange(
        *client, change(payrollSubmitKey(month), "提交工资审批"),
        kPayrollBase + QStringLiteral("/sheet/") + kestrin::backend::pathSegment(month) + QStringLiteral("/submit-approval"));
    co_return parsePayrollSheetSummary(jsonAt(reply, "data"));
}

QCoro::Task<PayrollMonthBatch<PayrollRecord>> HttpPayrollRepository::fetchRecordsForMonths(QStringList months)
{
    // Not a coroutine itself: it hands over the running task, whose frame owns the client pointer
    // and the months.
    return fetchPayrollBatch<PayrollRecord>(m_client, "/records/batch", std::move(months), parsePayrollRecord);
}

QCoro::Task<PayrollMonthBatch<TaxAdjustment>> HttpPayrollRepository::fetchTaxAdjustmentsForMonths(QStringList months)
{
    return fetchPayrollBatch<TaxAdjustment>(m_client, "/tax-adjustments/batch", std::move(months), parseTaxAdjustment);
}

}  // namespace kestrin::finance
