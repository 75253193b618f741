// The inventory bill forms on the fake backend: the purchase bill road from 存货 to a saved bill,
// the sales-order road with its write-back, a save that never answers, the compact form, and the
// form views (stock card, date field).
#include "app/business/shared/answer_lost_notice.h"
#include "app/business/shared/form_save_report.h"
#include "inventory_screens_support.h"
#include "support/snack_recorder.h"

#include <QPlainTextEdit>

using namespace inventory_screen_test;

// One long walk in which each step builds on the one before. The request counts near the end
// include those made on the way, so an extra reload added earlier would change them.
TEST(InventoryScreens, PurchaseBillRoadFromTheHomeToASavedBill)
{
    kestrin::testing::SnackRecorder snacks;  // every notice shown, for the waits below
    // A new bill takes its date from this clock, which is what puts 2026-05-10 in the date field
    // and in the saved body.
    ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    InventorySection s;
    fillPurchaseData(s.fake.data());
    s.open();
    auto *list = s.openPurchaseList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/purchases/page")[0].rawTarget.endsWith("/purchases/page?current=1&size=50"));
    EXPECT_EQ(list->table()->shownState(), "empty");
    EXPECT_EQ(list->table()->emptyText(), "当前筛选条件下暂无单据");

    QTest::mouseClick(list->findChild<QPushButton *>("desktop-inventory-primary-action"), Qt::LeftButton);
    // The form is on the stack before its choices have loaded, so the wait asks for both: the page
    // on top, and its loading flag down.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryBillFormPage>() && !s.top<InventoryBillFormPage>()->state().loading; }, 2000));
    auto *form = s.top<InventoryBillFormPage>();
    // A purchase asks for partners of type 2; the sale form in a later test asks for type 1.
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/partners/array")[0].query.queryItemValue("type"), "2");
    EXPECT_EQ(form->findChild<InventoryDateField *>("inventory-form-date")->shownText(), "2026-05-10");
    ASSERT_EQ(form->lineRows().size(), 1);
    // isVisibleTo asks whether the button would show with the form, whatever the state of the
    // window. A bill keeps at least one line, so a single line offers no removal.
    EXPECT_FALSE(form->lineRows()[0]->findChild<QPushButton *>("inventory-line-remove")->isVisibleTo(form));

    // Saving without a supplier sends nothing.
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    // The checks run in a fixed order, supplier, warehouse, then lines, and only the first gap is
    // told. Each step below therefore fills one gap and expects the next message.
    EVENTUALLY_EQ(snackText(form), "请选择供应商", 3000);
    choose(form->findChild<QComboBox *>("inventory-form-partner"), "12");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    EVENTUALLY_EQ(snackText(form), "请选择仓库", 3000);
    choose(form->findChild<QComboBox *>("inventory-form-warehouse"), "W-1");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    // The one line on the form has no product yet, so it does not count as a detail.
    EVENTUALLY_EQ(snackText(form), "请至少填写一条采购单明细", 3000);
    EXPECT_TRUE(s.fake.savesTo("purchases").isEmpty());

    InventoryBillLineEditor *row = form->lineRows()[0];
    choose(row->findChild<QComboBox *>("inventory-line-product"), "7");
    auto *quantity = row->findChild<QLineEdit *>("inventory-line-quantity");
    typeInto(quantity, "2");
    // Choosing the product also filled in its purchase price of 3.5, so a quantity of 2 gives 2 ×
    // 3.5 = 7.00.
    EXPECT_EQ(row->amountText(), "7.00");
    EXPECT_EQ(form->totalText(), "7.00");
    // Typing changes the line in place: the same editor keeps the focus and the caret.
    EXPECT_EQ(row->findChild<QLineEdit *>("inventory-line-quantity"), quantity);
    EXPECT_TRUE(quantity->hasFocus());
    EXPECT_EQ(quantity->cursorPosition(), 1);
    // A second line without a product is neither sent nor summed.
    QTest::mouseClick(form->findChild<QPushButton *>("inventory-form-add-line"), Qt::LeftButton);
    ASSERT_EQ(form->lineRows().size(), 2);
    EXPECT_TRUE(row->findChild<QPushButton *>("inventory-line-remove")->isVisibleTo(form));
    typeInto(form->lineRows()[1]->findChild<QLineEdit *>("inventory-line-price"), "9");
    EXPECT_EQ(form->totalText(), "7.00");
    kestrin::testing::saveScreenshot(form, "inventory-bill-form");

    auto *submit = form->findChild<QPushButton *>("desktop-business-form-submit");
    QTest::mouseClick(submit, Qt::LeftButton);
    QTest::mouseClick(submit, Qt::LeftButton);  // while saving: nothing more
    // Compares with the pointer from before: the form has left the stack and the same list page is
    // on top again, not a new one.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryListPage>() == list; }, 3000));
    const auto saves = s.fake.savesTo("purchases");
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].method, "POST");
    // The body is compared as text, so key order and number form count too. The partner goes out
    // as the number 12 while the warehouse stays the text "W-1", empty remarks become null, and
    // the second line, which has a price but no product, is missing from details.
    EXPECT_EQ(saves[0].body,
              R"({"partnerId":12,"warehouseId":"W-1","billDate":"2026-05-10","remark":null,"details":[{"productId":7,"productCode":"P7","productName":"螺丝","spec":null,"unit":"个","quantity":2.0,"price":3.5,"amount":7.0,"remark":null}],"totalAmount":7.0})");
    EVENTUALLY_TRUE(snacks.takeShown("采购单已保存"), 3000) << snacks.shownList().toStdString();
    // The first page request came from opening the list; the second shows that the list reloads
    // after the save.
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return s.fake.requestsTo("/financial/inventory/purchases/page").size() == 2; }, 2000));
    // Back on the home, it reloads its figures.
    const int summaries = int(s.fake.requestsTo("/financial/inventory/dashboard/summary").size());
    QTest::mouseClick(list->findChild<QPushButton *>("desktop-inventory-back"), Qt::LeftButton);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return int(s.fake.requestsTo("/financial/inventory/dashboard/summary").size()) == summaries + 1; }, 2000));
    EXPECT_EQ(s.stack()->pushedCount(), 0);
}

// A bill made from a sales order takes two writes: the sale is saved, then its id is bound to the
// order. The page answers true in each of these cases because the sale itself was saved; only the
// notice on the home tells how the second write went.
TEST(InventoryScreens, SalesOrderRoadBindsTheSavedBill)
{
    struct Case
    {
        const char *name;
        FakeResponse save;
        // When empty, no answer is set here for the bind, and the one the fake backend already
        // gives is used.
        std::optional<FakeResponse> bind;
        bool expectBind;
        const char *snack;
    };
    // The 31 is the id of the saved sale and must reappear as saleId in the bind. An answer with
    // null data gives no id, so there is nothing to bind and no request is sent.
    const Case cases[] = {
        {"accepted", FakeResponse::envelope(31), std::nullopt, true, "销售单已保存并自动关联销售协同"},
        {"refused", FakeResponse::envelope(31), FakeResponse::json(json(R"({"code":500,"msg":"订单已关联出库单"})")), true, "订单已关联出库单"},
        {"no id", FakeResponse::envelope(nullptr), std::nullopt, false, "销售出库单已保存，但自动回写销售协同失败，请稍后重试。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InventorySection s;
        fillPurchaseData(s.fake.data());
        s.fake.data().salesOrders[9] = json(R"({"partyId":77,"partyName":"新客户","orderNo":"SO-9",
            "items":[{"id":3,"productId":7,"productName":"螺丝","quantity":2,"unitPrice":"4","costAmount":5}]})");
        s.server.respond("POST", "/financial/inventory/sales", c.save);
        if (c.bind)
            s.server.respond("POST", "/biz/sales-order/9/bind-sale", *c.bind);
        s.open();
        bool result = false;
        bool ended = false;
        auto run = [&]() -> QCoro::Task<> {
            // The 9 is the id of the sales order: it picks the stored order above and appears in
            // the path of the bind.
            BusinessPageRequest request{BusinessPageId::inventoryBillForm, s.section->session(), {}, 9, {}, true};
            request.apiClient = quickClient(s.server);
            request.collaborationTaskId = 8;
            result = (co_await openBusinessPage(s.home, request)).toBool();
            // A separate flag is needed because result is false both before the page ends and when
            // it ends with false.
            ended = true;
        };
        run();
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryBillFormPage>() && !s.top<InventoryBillFormPage>()->state().loading; }, 2000));
        auto *form = s.top<InventoryBillFormPage>();
        EXPECT_EQ(form->findChild<QLabel *>("desktop-business-form-subtitle")->text(), "从当前销售订单生成出库单，保存后自动关联销售协同");
        EXPECT_EQ(form->state().remark, "关联销售订单 SO-9");
        auto *partner = form->findChild<QComboBox *>("inventory-form-partner");
        // The customer comes from the order's party, without a choice by the user; only the
        // warehouse is still open.
        EXPECT_EQ(partner->currentText(), "新客户");
        choose(form->findChild<QComboBox *>("inventory-form-warehouse"), "W-1");
        QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
        // On a timeout the message prints the last notice and the depth of the stack, which tell
        // whether the form refused to save or failed to close.
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return ended; }, 3000)) << snackText(form).toStdString() << s.stack()->pushedCount();
        EXPECT_TRUE(result);
        const auto binds = s.server.requestsTo("/biz/sales-order/9/bind-sale");
        if (c.expectBind) {
            ASSERT_EQ(binds.size(), 1);
            EXPECT_EQ(binds[0].body, R"({"saleId":31,"collaborationTaskId":8})");
        } else {
            EXPECT_TRUE(binds.isEmpty());
        }
        // Read from the home, since the form is closed by the time the bind has been decided.
        EXPECT_EQ(snackText(s.home), c.snack);
        // The order line's own id 3 travels along in the sale's details, next to the product id.
        EXPECT_TRUE(s.fake.savesTo("sales")[0].body.contains(R"("details":[{"id":3,"productId":7)"));
    }
}

// A save whose answer never came may have been written: the form sends it once and stays as sent,
// locked, while a read of the bill decides. The stored bill does not show the new remark, so the
// form keeps what was typed and sends it again on the next press.
TEST(InventoryScreens, ASaveThatNeverAnswersIsDecidedByReadingTheBill)
{
    ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    InventorySection s;
    fillPurchaseData(s.fake.data());
    // This is what the deciding read finds. Its remark stays "旧", so it differs from the "新" typed
    // below and shows that the save did not take effect.
    s.fake.data().details["purchases"][88] = json(R"({"partnerId":12,"warehouseId":"W-1","billDate":"2026-05-02","remark":"旧",
        "details":[{"id":41,"productId":7,"productName":"螺丝","quantity":"3","price":0.1,"costPrice":1.25}]})");
    // The short limit is the first save's alone: the form's loads before it and the read that decides
    // it are answered, and on a busy machine an answered request can take longer than that limit.
    const auto client = quickClient(s.server);
    int puts = 0;
    s.server.handle("PUT", "/financial/inventory/purchases", [&](const FakeRequest &) {
        FakeResponse answer = FakeResponse::envelope(true);
        // Only the first PUT goes without an answer; the counter makes each later one succeed,
        // which the second press relies on.
        answer.neverAnswer = ++puts == 1;
        client->setTimeouts(kestrin::testing::loopbackTimeouts());  // the save sent keeps its own limits
        return answer;
    });
    s.open();
    // Stays empty as long as the form is open, so "still open" can be told apart from "closed
    // without saving".
    std::optional<bool> saved;
    auto run = [&]() -> QCoro::Task<> {
        saved = co_await openInventoryBillForm(s.home, client, InventoryDocumentKind::purchase, 88, std::nullopt, true);
    };
    run();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryBillFormPage>() && !s.top<InventoryBillFormPage>()->state().loading; }, 2000));
    // A QPointer turns null when the page is deleted, which happens once a save succeeds; a plain
    // pointer would be left dangling.
    QPointer<InventoryBillFormPage> form = s.top<InventoryBillFormPage>();
    auto *remark = form->findChild<QPlainTextEdit *>("inventory-form-remark");
    ASSERT_NE(remark, nullptr);
    remark->setPlainText("新");
    auto *submit = form->findChild<QPushButton *>("desktop-business-form-submit");
    client->setTimeouts(kestrin::testing::shortHeadTimeouts(1000));
    QTest::mouseClick(submit, Qt::LeftButton);
    // Checked straight after the click without running the event loop: the form has to lock within
    // the click itself, or the second press below could send another save.
    EXPECT_EQ(submit->text(), "正在保存");
    EXPECT_FALSE(remark->isEnabled());
    QTest::mouseClick(submit, Qt::LeftButton);
    // The 4000 ms cover the 1000 ms limit of the lost save and then the read that decides it.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return snackText(form) == kLostSaveNotWrittenText; }, 4000)) << snackText(form).toStdString();
    // The form has not ended: with the save known to be missing, it stays open and editable with
    // the typed remark in place.
    EXPECT_FALSE(saved.has_value());
    EXPECT_EQ(remark->toPlainText(), "新");
    EXPECT_TRUE(remark->isEnabled());
    EXPECT_EQ(s.fake.savesTo("purchases").size(), 1);
    EXPECT_FALSE(s.fake.requestsTo("/financial/inventory/purchases/88").isEmpty());
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return saved.has_value(); }, 3000));
    EXPECT_TRUE(*saved);
    ASSERT_EQ(s.fake.savesTo("purchases").size(), 2);
    EXPECT_TRUE(s.fake.savesTo("purchases")[1].body.contains(R"("remark":"新")"));
}

// The form is destroyed while its save is under way. The save has to finish without it, so neither
// the notice nor the reload of the home may depend on the form still being there.
TEST(InventoryScreens, ASaveThatEndsAfterItsFormClosedIsToldAndReloads)
{
    kestrin::testing::SnackRecorder snacks;  // every notice shown, for the waits below
    ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    InventorySection s;
    fillPurchaseData(s.fake.data());
    s.fake.data().details["purchases"][88] = json(R"({"partnerId":12,"warehouseId":"W-1","billDate":"2026-05-02","remark":"旧",
        "details":[{"id":41,"productId":7,"productName":"螺丝","quantity":"3","price":0.1}]})");
    // The save's answer waits for the test, so the home is back before it comes however slow the
    // machine is.
    const auto answer = std::make_shared<kestrin::fakes::HeldResponse>();
    FakeResponse late;
    // The response stays unsent until writeWhole is called on the shared object, so the test, not
    // a delay, sets the order of events.
    late.held = answer;
    s.server.respond("PUT", "/financial/inventory/purchases", late);
    s.open();
    InventoryListPage *list = s.openPurchaseList();
    ASSERT_NE(list, nullptr);
    list->openForm(88);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryBillFormPage>() && !s.top<InventoryBillFormPage>()->state().loading; }, 2000));
    QPointer<InventoryBillFormPage> form = s.top<InventoryBillFormPage>();
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    // The save must have reached the server before the stack is cleared; otherwise the form could
    // close with nothing sent.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.fake.savesTo("purchases").size() == 1; }, 2000));
    s.stack()->popToRoot();  // what a switch of the section's tab does
    // The pointer turning null proves that the form was really deleted, not just taken off the
    // screen.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !form; }, 2000));
    const auto summaries = [&] { return s.fake.requestsTo("/financial/inventory/dashboard/summary").size(); };
    // The first summary request comes from opening the home, the second from returning to it.
    // Waiting for the second here makes the third, after the answer, attributable to the save.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return summaries() == 2; }, 2000));  // back on the home, before the answer
    answer->writeWhole(200, FakeResponse::envelope(true).body, "application/json");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return snacks.takeShown("采购单已保存"); }, 3000)) << snacks.shownList().toStdString();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return summaries() == 3; }, 2000));  // the figures include the saved bill
}

TEST(InventoryScreens, CompactBillFormChecksAndLeavesWithoutAResult)
{
    InventorySection s;
    fillPurchaseData(s.fake.data());
    s.open();
    std::optional<bool> result;
    auto run = [&]() -> QCoro::Task<> {
        // Neither a bill id nor an order id is given, so this is a new sale. The last argument,
        // true in the test of the lost save, is false here and gives the compact form, which has
        // its own save and cancel buttons in place of the submit button.
        result = co_await openInventoryBillForm(s.home, quickClient(s.server), InventoryDocumentKind::sale, std::nullopt, std::nullopt, false);
    };
    run();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryBillFormPage>() && !s.top<InventoryBillFormPage>()->state().loading; }, 2000));
    auto *form = s.top<InventoryBillFormPage>();
    EXPECT_EQ(form->findChild<QPushButton *>("desktop-business-form-submit"), nullptr);
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/partners/array")[0].query.queryItemValue("type"), "1");
    QTest::mouseClick(form->findChild<QPushButton *>("inventory-compact-save"), Qt::LeftButton);
    EVENTUALLY_EQ(snackText(form), "请选择客户", 3000);
    InventoryBillLineEditor *row = form->lineRows()[0];
    choose(row->findChild<QComboBox *>("inventory-line-product"), "7");
    // The same product costs 3.5 on a purchase and 4 on a sale: the kind of bill decides which
    // price is filled in. The quantity is untouched, so the 4.00 also shows that a new line starts
    // at 1.
    EXPECT_EQ(row->findChild<QLineEdit *>("inventory-line-price")->text(), "4");
    EXPECT_EQ(row->amountText(), "4.00");
    // Text that is no number counts as 0, so the amount drops to 0.00 and does not keep the last
    // good figure.
    typeInto(row->findChild<QLineEdit *>("inventory-line-quantity"), "abc");
    EXPECT_EQ(row->amountText(), "0.00");
    QTest::mouseClick(form->findChild<QPushButton *>("inventory-compact-cancel"), Qt::LeftButton);
    // Leaving gives the caller a definite false, although a product had been chosen; an empty
    // result would mean that the caller is still waiting.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return result.has_value(); }, 1000));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(s.fake.savesTo("sales").isEmpty());
}

// Builds the small widgets on their own, without a backend or a section, and checks what they show
// and which signals they send.
TEST(InventoryViews, ReadOnlyCardsAndDateField)
{
    ui::applyTheme(*qApp);
    // Without a product name the card falls back to a general title. The card has no parent, so
    // the test owns it and deletes it through the unique_ptr.
    std::unique_ptr<QWidget> stock(newStockDetailCard(json(R"({"quantity":3})")));
    EXPECT_EQ(stock->findChild<QLabel *>("inventory-stock-detail-title")->text(), "库存明细");
    std::unique_ptr<QWidget> named(newStockDetailCard(json(R"({"productName":"螺丝"})")));
    EXPECT_EQ(named->findChild<QLabel *>("inventory-stock-detail-title")->text(), "螺丝");
    InventoryDateField date(QStringLiteral("单据日期"), true, true);
    date.show();
    EXPECT_EQ(date.shownText(), "请选择日期");
    // An empty field has nothing to clear, so the button stays hidden even though the field itself
    // is shown.
    EXPECT_FALSE(date.clearButton()->isVisible());
    EXPECT_EQ(date.box()->height(), 42);
    int taps = 0;
    QObject::connect(&date, &InventoryDateField::tapped, [&] { ++taps; });
    QTest::mouseClick(date.box(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // The strip is built with index 1, and a tap on tab 1 is still reported; the strip does not
    // filter out taps, so a receiver has to cope with a repeated index.
    CompactTabStrip strip({"采购统计", "销售统计", "库存流水"}, 1);
    QList<int> tapped;
    QObject::connect(&strip, &CompactTabStrip::tabTapped, [&](int index) { tapped.append(index); });
    QTest::mouseClick(strip.findChild<QPushButton *>("desktop-inventory-report-tab-1"), Qt::LeftButton);
    QTest::mouseClick(strip.findChild<QPushButton *>("desktop-inventory-report-tab-2"), Qt::LeftButton);
    EXPECT_EQ(tapped, (QList<int>{1, 2}));

    InventoryPageFrame plain(QStringLiteral("库存查询"), QString(), new QWidget);
    // Without an action text no button is made at all, so callers must expect null here.
    EXPECT_EQ(plain.actionButton(), nullptr);
    InventoryPageFrame framed(QStringLiteral("采购入库"), QString(), new QWidget, QStringLiteral("新增采购单"));
    framed.resize(800, 400);
    // isVisible is true only when the parents are shown too, so without this the check of the busy
    // bar would fail.
    framed.show();
    framed.setBusy(true);
    EXPECT_FALSE(framed.actionButton()->isEnabled());
    EXPECT_TRUE(framed.findChild<QProgressBar *>("desktop-inventory-busy-bar")->isVisible());
    framed.setBusy(false);
    EXPECT_TRUE(framed.actionButton()->isEnabled());
    EXPECT_FALSE(framed.findChild<QProgressBar *>("desktop-inventory-busy-bar")->isVisible());

    // Fields of 200, 160 and 160 stay on one line from an inner width of 732 (16 px padding each side).
    InventoryFilterBar bar({new InventoryFilterField("关键词", 200, new QLineEdit), new InventoryFilterField("开始日期", 160, new QLineEdit),
                            new InventoryFilterField("结束日期", 160, new QLineEdit)});
    bar.show();
    // The fields take 200 + 160 + 160 = 520 px, which leaves 212 of the 732 for the gaps and the
    // action buttons. With 16 px of padding on each side the bar is 764 px wide, the narrowest
    // that still fits one row.
    bar.resize(732 + 32, 100);
    EXPECT_TRUE(bar.isOneRow());
    const int oneRowHeight = bar.height();
    // One pixel less has to wrap. Both calls ask for a height of 100, so the greater height
    // checked below comes from the bar itself, which follows its number of rows.
    bar.resize(731 + 32, 100);
    EXPECT_FALSE(bar.isOneRow());
    EXPECT_GT(bar.height(), oneRowHeight);
    auto *actions = bar.findChild<QWidget *>("desktop-inventory-filter-actions");
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: at a width of 763
    // the buttons end at 763 − 16 − 1 = 746, flush with the right padding even after wrapping.
    EXPECT_EQ(actions->geometry().right(), bar.width() - 16 - 1);
}
