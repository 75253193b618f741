// The finance centre: tabs built on first visit and kept, a tab switch discarding an open form, a
// form's outcome reloading once, the session scope, the latest load winning, load failures and
// the invoice tab's refresh when shown; a typed form asked before it is dropped, and a save left
// while it runs still reported.
#include "app/finance/spending/views/finance_tab_strip.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/format/clock.h"
#include "finance_view_support.h"
#include "spend_form_view_support.h"
#include "app/finance/spending/views/spend_form_view.h"
#include "app/backend/change_ledger.h"
#include "app/business/shared/answer_lost_notice.h"
#include "app/finance/invoice/workbench/invoice_workbench.h"
#include "app/backend/change_ledger.h"
#include "support/lost_answers.h"
#include "support/snack_recorder.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

namespace finance_centre_test_scope {
using namespace finance_view_testing;
using kestrin::finance::FinanceCentrePages;
using kestrin::finance::InvoiceTab;
using kestrin::finance::InvoiceTabHandle;
using kestrin::ui::FinanceCreateOutcome;

namespace finance_centre_test {

// A personal advance whose checks pass.
void fillAdvanceForm(QWidget *form)
{
    chooseInSpendField(form, QStringLiteral("借支类型"), QStringLiteral("项目备用金"));
    typeIntoSpendField(form, QStringLiteral("借支金额"), QStringLiteral("800"));
    typeIntoSpendField(form, QStringLiteral("开户行"), QStringLiteral("东城行"));
    typeIntoSpendField(form, QStringLiteral("账号"), QStringLiteral("6222"));
    typeIntoSpendField(form, QStringLiteral("用途说明"), QStringLiteral("现场支出"));
}

TEST(FinanceCentre, TabsAreBuiltOnFirstVisitKeptAndASwitchDiscardsTheOpenForm)
{
    CentreFixture fixture;
    FinanceCentre &centre = fixture.start();
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    EXPECT_NE(centre.tabContent(0), nullptr);
    for (int index = 1; index < FinanceCentre::kTabCount; ++index)
        EXPECT_FALSE(centre.isTabBuilt(index)) << index;

    const auto *strip = fixture.find<kestrin::finance::FinanceTabStrip>(QStringLiteral("desktop-finance-navigation-strip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->height(), 48);
    for (int index = 0; index < FinanceCentre::kTabCount; ++index)
        EXPECT_EQ(strip->button(index)->minimumWidth(), strip->button(0)->minimumWidth());

    fixture.click(QStringLiteral("desktop-spend-create-advance"));
    ASSERT_EQ(centre.navigator()->pushedCount(), 1);
    EXPECT_NE(fixture.find(QStringLiteral("desktop-finance-create-personalAdvance")), nullptr);

    // The selected tab again: nothing, the form stays.
    QTest::mouseClick(strip->button(0), Qt::LeftButton);
    EXPECT_EQ(centre.navigator()->pushedCount(), 1);

    const int requestsBefore = pageRequests(fixture.server);
    QTest::mouseClick(strip->button(2), Qt::LeftButton);
    EXPECT_EQ(centre.navigator()->pushedCount(), 0);
    EXPECT_EQ(centre.currentTab(), 2);
    QWidget *invoiceTab = centre.tabContent(2);
    ASSERT_NE(invoiceTab, nullptr);
    EXPECT_EQ(invoiceTab->objectName(), QStringLiteral("desktop-finance-tab-2"));

    QTest::mouseClick(strip->button(0), Qt::LeftButton);
    EXPECT_EQ(centre.tabContent(2), invoiceTab);  // kept
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(pageRequests(fixture.server), requestsBefore);  // the discarded form reloads nothing
}

TEST(FinanceCentre, AFormReloadsOnceWhenItClosesWithAnOutcome)
{
    struct Case
    {
        QVariant result;
        int reloads;
    };
    for (const Case &c : {Case{QVariant::fromValue(FinanceCreateOutcome::submitted), 1},
                          Case{QVariant::fromValue(FinanceCreateOutcome::draftSaved), 1}, Case{QVariant(), 0}}) {
        SCOPED_TRACE(c.reloads);
        CentreFixture fixture;
        FinanceCentre &centre = fixture.start();
        EVENTUALLY_TRUE(fixture.settled(), 3000);
        const int before = pageRequests(fixture.server);
        fixture.click(QStringLiteral("desktop-spend-create-payment"));
        ASSERT_EQ(centre.navigator()->pushedCount(), 1);
        centre.navigator()->pop(nullptr, c.result);
        kestrin::testing::waitToRuleOut(150);
        EVENTUALLY_TRUE(fixture.settled(), 3000);
        EXPECT_EQ(pageRequests(fixture.server), before + 3 * c.reloads);
    }
}

TEST(FinanceCentre, ReopenOpensTheDocumentsFormAsDraft)
{
    CentreFixture fixture;
    fixture.spend.setPageRows("payment", Json::array({spendRow(2, "DRAFT")}));
    FinanceCentre &centre = fixture.start();
    EVENTUALLY_EQ(centre.documents().size(), 1, 3000);
    auto *rows = fixture.find<QAbstractItemView>(QStringLiteral("desktop-spend-table-rows"));
    ASSERT_NE(rows, nullptr);
    const QRect row = rows->visualRect(rows->model()->index(0, 0));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, kestrin::finance::SpendRowDelegate::reopenRect(row).center());
    ASSERT_EQ(centre.navigator()->pushedCount(), 1);
    EXPECT_NE(fixture.find(QStringLiteral("desktop-finance-create-paymentRequest")), nullptr);
}

TEST(FinanceCentre, SessionChangesByScopeKeyAndRole)
{
    CentreFixture fixture;
    fixture.spend.setPageRows("payment", Json::array({spendRow(2, "approval")}));
    FinanceCentre &centre = fixture.start();
    EVENTUALLY_EQ(centre.documents().size(), 1, 3000);
    QTest::mouseClick(fixture.find<kestrin::finance::FinanceTabStrip>(QStringLiteral("desktop-finance-navigation-strip"))->button(1),
                      Qt::LeftButton);
    QWidget *cashier = centre.tabContent(1);
    auto repository = centre.repository();

    // Same key, same role: nothing.
    const int before = pageRequests(fixture.server);
    centre.setSession(QStringLiteral("space-1"), CentreFixture::user(UserRole::employee));
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(pageRequests(fixture.server), before);
    EXPECT_EQ(centre.repository(), repository);

    // Another role: a new repository and a reload; the documents and the cashier tab stay.
    centre.setSession(QStringLiteral("space-1"), CentreFixture::user(UserRole::finance));
    EXPECT_NE(centre.repository(), repository);
    EXPECT_EQ(centre.documents().size(), 1);
    EXPECT_EQ(centre.tabContent(1), cashier);
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    EXPECT_EQ(pageRequests(fixture.server), before + 3);
    EXPECT_EQ(fixture.find(QStringLiteral("desktop-spend-summary-card-0"))
                  ->findChild<QLabel *>(QStringLiteral("desktop-spend-summary-label"))
                  ->text(),
              QStringLiteral("待审核报销"));

    // Another space: the old space's documents go at once and the cashier tab is new.
    fixture.spend.setPageResponse("payment", pageReply(Json::array({spendRow(9, "approval")}), 300));
    centre.setSession(QStringLiteral("space-2"), CentreFixture::user(UserRole::finance));
    EXPECT_TRUE(centre.documents().isEmpty());
    EXPECT_NE(centre.tabContent(1), cashier);
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    ASSERT_EQ(centre.documents().size(), 1);
    EXPECT_EQ(centre.documents().first().id, 9);
}

TEST(FinanceCentre, OnlyTheLatestLoadWritesTheDocuments)
{
    CentreFixture fixture;
    fixture.spend.setPageResponse("payment", pageReply(Json::array({spendRow(1, "approval")}), 600));
    const int requestsBefore = pageRequests(fixture.server);
    FinanceCentre &centre = fixture.start();
    EVENTUALLY_TRUE(pageRequests(fixture.server) > requestsBefore, 3000);  // the slow load is under way
    fixture.spend.setPageResponse("payment", pageReply(Json::array({spendRow(2, "approval")})));
    centre.reloadFinanceDocuments();
    EVENTUALLY_EQ(centre.documents().size(), 1, 3000);
    EXPECT_EQ(centre.documents().first().id, 2);
    EXPECT_FALSE(centre.isLoading());
    kestrin::testing::waitToRuleOut(900);  // the older, slower load has answered by now
    ASSERT_EQ(centre.documents().size(), 1);
    EXPECT_EQ(centre.documents().first().id, 2);
}

TEST(FinanceCentre, AFailedKindOrRefreshSaysSoAndKeepsTheRows)
{
    CentreFixture fixture;
    fixture.spend.setPageRows("payment", Json::array({spendRow(2, "approval")}));
    fixture.spend.setPageResponse("personal-advance", FakeResponse::json(Json{{"code", 500}, {"msg", "服务繁忙"}}));
    kestrin::testing::SnackRecorder snacks;
    FinanceCentre &centre = fixture.start();
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    EVENTUALLY_TRUE(snacks.takeShownWhere([](const QString &text) { return text.startsWith(QStringLiteral("个人借支加载失败：")); }), 2000)
        << snacks.shownList().toStdString();
    EXPECT_TRUE(snacks.taken().contains(QStringLiteral("服务繁忙"))) << snacks.taken().toStdString();

    // A refresh that fails as a whole: the rows stay, the table shows no error, the snack bar does.
    const Json failure{{"code", 500}, {"msg", "全部失败"}};
    for (const char *kind : {"payment", "personal-advance", "expense-reimbursement"})
        fixture.spend.setPageResponse(kind, FakeResponse::json(failure));
    fixture.click(QStringLiteral("desktop-spend-refresh"));
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    EXPECT_EQ(centre.documents().size(), 1);
    EXPECT_EQ(centre.spendPage()->table()->body(), kestrin::finance::SpendDocumentTable::Body::rows);
    EVENTUALLY_TRUE(snacks.takeShownWhere([](const QString &text) { return text.contains(QStringLiteral("全部失败")); }), 2000)
        << snacks.shownList().toStdString();
}

class FakeInvoiceHandle : public InvoiceTabHandle
{
public:
    bool loading = false;
    std::optional<QDateTime> last;
    int reloads = 0;
    bool isLoading() const override { return loading; }
    std::optional<QDateTime> lastLoadTime() const override { return last; }
    void reloadWithoutSkeleton() override { ++reloads; }
};

TEST(FinanceCentre, TheInvoiceTabRefreshesWhenShownUnlessFreshOrLoading)
{
    const QDateTime now(QDate(2026, 5, 10), QTime(9, 0));
    kestrin::ui::ClockOverride clock(now);
    struct Case
    {
        int secondsAgo;
        bool loading;
        int reloads;
    };
    for (const Case &c : {Case{100, false, 0}, Case{130, false, 1}, Case{130, true, 0}}) {
        SCOPED_TRACE(c.secondsAgo);
        auto handle = std::make_shared<FakeInvoiceHandle>();
        handle->last = now.addSecs(-c.secondsAgo);
        handle->loading = c.loading;
        FinanceCentrePages pages = kestrin::finance::defaultFinanceCentrePages();
        pages.invoiceWorkbench = [handle](const kestrin::finance::FinanceTabInputs &) {
            return InvoiceTab{new QWidget, handle};
        };
        CentreFixture fixture;
        FinanceCentre &centre = fixture.start(UserRole::employee, pages);
        centre.selectFinanceTab(2);
        EXPECT_EQ(handle->reloads, 0);  // not before the next frame
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return (handle->reloads) == (c.reloads); }));
        kestrin::testing::waitToRuleOut(50);
        EXPECT_EQ(handle->reloads, c.reloads);

        // A pull on the tab reloads unless a load runs.
        auto *pull = centre.tabContent(2)->findChild<kestrin::ui::PullToRefresh *>();
        ASSERT_NE(pull, nullptr);
        Q_EMIT pull->refreshRequested();
        EXPECT_EQ(handle->reloads, c.reloads + (c.loading ? 0 : 1));
    }
}


// A widget shown anywhere (dialogs float over the window), none when not shown.
template <typename T = QWidget>
T *shownWidget(const QString &key)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == key && top->isVisible())
            return qobject_cast<T *>(top);
        if (T *child = top->findChild<T *>(key); child && child->isVisible())
            return child;
    }
    return nullptr;
}

void answerLeaveQuestion(bool leave, const char *step)
{
    QAbstractButton *button = nullptr;
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        return (button = shownWidget<QAbstractButton>(leave ? QStringLiteral("desktop-finance-create-leave-confirm")
                                                            : QStringLiteral("desktop-finance-create-leave-cancel")));
    })) << step;
    const QPointer<QWidget> dialog = button->parentWidget();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return dialog.isNull(); })) << step;
}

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

// Opens an advance form over the started centre, fills it and submits it; its answer is lost and
// the check right after cannot read the advances. The form, still shown.
QWidget *submitAdvanceWithItsAnswerLost(CentreFixture &fixture, FinanceCentre &centre, kestrin::testing::SnackRecorder &snacks)
{
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    fixture.server.respond("POST", QStringLiteral("/financial/personal-advance"), dropped);
    kestrin::testing::onFirstArrival(fixture.server, "POST", QStringLiteral("/financial/personal-advance"), [&fixture] {
        fixture.spend.setPageResponse("personal-advance", FakeResponse::envelope(nullptr, 500, QStringLiteral("服务繁忙")));
    });
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return fixture.settled(); }, 3000));
    fixture.click(QStringLiteral("desktop-spend-create-advance"));
    QWidget *form = centre.navigator()->topPage();
    fillAdvanceForm(form);
    fixture.click(QStringLiteral("desktop-finance-create-submit"));
    EXPECT_TRUE(kestrin::testing::waitFor(
        [&] { return snacks.takeShownWhere([](const QString &text) { return text.startsWith("核对失败："); }); }, 5000))
        << snacks.shownList().toStdString();
    return form;
}

// The advances now answer, holding the lost advance as sent (written) or nothing; 重新核对 is
// pressed and its read ends the hold.
void checkTheLostAdvance(CentreFixture &fixture, bool written)
{
    Json rows = Json::array();
    if (written) {
        Json stored = fixture.spend.creates().first().json();
        stored["id"] = 77;
        fixture.spend.setDocument("personal-advance", 77, stored);
        rows.push_back(listedSpendRow(stored, 77));
    }
    fixture.spend.setPageResponse("personal-advance", FakeResponse::envelope(rows));
    fixture.click(QStringLiteral("desktop-finance-create-check"));
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return fixture.store->changes()->isEmpty(); }, 5000));
}

// A create whose answer was lost may have made the document: the form sends nothing more, says
// the outcome is unknown, and the list behind it reloads to show it.
TEST(FinanceCentre, ASpendCreateWhoseAnswerWasLostIsNotSentAgainAndTheListReloads)
{
    CentreFixture fixture;
    kestrin::testing::SnackRecorder snacks;
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    fixture.server.respond("POST", QStringLiteral("/financial/personal-advance"), dropped);
    FinanceCentre &centre = fixture.start();
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    // The advances cannot be read, so nothing settles whether the document was made.
    fixture.spend.setPageResponse("personal-advance", FakeResponse::envelope(nullptr, 500, QStringLiteral("服务繁忙")));
    fixture.click(QStringLiteral("desktop-spend-create-advance"));
    QWidget *form = centre.navigator()->topPage();
    fillAdvanceForm(form);
    const int before = pageRequests(fixture.server);
    fixture.click(QStringLiteral("desktop-finance-create-submit"));

    EVENTUALLY_TRUE(snacks.takeShown(kestrin::business::kAnswerLostNotice), 5000) << snacks.shownList().toStdString();
    EVENTUALLY_TRUE(pageRequests(fixture.server) >= before + 3, 3000);
    EXPECT_EQ(centre.navigator()->topPage(), form);
    for (const char *key : {"desktop-finance-create-submit", "desktop-finance-create-save-draft"})
        EXPECT_FALSE(fixture.find(QString::fromLatin1(key))->isEnabled()) << key;
    auto *state = form->findChild<kestrin::finance::SpendFormView *>()->state();
    waitForTask(state->save(true));
    waitForTask(state->save(false));
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(fixture.spend.creates().size(), 1);

    // Leaving asks before the typed form goes.
    fixture.click(QStringLiteral("desktop-finance-create-back"));
    answerLeaveQuestion(true, "leave");
    EVENTUALLY_EQ(centre.navigator()->pushedCount(), 0, 3000);
}

// A create whose answer was lost is held as outcome unknown; the form stays with what was typed.
// 重新核对 reads the documents: one that shows everything sent ends the form as saved, none lets
// the form send again; leaving meanwhile asks before dropping the typed form.
TEST(FinanceCentre, ASpendCreateWhoseAnswerWasLostIsCheckedAgainstTheDocumentsAndTheFormIsKept)
{
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written);
        CentreFixture fixture;
        kestrin::testing::SnackRecorder snacks;
        FinanceCentre &centre = fixture.start();
        QWidget *form = submitAdvanceWithItsAnswerLost(fixture, centre, snacks);
        ASSERT_EQ(fixture.spend.creates().size(), 1);
        EXPECT_EQ(fixture.store->changes()->entriesWithPrefix(u"spend:").size(), 1);
        EXPECT_FALSE(fixture.find(QStringLiteral("desktop-finance-create-submit"))->isEnabled());
        EXPECT_TRUE(fixture.find<QLabel>(QStringLiteral("desktop-finance-create-held-text"))->text().contains("结果未知"));

        // Leaving asks first, and 继续填写 keeps the form.
        fixture.click(QStringLiteral("desktop-finance-create-back"));
        answerLeaveQuestion(false, "keep the form");
        EXPECT_EQ(centre.navigator()->topPage(), form);

        checkTheLostAdvance(fixture, written);
        if (written) {
            EVENTUALLY_TRUE(snacks.takeShown("已核对：个人借支已保存"), 3000) << snacks.shownList().toStdString();
            EVENTUALLY_EQ(centre.navigator()->pushedCount(), 0, 3000);
            EXPECT_EQ(fixture.spend.creates().size(), 1);
        } else {
            EVENTUALLY_TRUE(snacks.takeShown("已核对：单据未保存，填写的内容已保留，可以重新提交"), 3000)
                << snacks.shownList().toStdString();
            EXPECT_EQ(qobject_cast<QLineEdit *>(spendTextField(form, QStringLiteral("借支金额"))->editor())->text(), "800");
            EXPECT_TRUE(fixture.find(QStringLiteral("desktop-finance-create-submit"))->isEnabled());
            fixture.click(QStringLiteral("desktop-finance-create-submit"));
            EVENTUALLY_EQ(fixture.spend.creates().size(), 2, 3000);
        }
    }
}

// A create whose answer was lost holds its kind, not only its form: a form of the same kind
// opened after the first was left shows the unknown outcome and sends nothing until a read of the
// kind's documents decides it; the decision ends the hold, and the new form may then be sent.
TEST(FinanceCentre, AFormOpenedAfterALostCreateOfItsKindWaitsForTheCheckOfThatCreate)
{
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written);
        CentreFixture fixture;
        kestrin::testing::SnackRecorder snacks;
        FinanceCentre &centre = fixture.start();
        submitAdvanceWithItsAnswerLost(fixture, centre, snacks);
        fixture.click(QStringLiteral("desktop-finance-create-back"));
        answerLeaveQuestion(true, "leave");
        EVENTUALLY_EQ(centre.navigator()->pushedCount(), 0, 3000);

        // A new advance form: held, nothing sent, whatever is pressed.
        fixture.click(QStringLiteral("desktop-spend-create-advance"));
        QWidget *form = centre.navigator()->topPage();
        EVENTUALLY_TRUE(fixture.find<QLabel>(QStringLiteral("desktop-finance-create-held-text"))->text().contains("结果未知"), 3000);
        EXPECT_FALSE(fixture.find(QStringLiteral("desktop-finance-create-submit"))->isEnabled());
        fillAdvanceForm(form);
        auto *state = form->findChild<kestrin::finance::SpendFormView *>()->state();
        waitForTask(state->save(true));
        kestrin::testing::waitToRuleOut(200);
        EXPECT_EQ(fixture.spend.creates().size(), 1);

        // 重新核对 reads the advances; what it finds ends the hold, and the new form stays to be sent.
        checkTheLostAdvance(fixture, written);
        EVENTUALLY_TRUE(snacks.takeShown(written ? "已核对：上次提交的个人借支已保存" : "已核对：上次提交的个人借支未保存"), 3000)
            << snacks.shownList().toStdString();
        EXPECT_EQ(centre.navigator()->topPage(), form);
        EXPECT_TRUE(fixture.find(QStringLiteral("desktop-finance-create-submit"))->isEnabled());
        fixture.server.respond("POST", QStringLiteral("/financial/personal-advance"), FakeResponse::envelope(nullptr));
        fixture.click(QStringLiteral("desktop-finance-create-submit"));
        EVENTUALLY_EQ(fixture.spend.creates().size(), 2, 3000);
    }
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

// The bootstrap after a refusal answers a new token for the same user and space.
void renewToken(CentreFixture &fixture, const std::string &token)
{
    fixture.store->applyLoginResult(kestrin::backend::Json::parse(R"({"token":")" + token + R"(","userInfo":{"id":"7","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"研发部","spaceType":"STANDARD"}],"currentOrgId":"100"})"),
                                    QStringLiteral("zs"), fixture.server.baseUrl());
}

QString storeScopeKey(const CentreFixture &fixture) { return kestrin::backend::sessionScopeKey(fixture.store->connection()); }

// The centre on the store's own scope key, so that a renewed token of the store reads as one.
FinanceCentre &startOnStoreScope(CentreFixture &fixture)
{
    FinanceCentre &centre = fixture.start();
    centre.setSession(storeScopeKey(fixture), CentreFixture::user(UserRole::employee));
    return centre;
}

TEST(FinanceCentre, ARenewedTokenOfTheSameSpaceKeepsTabsAndPagesAndItsRequestsCarryTheNewToken)
{
    CentreFixture fixture;
    FinanceCentre &centre = startOnStoreScope(fixture);
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    auto *strip = fixture.find<kestrin::finance::FinanceTabStrip>(QStringLiteral("desktop-finance-navigation-strip"));
    for (const int tab : {1, 0})
        QTest::mouseClick(strip->button(tab), Qt::LeftButton);
    QWidget *cashier = centre.tabContent(1);
    fixture.click(QStringLiteral("desktop-spend-create-advance"));
    QWidget *form = centre.navigator()->topPage();
    typeIntoSpendField(form, QStringLiteral("借支金额"), QStringLiteral("800"));
    const int before = pageRequests(fixture.server);

    renewToken(fixture, "t2");
    centre.setSession(storeScopeKey(fixture), CentreFixture::user(UserRole::employee));
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(shownWidget<QAbstractButton>(QStringLiteral("desktop-finance-create-leave-confirm")), nullptr);
    EXPECT_EQ(centre.navigator()->topPage(), form);
    EXPECT_EQ(centre.tabContent(1), cashier);
    EXPECT_EQ(pageRequests(fixture.server), before);

    // Requests the tabs started before the renewal may still arrive; the reload's own carry the new token.
    const qsizetype logged = fixture.server.requests().size();
    centre.reloadFinanceDocuments();
    EVENTUALLY_TRUE(fixture.settled() && pageRequests(fixture.server) > before, 3000);
    const auto requests = fixture.server.requests();
    int reloadRequests = 0;
    for (qsizetype i = logged; i < requests.size(); ++i)
        if (isDocumentPageRequest(requests[i])) {
            ++reloadRequests;
            EXPECT_EQ(requests[i].header("Authorization"), "t2") << requests[i].path.toStdString();
        }
    EXPECT_GT(reloadRequests, 0);
}

// Received invoices whose deduction selection has an unknown outcome are held in the space's
// ledger, which the invoice tab's repository carries: a renewed token of the same account and
// space keeps them, one that brings the user another role too; another space starts without them.
TEST(FinanceCentre, ARenewedTokenOfTheSameSpaceKeepsTheInvoiceTabsDeductionHolds)
{
    CentreFixture fixture;
    FinanceCentre &centre = startOnStoreScope(fixture);
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    QTest::mouseClick(fixture.find<kestrin::finance::FinanceTabStrip>(QStringLiteral("desktop-finance-navigation-strip"))
                          ->button(FinanceCentre::kInvoiceTab),
                      Qt::LeftButton);
    const auto ledger = [&]() -> std::shared_ptr<kestrin::backend::ChangeLedger> {
        QWidget *tab = centre.tabContent(FinanceCentre::kInvoiceTab);
        auto *workbench = qobject_cast<kestrin::finance::InvoiceWorkbench *>(tab);
        if (!workbench && tab)
            workbench = tab->findChild<kestrin::finance::InvoiceWorkbench *>();
        return workbench && workbench->state()->repository() ? workbench->state()->repository()->changes() : nullptr;
    };
    const QString key = QStringLiteral("deduction:inv-7");
    ASSERT_NE(ledger(), nullptr);
    const auto ticket = ledger()->enter({{key}, QStringLiteral("勾选抵扣"), {}}, std::nullopt);
    ASSERT_TRUE(ticket);
    ledger()->answerLost(*ticket);
    // Whether the invoice tab shows another widget than before (one gone counts as replaced, as a
    // new one may take its address).
    const auto rebuiltSince = [&](const QPointer<QWidget> &before) {
        return before.isNull() || centre.tabContent(FinanceCentre::kInvoiceTab) != before.data();
    };

    struct Renewal
    {
        const char *token;
        UserRole role;
        bool rebuildsTab;
    };
    for (const Renewal renewal : {Renewal{"t2", UserRole::employee, false}, Renewal{"t3", UserRole::finance, true}}) {
        SCOPED_TRACE(renewal.token);
        const QPointer<QWidget> before = centre.tabContent(FinanceCentre::kInvoiceTab);
        ASSERT_FALSE(before.isNull());
        renewToken(fixture, renewal.token);
        centre.setSession(storeScopeKey(fixture), CentreFixture::user(renewal.role));
        EXPECT_EQ(rebuiltSince(before), renewal.rebuildsTab);
        ASSERT_NE(ledger(), nullptr);
        EXPECT_EQ(ledger()->heldText(key), QStringLiteral("结果未知，正在核对"));
    }

    const QPointer<QWidget> before = centre.tabContent(FinanceCentre::kInvoiceTab);
    fixture.store->applyLoginResult(kestrin::backend::Json::parse(R"({"token":"t4","userInfo":{"id":"7","name":"张三","account":"zs"},
        "orgList":[{"id":"200","name":"销售部","spaceType":"STANDARD"}],"currentOrgId":"200"})"),
                                    QStringLiteral("zs"), fixture.server.baseUrl());
    centre.setSession(storeScopeKey(fixture), CentreFixture::user(UserRole::finance));
    EXPECT_TRUE(rebuiltSince(before));
    ASSERT_NE(ledger(), nullptr);
    EXPECT_FALSE(ledger()->isHeld(key));
}

}  // namespace finance_centre_test

}  // namespace finance_centre_test_scope
