// The spend form page on a PageStack closes with the save's outcome, and without one on 取消 or
// back; embedded, it reports through the given callbacks and closes nothing itself.
#include "app/finance/spending/views/personal_advance_form_view.h"
#include "app/finance/spending/views/spend_form_route_page.h"
#include "spend_form_view_support.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace spend_form_route_page_test_scope {
using namespace kestrin::finance;
using namespace spend_testing;

namespace spend_form_route_page_test {

// Pushes spend form pages onto a real page stack over a fake backend and checks how each one ends.
// The task returned by push finishes when the page closes and carries the outcome, or an invalid
// value on cancel. With callbacks in the route, back and submit are reported there and the page
// stays on the stack.
struct RouteFixture
{
    FakeBackend server;
    FakeSpendBackend spend{server};
    kestrin::ui::PageStack stack;

    RouteFixture()
    {
        // The root page is not counted by pushedCount, so zero means that the form has closed.
        stack.setRootPage(new QWidget);
        stack.resize(1200, 800);
        stack.show();
    }
    SpendFormRoutePage *page(FinanceSpendScene scene, SpendFormRoute route = {})
    {
        // The scene argument overwrites whatever the given route holds.
        route.scene = scene;
        return new SpendFormRoutePage(liveSpendRepository(server), spendUser(), std::move(route));
    }
};

void fillAdvance(SpendFormRoutePage *page)
{
    // The cast is valid only for a page made with the personalAdvance scene. Values go straight
    // into the state, without typing.
    auto &f = static_cast<PersonalAdvanceFormState *>(page->form()->state())->fields();
    f.advanceType = QStringLiteral("差旅借支");
    f.amount = QStringLiteral("100");
    f.bankName = QStringLiteral("东城行");
    f.accountNo = QStringLiteral("6222");
    f.summary = QStringLiteral("出差");
}

TEST(SpendFormRoutePage, SceneChoosesTheFormAndTheStackGetsTheOutcome)
{
    RouteFixture fixture;
    const std::pair<FinanceSpendScene, const char *> scenes[] = {
        {FinanceSpendScene::personalAdvance, "desktop-finance-create-个人借支"},
        {FinanceSpendScene::paymentRequest, "desktop-finance-create-付款管理"},
        {FinanceSpendScene::expenseReimbursement, "desktop-finance-create-费用报销"},
    };
    // One stack serves all scenes, so each page must be gone before the next is pushed.
    for (const auto &[scene, key] : scenes) {
        SCOPED_TRACE(key);
        SpendFormRoutePage *page = fixture.page(scene);
        EXPECT_EQ(page->form()->page()->objectName(), QString::fromUtf8(key));
        auto closed = fixture.stack.push(page);
        // 取消 closes without an outcome and sends nothing.
        page->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-cancel"))->click();
        EXPECT_FALSE(waitForTask(std::move(closed)).isValid());
        EXPECT_EQ(fixture.stack.pushedCount(), 0);
    }

    SpendFormRoutePage *page = fixture.page(FinanceSpendScene::personalAdvance);
    auto closed = fixture.stack.push(page);
    fillAdvance(page);
    page->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-save-draft"))->click();
    EXPECT_EQ(waitForTask(std::move(closed)).value<FinanceCreateOutcome>(), FinanceCreateOutcome::draftSaved);
    // The backend is shared by the whole test, so one create also shows that the three cancelled
    // forms sent nothing.
    EXPECT_EQ(fixture.spend.creates().size(), 1);
}

TEST(SpendFormRoutePage, EmbeddedFormReportsThroughItsCallbacks)
{
    RouteFixture fixture;
    int backs = 0;
    QList<FinanceCreateOutcome> outcomes;
    SpendFormRoute route;
    route.onBack = [&] { ++backs; };
    route.onOutcome = [&](FinanceCreateOutcome outcome) -> QCoro::Task<> {
        outcomes.append(outcome);
        // Makes the lambda a coroutine, as its Task return type needs.
        co_return;
    };
    SpendFormRoutePage *page = fixture.page(FinanceSpendScene::personalAdvance, route);
    // Kept but not awaited, because the page stays open and the wait would not end.
    auto closed = fixture.stack.push(page);
    page->findChild<QToolButton *>(QStringLiteral("desktop-finance-create-back"))->click();
    // The page survives back, which lets the same form be filled and submitted next.
    EXPECT_EQ(backs, 1);
    fillAdvance(page);
    page->findChild<QPushButton *>(QStringLiteral("desktop-finance-create-submit"))->click();
    EVENTUALLY_EQ(outcomes, QList<FinanceCreateOutcome>{FinanceCreateOutcome::submitted}, 3000);
    EXPECT_EQ(fixture.stack.pushedCount(), 1);
}

}  // namespace spend_form_route_page_test

}  // namespace spend_form_route_page_test_scope
