// The budget execution rules: conclusion pills, reminders and headline, plan choice, the detail
// table's figures, drill-down eligibility and the copied summary text.
#include "app/finance/reports/budget_rules.h"
#include "app/finance/reports/report_style.h"

#include <gtest/gtest.h>


namespace budget_rules_test {

using namespace kestrin::finance::reports;

// Accepts bare scalars as well as objects and arrays, which the item type test relies on when it
// parses 2, "3" and null.
Json parsed(const char *text) { return Json::parse(text); }

// Sets only the summary and the detail rows. Plans, plan id, period and the abnormal filter keep
// their defaults, so a test that needs them assigns them afterwards.
BudgetFigures withSummary(const char *summary, const char *rows = "[]")
{
    BudgetFigures figures;
    figures.summary = parsed(summary);
    figures.detailRows = parsed(rows);
    return figures;
}

TEST(BudgetConclusion, PillColoursFollowTheNumberNotItsText)
{
    struct Case
    {
        double rate;
        QColor income, expense, surplus;
    };
    using namespace style;
    // The rates sit on both sides of each band edge. Zero and below is neutral for all three
    // pills. Income turns amber at 85 and green at 100; surplus turns amber at 68 and is green by
    // 84.96. Expense runs the other way: green up to and including 100, amber up to and including
    // 105, red beyond.
    const Case cases[] = {
        {0, kNeutral, kNeutral, kNeutral},   {-5, kNeutral, kNeutral, kNeutral},
        {84.96, kRed, kGreen, kGreen},       {85, kAmber, kGreen, kGreen},
        {67.99, kRed, kGreen, kRed},         {68, kRed, kGreen, kAmber},
        {100, kGreen, kGreen, kGreen},       {100.1, kGreen, kAmber, kGreen},
        {105, kGreen, kAmber, kGreen},       {105.01, kGreen, kRed, kGreen},
    };
    for (const Case &c : cases) {
        // Adds the rate to any failure message, since the expectations below would otherwise not
        // show which table entry failed.
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(incomePillColor(c.rate), c.income);
        EXPECT_EQ(expensePillColor(c.rate), c.expense);
        EXPECT_EQ(surplusPillColor(c.rate), c.surplus);
    }
    // The text rounds to 85.0%, yet the table above expects red for 84.96 and amber for 85.
    // Choosing the colour from the rounded figure would break that.
    EXPECT_EQ(budgetRateText(84.96), QStringLiteral("85.0%"));
    // Exactly 100 is the good side for both income and expense: income has met its target and
    // expense is not yet over budget.
    EXPECT_EQ(incomeStatus(100).text, QStringLiteral("达标"));
    EXPECT_EQ(expenseStatus(100).text, QStringLiteral("未超预算"));
    EXPECT_EQ(expenseStatus(100.1).text, QStringLiteral("超预算"));
    EXPECT_EQ(surplusStatus(79.9).text, QStringLiteral("未达目标"));
}

TEST(BudgetConclusion, RemindersHeadlineAndSummaryLine)
{
    struct Case
    {
        const char *summary;
        const char *rows;
        // Compared as a whole list, so order counts: income first, then expense, then negative
        // surplus.
        QStringList reminders;
        const char *headline;
    };
    // Reminder and headline use different limits. Income 79.96 triggers a reminder although it
    // prints as 80.0%, while 84.96 does not. Income 90 beside expense 120 gives no income
    // reminder, yet the headline still calls income short of target. With expense at 100.1 and no
    // income rate, the headline mentions expense alone, so a missing rate is not treated as a
    // shortfall. A negative actual surplus outranks both in the headline.
    const Case cases[] = {
        {R"({"incomeRate":84.96})", "[]", {}, "本月预算执行整体稳定"},
        {R"({"incomeRate":79.96})", "[]", {"本月收入完成率仅 80.0%，未达预算目标。"}, "收入执行偏慢，需关注结余压力"},
        {R"({"expenseRate":100})", "[]", {}, "本月预算执行整体稳定"},
        {R"({"expenseRate":100.1})", "[]", {"本月支出超预算，支出完成率 100.1%。"}, "支出执行偏快，需要控制超预算项目"},
        {R"({"expenseRate":100.1,"incomeRate":100})", "[]", {"本月支出超预算，支出完成率 100.1%。"}, "支出执行偏快，需要控制超预算项目"},
        {R"({"expenseRate":120,"incomeRate":90})", "[]", {"本月支出超预算，支出完成率 120.0%。"}, "收入未达标，支出执行同时偏快"},
        {R"({"surplusActual":-1,"incomeRate":50,"expenseRate":130})", "[]",
         {"本月收入完成率仅 50.0%，未达预算目标。", "本月支出超预算，支出完成率 130.0%。", "本月实际结余为负，收支出现倒挂。"},
         "本月结余转负，先控支出再追收入"},
        // Flagged rows speak only when no rate reminder applies, at most two, 关注 never.
        {R"({})", R"([{"itemName":"差旅","status":"超支"},{"status":"关注"},{"itemName":"培训","status":"偏低"},{"status":"超额"}])",
         {"差旅状态为超支，请核查执行进度。", "培训状态为偏低，请核查执行进度。"}, "本月预算执行整体稳定"},
        {R"({"incomeRate":10})", R"([{"itemName":"差旅","status":"超支"}])", {"本月收入完成率仅 10.0%，未达预算目标。"},
         "收入执行偏慢，需关注结余压力"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.summary) + c.rows);
        const BudgetFigures figures = withSummary(c.summary, c.rows);
        EXPECT_EQ(budgetReminders(figures), c.reminders);
        EXPECT_EQ(budgetHeadline(figures), QString::fromUtf8(c.headline));
    }

    // Missing rates print as 0.0%, and with no abnormal rows and no matching plan the two trailing
    // clauses are left out.
    BudgetFigures figures = withSummary("{}");
    EXPECT_EQ(budgetSummaryLine(figures), QStringLiteral("收入完成率 0.0%，支出完成率 0.0%，结余完成率 0.0%"));
    // A rate may arrive as a numeric string. 关注 counts as abnormal here, although it never
    // produces a reminder.
    figures = withSummary(R"({"incomeRate":"87.456"})", R"([{"status":"超支"},{"status":"关注"},{"status":"偏高"}])");
    // The version name is only a blank, so the label falls through to the plan name.
    figures.plans = parsed(R"([{"id":5,"versionName":" ","planName":"年度预算"}])");
    figures.planId = 5;
    EXPECT_EQ(budgetSummaryLine(figures),
              QStringLiteral("收入完成率 87.5%，支出完成率 0.0%，结余完成率 0.0%，当前有 2 个异常项目，口径 年度预算"));
}

TEST(BudgetPlans, ChoiceAndLabels)
{
    // Ids appear as string and number, and the latest flag as the string "true", so the lookups
    // must tolerate mixed types.
    const Json plans = parsed(R"([{"id":"3","planName":"A"},{"id":4,"versionName":"V2","isLatest":"true"},{"id":5}])");
    EXPECT_EQ(chooseBudgetPlanId(plans, 5), 5);
    // An id that is not in the list is treated like no id: the plan flagged latest wins, even
    // though it is not first.
    EXPECT_EQ(chooseBudgetPlanId(plans, 9), 4);
    EXPECT_EQ(chooseBudgetPlanId(plans, std::nullopt), 4);
    EXPECT_EQ(chooseBudgetPlanId(parsed(R"([{"id":"x"},{"id":2}])"), 7), 0);  // an id read as 0 is still chosen
    EXPECT_EQ(chooseBudgetPlanId(parsed("[]"), 4), std::nullopt);

    const auto overview = chooseOverviewPlan(plans);
    // An assertion rather than an expectation, because the lines below dereference the result.
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->id, 4);
    EXPECT_EQ(overview->versionLabel, QStringLiteral("V2"));
    // The label is the version name, then the trimmed plan name, then a fixed text.
    EXPECT_EQ(chooseOverviewPlan(parsed(R"([{"id":1,"planName":" P ","versionName":""}])"))->versionLabel, QStringLiteral("P"));
    EXPECT_EQ(chooseOverviewPlan(parsed(R"([{"id":1}])"))->versionLabel, QStringLiteral("最新版本"));
    EXPECT_FALSE(chooseOverviewPlan(parsed("[]")));

    EXPECT_EQ(planLabel(plans, 3), QStringLiteral("A"));
    // Plan 5 exists but has no name to show, so it gets the same dash as no plan at all.
    EXPECT_EQ(planLabel(plans, 5), QStringLiteral("-"));
    EXPECT_EQ(planLabel(plans, std::nullopt), QStringLiteral("-"));
}

TEST(BudgetRows, TypesDrillDownAndAttentionCounts)
{
    for (const auto &[type, label] : std::vector<std::pair<const char *, const char *>>{
             {"2", "明细项"}, {"1", "汇总项"}, {"\"3\"", "说明项"}, {"0", "-"}, {"4", "-"}, {"null", "-"}})
        EXPECT_EQ(budgetItemTypeLabel(parsed(type)), QString::fromUtf8(label)) << type;

    // Category 10 is a parent only because the second row names it, so eligibility needs the whole
    // row list and not just the row being tested.
    const Json rows = parsed(R"([{"categoryId":10},{"categoryId":11,"parentId":10},{"categoryId":12,"itemType":3},
                                 {"categoryId":0},{"categoryId":"13","parentId":null}])");
    EXPECT_FALSE(canOpenCategoryDetail(rows[0], rows));  // a parent
    EXPECT_TRUE(canOpenCategoryDetail(rows[1], rows));
    EXPECT_FALSE(canOpenCategoryDetail(rows[2], rows));  // a note item
    // A category id of 0 does not identify a category, so there is nothing to open.
    EXPECT_FALSE(canOpenCategoryDetail(rows[3], rows));
    EXPECT_TRUE(canOpenCategoryDetail(rows[4], rows));

    const Json statuses = parsed(R"([{"status":"超支"},{"status":"偏高"},{"status":"关注"},{"status":"正常"}])");
    // The overview counts 偏高 as well, so its total is one higher than the abnormal row count below
    // for the same rows.
    EXPECT_EQ(overviewAttentionCount(statuses), 3);
    BudgetFigures figures;
    figures.detailRows = statuses;
    EXPECT_EQ(figures.abnormalRowCount(), 2);  // 偏高 is not 偏低
    figures.onlyAbnormal = true;
    // The filter and the count must agree: both pick the same two rows.
    EXPECT_EQ(figures.visibleDetailRows().size(), 2u);
}

TEST(BudgetRows, FiguresWithVarianceAndRateFallbacks)
{
    struct Case
    {
        const char *row;
        const char *scope;
        const char *variance;
        const char *rate;
    };
    // Without supplied values, variance is actual minus budget and rate is actual over budget: 80
    // - 100 = -20.00 and 80.0%. A zero budget gives 100.0% if anything was spent, otherwise 0.0%.
    // Supplied values win: variance text is shown verbatim, and 0.95 is already a percentage,
    // printed as 1.0% and not 95.0%. A null variance is computed as if absent. An unknown scope
    // reads the ytd fields.
    const Case cases[] = {
        {R"({"monthBudget":100,"monthActual":80})", "month", "-20.00", "80.0%"},
        {R"({"monthBudget":0,"monthActual":5})", "month", "+5.00", "100.0%"},
        {R"({"monthBudget":0,"monthActual":0})", "month", "0.00", "0.0%"},
        {R"({"monthBudget":100,"monthActual":80,"monthVariance":"超支","monthRate":0.95})", "month", "超支", "1.0%"},
        {R"({"monthBudget":0.3,"monthActual":0.1,"monthVariance":null})", "month", "-0.20", "33.3%"},
        {R"({"monthBudget":1,"ytdBudget":200,"ytdActual":250})", "ytd", "+50.00", "125.0%"},
        {R"({"ytdBudget":200,"ytdActual":250})", "other", "+50.00", "125.0%"},
        // Differences beyond 64 bits of cents stay exact.
        {R"({"monthBudget":1,"monthActual":1,"ytdBudget":-5e16,"ytdActual":5e16})", "ytd", "+100,000,000,000,000,000.00", "-100.0%"},
        {R"({"ytdBudget":"92233720368547758.07","ytdActual":"-92233720368547758.07"})", "ytd", "-184,467,440,737,095,516.14", "-100.0%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        const BudgetRowFigures figures = budgetRowFigures(parsed(c.row), c.scope);
        EXPECT_EQ(figures.variance, QString::fromUtf8(c.variance));
        EXPECT_EQ(figures.rate, QString::fromUtf8(c.rate));
    }
}

TEST(BudgetTexts, AdjustmentsAndCategoryDetail)
{
    // Amounts may be strings with thousands separators, and the reason is trimmed before it is
    // appended.
    EXPECT_EQ(adjustmentBody(parsed(R"({"month":"3","beforeAmount":"1,000","afterAmount":800,"reason":" 压缩 "})")),
              QStringLiteral("调整月 3 月  ·  调整前 1,000.00  ·  调整后 800.00  ·  差额 -200.00  ·  压缩"));
    // With no reason given, the difference is the last part of the text, which is why these checks
    // can match on the ending.
    EXPECT_TRUE(adjustmentBody(parsed(R"({"beforeAmount":800,"afterAmount":1000})")).endsWith(QStringLiteral("差额 +200.00")));
    // Equal amounts give a plain 0.00 with no sign, even when one is a number and the other a
    // string.
    EXPECT_TRUE(adjustmentBody(parsed(R"({"beforeAmount":0.1,"afterAmount":"0.1"})")).endsWith(QStringLiteral("差额 0.00")));
    // The difference is of the amounts as shown: 2.675 shows as 2.68, so the difference is -2.68.
    EXPECT_TRUE(adjustmentBody(parsed(R"({"beforeAmount":2.675,"afterAmount":0})")).endsWith(QStringLiteral("调整前 2.68  ·  调整后 0.00  ·  差额 -2.68")));
    // Each amount fits in 64 bits as cents (5e18), but their difference, 1e19, does not.
    EXPECT_TRUE(adjustmentBody(parsed(R"({"beforeAmount":-5e16,"afterAmount":5e16})")).endsWith(QStringLiteral("差额 +100,000,000,000,000,000.00")));

    const QList<CaptionedValue> bare = categoryDetailTiles(parsed(R"({"monthBudget":null})"));
    // Stops the test here on a wrong size, since the tiles are then read by index.
    ASSERT_EQ(bare.size(), 8);
    EXPECT_EQ(bare[0].value, QStringLiteral("0年0月"));
    EXPECT_EQ(bare[1].value, QStringLiteral("—"));
    // A missing monthly actual has its own wording, unlike the missing budget in the tile before
    // it, which is a dash.
    EXPECT_EQ(bare[2].value, QStringLiteral("暂无实时数据"));
    EXPECT_EQ(bare[3].value, QStringLiteral("- 万元"));
    EXPECT_EQ(bare[6].value, QStringLiteral("- 元"));
    EXPECT_EQ(bare[7].value, QStringLiteral("—"));
    const QList<CaptionedValue> full = categoryDetailTiles(parsed(R"({"year":2026,"month":3,"monthBudget":12.5,
        "monthActual":"10","mappedAccountCount":2,"detailCount":"4","detailTotalAmount":1234,"queryTime":"2026-03-01T08:00:00"})"));
    EXPECT_EQ(full[0].value, QStringLiteral("2026年3月"));
    EXPECT_EQ(full[1].value, QStringLiteral("12.50 万元"));
    EXPECT_EQ(full[2].value, QStringLiteral("10.00 万元"));
    EXPECT_EQ(full[4].value, QStringLiteral("2"));
    EXPECT_EQ(full[5].value, QStringLiteral("4"));
    EXPECT_EQ(full[6].value, QStringLiteral("1,234.00 元"));
    EXPECT_EQ(full[7].value, QStringLiteral("2026-03-01 08:00:00"));

    // Missing fields keep their place as dashes, so the parts stay in fixed positions.
    EXPECT_EQ(categoryLedgerBody(parsed(R"({"summary":"报销","debitAmount":12.5})")),
              QStringLiteral("—  ·  —  ·  —  ·  —  ·  借 12.50  ·  贷 -"));
    EXPECT_EQ(categorySyncSubtitle(parsed("{}")), QStringLiteral("实时取数时间：暂无记录"));
    // Only the T separator is replaced; a time without seconds is not padded.
    EXPECT_EQ(categorySyncSubtitle(parsed(R"({"lastSyncTime":"2026-03-01T08:00"})")), QStringLiteral("实时取数时间：2026-03-01 08:00"));
}

TEST(BudgetSummaryText, IsByteExactAndStopsAtTwentyRows)
{
    BudgetFigures figures;
    figures.year = 2026;
    figures.month = 3;
    // The surplus rate is negative to show that the text prints it as it is, without clamping to
    // zero.
    figures.summary = parsed(R"({"incomeRate":87.456,"expenseRate":100,"surplusRate":-2})");
    figures.detailRows = parsed(R"([{"itemName":"差旅费","monthBudget":12000,"monthActual":"13,500","ytdActual":40200}])");
    EXPECT_EQ(buildBudgetSummaryText(figures),
              QStringLiteral("预算执行摘要\n期间：2026年3月\n方案：-\n收入完成率：87.5%\n支出完成率：100.0%\n结余完成率：-2.0%\n明细：\n"
                             "差旅费 | 本月预算 12,000.00 | 本月实际 13,500.00 | 累计实际 40,200.00 | 状态 -\n"));

    Json rows = Json::array();
    // Odd indexes are 超支, which makes 12 abnormal rows out of 25 for the filter check at the end.
    for (int i = 0; i < 25; ++i)
        rows.push_back(Json{{"itemName", "项" + std::to_string(i)}, {"status", i % 2 ? "超支" : "正常"}});
    figures.detailRows = rows;
    const QStringList lines = buildBudgetSummaryText(figures).split('\n');
    // Seven heading lines, twenty rows, one line for the remainder, and the empty piece that split
    // yields after the final newline.
    ASSERT_EQ(lines.size(), 7 + 20 + 1 + 1);  // the text ends with "\n"
    // Index 26 is the seven heading lines plus row 19, the last one listed.
    EXPECT_EQ(lines[26], QStringLiteral("项19 | 本月预算 - | 本月实际 - | 累计实际 - | 状态 超支"));
    EXPECT_EQ(lines[27], QStringLiteral("其余 5 条请继续在客户端查看。"));
    EXPECT_TRUE(lines[28].isEmpty());

    // Exactly twenty rows is the edge: all are listed and no remainder line follows.
    figures.detailRows = Json(std::vector<Json>(rows.begin(), rows.begin() + 20));
    EXPECT_FALSE(buildBudgetSummaryText(figures).contains(QStringLiteral("其余")));

    // The summary follows the abnormal filter: 12 abnormal rows of the 25.
    figures.detailRows = rows;
    figures.onlyAbnormal = true;
    // Id 0 is a valid plan id here, so "no plan" must be told by an empty optional and not by
    // zero.
    figures.plans = parsed(R"([{"id":0,"planName":"零号"}])");
    figures.planId = 0;
    const QString filtered = buildBudgetSummaryText(figures);
    EXPECT_TRUE(filtered.contains(QStringLiteral("方案：零号\n")));
    // Seven heading lines and twelve rows, each ending in a newline. Twelve is under the limit, so
    // a remainder counted from the unfiltered 25 would add a line and fail this.
    EXPECT_EQ(filtered.count('\n'), 7 + 12);
}

}  // namespace budget_rules_test
