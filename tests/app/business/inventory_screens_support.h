// The shared fixture of the inventory screen tests: a signed-in section on the 存货 tab over the
// fake inventory backend, and the small helpers that click, choose and type by view key.
#pragma once

#include "support/app_theme.h"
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

inline const QString kRoot = QStringLiteral("/harbor/financial/inventory");

// Gives a signed-in store without any login request: the login result is applied directly, with
// one organisation whose id matches currentOrgId. The pages send their requests to baseUrl.
inline std::shared_ptr<kestrin::backend::SessionStore> storeFor(const QString &baseUrl)
{
    kestrin::testing::applyAppThemeOnce();
    auto store = std::make_shared<kestrin::backend::SessionStore>(std::make_shared<kestrin::fakes::MemorySecureStorage>());
    store->applyLoginResult(json(R"({"token":"t","currentOrgId":"100","userInfo":{"id":"u1","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"星河科技","spaceType":"STANDARD"}]})"),
                            "zs", baseUrl);
    return store;
}

// Searches from the anchor's window, so any widget on a page will do as the anchor. A hidden label
// counts as no message and gives an empty string.
inline QString snackText(QWidget *anchor)
{
    auto *label = anchor->window()->findChild<QLabel *>("desktop-snack-bar-text");
    return label && label->isVisible() ? label->text() : QString();
}

// The row actions are areas of the canvas and not widgets, so the click goes to the middle of the
// action's rectangle. An empty rectangle means the row does not offer the action; the assertion
// then leaves this helper, but not the calling test.
inline void clickAction(InventoryDataTable *table, int row, const QString &label)
{
    const QRect rect = table->actionRect(row, label);
    ASSERT_FALSE(rect.isEmpty()) << label.toStdString();
    QTest::mouseClick(table->canvas(), Qt::LeftButton, {}, rect.center());
}

// Picks the entry by its data value, not by its shown text.
inline void choose(QComboBox *box, const QString &value)
{
    ASSERT_NE(box, nullptr);
    const int index = box->findData(value);
    ASSERT_GE(index, 0) << value.toStdString();
    box->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt keeps for a user's choice, so
    // it is sent by hand.
    Q_EMIT box->activated(index);
}

// Replaces the whole text by real key presses, so the editor's own signals fire as they do for a
// user. Keyboard focus needs an active window, hence the wait.
inline void typeInto(QLineEdit *editor, const QString &text)
{
    editor->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(editor->window(), kestrin::testing::kWaitCeilingMs));
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

// Polls up to 3 seconds for a child that exists and is visible, and gives null when the time runs
// out.
template <typename T>
T *waitForChild(QWidget *root, const QString &name = {})
{
    T *found = nullptr;
    const bool shown = kestrin::testing::waitFor([&] { return (found = root->findChild<T *>(name)) != nullptr && found->isVisible(); }, 3000);
    // After a timeout found may still point to a hidden child, so the wait's result decides.
    return shown ? found : nullptr;
}

// Has to run before the section opens, since the home loads during that. Amounts come both as
// numbers and as strings, and the last pending row has an empty type.
inline void fillPurchaseData(kestrin::fakes::InventoryDataSet &data)
{
    data.summary = json(R"({"stockProductCount":12,"stockTotalAmount":"1234.5","normalStockCount":2,"abnormalStockCount":1,
        "monthPurchaseAmount":88,"monthSaleCount":3})");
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
    // Declared first because the fake is built on it; members are destroyed in reverse, so the
    // section goes before the server it talks to.
    FakeBackend server;
    FakeInventoryBackend fake{server};
    std::unique_ptr<BusinessSection> section;
    // Belongs to the section's widget tree; null until open has found it.
    InventoryHomePage *home = nullptr;

    // The default text "server" is a marker for the fake server's own address; any other text is
    // used as the address itself. A failed assertion leaves open alone, so home can still be null
    // afterwards.
    void open(const QString &baseUrl = QStringLiteral("server"))
    {
        section = std::make_unique<BusinessSection>(storeFor(baseUrl == "server" ? server.baseUrl() : baseUrl), "scope");
        section->resize(1280, 860);
        section->show();
        section->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(section.get(), kestrin::testing::kWaitCeilingMs));
        QTest::mouseClick(section->findChild<QPushButton *>("desktop-business-tab-item-3"), Qt::LeftButton);
        home = section->findChild<InventoryHomePage *>();
        ASSERT_NE(home, nullptr);
        ASSERT_TRUE(kestrin::testing::waitFor([&] { return !home->state().loading(); }, 3000));
    }
    ui::PageStack *stack() const { return section->pageStack(); }
    template <typename T>
    T *top() const
    {
        // Null while a page of another type is on top, which lets the waits poll for a page to
        // arrive.
        return qobject_cast<T *>(stack()->topPage());
    }
    // Opens the first group's first choice (采购入库) from the home; its list once loaded, none when
    // it does not come.
    InventoryListPage *openPurchaseList()
    {
        QTest::mouseClick(section->findChild<QWidget *>("desktop-inventory-group-0"), Qt::LeftButton);
        auto *option = waitForChild<QWidget>(section.get(), "desktop-inventory-choice-option-0");
        if (!option)
            return nullptr;
        QTest::mouseClick(option, Qt::LeftButton);
        // The page has to be on top before its state is read, so the null check comes first in the
        // condition.
        const bool loaded = kestrin::testing::waitFor([&] { return top<InventoryListPage>() && !top<InventoryListPage>()->state().loading(); }, 2000);
        return loaded ? top<InventoryListPage>() : nullptr;
    }
};

}  // namespace inventory_screen_test
