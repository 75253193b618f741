// The cashier repository: the chooser, the live requests as sent and read, and the unavailable
// source.
#include "app/finance/cashier/demo_cashier_repository.h"
#include "cashier_test_support.h"

#include <gtest/gtest.h>

namespace cashier_repository_test_scope {
using namespace kestrin::finance;
using namespace cashier_testing;

namespace cashier_repository_test {

TEST(CashierRepositoryChooser, PicksBySessionAddressAndBuild)
{
    FakeBackend server;
    for (const bool production : {false, true}) {
        SCOPED_TRACE(production);
        auto blank = spendSession(QStringLiteral("  "));
        const CashierRepositoryPtr offline = createCashierRepository(*blank, production);
        EXPECT_EQ(dynamic_cast<DemoCashierRepository *>(offline.get()) != nullptr, !production);
        EXPECT_EQ(dynamic_cast<UnavailableCashierRepository *>(offline.get()) != nullptr, production);
        auto live = spendSession(server.baseUrl());
        EXPECT_NE(dynamic_cast<HttpCashierRepository *>(createCashierRepository(*live, production).get()), nullptr);
    }
}

TEST(HttpCashierRepository, SendsTheTargetsInKeyOrder)
{
    FakeBackend server;
    FakeCashierBackend cashier(server);
    auto repository = liveCashierRepository(server);
    kestrin::fakes::finishTask(repository->fetchFundBalances(true, QStringLiteral("2026-05-10"), 100));
    kestrin::fakes::finishTask(repository->fetchRecentFundJournals(8));
    kestrin::fakes::finishTask(repository->fetchFundAccounts(true, 100));
    kestrin::fakes::finishTask(repository->fetchFundJournalPage({"2026-05-01", "2026-05-10", "甲", 2, 50, "APPROVED"}));
    kestrin::fakes::finishTask(repository->fetchFundJournalPage({"", "", "", 0, 20, ""}));
    kestrin::fakes::finishTask(repository->fetchAccountLedger(3, {"2026-05-01", "2026-05-10", "FJ-1", 1, 20, "ignored"}));
    kestrin::fakes::finishTask(repository->fetchAccountLedger(3, {"2026-05-01", "2026-05-10", "", 0, 20, ""}));
    QStringList targets;
    for (const FakeRequest &request : server.requests())
        targets.append(targetOf(request));
    const QString root = QStringLiteral("GET /harbor/financial/cashier/");
    EXPECT_EQ(targets,
              (QStringList{root + "balance/page?pageNumber=0&pageSize=100&enable=true&endDate=2026-05-10",
                           root + "fund-journals/page?pageNumber=0&pageSize=8",
                           root + "accounts/page?pageNumber=0&pageSize=100&enable=true",
                           root + "fund-journals/page?pageNumber=2&pageSize=50&startDate=2026-05-01&endDate=2026-05-10"
                                  "&status=APPROVED&keyword=%E7%94%B2",
                           root + "fund-journals/page?pageNumber=0&pageSize=20",
                           root + "fund-journals/ledger?cashAccountId=3&startDate=2026-05-01&endDate=2026-05-10"
                                  "&pageNumber=1&pageSize=20&keyword=FJ-1",
                           root + "fund-journals/ledger?cashAccountId=3&startDate=2026-05-01&endDate=2026-05-10"
                                  "&pageNumber=0&pageSize=20"}));
}

TEST(HttpCashierRepository, ReadsPagesAtTheTopLevelAndTheLedgerUnderData)
{
    FakeBackend server;
    FakeCashierBackend cashier(server);
    cashier.setJournals(Json::array({journalRow(1, "IN", 10), journalRow(2, "OUT", 20), journalRow(3, "IN", 30)}));
    cashier.setReportedTotal(41);
    cashier.setLedger(Json::array({Json{{"businessDate", "2026-05-01"}, {"incomeAmount", 5}, {"balance", 105}}}), "5", 0);
    auto repository = liveCashierRepository(server);
    const FundJournalPage page = waitForTask(repository->fetchFundJournalPage({"", "", "", 1, 2, "APPROVED"}));
    EXPECT_EQ(page.total, 41);
    EXPECT_EQ(page.pageNumber, 1);
    ASSERT_EQ(page.data.size(), 1);
    EXPECT_EQ(page.data[0].id, 3);
    const AccountLedgerPage ledger = waitForTask(repository->fetchAccountLedger(1, {"2026-05-01", "2026-05-10", "", 0, 20, ""}));
    EXPECT_EQ(ledger.total, 41);
    EXPECT_EQ(ledger.periodIncome, Money::fromYuan(5));
    ASSERT_EQ(ledger.rows.size(), 1);
    EXPECT_EQ(ledger.rows[0].balance, Money::fromYuan(105));
    const QList<FundJournalEntry> recent = waitForTask(repository->fetchRecentFundJournals(8));
    EXPECT_EQ(recent.size(), 3);
}

TEST(HttpCashierRepository, CreatePostsTheDraftBodyByteExactAndFailuresReachTheCaller)
{
    FakeBackend server;
    FakeCashierBackend cashier(server);
    auto repository = liveCashierRepository(server);
    waitForTask(repository->createFundJournal(
        {1, "OUT", Money::fromCents(1250), "2026-05-10 09:30:00", "甲公司", "备用金", "APPROVED", "MANUAL"}));
    ASSERT_EQ(cashier.creates().size(), 1);
    EXPECT_EQ(cashier.creates()[0].body,
              QByteArray(R"({"cashAccountId":1,"direction":"OUT","amount":12.5,"businessDate":"2026-05-10 09:30:00","counterparty":"甲公司","remark":"备用金","status":"APPROVED","sourceType":"MANUAL"})"));
    cashier.fail(FakeCashierBackend::kCreate, QStringLiteral("账户已停用"));
    EXPECT_EQ(userFailureText(repository->createFundJournal({})), "账户已停用");
    EXPECT_EQ(cashier.creates().size(), 2);  // a POST is not tried twice
}

// A live repository whose journal creates lose their answers, and the entry they send.
struct LostJournalCreates : ::testing::Test
{
    FakeBackend server;
    FakeCashierBackend cashier{server};
    std::shared_ptr<HttpCashierRepository> repository = liveCashierRepository(server);
    const FundJournalDraft entry{1, "OUT", Money::fromCents(1250), "2026-05-10 09:30:00", "甲公司", "备用金", "APPROVED", "MANUAL"};

    LostJournalCreates()
    {
        FakeResponse dropped;
        dropped.closeWithoutResponse = true;
        server.respond("POST", QStringLiteral("/financial/cashier/fund-journals"), dropped);
    }
};

// An entry whose answer was lost may have been recorded: the same entry is refused before it goes
// out until the newest journals are read and show it, every field sent; another entry goes meanwhile.
TEST_F(LostJournalCreates, AnEntryWhoseAnswerWasLostIsHeldUntilTheNewestJournalsShowIt)
{
    const auto posts = [this] {
        int count = 0;
        for (const FakeRequest &request : server.requests())
            count += request.method == "POST" ? 1 : 0;
        return count;
    };
    EXPECT_NE(userFailureText(repository->createFundJournal(entry)), "");
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(userFailureText(repository->createFundJournal(entry)), "上次提交的结果未知，正在核对，请刷新核对后再操作");
    EXPECT_EQ(posts(), 1);
    FundJournalDraft other = entry;
    other.counterparty = QStringLiteral("乙公司");
    userFailureText(repository->createFundJournal(other));
    EXPECT_EQ(posts(), 2);

    // The newest journals do not show it: it may still be beyond them, so it stays held.
    kestrin::fakes::finishTask(repository->fetchRecentFundJournals(8));
    EXPECT_EQ(userFailureText(repository->createFundJournal(entry)), "上次提交的结果未知，正在核对，请刷新核对后再操作");
    EXPECT_EQ(posts(), 2);

    // An entry of the same account and amount that differs in one field does not settle it either.
    cashier.setJournals(Json::parse(
        R"([{"id":70,"cashAccountId":1,"direction":"OUT","amount":12.5,"businessDate":"2026-05-10 09:30:00","counterparty":"甲公司","remark":"别的","status":"APPROVED","sourceType":"MANUAL"}])"));
    kestrin::fakes::finishTask(repository->fetchRecentFundJournals(8));
    EXPECT_EQ(userFailureText(repository->createFundJournal(entry)), "上次提交的结果未知，正在核对，请刷新核对后再操作");
    cashier.setJournals(Json::parse(
        R"([{"id":71,"cashAccountId":1,"direction":"OUT","amount":12.5,"businessDate":"2026-05-10 09:30:00","counterparty":"甲公司","remark":"备用金","status":"APPROVED","sourceType":"MANUAL"}])"));
    kestrin::fakes::finishTask(repository->fetchRecentFundJournals(8));
    userFailureText(repository->createFundJournal(entry));
    EXPECT_EQ(posts(), 3);
}

// A lost entry is looked for page after page, down to the first journal of a day before its own
// (the list is newest business date first; the read ends at its first page all of earlier days), so one back-dated below the newest pages is found, and
// one those pages do not show is known not recorded: the same entry may go again.
TEST_F(LostJournalCreates, ALostEntryIsLookedForDownToTheDaysBeforeIt)
{
    const auto journal = [](int id, const char *date) {
        return Json{{"id", id}, {"cashAccountId", 1}, {"direction", "OUT"}, {"amount", 12.5}, {"businessDate", date},
                    {"counterparty", "乙公司"}, {"remark", "备用金"}, {"status", "APPROVED"}, {"sourceType", "MANUAL"}};
    };
    Json newer = Json::array();
    for (int id = 1000; id < 1060; ++id)
        newer.push_back(journal(id, "2026-05-12 10:00:00"));
    Json older = Json::array();
    for (int id = 2000; id < 2100; ++id)
        older.push_back(journal(id, "2026-05-09 10:00:00"));
    const auto listWith = [&](std::optional<Json> recorded) {
        Json rows = newer;
        if (recorded)
            rows.push_back(*recorded);
        rows.insert(rows.end(), older.begin(), older.end());
        cashier.setJournals(rows);
    };
    const auto deepestPageRead = [this] {
        int deepest = -1;
        for (const FakeRequest &request : cashier.requestsTo(QString::fromLatin1(FakeCashierBackend::kJournals)))
            deepest = std::max(deepest, request.query.queryItemValue(QStringLiteral("pageNumber")).toInt());
        return deepest;
    };
    const auto posts = [this] { return cashier.creates().size(); };

    listWith(std::nullopt);
    EXPECT_NE(userFailureText(repository->createFundJournal(entry)), "");
    kestrin::backend::CreateReadOutcome outcome = waitForTask(repository->readLostJournal(entry));
    EXPECT_EQ(outcome.finding, kestrin::backend::CreateFinding::notWritten);
    EXPECT_EQ(deepestPageRead(), 2);  // pages of 50: the third is the first all of an earlier day
    EXPECT_NE(userFailureText(repository->createFundJournal(entry)), "上次提交的结果未知，正在核对，请刷新核对后再操作");
    ASSERT_EQ(posts(), 2);

    // Recorded, back-dated below the newest 60: found on the second page.
    Json recorded = cashier.creates().last().json();
    recorded["id"] = 3000;
    listWith(recorded);
    outcome = waitForTask(repository->readLostJournal(entry));
    EXPECT_EQ(outcome.finding, kestrin::backend::CreateFinding::written);
    EXPECT_EQ(outcome.id, "3000");
    EXPECT_EQ(deepestPageRead(), 2);
    userFailureText(repository->createFundJournal(entry));
    EXPECT_EQ(posts(), 3);
}

TEST(UnavailableCashierRepository, EveryCallFailsAtOnceAndSendsNothing)
{
    FakeBackend server;
    UnavailableCashierRepository repository;
    const QString expected = QStringLiteral("当前登录状态不可用，请重新登录后再试");
    // Each task has failed when it is handed back: nothing waits, nothing is sent.
    const auto failedAtOnce = [&](auto task) {
        EXPECT_TRUE(task.isReady());
        return userFailureText(std::move(task));
    };
    EXPECT_EQ(failedAtOnce(repository.createFundJournal({})), expected);
    EXPECT_EQ(failedAtOnce(repository.fetchFundJournalPage({})), expected);
    EXPECT_EQ(failedAtOnce(repository.fetchRecentFundJournals(8)), expected);
    EXPECT_EQ(failedAtOnce(repository.fetchFundBalances(true, QStringLiteral("2026-05-10"), 100)), expected);
    EXPECT_EQ(failedAtOnce(repository.fetchFundAccounts(true, 100)), expected);
    EXPECT_EQ(failedAtOnce(repository.fetchAccountLedger(1, {})), expected);
    EXPECT_EQ(server.requestCount(), 0);
}

}  // namespace cashier_repository_test

}  // namespace cashier_repository_test_scope
