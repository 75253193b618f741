// The cashier records read from backend JSON, the draft's body, the business-date texts and the
// account rules the screens share.
#include "app/finance/cashier/cashier_records.h"
#include "cashier_test_support.h"

#include <gtest/gtest.h>

namespace cashier_records_test_scope {
using namespace kestrin::finance;
using namespace cashier_testing;

namespace cashier_records_test {

TEST(CashierRecords, MissingFieldsTakeTheirDefaults)
{
    // The id arrives as text and still reads as a number, and a journal number of spaces counts as
    // missing. The amount 12.345 has more than two decimals and is rounded to 12.35, that is 1235
    // cents.
    const FundJournalEntry entry = fundJournalEntryFromJson(json(R"({"id":"5","amount":"12.345","journalNo":"  "})"));
    EXPECT_EQ(entry.id, 5);
    EXPECT_EQ(entry.journalNo, "-");
    EXPECT_EQ(entry.accountCode, "-");
    EXPECT_EQ(entry.direction, "IN");
    EXPECT_EQ(entry.businessDate, "-");
    EXPECT_EQ(entry.counterparty, "-");
    // The remark is the exception among the texts here: when missing it stays empty instead of
    // becoming "-".
    EXPECT_EQ(entry.remark, "");
    EXPECT_EQ(entry.status, "APPROVED");
    EXPECT_EQ(entry.amount, Money::fromCents(1235));

    const FundAccount account = fundAccountFromJson(json(R"([1,2])"));  // no object: all defaults
    EXPECT_EQ(account, FundAccount());
    EXPECT_EQ(account.accountName, "-");
    EXPECT_TRUE(account.enable);

    // The account's fields lie in the same flat object as the balances, and the reader puts them
    // into row.account. An amount that is no number, such as "abc", reads as zero without failing
    // the row.
    const FundBalanceRow row = fundBalanceRowFromJson(
        json(R"({"id":3,"accountType":"BANK","periodEndingBalance":"abc","periodInAmount":0.1,"periodOutAmount":1e40})"));
    EXPECT_EQ(row.account.id, 3);
    EXPECT_EQ(row.periodEndingBalance, Money());
    EXPECT_EQ(row.periodInAmount, Money::fromCents(10));
    EXPECT_EQ(row.periodOutAmount, Money());  // beyond the range reads as 0, not a failure

    // A null amount is accepted as well; the row still reads and its texts take their defaults.
    const AccountLedgerRow line = accountLedgerRowFromJson(json(R"({"incomeAmount":"5","balance":null})"));
    EXPECT_EQ(line.incomeAmount, Money::fromYuan(5));
    EXPECT_EQ(line.businessDate, "-");
    EXPECT_EQ(line.counterparty, "-");
}

TEST(CashierRecords, EnableIsFalseOnlyForZeroOrFalse)
{
    struct Case
    {
        const char *object;
        bool enabled;
    };
    // Texts are trimmed and compared without regard to case, so " FALSE " disables the account.
    // Everything else leaves it enabled, including null, a missing member and an unknown word such
    // as "yes".
    for (const Case &c : {Case{R"({"enable":"0"})", false}, Case{R"({"enable":"false"})", false},
                          Case{R"({"enable":false})", false}, Case{R"({"enable":" FALSE "})", false},
                          Case{R"({"enable":"1"})", true}, Case{R"({"enable":"true"})", true},
                          Case{R"({"enable":"yes"})", true}, Case{R"({"enable":null})", true}, Case{R"({})", true}}) {
        SCOPED_TRACE(c.object);
        EXPECT_EQ(fundAccountFromJson(json(c.object)).enable, c.enabled);
    }
}

TEST(CashierRecords, ListsAndPagesReadTolerantly)
{
    // A single object where a list is expected gives an empty list, not a list of one.
    EXPECT_TRUE(fundAccountsFromReply(json(R"({"data":{"id":1}})")).isEmpty());
    EXPECT_TRUE(fundBalanceRowsFromReply(json(R"({})")).isEmpty());
    // An element that is not an object is kept as a default entry and not skipped, so the list has
    // as many rows as the reply and the third element stays third.
    const QList<FundJournalEntry> entries = fundJournalEntriesFromReply(json(R"({"data":[{"id":1},"x",{"id":3}]})"));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[1], FundJournalEntry());

    const FundJournalPage page = fundJournalPageFromJson(json(R"({"total":41,"pageNumber":"2","data":[{"id":9}]})"));
    EXPECT_EQ(page.total, 41);
    EXPECT_EQ(page.pageNumber, 2);
    ASSERT_EQ(page.data.size(), 1);

    // The period totals stand beside "page" while the rows and counters are inside it; the reader
    // brings both levels together in one AccountLedgerPage.
    const AccountLedgerPage ledger = accountLedgerPageFromJson(json(R"({"periodIncome":"100.5","periodExpense":20,
        "page":{"total":3,"pageNumber":1,"data":[{"balance":7}]}})"));
    EXPECT_EQ(ledger.periodIncome, Money::fromCents(10050));
    EXPECT_EQ(ledger.periodExpense, Money::fromYuan(20));
    EXPECT_EQ(ledger.total, 3);
    EXPECT_EQ(ledger.pageNumber, 1);
    ASSERT_EQ(ledger.rows.size(), 1);
    EXPECT_EQ(ledger.rows[0].balance, Money::fromYuan(7));

    // A reply of the wrong shape reads as an empty ledger, and so does an object whose "page" is
    // an array.
    for (const char *notLedger : {"null", "[]", R"("x")", R"({"page":[]})"}) {
        SCOPED_TRACE(notLedger);
        const AccountLedgerPage empty = accountLedgerPageFromJson(json(notLedger));
        EXPECT_EQ(empty.total, 0);
        EXPECT_EQ(empty.periodIncome, Money());
        EXPECT_TRUE(empty.rows.isEmpty());
    }
}

TEST(CashierRecords, DraftBodyHasTheEightKeysInOrder)
{
    // The initializers follow the member order of the draft. The amount is sent in yuan as a JSON
    // number, so 1250 cents becomes 12.5 without a padding zero; comparing the dumped text also
    // fixes the order of the keys.
    FundJournalDraft draft{1, "OUT", Money::fromCents(1250), "2026-05-10 09:30:00", "甲公司", "备用金", "APPROVED", "MANUAL"};
    EXPECT_EQ(draft.toJson().dump(),
              R"({"cashAccountId":1,"direction":"OUT","amount":12.5,"businessDate":"2026-05-10 09:30:00","counterparty":"甲公司","remark":"备用金","status":"APPROVED","sourceType":"MANUAL"})");
    // The smallest amount shows that the division by 100 leaves no stray binary digits in the
    // body.
    draft.amount = Money::fromCents(1);
    EXPECT_EQ(draft.toJson()["amount"].dump(), "0.01");
}

TEST(CashierRecords, FlexibleDatesReadEpochsAndIsoTextsInLocalTime)
{
    // The expected texts are Shanghai times, eight hours ahead of UTC, so the zone is set before
    // anything is formatted; otherwise the results would depend on the machine.
    CashierTimeZone zone("Asia/Shanghai");
    struct Case
    {
        const char *text;
        const char *date;      // formatJournalDate
        const char *dateTime;  // formatJournalDateTime
    };
    // Texts with a zone are converted: 20:30 on the 9th at -05:00 is 01:30 UTC on the 10th and
    // shows as 09:30. A text that cannot be read comes back exactly as given, spaces included,
    // while a blank one becomes "-". Digits too many for a 64-bit integer are also returned
    // unchanged.
    for (const Case &c : {
             Case{"1778376600", "2026-05-10", "2026-05-10 09:30"},     // seconds
             Case{"1778376600000", "2026-05-10", "2026-05-10 09:30"},  // the same instant in ms
             Case{"2026-05-10T01:30:00Z", "2026-05-10", "2026-05-10 09:30"},
             Case{"2026-05-09T20:30:00.250-05:00", "2026-05-10", "2026-05-10 09:30"},
             Case{"2026-05-10 23:45:10", "2026-05-10", "2026-05-10 23:45"},  // no zone: as written
             Case{"2026-05-10", "2026-05-10", "2026-05-10 00:00"},
             Case{"  -  ", "  -  ", "  -  "},
             Case{"   ", "-", "-"},
             Case{"昨天", "昨天", "昨天"},
             Case{"99999999999999999", "99999999999999999", "99999999999999999"},  // beyond the dates
             Case{"123456789012345678901234", "123456789012345678901234", "123456789012345678901234"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatJournalDate(QString::fromUtf8(c.text)), QString::fromUtf8(c.date));
        EXPECT_EQ(formatJournalDateTime(QString::fromUtf8(c.text)), QString::fromUtf8(c.dateTime));
    }
    // An epoch in seconds is scaled to milliseconds, so both epoch forms in the table give the
    // same instant.
    EXPECT_EQ(parseFlexibleDate(QStringLiteral("1778376600"))->toMSecsSinceEpoch(), 1778376600000);
    // The placeholder that the record readers put in for a missing date is no date, so the result
    // is empty.
    EXPECT_FALSE(parseFlexibleDate(QStringLiteral("-")));
}

TEST(CashierRecords, AccountsOrderByTrimmedUpperCasedTypeThenId)
{
    QList<FundAccount> accounts;
    // Neither the ids nor the types are in order, and two types are padded or in lower case, so a
    // comparison of the raw texts would split the groups.
    for (const auto &[id, type] : std::initializer_list<std::pair<qint64, const char *>>{
             {9, "OTHER"}, {5, "PLATFORM"}, {4, " bank "}, {2, "BANK"}, {7, "cash"}, {3, "CASH"}}) {
        FundAccount account;
        account.id = id;
        account.accountType = QString::fromLatin1(type);
        accounts.append(account);
    }
    sortCashierAccounts(accounts);
    QList<qint64> ids;
    for (const FundAccount &account : accounts)
        ids.append(account.id);
    // The types follow a fixed ranking, not the alphabet: CASH (3, 7), BANK (2, 4), PLATFORM (5),
    // then OTHER (9). Within a type the lower id comes first.
    EXPECT_EQ(ids, (QList<qint64>{3, 7, 2, 4, 5, 9}));
    // The label compares exactly: a lower-case type shows as it is.
    EXPECT_EQ(accountTypeLabel(QStringLiteral("cash")), "cash");
    EXPECT_EQ(accountTypeLabel(QStringLiteral("PLATFORM")), "平台");
}

TEST(CashierRecords, DisplayNameSubtitleAndSignedAmounts)
{
    // The account name is blank, so the display name falls back to the bank's.
    FundAccount bank = fundAccountFromJson(json(R"({"accountCode":"B-1","accountName":" ","bankName":"青禾银行",
        "accountType":"BANK","account":"6214****2046"})"));
    EXPECT_EQ(accountDisplayName(bank), "青禾银行");
    EXPECT_EQ(accountSubtitle(bank), "B-1 · 银行 · 6214****2046");  // the bank is the name: not repeated
    // With a name of its own, the account shows the bank at the end of the subtitle instead.
    bank.accountName = QStringLiteral("基本户");
    EXPECT_EQ(accountSubtitle(bank), "B-1 · 银行 · 6214****2046 · 青禾银行");
    // With every text empty nothing is left to fall back to, and the placeholder is shown.
    EXPECT_EQ(accountDisplayName(FundAccount{0, "", "", "", "", "", "", true}), "-");
    // Without a name from the server the platform or code is shown, not the reader's "-".
    EXPECT_EQ(accountDisplayName(fundAccountFromJson(json(R"({"platform":"云付通"})"))), "云付通");
    EXPECT_EQ(accountDisplayName(fundAccountFromJson(json(R"({"accountCode":"C-9"})"))), "C-9");

    struct Case
    {
        const char *direction;
        const char *text;
    };
    // The sign comes from the direction alone, as the amount is positive in each row. Only OUT
    // gives a minus; an unknown direction such as TRANSFER is shown like income.
    for (const Case &c : {Case{"IN", "+1,280.00"}, Case{"OUT", "-1,280.00"}, Case{"TRANSFER", "+1,280.00"}}) {
        FundJournalEntry entry;
        entry.direction = QString::fromLatin1(c.direction);
        entry.amount = Money::fromYuan(1280);
        EXPECT_EQ(signedJournalAmount(entry), QString::fromLatin1(c.text)) << c.direction;
    }
}

}  // namespace cashier_records_test

}  // namespace cashier_records_test_scope
