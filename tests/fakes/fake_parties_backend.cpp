/*
 * Keeps parties, contracts, receivable plans and related records in lists and serves them through
 * a single catch-all handler. The handler first checks failingPaths, then lets writeAnswer()
 * decide whether a write is lost or cut, and otherwise has answer() read or change the lists.
 * pageOf() does the filtering and paging for the lists that support it. Creates in all three
 * writable lists draw their ids from the same counter.
 */
#include "fakes/fake_parties_backend.h"

#include <QRegularExpression>

namespace kestrin::fakes {

namespace {

// Turns a field into the text a query string would hold, so that the number 3 equals "3". Strings
// lose their JSON quotes, and null or a missing field becomes empty text.
QString partiesFakeText(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump());
}

}  // namespace

FakePartiesBackend::FakePartiesBackend(QObject *parent) : FakeBackend(parent)
{
    handle("*", QStringLiteral("/*"), [this](const FakeRequest &request) {
        const QString prefix = QString::fromLatin1(kContextPath);
        const QString path = request.path.startsWith(prefix) ? request.path.mid(prefix.size()) : request.path;
        // A failing path never reaches answer(), so nothing is stored and no plan request is
        // counted. It also takes precedence over lostWrites and cutWrites.
        FakeResponse response = failingPaths.contains(path)
                                    ? FakeResponse::json(Json{{"code", 500}, {"msg", (path + QStringLiteral(" 失败")).toStdString()}})
                                    : writeAnswer(path, request, [&] { return answer(path, request); });
        // The delay is set last and so applies to failed and cut answers as well.
        response.delayMs = delays.value(path, 0);
        return response;
    });
}

// The answer comes as a callback because running it performs the write; a lost write must return
// without calling it. Other methods than POST and PUT pass through unchanged.
FakeResponse FakePartiesBackend::writeAnswer(const QString &path, const FakeRequest &request,
                                             const std::function<FakeResponse()> &answer) const
{
    const bool write = request.method == "POST" || request.method == "PUT";
    if (write && lostWrites.contains(path)) {
        FakeResponse lost = FakeResponse::envelope(1);
        lost.cutAfterBodyBytes = 5;
        return lost;
    }
    // The write is carried out before its reply is cut, so the client sees a broken answer
    // although the record is stored.
    FakeResponse response = answer();
    if (write && cutWrites.contains(path))
        response.cutAfterBodyBytes = 5;
    return response;
}

// The total is passed separately because the records may be just one page of a longer list.
FakePartiesBackend::Json FakePartiesBackend::page(const QList<Json> &records, qint64 total)
{
    Json data = Json::array();
    for (const Json &record : records)
        data.push_back(record);
    return Json{{"code", 0}, {"msg", "ok"}, {"total", total}, {"data", data}};
}

FakeResponse FakePartiesBackend::pageOf(const QList<Json> &records, const FakeRequest &request, const QStringList &matchKeys) const
{
    QList<Json> matching;
    const QString keyword = request.query.queryItemValue(QStringLiteral("keyword"));
    for (const Json &record : records) {
        bool keep = true;
        for (const QString &key : matchKeys) {
            // A filter that is not in the query keeps every record. One that is present must equal
            // the record's field, and a record without that field compares as empty text.
            if (!request.query.hasQueryItem(key))
                continue;
            const QString wanted = request.query.queryItemValue(key);
            // Role 0 asks for all roles, so it must not be compared with the record.
            if (key == QLatin1String("partyRole") && wanted == QLatin1String("0"))
                continue;
            if (partiesFakeText(record.value(key.toStdString(), Json())) != wanted)
                keep = false;
        }
        // The keyword is searched in the record's whole JSON text, with upper and lower case kept
        // apart.
        if (!keyword.isEmpty() && !QString::fromStdString(record.dump()).contains(keyword))
            keep = false;
        if (keep)
            matching.append(record);
    }
    // Pages count from 1: current 2 with size 10 skips ten matches and returns the next ten.
    // Missing values become 1, so a request without a size gets one record. The total counts all
    // matches, not just this page.
    const int current = qMax(1, request.query.queryItemValue(QStringLiteral("current")).toInt());
    const int size = qMax(1, request.query.queryItemValue(QStringLiteral("size")).toInt());
    return FakeResponse::json(page(matching.mid((current - 1) * size, size), matching.size()));
}

FakeResponse FakePartiesBackend::answer(const QString &path, const FakeRequest &request)
{
    static const QRegularExpression recordPath(QStringLiteral(R"(^/biz/(party|contract)/(\d+)$)"));
    static const QRegularExpression submitPath(QStringLiteral(R"(^/biz/contract/(\d+)/submit-approval$)"));
    static const QRegularExpression planDeletePath(QStringLiteral(R"(^/biz/receivable-plan/(\d+)/delete$)"));
    const bool get = request.method == "GET";
    const QStringList filters{QStringLiteral("status"), QStringLiteral("partyRole"), QStringLiteral("partyId"),
                              QStringLiteral("contractId"), QStringLiteral("sourceType"), QStringLiteral("sourceId")};
    if (get && path == QLatin1String("/biz/party/page"))
        return pageOf(parties, request, filters);
    if (get && path == QLatin1String("/biz/contract/page"))
        return pageOf(contracts, request, filters);
    if (get && path == QLatin1String("/biz/receivable-plan/page"))
        return pageOf(plans, request, filters);
    if (get && path == QLatin1String("/biz/sales-order/page"))
        return pageOf(salesOrders, request, filters);
    if (get && path == QLatin1String("/biz/project/page"))
        return pageOf(projects, request, filters);
    if (get && path == QLatin1String("/biz/collaboration/approval/page"))
        return FakeResponse::json(page(approvals, approvals.size()));
    if (get && path == QLatin1String("/biz/collaboration/receipt-record/page"))
        return FakeResponse::json(page(receipts, receipts.size()));
    if (get && path == QLatin1String("/biz/collaboration/invoice-apply/page"))
        return FakeResponse::json(page(invoices, invoices.size()));
    if (get && path == QLatin1String("/userOrg"))
        return FakeResponse::envelope(userTree);
    // The id is compared as a number, so a test record must hold a numeric id to be found; one
    // stored as "12" is not matched.
    if (const auto m = recordPath.match(path); get && m.hasMatch()) {
        const QList<Json> &records = m.captured(1) == QLatin1String("party") ? parties : contracts;
        for (const Json &record : records)
            if (record.value("id", Json()) == Json(m.captured(2).toLongLong()))
                return FakeResponse::envelope(record);
        return FakeResponse::json(Json{{"code", 404}, {"msg", "记录不存在"}});
    }
    if (submitPath.match(path).hasMatch() && request.method == "POST")
        return FakeResponse::envelope(true);
    // Only plan paths reach the counter, because && stops early for the others. It also rises for
    // requests that succeed: with {2}, the first plan write works, the second fails and the third
    // works. The check comes before the lists are touched, so a failed request changes nothing.
    const bool planWrite = path == QLatin1String("/biz/receivable-plan") || planDeletePath.match(path).hasMatch();
    if (planWrite && failingPlanRequests.contains(++m_planRequests))
        return FakeResponse::json(Json{{"code", 500}, {"msg", "回款计划写入失败"}});
    if (const auto m = planDeletePath.match(path); m.hasMatch() && request.method == "POST") {
        // Deleting an id that is not in the list still answers success.
        plans.removeIf([&](const Json &plan) { return plan.value("id", Json()) == Json(m.captured(1).toLongLong()); });
        return FakeResponse::envelope(true);
    }
    QList<Json> *store = path == QLatin1String("/biz/party") ? &parties
                         : path == QLatin1String("/biz/contract") ? &contracts
                         : path == QLatin1String("/biz/receivable-plan") ? &plans
                                                                         : nullptr;
    if (store && (request.method == "POST" || request.method == "PUT")) {
        Json body = request.json();
        if (request.method == "POST") {
            // The counter rises first, so the first id is 1001, and it replaces any id the client
            // sent.
            body["id"] = ++nextId;
            store->append(body);
            return FakeResponse::envelope(body["id"]);
        }
        // An edit replaces the whole record, so fields missing from the request are gone
        // afterwards. An id that matches nothing changes no record but is still answered.
        for (Json &record : *store)
            if (record.value("id", Json()) == body.value("id", Json()))
                record = body;
        return FakeResponse::envelope(body.value("id", Json()));
    }
    return FakeResponse::json(Json{{"code", 404}, {"msg", "未知接口"}}, 404);
}

}  // namespace kestrin::fakes
