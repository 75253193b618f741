// The cashier in the running frame: 财务 → 出纳 shows the workbench over the space's backend, and its
// journal screen goes on the finance navigator.
#include "frame_test_support.h"

#include "app/finance/cashier/views/cashier_workbench.h"
#include "app/ui/controls/page_stack.h"
#include "fakes/fake_cashier_backend.h"
#include "support/screenshots.h"

#include <QAbstractButton>

namespace kestrin::frame::shell_testing {
namespace {

// Drives the frame over a fake cashier backend that holds one account, from the finance tab at
// index 1 to that account's journal screen. The fake is filled before sign-in, so the first reads
// already find account 1 and its balance of 2000. The id ties the steps together: it ends the
// names of the row and of its journal button, and it must come back as cashAccountId in the ledger
// request.
TEST(FinanceCashierSectionTest, SidebarAndTabLeadToTheWorkbenchAndItsJournalScreen)
{
    RunningApp app;
    fakes::FakeCashierBackend cashier(app.backend);
    cashier.setAccounts(Json::parse(R"([{"id":1,"accountCode":"CASH-001","accountName":"现金账户","accountType":"CASH"}])"));
    cashier.setBalances(Json::parse(R"([{"id":1,"accountCode":"CASH-001","accountName":"现金账户","accountType":"CASH",
        "periodEndingBalance":2000}])"));
    app.startSignedIn(enterpriseBootstrap(), QSize(1280, 800));
    ASSERT_TRUE(app.waitForShell());
    finance::FinanceCentre *centre = openFinanceTab(app, 1);
    ASSERT_NE(centre, nullptr);

    auto *workbench = centre->findChild<finance::CashierWorkbench *>(QStringLiteral("desktop-cashier-workbench"));
    ASSERT_NE(workbench, nullptr);
    EXPECT_TRUE(workbench->isVisible());
    // The row comes with a reply, so it is waited for before requests are counted; opening the tab
    // may read the balances once, not twice.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return workbench->findChild<QWidget *>("desktop-cashier-account-row-1"); }, 5000));
    EXPECT_EQ(cashier.requestsTo(fakes::FakeCashierBackend::kBalances).size(), 1);

    QTest::mouseClick(workbench->findChild<QAbstractButton *>(QStringLiteral("desktop-cashier-account-journal-1")), Qt::LeftButton);
    ASSERT_EQ(centre->navigator()->pushedCount(), 1);
    EXPECT_EQ(centre->navigator()->topPage()->objectName(), QStringLiteral("desktop-cashier-journal-page"));
    // The page is pushed within the click, but its ledger request reaches the fake later, so only
    // the request is waited for.
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return cashier.requestsTo(fakes::FakeCashierBackend::kLedger).size() == 1; }, 5000));
    EXPECT_EQ(cashier.requestsTo(fakes::FakeCashierBackend::kLedger)[0].query.queryItemValue("cashAccountId"), "1");
    kestrin::testing::saveScreenshot(centre->window(), QStringLiteral("frame-cashier-journal"));
}

}  // namespace
}  // namespace kestrin::frame::shell_testing
