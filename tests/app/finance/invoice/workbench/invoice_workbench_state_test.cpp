// The invoice workbench's state on the invoice fake: the first load's requests and their order,
// the recent results it keeps, the one session refresh after a denial, errors of failed lists on a
// first load and on a refresh, single flight, the stale refresh and a view closed mid-load.
#include "app/finance/invoice/workbench/invoice_workbench_state.h"
#include "app/ui/format/clock.h"
#include "app/finance/invoice/invoice_test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace invoice_workbench_state_test {

using namespace invoice_testing;
using kestrin::finance::InvoiceWorkbenchState;
using kestrin::finance::InvoiceWorkbenchStatePtr;
using kestrin::ui::ClockOverride;

const QString kResultsPage = QStringLiteral("/invoice/results/page");
const QString kTasksPage = QStringLiteral("/biz/collaboration/invoice-apply/page");
const QString kAccountsPage = QStringLiteral("/invoice/accounts/page");

struct WorkbenchFixture
{
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    std::shared_ptr<kestrin::backend::SessionStore> store = invoiceSession(server.baseUrl(), "tok-1");
    InvoiceWorkbenchStatePtr state;

    WorkbenchFixture()
    {
        invoice.issuedResults = invoiceJson(R"([{"invoiceReqSerialNo":"R1","resultStatus":"1"},
            {"invoiceReqSerialNo":"R2","resultStatus":"2"},{"invoiceReqSerialNo":"R3","resultStatus":"3"},
            {"invoiceReqSerialNo":"R4","resultStatus":"2"},{"invoiceReqSerialNo":"R5","resultStatus":"0"},
            {"invoiceReqSerialNo":"R6","resultStatus":"2"},{"invoiceReqSerialNo":"R7","resultStatus":"2"}])");
        invoice.applyTasks = invoiceJson(R"([{"id":1,"taskStatus":{"code":"TODO"},"sourceNo":"SO-1"},
            {"id":2,"taskStatus":{"code":"TODO"},"sourceNo":"SO-2"},{"id":3,"taskStatus":{"code":"SUCCESS"},"sourceNo":"SO-3"}])");
        invoice.sellerAccounts = invoiceJson(R"([{"accountNo":"A"},{"accountNo":"B"}])");
        server.envelope("GET", QStringLiteral("/auth/bootstrap"),
                        invoiceJson(R"({"token":"tok-2","currentOrgId":"100","userInfo":{"name":"张三"},
                                        "orgList":[{"id":"100","name":"财务部"}]})"));
    }

    InvoiceWorkbenchStatePtr &open()
    {
        state = InvoiceWorkbenchState::create(store);
        // The statistics cache lives as long as the process: start from none for this session.
        state->repository()->invalidateIssuingStats();
        state->start();
        return state;
    }

    void waitIdle()
    {
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return !state->loadBusy() && !state->statsBusy(); }));
    }

    QStringList listTargets() const
    {
        QStringList lists;
        for (const QString &target : invoice.targets())
            if (target.contains(kResultsPage) || target.contains(kTasksPage) || target.contains(kAccountsPage))
                lists.append(target);
        return lists;
    }
};

QStringList serials(const QList<kestrin::finance::IssuedInvoiceResult> &results)
{
    QStringList list;
    for (const auto &result : results)
        list.append(result.invoiceReqSerialNo);
    return list;
}

TEST(InvoiceWorkbenchState, FirstLoadAsksTheThreeListsAtOnceThenTheStatistics)
{
    WorkbenchFixture f;
    const QDateTime now(QDate(2026, 3, 5), QTime(9, 30));
    ClockOverride clock(now);
    auto &state = f.open();
    EXPECT_TRUE(state->loading());  // nothing has arrived yet: the skeleton shows
    f.waitIdle();

    const QStringList targets = f.invoice.targets();
    ASSERT_EQ(targets.size(), 5) << targets.join('\n').toStdString();
    QStringList firstThree = targets.mid(0, 3);
    firstThree.sort();
    EXPECT_EQ(firstThree, (QStringList{"GET /biz/collaboration/invoice-apply/page?pageNumber=0&pageSize=5&businessStatus=todo",
                                       "GET /invoice/accounts/page?pageNumber=0&pageSize=1&authNeedAction=true",
                                       "GET /invoice/results/page?pageNumber=0&pageSize=20"}));
    EXPECT_EQ(targets[3], "GET /invoice/config/subject?enable=true");
    EXPECT_TRUE(targets[4].startsWith("GET /invoice/dashboard/issuing-stats?taxpayerNum="));
    EXPECT_FALSE(state->loading());
    EXPECT_EQ(serials(state->recentResults()), (QStringList{"R2", "R3", "R4", "R5", "R6"}));
    EXPECT_EQ(state->applyTasks().size(), 2);  // only "todo" tasks are kept
    EXPECT_EQ(state->pendingTaskTotal(), 2);
    EXPECT_EQ(state->accountsNeedingAction(), 2);
    EXPECT_EQ(state->stats().usableCreditLine, "1000000");
    EXPECT_EQ(state->stats().totalInvoiceCount, "12");
    EXPECT_EQ(state->lastLoadedAt(), now);
    EXPECT_FALSE(state->pageError());
}

TEST(InvoiceWorkbenchState, OnlyUnfinishedResultsGiveAnEmptyRecentList)
{
    WorkbenchFixture f;
    f.invoice.issuedResults = invoiceJson(R"([{"resultStatus":"1"},{"resultStatus":"4"},{"resultStatus":""}])");
    f.open();
    f.waitIdle();
    EXPECT_TRUE(f.state->recentResults().isEmpty());
    EXPECT_FALSE(f.state->resultsError());
}

TEST(InvoiceWorkbenchState, ADeniedListRefreshesTheSessionOnceAndLoadsAgain)
{
    struct Case
    {
        const char *name;
        FakeResponse denial;
        QString shown;
    };
    const Case cases[] = {
        // The server's English word is no text for a person: a refusal says what the status does.
        {"status 403", FakeResponse::json(invoiceJson(R"({"code":403,"msg":"forbidden"})"), 403),
         QStringLiteral("当前账号在当前企业空间暂无此功能权限，请联系管理员检查角色权限")},
        {"无此权限 message", FakeResponse::envelope(nullptr, 500, QStringLiteral("无此权限访问该接口")),
         QStringLiteral("当前账号在当前企业空间暂无此功能权限，请联系管理员检查角色权限")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorkbenchFixture f;
        f.invoice.answer("GET", kTasksPage, c.denial);
        f.open();
        f.waitIdle();
        EXPECT_EQ(f.server.requestsTo(QStringLiteral("/auth/bootstrap")).size(), 1);
        EXPECT_EQ(f.listTargets().size(), 6);  // the three lists twice, no third round
        // The second round runs on a repository of the refreshed session.
        const auto second = f.server.requestsTo(kResultsPage);
        ASSERT_EQ(second.size(), 2);
        EXPECT_EQ(second[0].header("authorization"), "tok-1");
        EXPECT_EQ(second[1].header("authorization"), "tok-2");
        // The second denial is an ordinary error of its panel; the other lists show their data.
        ASSERT_TRUE(f.state->tasksError());
        EXPECT_EQ(*f.state->tasksError(), c.shown);
        EXPECT_EQ(f.state->recentResults().size(), 5);
        EXPECT_FALSE(f.state->pageError());
        EXPECT_FALSE(f.state->loading());
    }
}

TEST(InvoiceWorkbenchState, AFailedSessionRefreshShowsTheFirstAttemptsErrors)
{
    WorkbenchFixture f;
    f.invoice.answer("GET", kAccountsPage, FakeResponse::json(invoiceJson(R"({"code":403,"msg":"forbidden"})"), 403));
    f.server.respond("GET", QStringLiteral("/auth/bootstrap"), FakeResponse::envelope(nullptr, 500, QStringLiteral("服务异常")));
    f.open();
    f.waitIdle();
    EXPECT_EQ(f.server.requestsTo(QStringLiteral("/auth/bootstrap")).size(), 1);
    EXPECT_EQ(f.listTargets().size(), 3);
    EXPECT_TRUE(f.state->accountsError());
    EXPECT_EQ(f.state->recentResults().size(), 5);
}

TEST(InvoiceWorkbenchState, AllListsFailingShowAPageErrorOnlyOnALoadWithTheSkeleton)
{
    WorkbenchFixture f;
    const auto failAll = [&](bool fail) {
        for (const QString &path : {kResultsPage, kTasksPage, kAccountsPage}) {
            if (fail)
                f.invoice.answer("GET", path, FakeResponse::envelope(nullptr, 500, QStringLiteral("列表失败：") + path));
            else
                f.invoice.clearAnswer("GET", path);
        }
    };
    failAll(true);
    f.open();
    f.waitIdle();
    ASSERT_TRUE(f.state->pageError());
    EXPECT_EQ(*f.state->pageError(), *f.state->resultsError());
    EXPECT_TRUE(f.state->pageError()->contains(kResultsPage));
    EXPECT_FALSE(f.state->lastLoadedAt());

    // The retry brings the lists: the page error goes.
    failAll(false);
    waitForTask(f.state->loadInvoiceWorkbench());
    f.waitIdle();
    EXPECT_FALSE(f.state->pageError());
    EXPECT_EQ(f.state->recentResults().size(), 5);

    // A later refresh where everything fails keeps the content and shows no error.
    failAll(true);
    f.invoice.answer("GET", QStringLiteral("/invoice/dashboard/issuing-stats"), FakeResponse::envelope(nullptr, 500, "x"));
    const auto before = f.state->lastLoadedAt();
    waitForTask(f.state->refreshInvoiceWorkbench());
    f.waitIdle();
    EXPECT_FALSE(f.state->pageError());
    EXPECT_FALSE(f.state->resultsError());
    EXPECT_FALSE(f.state->tasksError());
    EXPECT_EQ(f.state->recentResults().size(), 5);
    EXPECT_EQ(f.state->pendingTaskTotal(), 2);
    EXPECT_EQ(f.state->stats().usableCreditLine, "1000000");  // the failed statistics keep theirs
    EXPECT_EQ(f.state->lastLoadedAt(), before);
}

TEST(InvoiceWorkbenchState, RefreshingTwiceSendsOneRoundAndAlwaysRereadsTheStatistics)
{
    WorkbenchFixture f;
    f.open();
    f.waitIdle();
    f.server.clearRequests();
    f.state->refreshInvoiceWorkbench();
    f.state->refreshInvoiceWorkbench();
    EXPECT_TRUE(f.state->loadBusy());
    EXPECT_FALSE(f.state->loading());  // a refresh keeps the content on screen
    f.waitIdle();
    EXPECT_EQ(f.listTargets().size(), 3);
    // Well within the statistics' two minutes, the refresh dropped their cache.
    EXPECT_EQ(f.server.requestsTo(QStringLiteral("/invoice/dashboard/issuing-stats")).size(), 1);
}

TEST(InvoiceWorkbenchState, ReturningToTheTabReloadsOnlyWhenTheLastLoadIsTwoMinutesOld)
{
    WorkbenchFixture f;
    const QDateTime loadedAt(QDate(2026, 3, 5), QTime(9, 0));
    {
        ClockOverride clock(loadedAt);
        f.open();
        f.waitIdle();
    }
    f.server.clearRequests();
    {
        ClockOverride clock(loadedAt.addSecs(30));
        waitForTask(f.state->refreshWorkbenchIfStale());
        EXPECT_EQ(f.server.requestCount(), 0);
    }
    {
        ClockOverride clock(loadedAt.addSecs(180));
        waitForTask(f.state->refreshWorkbenchIfStale());
        f.waitIdle();
        const QStringList targets = f.invoice.targets();
        ASSERT_EQ(targets.size(), 5);
        EXPECT_EQ(f.listTargets(), targets.mid(0, 3));
        EXPECT_TRUE(targets[4].startsWith("GET /invoice/dashboard/issuing-stats"));
        EXPECT_EQ(f.state->lastLoadedAt(), loadedAt.addSecs(180));
    }
}

TEST(InvoiceWorkbenchState, AViewClosedMidLoadIsNotUpdatedAndTheLoadEnds)
{
    WorkbenchFixture f;
    FakeResponse slow = FakeResponse::json(invoiceJson(R"({"code":0,"data":[{"resultStatus":"2"}],"total":1})"));
    slow.delayMs = 300;
    f.invoice.answer("GET", kResultsPage, slow);
    f.open();
    QSignalSpy changes(f.state.get(), &InvoiceWorkbenchState::changed);
    f.state->detachView();
    // Only the state's own handle keeps it; a closed view lets the load finish on its own.
    std::weak_ptr<InvoiceWorkbenchState> weak = f.state;
    EVENTUALLY_TRUE(!f.state->loadBusy(), 3000);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(f.state->recentResults().isEmpty());
    EXPECT_TRUE(f.state->loading());  // left as it was: nothing is updated for a closed view
    EXPECT_TRUE(f.server.requestsTo(QStringLiteral("/invoice/dashboard/issuing-stats")).isEmpty());
}

}  // namespace invoice_workbench_state_test
