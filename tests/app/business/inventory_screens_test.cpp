// The inventory screens on the fake backend, reached through the business section by view key:
// the home, the purchase bill road from 存货 to a saved bill, audit and delete, a return over its
// limit, the sales-order road with its write-back, no backend address, a save that never answers,
// loads answering out of order, the stock query's as-of paths and the report tabs; screenshots.
#include "app/backend/session_store.h"
#include "app/business/inventory/inventory_bill_form.h"
#include "app/business/inventory/inventory_data_table.h"
#include "app/business/inventory/inventory_form_views.h"
#include "app/business/inventory/inventory_home_page.h"
#include "app/business/inventory/inventory_list_page.h"
#include "app/business/inventory/inventory_report_page.h"
#include "app/business/inventory/inventory_return_form.h"
#include "app/business/inventory/inventory_views.h"
#include "app/business/inventory/stock_query_page.h"
#include "app/business/section/business_section.h"
#include "app/business/shared/business_page_registry.h"
#include "app/business/shared/business_session.h"
#include "app/ui/controls/page_stack.h"
#include "app/ui/format/clock.h"
#include "app/ui/theme/theme.h"
#include "business_test_support.h"
#include "fakes/fake_inventory_backend.h"
#include "fakes/memory_secure_storage.h"
#include "support/accessibility.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QWheelEvent>
#include <QTest>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeBackend;
using kestrin::fakes::FakeInventoryBackend;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeResponse;
namespace ui = kestrin::ui;

namespace inventory_screen_test {

const QString kRoot = QStringLiteral("/harbor/financial/inventory");

// Builds a signed-in store without a login request by applying a login result directly; its one
// organisation has the id named as current. Requests of the pages go to baseUrl.
std::shared_ptr<kestrin::backend::SessionStore> storeFor(const QString &baseUrl)
{
    // A static initialiser runs once per process, so the theme is applied for the first store and
    // not again for each test. It needs the application object to exist by then.
    static const bool themed = [] {
        ui::applyTheme(*qApp);
        return true;
    }();
    Q_UNUSED(themed);
    auto store = std::make_shared<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    store->applyLoginResult(json(R"({"token":"t","currentOrgId":"100","userInfo":{"id":"u1","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"星河科技","spaceType":"STANDARD"}]})"),
                            "zs", baseUrl);
    return store;
}

// Looks from the anchor's window downwards, so any widget of a page can serve as the anchor. No
// label and a hidden label both give an empty string, so an old message that has gone is not
// mistaken for a new one.
QString snackText(QWidget *anchor)
{
    auto *label = anchor->window()->findChild<QLabel *>("desktop-snack-bar-text");
    return label && label->isVisible() ? label->text() : QString();
}

// Actions are areas of the table's canvas, not widgets of their own, so the click is aimed at the
// centre of the rectangle the table reports. A row that lacks the action gives an empty rectangle
// and fails here; the assertion ends this helper, and the calling test goes on.
void clickAction(InventoryDataTable *table, int row, const QString &label)
{
    const QRect rect = table->actionRect(row, label);
    ASSERT_FALSE(rect.isEmpty()) << label.toStdString();
    QTest::mouseClick(table->canvas(), Qt::LeftButton, {}, rect.center());
}

// Finds the entry by its data value, such as the id "12", and not by the text the user sees.
void choose(QComboBox *box, const QString &value)
{
    ASSERT_NE(box, nullptr);
    const int index = box->findData(value);
    ASSERT_GE(index, 0) << value.toStdString();
    box->setCurrentIndex(index);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so a page listening to
    // it would miss the change without this.
    Q_EMIT box->activated(index);
}

// Types with key presses instead of setText, so the editor behaves as under a user's hands, caret
// and edit signals included. The window is made active first, because keyboard focus depends on
// it.
void typeInto(QLineEdit *editor, const QString &text)
{
    editor->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor->window()));
    editor->setFocus();
    // With everything selected, the first key replaces the old text; otherwise "6" typed over "5"
    // would give two digits.
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

// Waits up to 3 seconds for a matching child to exist and be visible; null means it did not happen
// in time, so callers assert on the result.
template <typename T>
T *waitForChild(QWidget *root, const QString &name = {})
{
    T *found = nullptr;
    // The search is repeated at each poll because dialogs are created while the wait runs.
    const bool shown = QTest::qWaitFor([&] { return (found = root->findChild<T *>(name)) != nullptr && found->isVisible(); }, 3000);
    // A child that exists but stays hidden leaves found set, so the outcome of the wait decides
    // and not the pointer.
    return shown ? found : nullptr;
}

// Seeds one supplier, customer, warehouse and product plus the home's figures. Call it before
// open, which loads the home. The product's purchase price 3.5 and sale price "4" differ, so a
// test can tell which one a form took.
void fillPurchaseData(kestrin::fakes::InventoryDataSet &data)
{
    data.summary = json(R"({"stockProductCount":12,"stockTotalAmount":"1234.5","normalStockCount":2,"abnormalStockCount":1,
        "monthPurchaseAmount":88,"monthSaleCount":3})");
    // Covers three kinds of pending row: a purchase with all its fields, a stock check, and a row
    // with an empty type and no number.
    data.todo = json(R"([{"billType":"PURCHASE","billNo":"P-1","billDate":"2026-05-09","createTime":"2026-05-09 10:00"},
                         {"billType":"CHECK","billNo":"C-1"},{"billType":""}])");
    data.suppliers = json(R"([{"id":12,"code":"S12","name":"甲供应"}])");
    data.customers = json(R"([{"id":13,"name":"乙客户"}])");
    data.warehouses = json(R"([{"id":"W-1","name":"主仓"}])");
    data.products = json(R"([{"id":7,"code":"P7","name":"螺丝","unit":"个","purchasePrice":3.5,"salePrice":"4"}])");
}

// The section on the 存货 tab, its home loaded.
struct InventorySection
{
    // The order matters: the fake is built on the server, and reverse destruction removes the
    // section before the server it sends requests to.
    FakeBackend server;
    FakeInventoryBackend fake{server};
    std::unique_ptr<BusinessSection> section;
    // Owned by the section's widget tree; set by open and null before it.
    InventoryHomePage *home = nullptr;

    // The default "server" is a marker that is swapped for the fake server's address, since a
    // default argument cannot name that member; other text is passed on as it is. Seed the data
    // first, as the home loads in here. Failed assertions return from open and not from the test.
    void open(const QString &baseUrl = QStringLiteral("server"))
    {
        section = std::make_unique<BusinessSection>(storeFor(baseUrl == "server" ? server.baseUrl() : baseUrl), "scope");
        section->resize(1280, 860);
        section->show();
        section->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(section.get()));
        // The tab is clicked like a user would, and the home is searched for afterwards.
        QTest::mouseClick(section->findChild<QPushButton *>("desktop-business-tab-item-3"), Qt::LeftButton);
        home = section->findChild<InventoryHomePage *>();
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !home->state().loading(); }, 3000));
    }
    ui::PageStack *stack() const { return section->pageStack(); }
    template <typename T>
    T *top() const
    {
        // Gives null while another type of page is on top, so the waits can test for arrival and
        // read the page's state in one condition.
        return qobject_cast<T *>(stack()->topPage());
    }
};

}  // namespace inventory_screen_test

using namespace inventory_screen_test;

// Reads the home's figures and pending rows, then opens the chooser three times: closed by its
// button, closed by a click outside, and used to open a list. Coming back from that list has to
// reload the figures.
TEST(InventoryScreens, HomeFiguresPendingRowsAndChooser)
{
    InventorySection s;
    fillPurchaseData(s.fake.data());
    s.open();
    const auto todo = s.fake.requestsTo("/financial/inventory/dashboard/todo/page");
    ASSERT_EQ(todo.size(), 1);
    // The home asks for four pending rows and no more; the three seeded ones fit on that page.
    EXPECT_TRUE(todo[0].rawTarget.endsWith("/dashboard/todo/page?current=1&size=4")) << todo[0].rawTarget.toStdString();
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/dashboard/summary")[0].rawTarget, "/harbor/financial/inventory/dashboard/summary");
    // The notice stays hidden here because an address is set; the test without an address sees it.
    EXPECT_FALSE(s.section->findChild<InventoryNoticeBanner *>()->isVisible());
    QStringList lineValues;
    for (auto *label : s.home->findChildren<QLabel *>("desktop-inventory-metric-line-value"))
        lineValues << label->text();
    // Two normal and one abnormal stock make three: 2/3 rounds to 67% and 1/3 to 33%.
    EXPECT_EQ(lineValues, (QStringList{"67%", "33%", "0", "0"}));
    QStringList hints;
    for (auto *label : s.home->findChildren<ui::ElidedLabel *>("desktop-inventory-metric-hint"))
        hints << label->fullText();
    // The seeded summary has a sale count of 3 but no purchase count, and the missing figure reads
    // as 0.
    EXPECT_EQ(hints, (QStringList{"采购单 0 张", "销售单 3 张"}));

    InventoryDataTable *pending = s.home->pendingTable();
    ASSERT_EQ(pending->rowCount(), 3);
    EXPECT_EQ(pending->cellText(1, 0), "库存盘点");
    // An empty type falls back to the general word 单据, and a missing number to a dash.
    EXPECT_EQ(pending->cellText(2, 0), "单据");
    EXPECT_EQ(pending->cellText(2, 1), "-");
    clickAction(pending, 1, "查看");  // a stock check opens nothing
    // A click on the row itself, beside its action, has to stay without effect too.
    QTest::mouseClick(pending->canvas(), Qt::LeftButton, {}, pending->rowRect(1).center());
    EXPECT_EQ(s.stack()->pushedCount(), 0);
    // The 查看 of a pending row is a named, pressable button for assistive tools.
    QAccessibleInterface *canvas = kestrin::test_support::accessibleOf(pending->canvas());
    // Each row offers one action as an accessible child of the canvas; only the one of the stock
    // check, row 1, must be disabled among the two tested here.
    ASSERT_EQ(canvas->childCount(), 3);
    EXPECT_EQ(canvas->child(1)->text(QAccessible::Name), "查看");
    EXPECT_TRUE(canvas->child(1)->state().disabled);
    EXPECT_FALSE(canvas->child(0)->state().disabled);

    // The chooser: close and an outside click open nothing; choosing 采购退货 opens its list.
    QTest::mouseClick(s.section->findChild<QWidget *>("desktop-inventory-group-0"), Qt::LeftButton);
    auto *close = waitForChild<QPushButton>(s.section.get(), "desktop-inventory-choice-close");
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    // Nothing can be awaited when nothing should happen, so the event loop runs for a moment to
    // let a wrongly opened page appear before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(s.stack()->pushedCount(), 0);
    QTest::mouseClick(s.section->findChild<QWidget *>("desktop-inventory-group-0"), Qt::LeftButton);
    ASSERT_NE(waitForChild<QWidget>(s.section.get(), "desktop-inventory-choice-dialog"), nullptr);
    // Sent to the native window and not to a chosen widget, so the click is routed by position;
    // (5, 5) is the corner of the window, outside the dialog.
    QTest::mouseClick(s.section->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(50);
    EXPECT_EQ(s.stack()->pushedCount(), 0);
    QTest::mouseClick(s.section->findChild<QWidget *>("desktop-inventory-group-0"), Qt::LeftButton);
    auto *option = waitForChild<QWidget>(s.section.get(), "desktop-inventory-choice-option-1");
    ASSERT_NE(option, nullptr);
    QTest::mouseClick(option, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryListPage>() != nullptr; }, 2000));
    EXPECT_EQ(s.top<InventoryListPage>()->findChild<QLabel *>("desktop-inventory-subpage-title")->text(), "采购退货");
    // Taken before going back, so the comparison measures exactly one further load.
    const int summaryLoads = int(s.fake.requestsTo("/financial/inventory/dashboard/summary").size());
    QTest::mouseClick(s.top<InventoryListPage>()->findChild<QPushButton *>("desktop-inventory-back"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return int(s.fake.requestsTo("/financial/inventory/dashboard/summary").size()) == summaryLoads + 1; }, 2000));
    kestrin::testing::saveScreenshot(s.section.get(), "inventory-home");
}

// Follows one purchase from the group on the home through its list and form to the saved bill and
// back, with each missing field refused on the way.
TEST(InventoryScreens, PurchaseBillRoadFromTheHomeToASavedBill)
{
    // Fixes the date the form starts with, which is also the billDate in the expected body.
    ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    InventorySection s;
    fillPurchaseData(s.fake.data());
    s.open();
    QTest::mouseClick(s.section->findChild<QWidget *>("desktop-inventory-group-0"), Qt::LeftButton);
    auto *option = waitForChild<QWidget>(s.section.get(), "desktop-inventory-choice-option-0");
    ASSERT_NE(option, nullptr);
    QTest::mouseClick(option, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryListPage>() && !s.top<InventoryListPage>()->state().loading(); }, 2000));
    auto *list = s.top<InventoryListPage>();
    // The first load carries no filters, just the page number and a size of 50.
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/purchases/page")[0].rawTarget.endsWith("/purchases/page?current=1&size=50"));
    EXPECT_EQ(list->table()->shownState(), "empty");
    EXPECT_EQ(list->table()->emptyText(), "当前筛选条件下暂无单据");

    QTest::mouseClick(list->findChild<QPushButton *>("desktop-inventory-primary-action"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryBillFormPage>() && !s.top<InventoryBillFormPage>()->state().loading; }, 2000));
    auto *form = s.top<InventoryBillFormPage>();
    // A purchase form asks for partners of type 2, while the sale form in a later test asks for
    // type 1.
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/partners/array")[0].query.queryItemValue("type"), "2");
    EXPECT_EQ(form->findChild<InventoryDateField *>("inventory-form-date")->shownText(), "2026-05-10");
    ASSERT_EQ(form->lineRows().size(), 1);
    // A bill keeps at least one line, so its single line has no remove button. isVisibleTo asks
    // about the button relative to the form, so it does not depend on the form being on screen.
    EXPECT_FALSE(form->lineRows()[0]->findChild<QPushButton *>("inventory-line-remove")->isVisibleTo(form));

    // Saving without a supplier sends nothing.
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    // Read straight after the click without waiting, which requires the check to run inside the
    // submit itself. The checks come in a fixed order: partner, warehouse, then lines.
    EXPECT_EQ(snackText(form), "请选择供应商");
    choose(form->findChild<QComboBox *>("inventory-form-partner"), "12");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    EXPECT_EQ(snackText(form), "请选择仓库");
    choose(form->findChild<QComboBox *>("inventory-form-warehouse"), "W-1");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    // The form starts with one blank line, and a line without a product does not count as filled.
    EXPECT_EQ(snackText(form), "请至少填写一条采购单明细");
    EXPECT_TRUE(s.fake.savesTo("purchases").isEmpty());

    InventoryBillLineEditor *row = form->lineRows()[0];
    // Choosing the product also fills the line's name, unit and purchase price 3.5, as the saved
    // body shows.
    choose(row->findChild<QComboBox *>("inventory-line-product"), "7");
    auto *quantity = row->findChild<QLineEdit *>("inventory-line-quantity");
    typeInto(quantity, "2");
    // 2 x 3.5 = 7.00, on the line and, with one line, in the total as well.
    EXPECT_EQ(row->amountText(), "7.00");
    EXPECT_EQ(form->totalText(), "7.00");
    // Typing changes the line in place: the same editor keeps the focus and the caret.
    EXPECT_EQ(row->findChild<QLineEdit *>("inventory-line-quantity"), quantity);
    EXPECT_TRUE(quantity->hasFocus());
    // One typed character puts the caret at 1; a rebuilt or rewritten editor would lose that
    // position.
    EXPECT_EQ(quantity->cursorPosition(), 1);
    // A second line without a product is neither sent nor summed.
    QTest::mouseClick(form->findChild<QPushButton *>("inventory-form-add-line"), Qt::LeftButton);
    ASSERT_EQ(form->lineRows().size(), 2);
    // With two lines the first one may go, so its remove button appears.
    EXPECT_TRUE(row->findChild<QPushButton *>("inventory-line-remove")->isVisibleTo(form));
    typeInto(form->lineRows()[1]->findChild<QLineEdit *>("inventory-line-price"), "9");
    EXPECT_EQ(form->totalText(), "7.00");
    kestrin::testing::saveScreenshot(form, "inventory-bill-form");

    auto *submit = form->findChild<QPushButton *>("desktop-business-form-submit");
    QTest::mouseClick(submit, Qt::LeftButton);
    QTest::mouseClick(submit, Qt::LeftButton);  // while saving: nothing more
    // Compares with the earlier list pointer: the form has to close and uncover the same page, not
    // open a new list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryListPage>() == list; }, 3000));
    const auto saves = s.fake.savesTo("purchases");
    // Exactly one request in spite of the double click above.
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].method, "POST");
    // The blank second line is left out. A new bill has no id field, empty texts go out as null,
    // and numbers are written as decimals, so 2 becomes 2.0.
    EXPECT_EQ(saves[0].body,
              R"({"partnerId":12,"warehouseId":"W-1","billDate":"2026-05-10","remark":null,"details":[{"productId":7,"productCode":"P7","productName":"螺丝","spec":null,"unit":"个","quantity":2.0,"price":3.5,"amount":7.0,"remark":null}],"totalAmount":7.0})");
    EXPECT_EQ(snackText(list), "采购单已保存");
    // The first request came when the list opened; the second is the reload after the save.
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.fake.requestsTo("/financial/inventory/purchases/page").size() == 2; }, 2000));
    // Back on the home, it reloads its figures.
    const int summaries = int(s.fake.requestsTo("/financial/inventory/dashboard/summary").size());
    QTest::mouseClick(list->findChild<QPushButton *>("desktop-inventory-back"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return int(s.fake.requestsTo("/financial/inventory/dashboard/summary").size()) == summaries + 1; }, 2000));
    EXPECT_EQ(s.stack()->pushedCount(), 0);
}

// Runs audit and delete from the purchase list, covering a row that cannot be acted on, a refusal
// by the backend and a success, then the filters.
TEST(InventoryScreens, AuditDeleteAndInertRows)
{
    InventorySection s;
    // The status comes once as a number and once as a string, and both have to be understood. The
    // last row has the id 0, which the list treats as having no id.
    s.fake.data().records["purchases"] = json(R"([{"id":1,"billNo":"P-1","status":1,"itemCount":2,"totalAmount":"12"},
        {"id":2,"billNo":"P-2","status":"2"},{"id":0,"status":1}])");
    // Larger than the three seeded rows, so the subtitle proves it shows the backend's total and
    // not the number of rows.
    s.fake.data().totals["purchases"] = 120;
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::purchase);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryListPage>() && s.top<InventoryListPage>()->table()->rowCount() == 3; }, 2000));
    auto *list = s.top<InventoryListPage>();
    InventoryDataTable *table = list->table();
    EXPECT_EQ(list->findChild<QLabel *>("desktop-inventory-section-subtitle")->text(), "共 120 条记录");
    EXPECT_EQ(table->cellText(0, 4), "2");
    EXPECT_EQ(table->cellText(0, 5), "12.00");
    EXPECT_EQ(table->cellText(1, 6), "已审核");
    // Status "2" is audited: audit and edit disappear while delete stays on offer. The backend may
    // still refuse that delete, as happens below.
    EXPECT_TRUE(table->actionRect(1, "审核").isEmpty());
    EXPECT_TRUE(table->actionRect(1, "编辑").isEmpty());
    EXPECT_FALSE(table->actionRect(1, "删除").isEmpty());
    kestrin::testing::saveScreenshot(list, "inventory-bill-list");

    // A row without an id: 查看, 审核 and 删除 do nothing.
    clickAction(table, 2, "审核");
    clickAction(table, 2, "查看");
    // Gives a wrongly opened dialog time to appear before its absence is checked.
    QTest::qWait(50);
    EXPECT_EQ(s.section->findChild<QWidget *>("desktop-inventory-confirm-dialog"), nullptr);
    EXPECT_EQ(s.section->findChild<QWidget *>("desktop-inventory-dialog"), nullptr);

    clickAction(table, 0, "审核");
    auto *message = waitForChild<QLabel>(s.section.get(), "desktop-inventory-confirm-message");
    ASSERT_NE(message, nullptr);
    // The message names the bill and its effect on stock, so the user confirms a certain bill and
    // not a general action.
    EXPECT_EQ(message->text(), "确定审核采购入库单据“P-1”吗？审核后将增加库存。");
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-confirm-ok"), Qt::LeftButton);
    // The request is sent after the confirmation, so it has to be awaited before its record can be
    // read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.fake.requestsTo("/financial/inventory/purchases/1/audit").isEmpty(); }, 2000));
    const FakeRequest audit = s.fake.requestsTo("/financial/inventory/purchases/1/audit")[0];
    EXPECT_EQ(audit.method, "POST");
    // The bill is named by the path alone; the body stays empty.
    EXPECT_TRUE(audit.body.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return snackText(list) == "采购入库单据已审核"; }, 2000));
    // Two things must settle: the row loses its audit action, and the page forgets the row it was
    // busy with.
    EXPECT_TRUE(QTest::qWaitFor([&] { return table->actionRect(0, "审核").isEmpty() && !list->state().busyRowId(); }, 2000));

    // The refusal is a code of 500 inside the JSON answer; the page must treat that as a failure
    // and show its message.
    s.server.respond("POST", "/financial/inventory/purchases/2/delete",
                     FakeResponse::json(json(R"({"code":500,"msg":"已审核单据不能删除"})")));
    clickAction(table, 1, "删除");
    ASSERT_NE(waitForChild<QPushButton>(s.section.get(), "desktop-inventory-confirm-ok"), nullptr);
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-confirm-ok"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snackText(list).startsWith("删除失败："); }, 3000));
    EXPECT_TRUE(snackText(list).contains("ApiException(")) << snackText(list).toStdString();
    EXPECT_TRUE(snackText(list).contains("已审核单据不能删除"));
    // A refused delete leaves all three rows where they were.
    EXPECT_EQ(table->rowCount(), 3);

    clickAction(table, 0, "删除");
    ASSERT_NE(waitForChild<QPushButton>(s.section.get(), "desktop-inventory-confirm-ok"), nullptr);
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-confirm-ok"), Qt::LeftButton);
    // Message and row count are awaited together, because the list reloads as a step of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return snackText(list) == "采购入库单据已删除" && table->rowCount() == 2; }, 3000));

    // Filters wait for 查询: a status choice alone sends nothing; 查询 sends current, size and status.
    const int loads = int(s.fake.requestsTo("/financial/inventory/purchases/page").size());
    choose(list->findChild<QComboBox *>("desktop-inventory-status"), QStringLiteral("2"));
    QTest::qWait(50);
    EXPECT_EQ(int(s.fake.requestsTo("/financial/inventory/purchases/page").size()), loads);
    QTest::mouseClick(list->findChild<QPushButton *>("desktop-inventory-filter-search"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(s.fake.requestsTo("/financial/inventory/purchases/page").size()) == loads + 1 && !list->state().loading(); }, 2000));
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/purchases/page").last().rawTarget.endsWith("?current=1&size=50&status=2"));
}

// Opens one sale return that has details and one whose load is refused; the second still gets its
// dialog, with the error inside.
TEST(InventoryScreens, DetailDialogShowsSourceOnlyWhenSetAndErrorsInItsBody)
{
    InventorySection s;
    s.fake.data().records["sale-returns"] = json(R"([{"id":5,"billNo":"SR-5","status":1},{"id":6,"billNo":"SR-6","status":1}])");
    // The line's numbers lack trailing zeros on purpose, and date, partner, warehouse and remark
    // are missing, so fallbacks are exercised too.
    s.fake.data().details["sale-returns"][5] = json(R"({"billNo":"SR-5","sourceBillNo":"S-1","totalAmount":9,
        "details":[{"productName":"螺丝","quantity":2.5,"price":3,"amount":7.5}]})");
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::saleReturn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryListPage>() && s.top<InventoryListPage>()->table()->rowCount() == 2; }, 2000));
    InventoryDataTable *table = s.top<InventoryListPage>()->table();
    // A point 40 to the right and 20 down from the row's corner hits the row itself and not its
    // action, showing that a plain row click opens the details as well.
    QTest::mouseClick(table->canvas(), Qt::LeftButton, {}, table->rowRect(0).topLeft() + QPoint(40, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.section->findChild<InventoryDataTable *>("desktop-inventory-detail-lines") != nullptr; }, 2000));
    auto *dialog = s.section->findChild<QDialog *>("desktop-inventory-dialog");
    EXPECT_EQ(dialog->findChild<QLabel *>("desktop-inventory-dialog-title")->text(), "销售退货详情");
    QStringList labels;
    // The prefix before each label is 31 characters long, so mid(31) leaves the label itself.
    for (QWidget *field : dialog->findChildren<QWidget *>())
        if (field->objectName().startsWith("desktop-inventory-detail-field-"))
            labels << field->objectName().mid(31);
    // The source field is present because sourceBillNo is set; the other fields are listed even
    // where the seeded bill has no value for them.
    EXPECT_EQ(labels, (QStringList{"单据编号", "单据日期", "来源单据", "往来单位", "仓库", "总金额", "备注"}));
    auto *lines = dialog->findChild<InventoryDataTable *>("desktop-inventory-detail-lines");
    // Quantity and price are both padded to two decimals, so 2.5 reads 2.50 and 3 reads 3.00.
    EXPECT_EQ(lines->cellText(0, 2), "2.50");
    EXPECT_EQ(lines->cellText(0, 3), "3.00");
    QTest::mouseClick(dialog->findChild<QPushButton *>("desktop-inventory-dialog-close"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.section->findChild<QDialog *>("desktop-inventory-dialog") == nullptr; }, 1000));

    // The path's usual answer is replaced by one whose code is 403, so the load fails although the
    // server replied.
    s.server.respond("GET", "/financial/inventory/sale-returns/6", FakeResponse::json(json(R"({"code":403,"msg":"无权查看"})")));
    clickAction(table, 1, "查看");
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.section->findChild<QLabel *>("desktop-inventory-dialog-error") != nullptr; }, 2000));
    EXPECT_TRUE(s.section->findChild<QLabel *>("desktop-inventory-dialog-error")->text().contains("无权查看"));
}

// Goes through a new purchase return step by step: no source bill, a quantity over the limit,
// nothing left to return, and at last a valid quantity. The form stays open between the attempts,
// so each builds on the fields left by the one before.
TEST(InventoryScreens, ReturnOverItsLimitSendsNothing)
{
    // The new return takes its date from this clock, and the expected body contains it.
    ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    InventorySection s;
    auto &data = s.fake.data();
    data.records["purchases"] = json(R"([{"id":31,"billNo":"P-31","partnerName":"甲供应","billDate":"2026-05-01","status":2}])");
    // The third line has an empty productId and gets no row, so two rows remain of three lines.
    data.details["purchases"][31] = json(R"({"billNo":"P-31","partnerId":12,"partnerName":"甲供应","warehouseId":"W-1","warehouseName":"主仓",
        "details":[{"productId":7,"productName":"螺丝","productCode":"P7","price":3.5},{"productId":8,"productName":"垫片","price":1},
                   {"productId":"","productName":"无"}]})");
    // Names product 7 alone; product 8 is without an entry and therefore has nothing to return.
    data.availableQuantities = json(R"([{"productId":7,"availableQuantity":5}])");
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::purchaseReturn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryListPage>() && !s.top<InventoryListPage>()->state().loading(); }, 2000));
    QTest::mouseClick(s.top<InventoryListPage>()->findChild<QPushButton *>("desktop-inventory-primary-action"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryReturnFormPage>() && !s.top<InventoryReturnFormPage>()->state().loading; }, 2000));
    auto *form = s.top<InventoryReturnFormPage>();
    // Source bills are looked up with status 2 and a size of 100; last() takes the newest request
    // to that path.
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/purchases/page").last().rawTarget.endsWith("?current=1&size=100&status=2"));
    EXPECT_EQ(form->findChild<QLabel *>("inventory-form-hint")->text(), "请先选择对应采购单，再录入采购退货明细。");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    EXPECT_EQ(snackText(form), "请选择对应采购单");

    choose(form->findChild<QComboBox *>("inventory-return-source"), "31");
    // Both conditions are needed: the rows are built once the purchase's details and the
    // returnable quantities have come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->state().loading && form->lineRows().size() == 2; }, 2000));
    const FakeRequest available = s.fake.requestsTo("/financial/inventory/purchase-returns/available-qty")[0];
    EXPECT_TRUE(available.rawTarget.endsWith("available-qty?sourcePurchaseId=31")) << available.rawTarget.toStdString();
    EXPECT_EQ(form->findChild<QLabel *>("inventory-readonly-供应商")->text(), "甲供应");
    // A row starts with everything that can still be returned: 5 for product 7, and 0 for product
    // 8.
    EXPECT_EQ(form->lineRows()[0]->findChild<QLineEdit *>("inventory-return-quantity")->text(), "5");
    EXPECT_EQ(form->lineRows()[1]->findChild<QLineEdit *>("inventory-return-quantity")->text(), "0");
    EXPECT_EQ(form->lineRows()[0]->findChild<QLabel *>("inventory-return-available")->text(), "可退 5");
    // 5 x 3.5 + 0 x 1 = 17.50.
    EXPECT_EQ(form->totalText(), "17.50");
    kestrin::testing::saveScreenshot(form, "inventory-return-form");

    // 6 against 5 returnable breaks the limit; the message names the product, so the user can find
    // the row.
    typeInto(form->lineRows()[0]->findChild<QLineEdit *>("inventory-return-quantity"), "6");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    EXPECT_EQ(snackText(form), "商品 螺丝 的退货数量超过可退数量");
    // Both rows now stand at 0, and rows at 0 are not part of a return, so none is left.
    typeInto(form->lineRows()[0]->findChild<QLineEdit *>("inventory-return-quantity"), "0");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    EXPECT_EQ(snackText(form), "请至少保留一条退货明细");
    // Stands after the last refusal and so covers all of them at once.
    EXPECT_TRUE(s.fake.savesTo("purchase-returns").isEmpty());

    typeInto(form->lineRows()[0]->findChild<QLineEdit *>("inventory-return-quantity"), "4");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.fake.savesTo("purchase-returns").size() == 1; }, 2000));
    // One detail is left, since the row at 0 is skipped: 4 x 3.5 = 14.0. Partner, warehouse and
    // number are copied from the purchase, while the date is the clock's and not the purchase's
    // 2026-05-01.
    EXPECT_EQ(s.fake.savesTo("purchase-returns")[0].body,
              R"({"sourcePurchaseId":31,"sourceBillNo":"P-31","partnerId":12,"partnerName":"甲供应","warehouseId":"W-1","warehouseName":"主仓","billDate":"2026-05-10","remark":null,"details":[{"productId":7,"productCode":"P7","productName":"螺丝","spec":null,"unit":null,"quantity":4.0,"price":3.5,"amount":14.0}],"totalAmount":14.0})");
}

// Opens a sale form from sales order 9 and saves it, then checks the second request that ties the
// bill to the order. That second step may fail or be skipped without undoing the saved bill.
TEST(InventoryScreens, SalesOrderRoadBindsTheSavedBill)
{
    struct Case
    {
        const char *name;
        FakeResponse save;
        // Without a value the fake backend's own answer stays in place; with one it replaces the
        // answer to the binding request.
        std::optional<FakeResponse> bind;
        bool expectBind;
        const char *snack;
    };
    // The save answers with the new bill's id, which the binding needs. With the id 31 the binding
    // is sent and then accepted or refused; without an id there is nothing to bind, so it is not
    // sent at all.
    const Case cases[] = {
        {"accepted", FakeResponse::envelope(31), std::nullopt, true, "销售单已保存并自动关联销售协同"},
        {"refused", FakeResponse::envelope(31), FakeResponse::json(json(R"({"code":500,"msg":"订单已关联出库单"})")), true, "订单已关联出库单"},
        {"no id", FakeResponse::envelope(nullptr), std::nullopt, false, "销售出库单已保存，但自动回写销售协同失败，请稍后重试。"},
    };
    for (const Case &c : cases) {
        // Adds the case's name to any failure inside the loop, which otherwise would point to the
        // same line for all three.
        SCOPED_TRACE(c.name);
        // A fresh server for each case keeps the recorded requests and canned answers of one case
        // out of the next.
        InventorySection s;
        fillPurchaseData(s.fake.data());
        // The order's party 77 is not among the seeded customers, whose one id is 13, so the form
        // has to offer it in addition.
        s.fake.data().salesOrders[9] = json(R"({"partyId":77,"partyName":"新客户","orderNo":"SO-9",
            "items":[{"id":3,"productId":7,"productName":"螺丝","quantity":2,"unitPrice":"4","costAmount":5}]})");
        s.server.respond("POST", "/financial/inventory/sales", c.save);
        if (c.bind)
            s.server.respond("POST", "/biz/sales-order/9/bind-sale", *c.bind);
        s.open();
        bool result = false;
        bool ended = false;
        // The lambda holds the captures for the whole life of the coroutine, so it is named here
        // and kept until ended is true.
        auto run = [&]() -> QCoro::Task<> {
            BusinessPageRequest request{BusinessPageId::inventoryBillForm, s.section->session(), {}, 9, {}, true};
            request.apiClient = quickClient(s.server);
            // This number comes back in the binding's body next to the bill's id.
            request.collaborationTaskId = 8;
            result = (co_await openBusinessPage(s.home, request)).toBool();
            ended = true;
        };
        run();
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryBillFormPage>() && !s.top<InventoryBillFormPage>()->state().loading; }, 2000));
        auto *form = s.top<InventoryBillFormPage>();
        EXPECT_EQ(form->findChild<QLabel *>("desktop-business-form-subtitle")->text(), "从当前销售订单生成出库单，保存后自动关联销售协同");
        EXPECT_EQ(form->state().remark, "关联销售订单 SO-9");
        auto *partner = form->findChild<QComboBox *>("inventory-form-partner");
        EXPECT_EQ(partner->currentText(), "新客户");
        // The seeded order names no warehouse, so that one field is left for the user to choose.
        choose(form->findChild<QComboBox *>("inventory-form-warehouse"), "W-1");
        QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
        // Waits for the coroutine and not for the page, because the result is set just before
        // ended. The form's message is printed on a timeout, as it tells which check held the save
        // back.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 3000)) << snackText(form).toStdString() << s.stack()->pushedCount();
        // True in all three cases: the bill itself was saved, whatever became of the binding.
        EXPECT_TRUE(result);
        const auto binds = s.server.requestsTo("/biz/sales-order/9/bind-sale");
        if (c.expectBind) {
            ASSERT_EQ(binds.size(), 1);
            EXPECT_EQ(binds[0].body, R"({"saleId":31,"collaborationTaskId":8})");
        } else {
            EXPECT_TRUE(binds.isEmpty());
        }
        // The form has closed by now, so the message has to appear over the page beneath it.
        EXPECT_EQ(snackText(s.home), c.snack);
        // The order line's own id 3 travels with the detail, which keeps the bill's line tied to
        // it.
        EXPECT_TRUE(s.fake.savesTo("sales")[0].body.contains(R"("details":[{"id":3,"productId":7)"));
    }
}

// Visits the home and the list, stock and report pages without an address, pressing the buttons
// that would load or create something; the server's request count at the end judges them all.
TEST(InventoryScreens, NoBackendAddressSendsNothing)
{
    InventorySection s;
    // A single space counts as no address, so blank text has to be handled like a missing one.
    s.open(QStringLiteral(" "));
    auto *banner = s.section->findChild<InventoryNoticeBanner *>();
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->message(), "当前未配置可用接口地址，存货模块无法读取真实数据。");
    EXPECT_EQ(s.home->pendingTable()->emptyText(), "当前没有待审核的库存单据");
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-refresh"), Qt::LeftButton);
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-error-retry"), Qt::LeftButton);
    s.home->openInventoryEntry(InventoryEntryKind::sale);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryListPage>() != nullptr; }, 1000));
    EXPECT_EQ(s.top<InventoryListPage>()->table()->emptyText(), "当前未配置可用接口地址，无法读取单据数据。");
    QTest::mouseClick(s.top<InventoryListPage>()->findChild<QPushButton *>("desktop-inventory-primary-action"), Qt::LeftButton);
    QTest::qWait(50);
    // The list is still on top, so the button for a new bill opened no form.
    EXPECT_NE(s.top<InventoryListPage>(), nullptr);
    // Each page is popped before the next opens, so the home is on top when the next entry is
    // chosen.
    s.stack()->pop();
    s.home->openInventoryEntry(InventoryEntryKind::stock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryStockQueryPage>() != nullptr; }, 1000));
    EXPECT_EQ(s.top<InventoryStockQueryPage>()->table()->emptyText(), "当前未配置可用接口地址，无法读取库存数据。");
    s.stack()->pop();
    s.home->openInventoryEntry(InventoryEntryKind::report);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryReportPage>() != nullptr; }, 1000));
    EXPECT_EQ(s.top<InventoryReportPage>()->view()->table()->emptyText(), "当前未配置可用接口地址，无法读取报表数据。");
    // Counts requests to any path, including those of the home while it opened.
    EXPECT_EQ(s.server.requestCount(), 0);
}

// Edits stored bill 88 while the backend stays silent, then lets a second try succeed. The failed
// try must leave the fields alone, and the retry must send the very same text.
TEST(InventoryScreens, SaveThatNeverAnswersKeepsTheFormAndRetriesTheSameBody)
{
    // Set to a day other than the bill's own, so the date check below shows that an edited bill
    // keeps its stored date.
    ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    InventorySection s;
    fillPurchaseData(s.fake.data());
    // Quantity comes as a string and price as 0.1, and the line carries an id and a cost price
    // that have to survive the edit.
    s.fake.data().details["purchases"][88] = json(R"({"partnerId":12,"warehouseId":"W-1","billDate":"2026-05-02","remark":"旧",
        "details":[{"id":41,"productId":7,"productName":"螺丝","quantity":"3","price":0.1,"costPrice":1.25}]})");
    FakeResponse silent;
    // The server takes the request and gives no reply, so the failure has to come from the client
    // giving up.
    silent.neverAnswer = true;
    s.server.respond("PUT", "/financial/inventory/purchases", silent);
    s.open();
    bool ended = false;
    auto run = [&]() -> QCoro::Task<> {
        // The last argument selects the layout: true gives the submit button used below, while
        // false gives the compact buttons seen in a later test.
        co_await openInventoryBillForm(s.home, quickClient(s.server), InventoryDocumentKind::purchase, 88, std::nullopt, true);
        ended = true;
    };
    run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryBillFormPage>() && !s.top<InventoryBillFormPage>()->state().loading; }, 2000));
    auto *form = s.top<InventoryBillFormPage>();
    EXPECT_EQ(form->findChild<InventoryDateField *>("inventory-form-date")->shownText(), "2026-05-02");
    // 3 x 0.1 is slightly more than 0.3 in binary floating point; the total has to read 0.30, and
    // the body below has to carry a plain 0.3.
    EXPECT_EQ(form->totalText(), "0.30");
    auto *submit = form->findChild<QPushButton *>("desktop-business-form-submit");
    QTest::mouseClick(submit, Qt::LeftButton);
    // Checked at once after the click, so the button must change before any answer can come.
    EXPECT_EQ(submit->text(), "正在保存");
    ASSERT_TRUE(QTest::qWaitFor([&] { return snackText(form).startsWith("保存失败：ApiException("); }, 3000)) << snackText(form).toStdString();
    // The coroutine is still waiting, which means the form is open and has given no result.
    EXPECT_FALSE(ended);
    EXPECT_EQ(form->lineRows().size(), 1);
    EXPECT_EQ(form->lineRows()[0]->findChild<QLineEdit *>("inventory-line-quantity")->text(), "3");
    // Replaces the silent answer for the same method and path, so the next try gets through.
    s.server.respond("PUT", "/financial/inventory/purchases", FakeResponse::envelope(true));
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 3000));
    const auto saves = s.fake.savesTo("purchases");
    // The unanswered request is recorded too, which makes the two bodies comparable.
    ASSERT_EQ(saves.size(), 2);
    EXPECT_EQ(saves[0].body, saves[1].body);
    // The line keeps its id 41 and its cost price 1.25, which no field was used to enter; code,
    // spec and unit, missing from the stored line, go out as null.
    EXPECT_EQ(saves[1].body,
              R"({"id":88,"partnerId":12,"warehouseId":"W-1","billDate":"2026-05-02","remark":"旧","details":[{"id":41,"productId":7,"productCode":null,"productName":"螺丝","spec":null,"unit":null,"quantity":3.0,"price":0.1,"amount":0.3,"remark":null,"costPrice":1.25}],"totalAmount":0.3})");
}

// Starts a slow search and a fast one after it; the slow answer arrives last and must not replace
// the rows of the newer search.
TEST(InventoryScreens, LoadsAnsweringReversedKeepTheNewestRows)
{
    InventorySection s;
    // The keyword decides the timing: "old" is held back for 300 ms, and anything else, the first
    // load without a keyword included, is answered at once.
    s.server.handle("GET", "/financial/inventory/sales/page", [](const FakeRequest &request) {
        const bool old = request.query.queryItemValue("keyword") == "old";
        FakeResponse response = FakeResponse::envelope(
            json(old ? R"({"records":[{"id":1,"billNo":"OLD"}],"total":1})" : R"({"records":[{"id":2,"billNo":"NEW"}],"total":1})"));
        response.delayMs = old ? 300 : 0;
        return response;
    });
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::sale);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryListPage>() && !s.top<InventoryListPage>()->state().loading(); }, 2000));
    auto *list = s.top<InventoryListPage>();
    auto *keyword = list->findChild<QLineEdit *>("desktop-inventory-keyword");
    keyword->setText("old");
    QTest::keyClick(keyword, Qt::Key_Return);
    keyword->setText("new");
    QTest::keyClick(keyword, Qt::Key_Return);  // Enter works while loading
    // Twice the delay of the slow answer, so it has surely had its chance to overwrite the rows
    // before they are checked.
    QTest::qWait(600);
    ASSERT_EQ(list->table()->rowCount(), 1);
    EXPECT_EQ(list->table()->cellText(0, 0), "NEW");
    // The dropped answer must not leave the page loading either.
    EXPECT_FALSE(list->state().loading());
}

// Follows the stock query from today's stock to a past day and back by reset, then the report tabs
// with the requests each one sends.
TEST(InventoryScreens, StockQueryAsOfPathsAndReportTabs)
{
    // Today decides several things here: the query's starting date, which path it uses, and the
    // first range of the reports.
    ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    InventorySection s;
    auto &data = s.fake.data();
    // The entry with an empty id is left out, so the choice below holds two entries: all
    // warehouses and 主仓.
    data.warehouses = json(R"([{"id":"3","code":"W3","name":"主仓"},{"id":"","name":"无"}])");
    data.stockSummary = json(R"({"productCount":2,"totalQuantity":"7.5","totalValue":30,"lowStockCount":1})");
    // The first row holds 2.5 against a minimum of 1 and counts as normal; the second has 0 and
    // counts as out of stock.
    data.stockRows = json(R"([{"productId":7,"warehouseId":3,"productCode":"P7","productName":"螺丝","unitName":"个","warehouseName":"主仓",
        "quantity":2.5,"averagePrice":4,"minStock":1},{"productName":"垫片","quantity":0}])");
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::stock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryStockQueryPage>() && s.top<InventoryStockQueryPage>()->table()->rowCount() == 2; }, 2000));
    auto *stock = s.top<InventoryStockQueryPage>();
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/stocks/page")[0].rawTarget.endsWith("/stocks/page?current=1&size=50&groupBy=warehouse"));
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/stocks/summary").size(), 1);
    EXPECT_EQ(stock->findChild<InventoryDateField *>("desktop-inventory-stock-as-of")->shownText(), "2026-05-10");
    EXPECT_EQ(stock->table()->cellText(0, 5), "2.50");
    // 2.5 x 4 = 10.00, worked out by the page because the row brings no value of its own.
    EXPECT_EQ(stock->table()->cellText(0, 7), "10.00");
    EXPECT_EQ(stock->table()->cellText(0, 8), "正常");
    EXPECT_EQ(stock->table()->cellText(1, 8), "缺货");
    EXPECT_EQ(stock->findChild<QComboBox *>("desktop-inventory-stock-warehouse")->count(), 2);
    kestrin::testing::saveScreenshot(stock, "inventory-stock-query");

    // Sets the filter on the state directly instead of through a date picker. Any day before the
    // clock's today moves the query from the stocks paths to the balance paths.
    stock->state().filters().asOfDate = QDate(2026, 5, 9);
    // Fails the rows alone; the summary of the same search keeps its normal path.
    s.server.respond("GET", "/financial/inventory/stocks/balance/page", FakeResponse::json(json(R"({"code":500,"msg":"历史库存不可用"})")));
    QTest::mouseClick(stock->findChild<QPushButton *>("desktop-inventory-filter-search"), Qt::LeftButton);
    // The loading flag by itself could be read before the search began, so the summary request is
    // awaited with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stock->state().loading() && !s.fake.requestsTo("/financial/inventory/stocks/balance/summary").isEmpty(); }, 2000));
    // The chosen day counts to its last second. The value is built in local time, so the check
    // holds in whatever time zone the test runs.
    const QString asOf = QString::number(QDateTime(QDate(2026, 5, 9), QTime(23, 59, 59)).toMSecsSinceEpoch());
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/stocks/balance/summary")[0].query.queryItemValue("asOf"), asOf);
    EXPECT_EQ(stock->findChild<QLabel *>("desktop-inventory-section-subtitle")->text(), "历史截止日库存余额");
    // A failed stock load keeps the figures and shows its error in the table.
    EXPECT_EQ(stock->table()->rowCount(), 0);
    EXPECT_TRUE(stock->table()->emptyText().contains("历史库存不可用"));
    // The fallback is 0, so a 2 can only come from a summary that was kept.
    EXPECT_EQ(stock->state().summary().value("productCount", 0), 2);

    // 重置 returns to 按仓库明细, today, all warehouses, no keyword, and reloads the current stock.
    choose(stock->findChild<QComboBox *>("desktop-inventory-stock-group"), "product");
    choose(stock->findChild<QComboBox *>("desktop-inventory-stock-warehouse"), "3");
    stock->findChild<QLineEdit *>("desktop-inventory-keyword")->setText("螺丝");
    // Counts the path for current stock alone, so a reload that still used the past day would not
    // satisfy the wait.
    const int currentLoads = int(s.fake.requestsTo("/financial/inventory/stocks/page").size());
    QTest::mouseClick(stock->findChild<QPushButton *>("desktop-inventory-filter-reset"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(s.fake.requestsTo("/financial/inventory/stocks/page").size()) == currentLoads + 1 && !stock->state().loading(); }, 2000));
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/stocks/page").last().rawTarget.endsWith("/stocks/page?current=1&size=50&groupBy=warehouse"));
    EXPECT_EQ(stock->findChild<QComboBox *>("desktop-inventory-stock-warehouse")->currentText(), "全部仓库");
    EXPECT_EQ(stock->findChild<QLineEdit *>("desktop-inventory-keyword")->text(), "");
    EXPECT_EQ(stock->findChild<InventoryDateField *>("desktop-inventory-stock-as-of")->shownText(), "2026-05-10");
    EXPECT_EQ(stock->findChild<QLabel *>("desktop-inventory-section-subtitle")->text(), "当前库存余额");
    s.stack()->pop();

    s.home->openInventoryEntry(InventoryEntryKind::report);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryReportPage>() && !s.top<InventoryReportPage>()->view()->state().loading(); }, 2000));
    auto *reports = s.top<InventoryReportPage>();
    // The first tab covers purchases and asks for partners of type 2; the sales tab below asks for
    // type 1.
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/partners/array").last().query.queryItemValue("type"), "2");
    // The range starts at the first of the current month and ends today.
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/reports/purchase-stat/page")[0].rawTarget.endsWith(
        "?current=1&size=50&startDate=2026-05-01&endDate=2026-05-10"));
    // All requests are counted, since choosing the tab that is already open must not cause a load
    // of any kind.
    const int before = s.server.requestCount();
    QTest::mouseClick(reports->findChild<QPushButton *>("desktop-inventory-report-tab-0"), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(s.server.requestCount(), before);
    QTest::mouseClick(reports->findChild<QPushButton *>("desktop-inventory-report-tab-1"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.fake.requestsTo("/financial/inventory/reports/sale-stat/page").isEmpty(); }, 2000));
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/partners/array").last().query.queryItemValue("type"), "1");
    QTest::mouseClick(reports->findChild<QPushButton *>("desktop-inventory-report-tab-2"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.fake.requestsTo("/financial/inventory/reports/stock-flow/page").isEmpty() && !reports->view()->state().loading(); }, 2000));
    // One request came from the stock query earlier and one from this tab; the purchase and sales
    // tabs added none.
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/warehouses/list").size(), 2);
    choose(reports->findChild<QComboBox *>("desktop-inventory-report-biz-type"), QStringLiteral("采购退货"));
    QTest::mouseClick(reports->view()->findChild<QPushButton *>("desktop-inventory-filter-search"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.fake.requestsTo("/financial/inventory/reports/stock-flow/page").size() == 2 && !reports->view()->state().loading(); }, 2000));
    // The kind is sent as its shown Chinese text and not as a code; queryItemValue gives it back
    // in readable form.
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/reports/stock-flow/page").last().query.queryItemValue("bizType"), "采购退货");
}

// Checks the table by itself, without a backend: what it shows while loading, and how its
// horizontal scrolling behaves when rows or width change.
TEST(InventoryTable, PlaceholderScrollbarAndKeptScroll)
{
    ui::applyTheme(*qApp);
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    // Five equal columns with a minimum width of 760, which is wider than the host's 620 and
    // narrower than the 960 set later.
    auto *table = new InventoryDataTable("t", {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}}, 760, "空");
    layout->addWidget(table);
    host.resize(620, 400);
    host.show();
    table->setLoading(true);
    EXPECT_EQ(table->shownState(), "loading");
    // With no rows yet, the placeholder has a fixed height, so the page does not collapse while it
    // loads.
    EXPECT_EQ(table->height(), 180);
    table->setLoading(false);
    EXPECT_EQ(table->shownState(), "empty");
    // Three cells for five columns: the missing ones must read as empty text instead of failing.
    table->setRows({{{InventoryTableCell::plain("1"), InventoryTableCell::plain("2"), InventoryTableCell::plain("3")}, {}}});
    table->setLoading(true);
    // Loading over existing rows leaves them in view; the placeholder is for a table without rows.
    EXPECT_EQ(table->shownState(), "table");
    EXPECT_EQ(table->cellText(0, 4), "");
    // Layout happens in the event loop, and until it has run the scroll bar has neither its range
    // nor its visibility.
    QApplication::processEvents();
    auto *bar = table->scrollArea()->horizontalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum());
    // Read back from the bar, because the maximum depends on the width that the layout gave.
    const int scrolled = bar->value();
    table->setRows({{{InventoryTableCell::plain("x")}, {}}, {{InventoryTableCell::plain("y")}, {}}});
    QApplication::processEvents();
    // New rows must not throw a user who has scrolled to the right back to the first column.
    EXPECT_EQ(bar->value(), scrolled);
    host.resize(960, 400);
    QApplication::processEvents();
    // At 960 all columns fit, so the bar goes and the canvas stretches to the table's full width.
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(table->canvas()->width(), table->width());
}

// Changes the session's scope under an open list: the list and the home beneath it both reload,
// and the list keeps its filters. It ends with the wheel gesture that reloads the list.
TEST(InventoryScreens, NewSessionScopeReloadsTheHomeAndTheOpenListWithItsFilters)
{
    InventorySection s;
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::sale);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryListPage>() && !s.top<InventoryListPage>()->state().loading(); }, 2000));
    auto *list = s.top<InventoryListPage>();
    auto *keyword = list->findChild<QLineEdit *>("desktop-inventory-keyword");
    // The spaces around the keyword are trimmed before sending, as the request below ends in K-1.
    keyword->setText(" K-1 ");
    QTest::keyClick(keyword, Qt::Key_Return);
    // The second request is the search itself; the first came when the list opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.fake.requestsTo("/financial/inventory/sales/page").size() == 2 && !list->state().loading(); }, 2000));
    const int summaries = int(s.fake.requestsTo("/financial/inventory/dashboard/summary").size());
    s.section->session()->setScopeKey("another-space");
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.fake.requestsTo("/financial/inventory/sales/page").size() == 3 && !list->state().loading(); }, 2000));
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/sales/page").last().rawTarget.endsWith("?current=1&size=50&keyword=K-1"));
    // The home reloads although it lies covered by the list, and it does so once.
    EXPECT_EQ(int(s.fake.requestsTo("/financial/inventory/dashboard/summary").size()), summaries + 1);
    s.section->session()->setScopeKey("another-space");  // the same key changes nothing
    QTest::qWait(50);
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/sales/page").size(), 3);

    // Pulling the list down past its top reloads it.
    auto *area = list->findChild<QScrollArea *>("desktop-inventory-list-scroll");
    ASSERT_NE(area, nullptr);
    // An upward turn of 180 in eighths of a degree while the list rests at its top, so there is
    // nothing to scroll and the turn counts as a pull.
    QWheelEvent wheel(QPointF(50, 50), area->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(0, 60), QPoint(0, 180),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Delivered straight to the viewport, so the pointer's place and the window's focus do not
    // matter.
    QApplication::sendEvent(area->viewport(), &wheel);
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.fake.requestsTo("/financial/inventory/sales/page").size() == 4 && !list->state().loading(); }, 2000));
}

// Holds one audit open long enough to see its row busy, and checks that the other row stays usable
// meanwhile.
TEST(InventoryScreens, RowShowsASpinnerWhileItsAuditRuns)
{
    InventorySection s;
    s.fake.data().records["sales"] = json(R"([{"id":1,"billNo":"S-1","status":1},{"id":2,"billNo":"S-2","status":1}])");
    FakeResponse slow = FakeResponse::envelope(nullptr);
    // An immediate answer could end the busy state between two polls; 400 ms leaves time to
    // observe it.
    slow.delayMs = 400;
    s.server.respond("POST", "/financial/inventory/sales/1/audit", slow);
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::sale);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryListPage>() && s.top<InventoryListPage>()->table()->rowCount() == 2; }, 2000));
    InventoryDataTable *table = s.top<InventoryListPage>()->table();
    clickAction(table, 0, "审核");
    ASSERT_NE(waitForChild<QPushButton>(s.section.get(), "desktop-inventory-confirm-ok"), nullptr);
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-confirm-ok"), Qt::LeftButton);
    // The row's last cell changes from actions to the busy kind, so the audit cannot be started
    // twice from there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->rows()[0].cells.last().kind == InventoryTableCell::Kind::busy; }, 1000));
    // A busy row has no tap handler, so it cannot be opened either; the handler of the next row
    // remains.
    EXPECT_FALSE(table->rows()[0].onTap);
    EXPECT_TRUE(table->rows()[1].onTap);
    EXPECT_TRUE(QTest::qWaitFor([&] { return snackText(table) == "销售出库单据已审核" && !s.top<InventoryListPage>()->state().busyRowId(); }, 3000));
    // After the audit the actions return to the cell in place of the spinner.
    EXPECT_EQ(table->rows()[0].cells.last().kind, InventoryTableCell::Kind::actions);
}

// Uses the compact layout of a new sale: its own save button runs the same checks, and cancelling
// ends the awaited call with false instead of leaving it open.
TEST(InventoryScreens, CompactBillFormChecksAndLeavesWithoutAResult)
{
    InventorySection s;
    fillPurchaseData(s.fake.data());
    s.open();
    // Empty until the coroutine ends, which keeps "not finished" apart from "finished with false".
    std::optional<bool> result;
    auto run = [&]() -> QCoro::Task<> {
        // The two empty arguments stand for no stored bill and no sales order; the final false
        // selects the compact layout.
        result = co_await openInventoryBillForm(s.home, quickClient(s.server), InventoryDocumentKind::sale, std::nullopt, std::nullopt, false);
    };
    run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryBillFormPage>() && !s.top<InventoryBillFormPage>()->state().loading; }, 2000));
    auto *form = s.top<InventoryBillFormPage>();
    // The wide submit button is not merely hidden; it is not created at all.
    EXPECT_EQ(form->findChild<QPushButton *>("desktop-business-form-submit"), nullptr);
    EXPECT_EQ(s.fake.requestsTo("/financial/inventory/partners/array")[0].query.queryItemValue("type"), "1");
    QTest::mouseClick(form->findChild<QPushButton *>("inventory-compact-save"), Qt::LeftButton);
    EXPECT_EQ(snackText(form), "请选择客户");
    InventoryBillLineEditor *row = form->lineRows()[0];
    choose(row->findChild<QComboBox *>("inventory-line-product"), "7");
    // A sale takes the product's sale price 4, not its purchase price 3.5.
    EXPECT_EQ(row->findChild<QLineEdit *>("inventory-line-price")->text(), "4");
    // The quantity was not touched, so a line starts with 1: 1 x 4 = 4.00.
    EXPECT_EQ(row->amountText(), "4.00");
    // Text that is no number counts as a quantity of 0, which makes the amount 0.00 and not an
    // error.
    typeInto(row->findChild<QLineEdit *>("inventory-line-quantity"), "abc");
    EXPECT_EQ(row->amountText(), "0.00");
    QTest::mouseClick(form->findChild<QPushButton *>("inventory-compact-cancel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 1000));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(s.fake.savesTo("sales").isEmpty());
}

// Builds the small views without a backend or a section and checks their fallbacks, signals and
// sizes.
TEST(InventoryViews, ReadOnlyCardsAndDateField)
{
    ui::applyTheme(*qApp);
    // The card has no parent here, so the smart pointer has to delete it. Without a product name
    // the title falls back to a general one.
    std::unique_ptr<QWidget> stock(newStockDetailCard(json(R"({"quantity":3})")));
    EXPECT_EQ(stock->findChild<QLabel *>("inventory-stock-detail-title")->text(), "库存明细");
    std::unique_ptr<QWidget> named(newStockDetailCard(json(R"({"productName":"螺丝"})")));
    EXPECT_EQ(named->findChild<QLabel *>("inventory-stock-detail-title")->text(), "螺丝");
    InventoryDateField date(QStringLiteral("单据日期"), true, true);
    date.show();
    EXPECT_EQ(date.shownText(), "请选择日期");
    // There is nothing to clear while no date is set, so the button stays hidden.
    EXPECT_FALSE(date.clearButton()->isVisible());
    EXPECT_EQ(date.box()->height(), 42);
    int taps = 0;
    QObject::connect(&date, &InventoryDateField::tapped, [&] { ++taps; });
    QTest::mouseClick(date.box(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // Tab 1 is the selected one. Tapping it still sends the signal, so it is up to the page to
    // ignore the tab already open, as the report page does above.
    CompactTabStrip strip({"采购统计", "销售统计", "库存流水"}, 1);
    QList<int> tapped;
    QObject::connect(&strip, &CompactTabStrip::tabTapped, [&](int index) { tapped.append(index); });
    QTest::mouseClick(strip.findChild<QPushButton *>("desktop-inventory-report-tab-1"), Qt::LeftButton);
    QTest::mouseClick(strip.findChild<QPushButton *>("desktop-inventory-report-tab-2"), Qt::LeftButton);
    EXPECT_EQ(tapped, (QList<int>{1, 2}));

    // Without a label for the action no button is made, so callers have to expect null.
    InventoryPageFrame plain(QStringLiteral("库存查询"), QString(), new QWidget);
    EXPECT_EQ(plain.actionButton(), nullptr);
    InventoryPageFrame framed(QStringLiteral("采购入库"), QString(), new QWidget, QStringLiteral("新增采购单"));
    framed.resize(800, 400);
    framed.show();
    // Busy does two things at once: it locks the action button and shows the progress bar. Both
    // have to be undone below.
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
    // 732 inside plus 16 on both sides makes 764, the narrowest width that still holds one line.
    bar.resize(732 + 32, 100);
    EXPECT_TRUE(bar.isOneRow());
    const int oneRowHeight = bar.height();
    // A single pixel less has to wrap the bar, which also makes it taller.
    bar.resize(731 + 32, 100);
    EXPECT_FALSE(bar.isOneRow());
    EXPECT_GT(bar.height(), oneRowHeight);
    auto *actions = bar.findChild<QWidget *>("desktop-inventory-filter-actions");
    // QRect::right() is left plus width minus 1, hence the extra 1 beyond the padding of 16.
    EXPECT_EQ(actions->geometry().right(), bar.width() - 16 - 1);
}

// Edits stored return 77 against a purchase that lists one product twice. The stored quantities
// must fall on the right lines, and the limit has to cover both lines together.
TEST(InventoryScreens, EditedReturnFillsItsProductsLinesInOrderAndExcludesItself)
{
    InventorySection s;
    auto &data = s.fake.data();
    // Holds an outdated number on purpose; the form and the saved body both have to use P-31 from
    // the purchase.
    data.details["purchase-returns"][77] = json(R"({"sourcePurchaseId":31,"sourceBillNo":"旧号","billDate":"2026-05-03","remark":"退",
        "details":[{"productId":7,"quantity":2},{"productId":7,"quantity":1}]})");
    // Prices 3.5 and 4 for the same product make the order of filling visible in the total.
    data.details["purchases"][31] = json(R"({"billNo":"P-31","partnerId":12,"partnerName":"甲供应","warehouseId":"W-1","warehouseName":"主仓",
        "details":[{"productId":7,"productName":"螺丝","price":3.5},{"productId":7,"productName":"螺丝","price":4},
                   {"productId":8,"productName":"垫片","price":1}]})");
    data.availableQuantities = json(R"([{"productId":7,"availableQuantity":3},{"productId":8,"availableQuantity":2}])");
    s.open();
    std::optional<bool> result;
    // Kept in a variable because the coroutine reads its captures from this object after it has
    // been suspended.
    auto run = [&]() -> QCoro::Task<> {
        result = co_await openInventoryReturnForm(s.home, quickClient(s.server), InventoryReturnKind::purchase, 77);
    };
    run();
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryReturnFormPage>() && !s.top<InventoryReturnFormPage>()->state().loading; }, 2000));
    auto *form = s.top<InventoryReturnFormPage>();
    // The edited return is named in the request, so its own 3 pieces can be left out when the
    // returnable quantity is worked out.
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/purchase-returns/available-qty")[0].rawTarget.endsWith(
        "?sourcePurchaseId=31&excludePurchaseReturnId=77"));
    ASSERT_EQ(form->lineRows().size(), 3);
    QStringList quantities;
    for (ReturnLineEditor *row : form->lineRows())
        quantities << row->findChild<QLineEdit *>("inventory-return-quantity")->text();
    // 2 and 1 are taken from the return in order; the line of product 8 has no stored quantity and
    // starts with the 2 still available.
    EXPECT_EQ(quantities, (QStringList{"2", "1", "2"}));
    EXPECT_EQ(form->findChild<QLabel *>("inventory-readonly-采购单号")->text(), "P-31");
    // Together the two lines of 螺丝 ask for 4 of the 3 returnable.
    typeInto(form->lineRows()[1]->findChild<QLineEdit *>("inventory-return-quantity"), "2");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    EXPECT_EQ(snackText(form), "商品 螺丝 的退货数量超过可退数量");
    // Back to 2 + 1 = 3, which equals the limit and passes.
    typeInto(form->lineRows()[1]->findChild<QLineEdit *>("inventory-return-quantity"), "1");
    QTest::mouseClick(form->findChild<QPushButton *>("desktop-business-form-submit"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 2000));
    EXPECT_TRUE(*result);
    const auto saves = s.fake.savesTo("purchase-returns");
    ASSERT_EQ(saves.size(), 1);
    // Editing an existing return updates it by PUT, with its id 77 first in the body.
    EXPECT_EQ(saves[0].method, "PUT");
    EXPECT_TRUE(saves[0].body.startsWith(R"({"id":77,"sourcePurchaseId":31,"sourceBillNo":"P-31",)")) << saves[0].body.toStdString();
    // 2 x 3.5 + 1 x 4 + 2 x 1 = 13.0.
    EXPECT_TRUE(saves[0].body.endsWith(R"("totalAmount":13.0})")) << saves[0].body.toStdString();
}

// Opens the stock breakdown under both groupings, then reads the signs and colours of the stock
// flow report and searches it without dates.
TEST(InventoryScreens, StockBreakdownByGroupingAndStockFlowColours)
{
    ui::ClockOverride now(QDateTime(QDate(2026, 5, 10), QTime(9, 0)));
    InventorySection s;
    auto &data = s.fake.data();
    // The second row has a warehouse but no product, which matters once the stock is grouped by
    // product.
    data.stockRows = json(R"([{"productId":7,"warehouseId":3,"productName":"螺丝","warehouseName":"主仓","quantity":5},
                              {"warehouseId":4,"quantity":1}])");
    data.breakdown = json(R"([{"warehouseName":"主仓","productName":"螺丝","quantity":2.5,"averagePrice":4,"updateTime":"2026-05-09"}])");
    data.reports["stock-flow"] = json(R"([{"billNo":"F-1","quantity":-3,"amount":-36},{"billNo":"F-2","quantity":2.5,"amount":10}])");
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::stock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryStockQueryPage>() && s.top<InventoryStockQueryPage>()->table()->rowCount() == 2; }, 2000));
    auto *stock = s.top<InventoryStockQueryPage>();
    clickAction(stock->table(), 0, "查看");
    // The table is looked up again at each poll, since the dialog and its rows arrive at different
    // moments.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto *table = s.section->findChild<InventoryDataTable *>("desktop-inventory-breakdown-table");
        return table && table->rowCount() == 1;
    }, 2000));
    // The page starts grouped by warehouse, so the breakdown of the first row asks for its
    // warehouse 3.
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/stocks/by-warehouse")[0].rawTarget.endsWith("by-warehouse?warehouseId=3"));
    auto *breakdown = s.section->findChild<InventoryDataTable *>("desktop-inventory-breakdown-table");
    EXPECT_EQ(breakdown->cellText(0, 2), "2.50");
    EXPECT_EQ(breakdown->cellText(0, 3), "4.00");
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-dialog-close"), Qt::LeftButton);
    // Awaited because a dialog still closing would be found by the next search for one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.section->findChild<QDialog *>("desktop-inventory-dialog") == nullptr; }, 1000));

    choose(stock->findChild<QComboBox *>("desktop-inventory-stock-group"), "product");
    QTest::mouseClick(stock->findChild<QPushButton *>("desktop-inventory-filter-search"), Qt::LeftButton);
    // The new grouping takes effect with the search, so the second load is awaited before a row is
    // opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.fake.requestsTo("/financial/inventory/stocks/page").size() == 2 && !stock->state().loading(); }, 2000));
    EXPECT_EQ(stock->table()->cellText(0, 4), "-");
    clickAction(stock->table(), 0, "查看");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !s.fake.requestsTo("/financial/inventory/stocks/by-product").isEmpty(); }, 2000));
    // The same row now asks by its product 7 and no longer by its warehouse.
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/stocks/by-product")[0].rawTarget.endsWith("by-product?productId=7"));
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-dialog-close"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.section->findChild<QDialog *>("desktop-inventory-dialog") == nullptr; }, 1000));
    clickAction(stock->table(), 1, "查看");  // no product: by warehouse
    // The first such request was made under the other grouping, so this one is the second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.fake.requestsTo("/financial/inventory/stocks/by-warehouse").size() == 2; }, 2000));
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/stocks/by-warehouse")[1].rawTarget.endsWith("by-warehouse?warehouseId=4"));
    QTest::mouseClick(s.section->findChild<QPushButton *>("desktop-inventory-dialog-close"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.section->findChild<QDialog *>("desktop-inventory-dialog") == nullptr; }, 1000));
    s.stack()->pop();

    s.home->openInventoryEntry(InventoryEntryKind::report);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top<InventoryReportPage>() && !s.top<InventoryReportPage>()->view()->state().loading(); }, 2000));
    auto *reports = s.top<InventoryReportPage>();
    QTest::mouseClick(reports->findChild<QPushButton *>("desktop-inventory-report-tab-2"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports->view()->table()->rowCount() == 2 && !reports->view()->state().loading(); }, 2000));
    const auto &rows = reports->view()->table()->rows();
    // A whole quantity is shown without decimals and a fractional one with two, while amounts have
    // two in both cases.
    EXPECT_EQ(rows[0].cells[6].text, "-3");
    // The sign sets the colour: what leaves the stock has this one, and what enters has the other,
    // for quantity and amount alike.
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
    // The first request came when the tab was opened, with its default range; the second is the
    // search without dates.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.fake.requestsTo("/financial/inventory/reports/stock-flow/page").size() == 2 && !reports->view()->state().loading(); }, 2000));
    EXPECT_TRUE(s.fake.requestsTo("/financial/inventory/reports/stock-flow/page").last().rawTarget.endsWith("stock-flow/page?current=1&size=50"));
}
