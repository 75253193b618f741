// The finance reports through the finance centre's tab "分析": the overview workbench, each report
// page opened over the finance navigator and back, the pages' filters, tables and drill-downs, a
// session without an address and a space switch; the shared views' measures and the charts' bars.
#include "../../spending/views/finance_view_support.h"
#include "app/finance/invoice/views/invoice_building_blocks.h"
#include "app/finance/reports/budget_execution_state.h"
#include "app/finance/reports/budget_rules.h"
#include "app/finance/reports/report_chart_geometry.h"
#include "app/finance/reports/finance_overview_state.h"
#include "app/finance/reports/financial_statements_state.h"
#include "app/finance/reports/views/budget_detail_table.h"
#include "app/finance/reports/views/finance_analysis_workbench.h"
#include "app/finance/reports/views/finance_insight_page.h"
#include "app/finance/reports/views/report_building_blocks.h"
#include "app/finance/reports/views/report_charts.h"
#include "app/finance/reports/views/report_pages.h"
#include "app/finance/reports/views/report_tables.h"
#include "app/finance/spending/views/finance_tab_strip.h"
#include "app/ui/format/clock.h"
#include "fakes/fake_finance_reports_backend.h"
#include "support/screenshots.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace report_views_test {

using namespace finance_view_testing;
using namespace kestrin::finance::reports;
using kestrin::fakes::FakeFinanceReportsBackend;
using Fake = FakeFinanceReportsBackend;

Json parsed(const char *text) { return Json::parse(text); }

// Every label text under a widget, in one string.
QString textsUnder(const QWidget *root)
{
    QStringList texts;
    // The search goes through all levels, so the root must not be null. Visibility is asked
    // relative to the window, which leaves out labels hidden by themselves or by a hidden parent.
    // The "|" between texts keeps a contains check from matching across two neighbouring labels.
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root->window()))
            texts.append(label->text());
    return texts.join(QLatin1Char('|'));
}

// Matches the whole text and, unlike textsUnder, also finds hidden labels. With duplicates the
// first one found is returned, and null tells the caller that there is none.
QLabel *labelWithText(const QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// The label with this text is the shared status pill in this colour.
void expectStatusPill(const QWidget *root, const QString &text, const QColor &colour)
{
    const QLabel *label = labelWithText(root, text);
    // A failed ASSERT returns from this helper only. The calling test goes on with its next line,
    // so the text is added to the message to show which pill was meant.
    ASSERT_NE(label, nullptr) << text.toStdString();
    // The expected look is built by the shared pill factory instead of being spelled out here, so
    // a restyled pill needs no change in these tests. The reference has no parent, hence the
    // unique_ptr.
    const std::unique_ptr<QLabel> reference(kestrin::finance::InvoiceStatusPill(text, colour));
    EXPECT_EQ(label->styleSheet(), reference->styleSheet()) << text.toStdString();
}

// The pills under the root, by text and colour.
void expectStatusPills(const QWidget *root, std::initializer_list<std::pair<QString, QColor>> pills)
{
    ASSERT_NE(root, nullptr);
    for (const auto &[text, colour] : pills)
        expectStatusPill(root, text, colour);
}

// Each title has its section heading under the page, in this order from the top.
void expectHeadingsInOrder(const QWidget *page, const QStringList &titles)
{
    // Starting at -1 lets the first heading sit at the very top, y = 0. After that each heading
    // must be strictly lower than the one before, so two headings side by side would fail.
    int previousY = -1;
    for (const QString &title : titles) {
        const QWidget *heading = page->findChild<QWidget *>(QStringLiteral("desktop-report-heading-") + title);
        ASSERT_NE(heading, nullptr) << title.toStdString();
        EXPECT_NE(labelWithText(heading, title), nullptr) << title.toStdString();
        // Headings may be nested at different depths, so their positions are mapped to the page
        // before they are compared.
        const int y = heading->mapTo(page, QPoint()).y();
        EXPECT_GT(y, previousY) << title.toStdString();
        previousY = y;
    }
}

// A dialog that has been closed can still exist for a while, so only a visible one counts. Null
// means not open, which lets callers poll this function both for a dialog appearing and for it
// going away.
QDialog *openDialog(const QString &key)
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->objectName() == key && dialog->isVisible())
            return dialog;
    return nullptr;
}

// Picks by the entry's data value, not by its shown text. Qt emits activated only for a user's
// choice, so setCurrentIndex alone would not reach a handler of that signal and it is emitted by
// hand.
void choose(QComboBox *box, const QString &value)
{
    ASSERT_NE(box, nullptr);
    const int index = box->findData(value);
    ASSERT_GE(index, 0) << value.toStdString();
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// One data set serves all page tests, and their expected texts and counts are derived from it.
// Amounts come as numbers, as grouped text such as "50,000" and as blanks, so the pages' reading
// of each form is exercised along the way.
void fillReports(kestrin::fakes::FinanceReportsDataSet &data)
{
    data.snapshot = parsed(R"({"periodLabel":"2026年2月","orgName":"星河科技","executive":{"headline":"利润回升，现金稳健","detail":"收入增长带动利润。","tags":["利润改善"]},
        "bossKpis":[{"label":"净利润","value":1234567.8,"kind":"amount","deltas":{"MOM":{"rate":0.125,"summary":"环比"},"BUDGET":{"rate":-0.05,"summary":"低于预算"}}},
                    {"label":"毛利率","value":32.45,"kind":"percent"},{"label":"应收周转天数","value":45,"kind":"days"}],
        "profit":{"metrics":[{"label":"营业收入","value":5000000}],"trend":[{"period":"1月","revenue":400,"cost":300,"netProfit":100},{"period":"2月","revenue":500,"cost":320,"netProfit":180}],
                  "drivers":[{"title":"主营增长","desc":"大客户放量","impact":300000}]},
        "expense":{"projects":[{"category":"人员费用","amount":300},{"category":"市场推广","amount":120}],
                   "subjects":[{"subjectCode":"6601","subjectName":"销售费用","currentAmount":12000,"yearAmount":"50,000","ratio":0.25,"compareRate":0.1,"contributionRate":-0.02}]},
        "workingCapital":{"aging":[{"label":"30天内","ratio":0.6,"amount":600,"color":"#22C55E"}],
                          "topReceivables":[{"name":"华东客户","amount":80000,"ratio":0.3,"aging":"60天","riskLevel":"High","nextAction":"催收"}]},
        "assetLiability":{"trend":[{"period":"2月","assetLiabilityRatio":0.45,"currentRatio":1.6,"quickRatio":1.1}],
                          "assetStructure":[{"bucket":"货币资金","ratio":0.3,"compareRatio":0.25},{"bucket":"其他资产","ratio":0.004,"compareRatio":0.01}]},
        "linkage":[{"title":"利润与现金","verdict":"匹配","bullets":["现金覆盖利润"]}],"alerts":[{"title":"应收偏高"}],"actions":[{"title":"催收","owner":"王五","deadline":"3月底"}]})");
    // The values feed exact checks: 100 + 50.5 becomes the period expense 150.50, the rate 0.125
    // reads +12.5%, "12万" has to appear unchanged, and the blank receivable total has to show as
    // "-".
    data.dashboard = parsed(R"({"periodLabel":"2026年2月 · 较上期","orgName":"星河科技",
        "summaryCards":[{"key":"asset","label":"资产总额","value":"1,234,567.8","comparisonLabel":"较上期","comparisonRate":0.125,"comparisonDirection":"up"},
                        {"key":"liability","label":"负债总额","value":800000,"comparisonRate":-0.05,"comparisonDirection":"down"},
                        {"key":"cash","label":"货币资金","value":300000},{"key":"profit","label":"累计净利润","value":"12万"}],
        "reportSections":[{"metrics":[{"key":"bankDeposit","label":"银行存款","value":300000},{"key":"salesExpense","value":100},{"key":"adminExpense","value":50.5}]}],
        "trendBundle":{"profitTrend":[{"period":"1月","income":400,"cost":300,"profit":100}]},
        "detailTabs":[{"key":"asset","label":"资产","totalAmount":1234.5},{"key":"receivable","label":"应收","totalAmount":""}]})");
    // Two asset rows against one receivable row, so the row count alone shows which tab's details
    // are loaded.
    data.detailRows["asset"] = parsed(R"([{"subjectCode":"1002","subjectName":"银行存款","openingBalance":100,"periodIncrease":500,"periodDecrease":100},
                                         {"subjectCode":"1122","subjectName":"应收账款","closingBalance":"2,000"}])");
    data.detailRows["receivable"] = parsed(R"([{"subjectName":"华东客户","closingBalance":300}])");
    // Fifteen parties are more than the ten rows the card lists, so the number loaded and the
    // number shown can be told apart.
    Json parties = Json::array();
    for (int i = 0; i < 15; ++i)
        parties.push_back(Json{{"name", "往来单位" + std::to_string(i)}, {"receivable", 1000}, {"netPosition", 1000}});
    data.parties = parties;
    // In both years the latest plan stands second, so simply taking the first would fail. For 2026
    // the flag is the text "true", for 2025 a real boolean; the expected plans are 4 and 8.
    data.plans["2026"] = parsed(R"([{"id":3,"versionName":"V1"},{"id":4,"versionName":"V2","isLatest":"true"}])");
    data.plans["2025"] = parsed(R"([{"id":7,"planName":"去年方案"},{"id":8,"versionName":"2025定稿","isLatest":true}])");
    // The income rate lies just under 85: 849.6 of 1000 is 84.96 %, which rounds to 85.0% in the
    // shown text. The budget test relies on this gap between value and text.
    data.summary = parsed(R"({"incomeBudget":1000,"incomeActual":849.6,"incomeVariance":-150.4,"incomeRate":84.96,"expenseRate":100.1,"surplusRate":70,"surplusActual":100})");
    data.trend = parsed(R"({"surplusBudget":[200,300,400],"surplusActual":[50,280,100],"monthlyRates":["","93%"]})");
    // Row 0 is a leaf with category 11 under parent 10, and row 1 is that parent, so the
    // drill-down can be tried on both kinds. Two of the three rows have a status other than 正常,
    // which gives the expected count of 2 abnormal rows.
    data.detail = parsed(R"([{"itemName":"差旅费","itemType":2,"categoryId":11,"parentId":10,"status":"超支","monthBudget":12000,"monthActual":13500,"ytdActual":40200},
                             {"itemName":"销售费用","itemType":1,"categoryId":10,"status":"正常","monthBudget":30000,"monthActual":28000},
                             {"itemName":"说明","itemType":3,"categoryId":12,"status":"偏低"}])");
    data.adjustments = parsed(R"([{"itemName":"差旅费","month":3,"beforeAmount":"1,000","afterAmount":800,"reason":"压缩"}])");
    // The month's actual amount is left out on purpose for the dialog's placeholder texts, and the
    // query time has the ISO "T" that the dialog has to show as a space.
    data.categoryDetail = parsed(R"({"categoryName":"差旅费","year":2026,"month":3,"monthBudget":1.2,"detailRows":[{"summary":"北京出差","debitAmount":12.5}],
                                     "detailTotalAmount":12.5,"queryTime":"2026-03-01T08:00:00"})");
}

// The finance centre over the spend and report fakes, in March 2026, with tab 3 shown.
struct ReportsCentre : CentreFixture
{
    // The fake and the fixed clock are members, so both are in place before openAnalysisTab starts
    // the centre. Pages that ask for the current month then get March 2026 whatever day the tests
    // run on.
    FakeFinanceReportsBackend reports{server};
    kestrin::ui::ClockOverride clock{QDateTime(QDate(2026, 3, 15), QTime(10, 0))};

    FinanceAnalysisWorkbench *openAnalysisTab()
    {
        FinanceCentre &frame = start();
        const auto *strip = find<kestrin::finance::FinanceTabStrip>(QStringLiteral("desktop-finance-navigation-strip"));
        QTest::mouseClick(strip->button(3), Qt::LeftButton);
        // The cast gives null when tab 3 holds some other widget, so tests assert the result
        // before they use it.
        auto *workbench = qobject_cast<FinanceAnalysisWorkbench *>(frame.tabContent(3));
        return workbench;
    }

    // Clicks the tile and waits for the page of the wanted type. Null means that the tile was
    // missing or that no such page became visible in time.
    template <typename Page>
    Page *openPage(const QString &tileKey)
    {
        auto *tile = find(tileKey);
        if (!tile)
            return nullptr;
        QTest::mouseClick(tile, Qt::LeftButton);
        // The pushed page shows from the event loop.
        Page *page = nullptr;
        const bool shown = kestrin::testing::waitFor([&] {
            QWidget *top = centre->navigator()->currentWidget();
            // The widget on top of the navigator may be the page itself or a wrapper around it, so
            // both are tried. The lookup is repeated on each poll because the top widget changes
            // while the page is being pushed.
            page = top ? (qobject_cast<Page *>(top) ? qobject_cast<Page *>(top) : top->findChild<Page *>()) : nullptr;
            return page && page->isVisible();
        });
        return shown ? page : nullptr;
    }

    void back() { click(QStringLiteral("desktop-finance-insight-back")); }
};

TEST(FinanceAnalysisTab, OverviewThenEachPageAndBackWithoutReload)
{
    ReportsCentre f;
    fillReports(f.reports.data());
    FinanceAnalysisWorkbench *workbench = f.openAnalysisTab();
    ASSERT_NE(workbench, nullptr);
    EXPECT_NE(f.find(QStringLiteral("desktop-analysis-workbench")), nullptr);
    EVENTUALLY_TRUE(!workbench->state()->isLoading(), 5000);
    // The button is looked up again on each poll, so a rebuilt card cannot leave the wait looking
    // at an old button.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { auto *refresh = f.find<QPushButton>(QStringLiteral("desktop-analysis-refresh")); return refresh && refresh->isEnabled(); }));
    kestrin::testing::waitToRuleOut(50);  // rows added to shown cards appear from the event loop
    EXPECT_TRUE(f.find<QPushButton>(QStringLiteral("desktop-analysis-refresh"))->isEnabled());
    const QString overview = textsUnder(f.find(QStringLiteral("desktop-analysis-overview-grid")));
    // The list holds one text that must be absent: for "84.96" the left side is negated, the
    // others must be present. Some are derived, such as 32.45 shown as 32.5% and 45 as 45.0 天,
    // while "12万" passes through unchanged. V2 in the month caption is the plan flagged as latest.
    for (const char *text : {"利润回升，现金稳健", "1,234,567.80", "32.5%", "45.0 天", "2026年2月 · 较上期", "资产总额", "负债总额", "800,000.00",
                             "累计净利润", "12万", "当前有 2 项需要关注。", "84.96", "100.1%", "本月 · V2", "上月 · 较上期"})
        EXPECT_EQ(QString(text) == "84.96" ? !overview.contains(text) : overview.contains(QString::fromUtf8(text)), true) << text;
    kestrin::testing::saveScreenshot(f.centre.get(), QStringLiteral("finance_reports_workbench"));

    // The baseline is taken after the workbench has finished loading; a read still on its way
    // would otherwise be counted against the pages opened below.
    const int snapshotReads = int(f.reports.requestsTo(Fake::kSnapshot).size());
    const QList<QPair<QString, QString>> tiles{{"desktop-analysis-open-analysis", "财务分析"},
                                               {"desktop-analysis-open-statements", "财务报表"},
                                               {"desktop-analysis-open-budget", "预算执行"}};
    for (const auto &[key, title] : tiles) {
        SCOPED_TRACE(key.toStdString());
        // All three pages are reached through their common page type, so one loop can check the
        // title, the subheader and the way back for each.
        auto *page = f.openPage<FinanceInsightPage>(key);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(f.centre->navigator()->pushedCount(), 1);
        EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("desktop-finance-insight-title"))->text(), title);
        EXPECT_NE(f.find(QStringLiteral("desktop-finance-insight-subheader")), nullptr);
        EXPECT_NE(f.find(QStringLiteral("desktop-finance-navigation-strip")), nullptr);  // header and strip stay
        QTest::qWait(400);  // only the saved screenshot waits on this pause
        kestrin::testing::saveScreenshot(f.centre.get(), QStringLiteral("finance_reports_page_") + key.section('-', -1));
        f.back();
        EXPECT_EQ(f.centre->navigator()->pushedCount(), 0);
    }
    // Three pages are opened and closed, yet the count rises by one. If the workbench read again
    // on each return, it would rise by more.
    EXPECT_EQ(f.reports.requestsTo(Fake::kSnapshot).size(), snapshotReads + 1);  // the analysis page's own read only

    // A tab switch pops an open report page.
    f.openPage<FinanceInsightPage>(QStringLiteral("desktop-analysis-open-budget"));
    ASSERT_EQ(f.centre->navigator()->pushedCount(), 1);
    f.centre->selectFinanceTab(0);
    EXPECT_EQ(f.centre->navigator()->pushedCount(), 0);
}

TEST(FinanceAnalysisTab, WithoutBackendAddressTheBannerShowsAndNothingIsSent)
{
    ReportsCentre f;
    // The session without an address is set before openAnalysisTab starts the centre, so no read
    // can go out under the fixture's own session.
    f.store = spendSession(QString());
    FinanceAnalysisWorkbench *workbench = f.openAnalysisTab();
    ASSERT_NE(workbench, nullptr);
    EXPECT_TRUE(textsUnder(workbench).contains(QStringLiteral("当前连接未开启远程接口，无法读取财务总览。")));
    // No plan has been read, so the caption has the general words 最新版本 where a loaded workbench
    // names the version, as in 本月 · V2.
    EXPECT_TRUE(textsUnder(workbench).contains(QStringLiteral("本月 · 最新版本")));
    f.click(QStringLiteral("desktop-analysis-refresh"));
    // The list of targets covers every request the fake received, so neither the opening of the
    // tab nor the click on refresh may have sent anything.
    EXPECT_TRUE(f.reports.requestTargets().isEmpty());
}

TEST(FinanceAnalysisTab, ASpaceSwitchBuildsANewWorkbenchThatReloads)
{
    ReportsCentre f;
    f.reports.data().snapshot = parsed(R"({"executive":{"headline":"旧空间"}})");
    FinanceAnalysisWorkbench *first = f.openAnalysisTab();
    EVENTUALLY_TRUE(!first->state()->isLoading(), 5000);
    // A QPointer turns null when its object is destroyed. The check further down therefore proves
    // that the old workbench is gone and not just hidden behind the new one.
    QPointer<FinanceAnalysisWorkbench> former = first;
    // The answer is changed before the switch, so 新空间 can only reach the screen through a read
    // made by the new workbench; reused data would still say 旧空间.
    f.reports.data().snapshot = parsed(R"({"executive":{"headline":"新空间"}})");
    f.centre->setSession(QStringLiteral("space-2"), CentreFixture::user(UserRole::employee));
    auto *second = qobject_cast<FinanceAnalysisWorkbench *>(f.centre->tabContent(3));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(former.isNull());
    EXPECT_EQ(second->state()->scopeKey(), QStringLiteral("space-2"));
    EVENTUALLY_TRUE(textsUnder(second).contains(QStringLiteral("新空间")), 5000);
}

TEST(FinancialStatementsPageView, PickerTabsPartyQueryAndTyping)
{
    ReportsCentre f;
    fillReports(f.reports.data());
    f.openAnalysisTab();
    auto *page = f.openPage<FinancialStatementsPage>(QStringLiteral("desktop-analysis-open-statements"));
    ASSERT_NE(page, nullptr);
    EVENTUALLY_TRUE(!page->state()->isLoading(), 5000);
    EXPECT_EQ(f.find(QStringLiteral("desktop-statement-detail-table"))->findChildren<QWidget *>(QStringLiteral("desktop-statement-detail-row")).size(), 2);
    const QString texts = textsUnder(page);
    EXPECT_TRUE(texts.contains(QStringLiteral("期间费用"))) << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("150.50")));
    EXPECT_TRUE(texts.contains(QStringLiteral("较上期 +12.5%")));
    // The tab captions join label and total: 1234.5 is formatted as 1,234.50, and a blank total
    // becomes "-" instead of 0.00.
    EXPECT_EQ(f.find<QPushButton>(QStringLiteral("desktop-statements-tab-asset"))->text(), QStringLiteral("资产 · 1,234.50"));
    EXPECT_EQ(f.find<QPushButton>(QStringLiteral("desktop-statements-tab-receivable"))->text(), QStringLiteral("应收 · -"));
    kestrin::testing::saveScreenshot(f.centre.get(), QStringLiteral("finance_reports_statements"));
    expectHeadingsInOrder(page, {"账面总览", "三类报表摘要", "月度趋势", "财务明细", "往来查询"});

    // The summary cards: a quarter of the row less 7.5 each, the first highlighted.
    const auto summaryValues = f.find(QStringLiteral("desktop-statements-summary-cards"))->findChildren<QLabel *>(QStringLiteral("finance-summary-value"));
    ASSERT_EQ(summaryValues.size(), 4);
    const QWidget *cardsRow = f.find(QStringLiteral("desktop-statements-summary-cards"));
    const QWidget *firstCard = summaryValues[0]->parentWidget();
    // Four cards share the row with three gaps of 10 pixels: 30 / 4 = 7.5 less for each card. The
    // tolerance of 1 absorbs the rounding to whole pixels.
    EXPECT_NEAR(firstCard->width(), cardsRow->width() / 4.0 - 7.5, 1.0);
    EXPECT_EQ(summaryValues[1]->parentWidget()->y(), firstCard->y());
    EXPECT_TRUE(summaryValues[0]->styleSheet().contains(QStringLiteral("font-size:20px")));
    EXPECT_TRUE(summaryValues[1]->styleSheet().contains(QStringLiteral("font-size:17px")));

    f.click(QStringLiteral("desktop-statements-tab-receivable"));
    // The type is awaited before the loading flag. The flag alone could still be false from the
    // previous load and let the test run on before the click had taken effect.
    EVENTUALLY_EQ(page->state()->detailType(), QStringLiteral("receivable"), 2000);
    EVENTUALLY_TRUE(!page->state()->isLoading(), 5000);
    EXPECT_TRUE(textsUnder(page).contains(QStringLiteral("共展示 1 条")));

    choose(f.find<QComboBox>(QStringLiteral("desktop-report-filter-统计周期")), QStringLiteral("YEAR"));
    EVENTUALLY_TRUE(!page->state()->isLoading(), 5000);
    // A new period reads both the dashboard and the details again, and the details keep the chosen
    // receivable tab instead of going back to the first one.
    EXPECT_EQ(f.reports.requestsTo(Fake::kDashboard).last().query.queryItemValue("periodType"), QStringLiteral("YEAR"));
    EXPECT_EQ(f.reports.requestsTo(Fake::kDetails).last().query.queryItemValue("detailType"), QStringLiteral("receivable"));

    auto *keyword = f.find<QLineEdit>(QStringLiteral("desktop-statements-party-keyword"));
    ASSERT_NE(keyword, nullptr);
    keyword->insert(QStringLiteral("往来"));
    f.click(QStringLiteral("desktop-statements-party-query"));
    // While it runs the button is disabled and a spinner stands in for its label.
    auto *running = f.find<QPushButton>(QStringLiteral("desktop-statements-party-query"));
    // There must be no wait between the click and these checks: the answer arrives through the
    // event loop, and once it has been handled the button is back to its normal label.
    ASSERT_NE(running, nullptr);
    EXPECT_FALSE(running->isEnabled());
    EXPECT_TRUE(running->text().isEmpty());
    EXPECT_EQ(running->accessibleName(), QStringLiteral("查询中"));
    EXPECT_NE(running->findChild<QWidget *>(QStringLiteral("desktop-statements-party-query-busy")), nullptr);
    // Both conditions are needed: before the query starts partiesLoading is false as well, so only
    // partyQueried shows that a query has taken place.
    EVENTUALLY_TRUE(page->state()->partyQueried() && !page->state()->partiesLoading(), 5000);
    EXPECT_EQ(f.find<QPushButton>(QStringLiteral("desktop-statements-party-query"))->text(), QStringLiteral("查询"));
    auto *partyCard = f.find(QStringLiteral("desktop-statements-party-card"));
    // The card lists 10 of the 15 parties, while its caption gives the full number loaded.
    EXPECT_EQ(partyCard->findChildren<QWidget *>(QStringLiteral("finance-list-row")).size(), 10);
    EXPECT_TRUE(textsUnder(partyCard).contains(QStringLiteral("筛选：全部  ·  已加载 15 条")));
    EXPECT_EQ(f.reports.requestsTo(Fake::kParties).last().query.queryItemValue("keyword"), QStringLiteral("往来"));
    // Typing after a query brings up the hint and keeps the text in the field, but sends nothing:
    // the number of party requests stays at 1 until the button is used again.
    keyword->setFocus();
    QTest::keyClick(keyword, Qt::Key_A);
    EXPECT_NE(f.find(QStringLiteral("desktop-statements-party-hint")), nullptr);
    EXPECT_EQ(keyword->text(), QStringLiteral("往来a"));
    EXPECT_EQ(f.reports.requestsTo(Fake::kParties).size(), 1);

    // A detail row opens its dialog, outside the insight scope.
    const auto rows = f.find(QStringLiteral("desktop-statement-detail-table"))->findChildren<QWidget *>(QStringLiteral("desktop-statement-detail-row"));
    ASSERT_FALSE(rows.isEmpty());
    QTest::mouseClick(rows[0], Qt::LeftButton);
    QDialog *dialog = nullptr;
    // The condition also assigns, so after the wait dialog points to the window that was found. It
    // opens from the event loop and is not there yet when the click returns.
    EVENTUALLY_TRUE((dialog = openDialog(QStringLiteral("desktop-statement-detail-dialog"))) != nullptr, 2000);
    EXPECT_LE(dialog->width(), 720);
    EXPECT_LE(dialog->height(), 560);
    EXPECT_TRUE(textsUnder(dialog).contains(QStringLiteral("应收明细 · 查看账面余额与本期发生额")));
    // The dialog is opened from the page, but its content must not count as lying inside the
    // finance tabs, where the page's own cards do. The line after this checks the opposite case.
    EXPECT_FALSE(isInsideFinanceTabs(dialog->findChild<QWidget *>(QStringLiteral("desktop-statement-detail-grid"))));
    EXPECT_TRUE(isInsideFinanceTabs(page->findChild<QWidget *>(QStringLiteral("desktop-statements-detail-card"))));
    kestrin::testing::saveScreenshot(dialog, QStringLiteral("finance_reports_statement_dialog"));
    dialog->reject();

    // The net change pill: zero counts as an increase.
    const struct
    {
        const char *row;
        const char *text;
        QColor colour;
    } netCases[] = {{R"({"periodIncrease":500,"periodDecrease":100})", "本期净增", QColor("#16A34A")},
                    {R"({"closingBalance":300})", "本期净增", QColor("#16A34A")},
                    {R"({"periodIncrease":"1,000","periodDecrease":1000.01})", "本期净减", QColor("#D92D20")}};
    for (const auto &netCase : netCases) {
        // The dialogs of all cases have the same object name, so the previous one must be gone
        // first; otherwise the lookup could return it and check the wrong pill.
        EVENTUALLY_TRUE(openDialog(QStringLiteral("desktop-statement-detail-dialog")) == nullptr, 2000);
        auto shown = showStatementDetailDialog(page, parsed(netCase.row), QStringLiteral("asset"));
        EVENTUALLY_TRUE((dialog = openDialog(QStringLiteral("desktop-statement-detail-dialog"))) != nullptr, 2000);
        const auto *pill = dialog->findChild<QLabel *>(QStringLiteral("desktop-statement-detail-net-pill"));
        ASSERT_NE(pill, nullptr) << netCase.row;
        EXPECT_EQ(pill->text(), QString::fromUtf8(netCase.text)) << netCase.row;
        expectStatusPill(dialog, QString::fromUtf8(netCase.text), netCase.colour);
        dialog->reject();
    }
}

TEST(FinancialAnalysisPageView, BudgetComparisonReadsItsDeltas)
{
    ReportsCentre f;
    fillReports(f.reports.data());
    f.openAnalysisTab();
    auto *page = f.openPage<FinancialAnalysisPage>(QStringLiteral("desktop-analysis-open-analysis"));
    ASSERT_NE(page, nullptr);
    // The two reads are the workbench's and the page's own. Waiting for both keeps the next
    // request apart from them, so that last() below means the one with the new comparison.
    EVENTUALLY_TRUE(f.reports.requestsTo(Fake::kSnapshot).size() == 2, 5000);
    choose(f.find<QComboBox>(QStringLiteral("desktop-report-filter-对比口径")), QStringLiteral("BUDGET"));
    EVENTUALLY_EQ(f.reports.requestsTo(Fake::kSnapshot).last().query.queryItemValue("compareType"), QStringLiteral("BUDGET"), 3000);
    EVENTUALLY_TRUE(f.find(QStringLiteral("desktop-analysis-kpis")) != nullptr, 3000);
    // A request that has reached the server says nothing about the screen yet, so the test waits
    // for the new caption. The KPI block is looked up afresh each time, because it can be replaced
    // when the answer arrives.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        const QWidget *shown = f.find(QStringLiteral("desktop-analysis-kpis"));
        return shown && textsUnder(shown).contains(QStringLiteral("较预算"));
    }));
    const QString kpis = textsUnder(f.find(QStringLiteral("desktop-analysis-kpis")));
    EXPECT_TRUE(kpis.contains(QStringLiteral("较预算")));
    // The figures come from the KPI's BUDGET entry: -0.05 reads -5.0% with its own summary text.
    // The MOM entry's +12.5% must be gone, which shows that the two are not mixed.
    EXPECT_TRUE(kpis.contains(QStringLiteral("-5.0%")));
    EXPECT_TRUE(kpis.contains(QStringLiteral("低于预算")));
    EXPECT_FALSE(kpis.contains(QStringLiteral("+12.5%")));
    EXPECT_TRUE(textsUnder(f.find(QStringLiteral("desktop-analysis-boss-summary"))).contains(QStringLiteral("较预算")));
    const QString all = textsUnder(page);
    // The point changes are differences of two shares without a sign: 0.3 - 0.25 gives 5.00, and
    // 0.004 - 0.01 gives 0.60 although the share fell. The rates keep their sign, so -0.02 reads
    // -2.0%.
    for (const char *text : {"关注", "1 项预警待跟进", "1 条动作已生成", "货币资金 5.00 个点", "其他资产 0.60 个点", "25.0%", "-2.0%", "60.0% · 600.00"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;
    expectHeadingsInOrder(page, {"老板摘要", "老板指标", "三表联动分析", "风险预警", "建议动作"});
    expectStatusPills(f.find(QStringLiteral("desktop-analysis-summary-facts")),
                      {{"较预算", QColor("#2E7D32")}, {"1 项预警待跟进", QColor("#B42318")}, {"1 条动作已生成", QColor("#B54708")}});
    // A blank priority reads P2; "High" is no exact risk level, so the risk cell is the amber 关注 pill.
    expectStatusPill(f.find(QStringLiteral("desktop-analysis-actions")), QStringLiteral("P2"), QColor("#B54708"));
    const auto riskPills = page->findChildren<QLabel *>(QStringLiteral("finance-detail-risk-pill"));
    // The fixture has one receivable in its top list, so exactly one risk pill may exist on the
    // whole page.
    ASSERT_EQ(riskPills.size(), 1);
    EXPECT_EQ(riskPills[0]->text(), QStringLiteral("关注"));
    expectStatusPill(riskPills[0]->parentWidget(), QStringLiteral("关注"), QColor("#D97706"));
    EXPECT_EQ(riskPills[0]->parentWidget()->width(), 104);
    EXPECT_EQ(riskPills[0]->x(), 10);
    kestrin::testing::saveScreenshot(f.centre.get(), QStringLiteral("finance_reports_analysis"));
}

TEST(BudgetExecutionPageView, YearAbnormalFilterDrillDownAndCopy)
{
    ReportsCentre f;
    fillReports(f.reports.data());
    f.openAnalysisTab();
    auto *page = f.openPage<BudgetExecutionPage>(QStringLiteral("desktop-analysis-open-budget"));
    ASSERT_NE(page, nullptr);
    // Plan 4 is the entry flagged as latest with the text "true". The loading flag is checked
    // along with it, because the plan is known before its figures have to be there.
    EVENTUALLY_TRUE(page->state()->planId() == 4 && !page->state()->isLoading(), 5000);
    const QString texts = textsUnder(page);
    // The chart paints its labels, so textsUnder cannot find them; the accessible name has the
    // same figures as text.
    EXPECT_TRUE(f.find(QStringLiteral("desktop-budget-trend-chart"))->accessibleName().contains(QStringLiteral("2月 93%")));
    // The abnormal count is 2 because 超支 and 偏低 both differ from 正常. The adjustment's difference
    // is worked out from mixed input, 800 - "1,000" = -200.00.
    for (const char *text : {"方案 V2", "2 项异常", "收入未达标，支出执行同时偏快", "未达目标", "超预算", "共 3 条 · 异常 2 条 · 当前查看本月口径",
                             "调整月 3 月  ·  调整前 1,000.00  ·  调整后 800.00  ·  差额 -200.00  ·  压缩"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    expectHeadingsInOrder(page, {"执行结论", "收支结余", "执行趋势", "执行明细", "最近调整"});
    // The colour follows the rate, not its rounded text: 84.96 is red although it reads 85.0%.
    const qsizetype reminders = budgetReminders(page->state()->figures()).size();
    ASSERT_GT(reminders, 0);
    expectStatusPills(f.find(QStringLiteral("desktop-budget-conclusion-pills")),
                      {{"收入 85.0%", QColor("#D92D20")}, {"支出 100.1%", QColor("#D97706")}, {"结余 70.0%", QColor("#D97706")},
                       {QStringLiteral("%1 项提醒").arg(reminders), QColor("#D97706")}});
    kestrin::testing::saveScreenshot(f.centre.get(), QStringLiteral("finance_reports_budget"));

    // The copied summary is the plain text of the visible rows.
    f.click(QStringLiteral("desktop-budget-export"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), buildBudgetSummaryText(page->state()->figures()));
    // The comparison above uses the builder on both sides and would pass even if the builder were
    // wrong, so one line is also checked as literal text.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("差旅费 | 本月预算 12,000.00 | 本月实际 13,500.00 | 累计实际 40,200.00 | 状态 超支\n")));

    // Drill-down on the leaf row: the row shows 加载中 while read and shown.
    auto *table = f.find<BudgetDetailTable>(QStringLiteral("desktop-budget-execution-table"));
    ASSERT_NE(table, nullptr);
    // Column 7 holds the action. The leaf row offers the drill-down and names its item for screen
    // readers, while the parent row has only "-".
    EXPECT_EQ(table->detailModel()->data(table->detailModel()->index(0, 7), Qt::AccessibleTextRole).toString(), QStringLiteral("明细 差旅费"));
    EXPECT_EQ(table->detailModel()->data(table->detailModel()->index(1, 7), Qt::DisplayRole).toString(), QStringLiteral("-"));
    // The action is a cell of the table and not a button, so the click goes to the viewport, at
    // the place the table itself reports for row 0.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->actionRect(0).center());
    QDialog *dialog = nullptr;
    EVENTUALLY_TRUE((dialog = openDialog(QStringLiteral("desktop-budget-category-detail-dialog"))) != nullptr, 3000);
    EXPECT_EQ(page->state()->loadingCategoryId(), 11);
    // The table is looked up again after each change of state, so that the checks read the one now
    // on the page and not a pointer from before.
    table = f.find<BudgetDetailTable>(QStringLiteral("desktop-budget-execution-table"));
    EXPECT_EQ(table->detailModel()->data(table->detailModel()->index(0, 7), Qt::DisplayRole).toString(), QStringLiteral("加载中"));
    const QString detail = textsUnder(dialog);
    // The amounts are shown in 万元 as they come, 1.2 as 1.20, and the missing actual amount gives
    // "- 万元" with its notice. The debit 12.5 gets the prefix 借, and the total is formatted in the
    // same way.
    for (const char *text : {"差旅费 · 明细", "2026年3月", "1.20 万元", "暂无实时数据", "- 万元", "2026-03-01 08:00:00", "借 12.50", "合计 12.50"})
        EXPECT_TRUE(detail.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(isInsideFinanceTabs(dialog->findChild<QWidget *>(QStringLiteral("desktop-budget-category-detail"))));
    kestrin::testing::saveScreenshot(dialog, QStringLiteral("finance_reports_category_detail"));
    // Both branches close the dialog: without a close button in the centre's lookup it is
    // rejected, otherwise its own button is clicked. The void casts give the two branches one
    // type.
    f.find<QAbstractButton>(QStringLiteral("desktop-budget-category-detail-close")) == nullptr
        ? void(dialog->reject())
        : void(QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("desktop-budget-category-detail-close")), Qt::LeftButton));
    // The id is cleared only after the dialog has closed, so the row stays marked for as long as
    // its details are on screen.
    EVENTUALLY_TRUE(!page->state()->loadingCategoryId(), 3000);

    // A parent row only says where to look.
    table = f.find<BudgetDetailTable>(QStringLiteral("desktop-budget-execution-table"));
    // The task is run to its end before the count is read. The one request is still the leaf
    // row's, so the parent row sent none.
    kestrin::fakes::waitForTask(page->state()->openCategoryDetail(page->state()->detailRows()[1]));
    EXPECT_EQ(f.reports.requestsTo(Fake::kCategoryDetail).size(), 1);

    // Only abnormal rows, then a year whose rows are all normal: the control row stays to turn the filter off.
    f.click(QStringLiteral("desktop-budget-only-abnormal"));
    table = f.find<BudgetDetailTable>(QStringLiteral("desktop-budget-execution-table"));
    EXPECT_EQ(table->detailModel()->rowCount(), 2);
    // The fake's rows are replaced before the year is chosen, because that choice starts the read.
    // The abnormal filter is still on at this point, so the single normal row is hidden.
    f.reports.data().detail = parsed(R"([{"itemName":"房租","status":"正常"}])");
    choose(f.find<QComboBox>(QStringLiteral("desktop-report-filter-年份")), QStringLiteral("2025"));
    EVENTUALLY_TRUE(page->state()->planId() == 8 && !page->state()->isLoading(), 5000);
    EXPECT_EQ(f.find(QStringLiteral("desktop-budget-execution-table")), nullptr);
    EXPECT_TRUE(textsUnder(page).contains(QStringLiteral("当前月份暂无预算执行明细。")));
    auto *toggle = f.find<QPushButton>(QStringLiteral("desktop-budget-only-abnormal"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), QStringLiteral("查看全部"));
    // The row is back right after the click, without a wait: the filter works on rows already
    // loaded and needs no new read.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(f.find<BudgetDetailTable>(QStringLiteral("desktop-budget-execution-table"))->detailModel()->rowCount(), 1);
}

TEST(FinanceReportViews, GridHeaderBarCardPlacementAndKpiColours)
{
    kestrin::testing::applyAppThemeOnce();
    QWidget host;
    QList<QWidget *> children{new QWidget, new QWidget, new QWidget};
    QWidget *grid = financeCardGrid(children, 280, 3, QStringLiteral("grid"), &host);
    // With a minimum of 280 and a gap of 16, two columns need 576 and three need 872. Width 600
    // thus gives (600 - 16) / 2 = 292, and 1200 gives (1200 - 32) / 3 = 389 after rounding down.
    // At 200 even one card is below the minimum and takes the full width.
    for (const auto &[width, columns, itemWidth] : std::vector<std::tuple<int, int, int>>{{600, 2, 292}, {200, 1, 200}, {1200, 3, 389}}) {
        grid->layout()->setGeometry(QRect(0, 0, width, 400));
        EXPECT_EQ(children[0]->width(), itemWidth) << width;
        EXPECT_EQ(children[1]->y() == children[0]->y(), columns > 1) << width;
    }

    FinanceHeaderBar bar(new QWidget, new QWidget);
    // 759 and 760 are the two sides of the switching point. Events are processed after each resize
    // so that the bar has arranged itself before it is asked.
    bar.resize(759, 300);
    bar.show();
    QApplication::processEvents();
    EXPECT_FALSE(bar.isSideBySide());
    bar.resize(760, 300);
    QApplication::processEvents();
    EXPECT_TRUE(bar.isSideBySide());

    auto *inside = new FinanceCard(QStringLiteral("内"), QString(), nullptr);
    // The same card class is used twice, and only its place differs: under the scope it turns
    // flat, under a plain widget it does not. Both hosts are shown before the cards are asked.
    FinanceInsightScope scope(inside);
    scope.show();
    auto *outside = new FinanceCard(QStringLiteral("外"), QString(), nullptr, &host);
    host.show();
    EXPECT_TRUE(inside->isFlat());
    EXPECT_FALSE(outside->isFlat());

    EXPECT_EQ(kpiDeltaColor(QStringLiteral("-3.0%")), QColor("#D92D20"));
    EXPECT_EQ(kpiDeltaColor(QStringLiteral("+12.5%")), QColor("#16A34A"));
    // Without a label and a rate the text is empty, so no stray space or sign is left on the card.
    EXPECT_EQ(summaryComparisonText({"", "", "", "", "", "", false}), QString());
    EXPECT_EQ(summaryComparisonText({"", "", "", "较上期", "+12.5%", "up", false}), QStringLiteral("较上期 +12.5%"));

    struct Cell
    {
        const char *text;
        int column;
        bool pill, right;
        QColor colour;
    };
    // The look depends on text and column together. Amounts and signed rates are aligned right,
    // while a lone "-" is not, although it gets the red of a negative value. 关注 in column 4
    // becomes a pill, and plain text keeps the default colour.
    for (const Cell &c : {Cell{"1,234.50", 2, false, true, QColor("#344054")}, Cell{"+12.5%", 3, false, true, QColor("#16A34A")},
                          Cell{"-", 2, false, false, QColor("#D92D20")}, Cell{"关注", 4, true, false, QColor("#D97706")},
                          Cell{"华东", 0, false, false, QColor("#243042")}}) {
        const DetailCellLook look = detailCellLook(QString::fromUtf8(c.text), c.column);
        EXPECT_EQ(look.pill, c.pill) << c.text;
        EXPECT_EQ(look.alignRight, c.right) << c.text;
        EXPECT_EQ(look.colour, c.colour) << c.text;
    }
}

TEST(FinanceReportCharts, BarsArePaintedWhereTheirGeometrySays)
{
    kestrin::testing::applyAppThemeOnce();
    const QList<kestrin::ui::FinanceChartSeries> series = trendCardSeries(parsed(R"([{"period":"1月","a":100,"b":50},{"period":"2月","a":80,"b":90}])"),
                                                                        {"a", "b"}, {"甲", "乙"});
    EXPECT_EQ(series[0].render, kestrin::ui::FinanceSeriesRender::bar);
    EXPECT_EQ(series[1].render, kestrin::ui::FinanceSeriesRender::line);
    FinanceTrendPlot plot({"1月", "2月"}, series);
    plot.resize(400, 220);
    const QImage picture = plot.grab().toImage();
    // The geometry is worked out again from the same periods, series and plot size that the widget
    // has, so any difference in the picture comes from the painting. Its rectangles start at the
    // plot area's corner, hence the shift below.
    const kestrin::ui::BarChartGeometry geometry = kestrin::ui::barChartGeometry({"1月", "2月"}, series, plot.plotArea().size());
    ASSERT_FALSE(geometry.bars.isEmpty());
    // Low in the first bar, clear of the line's marker at its middle.
    const QRectF bar = geometry.bars[0].rect.translated(plot.plotArea().topLeft());
    EXPECT_EQ(picture.pixelColor(QPointF(bar.center().x(), bar.bottom() - 10).toPoint()), QColor("#7AA2F7"));
    // Six pixels above the bar the background must show, so a bar painted too tall fails here
    // while the check inside it would still pass.
    EXPECT_EQ(picture.pixelColor(QPointF(bar.center().x(), bar.top() - 6).toPoint()), QColor("#F8FAFC"));

    BudgetTrendChartView chart(budgetTrendColumns(parsed("[200,300]"), parsed("[50,300]"), parsed("[]"), 1), QColor("#C7D6FF"), QColor("#4C68D7"));
    const QImage budget = chart.grab().toImage();
    const auto [budgetBar, actualBar] = chart.barRects(0);
    EXPECT_DOUBLE_EQ(budgetBar.height(), 112);
    EXPECT_EQ(budget.pixelColor(budgetBar.center().toPoint()), QColor("#C7D6FF"));
    EXPECT_EQ(budget.pixelColor(actualBar.center().toPoint()), QColor("#4C68D7"));
    EXPECT_EQ(budget.pixelColor(chart.barRects(1).first.center().toPoint()), QColor("#E5EAF3"));  // a stub after the month shown
    // Just above the budget bar the picture must match a spot at the left edge that no bar covers,
    // so the bar ends at the height its rectangle gives.
    EXPECT_EQ(budget.pixelColor(QPoint(int(budgetBar.center().x()), int(budgetBar.top()) - 4)), budget.pixelColor(QPoint(2, 60)));

    // Structure bars: each track filled in its colour up to its share of the largest value.
    std::unique_ptr<QWidget> structure(financeStructureCard(
        QStringLiteral("成本结构"), {{QStringLiteral("人工"), 100, QStringLiteral("100.00"), QColor("#2E7BEF")},
                                     {QStringLiteral("房租"), 25, QStringLiteral("25.00"), QColor("#16A34A")}}));
    // The card gets its natural height, is shown and handles its events before the tracks are
    // read; until the layout has run, their geometry would not be final.
    structure->resize(400, structure->sizeHint().height());
    structure->show();
    QApplication::processEvents();
    const QImage structurePicture = structure->grab().toImage();
    const QList<QFrame *> tracks = structure->findChildren<QFrame *>(QStringLiteral("finance-structure-track"));
    ASSERT_EQ(tracks.size(), 2);
    const QRect rent = tracks[1]->geometry();
    // Rent is 25 of the largest value 100, so a quarter of its track is filled: an eighth of the
    // way lies inside the fill, three quarters lies in the empty part. Labour fills its whole
    // track, so the same three-quarter point is coloured there.
    EXPECT_EQ(structurePicture.pixelColor(rent.left() + rent.width() / 8, rent.center().y()), QColor("#16A34A"));
    EXPECT_EQ(structurePicture.pixelColor(rent.left() + rent.width() * 3 / 4, rent.center().y()), QColor("#EFF2F6"));
    const QRect labour = tracks[0]->geometry();
    EXPECT_EQ(structurePicture.pixelColor(labour.left() + labour.width() * 3 / 4, labour.center().y()), QColor("#2E7BEF"));

    // The gauge: the assets bar split by weight, so a 50 % group fills the first half of it.
    const Json buckets = parsed(R"([{"bucket":"货币资金","ratio":0.5},{"bucket":"应收类资产","ratio":0.5}])");
    const AssetLiabilityBars bars = assetLiabilityBars(buckets, 60);
    std::unique_ptr<QWidget> gauge(assetLiabilityGauge(buckets, 60));
    gauge->resize(400, gauge->sizeHint().height());
    gauge->show();
    QApplication::processEvents();
    const QImage gaugePicture = gauge->grab().toImage();
    QWidget *assetsBar = nullptr;
    // The bar is picked by its shape: a direct child 16 pixels high and more than 100 wide, and of
    // several the uppermost. A change of that height in the gauge needs a change here as well.
    for (QWidget *child : gauge->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->height() == 16 && child->width() > 100 && (!assetsBar || child->y() < assetsBar->y()))
            assetsBar = child;
    ASSERT_NE(assetsBar, nullptr);
    const QRect assetsRect = assetsBar->geometry();
    // The probes at a quarter and at three quarters lie well clear of the split at the middle, so
    // rounding of the two halves cannot affect them.
    EXPECT_EQ(gaugePicture.pixelColor(assetsRect.left() + assetsRect.width() / 4, assetsRect.center().y()), bars.assets[0].colour);
    EXPECT_EQ(gaugePicture.pixelColor(assetsRect.left() + assetsRect.width() * 3 / 4, assetsRect.center().y()),
              bars.assets[1].colour);

    // Without a series the function returns a plain label with the notice instead of a chart, so
    // callers can only rely on getting a QWidget.
    std::unique_ptr<QWidget> empty(financeTrendChart({"1月"}, {}));
    ASSERT_NE(qobject_cast<QLabel *>(empty.get()), nullptr);
    EXPECT_EQ(qobject_cast<QLabel *>(empty.get())->text(), QStringLiteral("当前周期暂无趋势点。"));
}

}  // namespace report_views_test
