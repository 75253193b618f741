// The finance reports in the running frame: 财务 → 分析 shows the overview workbench, whose tiles
// open the report pages on the finance navigator. A reload that fails keeps the figures on screen
// under the error banner, and of two loads the older one's late answer never replaces the newer
// one's figures.
#include "frame_test_support.h"

#include "app/finance/reports/budget_execution_state.h"
#include "app/finance/reports/finance_overview_state.h"
#include "app/finance/reports/financial_analysis_state.h"
#include "app/finance/reports/financial_statements_state.h"
#include "app/finance/reports/views/finance_analysis_workbench.h"
#include "app/finance/reports/views/report_pages.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/format/clock.h"
#include "fakes/fake_finance_reports_backend.h"
#include "support/eventually.h"
#include "support/screenshots.h"

#include <algorithm>
#include <QAbstractButton>
#include <QComboBox>

namespace kestrin::frame::finance_reports_section_test {

using namespace shell_testing;
using finance::reports::ReportStateBase;
using Fake = fakes::FakeFinanceReportsBackend;

// Every visible label text under a widget, sorted (rebuilt rows come last among the children), in
// one string.
QString visibleTexts(const QWidget *root)
{
    QStringList texts;
    // Visibility is asked relative to the window, so a label inside a hidden container is left
    // out, while the answer does not depend on the window itself being on screen.
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root->window()))
            texts.append(label->text());
    texts.sort();
    // The separator keeps neighbouring labels apart. Callers search the string with contains, so a
    // figure may be just a part of a label's text.
    return texts.join(QLatin1Char('|'));
}

// Returns one entry for each visible banner. Comparing the result with a list of one text
// therefore checks both the wording and that no second banner is shown.
QStringList bannerTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *banner : root->findChildren<QLabel *>(QStringLiteral("desktop-finance-error-banner")))
        if (banner->isVisibleTo(root->window()))
            texts.append(banner->text());
    return texts;
}

// The lookup covers descendants only, so the argument has to be the navigator page that wraps the
// report, not the report widget itself. A page holding none of the three reports gives null.
ReportStateBase *reportState(const QWidget *page)
{
    if (const auto *analysis = page->findChild<finance::reports::FinancialAnalysisPage *>())
        return analysis->state();
    if (const auto *statements = page->findChild<finance::reports::FinancialStatementsPage *>())
        return statements->state();
    if (const auto *budget = page->findChild<finance::reports::BudgetExecutionPage *>())
        return budget->state();
    return nullptr;
}

Json analysisSnapshot(const char *periodLabel)
{
    // Everything but the period label is fixed, so a test can tell two replies apart by that label
    // alone. The amount 1234567.8 is expected on screen as 1,234,567.80.
    Json snapshot = Json::parse(R"({"executive":{"headline":"利润回升，现金稳健"},"alerts":[{"title":"应收偏高"}],
        "bossKpis":[{"label":"净利润","value":1234567.8,"kind":"amount"}]})");
    snapshot["periodLabel"] = periodLabel;
    return snapshot;
}

Json statementsDashboard(const char *periodLabel)
{
    // The values deliberately mix numbers with ready-formatted strings. The text 1,234,567.8 must
    // still appear with two decimals, as 1,234,567.80, which the failed reload test looks for on
    // the statements page.
    Json dashboard = Json::parse(R"({"summaryCards":[{"key":"asset","label":"资产总额","value":"1,234,567.8"},
        {"key":"liability","label":"负债总额","value":800000},{"key":"cash","label":"货币资金","value":300000},
        {"key":"profit","label":"累计净利润","value":"12万"}],"detailTabs":[{"key":"asset","label":"资产"}]})");
    dashboard["periodLabel"] = periodLabel;
    return dashboard;
}

// The frame signed in over the report fake in March 2026, showing the finance centre's tab 分析.
struct ReportsSection
{
    // The members depend on their order: the fake is built on the backend of app, so app has to be
    // constructed before it and destroyed after it.
    RunningApp app;
    Fake reports{app.backend};
    // Puts the current date in March 2026 for as long as the fixture lives, so the defaults
    // derived from today fit the plans and labels supplied below.
    ui::ClockOverride clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};
    finance::FinanceCentre *centre = nullptr;

    ReportsSection()
    {
        // This refers to the fake's own data, so the replies are in place before sign-in, and a
        // test that changes the data later changes the replies that follow.
        fakes::FinanceReportsDataSet &data = reports.data();
        data.snapshot = analysisSnapshot("2026年2月");
        data.dashboard = statementsDashboard("2026年2月 · 较上期");
        data.detailRows["asset"] = Json::parse(R"([{"subjectCode":"1002","subjectName":"银行存款","closingBalance":300}])");
        // The isLatest flag of V2 is the string "true", whereas the 2025 plan carries a boolean.
        // The tests expect V2 on screen, so the string has to count as true.
        data.plans["2026"] = Json::parse(R"([{"id":3,"versionName":"V1"},{"id":4,"versionName":"V2","isLatest":"true"}])");
        data.plans["2025"] = Json::parse(R"([{"id":8,"versionName":"2025定稿","isLatest":true}])");
        // Rates are shown with one decimal: 84.96 is expected as 85.0%.
        data.summary = Json::parse(R"({"incomeRate":84.96,"expenseRate":100.1})");
        // The one row is over budget, which is what the budget page reports as 1 项异常.
        data.detail = Json::parse(R"([{"itemName":"差旅费","itemType":2,"categoryId":11,"status":"超支","monthBudget":12000}])");
    }

    finance::reports::FinanceAnalysisWorkbench *openAnalysisTab()
    {
        app.startSignedIn(enterpriseBootstrap(), QSize(1280, 800));
        if (!app.waitForShell())
            return nullptr;
        // The member stays null when the shell or the tab fails to open, and openReportPage takes
        // a null centre to mean that the tab has yet to be opened.
        centre = openFinanceTab(app, 3);
        if (!centre)
            return nullptr;
        return centre->findChild<finance::reports::FinanceAnalysisWorkbench *>();
    }

    // Opens the tab when it is not yet shown, taps the workbench tile and waits for the report
    // page's first load to end and the header filter named filterTitle to show.
    QWidget *openReportPage(const QString &tileKey, const QString &filterTitle)
    {
        if (!centre && !openAnalysisTab())
            return nullptr;
        QWidget *tile = centre->findChild<QWidget *>(tileKey);
        if (!tile)
            return nullptr;
        QTest::mouseClick(tile, Qt::LeftButton);
        // The page is read straight after the click, so the tile has to push it while the click is
        // handled.
        QWidget *page = centre->navigator()->topPage();
        ReportStateBase *state = page ? reportState(page) : nullptr;
        const QString filterKey = QStringLiteral("desktop-report-filter-") + filterTitle;
        // The lambda uses page without a check. It is called only after state has been found
        // non-null below, and a non-null state implies a page.
        const auto filterShown = [&] {
            const auto *box = page->findChild<QComboBox *>(filterKey);
            return box && box->isVisibleTo(page->window());
        };
        // Both conditions are needed: a finished load does not prove that the header is already
        // drawn. A timeout gives null, which callers assert on.
        if (!state || !testing::waitFor([&] { return !state->isLoading() && filterShown(); }, 5000))
            return nullptr;
        return page;
    }

    // Picks a value in the page's header filter, as a user does.
    static void choose(QWidget *page, const QString &filterTitle, const QString &value)
    {
        auto *box = page->findChild<QComboBox *>(QStringLiteral("desktop-report-filter-") + filterTitle);
        // A fatal assertion leaves only this function. The calling test goes on and fails at its
        // next wait.
        ASSERT_NE(box, nullptr) << filterTitle.toStdString();
        // Entries are matched by their stored data, such as YEAR, not by the text shown; findData
        // gives -1 when there is no such entry.
        const int index = box->findData(value);
        ASSERT_GE(index, 0) << value.toStdString();
        box->setCurrentIndex(index);
        // Setting the index from code does not make Qt emit activated, which is reserved for a
        // choice made by the user, so the signal is sent by hand to complete the imitation.
        Q_EMIT box->activated(index);
    }
};

TEST(FinanceReportsSectionTest, AFailedReloadKeepsTheWorkbenchFiguresUnderTheBanner)
{
    ReportsSection f;
    finance::reports::FinanceAnalysisWorkbench *workbench = f.openAnalysisTab();
    ASSERT_NE(workbench, nullptr);
    // The budget summary is awaited as well, because a state that has not begun to load is not
    // loading either.
    EVENTUALLY_TRUE(!workbench->state()->isLoading() && !workbench->state()->budgetSummary().empty(), 5000);
    const QWidget *grid = workbench->findChild<QWidget *>(QStringLiteral("desktop-analysis-overview-grid"));
    ASSERT_NE(grid, nullptr);
    // The figures come from several replies: the headline and the amount from the snapshot, the
    // period from the dashboard, 85.0% from the income rate 84.96 and V2 from the latest plan.
    // Together they show that each part was drawn.
    const std::initializer_list<const char *> figures = {"利润回升，现金稳健", "1,234,567.80", "2026年2月 · 较上期", "85.0%", "本月 · V2"};
    // Metric rows added to the shown cards appear from the event loop.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        const QString texts = visibleTexts(grid);
        return std::all_of(figures.begin(), figures.end(), [&](const char *figure) { return texts.contains(QString::fromUtf8(figure)); });
    }));
    // Only the grid's texts are kept for the comparison, so a banner appearing elsewhere in the
    // workbench does not disturb it.
    const QString before = visibleTexts(grid);
    for (const char *figure : figures)
        ASSERT_TRUE(before.contains(QString::fromUtf8(figure))) << figure << " in " << before.toStdString();
    EXPECT_TRUE(bannerTexts(workbench).isEmpty());

    // Only the snapshot read fails from now on; the other replies stay good. The first load must
    // be complete by this point, or there would be no figures to keep.
    f.app.backend.respond("GET", Fake::kSnapshot, fakes::FakeResponse::envelope(nullptr, 500, QStringLiteral("报表服务异常")));
    QTest::mouseClick(workbench->findChild<QAbstractButton *>(QStringLiteral("desktop-analysis-refresh")), Qt::LeftButton);
    EVENTUALLY_TRUE(!workbench->state()->isLoading(), 5000);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return bool(workbench->state()->errorText()); }));
    ASSERT_TRUE(workbench->state()->errorText());
    EXPECT_TRUE(workbench->state()->errorText()->contains(QStringLiteral("报表服务异常")));
    // The single visible banner must carry exactly the state's error text, which in turn contains
    // the message from the reply.
    EXPECT_EQ(bannerTexts(workbench), QStringList{*workbench->state()->errorText()});
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return visibleTexts(grid) == before; }));  // the cards shown again
    // Repeats the awaited comparison as plain strings, so that a mismatch prints both texts in
    // readable form.
    EXPECT_EQ(visibleTexts(grid).toStdString(), before.toStdString());
    testing::saveScreenshot(f.centre, QStringLiteral("frame-reports-workbench-failed-reload"));
}

// Each report page, loaded, then reloaded through a header filter while one of its reads fails:
// the banner under the header shows the failure and every figure of the first load stays, even
// where the failing load had already read a newer reply before the failure.
TEST(FinanceReportsSectionTest, AFailedReloadKeepsEachReportPagesFiguresUnderTheBanner)
{
    struct FailureCase
    {
        const char *tile;
        const char *failingPath;
        const char *filter;
        const char *value;
        std::function<void(fakes::FinanceReportsDataSet &)> changeReplies;  // what a partly applied load would show
        // These texts come from the first load and must survive, while absentTexts belong to the
        // changed reply and must not be seen.
        QStringList keptFigures;
        QStringList absentTexts;
    };
    // Trace the budget row: choosing month 2 reloads, the plans now offer V3 and the trend read
    // fails. Were the plans applied as they arrive, 方案 V3 would replace 方案 V2; keeping V2 shows
    // that a load takes effect as a whole. The analysis row has no changed reply, so its function
    // is empty.
    const FailureCase cases[] = {
        {"desktop-analysis-open-analysis", Fake::kSnapshot, "分析期间", "YEAR", {},
         {"2026年2月", "1 项预警待跟进"}, {}},
        {"desktop-analysis-open-statements", Fake::kDetails, "统计周期", "YEAR",
         [](fakes::FinanceReportsDataSet &data) { data.dashboard = statementsDashboard("本年新口径"); },
         {"2026年2月 · 较上期", "资产总额", "1,234,567.80", "银行存款"}, {"本年新口径"}},
        {"desktop-analysis-open-budget", Fake::kTrend, "月份", "2",
         [](fakes::FinanceReportsDataSet &data) { data.plans["2026"] = Json::parse(R"([{"id":5,"versionName":"V3","isLatest":true}])"); },
         {"方案 V2", "1 项异常"}, {"方案 V3"}},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.tile);
        // Each case gets a frame and a fake of its own, so the failing path and changed data of
        // one case do not reach the next.
        ReportsSection f;
        QWidget *page = f.openReportPage(QString::fromLatin1(c.tile), QString::fromUtf8(c.filter));
        ASSERT_NE(page, nullptr);
        // Cards added to the shown page appear from the event loop.
        for (const QString &figure : c.keptFigures)
            EVENTUALLY_TRUE(visibleTexts(page).contains(figure), 3000) << figure.toStdString();

        // The replies change only after the first figures are on screen. An empty std::function
        // tests as false and is skipped, since calling it would throw.
        if (c.changeReplies)
            c.changeReplies(f.reports.data());
        f.app.backend.respond("GET", QString::fromLatin1(c.failingPath),
                              fakes::FakeResponse::envelope(nullptr, 500, QStringLiteral("报表服务异常")));
        // Counted before the filter is changed, because the first load has already read this path.
        const qsizetype failedBefore = f.reports.requestsTo(QString::fromLatin1(c.failingPath)).size();
        ReportsSection::choose(page, QString::fromUtf8(c.filter), QString::fromLatin1(c.value));
        ReportStateBase *state = reportState(page);
        // An idle state alone would satisfy the wait before the reload had begun. The grown
        // request count proves that the failing read was made, and the second condition that the
        // load has ended.
        EVENTUALLY_TRUE(f.reports.requestsTo(QString::fromLatin1(c.failingPath)).size() > failedBefore && !state->isLoading(), 5000);
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return bool(state->errorText()); }));

        // The error text is an optional value, so it is asserted before the lines below
        // dereference it.
        ASSERT_TRUE(state->errorText());
        EXPECT_TRUE(state->errorText()->contains(QStringLiteral("报表服务异常")));
        EXPECT_EQ(bannerTexts(page), QStringList{*state->errorText()});
        const QWidget *banner = page->findChild<QWidget *>(QStringLiteral("desktop-finance-error-banner"));
        const QWidget *header = page->findChild<QComboBox *>(QStringLiteral("desktop-report-filter-") + QString::fromUtf8(c.filter));
        // Banner and filter may have different parents, so both positions are mapped into the page
        // before they are compared; a larger y lies lower.
        EXPECT_GT(banner->mapTo(page, QPoint()).y(), header->mapTo(page, QPoint()).y());  // under the header
        const QString after = visibleTexts(page);
        for (const QString &figure : c.keptFigures)
            EXPECT_TRUE(after.contains(figure)) << figure.toStdString();
        for (const QString &text : c.absentTexts)
            EXPECT_FALSE(after.contains(text)) << text.toStdString();
        // The last part of the tile's name completes the file name: desktop-analysis-open-budget
        // gives budget, so the cases do not overwrite each other's pictures.
        testing::saveScreenshot(f.centre, QStringLiteral("frame-reports-failed-reload-") + QString::fromLatin1(c.tile).section('-', -1));
    }
}

// Each report page asked twice through a header filter, the first answer held back: once the
// newer figures show, the older answer arriving later changes nothing, and the page settles.
TEST(FinanceReportsSectionTest, TheOlderOfTwoLoadsAnsweringLastNeverReplacesTheNewerFigures)
{
    // The path and query key identify the read to be held back, and the two filter values play the
    // older and the newer load. The figures are texts that only the respective reply contains.
    struct ReverseCase
    {
        const char *tile;
        const char *path;
        const char *queryKey;
        const char *filter;
        const char *olderValue;
        const char *newerValue;
        std::function<Json(const QString &)> reply;  // the fake's data for a query value
        QString newerFigure;
        QString olderFigure;
    };
    // In the budget row the year 2025 is asked for first and held, then 2026 is chosen and
    // answered at once with 2026新版. If the late 2025 reply were applied, the page would show 方案
    // 2025定稿 under a filter set to 2026.
    const ReverseCase cases[] = {
        {"desktop-analysis-open-analysis", Fake::kSnapshot, "periodType", "分析期间", "YEAR", "QUARTER",
         [](const QString &period) { return analysisSnapshot(period == "YEAR" ? "本年旧答复" : "本季新答复"); },
         QStringLiteral("本季新答复"), QStringLiteral("本年旧答复")},
        {"desktop-analysis-open-statements", Fake::kDashboard, "periodType", "统计周期", "YEAR", "QUARTER",
         [](const QString &period) { return statementsDashboard(period == "YEAR" ? "本年旧答复" : "本季新答复"); },
         QStringLiteral("本季新答复"), QStringLiteral("本年旧答复")},
        {"desktop-analysis-open-budget", Fake::kPlans, "year", "年份", "2025", "2026",
         [](const QString &year) {
             return Json::parse(year == "2025" ? R"([{"id":8,"versionName":"2025定稿","isLatest":true}])"
                                               : R"([{"id":4,"versionName":"2026新版","isLatest":true}])");
         },
         QStringLiteral("方案 2026新版"), QStringLiteral("方案 2025定稿")},
    };
    for (const ReverseCase &c : cases) {
        SCOPED_TRACE(c.tile);
        ReportsSection f;
        QWidget *page = f.openReportPage(QString::fromLatin1(c.tile), QString::fromUtf8(c.filter));
        ASSERT_NE(page, nullptr);
        ReportStateBase *state = reportState(page);

        const QString olderValue = QString::fromLatin1(c.olderValue);
        const QString queryKey = QString::fromLatin1(c.queryKey);
        // The older answer is written only once the newer figures show.
        const auto older = std::make_shared<fakes::HeldResponse>();
        // Replaces the fake's own answer for this path. The captures are copies, so the handler
        // does not depend on the loop's variables, and only the older value is held while other
        // values are answered at once.
        f.app.backend.handle("GET", QString::fromLatin1(c.path), [reply = c.reply, olderValue, queryKey, older](const fakes::FakeRequest &request) {
            const QString value = request.query.queryItemValue(queryKey);
            if (value == olderValue) {
                fakes::FakeResponse response;
                response.held = older;
                return response;
            }
            return fakes::FakeResponse::envelope(reply(value));
        });
        const qsizetype asked = f.reports.requestsTo(QString::fromLatin1(c.path)).size();
        ReportsSection::choose(page, QString::fromUtf8(c.filter), olderValue);
        // The older request has to reach the backend before the newer value is chosen, or the
        // order of the two loads would not be certain.
        EVENTUALLY_TRUE(f.reports.requestsTo(QString::fromLatin1(c.path)).size() == asked + 1, 3000);
        ReportsSection::choose(page, QString::fromUtf8(c.filter), QString::fromLatin1(c.newerValue));
        // The newer figure has to be on screen while the older answer is still held; only then is
        // the reversed order established.
        EVENTUALLY_TRUE(visibleTexts(page).contains(c.newerFigure), 3000);

        ASSERT_TRUE(older->isAttached());
        // The late answer is a complete, successful reply that contains olderFigure. Its absence
        // from the page below therefore means that it was discarded, not that it was unusable.
        older->writeWhole(200, fakes::FakeResponse::envelope(c.reply(olderValue)).body, "application/json");
        kestrin::testing::waitToRuleOut(300);  // the older answer has come and gone
        EVENTUALLY_TRUE(!state->isLoading(), 3000);
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return visibleTexts(page).contains(c.newerFigure); }));
        // The texts are read once, so the checks for the newer and the older figure judge the same
        // moment.
        const QString shown = visibleTexts(page);
        EXPECT_TRUE(shown.contains(c.newerFigure)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(c.olderFigure)) << shown.toStdString();
        // Dropping the older load must leave no trace as an error either, and the loading widget
        // has to be gone although that load never delivered its figures.
        EXPECT_FALSE(state->errorText());
        EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("desktop-report-loading")), nullptr);
        const auto *box = page->findChild<QComboBox *>(QStringLiteral("desktop-report-filter-") + QString::fromUtf8(c.filter));
        ASSERT_NE(box, nullptr);
        // The filter must agree with the figures: it keeps the newer value and does not jump back
        // when the older answer arrives.
        EXPECT_EQ(box->currentData().toString(), QString::fromLatin1(c.newerValue));
    }
}

}  // namespace kestrin::frame::finance_reports_section_test
