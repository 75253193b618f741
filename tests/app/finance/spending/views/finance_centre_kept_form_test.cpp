// A typed spend form in the finance centre: asked about before a tab switch, going back or a space
// switch drops it, kept until its save has ended, and a space switch that waits for a kept form
// or a running save.
#include "finance_centre_fixture.h"

#include "app/finance/spending/views/finance_tab_strip.h"
#include "app/finance/spending/views/spend_form_view.h"
#include "support/snack_recorder.h"

#include <QLabel>

namespace finance_centre_test_scope {
using namespace finance_centre_testing;

TEST(FinanceCentre, ATypedSpendFormAsksBeforeATabSwitchBackOrSpaceSwitchDropsIt)
{
    CentreFixture fixture;
    FinanceCentre &centre = fixture.start();
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    auto *strip = fixture.find<kestrin::finance::FinanceTabStrip>(QStringLiteral("desktop-finance-navigation-strip"));
    fixture.click(QStringLiteral("desktop-spend-create-advance"));
    ASSERT_EQ(centre.navigator()->pushedCount(), 1);
    QWidget *form = centre.navigator()->topPage();
    typeIntoSpendField(form, QStringLiteral("借支金额"), QStringLiteral("800"));
    ASSERT_TRUE(form->findChild<kestrin::finance::SpendFormView *>()->state()->hasEdits());

    // No keeps the form, its text and the tab, whichever way the user tried to leave.
    QTest::mouseClick(strip->button(1), Qt::LeftButton);
    answerLeaveQuestion(false, "tab");
    fixture.click(QStringLiteral("desktop-finance-create-back"));
    answerLeaveQuestion(false, "back");
    centre.setSession(QStringLiteral("space-2"), CentreFixture::user(UserRole::employee));
    answerLeaveQuestion(false, "space");
    kestrin::testing::waitToRuleOut(50);
    EXPECT_EQ(centre.currentTab(), 0);
    ASSERT_EQ(centre.navigator()->pushedCount(), 1);
    EXPECT_EQ(centre.navigator()->topPage(), form);
    EXPECT_EQ(qobject_cast<QLineEdit *>(spendTextField(form, QStringLiteral("借支金额"))->editor())->text(), "800");

    // Yes drops it.
    fixture.click(QStringLiteral("desktop-finance-create-back"));
    answerLeaveQuestion(true, "back yes");
    EVENTUALLY_EQ(centre.navigator()->pushedCount(), 0, 3000);
    fixture.click(QStringLiteral("desktop-spend-create-advance"));
    ASSERT_EQ(centre.navigator()->pushedCount(), 1);
    form = centre.navigator()->topPage();
    typeIntoSpendField(form, QStringLiteral("借支金额"), QStringLiteral("1"));
    ASSERT_TRUE(form->findChild<kestrin::finance::SpendFormView *>()->state()->hasEdits());
    centre.setSession(QStringLiteral("space-3"), CentreFixture::user(UserRole::employee));
    answerLeaveQuestion(true, "space yes");
    EVENTUALLY_EQ(centre.navigator()->pushedCount(), 0, 3000);
}

TEST(FinanceCentre, ASpendFormStaysUntilItsSaveHasEndedSoAFailureKeepsTheTypedForm)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        CentreFixture fixture;
        kestrin::testing::SnackRecorder snacks;
        fixture.spend.setCreateDelayMs(300);
        if (fails)
            fixture.spend.failCreates(QStringLiteral("服务繁忙"));
        FinanceCentre &centre = fixture.start();
        EVENTUALLY_TRUE(fixture.settled(), 3000);
        auto *strip = fixture.find<kestrin::finance::FinanceTabStrip>(QStringLiteral("desktop-finance-navigation-strip"));
        fixture.click(QStringLiteral("desktop-spend-create-advance"));
        QWidget *form = centre.navigator()->topPage();
        fillAdvanceForm(form);
        fixture.click(QStringLiteral("desktop-finance-create-submit"));
        EXPECT_EQ(fixture.find<QPushButton>(QStringLiteral("desktop-finance-create-submit"))->text(), "提交中...");

        // Neither back nor another tab takes the form away while it saves.
        EXPECT_FALSE(fixture.find(QStringLiteral("desktop-finance-create-back"))->isEnabled());
        fixture.click(QStringLiteral("desktop-finance-create-back"));
        QTest::mouseClick(strip->button(1), Qt::LeftButton);
        EXPECT_EQ(centre.currentTab(), 0);
        EXPECT_EQ(centre.navigator()->topPage(), form);
        EVENTUALLY_EQ(fixture.spend.creates().size(), 1, 3000);
        const int before = pageRequests(fixture.server);  // the advances were read before the create went out
        if (fails) {
            EVENTUALLY_TRUE(snacks.takeShownWhere([](const QString &text) { return text.startsWith("保存个人借支失败: "); }), 3000)
                << snacks.shownList().toStdString();
            EVENTUALLY_TRUE(fixture.find(QStringLiteral("desktop-finance-create-back"))->isEnabled(), 3000);
            EXPECT_EQ(centre.navigator()->topPage(), form);
            EXPECT_EQ(qobject_cast<QLineEdit *>(spendTextField(form, QStringLiteral("借支金额"))->editor())->text(), "800");
        } else {
            EVENTUALLY_EQ(centre.navigator()->pushedCount(), 0, 3000);
            EVENTUALLY_EQ(pageRequests(fixture.server), before + 3, 3000);
        }
    }
}

// Builds the cashier tab, goes back to the documents and pushes an advance form with a typed amount.
QWidget *pushTypedFormOverBuiltCashier(CentreFixture &fixture, FinanceCentre &centre)
{
    auto *strip = fixture.find<kestrin::finance::FinanceTabStrip>(QStringLiteral("desktop-finance-navigation-strip"));
    QTest::mouseClick(strip->button(1), Qt::LeftButton);
    QTest::mouseClick(strip->button(0), Qt::LeftButton);
    fixture.click(QStringLiteral("desktop-spend-create-advance"));
    QWidget *form = centre.navigator()->topPage();
    typeIntoSpendField(form, QStringLiteral("借支金额"), QStringLiteral("800"));
    return form;
}

TEST(FinanceCentre, ASpaceSwitchWaitsForAFormTheUserKeptAndAnswersForTheNewestSwitch)
{
    CentreFixture fixture;
    fixture.spend.setPageRows("payment", Json::array({spendRow(2, "approval")}));
    FinanceCentre &centre = fixture.start();
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    QWidget *form = pushTypedFormOverBuiltCashier(fixture, centre);
    QWidget *cashier = centre.tabContent(1);

    // Kept: the centre stays on the space the form works on.
    centre.setSession(QStringLiteral("space-2"), CentreFixture::user(UserRole::employee));
    answerLeaveQuestion(false, "keep");
    EXPECT_EQ(centre.navigator()->topPage(), form);
    EXPECT_EQ(centre.tabContent(1), cashier);
    EXPECT_EQ(centre.documents().size(), 1);
    // Once it is left, the switch happens.
    fixture.click(QStringLiteral("desktop-finance-create-back"));
    answerLeaveQuestion(true, "leave");
    EVENTUALLY_TRUE(centre.navigator()->pushedCount() == 0 && centre.tabContent(1) != cashier, 3000);
    EVENTUALLY_TRUE(fixture.settled(), 3000);

    // Two switches while the question is open: its answer goes for the newest.
    cashier = centre.tabContent(1);
    fixture.click(QStringLiteral("desktop-spend-create-advance"));
    typeIntoSpendField(centre.navigator()->topPage(), QStringLiteral("借支金额"), QStringLiteral("1"));
    centre.setSession(QStringLiteral("space-3"), CentreFixture::user(UserRole::employee));
    centre.setSession(QStringLiteral("space-4"), CentreFixture::user(UserRole::employee));
    answerLeaveQuestion(true, "drop");
    EVENTUALLY_TRUE(centre.navigator()->pushedCount() == 0 && centre.tabContent(1) != cashier, 3000);
}

// A space switch that comes while a form saves waits, visibly, for the save; a failed save keeps
// the typed form, and the switch then asks about it instead of waiting without a word.
TEST(FinanceCentre, ASpaceSwitchDuringASpendSaveWaitsForItAndThenAsksAgain)
{
    CentreFixture fixture;
    fixture.spend.holdCreates();
    fixture.spend.failCreates(QStringLiteral("服务繁忙"));
    FinanceCentre &centre = fixture.start();
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    QWidget *form = pushTypedFormOverBuiltCashier(fixture, centre);
    QWidget *cashier = centre.tabContent(1);
    fillAdvanceForm(form);
    fixture.click(QStringLiteral("desktop-finance-create-submit"));
    EVENTUALLY_TRUE(fixture.spend.createHeld(), 3000);

    centre.setSession(QStringLiteral("space-2"), CentreFixture::user(UserRole::employee));
    EXPECT_EQ(centre.navigator()->topPage(), form);
    EXPECT_TRUE(centre.spaceSwitchPending());
    // In sight until the save has ended.
    auto *waiting = centre.findChild<QWidget *>(QStringLiteral("desktop-finance-switch-waiting"));
    ASSERT_NE(waiting, nullptr);
    EVENTUALLY_TRUE(waiting->isVisible(), 3000);
    EXPECT_EQ(waiting->findChild<QLabel *>(QStringLiteral("desktop-finance-switch-waiting-text"))->text(),
              "正在保存，保存完成后将切换到新的空间");
    EXPECT_EQ(centre.navigator()->topPage(), form);

    fixture.spend.releaseCreates();
    EVENTUALLY_TRUE(!waiting->isVisible(), 3000);
    answerLeaveQuestion(true, "asked again once the save failed");
    EVENTUALLY_TRUE(centre.navigator()->pushedCount() == 0 && centre.tabContent(1) != cashier, 3000);
    EXPECT_FALSE(centre.spaceSwitchPending());
}

// Back on the shown space before a waiting switch happened: nothing is switched, whichever way the
// question about the kept form is answered.
TEST(FinanceCentre, SwitchingBackToTheShownSpaceDropsAWaitingSwitchAndKeepsEverything)
{
    CentreFixture fixture;
    fixture.spend.setPageRows("payment", Json::array({spendRow(2, "approval")}));
    FinanceCentre &centre = fixture.start();
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    QWidget *form = pushTypedFormOverBuiltCashier(fixture, centre);
    QWidget *cashier = centre.tabContent(1);
    const int before = pageRequests(fixture.server);

    // Kept behind 继续填写, then back.
    centre.setSession(QStringLiteral("space-2"), CentreFixture::user(UserRole::employee));
    answerLeaveQuestion(false, "keep");
    centre.setSession(QStringLiteral("space-1"), CentreFixture::user(UserRole::employee));
    EXPECT_FALSE(centre.spaceSwitchPending());
    // Back while the question is open: its answer leaves nothing.
    centre.setSession(QStringLiteral("space-3"), CentreFixture::user(UserRole::employee));
    centre.setSession(QStringLiteral("space-1"), CentreFixture::user(UserRole::employee));
    answerLeaveQuestion(true, "leave");
    EXPECT_FALSE(centre.spaceSwitchPending());
    EXPECT_EQ(centre.navigator()->topPage(), form);

    fixture.click(QStringLiteral("desktop-finance-create-back"));
    answerLeaveQuestion(true, "back");
    EVENTUALLY_EQ(centre.navigator()->pushedCount(), 0, 3000);
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(centre.tabContent(1), cashier);
    EXPECT_EQ(centre.documents().size(), 1);
    EXPECT_EQ(pageRequests(fixture.server), before);
}

}  // namespace finance_centre_test_scope
