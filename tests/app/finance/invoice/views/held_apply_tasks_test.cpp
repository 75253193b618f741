// The apply tasks waiting for an invoice, in their list and on the workbench's panel: a task whose
// issue still runs, or was taken until a read shows it gone, opens no second form; an older read of
// the list that ends last does not write it.
#include "app/finance/invoice/views/issue_invoice_page.h"
#include "app/finance/invoice/workbench/invoice_workbench.h"
#include "app/finance/invoice/workbench/pending_apply_tasks_page.h"
#include "app/ui/controls/page_stack.h"
#include "../invoice_test_support.h"
#include "issue_invoice_page_support.h"
#include "support/eventually.h"
#include "support/snack_recorder.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace held_apply_tasks_test {

using namespace kestrin::finance;
using namespace invoice_testing;
using namespace issue_invoice_testing;

// An apply task whose issue still runs after the back arrow: the task list shows it busy and
// opens no second form for it, so the task is issued once; once the answer is in and the list is
// read again, the issued task has gone from it.
TEST(IssueInvoicePageFlow, AnApplyTaskWhoseIssueStillRunsIsNotOpenedAgain)
{
    themed();
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    seedApplyTaskTwelve(invoice);
    const auto held = holdIssueAnswers(invoice);
    kestrin::ui::PageStack stack;
    kestrin::testing::SnackRecorder snacks{&stack};
    auto *list = new PendingApplyTasksPage(liveInvoiceRepository(server), {}, 0);
    stack.setRootPage(list);
    stack.resize(1440, 960);
    stack.show();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !list->isLoading(); }, 5000));
    auto *card = waitForChild(&stack, QStringLiteral("desktop-invoice-apply-task-12"));
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton);
    auto *page = qobject_cast<IssueInvoicePage *>(stack.topPage());
    ASSERT_NE(page, nullptr);
    BlueInvoiceFormState *form = page->form();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return form->isReadyToSubmit(); }, 5000));
    fillOneLineAndSubmit(page);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return held->isAttached(); }, 5000));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("desktop-invoice-back")), Qt::LeftButton);
    ASSERT_EQ(stack.topPage(), list);

    card = waitForChild(&stack, QStringLiteral("desktop-invoice-apply-task-12"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(kestrin::testing::waitFor([&] {
        auto *busy = stack.findChild<QLabel *>(QStringLiteral("desktop-invoice-apply-task-held"));
        return busy && busy->isVisible() && busy->text() == QStringLiteral("处理中");
    }, 3000));
    QTest::mouseClick(card, Qt::LeftButton);
    QApplication::processEvents();
    if (auto *again = qobject_cast<IssueInvoicePage *>(stack.topPage())) {
        ADD_FAILURE() << "the running task opened again";
        BlueInvoiceFormState *second = again->form();
        if (kestrin::testing::waitFor([&] { return second->isReadyToSubmit(); }, 5000))
            fillOneLineAndSubmit(again);
    }
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(invoice.requestsTo(QStringLiteral("/invoice/requests")).size(), 1);

    invoice.applyTasks = Json::array();
    held->writeWhole(200, QByteArray::fromStdString(invoice.issueReply.dump()), "application/json");
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return list->tasks().isEmpty() && !list->isLoading(); }, 5000));
    EXPECT_EQ(invoice.requestsTo(QStringLiteral("/invoice/requests")).size(), 1);
}

// The same task from the workbench's 待协同开票 panel: while its issue runs, and after it was taken
// until a read of the list begun after the answer no longer shows it, the card says so and opens
// no second form, so the task is issued once.
TEST(IssueInvoicePageFlow, AWorkbenchCardOfAnIssuedTaskOpensNothingUntilAReadShowsItGone)
{
    themed();
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    seedApplyTaskTwelve(invoice);
    const auto issue = holdIssueAnswers(invoice);
    invoice.answer("GET", QStringLiteral("/invoice/accounts/page"), FakeResponse::json(invoiceJson(R"({"code":0,"data":[],"total":0})")));
    auto store = invoiceSession(server.baseUrl());
    auto state = InvoiceWorkbenchState::create(store);
    kestrin::ui::PageStack stack;
    kestrin::testing::SnackRecorder snacks{&stack};
    auto *workbench = new InvoiceWorkbench(state);
    stack.setRootPage(workbench);
    stack.resize(1440, 960);
    stack.show();
    state->start();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !state->loadBusy() && state->applyTasks().size() == 1; }, 5000));
    const auto changes = state->repository()->changes();
    const auto cardHeldAndClosed = [&](const QString &heldText) {
        auto *card = waitForChild(&stack, QStringLiteral("desktop-invoice-apply-task-12"));
        if (!card)
            return ::testing::AssertionFailure() << "no card";
        auto *busy = stack.findChild<QLabel *>(QStringLiteral("desktop-invoice-apply-task-held"));
        const bool told = busy && busy->isVisible() && busy->text() == heldText;
        QTest::mouseClick(card, Qt::LeftButton);
        QApplication::processEvents();
        if (auto *again = qobject_cast<IssueInvoicePage *>(stack.topPage())) {
            BlueInvoiceFormState *second = again->form();
            if (kestrin::testing::waitFor([&] { return second->isReadyToSubmit(); }, 5000))
                fillOneLineAndSubmit(again);
            return ::testing::AssertionFailure() << "the held task opened again";
        }
        if (!told)
            return ::testing::AssertionFailure() << "no " << heldText.toStdString() << " on the card";
        return ::testing::AssertionSuccess();
    };

    QTest::mouseClick(waitForChild(&stack, QStringLiteral("desktop-invoice-apply-task-12")), Qt::LeftButton);
    auto *page = qobject_cast<IssueInvoicePage *>(stack.topPage());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return page->form()->isReadyToSubmit(); }, 5000));
    fillOneLineAndSubmit(page);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return issue->isAttached(); }, 5000));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("desktop-invoice-back")), Qt::LeftButton);
    ASSERT_EQ(stack.topPage(), workbench);
    EXPECT_TRUE(cardHeldAndClosed(QStringLiteral("处理中")));

    // The answer comes while the reload after it is still out: the task stays held until it ends.
    const QString tasksPath = QStringLiteral("/biz/collaboration/invoice-apply/page");
    auto reload = std::make_shared<kestrin::fakes::HeldResponse>();
    FakeResponse reloadReply;
    reloadReply.held = reload;
    invoice.answer("GET", tasksPath, reloadReply);
    issue->writeWhole(200, QByteArray::fromStdString(invoice.issueReply.dump()), "application/json");
    const auto issueHold = [&] { return changes->entriesWithPrefix(u"invoice-source:"); };
    ASSERT_TRUE(kestrin::testing::waitFor([&] {
        return issueHold().isEmpty() || issueHold().constFirst().status != kestrin::backend::ChangeStatus::inFlight;
    }, 5000));
    if (!reload->isAttached() && !state->loadBusy())
        QTest::mouseClick(stack.findChild<QPushButton *>(QStringLiteral("desktop-invoice-workbench-refresh")), Qt::LeftButton);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return reload->isAttached(); }, 5000));
    EXPECT_TRUE(cardHeldAndClosed(QStringLiteral("处理中")));
    kestrin::testing::waitToRuleOut(300);
    EXPECT_EQ(invoice.requestsTo(QStringLiteral("/invoice/requests")).size(), 1);

    invoice.clearAnswer("GET", tasksPath);
    reload->writeWhole(200, R"({"code":0,"total":0,"data":[]})", "application/json");
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return changes->isEmpty() && state->applyTasks().isEmpty(); }, 5000));
    EXPECT_EQ(invoice.requestsTo(QStringLiteral("/invoice/requests")).size(), 1);
}

// Only the latest read of the task list writes it: an older read that ends last does not put a
// task back.
TEST(PendingApplyTasksList, AnOlderReadThatEndsLastDoesNotWriteTheList)
{
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    const QString path = QStringLiteral("/biz/collaboration/invoice-apply/page");
    PendingApplyTasksPage page(liveInvoiceRepository(server), {}, 0);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return !page.isLoading(); }, 5000));
    FakeResponse older = FakeResponse::json(invoiceJson(R"({"code":0,"total":1,"data":[{"id":12,"taskStatus":{"code":"TODO"}}]})"));
    older.delayMs = 400;
    invoice.answer("GET", path, older);
    auto first = page.loadPendingApplyTasks();
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return server.requestsTo(path).size() == 2; }, 5000));
    invoice.answer("GET", path, FakeResponse::json(invoiceJson(R"({"code":0,"total":0,"data":[]})")));
    waitForTask(page.loadPendingApplyTasks());
    waitForTask(std::move(first));
    EXPECT_TRUE(page.tasks().isEmpty());
    EXPECT_EQ(page.total(), 0);
    EXPECT_FALSE(page.isLoading());
}

}  // namespace held_apply_tasks_test
