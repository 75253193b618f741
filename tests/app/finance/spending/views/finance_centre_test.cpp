// The finance centre: tabs built on first visit and kept, a tab switch discarding an open form, a
// form's outcome reloading once, the session scope and a renewed token of the same space, the
// latest load winning, load failures and the invoice tab's refresh when shown.
#include "finance_centre_fixture.h"

#include "app/backend/change_ledger.h"
#include "app/finance/invoice/workbench/invoice_workbench.h"
#include "app/finance/spending/views/finance_tab_strip.h"
#include "app/ui/controls/pull_to_refresh.h"
#include "app/ui/format/clock.h"
#include "support/snack_recorder.h"

#include <QLabel>

namespace finance_centre_test_scope {
using namespace finance_centre_testing;
using kestrin::finance::FinanceCentrePages;
using kestrin::finance::InvoiceTab;
using kestrin::finance::InvoiceTabHandle;
using kestrin::ui::FinanceCreateOutcome;

// Tabs are told apart by widget pointer: a tab that keeps its pointer across switches was kept,
// not rebuilt. Everything up to the last wait is checked right after the click, so building a tab
// and dropping the form have to happen within the click itself.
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
    // Equal tab widths are checked against the first button, so the strip may change its width
    // without touching this test.
    for (int index = 0; index < FinanceCentre::kTabCount; ++index)
        EXPECT_EQ(strip->button(index)->minimumWidth(), strip->button(0)->minimumWidth());

    fixture.click(QStringLiteral("desktop-spend-create-advance"));
    ASSERT_EQ(centre.navigator()->pushedCount(), 1);
    EXPECT_NE(fixture.find(QStringLiteral("desktop-finance-create-personalAdvance")), nullptr);

    // The selected tab again: nothing, the form stays.
    QTest::mouseClick(strip->button(0), Qt::LeftButton);
    EXPECT_EQ(centre.navigator()->pushedCount(), 1);

    // The count is taken with the form still open and the first load settled, so a reload caused
    // by dropping the form would show as a difference below.
    const int requestsBefore = pageRequests(fixture.server);
    QTest::mouseClick(strip->button(2), Qt::LeftButton);
    EXPECT_EQ(centre.navigator()->pushedCount(), 0);
    EXPECT_EQ(centre.currentTab(), 2);
    QWidget *invoiceTab = centre.tabContent(2);
    ASSERT_NE(invoiceTab, nullptr);
    EXPECT_EQ(invoiceTab->objectName(), QStringLiteral("desktop-finance-tab-2"));

    QTest::mouseClick(strip->button(0), Qt::LeftButton);
    EXPECT_EQ(centre.tabContent(2), invoiceTab);  // kept
    // An absent request cannot be waited for, so a fixed pause gives a stray reload time to reach
    // the server before the counts are compared.
    kestrin::testing::waitToRuleOut(100);
    EXPECT_EQ(pageRequests(fixture.server), requestsBefore);  // the discarded form reloads nothing
}

// A reload asks for one page of each of the three document kinds, so one reload adds 3 page
// requests. A form closed with submitted or draftSaved must end at before + 3, and one closed with
// an empty QVariant at before + 0.
TEST(FinanceCentre, AFormReloadsOnceWhenItClosesWithAnOutcome)
{
    struct Case
    {
        QVariant result;
        // Counts whole reloads, not requests; the check below multiplies it by 3.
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
        // Popping the page with a result drives the centre's reaction to a closed form directly,
        // without filling in a form or sending a create that would add its own traffic.
        centre.navigator()->pop(nullptr, c.result);
        // The pause comes before the settled check because the centre may still count as settled
        // before a reload has begun. It also leaves time for a second, unwanted reload to show up
        // in the count.
        kestrin::testing::waitToRuleOut(150);
        EVENTUALLY_TRUE(fixture.settled(), 3000);
        EXPECT_EQ(pageRequests(fixture.server), before + 3 * c.reloads);
    }
}

// The row's status is DRAFT and its kind is payment, which is why the payment request form is the
// one expected to open.
TEST(FinanceCentre, ReopenOpensTheDocumentsFormAsDraft)
{
    CentreFixture fixture;
    fixture.spend.setPageRows("payment", Json::array({spendRow(2, "DRAFT")}));
    FinanceCentre &centre = fixture.start();
    EVENTUALLY_EQ(centre.documents().size(), 1, 3000);
    auto *rows = fixture.find<QAbstractItemView>(QStringLiteral("desktop-spend-table-rows"));
    ASSERT_NE(rows, nullptr);
    const QRect row = rows->visualRect(rows->model()->index(0, 0));
    // The reopen action is an area of the row worked out by the delegate, not a widget with a name
    // to click. The click therefore goes to the viewport, whose coordinates visualRect uses, at
    // the centre of the rectangle the delegate gives for this row.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, kestrin::finance::SpendRowDelegate::reopenRect(row).center());
    ASSERT_EQ(centre.navigator()->pushedCount(), 1);
    EXPECT_NE(fixture.find(QStringLiteral("desktop-finance-create-paymentRequest")), nullptr);
}

// Three calls of setSession run on one centre, each building on the state the previous one left:
// nothing changed, then the role, then the scope key. Keep their order, since the counts and
// pointers compared later come from the earlier steps.
TEST(FinanceCentre, SessionChangesByScopeKeyAndRole)
{
    CentreFixture fixture;
    fixture.spend.setPageRows("payment", Json::array({spendRow(2, "approval")}));
    FinanceCentre &centre = fixture.start();
    EVENTUALLY_EQ(centre.documents().size(), 1, 3000);
    // The cashier tab is opened first because tabs are built on first visit; without this there
    // would be no widget to compare after the session changes.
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
    // These three checks run before the event loop turns, so the new repository is in place and
    // the old rows still stand while the reload is unanswered.
    EXPECT_NE(centre.repository(), repository);
    EXPECT_EQ(centre.documents().size(), 1);
    EXPECT_EQ(centre.tabContent(1), cashier);
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    // Exactly one reload of three kinds since the count was taken, which also confirms that the
    // call with an unchanged session sent nothing.
    EXPECT_EQ(pageRequests(fixture.server), before + 3);
    // The first summary card's label depends on the role, so its text shows that the spend page
    // took over the finance role and not just the repository.
    EXPECT_EQ(fixture.find(QStringLiteral("desktop-spend-summary-card-0"))
                  ->findChild<QLabel *>(QStringLiteral("desktop-spend-summary-label"))
                  ->text(),
              QStringLiteral("待审核报销"));

    // Another space: the old space's documents go at once and the cashier tab is new.
    fixture.spend.setPageResponse("payment", pageReply(Json::array({spendRow(9, "approval")}), 300));
    centre.setSession(QStringLiteral("space-2"), CentreFixture::user(UserRole::finance));
    // Checked before the event loop can deliver the new answer, so the empty list comes from the
    // change of space itself and not from a reply.
    EXPECT_TRUE(centre.documents().isEmpty());
    EXPECT_NE(centre.tabContent(1), cashier);
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    ASSERT_EQ(centre.documents().size(), 1);
    // The old space's row had id 2, so id 9 can only come from the load made for the new space.
    EXPECT_EQ(centre.documents().first().id, 9);
}

// Two loads overlap: the first gets row 1 with a delay of 600, the second gets row 2 without one.
// The answers thus arrive in the reverse order of the loads, and the list must keep row 2.
TEST(FinanceCentre, OnlyTheLatestLoadWritesTheDocuments)
{
    CentreFixture fixture;
    fixture.spend.setPageResponse("payment", pageReply(Json::array({spendRow(1, "approval")}), 600));
    const int requestsBefore = pageRequests(fixture.server);
    FinanceCentre &centre = fixture.start();
    // This wait must come before the response is replaced. If the first load had not reached the
    // server yet, it could be given row 2 as well, and the test would pass without two differing
    // answers.
    EVENTUALLY_TRUE(pageRequests(fixture.server) > requestsBefore, 3000);  // the slow load is under way
    fixture.spend.setPageResponse("payment", pageReply(Json::array({spendRow(2, "approval")})));
    centre.reloadFinanceDocuments();
    EVENTUALLY_EQ(centre.documents().size(), 1, 3000);
    EXPECT_EQ(centre.documents().first().id, 2);
    // The loading state follows the latest load, so it ends with that load's answer even if the
    // older one is still on its way.
    EXPECT_FALSE(centre.isLoading());
    // The pause of 900 outlasts the delay of 600, so a late overwrite would by now show id 1.
    kestrin::testing::waitToRuleOut(900);  // the older, slower load has answered by now
    ASSERT_EQ(centre.documents().size(), 1);
    EXPECT_EQ(centre.documents().first().id, 2);
}

// Covers both extents of failure in order: first one kind fails while payment gives a row, then
// the refresh fails for all three kinds. The row from the first part is what the second part must
// keep.
TEST(FinanceCentre, AFailedKindOrRefreshSaysSoAndKeepsTheRows)
{
    CentreFixture fixture;
    fixture.spend.setPageRows("payment", Json::array({spendRow(2, "approval")}));
    // The failure is told by the code and msg in the body; the msg has to reach the user behind
    // the name of the kind that failed.
    fixture.spend.setPageResponse("personal-advance", FakeResponse::json(Json{{"code", 500}, {"msg", "服务繁忙"}}));
    kestrin::testing::SnackRecorder snacks;
    FinanceCentre &centre = fixture.start();
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    EVENTUALLY_TRUE(snacks.takeShownWhere([](const QString &text) { return text.startsWith(QStringLiteral("个人借支加载失败：")); }), 2000)
        << snacks.shownList().toStdString();
    // Reads the text that the wait above has just taken, so it has to follow that wait.
    EXPECT_TRUE(snacks.taken().contains(QStringLiteral("服务繁忙"))) << snacks.taken().toStdString();

    // A refresh that fails as a whole: the rows stay, the table shows no error, the snack bar does.
    const Json failure{{"code", 500}, {"msg", "全部失败"}};
    for (const char *kind : {"payment", "personal-advance", "expense-reimbursement"})
        fixture.spend.setPageResponse(kind, FakeResponse::json(failure));
    fixture.click(QStringLiteral("desktop-spend-refresh"));
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    EXPECT_EQ(centre.documents().size(), 1);
    // The row count alone would not show this: the table could hold the row and still display an
    // error body in its place.
    EXPECT_EQ(centre.spendPage()->table()->body(), kestrin::finance::SpendDocumentTable::Body::rows);
    EVENTUALLY_TRUE(snacks.takeShownWhere([](const QString &text) { return text.contains(QStringLiteral("全部失败")); }), 2000)
        << snacks.shownList().toStdString();
}

// Gives the centre a load time and loading state chosen by the test and counts the reloads it asks
// for. A reload changes neither field, so a case keeps its conditions throughout: data 130 seconds
// old stays that old after the first reload.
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

// The limit for fresh data lies between the two ages used: 100 seconds brings no reload, 130
// brings one, and 130 with a load already running brings none.
TEST(FinanceCentre, TheInvoiceTabRefreshesWhenShownUnlessFreshOrLoading)
{
    const QDateTime now(QDate(2026, 5, 10), QTime(9, 0));
    // The clock is fixed, so the ages computed from now stay exact however long a case takes to
    // run.
    kestrin::ui::ClockOverride clock(now);
    struct Case
    {
        int secondsAgo;
        bool loading;
        int reloads;
    };
    for (const Case &c : {Case{100, false, 0}, Case{130, false, 1}, Case{130, true, 0}}) {
        SCOPED_TRACE(c.secondsAgo);
        // Shared between the test and the page factory below, so the test can read the count that
        // the centre raises.
        auto handle = std::make_shared<FakeInvoiceHandle>();
        handle->last = now.addSecs(-c.secondsAgo);
        handle->loading = c.loading;
        FinanceCentrePages pages = kestrin::finance::defaultFinanceCentrePages();
        // Only the invoice page is replaced; the other pages keep their defaults.
        pages.invoiceWorkbench = [handle](const kestrin::finance::FinanceTabInputs &) {
            return InvoiceTab{new QWidget, handle};
        };
        CentreFixture fixture;
        FinanceCentre &centre = fixture.start(UserRole::employee, pages);
        centre.selectFinanceTab(2);
        EXPECT_EQ(handle->reloads, 0);  // not before the next frame
        // For the cases expecting 0 this holds at once and proves nothing yet; the pause after it
        // is what rules out a late reload, or a second one where 1 is expected.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return (handle->reloads) == (c.reloads); }));
        kestrin::testing::waitToRuleOut(50);
        EXPECT_EQ(handle->reloads, c.reloads);

        // A pull on the tab reloads unless a load runs.
        auto *pull = centre.tabContent(2)->findChild<kestrin::ui::PullToRefresh *>();
        ASSERT_NE(pull, nullptr);
        Q_EMIT pull->refreshRequested();
        // A pull ignores how fresh the data is. The totals are 0 + 1 = 1 for the fresh case, 1 + 1
        // = 2 for the old one, and 0 while loading.
        EXPECT_EQ(handle->reloads, c.reloads + (c.loading ? 0 : 1));
    }
}

// The bootstrap after a refusal answers a new token for the same user and space.
void renewToken(CentreFixture &fixture, const std::string &token)
{
    // Just the token varies; user, space and server address are fixed so that the scope key stays
    // the same. The token is spliced into the JSON unescaped, so it must not contain quotes or
    // backslashes.
    fixture.store->applyLoginResult(kestrin::backend::Json::parse(R"({"token":")" + token + R"(","userInfo":{"id":"7","name":"张三","account":"zs"},
        "orgList":[{"id":"100","name":"研发部","spaceType":"STANDARD"}],"currentOrgId":"100"})"),
                                    QStringLiteral("zs"), fixture.server.baseUrl());
}

// Computed from the store's current connection at each call, so it has to be called after a login
// result is applied to reflect it.
QString storeScopeKey(const CentreFixture &fixture) { return kestrin::backend::sessionScopeKey(fixture.store->connection()); }

// The centre on the store's own scope key, so that a renewed token of the store reads as one.
FinanceCentre &startOnStoreScope(CentreFixture &fixture)
{
    FinanceCentre &centre = fixture.start();
    // This replaces the key the fixture started with, which can itself set off a load; callers
    // wait for the centre to settle before they count requests.
    centre.setSession(storeScopeKey(fixture), CentreFixture::user(UserRole::employee));
    return centre;
}

TEST(FinanceCentre, ARenewedTokenOfTheSameSpaceKeepsTabsAndPagesAndItsRequestsCarryTheNewToken)
{
    CentreFixture fixture;
    FinanceCentre &centre = startOnStoreScope(fixture);
    EVENTUALLY_TRUE(fixture.settled(), 3000);
    auto *strip = fixture.find<kestrin::finance::FinanceTabStrip>(QStringLiteral("desktop-finance-navigation-strip"));
    // Visiting tab 1 builds the cashier tab, and returning to tab 0 brings back the spend page,
    // whose button is clicked next.
    for (const int tab : {1, 0})
        QTest::mouseClick(strip->button(tab), Qt::LeftButton);
    QWidget *cashier = centre.tabContent(1);
    fixture.click(QStringLiteral("desktop-spend-create-advance"));
    QWidget *form = centre.navigator()->topPage();
    // Typed text gives the form something to lose, so an attempt to close it would be expected to
    // ask first; the check for the leave question below relies on this.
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
    // The log position is taken just before this call, so the loop below looks at requests from
    // here on and skips those sent with the earlier token.
    centre.reloadFinanceDocuments();
    // Being settled is not enough, since it may still be true before the reload starts; the raised
    // count shows that its requests have arrived.
    EVENTUALLY_TRUE(fixture.settled() && pageRequests(fixture.server) > before, 3000);
    const auto requests = fixture.server.requests();
    int reloadRequests = 0;
    for (qsizetype i = logged; i < requests.size(); ++i)
        if (isDocumentPageRequest(requests[i])) {
            ++reloadRequests;
            // The header carries the bare token, with no scheme name in front of it.
            EXPECT_EQ(requests[i].header("Authorization"), "t2") << requests[i].path.toStdString();
        }
    // Without this, a log holding no page requests would let the loop pass with nothing compared.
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
    // Looks the ledger up afresh at each call, because a session change may replace the tab and
    // its repository. The tab's content may be the workbench itself or a widget that contains it;
    // null means there is no workbench or no repository yet.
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
    // Entering the change and then reporting its answer as lost leaves the key held with an
    // unknown outcome, without a real deduction request.
    ledger()->answerLost(*ticket);
    // Whether the invoice tab shows another widget than before (one gone counts as replaced, as a
    // new one may take its address).
    const auto rebuiltSince = [&](const QPointer<QWidget> &before) {
        // QPointer turns null when its widget is destroyed, which covers the case where the old
        // tab is gone and a plain address comparison could mislead.
        return before.isNull() || centre.tabContent(FinanceCentre::kInvoiceTab) != before.data();
    };

    struct Renewal
    {
        const char *token;
        UserRole role;
        bool rebuildsTab;
    };
    // The second renewal starts from the state left by the first. With t2 the role is unchanged
    // and the tab stays; with t3 the role becomes finance and the tab is rebuilt, yet the hold
    // must survive, so it cannot live in the tab's widgets.
    for (const Renewal renewal : {Renewal{"t2", UserRole::employee, false}, Renewal{"t3", UserRole::finance, true}}) {
        SCOPED_TRACE(renewal.token);
        const QPointer<QWidget> before = centre.tabContent(FinanceCentre::kInvoiceTab);
        // A null pointer here would make rebuiltSince answer true whatever the centre does.
        ASSERT_FALSE(before.isNull());
        renewToken(fixture, renewal.token);
        centre.setSession(storeScopeKey(fixture), CentreFixture::user(renewal.role));
        EXPECT_EQ(rebuiltSince(before), renewal.rebuildsTab);
        ASSERT_NE(ledger(), nullptr);
        EXPECT_EQ(ledger()->heldText(key), QStringLiteral("结果未知，正在核对"));
    }

    const QPointer<QWidget> before = centre.tabContent(FinanceCentre::kInvoiceTab);
    // The user and server address stay as before and the space goes from 100 to 200. The role
    // below also stays finance, so the rebuilt tab and the empty ledger are due to the space
    // alone.
    fixture.store->applyLoginResult(kestrin::backend::Json::parse(R"({"token":"t4","userInfo":{"id":"7","name":"张三","account":"zs"},
        "orgList":[{"id":"200","name":"销售部","spaceType":"STANDARD"}],"currentOrgId":"200"})"),
                                    QStringLiteral("zs"), fixture.server.baseUrl());
    centre.setSession(storeScopeKey(fixture), CentreFixture::user(UserRole::finance));
    EXPECT_TRUE(rebuiltSince(before));
    // A ledger must exist before the last check, so that the missing hold is read from the new
    // space's ledger.
    ASSERT_NE(ledger(), nullptr);
    EXPECT_FALSE(ledger()->isHeld(key));
}

}  // namespace finance_centre_test_scope
