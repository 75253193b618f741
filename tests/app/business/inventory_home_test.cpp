// The inventory home on the fake backend: its figures, pending rows and chooser, no backend
// address, and a new session scope reloading the home and the open list.
#include "inventory_screens_support.h"

using namespace inventory_screen_test;

TEST(InventoryScreens, HomeFiguresPendingRowsAndChooser)
{
    InventorySection s;
    fillPurchaseData(s.fake.data());
    s.open();
    const auto todo = s.fake.requestsTo("/financial/inventory/dashboard/todo/page");
    // Opening the section must read the pending rows exactly once.
    ASSERT_EQ(todo.size(), 1);
    EXPECT_TRUE(todo[0].rawTarget.endsWith("/dashboard/todo/page?current=1&size=4")) << todo[0].rawTarget.toStdString();
    // The raw target carries the path prefix of the backend address, here /harbor, while
    // requestsTo is asked with the path after it.
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/dashboard/summary")[0].rawTarget, "/harbor/financial/inventory/dashboard/summary");
    EXPECT_FALSE(s.section->findChild<InventoryNoticeBanner *>()->isVisible());
    QStringList lineValues;
    for (auto *label : s.home->findChildren<QLabel *>("desktop-inventory-metric-line-value"))
        lineValues << label->text();
    // The labels are gathered by walking the child objects, so this compares their order as well
    // as their texts.
    EXPECT_EQ(lineValues, (QStringList{"67%", "33%", "0", "0"}));
    QStringList hints;
    for (auto *label : s.home->findChildren<ui::ElidedLabel *>("desktop-inventory-metric-hint"))
        hints << label->fullText();
    EXPECT_EQ(hints, (QStringList{"采购单 0 张", "销售单 3 张"}));

    InventoryDataTable *pending = s.home->pendingTable();
    ASSERT_EQ(pending->rowCount(), 3);
    EXPECT_EQ(pending->cellText(1, 0), "库存盘点");
    EXPECT_EQ(pending->cellText(2, 0), "单据");
    EXPECT_EQ(pending->cellText(2, 1), "-");
    clickAction(pending, 1, "查看");  // a stock check opens nothing
    // The row itself is pressed as well as its action, since either could open a page.
    QTest::mouseClick(pending->canvas(), Qt::LeftButton, {}, pending->rowRect(1).center());
    EXPECT_EQ(s.stack()->pushedCount(), 0);
    // The 查看 of a pending row is a named, pressable button for assistive tools.
    QAccessibleInterface *canvas = kestrin::test_support::accessibleOf(pending->canvas());
    ASSERT_EQ(canvas->childCount(), 3);
    ASSERT_EQ(canvas->child(1)->childCount(), 1);
    EXPECT_EQ(canvas->child(1)->child(0)->text(QAccessible::Name), "查看");
    EXPECT_TRUE(canvas->child(1)->child(0)->state().disabled);
    EXPECT_FALSE(canvas->child(0)->child(0)->state().disabled);

    // The chooser: close and an outside click open nothing; choosing 采购退货 opens its list.
    QTest::mouseClick(s.section->findChild<QWidget *>("desktop-inventory-group-0"), Qt::LeftButton);
    auto *close = waitForChild<QPushButton>(s.section.get(), "desktop-inventory-choice-close");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    // A page could be pushed a little later, so the test lets some time pass before it takes the
    // absence of one as proven.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(s.stack()->pushedCount(), 0);
    QTest::mouseClick(s.section->findChild<QWidget *>("desktop-inventory-group-0"), Qt::LeftButton);
    ASSERT_NE(waitForChild<QWidget>(s.section.get(), "desktop-inventory-choice-dialog"), nullptr);
    // The press goes to the window near its corner, at 5, 5, not to a widget of the dialog, so it
    // counts as a press outside.
    QTest::mouseClick(s.section->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(s.stack()->pushedCount(), 0);
    QTest::mouseClick(s.section->findChild<QWidget *>("desktop-inventory-group-0"), Qt::LeftButton);
    auto *option = waitForChild<QWidget>(s.section.get(), "desktop-inventory-choice-option-1");
    ASSERT_NE(option, nullptr);
    QTest::mouseClick(option, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryListPage>() != nullptr; }, 2000));
    EXPECT_EQ(s.top<InventoryListPage>()->findChild<QLabel *>("desktop-inventory-subpage-title")->text(), "采购退货");
    // The count is taken before going back, so the wait below sees only the load caused by the
    // return: the home must read its summary once more, not twice.
    const int summaryLoads = int(s.fake.requestsTo("/financial/inventory/dashboard/summary").size());
    QTest::mouseClick(s.top<InventoryListPage>()->findChild<QPushButton *>("desktop-inventory-back"), Qt::LeftButton);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return int(s.fake.requestsTo("/financial/inventory/dashboard/summary").size()) == summaryLoads + 1; }, 2000));
    kestrin::testing::saveScreenshot(s.section.get(), "inventory-home");
}

TEST(InventoryScreens, NoBackendAddressSendsNothing)
{
    InventorySection s;
    // An address of one blank counts as no address.
    s.open(QStringLiteral(" "));
    auto *banner = s.section->findChild<InventoryNoticeBanner *>();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->message(), "当前未配置可用接口地址，存货模块无法读取真实数据。");
    EXPECT_EQ(s.home->pendingTable()->emptyText(), "当前没有待审核的库存单据");
    // Refresh and retry are pressed because both would normally ask the backend. Nothing is
    // checked right here; the request count at the end of the test covers them.
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-refresh"), Qt::LeftButton);
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-error-retry"), Qt::LeftButton);
    s.home->openInventoryEntry(InventoryEntryKind::sale);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryListPage>() != nullptr; }, 1000));
    EXPECT_EQ(s.top<InventoryListPage>()->table()->emptyText(), "当前未配置可用接口地址，无法读取单据数据。");
    QTest::mouseClick(s.top<InventoryListPage>()->findChild<QPushButton *>("desktop-inventory-primary-action"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (s.top<InventoryListPage>()) != (nullptr); }));
    EXPECT_NE(s.top<InventoryListPage>(), nullptr);
    s.stack()->pop();
    s.home->openInventoryEntry(InventoryEntryKind::stock);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryStockQueryPage>() != nullptr; }, 1000));
    EXPECT_EQ(s.top<InventoryStockQueryPage>()->table()->emptyText(), "当前未配置可用接口地址，无法读取库存数据。");
    s.stack()->pop();
    s.home->openInventoryEntry(InventoryEntryKind::report);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryReportPage>() != nullptr; }, 1000));
    EXPECT_EQ(s.top<InventoryReportPage>()->view()->table()->emptyText(), "当前未配置可用接口地址，无法读取报表数据。");
    // This counts the requests to the server on whatever path, so one sent by the home, the list,
    // the stock query or the report would show here.
    EXPECT_EQ(s.server.requestCount(), 0);
}

TEST(InventoryScreens, NewSessionScopeReloadsTheHomeAndTheOpenListWithItsFilters)
{
    InventorySection s;
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::sale);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryListPage>() && !s.top<InventoryListPage>()->state().loading(); }, 2000));
    auto *list = s.top<InventoryListPage>();
    auto *keyword = list->findChild<QLineEdit *>("desktop-inventory-keyword");
    // The blanks around the keyword must not reach the backend: the request checked below carries
    // keyword=K-1.
    keyword->setText(" K-1 ");
    QTest::keyClick(keyword, Qt::Key_Return);
    // Opening the list made the first request and Enter the second. The wait also lasts until
    // loading has ended, so the change of scope does not fall into a running load.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.fake.requestsTo("/financial/inventory/sales/page").size() == 2 && !list->state().loading(); }, 2000));
    const int summaries = int(s.fake.requestsTo("/financial/inventory/dashboard/summary").size());
    s.section->session()->setScopeKey("another-space");
    // The new scope makes the third request by itself, with no press of a button, and the list
    // page with its typed filter stays open.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.fake.requestsTo("/financial/inventory/sales/page").size() == 3 && !list->state().loading(); }, 2000));
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/sales/page").last().rawTarget.endsWith("?current=1&size=50&keyword=K-1"));
    // The home lies under the open list and still reloads, once.
    EXPECT_EQ(int(s.fake.requestsTo("/financial/inventory/dashboard/summary").size()), summaries + 1);
    s.section->session()->setScopeKey("another-space");  // the same key changes nothing
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (s.fake.requestsTo("/financial/inventory/sales/page").size()) == (3); }));
    // The count is already 3 when the wait above ends, so more time is given for a fourth request
    // that must not come.
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/sales/page").size(), 3);

    // Pulling the list down past its top reloads it.
    auto *area = list->findChild<QScrollArea *>("desktop-inventory-list-scroll");
    ASSERT_NE(area, nullptr);
    // A positive vertical delta turns the wheel upwards, and 180 is one and a half steps of the
    // usual 120. The list is already at its top, so the turn counts as a pull. The event goes to
    // the viewport, where a scroll area receives its wheel events.
    QWheelEvent wheel(QPointF(50, 50), area->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(0, 60), QPoint(0, 180),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return s.fake.requestsTo("/financial/inventory/sales/page").size() == 4 && !list->state().loading(); }, 2000));
}
