// The invoice repository against the fake backend: statistics and their cache, the lists' queries,
// the issuing configuration reads, the issue request, applications and binding, and the session
// refresh through /auth/bootstrap.
#include "support/loopback_timeouts.h"
#include "app/backend/when_all.h"
#include "app/finance/invoice/issuing_stats_cache.h"
#include "support/lost_answers.h"
#include "app/ui/format/clock.h"
#include "invoice_test_support.h"

#include <gtest/gtest.h>

namespace invoice_repository_test_scope {
using namespace kestrin::finance;

namespace invoice_repository_test {

using namespace invoice_testing;

// The text may stand anywhere in the target, since each target begins with its HTTP method.
// Matches keep the order of sending, so comparing lists also checks the order of calls.
QStringList targetsTo(const FakeInvoiceBackend &invoice, const QString &prefix)
{
    QStringList found;
    for (const QString &target : invoice.targets())
        if (target.contains(prefix))
            found.append(target);
    return found;
}

TEST(InvoiceRepositoryStats, PicksTheDefaultSubjectAndCachesTwoMinutesPerScope)
{
    // The invoice fake takes the server by reference, so the server is declared first and is
    // destroyed last.
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    // The clock is held at 9:00 so that the age of the cache entry is exact and does not depend on
    // how fast the test runs.
    kestrin::ui::ClockOverride clock(QDateTime(QDate(2026, 5, 1), QTime(9, 0)));
    const auto repository = liveInvoiceRepository(server, "T-stats", "tok-stats");
    const IssuingStats stats = waitForTask(repository->fetchIssuingStats());
    EXPECT_EQ(stats, (IssuingStats{"1000000", "12", "5000.5", "0"}));
    // The statistics need a taxpayer number, so the subject list is read first and the chosen
    // subject's number goes into the second request.
    EXPECT_EQ(invoice.targets(), (QStringList{"GET /invoice/config/subject?enable=true",
                                              "GET /invoice/dashboard/issuing-stats?taxpayerNum=91310000MA1K0002"}));
    // The key joins tenant, token and the trimmed taxpayer number, so a change of tenant or login
    // cannot pick up another scope's figures.
    EXPECT_EQ(issuingStatsCacheKey(repository->issuingStatsCacheScope(), QStringLiteral(" 9 ")), "T-stats|tok-stats|9");

    server.clearRequests();
    {
        // At 119 seconds the entry is still served. The subjects are read again because the cache
        // key cannot be formed without the chosen number.
        kestrin::ui::ClockOverride later(QDateTime(QDate(2026, 5, 1), QTime(9, 1, 59)));
        kestrin::fakes::finishTask(repository->fetchIssuingStats());
        EXPECT_EQ(server.requestCount(), 1);  // the subjects only
    }
    {
        // At exactly 120 seconds the entry has expired. The count was not cleared, so it is the
        // earlier 1 plus subjects and statistics, making 3.
        kestrin::ui::ClockOverride stale(QDateTime(QDate(2026, 5, 1), QTime(9, 2)));
        kestrin::fakes::finishTask(repository->fetchIssuingStats());
        EXPECT_EQ(server.requestCount(), 3);
    }
    // Dropping one scope keeps another tenant's entry.
    const auto other = liveInvoiceRepository(server, "T-other", "tok-stats");
    // The other repository has the same token but a different tenant, so its entry is stored under
    // its own key.
    kestrin::fakes::finishTask(other->fetchIssuingStats());
    repository->invalidateIssuingStats();
    server.clearRequests();
    kestrin::fakes::finishTask(other->fetchIssuingStats());
    // One request, for the subjects, shows that the other tenant's statistics survived the
    // invalidation.
    EXPECT_EQ(server.requestCount(), 1);
    kestrin::fakes::finishTask(repository->fetchIssuingStats());
    // The dropped scope has to load again: two more requests on top of the 1 just counted.
    EXPECT_EQ(server.requestCount(), 3);
}

TEST(InvoiceRepositoryStats, SubjectChoiceAndEmptyStatistics)
{
    struct Case
    {
        const char *subjects;
        QStringList statsTargets;
    };
    // Without a default flag the first subject is used. A subject lacking a number is still asked
    // for, with the placeholder "-". An empty list, or a reply that is no list, sends no
    // statistics request and gives empty statistics.
    const Case cases[] = {
        {R"([{"taxpayerNum":"A"},{"taxpayerNum":"C"}])", {"GET /invoice/dashboard/issuing-stats?taxpayerNum=A"}},
        {R"([{"subjectName":"无税号"}])", {"GET /invoice/dashboard/issuing-stats?taxpayerNum=-"}},
        {"[]", {}},
        {R"({"not":"a list"})", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subjects);
        FakeBackend server;
        FakeInvoiceBackend invoice(server);
        invoice.subjects = invoiceJson(c.subjects);
        // The subjects text serves as the tenant id, so each case has its own cache key and cannot
        // be answered by an entry from an earlier one.
        const auto repository = liveInvoiceRepository(server, c.subjects, "subject-choice");
        const IssuingStats stats = waitForTask(repository->fetchIssuingStats());
        EXPECT_EQ(targetsTo(invoice, "issuing-stats"), c.statsTargets);
        if (c.statsTargets.isEmpty())
            EXPECT_EQ(stats, IssuingStats{});
    }
    // No tenant and no token: the key begins with two bars.
    FakeBackend server;
    auto bare = std::make_shared<HttpInvoiceRepository>(kestrin::testing::loopbackClient(server.baseUrl()));
    EXPECT_EQ(issuingStatsCacheKey(bare->issuingStatsCacheScope(), QStringLiteral("X")), "||X");
}

TEST(InvoiceRepositoryLists, QueriesInOrderWithBlanksLeftOut)
{
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    invoice.applyTasks = invoiceJson(R"([{"id":1,"status":"TODO"},{"id":2,"status":"SUCCESS"},{"id":3,"status":"待开票"},
        {"id":4,"status":"开票成功"},{"id":5}])");
    invoice.issuedResults = invoiceJson(R"([{"invoiceReqSerialNo":"R1","resultStatus":{"code":"2"}}])");
    const auto repository = liveInvoiceRepository(server);

    const ApplyTaskPage todo = waitForTask(repository->fetchInvoiceApplyTasks(QStringLiteral(" TODO "), 5));
    EXPECT_EQ(todo.total, 3);
    EXPECT_EQ(todo.items.size(), 3);
    // An empty status leaves businessStatus out of the query, so the tasks come back unfiltered,
    // five in total.
    EXPECT_EQ(waitForTask(repository->fetchInvoiceApplyTasks(QString(), 5)).total, 5);
    // The keyword is trimmed and then percent-encoded as UTF-8, so 乙 becomes %E4%B9%99.
    // authNeedAction appears when true and is left out when false, which means no restriction
    // rather than the opposite filter.
    kestrin::fakes::finishTask(repository->fetchSellerAccounts(true, QStringLiteral(" 乙 "), 10));
    kestrin::fakes::finishTask(repository->fetchSellerAccounts(false));
    // The page number is passed on as given, a keyword of blanks is dropped, and the start date is
    // sent as milliseconds since the epoch, so no time zone has to be agreed on.
    IssuedResultQuery query;
    query.pageNumber = 2;
    query.keyword = QStringLiteral("  ");
    query.resultStatus = QStringLiteral("2");
    query.issueDateStart = QDateTime::fromMSecsSinceEpoch(1714521600000);
    const IssuedResultPage results = waitForTask(repository->fetchIssuedResults(query));
    ASSERT_EQ(results.items.size(), 1);
    EXPECT_TRUE(isResultSuccess(results.items[0]));
    EXPECT_EQ(invoice.targets(),
              (QStringList{"GET /biz/collaboration/invoice-apply/page?pageNumber=0&pageSize=5&businessStatus=TODO",
                           "GET /biz/collaboration/invoice-apply/page?pageNumber=0&pageSize=5",
                           "GET /invoice/accounts/page?pageNumber=0&pageSize=10&keyword=%E4%B9%99&authNeedAction=true",
                           "GET /invoice/accounts/page?pageNumber=0&pageSize=20",
                           "GET /invoice/results/page?pageNumber=2&pageSize=20&resultStatus=2&issueDateStart=1714521600000"}));
}

TEST(InvoiceRepositoryConfiguration, CatalogTemplatesShopsAccountsAndApplication)
{
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    // One id is text and the other a number, as both forms must be readable when the list is
    // searched.
    invoice.applications = invoiceJson(R"([{"id":"3","buyerName":"丙"},{"id":12,"buyerName":"丁","amount":"99.5"}])");
    const auto repository = liveInvoiceRepository(server);
    const QString b = QString::fromLatin1(FakeInvoiceBackend::kSellerB);

    // The leading blank is trimmed before the query is built, as the first target below shows.
    const auto catalog = waitForTask(repository->fetchTaxCatalog(QStringLiteral(" ") + b));
    EXPECT_EQ(catalog.size(), 4);  // the item without a code is dropped
    EXPECT_EQ(catalog[0].taxRate, "0.06");
    const auto templates = waitForTask(repository->fetchAvailableTemplates(b, 81, QStringLiteral("2.9")));
    EXPECT_EQ(templates.size(), 2);
    EXPECT_EQ(waitForTask(repository->fetchSellerShops(b)).size(), 2);
    EXPECT_EQ(waitForTask(repository->fetchIssuingAccounts(b)).size(), 2);
    // The detail is found by reading the whole application list and picking the matching id. An
    // unknown id such as 99 gives nothing instead of failing.
    const auto detail = waitForTask(repository->fetchInvoiceApplicationDetail(12));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->buyerName, "丁");
    EXPECT_EQ(detail->amount.shortestText(), "99.5");
    EXPECT_FALSE(waitForTask(repository->fetchInvoiceApplicationDetail(99)));
    // A bare object is not a list, so the lookup finds nothing although the object carries the
    // wanted id.
    invoice.applications = invoiceJson(R"({"id":12})");
    EXPECT_FALSE(waitForTask(repository->fetchInvoiceApplicationDetail(12)));
    // Blank taxpayer numbers ask nothing.
    EXPECT_TRUE(waitForTask(repository->fetchTaxCatalog(QStringLiteral(" "))).isEmpty());
    EXPECT_TRUE(waitForTask(repository->fetchSellerShops(QString())).isEmpty());
    // The application list appears three times, once for each detail lookup, so no lookup reuses
    // an earlier reply.
    EXPECT_EQ(invoice.targets(), (QStringList{
        "GET /invoice/tax-classifications/catalog?taxpayerNum=91310000MA1K0002",
        "GET /invoice/config/template/available?taxpayerNum=91310000MA1K0002&invoiceKindCode=81&sceneApiNo=2.9",
        "GET /invoice/config/shop?taxpayerNum=91310000MA1K0002&enable=true",
        "GET /invoice/config/account?taxpayerNum=91310000MA1K0002",
        "GET /invoice/applications", "GET /invoice/applications", "GET /invoice/applications"}));
}

TEST(InvoiceRepositoryIssuing, SerialRequestApplicationAndBind)
{
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    const auto repository = liveInvoiceRepository(server, "T-issue", "tok-issue");
    EXPECT_EQ(waitForTask(repository->fetchInvoiceRequestSerialNo()), "SN-1");
    // With empty data the envelope's message is taken as the serial number, so "ok" comes back
    // here.
    invoice.answer("GET", QStringLiteral("/invoice/requests/serial-no"), FakeResponse::envelope("", 0, QStringLiteral("ok")));
    EXPECT_EQ(waitForTask(repository->fetchInvoiceRequestSerialNo()), "ok");

    // An accepted request drops the cached statistics; a refused one keeps them.
    kestrin::fakes::finishTask(repository->fetchIssuingStats());
    // The envelope code is 0, so the call itself went through and the refusal sits inside data. It
    // is returned as an outcome and not thrown, so callers must check result.success.
    invoice.issueReply = invoiceJson(R"({"code":0,"msg":"税局拒绝","data":{"success":false,"rawProviderCode":"720007"}})");
    IssueRequestOutcome refused = waitForTask(repository->postInvoiceRequest(IssueRequestDraft{}));
    EXPECT_FALSE(refused.result.success);
    EXPECT_EQ(refused.result.message, "税局拒绝");
    server.clearRequests();
    kestrin::fakes::finishTask(repository->fetchIssuingStats());
    // One request, for the subjects, means that the cached statistics were still there.
    EXPECT_EQ(server.requestCount(), 1);
    invoice.issueReply = invoiceJson(R"({"code":0,"msg":"ok","success":true,"data":{"applicationId":7}})");
    EXPECT_EQ(waitForTask(repository->postInvoiceRequest(IssueRequestDraft{})).applicationId, 7);
    server.clearRequests();
    kestrin::fakes::finishTask(repository->fetchIssuingStats());
    // Two requests, subjects and statistics, show that the accepted request emptied the cache
    // entry.
    EXPECT_EQ(server.requestCount(), 2);

    IssueApplicationDraft application;
    EXPECT_EQ(waitForTask(repository->createInvoiceApplication(application)), 7);
    // An application id of 0 is treated as no application, so the caller gets an empty result.
    invoice.nextApplicationId = 0;
    EXPECT_FALSE(waitForTask(repository->createInvoiceApplication(application)));

    server.clearRequests();
    InvoiceIssuePrefill prefill;
    // A prefill with no source counts as success, since an invoice issued without a source has
    // nothing left to do.
    EXPECT_TRUE(waitForTask(repository->bindApplicationToSource(7, prefill)));  // nothing to bind
    prefill.sourceType = QStringLiteral("3");
    // The id is trimmed and its slash is sent as %2F. Unescaped, it would split the id into two
    // path segments and address another resource.
    prefill.sourceId = QStringLiteral(" P/1 ");
    prefill.taskId = 3;
    EXPECT_TRUE(waitForTask(repository->bindApplicationToSource(7, prefill)));
    // The source type picks the path: 3 goes to project and 2 to sales-order.
    prefill.sourceType = QStringLiteral("2");
    prefill.taskId.reset();
    // A bind refused by the server is reported as false and not thrown, so the caller has to look
    // at the return value.
    invoice.failingBinds = 1;
    EXPECT_FALSE(waitForTask(repository->bindApplicationToSource(8, prefill)));
    const auto binds = server.requests();
    // Two requests are expected for three calls, because the empty prefill sent nothing.
    ASSERT_EQ(binds.size(), 2);
    EXPECT_EQ(binds[0].rawTarget, "/harbor/biz/project/P%2F1/bind-invoice-application");
    EXPECT_EQ(binds[0].json().dump(), R"({"applicationId":7,"collaborationTaskId":3})");
    EXPECT_EQ(binds[1].rawTarget, "/harbor/biz/sales-order/P%2F1/bind-invoice-application");
    // Without a task id the key is left out altogether, unlike the issue request, which sends null
    // for unset fields.
    EXPECT_EQ(binds[1].json().dump(), R"({"applicationId":8})");

    // A dot-only id would name the collection or the one above it: nothing is posted.
    server.clearRequests();
    // Percent-encoding leaves dots as they are, so escaping cannot help as it does for the slash.
    // The result is false, not the true of an empty prefill, because a source was named but not
    // bound.
    for (const char *dots : {"..", "."}) {
        prefill.sourceId = QString::fromLatin1(dots);
        EXPECT_FALSE(waitForTask(repository->bindApplicationToSource(9, prefill))) << dots;
    }
    EXPECT_EQ(server.requestCount(), 0);
}

// A bind whose answer was lost may have been made. It stays held, and the next bind of the same
// application first reads the source's apply tasks, where a bound application shows: shown, it is
// bound and nothing is sent; not shown, it is sent again; a failed read sends nothing and keeps it held.
TEST(InvoiceRepositoryIssuing, ABindWhoseAnswerWasLostIsDecidedByTheSourcesApplyTasks)
{
    // These are the three things the read can reveal: the source shows this application, it shows
    // a different one, or the read itself fails.
    enum class Listed { bound, other, readFails };
    const QString bindPath = QStringLiteral("/biz/sales-order/SO-9/bind-invoice-application");
    const QString tasksPath = QStringLiteral("/biz/collaboration/invoice-apply/page");
    for (const Listed listed : {Listed::bound, Listed::other, Listed::readFails}) {
        SCOPED_TRACE(int(listed));
        FakeBackend server;
        FakeInvoiceBackend invoice(server);
        const auto repository = liveInvoiceRepository(server, "T-bind", "tok-bind");
        InvoiceIssuePrefill prefill;
        prefill.sourceType = QStringLiteral("2");
        prefill.sourceId = QStringLiteral("SO-9");
        prefill.taskId = 3;
        // The request goes out but its reply is dropped, so the client cannot tell whether the
        // server made the bind.
        invoice.answer("POST", bindPath, kestrin::testing::lostAnswer("dropped"));
        EXPECT_FALSE(waitForTask(repository->bindApplicationToSource(7, prefill)));
        // The held change is keyed by application id, which is how a later bind of application 7
        // finds it.
        EXPECT_EQ(repository->changes()->statusOf("invoice-bind:7"), kestrin::backend::ChangeStatus::outcomeUnknown);
        // The scripted loss is removed so that a second bind could succeed, and the request log is
        // emptied so that the counts below cover the second call alone.
        invoice.clearAnswer("POST", bindPath);
        server.clearRequests();
        // In the two readable cases the task and source are the same and invoiceApplyId alone
        // differs: 7 is the application being bound, 6 is another one.
        if (listed == Listed::readFails)
            invoice.answer("GET", tasksPath, FakeResponse::envelope(nullptr, 500, QStringLiteral("协同服务异常")));
        else
            invoice.applyTasks = Json::array({Json{{"id", 3}, {"sourceType", "2"}, {"sourceId", "SO-9"},
                                                   {"invoiceApplyId", listed == Listed::bound ? 7 : 6}}});
        // Both readable cases end in success, one because the bind is already there and the other
        // because it is sent again. A failed read gives false.
        EXPECT_EQ(waitForTask(repository->bindApplicationToSource(7, prefill)), listed != Listed::readFails);
        const QStringList sent = targetsTo(invoice, "bind-invoice-application");
        // A second bind request is sent only where the read showed another application; sending it
        // after a failed read could repeat a bind already made.
        EXPECT_EQ(sent.size(), listed == Listed::other ? 1 : 0);
        const QStringList reads = targetsTo(invoice, "invoice-apply/page");
        ASSERT_EQ(reads.size(), 1);
        // The read is narrowed to this type and source, so the bind is judged by this source's own
        // tasks.
        EXPECT_TRUE(reads[0].contains("sourceType=2") && reads[0].contains("sourceId=SO-9")) << reads[0].toStdString();
        // A settled bind is released. After a failed read it stays held, so the question remains
        // open for a later attempt.
        EXPECT_EQ(repository->changes()->isHeld("invoice-bind:7"), listed == Listed::readFails);
    }
}

TEST(InvoiceRepositoryIssuing, ABlankSerialIsRefusedBeforeAnyMailRequest)
{
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    const auto repository = liveInvoiceRepository(server, "T-mail", "tok-mail");
    // Two forms of blank are covered, a string of spaces and a null string. The second call has a
    // recipient, so the missing serial is what stops it.
    EXPECT_THROW(kestrin::fakes::finishTask(repository->fetchMailDelivery(QStringLiteral(" "))), std::exception);
    EXPECT_THROW(kestrin::fakes::finishTask(repository->sendInvoiceMail(QString(), QStringLiteral("a@b.cn"))), std::exception);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST(InvoiceSessionRefresh, BootstrapsOnAOneOffClientAndNeedsASignedInUser)
{
    FakeBackend server;
    // An empty token means nobody is signed in, and the refresh fails before it sends anything.
    auto blank = invoiceSession(server.baseUrl(), "");
    EXPECT_EQ(invoiceFailureText(refreshSessionViaBootstrap(blank)), "Bad state: 当前未登录");
    EXPECT_EQ(server.requestCount(), 0);

    auto store = invoiceSession(server.baseUrl(), "old");
    // The reply carries a new token and a user without an account field, which is the case the
    // fallback account below covers.
    server.envelope("GET", QStringLiteral("/auth/bootstrap"),
                    invoiceJson(R"({"token":"new","currentOrgId":"100","userInfo":{"name":"张三"},"orgList":[{"id":"100","name":"财务部"}]})"));
    kestrin::fakes::finishTask(refreshSessionViaBootstrap(store));
    EXPECT_EQ(store->connection().token, "new");
    EXPECT_EQ(store->user()->account, "zs");  // the fallback account
    ASSERT_EQ(server.requestsTo(QStringLiteral("/auth/bootstrap")).size(), 1);
    // The refresh authenticates with the old token, because the new one is known only once the
    // reply has arrived.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/auth/bootstrap"))[0].header("authorization"), "old");

    // An error envelope makes the refresh fail with the server's own message, so the caller can
    // show the reason.
    server.respond("GET", QStringLiteral("/auth/bootstrap"), FakeResponse::envelope(nullptr, 500, QStringLiteral("服务异常")));
    EXPECT_TRUE(invoiceFailureText(refreshSessionViaBootstrap(store)).contains(QStringLiteral("服务异常")));
}

TEST(InvoiceRepositoryChooser, BuildsFromTheSessionConnection)
{
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    auto store = invoiceSession(server.baseUrl(), "tok");
    const auto repository = createInvoiceRepository(*store);
    const auto subjects = waitForTask(repository->fetchTaxpayerSubjects());
    EXPECT_EQ(subjects.size(), 2);
    // Exactly one request is counted, so creating the repository sends nothing by itself.
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].header("authorization"), "tok");
    // The token and tenant headers come from the session store; the caller passes neither to the
    // repository.
    EXPECT_EQ(server.requests()[0].header("x-tenant-id"), "100");
}

}  // namespace invoice_repository_test

}  // namespace invoice_repository_test_scope
