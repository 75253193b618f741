/*
 * Serves the payroll endpoints from a data set with two demo months, through one handler for
 * everything below kRoot. answer() wraps each request in the behaviour a test has set up: it may
 * drop the connection, fail, delay or hold the reply, and calls data() only when a real answer is
 * needed. data() reads the data set and, while keepSaves is on, merges saved rows into it through
 * keep(). Held replies wait in m_held until releaseHeld() writes them.
 */
#include "fakes/fake_payroll_backend.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kestrin::fakes {

namespace {

using Json = nlohmann::ordered_json;

// The two entries without a parent are the roots for earnings (1001) and deductions (1002), and
// the other items point to one of them by parentId. The itemKey values are also the keys of the
// amounts in the demo records, so both must change together. Only the personal tax is marked as
// computed.
Json demoPayrollItemsJson()
{
    return Json::parse(R"([
      {"id":1001,"itemKey":"gross-root","name":"应付工资","itemType":1,"parentId":null,"builtin":true,"editable":true,"deletable":false,"enabled":true,"specialDeduction":false,"autoComputed":false,"sortOrder":0},
      {"id":1002,"itemKey":"deduction-root","name":"扣除事项","itemType":2,"parentId":null,"builtin":true,"editable":true,"deletable":false,"enabled":true,"specialDeduction":false,"autoComputed":false,"sortOrder":0},
      {"id":1,"itemKey":"basic-salary","name":"基础工资","itemType":1,"parentId":1001,"builtin":false,"editable":true,"deletable":true,"enabled":true,"specialDeduction":false,"autoComputed":false,"sortOrder":1},
      {"id":2,"itemKey":"seniority-salary","name":"工龄工资","itemType":1,"parentId":1001,"builtin":false,"editable":true,"deletable":true,"enabled":true,"specialDeduction":false,"autoComputed":false,"sortOrder":2},
      {"id":3,"itemKey":"bonus","name":"奖金","itemType":1,"parentId":1001,"builtin":false,"editable":true,"deletable":true,"enabled":true,"specialDeduction":false,"autoComputed":false,"sortOrder":3},
      {"id":4,"itemKey":"basic-pension","name":"基本养老保险费","itemType":2,"parentId":1002,"builtin":true,"editable":false,"deletable":false,"enabled":true,"specialDeduction":true,"autoComputed":false,"sortOrder":4},
      {"id":5,"itemKey":"basic-medical","name":"基本医疗保险费","itemType":2,"parentId":1002,"builtin":true,"editable":false,"deletable":false,"enabled":true,"specialDeduction":true,"autoComputed":false,"sortOrder":5},
      {"id":6,"itemKey":"unemployment-insurance","name":"失业保险费","itemType":2,"parentId":1002,"builtin":true,"editable":false,"deletable":false,"enabled":true,"specialDeduction":true,"autoComputed":false,"sortOrder":6},
      {"id":7,"itemKey":"housing-fund","name":"住房公积金","itemType":2,"parentId":1002,"builtin":true,"editable":false,"deletable":false,"enabled":true,"specialDeduction":true,"autoComputed":false,"sortOrder":7},
      {"id":8,"itemKey":"personal-tax","name":"个税","itemType":2,"parentId":1002,"builtin":true,"editable":false,"deletable":false,"enabled":true,"specialDeduction":false,"autoComputed":true,"sortOrder":8}
    ])");
}

// Basic salary is fixed at 9000, and 1070 is the sum of the four fixed deductions (500 + 120 + 30
// + 420). A bonus of 1800 and a tax of 111.9 give a gross total of 10800 and deductions of 1181.9.
// The net amount is stored as passed in and is paid wholly by bank. The remark is a Json so that
// it can be text or null.
Json demoPayrollRecordJson(int id, const char *month, int bonus, double tax, int net, Json remark)
{
    Json record = Json::parse(R"({"employeeId":1,"employeeName":"陈晓","deptName":"销售部"})");
    record["id"] = id;
    record["payrollMonth"] = month;
    record["grossValues"] = Json{{"basic-salary", 9000}, {"bonus", bonus}};
    record["deductionValues"] = Json{{"basic-pension", 500}, {"basic-medical", 120}, {"unemployment-insurance", 30},
                                     {"housing-fund", 420}, {"personal-tax", tax}};
    record["grossTotal"] = 9000 + bonus;
    record["deductionTotal"] = 1070 + tax;
    record["netSalary"] = net;
    record["cashPayment"] = 0;
    record["bankPayment"] = net;
    record["remark"] = std::move(remark);
    return record;
}

// Employee and month are copied from the record, so the adjustment belongs to the same person and
// month.
Json payrollAdjustmentJson(const Json &record)
{
    return Json{{"employeeId", record["employeeId"]}, {"employeeName", record["employeeName"]},
                {"deptName", record["deptName"]}, {"payrollMonth", record["payrollMonth"]},
                {"additionalDeduction", 1000}, {"otherDeduction", 0}};
}

// Stands in for a month without a stored summary: an editable draft whose employee count is the
// number of records, 0 for an empty month.
Json draftSummaryJson(const QString &month, const Json &records)
{
    return Json{{"id", 100}, {"payrollMonth", month.toStdString()}, {"employeeCount", records.size()},
                {"approvalStatus", "DRAFT"}, {"canEdit", true}};
}

// Answers an object keyed by month. A month without data is left out rather than given an empty
// list: "2026-05,2026-06" yields just "2026-05" with the demo data. Empty parts, as after a
// trailing comma, are skipped.
Json monthBatch(const QMap<QString, Json> &byMonth, const QString &months)
{
    Json data = Json::object();
    for (const QString &month : months.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (byMonth.contains(month))
            data[month.toStdString()] = byMonth.value(month);
    return data;
}

}  // namespace

FakePayrollBackend::FakePayrollBackend(FakeBackend &backend) : m_backend(backend)
{
    m_data.items = demoPayrollItemsJson();
    m_data.employees = Json::parse(R"([{"employeeId":1,"employeeName":"陈晓","deptId":11,"deptName":"销售部","enabled":true},
                                      {"employeeId":2,"employeeName":"林雨","deptId":21,"deptName":"财务部","enabled":true}])");
    // The stored personal tax is the one the page computes from these records and adjustments.
    const Json may = demoPayrollRecordJson(1, "2026-05", 1800, 111.9, 9550, "5月绩效已计入奖金");
    // The April bonus is 600 lower than May's, which lowers the tax by 18. Changing the amounts or
    // the adjustments means working out both taxes again.
    const Json april = demoPayrollRecordJson(2, "2026-04", 1200, 93.9, 9010, nullptr);
    m_data.records["2026-05"] = Json::array({may});
    m_data.records["2026-04"] = Json::array({april});
    m_data.adjustments["2026-05"] = Json::array({payrollAdjustmentJson(may)});
    m_data.adjustments["2026-04"] = Json::array({payrollAdjustmentJson(april)});
    // These are copies, so saves kept in the records do not show up in the history.
    m_data.history = Json::array({april, may});
    // Here the approval status is an object with a name and a value, whereas the draft summary
    // sends plain text; a client has to read both forms.
    m_data.submitted = Json::parse(R"({"id":100,"payrollMonth":"2026-05","employeeCount":1,
        "approvalStatus":{"name":"APPROVING","value":"审批中"},"canEdit":false,"currentNodeName":"总经理审批"})");
    m_backend.handle("*", QString::fromLatin1(kRoot) + QLatin1Char('*'),
                     [this](const FakeRequest &request) { return answer(request); });
}

// Gives lines such as "GET /records?month=2026-05", with the common prefix cut and the query
// decoded, so tests can compare them as plain text.
QStringList FakePayrollBackend::log() const
{
    QStringList lines;
    const QString prefix = QString::fromLatin1(FakeBackend::kContextPath) + QString::fromLatin1(kRoot);
    for (const FakeRequest &request : m_backend.requests()) {
        QString line = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path.mid(prefix.size());
        if (!request.query.isEmpty())
            line += QLatin1Char('?') + request.query.toString(QUrl::FullyDecoded);
        lines.append(line);
    }
    return lines;
}

QList<FakeRequest> FakePayrollBackend::requestsTo(const QString &path) const
{
    return m_backend.requestsTo(QString::fromLatin1(kRoot) + path);
}

// The method and the path below kRoot, such as "POST /items", form the key for drops, passes,
// failures, delays and holds. Drops are checked first, so a dropped request neither uses up a pass
// nor changes any data.
FakeResponse FakePayrollBackend::answer(const FakeRequest &request)
{
    const QString prefix = QString::fromLatin1(FakeBackend::kContextPath) + QString::fromLatin1(kRoot);
    const QString route = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path.mid(prefix.size());
    if (m_drops.contains(route)) {
        FakeResponse dropped;
        dropped.closeWithoutResponse = true;
        return dropped;
    }
    // Passes let a number of requests through before a failure sets in: with one pass, the first
    // request gets real data and the second gets the error. A pass is used up even if no failure
    // is set for the route.
    const bool passes = m_passing.value(route, 0) > 0;
    if (passes)
        --m_passing[route];
    // A failing request skips data(), so its save is not kept.
    FakeResponse response = m_failures.contains(route) && !passes
                                ? FakeResponse::envelope(nullptr, 500, m_failures.value(route))
                                : data(request);
    // The longer of the two delays counts, they are not added: 200 for the route and 50 for the
    // month wait 200. Only the "month" parameter is looked at, not the "months" of a batch.
    response.delayMs = std::max(m_delays.value(route, 0),
                                m_monthDelays.value(request.query.queryItemValue(QStringLiteral("month"), QUrl::FullyDecoded), 0));
    if (!m_holds.contains(route))
        return response;
    // The request has already been processed here, so a held save has taken effect and a held read
    // shows the data as it was on arrival. The shared handle goes out with the response and also
    // stays in m_held, to be written later.
    FakeResponse held;
    held.held = std::make_shared<HeldResponse>();
    m_held.append({held.held, std::move(response)});
    return held;
}

// True once at least one held reply is attached; with nothing held it is false.
bool FakePayrollBackend::heldArrived() const
{
    return std::any_of(m_held.begin(), m_held.end(), [](const HeldAnswer &held) { return held.reply->isAttached(); });
}

void FakePayrollBackend::releaseHeld()
{
    // Holds are cleared first, so later requests are answered directly. The list is emptied before
    // the writing starts, which keeps the loop on a list of its own. Only status and body of the
    // kept answers are sent, so a delay set on them has no effect.
    m_holds.clear();
    for (const HeldAnswer &held : std::exchange(m_held, {}))
        held.reply->writeWhole(held.answer.status, held.answer.body, "application/json; charset=utf-8");
}

FakeResponse FakePayrollBackend::data(const FakeRequest &request)
{
    const QString path = request.path.mid(QString::fromLatin1(FakeBackend::kContextPath).size() + int(std::strlen(kRoot)));
    const QString month = request.query.queryItemValue(QStringLiteral("month"), QUrl::FullyDecoded);
    const QString months = request.query.queryItemValue(QStringLiteral("months"), QUrl::FullyDecoded);
    if (request.method == "GET") {
        if (path == QLatin1String("/items"))
            return FakeResponse::envelope(m_data.items);
        if (path == QLatin1String("/employees"))
            return FakeResponse::envelope(m_data.employees);
        if (path == QLatin1String("/my/records/history"))
            return FakeResponse::envelope(m_data.history);
        if (path == QLatin1String("/records"))
            return FakeResponse::envelope(m_data.records.value(month, Json::array()));
        // A stored summary takes precedence; otherwise a draft is built from the month's current
        // records and so follows kept saves.
        if (path == QLatin1String("/sheet"))
            return FakeResponse::envelope(m_data.summaries.contains(month)
                                              ? m_data.summaries.value(month)
                                              : draftSummaryJson(month, m_data.records.value(month, Json::array())));
        if (path == QLatin1String("/records/batch"))
            return FakeResponse::envelope(monthBatch(m_data.records, months));
        if (path == QLatin1String("/tax-adjustments/batch"))
            return FakeResponse::envelope(monthBatch(m_data.adjustments, months));
    }
    if (request.method == "POST" && path == QLatin1String("/items")) {
        // The item is answered with a fresh id, but the item list stays as it is, so a later GET
        // does not include it.
        Json stored = request.json();
        stored["id"] = m_data.nextItemId++;
        return FakeResponse::envelope(stored);
    }
    if (request.method == "PUT" && path.startsWith(QLatin1String("/items/"))) {
        Json stored = request.json();
        // Seven is the length of "/items/", so "/items/12" gives id 12, whatever id the body
        // holds.
        stored["id"] = path.mid(7).toLongLong();
        return FakeResponse::envelope(stored);
    }
    // No reply is returned here: both saves go on to the general POST answer below. The client
    // therefore gets the same reply whether or not the rows are kept.
    if (keepSaves && request.method == "POST" && path == QLatin1String("/records/batch-save"))
        keep(request, m_data.records);
    if (keepSaves && request.method == "POST" && path == QLatin1String("/tax-adjustments/batch-save"))
        keep(request, m_data.adjustments);
    if (request.method == "POST" && path.endsWith(QLatin1String("/submit-approval")))
        return FakeResponse::envelope(m_data.submitted);
    if (request.method == "POST" || request.method == "DELETE")
        return FakeResponse::envelope(nullptr);
    return FakeResponse::text("not found", 404);
}

// Merges the rows of one save into the given month map, matching them by employeeId. Each row must
// contain that key, since it is read from a constant object, where a missing key is not allowed.
void FakePayrollBackend::keep(const FakeRequest &request, QMap<QString, Json> &months)
{
    const Json body = request.json();
    const QString month = QString::fromStdString(body.value("payrollMonth", std::string()));
    // Looking up an unknown month creates a null entry, which has to become a list before rows can
    // be searched or added.
    Json &stored = months[month];
    if (!stored.is_array())
        stored = Json::array();
    for (const Json &row : body.value("rows", Json::array())) {
        auto found = std::find_if(stored.begin(), stored.end(),
                                  [&row](const Json &entry) { return entry.value("employeeId", Json()) == row["employeeId"]; });
        if (found == stored.end()) {
            Json added = row;
            // The month is given once for the whole save, so it is written into each new row to
            // make it look like the stored ones.
            added["payrollMonth"] = month.toStdString();
            stored.push_back(std::move(added));
            continue;
        }
        // Only the fields that were sent are overwritten: a row with just employeeId and remark
        // leaves the amounts alone. Nested objects such as grossValues are replaced whole, not
        // merged key by key.
        for (auto it = row.begin(); it != row.end(); ++it)
            (*found)[it.key()] = it.value();
    }
}

} // namespace kestrin::fakes
