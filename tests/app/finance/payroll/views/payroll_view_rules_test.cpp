// What the payroll page shows, worked out from the state: tables of cases over the pure rules,
// and the rules that read the sheet's cells over a loaded management state.
#include "app/finance/payroll/views/payroll_view_rules.h"
#include "../payroll_state_support.h"

#include <gtest/gtest.h>

namespace payroll_view_rules_test {

using namespace kestrin::finance;
using payroll_testing::PayrollStateTest;

// Feeds literal inputs to the payroll view rules and compares whole results, so a changed order,
// flag or text fails a case. The plain tests build records with the two small helpers below and
// touch no state. The fixture tests near the end open the management state first, write text into
// sheet cells by key, and then run rules that read those cells next to the stored record. Amounts
// are compared as exact cents.
Money yuan(qint64 amount) { return Money::fromCents(amount * 100); }

// Sets only the fields that filtering, ordering and month lookup need; the rest keep their
// defaults. Names and departments are decoded as UTF-8 because the tests pass Chinese text, while
// the month is plain ASCII.
PayrollRecord row(qint64 id, const char *name, const char *dept, const char *month = "2026-05")
{
    PayrollRecord record;
    record.employeeId = id;
    record.employeeName = QString::fromUtf8(name);
    record.deptName = QString::fromUtf8(dept);
    record.payrollMonth = QString::fromLatin1(month);
    return record;
}

TEST(PayrollBody, ErrorOnlyAfterLoadingContentKeptWhileReloadingSkeletonFirst)
{
    // The order of the checks matters: a running load hides an earlier error, so a reload keeps
    // old rows on screen, or the skeleton when there are none. Once loading ends, an error wins
    // even over existing rows. No load, no error and no rows still counts as content.
    struct Case
    {
        bool loading, error, items;
        PayrollBodyKind kind;
    };
    for (const Case c : {Case{false, true, true, PayrollBodyKind::error}, Case{false, true, false, PayrollBodyKind::error},
                         Case{true, true, true, PayrollBodyKind::content}, Case{true, true, false, PayrollBodyKind::skeleton},
                         Case{true, false, true, PayrollBodyKind::content}, Case{true, false, false, PayrollBodyKind::skeleton},
                         Case{false, false, false, PayrollBodyKind::content}}) {
        // All rows share one assertion line, so the trace is what tells which combination failed.
        SCOPED_TRACE(testing::Message() << c.loading << c.error << c.items);
        EXPECT_EQ(payrollBodyKind(c.loading, c.error, c.items), c.kind);
    }
}

TEST(PayrollMonthBar, NextMonthOnlyBeforeTheCurrentMonth)
{
    // A fixed date keeps the result independent of the clock. The current month itself is already
    // the limit, and 2025-12 checks that the year counts: month 12 is greater than 5 but still
    // earlier.
    const QDate today(2026, 5, 20);
    EXPECT_FALSE(payrollNextMonthAvailable("2026-05", today));
    EXPECT_TRUE(payrollNextMonthAvailable("2026-04", today));
    EXPECT_TRUE(payrollNextMonthAvailable("2025-12", today));
    EXPECT_FALSE(payrollNextMonthAvailable("2026-06", today));
}

TEST(PayrollHistory, TrendKeepsTheTwelveNewestOldestFirstAndTheTableNewestFirst)
{
    QList<PayrollRecord> history;
    // 5 and 14 share no factor, so the offsets run 0, 5, 10, 1, 6 and so on, hitting each of the
    // 14 months once. Keeping the twelve newest drops 2025-06 and 2025-07, which makes 2025-08 the
    // oldest left.
    for (int i = 0; i < 14; ++i) {
        // Out of order on purpose: 2025-06 .. 2026-07.
        const QDate month = QDate(2025, 6, 1).addMonths((i * 5) % 14);
        // The temporary byte array lives until the end of this statement, long enough for the
        // helper to turn the month into a QString.
        PayrollRecord record = row(1, "陈晓", "销售部", month.toString("yyyy-MM").toLatin1().constData());
        record.grossTotal = yuan(1000 + i);
        history.append(record);
    }
    const QList<PayrollTrendPoint> points = payrollTrendPoints(history);
    ASSERT_EQ(points.size(), 12);
    EXPECT_EQ(points.first().payrollMonth, "2025-08");
    EXPECT_EQ(points.last().payrollMonth, "2026-07");
    const QList<PayrollRecord> rows = payrollHistoryRows(history);
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows.first().payrollMonth, "2026-07");
    EXPECT_EQ(rows.last().payrollMonth, "2025-08");
    // A history shorter than twelve months comes back whole, without padding.
    EXPECT_EQ(payrollTrendPoints(history.mid(0, 3)).size(), 3);
    EXPECT_EQ(currentMonthRecord(history, "2026-01")->payrollMonth, "2026-01");
    EXPECT_FALSE(currentMonthRecord(history, "2024-01"));
}

TEST(PayrollVisibleRows, KeywordTrimmedCaseBlindOrderedByDepartmentThenName)
{
    const QList<PayrollRecord> records{row(1, "Zhang Wei", "Sales"), row(2, "林雨", "财务部"), row(3, "Anna", "Sales"),
                                       row(4, "Bob", "Accounting")};
    // Reducing the rows to ids checks membership and order in one comparison.
    const auto ids = [](const QList<PayrollRecord> &rows) {
        QList<qint64> found;
        for (const PayrollRecord &r : rows)
            found.append(r.employeeId);
        return found;
    };
    // An empty keyword keeps all rows. Accounting sorts before Sales and the Chinese department
    // comes last; within Sales, Anna (3) precedes Zhang Wei (1).
    EXPECT_EQ(ids(visiblePayrollRows(records, "")), (QList<qint64>{4, 3, 1, 2}));
    EXPECT_EQ(ids(visiblePayrollRows(records, "  SALES ")), (QList<qint64>{3, 1}));
    // The keyword may match in the middle of a name, and in the next case only part of a
    // department.
    EXPECT_EQ(ids(visiblePayrollRows(records, "wei")), (QList<qint64>{1}));
    EXPECT_EQ(ids(visiblePayrollRows(records, "财务")), (QList<qint64>{2}));
    EXPECT_TRUE(visiblePayrollRows(records, "nobody").isEmpty());
}

TEST(PayrollEmptyTexts, AddOfferedOnlyOnAnEmptyEditableSheet)
{
    // The first argument picks the wording: no records at all, or none matching the filter. The
    // second only decides the offer to add employees, which a filtered-out list does not get even
    // when editable.
    EXPECT_EQ(sheetEmptyTexts(true, true).title, "当前月份暂无工资记录");
    EXPECT_TRUE(sheetEmptyTexts(true, true).offerAddEmployees);
    EXPECT_FALSE(sheetEmptyTexts(true, false).offerAddEmployees);
    EXPECT_EQ(sheetEmptyTexts(false, true).title, "没有符合条件的员工");
    EXPECT_EQ(sheetEmptyTexts(false, true).text, "请调整员工姓名或部门关键词。");
    EXPECT_FALSE(sheetEmptyTexts(false, true).offerAddEmployees);
}

TEST(PayrollCompositionLines, ConfiguredItemsThenOtherKeysAscendingNamedByAnyItem)
{
    PayrollItem basic{.itemKey = "basic", .name = "基础工资", .itemType = PayrollItemType::gross};
    PayrollItem bonus{.itemKey = "bonus", .name = "奖金", .itemType = PayrollItemType::gross};
    PayrollItem fund{.itemKey = "fund", .name = "公积金", .itemType = PayrollItemType::deduction};
    // Asked for gross lines, basic has no value and still shows as zero, followed by bonus. The
    // leftover keys follow as alpha, fund, zeta; fund is a deduction, yet it takes its name from
    // its item, while alpha and zeta show their keys.
    const PayrollAmountMap values{{"zeta", yuan(3)}, {"bonus", yuan(2)}, {"fund", yuan(5)}, {"alpha", yuan(1)}};
    const QList<PayrollCompositionLine> lines =
        compositionLines({basic, bonus, fund}, PayrollItemType::gross, values);
    EXPECT_EQ(lines, (QList<PayrollCompositionLine>{{"基础工资", Money()}, {"奖金", yuan(2)}, {"alpha", yuan(1)},
                                                    {"公积金", yuan(5)}, {"zeta", yuan(3)}}));
    // The detail dialog lists the map in its order, unknown keys by their key.
    EXPECT_EQ(detailLines({basic, fund}, PayrollAmountMap{{"x-key", yuan(4)}, {"basic", Money()}}),
              (QList<PayrollCompositionLine>{{"x-key", yuan(4)}, {"基础工资", Money()}}));
}

TEST(PayrollSheetToolbar, EachFlowDisablesItsOwnButtonAndAWriteDisablesWhatItsReloadWouldOverwrite)
{
    PayrollSheetToolbarInputs ready{.editable = true, .hasRows = true};
    // The flags are positional, so a reordered member would silently change what these rows mean.
    // The later cases start from this one and differ only where the inputs do.
    PayrollSheetToolbarControls all{true, true, true, true, true, true, false, false};
    EXPECT_EQ(sheetToolbarControls(ready), all);

    PayrollSheetToolbarInputs locked = ready;
    locked.editable = false;
    // A locked sheet with rows keeps just the fourth control, the one that does not depend on
    // editing.
    EXPECT_EQ(sheetToolbarControls(locked), (PayrollSheetToolbarControls{false, false, false, true, false, false, false, false}));

    PayrollSheetToolbarInputs empty{.editable = true, .hasRows = false};
    // Without rows the first three controls stay on, since they can still fill the sheet, and the
    // next three go off.
    EXPECT_EQ(sheetToolbarControls(empty), (PayrollSheetToolbarControls{true, true, true, false, false, false, false, false}));

    PayrollSheetToolbarInputs busy = ready;
    busy.saving = true;
    busy.exporting = true;
    busy.unsaved = true;
    busy.approvalsAvailable = true;
    // A submission saves first: it waits for the running save.
    EXPECT_EQ(sheetToolbarControls(busy), (PayrollSheetToolbarControls{false, false, false, false, false, false, true, true}));
    // A save or submission would reload the sheet over a copy that has not landed.
    PayrollSheetToolbarInputs copying = ready;
    copying.copying = true;
    EXPECT_EQ(sheetToolbarControls(copying), (PayrollSheetToolbarControls{false, true, true, true, false, false, false, false}));
    // A submission in flight or with an unknown outcome is not sent again.
    PayrollSheetToolbarInputs held = ready;
    held.submissionHeld = true;
    EXPECT_EQ(sheetToolbarControls(held), (PayrollSheetToolbarControls{true, true, true, true, true, false, false, false}));
    PayrollSheetToolbarInputs submitting = ready;
    // Unlike a held submission, which turns off only the sixth control, a running one also turns
    // off the first three.
    submitting.submitting = true;
    EXPECT_EQ(sheetToolbarControls(submitting), (PayrollSheetToolbarControls{false, false, false, true, true, false, false, false}));

    PayrollSheetToolbarInputs flows = ready;
    flows.adding = true;
    flows.configuring = true;
    EXPECT_EQ(sheetToolbarControls(flows), (PayrollSheetToolbarControls{true, false, false, true, true, true, false, false}));

    // editable, rows, tax data read, loading, a save or submission running, unsaved.
    EXPECT_EQ(taxToolbarControls(false, true, true, false, false, false), (PayrollTaxToolbarControls{true, false, false, false, false}));
    // The last flag follows the unsaved input in all four cases. A running save or submission
    // turns off the other four.
    EXPECT_EQ(taxToolbarControls(true, true, true, false, true, true), (PayrollTaxToolbarControls{false, false, false, false, true}));
    // Loading turns off only the first control; the three editing ones stay on because the tax
    // data has been read.
    EXPECT_EQ(taxToolbarControls(true, true, true, true, false, true), (PayrollTaxToolbarControls{false, true, true, true, true}));
    // The month's stored tax data unread (failed or still loading): nothing may write over it.
    EXPECT_EQ(taxToolbarControls(true, true, false, false, false, true), (PayrollTaxToolbarControls{true, false, false, false, true}));
}

TEST(PayrollSheetStatus, ChipColoursByUpperCasedCodeAndTheStatusLineFallsThrough)
{
    // Mixed-case codes must give the same colours as upper-case ones.
    EXPECT_EQ(payrollStatusColours("approved").text, QColor(0x2E, 0x7D, 0x32));
    EXPECT_EQ(payrollStatusColours("APPROVING").background, QColor(0xE8, 0xF0, 0xFE));
    EXPECT_EQ(payrollStatusColours("Rejected").text, QColor(0xB4, 0x23, 0x18));
    EXPECT_EQ(payrollStatusColours("WITHDRAWN").text, QColor(71, 84, 103));
    EXPECT_EQ(payrollStatusColours("DRAFT").background, QColor(0xF4, 0xF4, 0xF5));

    PayrollSheetSummary summary;
    summary.approvalStatusLabel = "审批中";
    // A name of spaces counts as missing, so the line moves on from the handler to the node, and
    // from a blank node to the status label.
    summary.currentAssigneeName = "  ";
    summary.currentNodeName = "财务审核";
    EXPECT_EQ(payrollStatusLineText(summary), "当前节点：财务审核");
    summary.currentNodeName = " ";
    EXPECT_EQ(payrollStatusLineText(summary), "工资表状态：审批中");
    summary.currentAssigneeName = "王经理";
    EXPECT_EQ(payrollStatusLineText(summary), "当前处理人：王经理");
    // Without an action time the text is empty, not a bare prefix.
    EXPECT_EQ(payrollLatestActionText(summary), "");
    summary.latestActionTime = "2026-05-20 10:00";
    EXPECT_EQ(payrollLatestActionText(summary), "最近处理：2026-05-20 10:00");
}

TEST(PayrollTableWidth, ItemlessGroupsKeepTheirTotalColumn)
{
    // The fixed columns add up to 874. Each item adds 112, so 3 and 5 items give 874 + 896 = 1770.
    EXPECT_EQ(payrollTableContentWidth(0, 0), 116 + 116 + 224 + 116 + 190 + 112);
    EXPECT_EQ(payrollTableContentWidth(3, 5), 3 * 112 + 116 + 5 * 112 + 116 + 224 + 116 + 190 + 112);
}

TEST(PayrollCellText, WholeWithoutDecimalsElseTwoAndTheCaretAtTheEnd)
{
    PayrollCell cell{"abc", 1};
    setCellText(cell, Money());
    EXPECT_EQ(cell.text, "0");
    // The caret follows the new text length: 1 for "0", 4 for "0.10".
    EXPECT_EQ(cell.caret, 1);
    setCellText(cell, Money::fromCents(10));
    EXPECT_EQ(cell.text, "0.10");
    EXPECT_EQ(cell.caret, 4);
    setCellText(cell, Money::fromCents(123456700));
    EXPECT_EQ(cell.text, "1234567");
    // The grouped text reads as a negative amount, so the cell is zeroed and true is returned.
    // Text that is not negative stays exactly as typed, spaces and comma included.
    PayrollCell negative{"-1,000", 0};
    EXPECT_TRUE(zeroNegativeCell(negative));
    EXPECT_EQ(negative.text, "0");
    PayrollCell typed{" 12,5 ", 0};
    EXPECT_FALSE(zeroNegativeCell(typed));
    EXPECT_EQ(typed.text, " 12,5 ");
}

// May 2026 of the demonstration data: 陈晓 (employee 1) earns 9000 + 1800 and has 500 + 120 + 30 +
// 420 + the computed tax deducted.
class PayrollSheetRules : public PayrollStateTest
{
protected:
    // The state must be open before any test asks for the first record or a cell.
    void SetUp() override { openManagement(); }
    // Returns a copy of the stored record, which serves as the baseline against typed text.
    PayrollRecord chen() const { return state->records().first(); }
    // Keys start with the employee id, then the group and, for items, the item key, as in
    // "1:gross:bonus".
    void type(const char *key, const char *text) { state->sheetCellFor(QString::fromUtf8(key)).setText(QString::fromUtf8(text)); }
};

TEST_F(PayrollSheetRules, CashIsClampedBetweenZeroAndTheNetPay)
{
    // Works out the net pay from the cells as they stand. It dereferences both results, so it may
    // run only while the gross and deduction cells can be read.
    const auto net = [&] {
        return state->readEditedAmounts(chen(), PayrollItemType::gross)->sum()
               - state->readEditedAmounts(chen(), PayrollItemType::deduction)->sum();
    };
    struct Case
    {
        const char *typed;
        bool changed;
        const char *expected;  // empty: the net pay
    };
    // Too much becomes the net pay and a negative becomes 0. An amount in range keeps its typed
    // form, comma included, and unreadable text is left for the user to correct.
    for (const Case c : {Case{"99999999", true, ""}, Case{"-5", true, "0"}, Case{"1,000", false, "1,000"},
                         Case{"100.004", false, "100.004"}, Case{"abc", false, "abc"}}) {
        SCOPED_TRACE(c.typed);
        type("1:cash", c.typed);
        EXPECT_EQ(clampCashPayment(*state, chen()), c.changed);
        const QString expected = *c.expected ? QString::fromUtf8(c.expected) : formatCellAmount(net());
        EXPECT_EQ(cell("1:cash"), expected);
    }
    // A gross cell that does not read stops the clamp.
    type("1:gross:bonus", "x");
    type("1:cash", "99999999");
    EXPECT_FALSE(clampCashPayment(*state, chen()));
    // Deductions above the gross pay: the cash goes to 0.
    type("1:gross:bonus", "0");
    // Gross is now 100 against at least 1070 of deductions before tax, so the net pay is negative
    // and the upper limit becomes 0.
    type("1:gross:basic-salary", "100");
    EXPECT_TRUE(clampCashPayment(*state, chen()));
    EXPECT_EQ(cell("1:cash"), "0");
}

TEST_F(PayrollSheetRules, DetailTakesTypedCellsAndFallsBackPerType)
{
    // Typed values win over stored ones while they can be read: "1,000" gives 1000 yuan and "12.5"
    // gives 1250 cents.
    type("1:gross:bonus", "1,000");
    type("1:cash", "12.5");
    PayrollDetailInputs inputs = payrollDetailInputs(*state, chen());
    EXPECT_EQ(inputs.grossValues.valueOr0("bonus"), yuan(1000));
    EXPECT_EQ(inputs.cash, Money::fromCents(1250));

    type("1:gross:bonus", "x");
    // A negative deduction is refused just like unreadable text. One bad cell sends its whole
    // group back to the stored values, which is why the full maps are compared below.
    type("1:deduction:housing-fund", "-1");
    type("1:cash", "?");
    inputs = payrollDetailInputs(*state, chen());
    EXPECT_EQ(inputs.grossValues, chen().grossValues);
    EXPECT_EQ(inputs.deductionValues, chen().deductionValues);
    EXPECT_EQ(inputs.cash, chen().cashPayment);
}

}  // namespace payroll_view_rules_test
