// The inventory return forms on the fake backend: a return over its limit and an edited return
// filling its product lines.
#include "inventory_screens_support.h"

using namespace inventory_screen_test;

// Takes one new purchase return through three refused submits and one accepted one on the same
// form, so each check runs against what the step before left in the fields.
TEST(InventoryScreens, ReturnOverItsLimitSendsNothing)
{
    // The pinned clock supplies the billDate 2026-05-10 in the expected body; with the real clock
    // that text would differ from day to day.
    ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    InventorySection s;
    auto &data = s.fake.data();
    data.records["purchases"] = json(R"([{"id":31,"billNo":"P-31","partnerName":"甲供应","billDate":"2026-05-01","status":2}])");
    // Three source lines, the last with an empty productId: the form makes rows for the first two
    // alone, which is why two rows are awaited below.
    data.details["purchases"][31] = json(R"({"billNo":"P-31","partnerId":12,"partnerName":"甲供应","warehouseId":"W-1","warehouseName":"主仓",
        "details":[{"productId":7,"productName":"螺丝","productCode":"P7","price":3.5},{"productId":8,"productName":"垫片","price":1},
                   {"productId":"","productName":"无"}]})");
    // Product 8 has no entry here, so its row starts at 0 while product 7 starts at its full 5.
    data.availableQuantities = json(R"([{"productId":7,"availableQuantity":5}])");
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::purchaseReturn);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryListPage>() && !s.top<InventoryListPage>()->state().loading(); }, 2000));
    QTest::mouseClick(s.top<InventoryListPage>()->findChild<QPushButton *>("desktop-inventory-primary-action"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryReturnFormPage>() && !s.top<InventoryReturnFormPage>()->state().loading; }, 2000));
    auto *form = s.top<InventoryReturnFormPage>();
    // The source choices are purchases of status 2, up to 100 of them; the seeded bill 31 carries
    // that status.
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/purchases/page").last().rawTarget.endsWith("?current=1&size=100&status=2"));
    EXPECT_EQ(form->findChild<QLabel *>("inventory-form-hint")->text(), "请先选择对应采购单，再录入采购退货明细。");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    EVENTUALLY_EQ(snackText(form), "请选择对应采购单", 3000);

    choose(form->findChild<QComboBox *>("inventory-return-source"), "31");
    // The row count is awaited along with the loading flag, so the checks start after the lines of
    // the chosen purchase are in place.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !form->state().loading && form->lineRows().size() == 2; }, 2000));
    const FakeRequest available = s.fake.requestsTo("/financial/inventory/purchase-returns/available-qty")[0];
    EXPECT_TRUE(available.rawTarget.endsWith("available-qty?sourcePurchaseId=31")) << available.rawTarget.toStdString();
    EXPECT_EQ(form->findChild<QLabel *>("inventory-readonly-供应商")->text(), "甲供应");
    EXPECT_EQ(form->lineRows()[0]->findChild<QLineEdit *>("inventory-return-quantity")->text(), "5");
    EXPECT_EQ(form->lineRows()[1]->findChild<QLineEdit *>("inventory-return-quantity")->text(), "0");
    EXPECT_EQ(form->lineRows()[0]->findChild<QLabel *>("inventory-return-available")->text(), "可退 5");
    // 5 x 3.5 for the first row plus 0 x 1 for the second gives 17.50.
    EXPECT_EQ(form->totalText(), "17.50");
    kestrin::testing::saveScreenshot(form, "inventory-return-form");

    // One more than the 5 returnable, the smallest whole number that must be refused.
    typeInto(form->lineRows()[0]->findChild<QLineEdit *>("inventory-return-quantity"), "6");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    EVENTUALLY_EQ(snackText(form), "商品 螺丝 的退货数量超过可退数量", 3000);
    // With both rows at 0 no line is left to send, which is refused with a message of its own.
    typeInto(form->lineRows()[0]->findChild<QLineEdit *>("inventory-return-quantity"), "0");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    EVENTUALLY_EQ(snackText(form), "请至少保留一条退货明细", 3000);
    // Counted after all three refusals, so a body sent by any of them would show here.
    EXPECT_TRUE(s.fake.savesTo("purchase-returns").isEmpty());

    typeInto(form->lineRows()[0]->findChild<QLineEdit *>("inventory-return-quantity"), "4");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.fake.savesTo("purchase-returns").size() == 1; }, 2000));
    // The row at 0 is dropped and the other gives 4 x 3.5 = 14.0; spec and unit, absent from the
    // source line, go out as null.
    EXPECT_EQ(s.fake.savesTo("purchase-returns")[0].body,
              R"({"sourcePurchaseId":31,"sourceBillNo":"P-31","partnerId":12,"partnerName":"甲供应","warehouseId":"W-1","warehouseName":"主仓","billDate":"2026-05-10","remark":null,"details":[{"productId":7,"productCode":"P7","productName":"螺丝","spec":null,"unit":null,"quantity":4.0,"price":3.5,"amount":14.0}],"totalAmount":14.0})");
}

// Opens stored return 77 for editing and checks how its quantities spread over source lines that
// repeat a product, then that the limit counts per product and not per line.
TEST(InventoryScreens, EditedReturnFillsItsProductsLinesInOrderAndExcludesItself)
{
    InventorySection s;
    auto &data = s.fake.data();
    // The stored number 旧号 differs from the purchase's own P-31, so the checks below can tell
    // which of the two is shown and saved.
    data.details["purchase-returns"][77] = json(R"({"sourcePurchaseId":31,"sourceBillNo":"旧号","billDate":"2026-05-03","remark":"退",
        "details":[{"productId":7,"quantity":2},{"productId":7,"quantity":1}]})");
    // The two lines of product 7 differ in price, so quantities filled in the wrong order would
    // change the total.
    data.details["purchases"][31] = json(R"({"billNo":"P-31","partnerId":12,"partnerName":"甲供应","warehouseId":"W-1","warehouseName":"主仓",
        "details":[{"productId":7,"productName":"螺丝","price":3.5},{"productId":7,"productName":"螺丝","price":4},
                   {"productId":8,"productName":"垫片","price":1}]})");
    data.availableQuantities = json(R"([{"productId":7,"availableQuantity":3},{"productId":8,"availableQuantity":2}])");
    s.open();
    std::optional<bool> result;
    // The captures live in this lambda object, so it has to stay alive until the coroutine ends;
    // the awaited result arrives when the form closes.
    auto run = [&]() -> QCoro::Task<> {
        result = co_await openInventoryReturnForm(s.home, quickClient(s.server), InventoryReturnKind::purchase, 77);
    };
    run();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryReturnFormPage>() && !s.top<InventoryReturnFormPage>()->state().loading; }, 2000));
    auto *form = s.top<InventoryReturnFormPage>();
    // An edited return names itself as excluded, so that the quantities it already holds need not
    // count against its limit.
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/purchase-returns/available-qty")[0].rawTarget.endsWith(
        "?sourcePurchaseId=31&excludePurchaseReturnId=77"));
    ASSERT_EQ(form->lineRows().size(), 3);
    QStringList quantities;
    for (ReturnLineEditor *row : form->lineRows())
        quantities << row->findChild<QLineEdit *>("inventory-return-quantity")->text();
    // The stored 2 and 1 go to the two lines of product 7 in order; product 8 is not in the return
    // and starts at its available 2.
    EXPECT_EQ(quantities, (QStringList{"2", "1", "2"}));
    EXPECT_EQ(form->findChild<QLabel *>("inventory-readonly-采购单号")->text(), "P-31");
    // Together the two lines of 螺丝 ask for 4 of the 3 returnable.
    typeInto(form->lineRows()[1]->findChild<QLineEdit *>("inventory-return-quantity"), "2");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    EVENTUALLY_EQ(snackText(form), "商品 螺丝 的退货数量超过可退数量", 3000);
    // 2 + 1 uses up the limit of 3 exactly, which is accepted.
    typeInto(form->lineRows()[1]->findChild<QLineEdit *>("inventory-return-quantity"), "1");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return result.has_value(); }, 2000));
    EXPECT_TRUE(*result);
    const auto saves = s.fake.savesTo("purchase-returns");
    ASSERT_EQ(saves.size(), 1);
    // A return that has an id is saved with PUT, and the id leads the body.
    EXPECT_EQ(saves[0].method, "PUT");
    EXPECT_TRUE(saves[0].body.startsWith(R"({"id":77,"sourcePurchaseId":31,"sourceBillNo":"P-31",)")) << saves[0].body.toStdString();
    // 2 x 3.5 + 1 x 4 + 2 x 1 = 13.0.
    EXPECT_TRUE(saves[0].body.endsWith(R"("totalAmount":13.0})")) << saves[0].body.toStdString();
}
