// Party, contract, order, bill and application values come from the server and from other users:
// the detail pages and dialogs show them as they stand.
#include "app/business/parties/party_contract_detail_page.h"
#include "app/business/sales/business_detail_page.h"
#include "fakes/fake_sales_backend.h"
#include "inventory_screens_support.h"
#include "parties_test_support.h"
#include "pre_apply_test_support.h"
#include "support/plain_text_checks.h"

#include <QDialog>

#include <functional>

namespace {

using kestrin::testing::expectShownAsPlainText;
using kestrin::testing::kMarkupName;
using kestrin::ui::BusinessDetailKind;
using kestrin::ui::BusinessEntryListKind;

// A std::string for the Json records; the QString it comes from is passed directly where a page
// takes a title.
const std::string kName = kMarkupName.toStdString();

// Waits up to 3 s for the page to finish loading, then handles pending events before the texts are
// checked. It returns the page so that the call can sit inside the check. A timeout is a non-fatal
// failure, so the check still runs on whatever the page shows.
template <typename Page>
Page *loaded(Page *page)
{
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !page->loading(); }, 3000));
    QApplication::processEvents();
    return page;
}

void partyAndContractDetails()
{
    kestrin::fakes::FakePartiesBackend server;
    server.parties = {Json{{"id", 1}, {"partyName", kName}, {"contactPerson", kName}, {"taxNo", kName}, {"remark", kName}}};
    // The contract names party 1, which ties it to the first page below. Codes stay numeric while
    // their labels carry the markup, because a label is server text as well.
    server.contracts = {Json{{"id", 5}, {"partyId", 1}, {"contractName", kName}, {"contractNo", kName},
                             {"status", Json{{"code", 3}, {"label", kName}}}, {"amount", 100}}};
    server.approvals = {Json{{"id", 1}, {"approvalStatus", Json{{"code", 2}, {"label", kName}}}, {"workflowDefName", kName},
                             {"currentNodeName", kName}}};
    // Declared after the server and so destroyed first: its destructor pops the pages and waits
    // for their pushes while the server still exists.
    PartiesHost host(server);
    {
        SCOPED_TRACE("party detail");
        expectShownAsPlainText(loaded(host.push(new PartyContractDetailPage(BusinessEntryListKind::customer, 1, host.session.get()))));
    }
    {
        SCOPED_TRACE("contract detail");
        expectShownAsPlainText(loaded(host.push(new PartyContractDetailPage(BusinessEntryListKind::contract, 5, host.session.get()))));
    }
}

// The business detail a collaboration record opens, titled with the record's number.
void collaborationDetail()
{
    kestrin::fakes::FakeSalesBackend server;
    server.salesOrders[8] = Json{{"id", 8}, {"orderNo", kName}, {"orderName", kName}, {"partyName", kName}, {"remark", kName}};
    PartiesHost host(server);
    // The wide and the compact presentation are both checked on the same record, with the markup
    // in the title argument as well as in the fields.
    for (bool desktop : {true, false}) {
        SCOPED_TRACE(desktop ? "wide collaboration detail" : "compact collaboration detail");
        expectShownAsPlainText(
            loaded(host.push(new BusinessDetailPage(BusinessDetailKind::salesOrder, 8, kMarkupName, host.session.get(), desktop))));
    }
}

void inventoryBillDetail()
{
    inventory_screen_test::InventorySection s;
    // The list row and the bill's detail are separate fixtures joined by id 5, so the row clicked
    // below has a detail to open.
    s.fake.data().records["sale-returns"] = Json::array({Json{{"id", 5}, {"billNo", kName}, {"status", 1}}});
    s.fake.data().details["sale-returns"][5] =
        Json{{"billNo", kName}, {"sourceBillNo", kName}, {"remark", kName}, {"totalAmount", 9},
             {"details", Json::array({Json{{"productName", kName}, {"quantity", 1}, {"price", 9}, {"amount", 9}}})}};
    s.open();
    s.home->openInventoryEntry(InventoryEntryKind::saleReturn);
    // The list page is looked up again on each turn, as it may not be on top yet; the row must be
    // there before its rectangle is used for the click.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return s.top<InventoryListPage>() && s.top<InventoryListPage>()->table()->rowCount() == 1; }, 2000));
    InventoryDataTable *table = s.top<InventoryListPage>()->table();
    // The click goes to the table's canvas, 40 px right and 20 px down from the first row's top
    // left corner.
    QTest::mouseClick(table->canvas(), Qt::LeftButton, {}, table->rowRect(0).topLeft() + QPoint(40, 20));
    QDialog *dialog = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] {
            // The lines table is waited for together with the dialog, so that the check doesn't
            // run on a dialog whose lines are still to come.
            dialog = s.section->findChild<QDialog *>("desktop-inventory-dialog");
            return dialog && dialog->findChild<InventoryDataTable *>("desktop-inventory-detail-lines");
        },
        2000));
    SCOPED_TRACE("inventory bill detail");
    expectShownAsPlainText(dialog);
}

void itemApplicationDetail()
{
    FakeBackend server;
    FakePreApplyBackend fake(server);
    QList<Json> items = FakePreApplyBackend::numberedItems(1);
    for (const char *key : {"title", "code", "summary", "applicantName"})
        items[0][key] = kName;
    items[0]["timeline"] = Json::array({Json{{"nodeName", kName}, {"actor", kName}, {"comment", kName},
                                             {"actionTime", "2024-03-01 10:00"}}});
    fake.setItems(items);
    pre_apply_test::PreApplyHost host;
    auto *detail = host.push(new PreApplyDetailPage(pre_apply_test::preApplyStore(server), 1));
    ASSERT_TRUE(pre_apply_test::preApplyWait([&] { return !detail->loading(); }));
    SCOPED_TRACE("item application detail");
    expectShownAsPlainText(detail);
}

}  // namespace

TEST(BusinessOutsideText, DetailPagesShowOutsideTextAsPlainText)
{
    struct Case {
        const char *where;
        std::function<void()> run;
    };
    // The cases are void functions, which fatal assertions require. Such a failure returns from
    // its own function only, so the loop still runs the remaining cases, and the trace tells which
    // one failed.
    const std::vector<Case> cases = {
        {"parties", partyAndContractDetails},
        {"collaboration", collaborationDetail},
        {"inventory", inventoryBillDetail},
        {"item applications", itemApplicationDetail},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        c.run();
    }
}
