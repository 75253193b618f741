// The pure rules of the cashier screens: entry checks and draft, the entry's date-time, the date
// range presets and taps, page counts, figures and panel sizes.
#include "app/finance/cashier/cashier_journal_state.h"
#include "app/finance/cashier/cashier_workbench_state.h"
#include "app/finance/cashier/journal_date_range.h"
#include "app/finance/cashier/journal_entry_rules.h"
#include "cashier_test_support.h"

#include <gtest/gtest.h>

namespace cashier_rules_test_scope {
using namespace kestrin::finance;
using namespace cashier_testing;

namespace cashier_rules_test {

// Each text goes through parseEntryAmount, which either gives exact cents or refuses the text with
// an empty optional. Refusal covers zero, negatives, exponents, fractions of a cent and wrongly
// grouped thousands, so no accepted amount differs from what was typed.
TEST(JournalEntryRules, AmountMustBeADecimalAboveZero)
{
    struct Case
    {
        const char *text;
        // Empty means the text must be refused.
        std::optional<qint64> cents;
    };
    for (const Case &c : {Case{"0", std::nullopt}, Case{"-5", std::nullopt}, Case{"abc", std::nullopt},
                          Case{"NaN", std::nullopt}, Case{"inf", std::nullopt}, Case{"", std::nullopt},
                          Case{"0.001", std::nullopt},  // rounds to 0.00
                          Case{"1e30", std::nullopt},   // beyond the range
                          Case{"0.01", 1}, Case{" 12.5 ", 1250}, Case{"1e3", std::nullopt},  // no exponents
                          // Only whole cents: the typed figure is sent as typed, never rounded.
                          Case{"100.005", std::nullopt}, Case{"0.005", std::nullopt}, Case{"12.345", std::nullopt},
                          Case{"1.2345e2", std::nullopt}, Case{"7.100", 710},
                          // The shared rule of amounts, as every form reads them.
                          Case{"1,000", 100000}, Case{"１００．５", 10050}, Case{"1,00", std::nullopt}}) {
        SCOPED_TRACE(c.text);
        // The texts are read as UTF-8 because one of them has full-width digits and a full-width
        // point: １００．５ must come out as 10050 cents.
        const std::optional<Money> amount = parseEntryAmount(QString::fromUtf8(c.text));
        // Acceptance is compared before the value, so a wrong refusal shows up as a failed check
        // instead of an empty optional being read.
        EXPECT_EQ(amount.has_value(), c.cents.has_value());
        if (amount && c.cents)
            EXPECT_EQ(amount->cents(), *c.cents);
    }
}

// checkJournalEntry reports every failing field in one pass, and journalDraft gives a draft only
// when there is nothing to report.
TEST(JournalEntryRules, ChecksNameEachFailingFieldAndTheDraftIsTrimmed)
{
    // No account is set here, so a fresh input must already fail the account check.
    JournalEntryInput input;
    input.amountText = QStringLiteral("abc");
    // Text made only of spaces or tabs counts as missing, as the checks look at the trimmed text.
    input.counterparty = QStringLiteral("   ");
    input.remark = QStringLiteral("\t");
    const JournalEntryErrors errors = checkJournalEntry(input);
    EXPECT_EQ(errors.account, "请选择资金账户");
    EXPECT_EQ(errors.amount, "请输入有效金额");
    EXPECT_EQ(errors.counterparty, "请输入对方名称");
    EXPECT_EQ(errors.remark, "请输入摘要或备注");
    EXPECT_FALSE(journalDraft(input));

    // The amount has three different messages. 100.005 is a number but has a third decimal, the
    // long figure is well formed but too large, and -5 gets the same message as text that is no
    // number.
    input.amountText = QStringLiteral("100.005");
    EXPECT_EQ(checkJournalEntry(input).amount, "金额最多保留两位小数");
    input.amountText = QStringLiteral("100000000000000000000");
    EXPECT_EQ(checkJournalEntry(input).amount, "金额超出范围");
    input.amountText = QStringLiteral("-5");
    EXPECT_EQ(checkJournalEntry(input).amount, "请输入有效金额");
    EXPECT_FALSE(journalDraft(input));

    // The values stand in the order account, direction, amount text, counterparty, remark and
    // date-time. The three texts carry outer spaces that the draft must drop.
    input = {1, "OUT", " 12.5 ", " 甲公司 ", " 备用金 ", QDateTime(QDate(2026, 5, 10), QTime(9, 30, 7))};
    EXPECT_FALSE(checkJournalEntry(input).any());
    const std::optional<FundJournalDraft> draft = journalDraft(input);
    ASSERT_TRUE(draft);
    // The dump is compared as one string, so the key order counts too. The amount becomes the
    // number 12.5, the 7 seconds are kept as 09:30:07, and status and sourceType are filled in by
    // the draft, as the input has neither.
    EXPECT_EQ(draft->toJson().dump(),
              R"({"cashAccountId":1,"direction":"OUT","amount":12.5,"businessDate":"2026-05-10 09:30:07","counterparty":"甲公司","remark":"备用金","status":"APPROVED","sourceType":"MANUAL"})");
}

TEST(JournalEntryRules, StartingAccountAndPickedDateTime)
{
    // The disabled account stands first in the lists below, so taking simply the first account
    // would give 4 where 2 is expected.
    FundAccount disabled;
    disabled.id = 4;
    disabled.enable = false;
    FundAccount enabled;
    enabled.id = 2;
    // Only an account the choice lists can start selected: a given one that is missing or
    // disabled leaves the choice empty instead of posting to an account nobody sees.
    EXPECT_EQ(initialEntryAccount(2, {disabled, enabled}), 2);
    EXPECT_EQ(initialEntryAccount(9, {disabled, enabled}), std::nullopt);
    EXPECT_EQ(initialEntryAccount(4, {disabled, enabled}), std::nullopt);
    // With no account given, the first enabled one is chosen; if none is enabled, the choice stays
    // empty.
    EXPECT_EQ(initialEntryAccount(std::nullopt, {disabled, enabled}), 2);
    EXPECT_EQ(initialEntryAccount(std::nullopt, {disabled}), std::nullopt);

    // The 45 seconds show that seconds are cleared: without a picked time, 09:30:45 gives 09:30:00
    // on the new day. A picked time replaces both hour and minute.
    const QDateTime previous(QDate(2026, 5, 10), QTime(9, 30, 45));
    EXPECT_EQ(entryDateTime(QDate(2026, 3, 1), std::nullopt, previous), QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0)));
    EXPECT_EQ(entryDateTime(QDate(2026, 3, 1), QTime(14, 5), previous), QDateTime(QDate(2026, 3, 1), QTime(14, 5, 0)));
}

TEST(JournalDateRange, PresetsAndTappedDaysDragTheOtherEnd)
{
    struct Case
    {
        QDate today;
        kestrin::ui::DateRange thisMonth;
        kestrin::ui::DateRange lastMonth;
        kestrin::ui::DateRange lastSeven;
    };
    // Both ends belong to a range, so the last seven days up to 15 January start on the 9th. This
    // month stops at today, while last month runs to its real last day: January leads back to
    // December of the year before, and 31 March 2024 to a February of 29 days.
    for (const Case &c : {
             Case{{2026, 1, 15}, {{2026, 1, 1}, {2026, 1, 15}}, {{2025, 12, 1}, {2025, 12, 31}}, {{2026, 1, 9}, {2026, 1, 15}}},
             Case{{2026, 5, 10}, {{2026, 5, 1}, {2026, 5, 10}}, {{2026, 4, 1}, {2026, 4, 30}}, {{2026, 5, 4}, {2026, 5, 10}}},
             Case{{2026, 2, 28}, {{2026, 2, 1}, {2026, 2, 28}}, {{2026, 1, 1}, {2026, 1, 31}}, {{2026, 2, 22}, {2026, 2, 28}}},
             Case{{2024, 3, 31}, {{2024, 3, 1}, {2024, 3, 31}}, {{2024, 2, 1}, {2024, 2, 29}}, {{2024, 3, 25}, {2024, 3, 31}}},
         }) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(thisMonthRange(c.today), c.thisMonth);
        EXPECT_EQ(lastMonthRange(c.today), c.lastMonth);
        EXPECT_EQ(lastSevenDaysRange(c.today), c.lastSeven);
    }

    // A new edit takes the first tap as the start and then turns to the end.
    JournalDateRangeEdit edit{QDate(2026, 5, 1), QDate(2026, 5, 10)};
    edit.tapDay(QDate(2026, 5, 20));  // a start past the end drags the end
    EXPECT_EQ(edit.start, QDate(2026, 5, 20));
    EXPECT_EQ(edit.end, QDate(2026, 5, 20));
    EXPECT_FALSE(edit.editingStart);
    edit.tapDay(QDate(2026, 5, 3));  // an end before the start drags the start
    EXPECT_EQ(edit.start, QDate(2026, 5, 3));
    EXPECT_EQ(edit.end, QDate(2026, 5, 3));
    // The tap before left the edit on the end, so this one moves only the end. Had it gone back to
    // the start, the 9th would have dragged both ends along.
    edit.tapDay(QDate(2026, 5, 9));
    EXPECT_EQ(edit.start, QDate(2026, 5, 3));
    EXPECT_EQ(edit.end, QDate(2026, 5, 9));
    EXPECT_EQ(edit.shownDay(), QDate(2026, 5, 9));
    edit.editingStart = true;
    // A preset sets both ends, so it also leaves the start even when the start was being edited.
    edit.applyPreset(lastSevenDaysRange(QDate(2026, 5, 10)));
    EXPECT_FALSE(edit.editingStart);
}

TEST(CashierLayoutRules, PageCountsPanelHeightsAndVisibleRecentRows)
{
    // Counts round up: 41 rows at 20 a page need a third page, 40 do not. An empty list still has
    // one page.
    EXPECT_EQ(journalPageCount(41, 20), 3);
    EXPECT_EQ(journalPageCount(40, 20), 2);
    EXPECT_EQ(journalPageCount(0, 20), 1);
    EXPECT_EQ(journalPageCount(1, 100), 1);

    EXPECT_EQ(cashierPanelHeight(0), 322);
    EXPECT_EQ(cashierPanelHeight(3), 322);  // 70 × 3 + 58 + 2 = 270
    // 70 × 4 + 58 + 3 = 341: the last term is one less than the number of rows, so from here each
    // further row adds 71. Below that, 322 is the least height.
    EXPECT_EQ(cashierPanelHeight(4), 341);
    EXPECT_EQ(cashierPanelHeight(5), 412);

    struct Case
    {
        int height;
        int journals;
        int shown;
    };
    // A height of 50 still shows one row. With plenty of height the number of journals is the
    // limit: 2 of 2, and none when there are none.
    for (const Case &c : {Case{200, 8, 3}, Case{50, 8, 1}, Case{63, 8, 1}, Case{127, 8, 2}, Case{1000, 2, 2},
                          Case{1000, 0, 0}}) {
        EXPECT_EQ(visibleRecentRows(c.height, c.journals), c.shown) << c.height << " " << c.journals;
    }
}

TEST(CashierLayoutRules, MetricsCountEnabledAccountsAndSumTheRowsExactly)
{
    EXPECT_EQ(cashierMetrics({}, {}).endingBalance, Money());
    EXPECT_EQ(cashierMetrics({}, {}).outflow, Money());
    // A default account counts as enabled, so the two default ones and this one give 2 enabled of
    // 3.
    FundAccount off;
    off.enable = false;
    // Amounts may arrive as numbers or as strings. 2.005 has half a cent that must round up: 1.00
    // + 2.005 gives 301 cents, where binary floating point, holding 2.005 slightly too low, would
    // give 300.
    const QList<FundBalanceRow> rows = fundBalanceRowsFromReply(json(R"({"data":[
        {"periodEndingBalance":0.1,"periodInAmount":"0.2","periodOutAmount":1},
        {"periodEndingBalance":0.2,"periodInAmount":"0.1","periodOutAmount":"2.005"}]})"));
    const CashierMetrics metrics = cashierMetrics({FundAccount(), off, FundAccount()}, rows);
    EXPECT_EQ(metrics.enabledAccounts, 2);
    EXPECT_EQ(metrics.accounts, 3);
    EXPECT_EQ(metrics.endingBalance, Money::fromCents(30));
    EXPECT_EQ(metrics.inflow, Money::fromCents(30));
    EXPECT_EQ(metrics.outflow, Money::fromCents(301));

    // Sums beyond 64 bits of cents stay exact.
    FundBalanceRow huge;
    huge.periodEndingBalance = Money::fromCents(std::numeric_limits<std::int64_t>::max());
    huge.periodInAmount = Money::fromYuan(1);
    const CashierMetrics beyond = cashierMetrics({}, {huge, huge});
    // The cast comes before the doubling, since doubling the largest 64-bit value in 64 bits would
    // overflow in the test itself.
    EXPECT_EQ(beyond.endingBalance, Money::fromCents(__int128(std::numeric_limits<std::int64_t>::max()) * 2));
    EXPECT_EQ(beyond.inflow, Money::fromYuan(2));
}

// A journal entry has one amount and a direction. Any direction other than IN, such as TRANSFER,
// puts the amount under expense and leaves income at zero; the balance stays empty, as an entry
// carries none.
TEST(JournalTableRows, EntriesPutTheAmountUnderIncomeOnlyForIn)
{
    FundJournalEntry entry;
    entry.amount = Money::fromYuan(5);
    for (const char *direction : {"OUT", "TRANSFER"}) {
        entry.direction = QString::fromLatin1(direction);
        const JournalTableRow row = journalTableRow(entry);
        EXPECT_EQ(row.income, Money()) << direction;
        EXPECT_EQ(row.expense, Money::fromYuan(5)) << direction;
        EXPECT_FALSE(row.balance);
    }
    entry.direction = QStringLiteral("IN");
    EXPECT_EQ(journalTableRow(entry).income, Money::fromYuan(5));
}

}  // namespace cashier_rules_test

}  // namespace cashier_rules_test_scope
