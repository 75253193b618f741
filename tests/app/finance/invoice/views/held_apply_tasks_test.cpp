// The apply tasks waiting for an invoice, in their list and on the workbench's panel: a task whose
// issue still runs, or was taken until a read shows it gone, opens no second form; an older read of
// the list that ends last does not write it.
#include "app/finance/invoice/invoice_change_keys.h"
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

// The pending task list as the stack's root, shown, once its first load has ended.
PendingApplyTasksPage *showLoadedPendingList(kestrin::ui::PageStack &stack, InvoiceRepositoryPtr repository)
{
    auto *list = new PendingApplyTasksPage(std::move(repository), {}, 0);
    stack.setRootPage(list);
    stack.resize(1440, 960);
    stack.show();
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return !list->isLoading(); }, 5000));
    return list;
}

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
    auto *list = showLoadedPendingList(stack, liveInvoiceRepository(server));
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

// Six tasks wait and the workbench reads the first five: task 12, the sixth, is not on that page,
// which proves nothing of its held issue. Its request read back decides it; an unread request, or
// an answered issue whose request is not there yet, keeps it held, and the pending list then opens
// no second form for it. A read of the whole list that no longer shows it ends the hold unread.
TEST(PendingApplyTasksList, AHeldTaskMissingFromAFirstPageIsDecidedByItsRequest)
{
    using kestrin::backend::ChangeLedger;
    themed();
    enum class Issue { answered, lost };
    enum class Request { found, missing, unread };
    enum class Read { workbenchFirstPage, wholeListWithoutIt };
    struct Case
    {
        const char *name;
        Issue issue;
        Request request;
        Read read;
        bool heldAfter;
    };
    const Case cases[] = {
        {"lost, its request found", Issue::lost, Request::found, Read::workbenchFirstPage, false},
        {"lost, no request", Issue::lost, Request::missing, Read::workbenchFirstPage, false},
        {"lost, its request unread", Issue::lost, Request::unread, Read::workbenchFirstPage, true},
        {"answered, its request found", Issue::answered, Request::found, Read::workbenchFirstPage, false},
        {"answered, its request not there yet", Issue::answered, Request::missing, Read::workbenchFirstPage, true},
        {"lost, unread, a whole list without it", Issue::lost, Request::unread, Read::wholeListWithoutIt, false},
    };
    const Json taskTwelve = invoiceJson(R"({"id":12,"taskStatus":{"code":"TODO"},"sourceNo":"SO-12",
        "buyerName":"丙公司","sourceType":"2","sourceId":"SO12","invoiceApplyId":12})");
    const std::optional<QString> key = issueSourceKey(prefillFromApplyTask(parseInvoiceApplyTask(taskTwelve)));
    ASSERT_TRUE(key.has_value());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeBackend server;
        FakeInvoiceBackend invoice(server);
        for (int id = 1; id <= 5; ++id)
            invoice.applyTasks.push_back(Json{{"id", id}, {"taskStatus", {{"code", "TODO"}}}, {"sourceNo", "SO-" + std::to_string(id)},
                                              {"sourceType", "2"}, {"sourceId", "SO" + std::to_string(id)}, {"invoiceApplyId", id}});
        invoice.applyTasks.push_back(taskTwelve);
        invoice.answer("GET", QStringLiteral("/invoice/accounts/page"), FakeResponse::json(invoiceJson(R"({"code":0,"data":[],"total":0})")));
        if (c.request == Request::found)
            invoice.invoiceRequests[QStringLiteral("SN-1")] = invoiceJson(R"({"invoiceReqSerialNo":"SN-1","buyerName":"丙公司"})");
        if (c.request == Request::unread)
            invoice.answer("GET", QStringLiteral("/invoice/requests/SN-1"), FakeResponse::envelope(nullptr, 500, QStringLiteral("服务繁忙")));
        auto state = InvoiceWorkbenchState::create(invoiceSession(server.baseUrl()));
        const auto repository = state->repository();
        const std::shared_ptr<ChangeLedger> changes = repository->changes();
        kestrin::backend::ChangeRequest issue;
        issue.keys = {*key};
        issue.action = QStringLiteral("开票");
        const std::optional<quint64> ticket = changes->enter(issue, invoiceJson(R"({"invoiceReqSerialNo":"SN-1"})"));
        ASSERT_TRUE(ticket.has_value());
        if (c.issue == Issue::lost)
            changes->answerLost(*ticket);
        else
            changes->awaitRead(*ticket);

        if (c.read == Read::workbenchFirstPage) {
            waitForTask(state->loadInvoiceWorkbench());
            ASSERT_EQ(state->applyTasks().size(), 5);
        } else {
            invoice.applyTasks.erase(invoice.applyTasks.size() - 1);
            PendingApplyTasksPage page(repository, {}, 0);
            waitForTask(page.loadPendingApplyTasks());
            ASSERT_EQ(page.tasks().size(), 5);
        }
        EXPECT_EQ(changes->isHeld(*key), c.heldAfter);
        if (!c.heldAfter)
            continue;

        kestrin::ui::PageStack stack;
        auto *list = showLoadedPendingList(stack, repository);
        auto *card = waitForChild(&stack, QStringLiteral("desktop-invoice-apply-task-12"));
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(stack.topPage(), list) << "the held task opened again";
        EXPECT_TRUE(changes->isHeld(*key));
        EXPECT_NE(stack.findChild<QLabel *>(QStringLiteral("desktop-invoice-apply-task-held")), nullptr);
    }
}

}  // namespace held_apply_tasks_test
