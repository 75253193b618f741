/*
 * Serves the invoice endpoints of a FakeBackend from public data members that a test can edit
 * between requests. The constructor fills in two sellers' data and registers one handler for GET
 * and POST on four path prefixes. Each request then reaches route(), which looks for a replaced
 * answer first and otherwise picks one by path, leaving seller configuration to configuration()
 * and the results and files of one serial to issuedResult(). Serial numbers, application ids, bind
 * failures and mail deliveries change as requests arrive, so the order of requests matters. The
 * handlers hold this object's address, so it must stay alive and in place while the backend serves
 * requests.
 */
#include "fakes/fake_invoice_backend.h"

#include <QUrlQuery>

namespace kestrin::fakes {

namespace {

using Json = nlohmann::ordered_json;

// The total is the count of the rows passed in, so a caller that passes a cut list has to set the
// total itself.
Json pageReply(const Json &rows)
{
    return Json{{"code", 0}, {"msg", "ok"}, {"data", rows}, {"total", rows.size()}};
}

// The page of rows pageNumber and pageSize ask for (all of them without a size), with the count of all.
Json invoicePagedReply(const Json &rows, const QUrlQuery &query)
{
    // Page numbers count from 0: with five rows, number 1 and size 2 give rows 2 and 3, and a page
    // past the end is empty. A missing or unreadable parameter reads as 0, which for the size
    // means the whole list.
    const qsizetype number = qMax(0, query.queryItemValue(QStringLiteral("pageNumber")).toInt());
    const qsizetype size = query.queryItemValue(QStringLiteral("pageSize")).toInt();
    if (size <= 0)
        return pageReply(rows);
    Json page = Json::array();
    for (qsizetype index = number * size; index < qsizetype(rows.size()) && page.size() < size_t(size); ++index)
        page.push_back(rows[size_t(index)]);
    Json reply = pageReply(page);
    // pageReply counted the rows of this page only; the client needs the count of the whole list.
    reply["total"] = rows.size();
    return reply;
}

// Builds keys such as "GET /invoice/applications". answer(), clearAnswer() and route() must all
// use it, or a replacement would not be found.
QString answerKey(const QByteArray &method, const QString &path) { return QString::fromLatin1(method) + QLatin1Char(' ') + path; }

}  // namespace

FakeInvoiceBackend::FakeInvoiceBackend(FakeBackend &backend) : m_backend(backend)
{
    subjects = Json::parse(R"([
        {"taxpayerNum":"91310000MA1K0001","subjectName":"甲销售有限公司","address":"上海市一号","phone":"021-1",
         "bankName":"工商银行","bankAccount":"6222-1","defaultSubject":false},
        {"taxpayerNum":"91310000MA1K0002","subjectName":"乙科技有限公司","address":"上海市二号","phone":"021-2",
         "bankName":"建设银行","bankAccount":"6227-2","defaultSubject":true}])");
    shops[kSellerA] = Json::parse(R"([{"shopNum":"A-S1","shopName":"甲一店","address":"甲店地址"}])");
    shops[kSellerB] = Json::parse(R"([{"shopNum":"B-S1","shopName":"乙一店"},
        {"shopNum":"B-S2","shopName":"乙二店","contactPhone":"021-9","defaultShop":true}])");
    accounts[kSellerA] = Json::parse(R"([{"accountNo":"A-ACC","accountName":"甲账号","authNeedAction":false}])");
    accounts[kSellerB] = Json::parse(R"([{"accountNo":"B-NEEDS","accountName":"乙待认证","authNeedAction":true},
        {"accountNo":"B-ACC","accountName":"乙开票员","authNeedAction":false}])");
    templates[kSellerA] = Json::array();
    // The two adjacent raw strings are joined before parsing, so the key reads
    // "specificationModel". Only the first template is marked as selected by default.
    templates[kSellerB] = Json::parse(R"([
        {"templateName":"技术服务","goodsName":"技术服务费","meteringUnit":"项","taxClassificationCode":"3040201",
         "taxRateValue":"0.06","defaultSelected":true},
        {"templateName":"硬件","goodsName":"服务器","speci)" R"(ficationModel":"X1","meteringUnit":"台",
         "taxClassificationCode":"1090511","taxRateValue":"0.13"}])");
    // The entries differ on purpose in shape: some have keywords or a specialTag, and the last has
    // a name with an empty code.
    const Json catalog = Json::parse(R"([
        {"code":"3040201","name":"技术服务","taxRate":"6%","keywords":"IT Service"},
        {"code":"1090511","name":"服务器","taxRate":"13%"},
        {"code":"3010101","name":"客运服务","taxRate":"9%","specialTag":"09"},
        {"code":"3050100","name":"建筑工程","taxRate":"9%","specialTag":"03"},
        {"code":"","name":"无编码"}])");
    // Each seller gets a copy of its own, so a test can edit one catalog without changing the
    // other.
    catalogs[kSellerA] = catalog;
    catalogs[kSellerB] = catalog;
    issuingStats = Json::parse(R"({"usableCreditLine":"1000000","blueInvCount":12,"blueInvAmount":"5000.5","redInvAmount":"0"})");
    // This is the whole reply with its code and msg, so route() sends it as it is; wrapping it in
    // an envelope would nest it twice.
    issueReply = Json::parse(R"({"code":0,"msg":"ok","data":{"success":true,"platformStatus":"1",
        "displayMessage":"开票请求已受理","data":{"applicationId":7}}})");

    for (const QByteArray &method : {QByteArray("GET"), QByteArray("POST")}) {
        for (const char *prefix : {"/invoice/*", "/biz/sales-order/*", "/biz/project/*", "/biz/collaboration/invoice-apply/*"})
            m_backend.handle(method, QString::fromLatin1(prefix), [this](const FakeRequest &request) { return route(request); });
    }
}

void FakeInvoiceBackend::answer(const QByteArray &method, const QString &path, FakeResponse response)
{
    // The replacement answers every matching request until clearAnswer() removes it; a second call
    // for the same route overwrites the first.
    m_answers[answerKey(method, path)] = std::move(response);
}

void FakeInvoiceBackend::clearAnswer(const QByteArray &method, const QString &path) { m_answers.remove(answerKey(method, path)); }

QStringList FakeInvoiceBackend::targets() const
{
    QStringList list;
    const QByteArray context = FakeBackend::kContextPath;
    for (const FakeRequest &request : m_backend.requests()) {
        QByteArray target = request.rawTarget;
        if (target.startsWith(context))
            target.remove(0, context.size());
        list.append(QString::fromUtf8(request.method + ' ' + target));
    }
    return list;
}

// Exact paths are tested before the prefixes that also cover them. "/invoice/requests/serial-no"
// would otherwise be looked up as a serial, and "/invoice/results/page" as a result.
FakeResponse FakeInvoiceBackend::route(const FakeRequest &request)
{
    const QString path = request.path.mid(int(qstrlen(FakeBackend::kContextPath)));
    // A replaced route returns before any state changes: no serial number is used up, no
    // application id is taken and failingBinds is not counted down.
    if (const auto found = m_answers.constFind(answerKey(request.method, path)); found != m_answers.constEnd())
        return *found;
    const QString taxpayer = request.query.queryItemValue(QStringLiteral("taxpayerNum"));
    if (request.method == "GET") {
        if (path == QLatin1String("/invoice/config/subject"))
            return FakeResponse::envelope(subjects);
        if (path == QLatin1String("/invoice/dashboard/issuing-stats"))
            return FakeResponse::envelope(issuingStats);
        if (path == QLatin1String("/invoice/accounts/page"))
            return FakeResponse::json(pageReply(sellerAccounts));
        if (path == QLatin1String("/biz/collaboration/invoice-apply/page"))
            return FakeResponse::json(invoicePagedReply(applyTasks, request.query));
        if (path == QLatin1String("/invoice/results/page"))
            return FakeResponse::json(pageReply(issuedResults));
        if (path == QLatin1String("/invoice/tax-classifications/catalog"))
            return FakeResponse::envelope(Json{{"items", catalogs.value(taxpayer, Json::array())}});
        // The counter rises before it is used, so the first answer is "SN-1" and
        // serialNumbersIssued() equals the last number given.
        if (path == QLatin1String("/invoice/requests/serial-no"))
            return FakeResponse::envelope("SN-" + std::to_string(++m_serials));
        if (path == QLatin1String("/invoice/applications"))
            return FakeResponse::envelope(applications);
        if (path.startsWith(QLatin1String("/invoice/results/")) || path.startsWith(QLatin1String("/invoice/files/")))
            return issuedResult(request, path);
        if (path.startsWith(QLatin1String("/invoice/requests/")))
            return FakeResponse::envelope(invoiceRequests.value(path.mid(int(qstrlen("/invoice/requests/"))), Json::object()));
        if (path.startsWith(QLatin1String("/invoice/config/")))
            return configuration(request, path);
    } else {
        if (path == QLatin1String("/invoice/requests"))
            return FakeResponse::json(issueReply);
        // The current id is answered and then raised: 7 first, then 8.
        if (path == QLatin1String("/invoice/applications"))
            return FakeResponse::envelope(nextApplicationId++);
        if (path.startsWith(QLatin1String("/invoice/results/")))
            return issuedResult(request, path);
        // Matching the end of the path covers sales orders and projects alike, and both share one
        // failure count. With failingBinds at 2, the first two binds answer 500 and the third
        // succeeds.
        if (path.endsWith(QLatin1String("/bind-invoice-application"))) {
            if (failingBinds > 0) {
                --failingBinds;
                return FakeResponse::envelope(nullptr, 500, QStringLiteral("关联失败"));
            }
            return FakeResponse::envelope(true);
        }
    }
    return FakeResponse::text("not found", 404);
}

// Serves GET and POST. The serial is what remains of the path without its prefix and tail:
// "/invoice/results/SN-1/mail-delivery" gives "SN-1". Without a known tail, the rest of the path
// is the serial of a result's details.
FakeResponse FakeInvoiceBackend::issuedResult(const FakeRequest &request, const QString &path)
{
    if (path.startsWith(QLatin1String("/invoice/files/")))
        return FakeResponse::envelope(invoiceFiles.value(path.mid(int(qstrlen("/invoice/files/"))), Json::array()));
    QString serial = path.mid(int(qstrlen("/invoice/results/")));
    for (const char *tail : {"/mail-delivery", "/sync-files"}) {
        if (!serial.endsWith(QLatin1String(tail)))
            continue;
        serial.chop(int(qstrlen(tail)));
        if (QLatin1String(tail) == QLatin1String("/sync-files"))
            return FakeResponse::envelope(syncedResults.value(serial, Json::object()));
        if (request.method == "POST") {
            // Starts from the stored delivery or from id 0, so the first POST answers id 1 and the
            // next one id 2. The address, status and attempt counts are set anew each time, while
            // other stored fields are kept.
            Json delivery = mailDeliveries.value(serial, Json{{"mailEnabled", true}, {"id", 0}});
            delivery["id"] = delivery.value("id", 0) + 1;
            delivery["recipientEmail"] = request.json().value("recipientEmail", "");
            delivery["status"] = 1;
            delivery["statusName"] = "发送中";
            delivery["attemptCount"] = 0;
            delivery["maxAttempts"] = 4;
            mailDeliveries[serial] = delivery;
            return FakeResponse::envelope(delivery);
        }
        // The default is answered but not stored, so reading a delivery leaves the map unchanged.
        return FakeResponse::envelope(mailDeliveries.value(serial, Json{{"mailEnabled", true}, {"id", 0}}));
    }
    return FakeResponse::envelope(resultDetails.value(serial, Json::object()));
}

FakeResponse FakeInvoiceBackend::configuration(const FakeRequest &request, const QString &path)
{
    const QString taxpayer = request.query.queryItemValue(QStringLiteral("taxpayerNum"));
    FakeResponse response = FakeResponse::text("not found", 404);
    if (path == QLatin1String("/invoice/config/shop"))
        response = FakeResponse::envelope(shops.value(taxpayer, Json::array()));
    else if (path == QLatin1String("/invoice/config/account"))
        response = FakeResponse::envelope(accounts.value(taxpayer, Json::array()));
    else if (path == QLatin1String("/invoice/config/template/available"))
        response = FakeResponse::envelope(templates.value(taxpayer, Json::array()));
    // Set after the path is chosen, so shops, accounts, templates and even the 404 wait alike. The
    // subject list is answered in route() and is not delayed, and a replaced answer keeps its own
    // delay.
    response.delayMs = m_configDelays.value(taxpayer, 0);
    return response;
}

}  // namespace kestrin::fakes
