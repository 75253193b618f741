// The payroll page from the spend page's 工资薪金: pushed on the finance navigator with the
// centre's values, closed by its own header button and by 查看审批 (which switches to approvals),
// and a finance tab or space switch asks before it drops typed payroll edits.
#include "payroll_finance_centre_fixture.h"
#include "app/finance/payroll/views/payroll_page.h"
#include "app/finance/spending/views/finance_tab_strip.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace payroll_finance_entry_test {

using namespace finance_view_testing;
using kestrin::finance::PayrollPage;

// Drives a complete finance centre over fake servers to check how the payroll page is entered and
// left. A new centre is started for each test; the page is then opened through its button on the
// spend page and read through the navigator's stack. Leaving it goes through the page's own
// buttons, a tab click or a new session. When edits are pending, the last two first raise a
// prompt, and the switch completes or is given up according to the button pressed there.
class PayrollFinanceEntry : public ::testing::Test, protected FinanceCentreWithPayroll
{
protected:
    void SetUp() override { startCentre(); }

    // Expects the navigator at its root, since the count must be exactly 1 after the click. It
    // waits for the month and for the year-to-date figures, so that a test types into a page whose
    // loading has finished.
    PayrollPage *openPayroll()
    {
        QTest::mouseClick(centre->findChild<QAbstractButton *>("desktop-spend-payroll"), Qt::LeftButton);
        EXPECT_EQ(centre->navigator()->pushedCount(), 1);
        EXPECT_EQ(centre->navigator()->topPage()->objectName(), "desktop-finance-payroll-page");
        auto *page = centre->navigator()->topPage()->findChild<PayrollPage *>("desktop-payroll-page");
        EXPECT_TRUE(page);
        EXPECT_TRUE(kestrin::testing::waitFor(
            [&] { return page && !page->state().loading() && page->state().isYearToDateCached(); }));
        return page;
    }
    // Tests each top-level window itself and otherwise looks inside it, because the prompt's
    // buttons are not searched for through the page.
    template <typename T = QWidget>
    T *topLevel(const char *key)
    {
        T *found = nullptr;
        EXPECT_TRUE(kestrin::testing::waitFor([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String(key) && top->isVisible())
                    found = qobject_cast<T *>(top);
                else if (T *child = top->findChild<T *>(QString::fromLatin1(key)); child && child->isVisible())
                    found = child;
            return found != nullptr;
        })) << key;
        return found;
    }
    // Returns after the click, not after the switch: with edits pending the tab stays where it is
    // until the prompt is answered.
    void clickTab(int index)
    {
        QTest::mouseClick(centre->findChild<kestrin::finance::FinanceTabStrip *>()->button(index), Qt::LeftButton);
    }
};

TEST_F(PayrollFinanceEntry, TheSpendEntryPushesTheManagementViewAndItsButtonsCloseIt)
{
    PayrollPage *page = openPayroll();
    EXPECT_TRUE(page->state().isPayrollManagementTab());
    EXPECT_EQ(page->findChild<QPushButton *>("desktop-payroll-back")->text(), "返回支出页面");
    EXPECT_EQ(page->findChild<QLabel *>("desktop-payroll-title")->text(), "工资薪金");

    QTest::mouseClick(page->findChild<QPushButton *>("desktop-payroll-back"), Qt::LeftButton);
    EVENTUALLY_EQ(centre->navigator()->pushedCount(), 0, 3000);

    // The pointer has to be fetched again, as the earlier page was taken off the navigator.
    page = openPayroll();
    QPushButton *approvals = page->findChild<QPushButton *>("desktop-payroll-view-approvals");
    ASSERT_TRUE(approvals && approvals->isVisible());
    QTest::mouseClick(approvals, Qt::LeftButton);
    EVENTUALLY_EQ(approvalsOpened, 1, 3000);
    // Read without a further wait: once the switch to approvals has been reported, the payroll
    // page must already be closed.
    EXPECT_EQ(centre->navigator()->pushedCount(), 0);
}

TEST_F(PayrollFinanceEntry, ATabSwitchAsksBeforeDroppingTypedEditsAndANoKeepsEverything)
{
    PayrollPage *page = openPayroll();
    // The cell key joins the employee id and the field. Editing through the state is enough to
    // make the page dirty without opening a cell editor.
    page->state().editSheetCell(QStringLiteral("1:remark"), QStringLiteral("加班"));
    clickTab(1);
    QTest::mouseClick(topLevel<QPushButton>("desktop-payroll-unsaved-dialog-cancel"), Qt::LeftButton);
    // The prompt must have closed before the tab is read; an unchanged tab while it is still open
    // would prove nothing about the answer.
    EVENTUALLY_TRUE(!page->state().leavePromptOpen(), 3000);
    EXPECT_EQ(centre->currentTab(), 0);
    EXPECT_EQ(centre->navigator()->pushedCount(), 1);
    EXPECT_EQ(page->state().sheetCellText(QStringLiteral("1:remark")), "加班");

    // The same click asks again, so a declined switch leaves neither the edits dropped nor the
    // prompt used up.
    clickTab(1);
    QTest::mouseClick(topLevel<QPushButton>("desktop-payroll-unsaved-dialog-discard"), Qt::LeftButton);
    EVENTUALLY_EQ(centre->currentTab(), 1, 3000);
    EXPECT_EQ(centre->navigator()->pushedCount(), 0);

    // Without edits the switch asks nothing.
    clickTab(0);
    openPayroll();
    // Here the tab and the stack are checked straight after the click, with no wait, since nothing
    // stands between the click and the switch.
    clickTab(2);
    EXPECT_EQ(centre->currentTab(), 2);
    EXPECT_EQ(centre->navigator()->pushedCount(), 0);
}

TEST_F(PayrollFinanceEntry, ASpaceSwitchAsksBeforeDroppingTypedEdits)
{
    PayrollPage *page = openPayroll();
    page->state().editSheetCell(QStringLiteral("1:remark"), QStringLiteral("加班"));
    // The user and permission match those the centre was started with, so the space key is the one
    // thing that changes.
    kestrin::backend::SignedInUser user = spendUser();
    user.permissionButtons = {QStringLiteral("financial:payroll:manage")};
    centre->setSession(QStringLiteral("space-2"), user);
    QTest::mouseClick(topLevel<QPushButton>("desktop-payroll-unsaved-dialog-cancel"), Qt::LeftButton);
    EVENTUALLY_TRUE(!page->state().leavePromptOpen(), 3000);
    EXPECT_EQ(centre->navigator()->pushedCount(), 1);
    EXPECT_EQ(page->state().sheetCellText(QStringLiteral("1:remark")), "加班");

    // A third key makes this a new switch and not a repeat of the declined one. The discard then
    // lets it through and the payroll page is closed.
    centre->setSession(QStringLiteral("space-3"), user);
    QTest::mouseClick(topLevel<QPushButton>("desktop-payroll-unsaved-dialog-discard"), Qt::LeftButton);
    EVENTUALLY_EQ(centre->navigator()->pushedCount(), 0, 3000);
}

}  // namespace payroll_finance_entry_test
