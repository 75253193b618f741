// The workbench and journal states over the cashier fake: the three requests of a load in flight
// together, sorting, failures keeping the lists, the latest load winning, and the journal screen's
// modes, paging and filters.
#include "app/finance/cashier/cashier_journal_state.h"
#include "app/finance/cashier/cashier_workbench_state.h"
#include "app/ui/format/clock.h"
#include "cashier_test_support.h"
#include "support/eventually.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace cashier_state_test_scope {
using namespace kestrin::finance;
using namespace cashier_testing;

namespace cashier_state_test {

// Keeps the order of the list, so comparing the ids checks the sorting as well as the content.
QList<qint64> accountIds(const QList<FundAccount> &accounts)
{
    QList<qint64> ids;
    for (const FundAccount &account : accounts)
        ids.append(account.id);
    return ids;
}

// The members are built in this order because the fake cashier and the repository both need the
// server. Tests declare their state after the fixture, so the state goes first and the server
// last.
struct StateFixture
{
    FakeBackend server;
    FakeCashierBackend cashier{server};
    CashierRepositoryPtr repository = liveCashierRepository(server);
};

// The load sends its three requests without waiting for an answer in between, then sorts accounts
// and balances by account type and leaves the journals in the order received.
TEST(CashierWorkbenchState, ThreeRequestsRunTogetherAndListsAreSortedByType)
{
    StateFixture fixture;
    fixture.cashier.setAccounts(Json::array({accountRow(5, "PLATFORM", "平台"), accountRow(3, " bank", "乙行"),
                                             accountRow(2, "OTHER", "其他"), accountRow(4, "BANK", "甲行"),
                                             accountRow(9, "CASH", "现金")}));
    fixture.cashier.setBalances(Json::array({balanceRow(4, "BANK", "甲行", 10), balanceRow(9, "CASH", "现金", 5)}));
    fixture.cashier.setJournals(Json::array({journalRow(8, "OUT", 1), journalRow(3, "IN", 2)}));
    for (const char *endpoint : {FakeCashierBackend::kBalances, FakeCashierBackend::kJournals, FakeCashierBackend::kAccounts})
        fixture.cashier.setDelayMs(QString::fromLatin1(endpoint), 400);
    QList<qint64> arrivals;
    QElapsedTimer clock;
    clock.start();
    QObject receiver;  // the server outlives these locals
    // The receiver is declared after the list and the clock and so is destroyed before them, which
    // cuts the connection while the lambda's references are still valid.
    QObject::connect(&fixture.server, &FakeBackend::requestReceived, &receiver, [&] { arrivals.append(clock.elapsed()); });

    // The clock is fixed before the load, because the balances are asked for up to today and the
    // request must carry 2026-05-10.
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 30)));
    CashierWorkbenchState state(fixture.repository);
    state.load();
    // Loading is already on when load() returns, so waiting for it to go off cannot succeed too
    // early.
    EXPECT_TRUE(state.isLoading());
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    ASSERT_EQ(arrivals.size(), 3);
    // With every answer held back for 400 ms, requests sent one after another would leave at most
    // one unanswered.
    EXPECT_EQ(fixture.server.mostUnansweredAtOnce(), 3);  // all three asked before the first answer
    EXPECT_EQ(fixture.cashier.requestsTo(FakeCashierBackend::kBalances)[0].query.queryItemValue("endDate"), "2026-05-10");
    // The types come in the order CASH, BANK, PLATFORM, OTHER. Account 3 has the type " bank" and
    // still stands with the banks, so outer spaces and letter case do not count.
    EXPECT_EQ(accountIds(state.accounts()), (QList<qint64>{9, 3, 4, 5, 2}));
    ASSERT_EQ(state.balances().size(), 2);
    // Balances follow the same order of types: the cash row was sent second and comes first.
    EXPECT_EQ(state.balances()[0].account.id, 9);
    ASSERT_EQ(state.recentJournals().size(), 2);
    EXPECT_EQ(state.recentJournals()[0].id, 8);  // as received
    EXPECT_FALSE(state.errorText());
}

TEST(CashierWorkbenchState, OneFailingRequestFailsTheLoadAndKeepsTheLists)
{
    StateFixture fixture;
    fixture.cashier.setAccounts(Json::array({accountRow(1, "CASH", "现金")}));
    CashierWorkbenchState state(fixture.repository);
    state.load();
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    ASSERT_EQ(state.accounts().size(), 1);

    // Accounts now answer successfully with an empty list while the journals fail. Keeping one
    // account below therefore shows that a load writes its lists only when all three requests
    // succeed.
    fixture.cashier.setAccounts(Json::array());
    fixture.cashier.fail(FakeCashierBackend::kJournals, QStringLiteral("流水服务异常"));
    state.load();
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    EXPECT_EQ(state.errorText(), "流水服务异常");
    EXPECT_EQ(state.accounts().size(), 1);  // the previous lists stay

    // An empty optional lifts the failure, so the next load can succeed.
    fixture.cashier.fail(FakeCashierBackend::kJournals, std::nullopt);
    state.load();
    EXPECT_FALSE(state.errorText());  // cleared when a load starts
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    // The empty list that the failed load held back is now taken: an empty answer replaces the old
    // rows like any other.
    EXPECT_TRUE(state.accounts().isEmpty());
}

TEST(CashierWorkbenchState, OnlyTheLatestLoadWritesAndEndsLoading)
{
    StateFixture fixture;
    fixture.cashier.setAccounts(Json::array({accountRow(1, "CASH", "旧")}));
    // The first load's answers come last.
    for (const char *endpoint : {FakeCashierBackend::kBalances, FakeCashierBackend::kJournals, FakeCashierBackend::kAccounts})
        fixture.cashier.queueDelaysMs(QString::fromLatin1(endpoint), {700, 0});
    CashierWorkbenchState state(fixture.repository);
    state.load();
    // The first load's request must have arrived before the second load starts, so that the 700 ms
    // delay goes to the first and the 0 ms to the second.
    EVENTUALLY_EQ(fixture.cashier.requestsTo(FakeCashierBackend::kAccounts).size(), 1, 2000);
    fixture.cashier.setAccounts(Json::array({accountRow(1, "CASH", "新")}));
    state.load();
    EVENTUALLY_EQ(fixture.cashier.requestsTo(FakeCashierBackend::kAccounts).size(), 2, 2000);
    EVENTUALLY_EQ(state.accounts().size(), 1, 2000);
    EXPECT_EQ(state.accounts()[0].accountName, "新");
    // The second load ends the loading by itself, without waiting for the slower first one.
    EXPECT_FALSE(state.isLoading());
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !state.accounts().isEmpty() && state.accounts()[0].accountName == "新"; }));
    // 900 ms outlasts the 700 ms delay. A late answer that was still written would bring back the
    // old name, and one that still touched the loading flag would disturb the check after it.
    kestrin::testing::waitToRuleOut(900);  // the first load's answer arrives and is dropped
    EXPECT_EQ(state.accounts()[0].accountName, "新");
    EXPECT_FALSE(state.isLoading());
}

// Without an account the state reads the journals of all accounts; with one it reads that
// account's ledger. Rows and subtitle come from the result that belongs to the current mode.
TEST(CashierJournalState, ModesFollowTheChoiceAndQueriesCarryTheFilters)
{
    StateFixture fixture;
    fixture.cashier.setJournals(Json::array({journalRow(1, "IN", 10)}));
    // The figures after the rows are the income and expense of the period, which the ledger
    // subtitle shows further down.
    fixture.cashier.setLedger(Json::array({Json{{"balance", 5}}}), 10, 0);
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 30)));
    CashierJournalState state(fixture.repository, {}, std::nullopt);
    // The opening range runs from the first of the month to today, here the 1st to the 10th of
    // May.
    EXPECT_EQ(state.dateRange(), (kestrin::ui::DateRange{QDate(2026, 5, 1), QDate(2026, 5, 10)}));
    // The outer spaces must be gone from the keyword when the query is sent.
    state.setKeyword(QStringLiteral("  甲  "));
    state.load();
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    const FakeRequest journals = fixture.cashier.requestsTo(FakeCashierBackend::kJournals).last();
    // The status is not set by the test: the state adds APPROVED to its journal queries.
    EXPECT_EQ(journals.query.queryItemValue("status"), "APPROVED");
    EXPECT_EQ(journals.query.queryItemValue("keyword", QUrl::FullyDecoded), "甲");
    EXPECT_EQ(journals.query.queryItemValue("startDate"), "2026-05-01");
    EXPECT_EQ(state.subtitle(), "共 1 条 · 全部资金账户");
    EXPECT_EQ(state.rows().size(), 1);

    // A choice only stores: the mode follows at once, the rows wait for the next query.
    state.setAccountId(3);
    EXPECT_FALSE(state.allAccountsMode());
    EXPECT_EQ(state.subtitle(), "按账户和日期查询资金流水");
    // The journal result just loaded belongs to the other mode, so its row must not appear under
    // the chosen account.
    EXPECT_TRUE(state.rows().isEmpty());
    EXPECT_EQ(fixture.cashier.requestsTo(FakeCashierBackend::kLedger).size(), 0);
    state.load(true);
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    EXPECT_EQ(fixture.cashier.requestsTo(FakeCashierBackend::kLedger).last().query.queryItemValue("cashAccountId"), "3");
    EXPECT_EQ(state.subtitle(), "共 1 条 · 收入 10.00 · 支出 0.00");
    // The ledger result takes the place of the journal page, so the state holds no leftover of the
    // earlier mode.
    EXPECT_FALSE(state.journalPage());
    ASSERT_EQ(state.rows().size(), 1);
    // Ledger rows carry a balance, unlike rows made from journal entries.
    EXPECT_EQ(state.rows()[0].balance, Money::fromYuan(5));
}

TEST(CashierJournalState, PagingIsIgnoredWhileLoadingOrOutOfRangeAndTheAnswersPageIsShown)
{
    StateFixture fixture;
    // 41 rows at the opening size of 20 make three pages, numbered 0 to 2.
    fixture.cashier.setReportedTotal(41);
    CashierJournalState state(fixture.repository, {}, std::nullopt);
    state.load();
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    EXPECT_EQ(state.pageCount(), 3);
    // Page numbers start at 0, so 3 is just past the end. Neither call may start a load.
    state.goToPage(3);
    state.goToPage(-1);
    EXPECT_FALSE(state.isLoading());
    // The delay keeps the load of page 2 running while the next call is made.
    fixture.cashier.setDelayMs(FakeCashierBackend::kJournals, 300);
    state.goToPage(2);
    EXPECT_TRUE(state.isLoading());
    state.goToPage(1);  // ignored: a load runs
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    EXPECT_EQ(state.page(), 2);
    // The two requests are the opening load and page 2; the three refused calls sent nothing.
    EXPECT_EQ(fixture.cashier.requestsTo(FakeCashierBackend::kJournals).size(), 2);

    fixture.cashier.setDelayMs(FakeCashierBackend::kJournals, 0);
    state.changePageSize(50);
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    // A new page size starts again from the first page, since page 2 would no longer exist: 41
    // rows fit on one page of 50.
    EXPECT_EQ(state.page(), 0);
    EXPECT_EQ(fixture.cashier.requestsTo(FakeCashierBackend::kJournals).last().query.queryItemValue("pageSize"), "50");
    state.changePageSize(50);  // the current size: nothing
    EXPECT_FALSE(state.isLoading());

    // The server now reports page 1 whatever is asked, which tells the page of the answer from the
    // page requested. Going to page 0 loads even though it is already shown, unlike choosing the
    // current page size again.
    fixture.cashier.setReportedPageNumber(1);
    state.goToPage(0);
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    EXPECT_EQ(state.page(), 1);  // the page the answer holds
}

TEST(CashierJournalState, ResetRestoresTheOpeningFiltersAndAFailureKeepsTheResult)
{
    StateFixture fixture;
    fixture.cashier.setLedger(Json::array({Json{{"balance", 5}}}));
    // 500 rows at 100 a page give five pages, so going to page 3 below is within range.
    fixture.cashier.setReportedTotal(500);
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 30)));
    // The state opens on account 7, and this is the account a reset has to bring back.
    CashierJournalState state(fixture.repository, {}, 7);
    state.load();
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    state.changePageSize(100);
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    state.goToPage(3);
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    // These setters only store their values, so no load runs and the ledger read before is still
    // held.
    state.setAccountId(std::nullopt);
    state.setKeyword(QStringLiteral("甲"));
    state.setDateRange({QDate(2025, 1, 1), QDate(2025, 1, 31)});

    fixture.cashier.fail(FakeCashierBackend::kLedger, QStringLiteral("账簿服务异常"));
    // Account 7 is chosen again so that the load asks the ledger, where the failure is set;
    // without an account it would ask the journals and succeed.
    state.setAccountId(7);
    state.load();
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    EXPECT_EQ(state.errorText(), "账簿服务异常");
    // The failed load leaves both the page and the ledger as they were, so the screen can show the
    // error beside the last good result.
    EXPECT_EQ(state.page(), 3);
    EXPECT_TRUE(state.ledger());

    fixture.cashier.fail(FakeCashierBackend::kLedger, std::nullopt);
    // The account is moved away once more; otherwise finding 7 after the reset would prove
    // nothing.
    state.setAccountId(std::nullopt);
    // The reset loads by itself, with no call to load(): the request checked below is the one it
    // sends.
    state.resetFilters();
    EVENTUALLY_TRUE(!state.isLoading(), 3000);
    EXPECT_EQ(state.accountId(), 7);
    EXPECT_EQ(state.pageSize(), 20);
    EXPECT_EQ(state.keyword(), "");
    // The range is worked out from the fixed clock and replaces January 2025.
    EXPECT_EQ(state.dateRange(), (kestrin::ui::DateRange{QDate(2026, 5, 1), QDate(2026, 5, 10)}));
    const FakeRequest last = fixture.cashier.requestsTo(FakeCashierBackend::kLedger).last();
    EXPECT_EQ(last.query.queryItemValue("pageNumber"), "0");
    EXPECT_EQ(last.query.queryItemValue("pageSize"), "20");
    // An empty keyword is left out of the query instead of being sent without a value.
    EXPECT_FALSE(last.query.hasQueryItem("keyword"));
}

TEST(CashierJournalState, OnlyTheLatestLoadWritesItsResult)
{
    StateFixture fixture;
    fixture.cashier.setJournals(Json::array({journalRow(1, "IN", 10)}));
    // The first request waits 600 ms and the second none, so the answers come in reverse order.
    fixture.cashier.queueDelaysMs(FakeCashierBackend::kJournals, {600, 0});
    CashierJournalState state(fixture.repository, {}, std::nullopt);
    state.load();
    // Waiting for the first request to arrive keeps each delay with its own load, and lets the
    // journals change only after that request.
    EVENTUALLY_EQ(fixture.cashier.requestsTo(FakeCashierBackend::kJournals).size(), 1, 2000);
    fixture.cashier.setJournals(Json::array({journalRow(1, "IN", 10), journalRow(2, "IN", 20)}));
    state.load();
    // The second load must end the loading although the first may still be unanswered.
    EVENTUALLY_TRUE(!state.isLoading(), 2000);
    EXPECT_EQ(state.rows().size(), 2);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (state.rows().size()) == (2); }));
    // 800 ms is longer than the first delay of 600 ms, so the older answer has had time to arrive;
    // the two rows and the ended loading must outlast it.
    kestrin::testing::waitToRuleOut(800);
    EXPECT_EQ(state.rows().size(), 2);
    EXPECT_FALSE(state.isLoading());
}

}  // namespace cashier_state_test

}  // namespace cashier_state_test_scope
