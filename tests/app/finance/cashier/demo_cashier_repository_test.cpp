// The demonstration cashier source: the samples at the clock's "now", the journal page's and the
// ledger's filters, order and paging, the running balance across pages, creates moving the figures,
// the waits, and the one store shared by every repository.
#include "app/finance/cashier/demo_cashier_repository.h"
#include "app/ui/format/clock.h"
#include "cashier_test_support.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace demo_cashier_repository_test_scope {
using namespace kestrin::finance;
using namespace cashier_testing;

namespace demo_cashier_repository_test {

// Checks the in-memory demonstration store in two layers: first its free functions, which take the
// data or a list directly, then two repository objects reading and writing the same store. The
// samples are dated relative to the clock, so the clock has to be pinned before the store is
// reset, and the expected dates and ids all derive from this one instant. The running-balance test
// builds its own data instead and needs neither the clock nor the shared store.
const QDateTime kNow(QDate(2026, 5, 10), QTime(9, 30, 15));

QList<qint64> journalIds(const QList<FundJournalEntry> &entries)
{
    QList<qint64> ids;
    for (const FundJournalEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

// Fresh samples made at kNow.
struct DemoSamples
{
    // A member is built before the constructor body runs and destroyed after the destructor body,
    // so both resets happen with the clock pinned. Moving the override into a test body would date
    // the samples at the real time.
    kestrin::ui::ClockOverride clock{kNow};
    DemoSamples() { resetDemoCashierData(); }
    ~DemoSamples() { resetDemoCashierData(); }
    DemoCashierData &data() { return demoCashierData(); }
};

TEST(DemoCashierData, SamplesAreMadeAtTheClocksNow)
{
    DemoSamples samples;
    const DemoCashierData &data = samples.data();
    ASSERT_EQ(data.accounts.size(), 4);
    EXPECT_EQ(data.accounts[0].accountType, "CASH");
    EXPECT_EQ(data.accounts[3].platform + QStringLiteral("企业户"), data.accounts[3].accountName);
    EXPECT_EQ(journalIds(data.journals), (QList<qint64>{101, 102, 103, 104}));
    // The first sample carries its date as epoch milliseconds in text, while the others checked
    // here use the formatted form; the filter cases below depend on this mix.
    EXPECT_EQ(data.journals[0].businessDate, QString::number(kNow.toMSecsSinceEpoch()));
    EXPECT_EQ(data.journals[1].businessDate, "2026-05-09 09:30:15");
    EXPECT_EQ(data.journals[3].businessDate, "2026-05-07 09:30:15");
    for (const FundBalanceRow &row : data.balances) {
        // The opening and ending balances must agree with the period's flows in each sample row,
        // since later creates adjust these figures in place.
        EXPECT_EQ(row.periodEndingBalance, row.periodOpeningBalance + row.periodInAmount - row.periodOutAmount);
        EXPECT_EQ(row.periodChangeAmount, row.periodEndingBalance - row.periodOpeningBalance);
    }
}

TEST(DemoCashierData, JournalPageAndLedgerFilterSortAndPage)
{
    DemoSamples samples;
    struct Case
    {
        const char *name;
        std::optional<qint64> ledgerAccount;  // none: the journal page
        JournalQuery query;
        QList<qint64> ids;  // journal page only
        // The total counts every match of the filter, while rows counts only what the asked page
        // holds, so a page past the end has a total of 4 and 0 rows.
        qint64 total;
        int rows;
    };
    const QString start = QStringLiteral("2026-05-01");
    const QString end = QStringLiteral("2026-05-10");
    const QString approved = QStringLiteral("APPROVED");
    // Pages count from 0. With 4 matches, page 1 of size 3 skips 103, 102 and 104 and leaves 101;
    // page 2 of size 2 skips all 4. The keyword is trimmed, and only the ledger matches it against
    // the journal number, ignoring case.
    for (const Case &c : {
             // The epoch date passes the date filter as today but sorts after every dated journal.
             Case{"all", std::nullopt, {start, end, "", 0, 20, approved}, {103, 102, 104, 101}, 4, 4},
             Case{"from today", std::nullopt, {end, end, "", 0, 20, approved}, {103, 101}, 2, 2},
             Case{"no bounds, any status", std::nullopt, {"", "", "", 0, 20, ""}, {103, 102, 104, 101}, 4, 4},
             Case{"another status", std::nullopt, {start, end, "", 0, 20, "DRAFT"}, {}, 0, 0},
             Case{"keyword in counterparty", std::nullopt, {start, end, " 华东 ", 0, 20, approved}, {101}, 1, 1},
             Case{"keyword in remark", std::nullopt, {start, end, "办公", 0, 20, approved}, {102}, 1, 1},
             Case{"journal number is no keyword here", std::nullopt, {start, end, "FJ-20260508", 0, 20, approved}, {}, 0, 0},
             Case{"page past the end", std::nullopt, {start, end, "", 2, 2, approved}, {}, 4, 0},
             Case{"last page", std::nullopt, {start, end, "", 1, 3, approved}, {101}, 4, 1},
             Case{"ledger by journal number", 3, {start, end, "fj-20260508", 0, 20, ""}, {}, 1, 1},
             Case{"ledger leaves the epoch date out", 2, {start, end, "", 0, 20, ""}, {}, 0, 0},
             Case{"ledger past the end", 3, {start, end, "", 1, 20, ""}, {}, 1, 0},
         }) {
        SCOPED_TRACE(c.name);
        if (c.ledgerAccount) {
            const AccountLedgerPage ledger = demoAccountLedger(samples.data(), *c.ledgerAccount, c.query);
            EXPECT_EQ(ledger.total, c.total);
            EXPECT_EQ(ledger.rows.size(), c.rows);
            EXPECT_EQ(ledger.pageNumber, c.query.pageNumber);
        } else {
            const FundJournalPage page = demoJournalPage(samples.data().journals, c.query);
            EXPECT_EQ(journalIds(page.data), c.ids);
            EXPECT_EQ(page.total, c.total);
            EXPECT_EQ(page.pageNumber, c.query.pageNumber);
        }
    }
}

TEST(DemoCashierData, RunningBalanceContinuesAcrossLedgerPages)
{
    // A local store with one account opening at 1000, so the figures below depend on nothing the
    // samples contain.
    DemoCashierData data;
    FundBalanceRow row;
    row.account.id = 7;
    row.periodOpeningBalance = Money::fromYuan(1000);
    data.balances = {row};
    // 25 journals, listed newest first as the store keeps them; odd days pay in 10, even pay out 1.
    for (int day = 25; day >= 1; --day) {
        FundJournalEntry entry;
        entry.id = day;
        entry.cashAccountId = 7;
        entry.direction = QString::fromLatin1(day % 2 ? "IN" : "OUT");
        entry.amount = Money::fromYuan(day % 2 ? 10 : 1);
        // The day is padded to two digits, as in 2026-03-05, so that text order and date order
        // agree.
        entry.businessDate = QStringLiteral("2026-03-%1 08:00:00").arg(day, 2, 10, QLatin1Char('0'));
        data.journals.append(entry);
    }
    const JournalQuery first{"2026-03-01", "2026-03-31", "", 0, 20, ""};
    const AccountLedgerPage page0 = demoAccountLedger(data, 7, first);
    JournalQuery second = first;
    second.pageNumber = 1;
    const AccountLedgerPage page1 = demoAccountLedger(data, 7, second);
    ASSERT_EQ(page0.rows.size(), 20);
    ASSERT_EQ(page1.rows.size(), 5);
    EXPECT_EQ(page0.total, 25);
    EXPECT_EQ(page1.total, 25);
    // The ledger lists oldest first, the reverse of the store, because each balance builds on the
    // row before it: day 1 gives 1000 + 10 = 1010.
    EXPECT_EQ(page0.rows[0].businessDate, "2026-03-01 08:00:00");
    EXPECT_EQ(page0.rows[0].balance, Money::fromYuan(1010));
    EXPECT_EQ(page0.rows[19].balance, Money::fromYuan(1000 + 10 * 10 - 10));  // 10 in, 10 out
    // The second page must carry on from the 20 rows it does not show: day 21 pays in 10, so 1090
    // becomes 1100.
    EXPECT_EQ(page1.rows[0].balance, page0.rows[19].balance + page1.rows[0].incomeAmount - page1.rows[0].expenseAmount);
    EXPECT_EQ(page1.rows[4].balance, Money::fromYuan(1000 + 13 * 10 - 12));
    // Income and expense cover the whole period. The five rows of this page alone would give only
    // 30 in and 2 out.
    EXPECT_EQ(page1.periodIncome, Money::fromYuan(130));
    EXPECT_EQ(page1.periodExpense, Money::fromYuan(12));
    // Without a balance row the ledger starts at 0.
    data.balances.clear();
    EXPECT_EQ(demoAccountLedger(data, 7, first).rows[0].balance, Money::fromYuan(10));
}

TEST(DemoCashierData, ACreateGoesFirstAndMovesItsAccountsFigures)
{
    DemoSamples samples;
    DemoCashierData &data = samples.data();
    // A copy, because the create changes the row in place.
    const FundBalanceRow cashBefore = data.balances[0];
    addDemoJournal(data, {1, "OUT", Money::fromCents(1250), "2026-05-10 09:30:00", "甲公司", "备用金", "DRAFT", "MANUAL"});
    // This reference is read only before the next create, as a growing list may move its elements.
    const FundJournalEntry &created = data.journals.first();
    EXPECT_EQ(created.journalNo, QStringLiteral("FJ-") + QString::number(kNow.toMSecsSinceEpoch()));
    EXPECT_EQ(created.id, kNow.toMSecsSinceEpoch() * 1000);
    EXPECT_EQ(created.accountCode, "CASH-001");
    // The input said DRAFT; the store records a created journal as approved whatever status it was
    // given.
    EXPECT_EQ(created.status, "APPROVED");
    EXPECT_EQ(created.amount, Money::fromCents(1250));
    const FundBalanceRow &cash = data.balances[0];
    EXPECT_EQ(cash.periodOutAmount, cashBefore.periodOutAmount + Money::fromCents(1250));
    EXPECT_EQ(cash.periodInAmount, cashBefore.periodInAmount);
    EXPECT_EQ(cash.periodEndingBalance, cashBefore.periodEndingBalance - Money::fromCents(1250));
    EXPECT_EQ(cash.periodChangeAmount, cash.periodEndingBalance - cash.periodOpeningBalance);

    const FundBalanceRow bankBefore = data.balances[1];
    addDemoJournal(data, {2, "IN", Money::fromYuan(100), "2026-05-10 10:00:00", "乙", "收款", "APPROVED", "MANUAL"});
    EXPECT_NE(data.journals[0].id, data.journals[1].id);  // same clock, own ids
    EXPECT_EQ(data.balances[1].periodInAmount, bankBefore.periodInAmount + Money::fromYuan(100));
    EXPECT_EQ(data.balances[1].periodEndingBalance, bankBefore.periodEndingBalance + Money::fromYuan(100));

    const QList<FundBalanceRow> balancesBefore = data.balances;
    // No account has id 99: the journal is still kept, with "-" for its account code, and no
    // balance row moves.
    addDemoJournal(data, {99, "IN", Money::fromYuan(5), "2026-05-10 11:00:00", "丙", "无账户", "APPROVED", "MANUAL"});
    EXPECT_EQ(data.journals[0].accountCode, "-");
    // The four samples plus the three creates above.
    EXPECT_EQ(data.journals.size(), 7);
    EXPECT_EQ(data.balances, balancesBefore);
}

TEST(DemoCashierRepository, AnswersAfterItsWaitsFromOneSharedStore)
{
    DemoSamples samples;
    DemoCashierRepository first;
    DemoCashierRepository second;
    QElapsedTimer timer;
    timer.start();
    waitForTask(first.createFundJournal({4, "IN", Money::fromYuan(1), "2026-05-10 09:00:00", "丁", "测试", "APPROVED", "MANUAL"}));
    // Half the delay is enough to prove there was a wait, and leaves room for a timer that fires a
    // little early.
    EXPECT_GE(timer.elapsed(), DemoCashierRepository::kCreateDelayMs / 2);
    timer.restart();
    const QList<FundJournalEntry> recent = waitForTask(second.fetchRecentFundJournals(kRecentJournalLimit));
    EXPECT_GE(timer.elapsed(), DemoCashierRepository::kReadDelayMs / 2);
    // The four samples plus the entry just created, which comes first.
    ASSERT_EQ(recent.size(), 5);
    EXPECT_EQ(recent[0].counterparty, "丁");  // created through the other repository
    EXPECT_EQ(waitForTask(second.fetchFundAccounts(true, 100)).size(), 4);
    // The cut-off date changes nothing.
    const QList<FundBalanceRow> now = waitForTask(second.fetchFundBalances(true, QStringLiteral("2026-05-10"), 100));
    EXPECT_EQ(waitForTask(second.fetchFundBalances(true, QStringLiteral("2020-01-01"), 100)), now);
    // The 1 yuan created above is included, 9200 + 1, so balances as well as journals come from
    // the shared store.
    EXPECT_EQ(now[3].periodInAmount, Money::fromYuan(9201));
}

}  // namespace demo_cashier_repository_test

}  // namespace demo_cashier_repository_test_scope
