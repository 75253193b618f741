// The business pages on screen: pager and grid thresholds, the list page's states, the section's
// tabs and page stack, the workbench and analysis pages over the fake backend, and screenshots.
#include "support/app_theme.h"
#include "app/backend/session_store.h"
#include "app/business/analysis/analysis_entry_page.h"
#include "app/business/analysis/analysis_page.h"
#include "app/business/home/home_workbench_page.h"
#include "app/business/sales/business_detail_page.h"
#include "app/business/section/business_section.h"
#include "app/business/shared/business_list_page.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/business/workbench/business_workbench_page.h"
#include "app/ui/controls/column_grid.h"
#include "app/ui/controls/elided_label.h"
#include "app/ui/controls/list_pager.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/format/clock.h"
#include "app/ui/theme/theme.h"
#include "business_test_support.h"
#include "fakes/memory_secure_storage.h"
#include "support/screenshots.h"

#include <QApplication>

#include <algorithm>
#include <QBoxLayout>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
namespace ui = kestrin::ui;

namespace {

// The application's theme, as the running program has it.
void ensureTheme()
{
    kestrin::testing::applyAppThemeOnce();
}

// The login result holds a single organisation whose id equals currentOrgId, and the fake server's
// address is stored with it, so pages built on this store send their requests there. The theme is
// applied here because tests pass this call as a constructor argument, which runs before the
// section's widgets are built.
std::shared_ptr<kestrin::backend::SessionStore> signedInStore(FakeBackend &server)
{
    ensureTheme();
    auto store = std::make_shared<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    store->applyLoginResult(json(R"({"token":"t","currentOrgId":"100","userInfo":{"id":"u1","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"星河科技","spaceType":"STANDARD"}]})"),
                            "zs", server.baseUrl());
    return store;
}

}  // namespace

TEST(BusinessPager, WindowAndInfoText)
{
    struct Case
    {
        int page, pages, first, last;
    };
    // The window is at most five pages wide, centred on the current page and shifted to stay in
    // range: page 7 of 10 gives 5 to 9, while page 9 would reach 11 and so gives 6 to 10. A page
    // past the end counts as the last one (12 of 10 acts as 10), and zero pages still give a
    // window of 1 to 1.
    const Case cases[] = {{7, 10, 5, 9}, {9, 10, 6, 10}, {2, 3, 1, 3}, {1, 1, 1, 1}, {12, 10, 6, 10}, {1, 0, 1, 1}};
    for (const Case &c : cases) {
        const ui::PagerWindow window = ui::pagerWindow(c.page, c.pages);
        EXPECT_EQ(window.first, c.first) << c.page << "/" << c.pages;
        EXPECT_EQ(window.last, c.last) << c.page << "/" << c.pages;
    }
    // Pages hold ten rows here, so page 3 starts at 21, and its three rows end at 23.
    EXPECT_EQ(ui::pagerInfoText(3, 3, 23, 3), "显示 21–23 条，共 23 条");
    // With no rows both ends read 0; the start must not come out as 1.
    EXPECT_EQ(ui::pagerInfoText(1, 1, 0, 0), "显示 0–0 条，共 0 条");

    ui::ListPager pager;
    QList<int> asked;
    QObject::connect(&pager, &ui::ListPager::pageChanged, [&](int page) { asked.append(page); });
    pager.setState(12, 10, 100, 10);  // shown as the last page
    EXPECT_FALSE(pager.findChild<QPushButton *>("business-list-pager-next")->isEnabled());
    // Page 12 is clamped to 10, so the window is 6 to 10 and no button for page 5 exists.
    EXPECT_EQ(pager.findChild<QPushButton *>("business-list-page-5"), nullptr);
    // The pager only reports the wanted page and does not move by itself. After this click asks
    // for 9, page 10 is still the current one, which is why the later click on 10 adds nothing;
    // the owner has to call setState to change the page.
    QTest::mouseClick(pager.findChild<QPushButton *>("business-list-pager-previous"), Qt::LeftButton);
    QTest::mouseClick(pager.findChild<QPushButton *>("business-list-page-6"), Qt::LeftButton);
    QTest::mouseClick(pager.findChild<QPushButton *>("business-list-page-10"), Qt::LeftButton);  // current: inert
    EXPECT_EQ(asked, (QList<int>{9, 6}));
}

TEST(BusinessGrids, ColumnThresholds)
{
    // N columns need N times the minimum width plus 14 for each gap between them. Three columns of
    // 300 need 900 + 28 = 928 and two need 600 + 14 = 614; one pixel less drops a column.
    const std::tuple<int, int, int> fields[] = {{300 * 3 + 28, 300, 3}, {300 * 3 + 27, 300, 2}, {614, 300, 2}, {613, 300, 1}};
    for (const auto &[width, min, columns] : fields)
        EXPECT_EQ(ui::responsiveFieldColumns(width, min), columns) << width;
    // The overview goes from two columns straight to four at 900; there is no three-column step.
    const std::pair<int, int> overview[] = {{559, 1}, {560, 2}, {899, 2}, {900, 4}};
    for (const auto &[width, columns] : overview)
        EXPECT_EQ(analysisOverviewColumns(width), columns) << width;
    // These pairs sit one pixel below and exactly on a threshold, so a comparison changed from "at
    // least" to "more than" fails here.
    EXPECT_EQ(analysisMetricColumns(879), 2);
    EXPECT_EQ(analysisMetricColumns(880), 4);
    EXPECT_EQ(workStatColumns(259), 1);
    EXPECT_EQ(workStatColumns(260), 2);
    EXPECT_EQ(workActionColumns(339), 1);
    EXPECT_EQ(workActionColumns(340), 2);
    EXPECT_EQ(workActionColumns(520), 3);

    // At 928 the three columns are exactly 300 wide. The second item starts at 300 + 14 = 314, the
    // fourth opens the second row at 40 + 14 = 54, and two rows of 40 with one gap make 94.
    ui::ColumnGrid grid([](int w) { return ui::responsiveFieldColumns(w, 300); }, 14, 14);
    for (int i = 0; i < 4; ++i) {
        auto *item = new QWidget;
        item->setFixedHeight(40);
        grid.addItem(item);
    }
    grid.resize(928, grid.heightForWidth(928));
    grid.show();
    EXPECT_EQ(grid.items()[1]->x(), 314);
    EXPECT_EQ(grid.items()[3]->y(), 54);
    EXPECT_EQ(grid.heightForWidth(928), 94);
}

TEST(BusinessListPageView, StatesAndNarrowColumns)
{
    // Rows supply their texts under these column keys. The meta column is the only one with the
    // sixth value set, and it is the column that must disappear at the 700 width below.
    BusinessListConfig config{"项目台账列表", "查看项目", "项目台账",
                              {{"number", "编号", 2}, {"name", "名称", 3}, {"meta", "金额 / 负责人", 3, -1, false, true},
                               {"status", "当前状态", 2, 0, true}},
                              "暂无项目台账", "当前没有可展示的项目台账数据。", ""};
    ensureTheme();
    BusinessListPage page(config, nullptr);
    page.resize(1000, 700);
    page.show();
    EXPECT_EQ(page.findChild<QWidget *>("desktop-business-list-create"), nullptr);

    BusinessListView view;
    // A first load has no rows to keep on screen, so it shows six skeleton rows and leaves the
    // progress bar hidden. Refresh is disabled while loading.
    view.loading = true;
    page.setState(view);
    auto *skeleton = page.findChild<QWidget *>("desktop-business-list-skeleton");
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(skeleton->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 6);
    EXPECT_FALSE(page.findChild<QProgressBar *>("desktop-business-list-progress")->isVisible());
    EXPECT_FALSE(page.findChild<QPushButton *>("desktop-business-list-refresh")->isEnabled());

    // The same view without the loading flag is a finished, empty result: the empty notice
    // replaces the skeleton, and the pager stays hidden because there is nothing to page through.
    view.loading = false;
    page.setState(view);
    EXPECT_NE(page.findChild<QWidget *>("desktop-business-list-empty"), nullptr);
    EXPECT_EQ(page.findChild<QLabel *>("desktop-business-list-count")->text(), "0 条");
    EXPECT_FALSE(page.findChild<QWidget *>("desktop-business-list-pager")->isVisible());

    // The status key is left out on purpose, to get the "-" placeholder, and the name holds
    // markup, to prove that it is shown literally.
    view.rows = {{{{"number", "P-1"}, {"name", "<b>粗</b>"}, {"meta", "100 · 王"}}, QColor("#245493")}};
    view.total = 23;
    view.page = 3;
    view.pageCount = 3;
    // Loading with rows present is a reload: the progress bar shows and the rows stay. The error
    // text is set at the same time and must not remove them either.
    view.loading = true;
    view.errorText = "读取失败";
    page.setState(view);
    QApplication::processEvents();
    EXPECT_TRUE(page.findChild<QProgressBar *>("desktop-business-list-progress")->isVisible());
    // The start comes from the page number and the end from the rows actually present: page 3
    // starts at 21 and its single row also ends there, although the total is 23.
    EXPECT_EQ(page.findChild<QLabel *>("business-list-pager-info")->text(), "显示 21–21 条，共 23 条");
    auto *row = page.findChild<QWidget *>("desktop-business-list-row-0");
    ASSERT_NE(row, nullptr);
    QStringList texts;
    for (auto *label : row->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("100 · 王"));
    EXPECT_TRUE(texts.contains("-"));  // missing status text
    // Without this flag the loop would pass unnoticed if no label carried the markup text.
    bool sawMarkupCell = false;
    for (auto *label : row->findChildren<kestrin::ui::ElidedLabel *>())
        if (label->fullText() == "<b>粗</b>") {
            sawMarkupCell = true;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);  // server texts never render as rich text
        }
    EXPECT_TRUE(sawMarkupCell);
    int activated = -1;
    QObject::connect(&page, &BusinessListPage::rowActivated, [&](int r) { activated = r; });
    QTest::mouseClick(page.findChild<QPushButton *>("desktop-business-list-view-0"), Qt::LeftButton);
    EXPECT_EQ(activated, 0);
    kestrin::testing::saveScreenshot(&page, "business-list-page");

    page.resize(700, 700);
    QApplication::processEvents();
    // The row is looked up again after the resize, so the test does not depend on the old widget
    // surviving the change of columns.
    row = page.findChild<QWidget *>("desktop-business-list-row-0");
    QStringList narrow;
    for (auto *label : row->findChildren<QLabel *>())
        narrow << label->text();
    EXPECT_FALSE(narrow.contains("100 · 王"));
}

TEST(BusinessListFilterBarView, FieldsWrapAndStandOnACommonBottomEdge)
{
    BusinessListFilterBar bar;
    bar.addField("状态", new QWidget, 170);
    bar.addField("日期", new QWidget, 150);
    bar.addField("关键字", new QWidget, 290);
    // Nothing lays the bar out from above, so the test has to give it the height it asks for at
    // this width.
    bar.resize(1000, bar.heightForWidth(1000));
    bar.show();
    QApplication::processEvents();
    auto *query = bar.findChild<QPushButton *>("desktop-business-list-query");
    auto *reset = bar.findChild<QPushButton *>("desktop-business-list-reset");
    // The field containers have no object names, so they are taken to be the direct children that
    // are neither of the two buttons.
    QList<QWidget *> fields;
    for (QWidget *child : bar.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != query && child != reset)
            fields << child;
    ASSERT_EQ(fields.size(), 3);
    // Child order need not match the order on screen; sorting by x makes index 0 the leftmost
    // field for all the checks below. The sort happens while the bar is on one line, since x no
    // longer tells the order once it wraps.
    std::sort(fields.begin(), fields.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    // Wide: one line, 12 apart, the buttons after the fields, all on one bottom edge.
    EXPECT_EQ(fields[1]->x(), fields[0]->geometry().right() + 1 + 12);
    // QRect::right() and bottom() are the last pixel inside the rectangle, so the distance checks
    // add 1 before the gap of 12.
    EXPECT_GT(query->x(), fields[2]->geometry().right());
    EXPECT_EQ(query->geometry().bottom(), fields[0]->geometry().bottom());
    EXPECT_EQ(reset->geometry().bottom(), fields[2]->geometry().bottom());
    const int oneLine = bar.heightForWidth(1000);

    // Narrow: the row wraps, lines 12 apart, and the bar grows.
    const int narrow = 16 + 170 + 12 + 150 + 16 + 20;
    // The narrow width is 16 + 170 + 12 + 150 + 16 + 20 = 384. The first two fields fit with 20 to
    // spare, but the third would need another 12 + 290, so it has to wrap.
    EXPECT_GT(bar.heightForWidth(narrow), oneLine);
    bar.resize(narrow, bar.heightForWidth(narrow));
    QApplication::processEvents();
    EXPECT_EQ(fields[0]->y(), fields[1]->y());
    EXPECT_EQ(fields[2]->y(), fields[0]->geometry().bottom() + 1 + 12);
    // The buttons wrap too: the query button must end before the right margin of 16.
    EXPECT_LE(query->geometry().right(), narrow - 16);
}

TEST(BusinessSectionFrame, TabsArePagedLazilyAndOtherTabsPopToRoot)
{
    FakeBackend server;
    // Any list request under this path gets an empty page, so every page the section opens can
    // finish loading.
    server.handle("GET", "/biz/*", [](const FakeRequest &) { return FakeResponse::json(pageOf(0, 0, 0)); });
    BusinessSection section(signedInStore(server), "scope");
    section.resize(1200, 800);
    section.show();
    // Only the first tab has its page at the start; the others are built when they are first
    // selected.
    EXPECT_TRUE(section.isTabOpened(0));
    EXPECT_FALSE(section.isTabOpened(3));
    EXPECT_EQ(section.findChild<QWidget *>("desktop-business-tab-0")->objectName(), "desktop-business-tab-0");

    auto *workbench = section.findChild<BusinessWorkbenchPage *>();
    ASSERT_NE(workbench, nullptr);
    // The awaited call returns only when the opened page has left the stack, and this flag records
    // that moment.
    bool ended = false;
    auto wait = [&]() -> QCoro::Task<> {
        co_await openBusinessPage(workbench, {BusinessPageId::contractList, section.session(), {}, {}, {}, true});
        ended = true;
    };
    // The lambda is kept in a named variable because its coroutine still uses the captures after
    // it suspends; a temporary closure would be gone by then. The page is pushed before the first
    // suspension, so the count can be checked right away.
    wait();
    EXPECT_EQ(section.pageStack()->pushedCount(), 1);
    // The registered contract list is on top.
    EXPECT_NE(section.pageStack()->currentWidget()->findChild<QWidget *>("desktop-business-list-page"), nullptr);
    EXPECT_FALSE(workbench->isTopPage());

    section.selectTab(0);  // same tab: the pushed page stays
    EXPECT_EQ(section.pageStack()->pushedCount(), 1);
    // Selecting another tab removes the pushed pages, which also resumes the coroutine waiting on
    // the contract list. It sets the flag that is checked further down.
    QTest::mouseClick(section.findChild<QPushButton *>("desktop-business-tab-item-3"), Qt::LeftButton);
    EXPECT_EQ(section.pageStack()->pushedCount(), 0);
    // The looks of the old and the new tab change over 200 ms, not at once.
    auto *strip = section.findChild<SectionTabStrip *>("desktop-business-navigation-strip");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->selectedIndex(), 3);
    // These two checks must come directly after the click, with no waiting in between, to catch
    // the change while it is under way.
    EXPECT_LT(strip->lookProgress(3), 1.0);
    EXPECT_GT(strip->lookProgress(0), 0.0);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return strip->lookProgress(3) == 1.0 && strip->lookProgress(0) == 0.0; }, 1000));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return ended; }, 1000));
    EXPECT_TRUE(section.isTabOpened(3));
    // A tab's page is kept after its first opening: leaving and coming back must return the same
    // widget, not a rebuilt one. Tab 1 was never selected, so it still has no page.
    QWidget *inventory = section.tabPage(3);
    section.selectTab(0);
    section.selectTab(3);
    EXPECT_EQ(section.tabPage(3), inventory);
    EXPECT_FALSE(section.isTabOpened(1));
}

TEST(BusinessWorkbenchScreen, FiguresRemindersAndRecentLists)
{
    // Fixes the current time, so a plan dated 1 January 2026 lies in the past on whatever day the
    // test runs.
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 7, 5), QTime(9, 30)));
    FakeBackend server;
    server.handle("GET", "/biz/*", [](const FakeRequest &) { return FakeResponse::json(pageOf(0, 0, 0)); });
    // The path serves two different requests, told apart by page size. Size 3 is the recent list
    // and gets three orders out of 42; other sizes get two orders awaiting approval, which feed
    // the reminder count. The arguments of pageOf are the total, the first id, the number of
    // records and the record to repeat.
    server.handle("GET", "/biz/sales-order/page", [](const FakeRequest &r) {
        if (r.query.queryItemValue("pageSize") == "3")
            return FakeResponse::json(pageOf(42, 1, 3, json(R"({"orderNo":"SO-2026","orderName":"华东项目设备","partyName":"星河",
                "totalAmount":1234567.5,"approvalStatus":"APPROVED","status":"PERFORMING"})")));
        return FakeResponse::json(pageOf(2, 1, 2, json(R"({"orderNo":"SO","approvalStatus":"APPROVING"})")));
    });
    server.handle("GET", "/biz/receivable-plan/page", [](const FakeRequest &) {
        return FakeResponse::json(pageOf(1, 50, 1, json(R"({"sourceType":2,"sourceId":7,"outstandingAmount":100,"planDate":"2026-01-01"})")));
    });
    BusinessSection section(signedInStore(server), "scope");
    section.resize(1280, 1100);
    section.show();
    // Index 2 is the third preview row, so the wait ends only when the whole recent list is on
    // screen.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return section.findChild<QWidget *>("desktop-business-preview-row-2") != nullptr; }, 5000));
    auto *workbench = section.findChild<BusinessWorkbenchPage *>();
    // The two orders with status APPROVING in the answer above make this figure 2.
    EXPECT_EQ(reminderHighlightCount(&workbench->state().preview()->reminders[0], ReminderHighlightTag::pendingApproval), 2);
    auto *category = section.findChild<QWidget *>("desktop-business-reminder-category-4");
    ASSERT_NE(category, nullptr);
    QApplication::processEvents();
    kestrin::testing::saveScreenshot(&section, "business-workbench");
    // A quick-entry tile is at least 78 high and holds its icon, title and subtitle without overlap.
    auto *tile = section.findChild<QWidget *>("desktop-business-quick-0");
    ASSERT_NE(tile, nullptr);
    // The fixed minimum alone would not show that the contents fit, so the tile is also compared
    // with the height its own layout asks for.
    EXPECT_GE(tile->height(), 78);
    EXPECT_GE(tile->height(), tile->sizeHint().height());

    // The refresh signal reloads only while the workbench is the top page.
    const int before = server.requestCount();
    section.session()->notifyRefresh();
    // Both conditions are needed: loading() can still be false before the reload starts, so a new
    // request has to be seen first.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestCount() > before && !workbench->state().loading(); }, 5000));
    // What the workbench asks for; the list opened over it loads from other paths.
    QSet<QString> workbenchPaths;
    // Only requests sent after the first load are taken, which gives the paths one reload touches.
    for (const FakeRequest &request : server.requests().mid(before))
        workbenchPaths.insert(request.path);
    // The total request count is of no use once the party list is open, because that list sends
    // requests of its own. Counting by path keeps the two apart.
    const auto workbenchRequests = [&] {
        int count = 0;
        for (const FakeRequest &request : server.requests())
            count += workbenchPaths.contains(request.path) ? 1 : 0;
        return count;
    };
    const int workbenchLoads = workbenchRequests();
    openBusinessPage(workbench, {BusinessPageId::partyList, section.session(), {}, {}, {}, true});
    section.session()->notifyRefresh();
    // Checked at once for a reload that starts inside the signal, then again after 300 ms for one
    // that starts late.
    EXPECT_FALSE(workbench->state().loading());
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(workbenchRequests(), workbenchLoads);

    // Switching tabs also drops the party list opened above, so the stack is back at its root.
    section.selectTab(2);
    EXPECT_EQ(section.pageStack()->pushedCount(), 0);
    ASSERT_NE(section.findChild<QWidget *>("desktop-business-analysis-overview"), nullptr);
    kestrin::testing::saveScreenshot(&section, "business-analysis-entry");
}

TEST(BusinessAnalysisScreen, QueryCountFocusAndDialogs)
{
    FakeBackend server;
    // The target packs three texts separated by ##SF##. Only the first item has a path to open,
    // and six items are one more than the card shows.
    Json focus = Json::array();
    for (int i = 0; i < 6; ++i)
        focus.push_back(Json{{"target", "SO-" + std::to_string(i) + "##SF##客户##SF##内容"}, {"signal", "还没到账"},
                             {"owner", "王"}, {"actionPath", i == 0 ? "/biz-manage/ledger/sales-order-detail/5" : ""}});
    server.envelope("GET", "/biz/analysis/sales",
                    Json{{"refreshTime", "2026-07-05T08:00:00"},
                         {"metricCards", Json::array({Json{{"label", "订单金额"}, {"value", "15000000"}}})},
                         {"stageStats", Json::array({Json{{"label", "执行中"}, {"count", 3}, {"rate", 0.5}, {"amount", 40000}}})},
                         {"focusItems", focus},
                         {"insights", Json::array({"回款 4000000 元待跟进"})}});
    server.envelope("GET", "/biz/party/page", json(R"({"records":[{"id":3,"partyName":"星河","partyCode":"C3"}]})"));
    // The page holds a plain pointer to this session. Declaring the session before the stack means
    // it is destroyed after the stack, and so outlives the page on it.
    BusinessSession session(signedInStore(server), "scope");
    ui::PageStack stack;
    stack.setRootPage(new QWidget);
    stack.resize(1200, 900);
    stack.show();
    auto *page = new BusinessAnalysisPage(BusinessAnalysisKind::sales, &session);
    stack.push(page);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->findChild<QWidget *>("analysis-focus-card") != nullptr; }, 5000));
    EXPECT_EQ(page->findChild<kestrin::ui::ElidedLabel *>("desktop-business-analysis-subtitle")->fullText(), "更新于 2026-07-05 08:00:00");
    // The total comes from the stage counts: the single stage in the answer has a count of 3.
    EXPECT_EQ(page->findChild<QLabel *>("desktop-business-analysis-total")->text(), "订单总数 3单");
    EXPECT_NE(page->findChild<QWidget *>("analysis-focus-view-all"), nullptr);
    // Rows 0 to 4 are shown; the sixth item is reached only through the view-all control.
    EXPECT_NE(page->findChild<QWidget *>("analysis-focus-row-4"), nullptr);
    EXPECT_EQ(page->findChild<QWidget *>("analysis-focus-row-5"), nullptr);
    QApplication::processEvents();
    kestrin::testing::saveScreenshot(&stack, "business-analysis-sales");
    // Resizes the whole stack and reads how the two-column block is laid out. The page uses 40 of
    // the width itself, so 860 leaves 820 for the content, the first width at which the halves
    // stand side by side.
    auto blockDirection = [&](int width) {
        stack.resize(width, 900);
        QApplication::processEvents();
        auto *block = page->findChild<QWidget *>("analysis-two-column");
        return qobject_cast<QBoxLayout *>(block->layout())->direction();
    };
    EXPECT_EQ(blockDirection(859), QBoxLayout::TopToBottom);  // 819 of content
    EXPECT_EQ(blockDirection(860), QBoxLayout::LeftToRight);
    stack.resize(1200, 900);

    // A picked customer counts; the query carries it.
    page->state().filters().partyId = 3;
    page->state().filters().partyLabel = "星河（C3）";
    // The spaces around the number must be trimmed: the request below carries orderNo=SO-1.
    page->findChild<QLineEdit *>("analysis-filter-订单编号")->setText(" SO-1 ");
    // With no owner set, the customer and the order number are the two filters counted on the
    // button.
    page->state().filters().ownerId = std::nullopt;
    QTest::mouseClick(page->findChild<QPushButton *>("desktop-business-analysis-query"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page->state().loading(); }, 5000));
    EXPECT_EQ(page->findChild<QPushButton *>("desktop-business-analysis-query")->text(), "查询 (2)");
    // Compares the raw target, so it also fixes the base path, the order of the parameters and the
    // fact that unset filters are left out.
    EXPECT_EQ(server.requestsTo("/biz/analysis/sales").last().rawTarget, "/harbor/biz/analysis/sales?partyId=3&orderNo=SO-1");

    // Focus row with a sales-order path opens the sales-order detail page over the analysis.
    QTest::mouseClick(page->findChild<QWidget *>("analysis-focus-row-0"), Qt::LeftButton);
    // The analysis page was itself pushed over the root, so the detail page makes the count two.
    EXPECT_EQ(stack.pushedCount(), 2);
    auto *detail = qobject_cast<kestrin::business::BusinessDetailPage *>(stack.topPage());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->kind(), kestrin::ui::BusinessDetailKind::salesOrder);
}

TEST(BusinessWorkbenchScreen, ReminderDialogOpensTheItemsDetailAndReloadsWhenItCloses)
{
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 7, 5), QTime(9, 30)));
    FakeBackend server;
    server.handle("GET", "/biz/*", [](const FakeRequest &) { return FakeResponse::json(pageOf(0, 0, 0)); });
    // The recent list stays empty while the reminder query gets one project, with id 31. That id,
    // the number and the name are what the detail page must show later.
    server.handle("GET", "/biz/project/page", [](const FakeRequest &r) {
        if (r.query.queryItemValue("pageSize") == "3")
            return FakeResponse::json(pageOf(0, 0, 0));
        return FakeResponse::json(pageOf(1, 31, 1, json(R"({"projectNo":"P-31","projectName":"桥梁","approvalStatus":"APPROVING"})")));
    });
    BusinessSection section(signedInStore(server), "scope");
    section.resize(1280, 900);
    section.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return section.findChild<QWidget *>("desktop-business-reminder-category-0") != nullptr; }, 5000));
    auto *workbench = section.findChild<BusinessWorkbenchPage *>();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !workbench->state().loading(); }, 5000));
    QTest::mouseClick(section.findChild<QPushButton *>("desktop-business-section-业务提醒-view-all"), Qt::LeftButton);
    QWidget *dialog = nullptr;
    // The dialog is a window of its own, so it is searched for among the top-level widgets and not
    // under the section. The visibility check skips one that exists but is not on screen.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "desktop-business-reminder-dialog" && w->isVisible())
                dialog = w;
        return dialog != nullptr;
    }, 2000));
    ASSERT_NE(dialog->findChild<QPushButton *>("desktop-business-reminder-dialog-close"), nullptr);
    auto *item = dialog->findChild<QWidget *>("desktop-business-reminder-item-0");
    ASSERT_NE(item, nullptr);
    QStringList texts;
    for (auto *label : item->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("进入处理"));
    QTest::mouseClick(item, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return section.pageStack()->pushedCount() == 1; }, 2000));
    auto *detail = qobject_cast<kestrin::business::BusinessDetailPage *>(section.pageStack()->topPage());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->kind(), kestrin::ui::BusinessDetailKind::project);
    EXPECT_EQ(detail->id(), 31);
    EXPECT_EQ(detail->title(), "项目 · P-31 · 桥梁");

    // The detail page's own requests must be over before the count is taken; otherwise one of them
    // could pass for the workbench's reload.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !detail->loading(); }, 3000));
    const int before = server.requestCount();
    section.pageStack()->pop(detail);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestCount() > before; }, 2000));  // closing reloads
    EXPECT_EQ(section.pageStack()->pushedCount(), 0);
}

// The business section over a backend whose lists are all empty, its workbench loaded.
class EmptyWorkbenchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The answer has to be registered before the section is built and shown, because that
        // starts the first load.
        server.handle("GET", "/biz/*", [](const FakeRequest &) { return FakeResponse::json(pageOf(0, 0, 0)); });
        section = std::make_unique<BusinessSection>(signedInStore(server), "scope");
        section->resize(1280, 1000);
        section->show();
        workbench = section->findChild<BusinessWorkbenchPage *>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use this
        // pointer without checking it.
        ASSERT_NE(workbench, nullptr);
        EVENTUALLY_TRUE(!workbench->state().loading(), 5000);
    }

    // Members are destroyed in reverse order, so the section goes before the server it talks to.
    // The workbench pointer does not own anything; the page belongs to the section.
    FakeBackend server;
    std::unique_ptr<BusinessSection> section;
    BusinessWorkbenchPage *workbench = nullptr;
};

// The quick-entry card is 264 high from a 520-wide page on: at every column count its rule gives (2, 3 and 5), each
// tile is at least 78 high and lies whole inside the card with its icon, title and subtitle.
TEST_F(EmptyWorkbenchTest, QuickEntryTilesFitTheirCardAtEveryColumnCount)
{
    auto *card = section->findChild<QWidget *>("desktop-business-section-快捷操作");
    auto *grid = section->findChild<ui::ColumnGrid *>("desktop-business-quick-grid");
    ASSERT_NE(card, nullptr);
    ASSERT_NE(grid, nullptr);

    struct Case { int sectionWidth; int columns; bool fixedCard; };
    // The column count does not grow steadily with the section: 900 gives five, 1000 and 1100 give
    // three, and 1280 gives five again. Widths on both sides of that drop are therefore needed. At
    // 480 the card height is not fixed, so only the fit is checked.
    const Case cases[] = {{480, 2, false}, {600, 3, true}, {900, 5, true}, {1000, 3, true}, {1100, 3, true},
                          {1280, 5, true}, {1600, 5, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sectionWidth);
        section->resize(c.sectionWidth, 1000);
        // The second pass lets layout work set off by the first one settle before any geometry is
        // read.
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(grid->columns(), c.columns);
        if (c.fixedCard)
            EXPECT_EQ(card->height(), 264);
        // One pixel is taken off each side, so a tile that touches the card's edge counts as not
        // fitting.
        const QRect inside = card->rect().adjusted(1, 1, -1, -1);
        for (int i = 0; i < 5; ++i) {
            auto *tile = section->findChild<QWidget *>(QStringLiteral("desktop-business-quick-%1").arg(i));
            ASSERT_NE(tile, nullptr);
            SCOPED_TRACE(i);
            EXPECT_GE(tile->height(), 78);
            // A tile's own position is relative to its parent, so it is mapped into the card, and
            // below into the grid, before the rectangles are compared.
            const QRect inCard(tile->mapTo(card, QPoint(0, 0)), tile->size());
            EXPECT_TRUE(inside.contains(inCard)) << "tile at " << inCard.y() << ".." << inCard.bottom()
                                                 << " in a card " << card->height() << " high";
            EXPECT_TRUE(grid->rect().contains(QRect(tile->mapTo(grid, QPoint(0, 0)), tile->size())));
            for (auto *label : tile->findChildren<QLabel *>())
                EXPECT_TRUE(tile->rect().contains(label->geometry())) << label->text().toStdString();
        }
        kestrin::testing::saveScreenshot(section.get(), QStringLiteral("business-workbench-%1").arg(c.sectionWidth));
    }
}

// An order or project saved after its form was closed reloads the workbench's figures; other forms do not.
TEST_F(EmptyWorkbenchTest, AnOrderOrProjectSavedAfterItsFormClosedReloads)
{
    // The count is taken anew for each form, and each pass waits for loading to end, so a late
    // request from the first reload cannot satisfy the second check.
    for (const BusinessPageId form : {BusinessPageId::salesOrderForm, BusinessPageId::projectForm}) {
        const int before = server.requestCount();
        section->session()->notifySavedAfterClose(form, 7);
        EVENTUALLY_TRUE(server.requestCount() > before && !workbench->state().loading(), 5000);
    }
    const int settled = server.requestCount();
    section->session()->notifySavedAfterClose(BusinessPageId::partyForm, 7);
    // No event marks a reload that does not happen, so the test gives it 100 ms to appear before
    // comparing the counts.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(server.requestCount(), settled);
}
