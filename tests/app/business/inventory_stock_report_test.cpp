// The stock query and the reports on the fake backend: as-of paths, report tabs, the stock
// breakdown by grouping and the stock-flow colours.
#include "inventory_screens_support.h"

using namespace inventory_screen_test;

// The steps share one section and one request log, so their order matters: [0], last() and the
// expected sizes count what earlier steps already sent. A load added in the middle shifts the
// later figures.
TEST(InventoryScreens, StockQueryAsOfPathsAndReportTabs)
{
    // Pinned before the section exists, because the default as-of date and the report range are
    // both taken from this day. On the real clock the expected 2026-05-10 and 2026-05-01 would not
    // hold.
    ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    InventorySection s;
    auto &data = s.fake.data();
    // The second warehouse has an empty id and so cannot be offered. The combo box below therefore
    // counts 2 entries: 全部仓库 and W3.
    data.warehouses = json(R"([{"id":"3","code":"W3","name":"主仓"},{"id":"","name":"无"}])");
    data.stockSummary = json(R"({"productCount":2,"totalQuantity":"7.5","totalValue":30,"lowStockCount":1})");
    // The first row gives no stock value, so the page has to work it out: 2.5 × 4 = 10.00. Its 2.5
    // lies above minStock 1, hence 正常. The second row has neither ids nor a price, and its
    // quantity 0 makes it 缺货.
    data.stockRows = json(R"([{"productId":7,"warehouseId":3,"productCode":"P7","productName":"螺丝","unitName":"个","warehouseName":"主仓",
        "quantity":2.5,"averagePrice":4,"minStock":1},{"productName":"垫片","quantity":0}])");
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::stock);
    // The page is looked up again on each poll because top() gives nothing usable until the page
    // is on the stack. ASSERT stops the test here, since the pointer taken next is dereferenced
    // without a check.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryStockQueryPage>() && s.top<InventoryStockQueryPage>()->table()->rowCount() == 2; }, 2000));
    auto *stock = s.top<InventoryStockQueryPage>();
    // Matching the end of the target also proves that nothing follows groupBy: an as-of date equal
    // to today is left out, and the request goes to the current-stock path, not to the balance
    // path.
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/stocks/page")[0].rawTarget.endsWith("/stocks/page?current=1&size=50&groupBy=warehouse"));
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/stocks/summary").size(), 1);
    EXPECT_EQ(stock->findChild<InventoryDateField *>("desktop-inventory-stock-as-of")->shownText(), "2026-05-10");
    EXPECT_EQ(stock->table()->cellText(0, 5), "2.50");
    EXPECT_EQ(stock->table()->cellText(0, 7), "10.00");
    EXPECT_EQ(stock->table()->cellText(0, 8), "正常");
    EXPECT_EQ(stock->table()->cellText(1, 8), "缺货");
    EXPECT_EQ(stock->findChild<QComboBox *>("desktop-inventory-stock-warehouse")->count(), 2);
    kestrin::testing::saveScreenshot(stock, "inventory-stock-query");

    // The date goes straight into the filter state, so nothing is loaded until the search click. A
    // day before the pinned today moves both the rows and the summary to the balance paths.
    stock->state().filters().asOfDate = QDate(2026, 5, 9);
    // The failure is carried by code and msg in the JSON body, and the answer must be in place
    // before the click that asks for it. Just the page path is overridden, so the summary request
    // still goes its normal way.
    s.server.respond("GET", "/financial/inventory/stocks/balance/page", FakeResponse::json(json(R"({"code":500,"msg":"历史库存不可用"})")));
    QTest::mouseClick(stock->findChild<QPushButton *>("desktop-inventory-filter-search"), Qt::LeftButton);
    // Waiting for the summary request as well as for loading() to end keeps the wait from passing
    // on the idle state before the new load has begun.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !stock->state().loading() && !s.fake.requestsTo("/financial/inventory/stocks/balance/summary").isEmpty(); }, 2000));
    // The as-of moment is the last whole second of the chosen day in local time, in milliseconds.
    // Computing it here lets the expected figure follow the time zone of the machine running the
    // test.
    const QString asOf = QString::number(QDateTime(QDate(2026, 5, 9), QTime(23, 59, 59)).toMSecsSinceEpoch());
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/stocks/balance/summary")[0].query.queryItemValue("asOf"), asOf);
    EXPECT_EQ(stock->findChild<QLabel *>("desktop-inventory-section-subtitle")->text(), "历史截止日库存余额");
    // A failed stock load keeps the figures and shows its error in the table.
    EXPECT_EQ(stock->table()->rowCount(), 0);
    EXPECT_TRUE(stock->table()->emptyText().contains("历史库存不可用"));
    EXPECT_EQ(stock->state().summary().value("productCount", 0), 2);

    // 重置 returns to 按仓库明细, today, all warehouses, no keyword, and reloads the current stock.
    choose(stock->findChild<QComboBox *>("desktop-inventory-stock-group"), "product");
    // Group, warehouse and keyword are changed but not searched for, so the reset has to undo
    // choices that were never sent.
    choose(stock->findChild<QComboBox *>("desktop-inventory-stock-warehouse"), "3");
    stock->findChild<QLineEdit *>("desktop-inventory-keyword")->setText("螺丝");
    // Taken before the click so the wait can demand exactly one further load. The historical
    // search does not count here, as it went to the balance path.
    const int currentLoads = int(s.fake.requestsTo("/financial/inventory/stocks/page").size());
    QTest::mouseClick(stock->findChild<QPushButton *>("desktop-inventory-filter-reset"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return int(s.fake.requestsTo("/financial/inventory/stocks/page").size()) == currentLoads + 1 && !stock->state().loading(); }, 2000));
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/stocks/page").last().rawTarget.endsWith("/stocks/page?current=1&size=50&groupBy=warehouse"));
    EXPECT_EQ(stock->findChild<QComboBox *>("desktop-inventory-stock-warehouse")->currentText(), "全部仓库");
    EXPECT_EQ(stock->findChild<QLineEdit *>("desktop-inventory-keyword")->text(), "");
    EXPECT_EQ(stock->findChild<InventoryDateField *>("desktop-inventory-stock-as-of")->shownText(), "2026-05-10");
    EXPECT_EQ(stock->findChild<QLabel *>("desktop-inventory-section-subtitle")->text(), "当前库存余额");
    s.stack()->pop();

    s.home->openInventoryEntry(InventoryEntryKind::report);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryReportPage>() && !s.top<InventoryReportPage>()->view()->state().loading(); }, 2000));
    auto *reports = s.top<InventoryReportPage>();
    // The partner list follows the tab: the purchase report asks for type 2, and the sale report
    // further down for type 1.
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/partners/array").last().query.queryItemValue("type"), "2");
    // The default range runs from the first of the pinned month to the pinned day, here 2026-05-01
    // to 2026-05-10.
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/reports/purchase-stat/page")[0].rawTarget.endsWith(
        "?current=1&size=50&startDate=2026-05-01&endDate=2026-05-10"));
    // Tab 0 is already showing, so clicking it must send nothing. The count covers the whole
    // server, and the short wait gives an unwanted request time to arrive before the comparison.
    const int before = s.server.requestCount();
    QTest::mouseClick(reports->findChild<QPushButton *>("desktop-inventory-report-tab-0"), Qt::LeftButton);
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(s.server.requestCount(), before);
    QTest::mouseClick(reports->findChild<QPushButton *>("desktop-inventory-report-tab-1"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !s.fake.requestsTo("/financial/inventory/reports/sale-stat/page").isEmpty(); }, 2000));
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/partners/array").last().query.queryItemValue("type"), "1");
    QTest::mouseClick(reports->findChild<QPushButton *>("desktop-inventory-report-tab-2"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !s.fake.requestsTo("/financial/inventory/reports/stock-flow/page").isEmpty() && !reports->view()->state().loading(); }, 2000));
    // Counted over the whole test, stock page included: after the searches, the reset and the tab
    // changes the warehouse list has been fetched just twice.
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/warehouses/list").size(), 2);
    // The business type travels as its Chinese label, so the text chosen here is also the query
    // value expected below.
    choose(reports->findChild<QComboBox *>("desktop-inventory-report-biz-type"), QStringLiteral("采购退货"));
    QTest::mouseClick(reports->view()->findChild<QPushButton *>("desktop-inventory-filter-search"), Qt::LeftButton);
    // Opening the tab made the first stock-flow request, so the search must bring the count to 2.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.fake.requestsTo("/financial/inventory/reports/stock-flow/page").size() == 2 && !reports->view()->state().loading(); }, 2000));
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/reports/stock-flow/page").last().query.queryItemValue("bizType"), "采购退货");
}

TEST(InventoryScreens, StockBreakdownByGroupingAndStockFlowColours)
{
    ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    InventorySection s;
    auto &data = s.fake.data();
    // The second row has a warehouse but no product. That makes it the case where grouping by
    // product cannot look up a product and falls back to the warehouse.
    data.stockRows = json(R"([{"productId":7,"warehouseId":3,"productName":"螺丝","warehouseName":"主仓","quantity":5},
                              {"warehouseId":4,"quantity":1}])");
    data.breakdown = json(R"([{"warehouseName":"主仓","productName":"螺丝","quantity":2.5,"averagePrice":4,"updateTime":"2026-05-09"}])");
    // One negative and one positive movement, a whole and a fractional quantity, so that both
    // colours and both quantity formats appear in a single load.
    data.reports["stock-flow"] = json(R"([{"billNo":"F-1","quantity":-3,"amount":-36},{"billNo":"F-2","quantity":2.5,"amount":10}])");
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::stock);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryStockQueryPage>() && s.top<InventoryStockQueryPage>()->table()->rowCount() == 2; }, 2000));
    auto *stock = s.top<InventoryStockQueryPage>();
    clickAction(stock->table(), 0, "查看");
    // The dialog's table does not exist until the dialog has opened, so it is searched for on each
    // poll and checked for null before its rows are counted.
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        auto *table = s.section->findChild<InventoryDataTable *>("desktop-inventory-breakdown-table");
        return table && table->rowCount() == 1;
    }, 2000));
    // The row also carries productId 7, but under warehouse grouping the breakdown is asked for by
    // warehouseId alone.
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/stocks/by-warehouse")[0].rawTarget.endsWith("by-warehouse?warehouseId=3"));
    auto *breakdown = s.section->findChild<InventoryDataTable *>("desktop-inventory-breakdown-table");
    EXPECT_EQ(breakdown->cellText(0, 2), "2.50");
    EXPECT_EQ(breakdown->cellText(0, 3), "4.00");
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-dialog-close"), Qt::LeftButton);
    // The next dialog is found by the same object name, so the old one has to be gone first or a
    // later lookup could hit it.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return s.section->findChild<QDialog *>("desktop-inventory-dialog") == nullptr; }, 1000));

    choose(stock->findChild<QComboBox *>("desktop-inventory-stock-group"), "product");
    QTest::mouseClick(stock->findChild<QPushButton *>("desktop-inventory-filter-search"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.fake.requestsTo("/financial/inventory/stocks/page").size() == 2 && !stock->state().loading(); }, 2000));
    // The fixture row is unchanged and still names 主仓, yet under product grouping this column
    // shows a dash.
    EXPECT_EQ(stock->table()->cellText(0, 4), "-");
    // The same row as before now leads to the by-product path with productId=7, since the grouping
    // decides which id is sent.
    clickAction(stock->table(), 0, "查看");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !s.fake.requestsTo("/financial/inventory/stocks/by-product").isEmpty(); }, 2000));
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/stocks/by-product")[0].rawTarget.endsWith("by-product?productId=7"));
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-dialog-close"), Qt::LeftButton);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return s.section->findChild<QDialog *>("desktop-inventory-dialog") == nullptr; }, 1000));
    clickAction(stock->table(), 1, "查看");  // no product: by warehouse
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.fake.requestsTo("/financial/inventory/stocks/by-warehouse").size() == 2; }, 2000));
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/stocks/by-warehouse")[1].rawTarget.endsWith("by-warehouse?warehouseId=4"));
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-dialog-close"), Qt::LeftButton);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return s.section->findChild<QDialog *>("desktop-inventory-dialog") == nullptr; }, 1000));
    s.stack()->pop();

    s.home->openInventoryEntry(InventoryEntryKind::report);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryReportPage>() && !s.top<InventoryReportPage>()->view()->state().loading(); }, 2000));
    auto *reports = s.top<InventoryReportPage>();
    QTest::mouseClick(reports->findChild<QPushButton *>("desktop-inventory-report-tab-2"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return reports->view()->table()->rowCount() == 2 && !reports->view()->state().loading(); }, 2000));
    const auto &rows = reports->view()->table()->rows();
    // A whole quantity is shown without decimals and a fractional one with two (-3, 2.50), while
    // an amount keeps two decimals even when whole (-36.00). Negative figures are red and positive
    // ones green.
    EXPECT_EQ(rows[0].cells[6].text, "-3");
    EXPECT_EQ(rows[0].cells[6].colour, QColor("#C83B36"));
    EXPECT_EQ(rows[0].cells[8].text, "-36.00");
    EXPECT_EQ(rows[0].cells[8].colour, QColor("#C83B36"));
    EXPECT_EQ(rows[1].cells[6].text, "2.50");
    EXPECT_EQ(rows[1].cells[6].colour, QColor("#16845B"));
    EXPECT_EQ(reports->view()->findChild<QLabel *>("desktop-inventory-section-subtitle")->text(), "当前筛选条件下共 2 条记录");
    kestrin::testing::saveScreenshot(reports, "inventory-reports");
    // Clearing both dates sends neither.
    QTest::mouseClick(reports->view()->findChild<InventoryDateField *>("desktop-inventory-report-start")->clearButton(), Qt::LeftButton);
    QTest::mouseClick(reports->view()->findChild<InventoryDateField *>("desktop-inventory-report-end")->clearButton(), Qt::LeftButton);
    QTest::mouseClick(reports->view()->findChild<QPushButton *>("desktop-inventory-filter-search"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.fake.requestsTo("/financial/inventory/reports/stock-flow/page").size() == 2 && !reports->view()->state().loading(); }, 2000));
    // The target ends right after size=50, which proves that cleared dates are left out entirely,
    // not sent as empty parameters.
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/reports/stock-flow/page").last().rawTarget.endsWith("stock-flow/page?current=1&size=50"));
}
