// The confirmation ledger's painted rows on the red-invoice page: the keyboard moving between rows
// and their buttons, assistive tools reading and pressing them, and a long ledger painting only
// the rows in view.
#include "red_invoice_page_fixture.h"

#include "support/screenshots.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QScrollArea>
#include <QScrollBar>

namespace red_invoice_page_test_scope {
using namespace red_invoice_page_testing;

TEST_F(RedPageFixture, TheKeyboardMovesBetweenRowsPicksAButtonAndPressesIt)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), kestrin::testing::kWaitCeilingMs));
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    list()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list()->hasFocus());
    EXPECT_EQ(list()->currentRow(), 0);
    // Row 0 (84) offers 查看确认单 and 撤销确认单: Right picks the second, Enter presses it.
    QTest::keyClick(list(), Qt::Key_Right);
    QTest::keyClick(list(), Qt::Key_Right);  // stays on the last button
    EXPECT_EQ(list()->currentButton(), 1);
    QTest::keyClick(list(), Qt::Key_Return);
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/provider/invoke/2.32")).first()["payload"]["redBillNo"], "RB1");
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    EVENTUALLY_EQ(red.countOf(kConfirmations), 2, 3000);
    EVENTUALLY_TRUE(list() && buttonEnabled(0, "desktop-red-confirmation-withdraw"), 3000);

    // The rebuilt list keeps the keyboard's row; Tab goes to the next row's first button, Space
    // presses it, and Tab on the last row leaves the list.
    list()->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(list()->currentRow(), 0);
    QTest::keyClick(list(), Qt::Key_Tab);
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_EQ(list()->currentButton(), 0);
    QTest::keyClick(list(), Qt::Key_Space);
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/provider/invoke/2.29")).first()["payload"]["redApplySerialNo"], "KTRX2");
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    EVENTUALLY_TRUE(list() && buttonEnabled(1, "desktop-red-confirmation-view"), 3000);
    EXPECT_EQ(list()->currentRow(), 1);
    list()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(list(), Qt::Key_Up);
    EXPECT_EQ(list()->currentRow(), 0);
    QTest::keyClick(list(), Qt::Key_End);
    QTest::keyClick(list(), Qt::Key_Tab);
    EXPECT_FALSE(list()->hasFocus());
}

TEST_F(RedPageFixture, AssistiveToolsReadEachRowAndPressItsButtonsByName)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    QAccessibleInterface *listInterface = QAccessible::queryAccessibleInterface(list());
    ASSERT_NE(listInterface, nullptr);
    ASSERT_EQ(listInterface->childCount(), 2);
    QAccessibleInterface *first = listInterface->child(0);
    EXPECT_EQ(first->text(QAccessible::Name),
              "购销双方已确认，蓝票：2431000001，确认单号：RB1，税号：913，最近状态：购销双方已确认 · 2024-05-01");
    EXPECT_EQ(first->text(QAccessible::Description), "可操作：查看确认单、撤销确认单");
    // Code and number joined when there is no digital number; no update time reads "-".
    EXPECT_EQ(listInterface->child(1)->text(QAccessible::Name),
              "销方录入待购方确认，蓝票：031/889，确认单号：RB2，税号：913，最近状态：销方录入待购方确认 · -");
    ASSERT_EQ(first->childCount(), 2);
    QAccessibleInterface *withdraw = first->child(1);
    EXPECT_EQ(withdraw->role(), QAccessible::Button);
    EXPECT_EQ(withdraw->text(QAccessible::Name), "撤销确认单");
    EXPECT_EQ(withdraw->rect().center(), list()->mapToGlobal(list()->buttonRect(0, QStringLiteral("desktop-red-confirmation-withdraw")).center()));

    FakeResponse slow = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"));
    slow.delayMs = 300;
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.32"), {slow});
    withdraw->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The page built a new list for the busy mark; it names the busy button and refuses a press.
    QAccessibleInterface *busyRow = QAccessible::queryAccessibleInterface(list())->child(0);
    EXPECT_EQ(busyRow->child(1)->text(QAccessible::Name), "撤销确认单（处理中...）");
    EXPECT_TRUE(busyRow->child(1)->state().disabled);
    EXPECT_EQ(busyRow->text(QAccessible::Description), "可操作：查看确认单、处理中...");
    busyRow->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.32")), 1);
}

TEST_F(RedPageFixture, FiveThousandConfirmationsPaintOnlyTheRowsInView)
{
    Json many = Json::array();
    for (int i = 0; i < 5000; ++i)
        many.push_back(Json{{"taxpayerNum", "913"}, {"redBillNo", "RB" + std::to_string(i)}, {"redApplySerialNo", "KTRX" + std::to_string(i)},
                            {"processState", i % 2 ? "82" : "84"}});
    red.redConfirmations = many;
    // The five thousand rows come in one answer, read in one go on the page's thread: no step of
    // the load shows progress to follow, and the reading alone takes many times a small page's load.
    ASSERT_NO_FATAL_FAILURE(openPage(5 * kestrin::testing::kWaitCeilingMs));
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    RedConfirmationListView *view = list();
    ASSERT_EQ(view->paintedRowCount(), 5000);
    auto *scroll = page->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QApplication::processEvents();
    // The list is at most as tall as the page shows and scrolls through all its rows itself.
    EXPECT_LE(view->height(), scroll->viewport()->height());
    EXPECT_EQ(view->verticalScrollBar()->maximum(), view->contentHeight(view->viewport()->width()) - view->viewport()->height());
    EXPECT_GT(view->verticalScrollBar()->maximum(), 5000 * 100);

    const auto paintedWhenShown = [&] {
        page->grab();
        return view->rowsInLastPaint();
    };
    const int rowsThatFit = view->viewport()->height() / view->rowRect(0).height() + 2;
    EXPECT_GT(paintedWhenShown(), 0);
    EXPECT_LE(view->rowsInLastPaint(), rowsThatFit);

    view->scrollToRow(4999);
    const int paintedBefore = view->rowsPainted();
    EXPECT_GT(paintedWhenShown(), 0);
    EXPECT_LE(view->rowsInLastPaint(), rowsThatFit);
    EXPECT_LE(view->rowsPainted() - paintedBefore, rowsThatFit);
    EXPECT_EQ(view->rowAt(QPoint(40, view->viewport()->height() - 30)), 4999);
    // The last row's buttons work where they are painted.
    ASSERT_NO_FATAL_FAILURE(press(4999, "desktop-red-confirmation-view"));
    EVENTUALLY_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.29")), 1, 3000);
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/provider/invoke/2.29")).first()["payload"]["redApplySerialNo"], "KTRX4999");
    // The list the page rebuilt for the busy mark is still at the end.
    QApplication::processEvents();
    EXPECT_EQ(list()->rowAt(QPoint(40, list()->viewport()->height() - 30)), 4999);
    EXPECT_EQ(buttonLabel(4999, "desktop-red-confirmation-view"), "处理中...");
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_invoice_ledger_5000_end"));
}

}  // namespace red_invoice_page_test_scope
