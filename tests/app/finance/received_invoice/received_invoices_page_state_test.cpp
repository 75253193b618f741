// The received-invoices page state on the invoice fake, without widgets: the first load, paging,
// the filters, the later load winning, deduction selection and its result polling, tax-bureau
// synchronisation and its job polling, the file download, and the state going mid-poll.
#include "received_invoice_state_test_support.h"
#include "app/backend/files/local_file_locations.h"
#include "app/finance/invoice/invoice_change_keys.h"
#include "app/finance/received_invoice/received_invoice_file.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace received_invoices_page_state_test {

using namespace received_testing;
using namespace kestrin::finance;

class ReceivedPageState : public ReceivedFixture
{
protected:
    // Counts the requests to exactly this path: polls to ".../deduction/select-result" are not
    // counted as sends to ".../deduction/select", which the checks on repeated sends rely on.
    int requestsTo(const QString &path) const { return int(received.requestsTo(path).size()); }

    // Four rows, and a selection of row "2" whose connection drops before the answer.
    std::unique_ptr<kestrin::finance::ReceivedInvoicesPageState> stateAfterALostSelection()
    {
        // The rows and the dropped answer are set before the state starts, since its first load
        // reads the rows. On return the send has ended without an answer and invoice "2" is still
        // locked, which is where the tests that use this begin.
        received.invoices = receivedRows(4);
        FakeResponse dropped;
        dropped.closeWithoutResponse = true;
        received.answer("POST", "/invoice/received/deduction/select", dropped);
        auto state = startedState();
        state->toggleDeductionSelection(state->records()[1], true);
        waitForTask(state->submitSelectedForDeduction());
        return state;
    }
};

TEST_F(ReceivedPageState, FirstLoadTakesTheDefaultSubjectAndLoadsPageAndSummaryTogether)
{
    // 21 rows fill pages of 10, 10 and 1, which is where the three pages below come from.
    received.invoices = receivedRows(21);
    auto state = startedState();
    ASSERT_TRUE(state->subject());
    EXPECT_EQ(state->subject()->taxpayerNum, kGeneralSubject);  // the default, though second
    EXPECT_EQ(state->startDate(), QDate(2026, 12, 1).startOfDay());
    EXPECT_EQ(state->endDate(), QDate(2026, 12, 17).startOfDay());
    EXPECT_EQ(state->total(), 21);
    EXPECT_EQ(state->pageCount(), 3);
    EXPECT_EQ(state->records().size(), 10);
    EXPECT_EQ(state->summary().taxAmount.fixedText(2), "9.60");
    const QString filter = QStringLiteral("taxpayerNum=") + kGeneralSubject + "&" + rangeQuery();
    // The whole list of targets is compared, so a second load of either route at the start would
    // fail here too.
    EXPECT_EQ(received.targets(), (QStringList{"GET /invoice/received/page?pageNumber=0&pageSize=10&" + filter,
                                               "GET /invoice/received/summary?" + filter}));

    // The summary now differs on the server. The state must go on showing 9.60 after paging, and
    // takes over 1.00 when 查询 loads both routes again.
    received.summary["taxAmount"] = "1.00";
    state->goToReceivedInvoicePage(1);
    EVENTUALLY_TRUE(!state->loadingList() && state->records().first().id == "11", 5000);
    EXPECT_EQ(received.targets().last(), "GET /invoice/received/page?pageNumber=1&pageSize=10&" + filter);
    EXPECT_EQ(state->summary().taxAmount.fixedText(2), "9.60");  // paging leaves the summary

    // The pages are 0 to 2, so 3 and -1 are both out of range. The flag still being down right
    // after the calls shows that no load was begun.
    state->goToReceivedInvoicePage(3);  // beyond the last page
    state->goToReceivedInvoicePage(-1);
    EXPECT_FALSE(state->loadingList());

    state->setDeductionStatusFilter("AVAILABLE");
    state->reloadReceivedInvoiceList(true);  // 查询
    EVENTUALLY_TRUE(!state->loadingList() && state->pageIndex() == 0, 5000);
    const QString withStatus = QStringLiteral("taxpayerNum=") + kGeneralSubject + "&deductionStatus=AVAILABLE&" + rangeQuery();
    // mid(3) skips the first page, its summary and the one paging request. The two targets that
    // remain also show that the page numbers out of range sent nothing.
    EXPECT_EQ(received.targets().mid(3),
              (QStringList{"GET /invoice/received/page?pageNumber=0&pageSize=10&" + withStatus,
                           "GET /invoice/received/summary?" + withStatus}));
    EXPECT_EQ(state->summary().taxAmount.fixedText(2), "1.00");
}

TEST_F(ReceivedPageState, SmallScaleSubjectNeverSendsTheDeductionStatus)
{
    useSmallScaleSubject();
    auto state = startedState();
    EXPECT_FALSE(state->subjectIsGeneralTaxpayer());
    // The filter is set on the state all the same; what is checked is that the query leaves it out
    // for this kind of subject.
    state->setDeductionStatusFilter("AVAILABLE");
    state->reloadReceivedInvoiceList(true);
    EVENTUALLY_TRUE(!state->loadingList(), 5000);
    for (const QString &target : received.targets())
        EXPECT_FALSE(target.contains("deductionStatus")) << target.toStdString();
    // Two loads of two requests each. Without this count the loop above would also pass if the
    // reload had sent nothing.
    EXPECT_EQ(received.targets().size(), 4);
}

TEST_F(ReceivedPageState, NoSubjectMeansNoListRequestAndASubjectFailureIsShown)
{
    // Having no subject is not an error: there is no message, and no list request goes out without
    // a taxpayer number to ask for.
    invoices.subjects = Json::array();
    auto state = startedState();
    EXPECT_FALSE(state->subject());
    EXPECT_FALSE(state->errorText());
    EXPECT_TRUE(received.targets().isEmpty());

    // The same state then loads again and the subject call fails. The service's own message
    // becomes the page's error text.
    invoices.answer("GET", "/invoice/config/subject", FakeResponse::envelope(nullptr, 500, "主体服务不可用"));
    state->loadReceivedInvoices();
    EVENTUALLY_TRUE(state->errorText().has_value(), 5000);
    EXPECT_EQ(*state->errorText(), "主体服务不可用");
}

TEST_F(ReceivedPageState, FilterRules)
{
    auto state = startedState();
    // A kind that does not belong to the new category is cleared, as 81 is under ORDINARY, or the
    // query would ask for a pair that cannot match. 82 belongs to it and stays.
    state->setKindCode("81");
    state->setCategory("ORDINARY");
    EXPECT_EQ(state->kindCode(), "");
    state->setKindCode("82");
    state->setCategory("ORDINARY");
    EXPECT_EQ(state->kindCode(), "82");

    // Start and end never cross: the date set last is kept and the other one is moved to it.
    state->setEndDate(QDate(2026, 11, 20));  // before the start: the start follows
    EXPECT_EQ(state->startDate(), QDate(2026, 11, 20).startOfDay());
    state->setStartDate(QDate(2026, 12, 5));  // after the end: the end follows
    EXPECT_EQ(state->endDate(), QDate(2026, 12, 5).startOfDay());
    // The two requests are the page and the summary of the first load.
    const int requests = int(received.targets().size());
    EXPECT_EQ(requests, 2);  // filter changes load nothing

    // Unlike the setters, the reset loads by itself, which brings the count from 2 to 4. The dates
    // return to the range worked out from the pinned clock.
    state->resetReceivedInvoiceFilters();
    EXPECT_EQ(state->category(), "");
    EXPECT_EQ(state->kindCode(), "");
    EXPECT_EQ(state->startDate(), QDate(2026, 12, 1).startOfDay());
    EXPECT_EQ(state->endDate(), QDate(2026, 12, 17).startOfDay());
    EVENTUALLY_TRUE(!state->loadingList() && received.targets().size() == 4, 5000);
}

TEST_F(ReceivedPageState, AFailedReloadKeepsTheRowsAndShowsItsError)
{
    auto state = startedState();
    ASSERT_EQ(state->records().size(), 3);
    // The failure reaches the user as the error text while the three rows of the last good load
    // stay in place.
    received.answer("GET", "/invoice/received/page", FakeResponse::envelope(nullptr, 500, "列表暂不可用"));
    state->reloadReceivedInvoiceList(true);
    EVENTUALLY_TRUE(!state->loadingList(), 5000);
    EXPECT_EQ(state->records().size(), 3);
    EXPECT_EQ(state->errorText().value_or(""), "列表暂不可用");
}

TEST_F(ReceivedPageState, OnlyTheLatestLoadWritesTheList)
{
    auto state = startedState();
    // The two answers differ in their row count, one against five, so the total tells which load
    // wrote the list. The route gives its answers in order: the first request gets the slow one.
    FakeResponse slow = FakeResponse::json(Json{{"code", 0}, {"data", receivedRows(1)}, {"total", 1}});
    slow.delayMs = 400;
    received.answer("GET", "/invoice/received/page",
                    QList<FakeResponse>{slow, FakeResponse::json(Json{{"code", 0}, {"data", receivedRows(5)}, {"total", 5}})});
    const qsizetype pagesBefore = received.requestsTo("/invoice/received/page").size();
    state->reloadReceivedInvoiceList(true);  // e.g. the reload after a synchronisation
    // The old load is out before the new one, so the slow answer is the old load's.
    ASSERT_TRUE(kestrin::testing::waitFor(
        [&] { return received.requestsTo("/invoice/received/page").size() == pagesBefore + 1; }));
    state->setCategory("SPECIAL");
    state->reloadReceivedInvoiceList(true);  // the user's 查询 under the new filter
    EVENTUALLY_TRUE(!state->loadingList(), 5000);
    EXPECT_EQ(state->total(), 5);
    // 600 ms outlasts the 400 ms delay of the old answer. Had that answer been written, the total
    // would now be 1.
    kestrin::testing::waitToRuleOut(600);  // the old load answers now
    EXPECT_EQ(state->total(), 5);
    EXPECT_EQ(state->records().size(), 5);
    EXPECT_FALSE(state->loadingList());
}

TEST_F(ReceivedPageState, SelectionConfirmsTheExactEffectiveTaxAndKeepsTicksWhenDismissedOrRefused)
{
    received.invoices = receivedRows(4);
    received.invoices[3]["validTaxAmount"] = "0";  // "4": taxAmount 3.20 counts
    auto state = startedState();
    // Row "1" is neither deductible nor AVAILABLE, so the tick is dropped and its id does not
    // appear in the set below.
    state->toggleDeductionSelection(state->records()[0], true);  // not selectable: ignored
    state->toggleDeductionSelection(state->records()[1], true);
    state->toggleDeductionSelection(state->records()[3], true);
    EXPECT_EQ(state->selectedIds(), (QSet<QString>{"2", "4"}));

    host.answer = std::nullopt;  // dismissed
    waitForTask(state->submitSelectedForDeduction());
    // The sum takes the valid tax of "2", 10.50, and for "4", whose valid tax is 0, its taxAmount
    // of 3.20, which makes 13.70.
    EXPECT_EQ(host.questions.value(0), "将勾选 2 张发票，有效税额合计 13.70 元。提交后将进入税局抵扣流程。");
    EXPECT_TRUE(received.requestsTo("/invoice/received/deduction/select").isEmpty());
    EXPECT_EQ(state->selectedIds().size(), 2);

    host.answer = true;
    // A reply that says no means the bureau took nothing, so the ticks stay and the user can send
    // the same invoices again. The reply's text is shown as the error.
    received.answer("POST", "/invoice/received/deduction/select", FakeReceivedInvoiceBackend::providerReply(false, "未到勾选期"));
    waitForTask(state->submitSelectedForDeduction());
    EXPECT_TRUE(host.saw("未到勾选期", true));
    EXPECT_EQ(state->selectedIds().size(), 2);
    EXPECT_FALSE(state->submittingSelection());
    // The selected ids are a set without an order, yet the body is compared byte for byte: the ids
    // have to be sent in a fixed order, here "2" before "4".
    EXPECT_EQ(received.requestsTo("/invoice/received/deduction/select").last().body,
              R"({"taxpayerNum":"91310000GEN00001","invoiceIds":["2","4"],"selectionType":"1"})");
}

// The fake's own reply names no request to ask about, so there is nothing to poll. The state goes
// straight to one refresh of the statuses, and the message that the selection is done comes after
// the refresh's own.
TEST_F(ReceivedPageState, SelectionWithoutARequestIdRefreshesAtOnce)
{
    auto state = startedState();
    state->toggleDeductionSelection(state->records()[1], true);
    waitForTask(state->submitSelectedForDeduction());
    EXPECT_TRUE(state->selectedIds().isEmpty());
    EXPECT_EQ(requestsTo("/invoice/received/certification/sync"), 1);
    EXPECT_EQ(host.messages.last(), (RecordingHost::Message{"发票勾选完成", false}));
    EXPECT_TRUE(host.saw("抵扣状态已刷新"));  // the refresh's own message
    EXPECT_FALSE(state->selectResultPollPending());
}

TEST_F(ReceivedPageState, ResultPollingFollowsZtUntilDoneOrExhausted)
{
    // The polls are given to the route as a list whose last answer repeats: a single "1" serves
    // all thirty polls of the last case. The expected count is exact, so one poll too many fails
    // as well.
    struct Case { const char *name; QList<FakeResponse> polls; int expectedPolls; QString lastMessage; bool lastIsError; };
    const auto zt = [](const char *value) { return FakeReceivedInvoiceBackend::providerReply(true, "处理中", Json{{"zt", value}}); };
    FakeResponse broken = FakeResponse::envelope(nullptr, 500, "网关错误");
    // "1" and "2" keep the polling going, "3" or a blank value ends it as done. A poll that fails
    // on the way uses up one try and the next one follows, so a failure and then "3" make two. A
    // refusal in the reply ends it with the reply's text as an error.
    const Case cases[] = {
        {"zt 3 on the third poll", {zt("1"), zt("2"), zt("3")}, 3, "发票勾选结果已更新", false},
        {"blank zt ends it", {zt("")}, 1, "发票勾选结果已更新", false},
        {"a failed poll counts and is retried", {broken, zt("3")}, 2, "发票勾选结果已更新", false},
        {"a refused poll ends it", {zt("1"), FakeReceivedInvoiceBackend::providerReply(false, "勾选被税局退回")}, 2, "勾选被税局退回", true},
        {"thirty polls at most", {zt("1")}, 30, "勾选仍在处理中，请稍后刷新抵扣状态", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes and the host are shared by the cases while each case has its own state, so
        // requests and messages must start from nothing for the counts below to hold.
        server.clearRequests();
        host.messages.clear();
        // The id has outer spaces here, and the poll's target further down must carry it without
        // them.
        received.answer("POST", "/invoice/received/deduction/select",
                        FakeReceivedInvoiceBackend::providerReply(true, "已受理", Json{{"reqId", " R-7 "}}));
        received.answer("POST", "/invoice/received/deduction/select-result", c.polls);
        auto state = startedState();
        state->toggleDeductionSelection(state->records()[1], true);
        waitForTask(state->submitSelectedForDeduction());
        EXPECT_EQ(host.messages.first(), (RecordingHost::Message{"税局已受理勾选，正在确认处理结果", false}));
        // The first message only says that the selection was accepted, so the wait asks for a
        // second one. The limit leaves room for thirty round trips.
        EVENTUALLY_TRUE(host.messages.size() >= 2 && host.messages.last().text == c.lastMessage, 8000);
        EXPECT_EQ(host.messages.last().isError, c.lastIsError);
        EXPECT_FALSE(state->selectResultPollPending());
        const auto polls = received.requestsTo("/invoice/received/deduction/select-result");
        EXPECT_EQ(polls.size(), c.expectedPolls);
        // The raw target keeps the server's base path in front, which the paths used to count
        // requests leave out.
        EXPECT_EQ(polls.first().rawTarget, QByteArray("/harbor/invoice/received/deduction/select-result?taxpayerNum=")
                                               + kGeneralSubject + "&requestId=R-7");
        // The statuses are refreshed once when the result is known. A refused selection and one
        // that ran out of polls start no refresh.
        const int refreshes = requestsTo("/invoice/received/certification/sync");
        EXPECT_EQ(refreshes, c.lastMessage == "发票勾选结果已更新" ? 1 : 0);
    }
}

TEST_F(ReceivedPageState, ANewSelectionTakesThePollingOver)
{
    received.invoices = receivedRows(4);
    // The two replies name their task by different fields, taskId and requestId, and reqId is used
    // in the polling cases above; each must be taken as the id to poll for.
    received.answer("POST", "/invoice/received/deduction/select",
                    QList<FakeResponse>{FakeReceivedInvoiceBackend::providerReply(true, "", Json{{"taskId", "FIRST"}}),
                                        FakeReceivedInvoiceBackend::providerReply(true, "", Json{{"requestId", "SECOND"}})});
    received.answer("POST", "/invoice/received/deduction/select-result",
                    FakeReceivedInvoiceBackend::providerReply(true, "", Json{{"zt", "1"}}));
    auto state = startedState();
    // Long enough that the second selection is normally answered before the first one's poll comes
    // due.
    state->setPollIntervalMs(800);
    const auto pollCount = [&] { return received.requestsTo("/invoice/received/deduction/select-result").size(); };
    state->toggleDeductionSelection(state->records()[1], true);
    waitForTask(state->submitSelectedForDeduction());
    state->toggleDeductionSelection(state->records()[3], true);
    waitForTask(state->submitSelectedForDeduction());
    // On a busy machine the first selection's poll may have come due before the second answer: one
    // such poll may still be on its way, as polls go one at a time; every later one asks for SECOND.
    const qsizetype atSecond = pollCount();
    // Three more polls leave at least two after the one that may still belong to the first
    // selection.
    EVENTUALLY_TRUE(pollCount() >= atSecond + 3, 5000);
    state.reset();  // the page goes: no poll after it
    const auto polls = received.requestsTo("/invoice/received/deduction/select-result");
    // Starts one past the count taken at the second answer, because the poll at that index may
    // still ask for FIRST.
    for (qsizetype i = atSecond + 1; i < polls.size(); ++i)
        EXPECT_TRUE(polls[i].rawTarget.endsWith("requestId=SECOND")) << i << ": " << polls[i].rawTarget.toStdString();
    const qsizetype before = polls.size();
    // 1800 ms covers more than two intervals of 800 ms, so a poll still planned by the state that
    // has gone would show up.
    kestrin::testing::waitToRuleOut(1800);
    EXPECT_LE(received.requestsTo("/invoice/received/deduction/select-result").size(), before + 1);  // one may be in flight
}

TEST_F(ReceivedPageState, AcceptedInvoicesCannotBeSelectedAgainUntilTheirResultIsKnown)
{
    received.invoices = receivedRows(4);
    received.answer("POST", "/invoice/received/deduction/select",
                    FakeReceivedInvoiceBackend::providerReply(true, "", Json{{"taskId", "T1"}}));
    const auto zt = [](const char *value) { return FakeReceivedInvoiceBackend::providerReply(true, "", Json{{"zt", value}}); };
    // Two answers that are still running and then the result, 300 ms apart, give the checks below
    // time to run while the invoice is locked.
    received.answer("POST", "/invoice/received/deduction/select-result", QList<FakeResponse>{zt("1"), zt("1"), zt("3")});
    auto state = startedState();
    state->setPollIntervalMs(300);
    state->toggleDeductionSelection(state->records()[1], true);
    waitForTask(state->submitSelectedForDeduction());
    ASSERT_TRUE(state->selectResultPollPending());
    // The rows are still AVAILABLE on the page, but they were sent: ticking them does nothing.
    EXPECT_FALSE(state->canSelectForDeduction(state->records()[1]));
    // The lock is on the invoice and not on the page: "4" was not sent and can still be ticked.
    EXPECT_TRUE(state->canSelectForDeduction(state->records()[3]));
    // The tick is ignored, so nothing is selected and the submit that follows has nothing to send;
    // the count stays at 1.
    state->toggleDeductionSelection(state->records()[1], true);
    EXPECT_TRUE(state->selectedIds().isEmpty());
    waitForTask(state->submitSelectedForDeduction());
    EXPECT_EQ(requestsTo("/invoice/received/deduction/select"), 1);

    EVENTUALLY_TRUE(host.saw("发票勾选结果已更新"), 5000);
    EXPECT_TRUE(state->canSelectForDeduction(state->records()[1]));  // the result is known
}

// A known result frees nothing by itself: the rows stay locked until a refresh of the statuses that
// started after the result has reloaded the list.
TEST_F(ReceivedPageState, SentInvoicesStayLockedUntilARefreshAfterTheirResultSucceeds)
{
    received.invoices = receivedRows(4);
    received.answer("POST", "/invoice/received/deduction/select",
                    FakeReceivedInvoiceBackend::providerReply(true, "", Json{{"taskId", "T1"}}));
    received.answer("POST", "/invoice/received/deduction/select-result",
                    FakeReceivedInvoiceBackend::providerReply(true, "", Json{{"zt", "3"}}));
    // The result is known at the first poll, but the refresh that should show it in the list
    // fails.
    received.answer("POST", "/invoice/received/certification/sync", FakeResponse::envelope(nullptr, 500, "税局繁忙"));
    auto state = startedState();
    state->toggleDeductionSelection(state->records()[1], true);
    waitForTask(state->submitSelectedForDeduction());
    // Waits for the flag as well as the message, as a refresh still running would make the submit
    // further down a different case.
    EVENTUALLY_TRUE(host.saw("税局繁忙", true) && !state->refreshingDeduction(), 5000);
    // The message that the result has been updated is held back, since the list does not show it
    // yet.
    EXPECT_FALSE(host.saw("发票勾选结果已更新"));
    EXPECT_FALSE(state->canSelectForDeduction(state->records()[1]));
    state->toggleDeductionSelection(state->records()[1], true);
    waitForTask(state->submitSelectedForDeduction());
    EXPECT_EQ(requestsTo("/invoice/received/deduction/select"), 1);

    received.answer("POST", "/invoice/received/certification/sync", FakeReceivedInvoiceBackend::providerReply(true, "已刷新"));
    // A refresh started by the user and answered with success is what unlocks the row.
    waitForTask(state->refreshDeductionStatus());
    EXPECT_TRUE(state->canSelectForDeduction(state->records()[1]));
}

// A selection accepted while an older refresh runs waits for a refresh of its own before it says
// it is done; its rows stay locked meanwhile.
TEST_F(ReceivedPageState, ASelectionDuringARefreshReportsOnlyAfterStatusesReadAfterIt)
{
    received.invoices = receivedRows(4);
    FakeResponse slow = FakeReceivedInvoiceBackend::providerReply(true, "抵扣状态已刷新");
    slow.delayMs = 400;
    received.answer("POST", "/invoice/received/certification/sync", slow);
    received.answer("POST", "/invoice/received/deduction/select", FakeReceivedInvoiceBackend::providerReply(true, ""));
    auto state = startedState();
    // The coroutine starts at once. Its task is kept so that the test can wait for the end of this
    // refresh after the selection has been sent.
    auto older = state->refreshDeductionStatus();
    // The older request must have reached the server before the selection is sent, or the refresh
    // could count as one begun after it.
    EVENTUALLY_EQ(requestsTo("/invoice/received/certification/sync"), 1, 3000);
    state->toggleDeductionSelection(state->records()[1], true);
    waitForTask(state->submitSelectedForDeduction());
    EXPECT_FALSE(host.saw("发票勾选完成"));
    EXPECT_FALSE(state->canSelectForDeduction(state->records()[1]));
    // The older refresh ends here and must not free the row, since its statuses may have been read
    // before the selection. The state then runs another, which makes two requests.
    waitForTask(std::move(older));
    EVENTUALLY_TRUE(host.saw("发票勾选完成"), 5000);
    EXPECT_EQ(requestsTo("/invoice/received/certification/sync"), 2);
    EXPECT_TRUE(state->canSelectForDeduction(state->records()[1]));
}

// An accepted selection is held in the space's ledger from its send to the read that shows it, with
// no moment free in between: whatever reacts to the ledger's change as the answer comes (another
// page of the same space) finds the invoices held and sends nothing.
TEST_F(ReceivedPageState, AnAcceptedSelectionIsHeldWithoutAGapUntilAReadShowsIt)
{
    received.invoices = receivedRows(4);
    received.answer("POST", "/invoice/received/deduction/select",
                    FakeReceivedInvoiceBackend::providerReply(true, "", Json{{"taskId", "T1"}}));
    received.answer("POST", "/invoice/received/deduction/select-result",
                    FakeReceivedInvoiceBackend::providerReply(true, "", Json{{"zt", "1"}}));
    auto state = startedState();
    state->setPollIntervalMs(200);
    // A second page on the same repository, and so on the same ledger. It stands for whatever else
    // reacts when an invoice becomes free.
    auto other = startedState();
    const auto ledger = repository->changes();
    const QString key = deductionKey(QStringLiteral("2"));
    bool sent = false;
    bool freed = false;
    std::optional<QCoro::Task<>> otherSend;
    // The context object of the connection. It is declared after the variables the lambda refers
    // to, so it goes first and ends the connection before they do.
    QObject watcher;
    // The handler looks at the ledger at each change. Once the send has been seen held, a moment
    // in which the key is free sets the flag and makes the other page send the same invoice, as a
    // real page would. A key held again, or a send already made, stops it from doing so twice.
    QObject::connect(ledger.get(), &kestrin::backend::ChangeLedger::changed, &watcher, [&] {
        if (!sent || ledger->isHeld(key) || otherSend)
            return;
        freed = true;
        other->toggleDeductionSelection(other->records()[1], true);
        otherSend.emplace(other->submitSelectedForDeduction());
    });
    state->toggleDeductionSelection(state->records()[1], true);
    auto submit = state->submitSelectedForDeduction();
    EVENTUALLY_TRUE(ledger->isHeld(key), 3000);
    // Set after the key was seen held, so changes before the send do not count as a gap.
    sent = true;
    waitForTask(std::move(submit));
    // The selection was accepted and its result is still open, which is the stretch in which the
    // key must not come free.
    ASSERT_TRUE(state->selectResultPollPending());
    EXPECT_FALSE(freed);
    EXPECT_EQ(ledger->heldText(key), QStringLiteral("处理中"));
    // If the other page did send, its request has to end before the sends are counted.
    if (otherSend)
        waitForTask(std::move(*otherSend));
    EXPECT_EQ(requestsTo("/invoice/received/deduction/select"), 1);
}

// The page goes while its selection runs: the accepted invoices stay held, "处理中", for every page
// of the space, until a refresh of the statuses begun after the answer shows them. A selection the
// bureau refused in its answer holds nothing.
TEST_F(ReceivedPageState, ASelectionAnsweredAfterItsPageWentStaysHeldUntilARefresh)
{
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "accepted" : "refused in the answer");
        received.invoices = receivedRows(4);
        FakeResponse slow = FakeReceivedInvoiceBackend::providerReply(accepted, accepted ? "" : "发票状态不允许勾选");
        slow.delayMs = 200;
        received.answer("POST", "/invoice/received/deduction/select", slow);
        auto state = startedState();
        const auto ledger = repository->changes();
        const QString key = deductionKey(QStringLiteral("2"));
        state->toggleDeductionSelection(state->records()[1], true);
        // The task is dropped on purpose: the coroutine runs on without it and still has to enter
        // the outcome in the ledger after the state has gone.
        state->submitSelectedForDeduction();
        // The hold is there as soon as the call returns, long before the answer, so no other page
        // can send the invoice in between.
        ASSERT_TRUE(ledger->isHeld(key));
        state.reset();
        EVENTUALLY_EQ(requestsTo("/invoice/received/deduction/select"), 1, 3000);
        // Waits on the status and not on the text, because an accepted selection reads "处理中" too
        // and the text would not show that the answer has come.
        EVENTUALLY_TRUE(ledger->statusOf(key) != kestrin::backend::ChangeStatus::inFlight, 3000);
        EXPECT_EQ(ledger->heldText(key), accepted ? QStringLiteral("处理中") : QString());

        auto reopened = startedState();  // the list still shows the invoice AVAILABLE
        // The list is the same in both rounds, with the invoice AVAILABLE, so the difference comes
        // from the ledger alone.
        EXPECT_EQ(reopened->canSelectForDeduction(reopened->records()[1]), !accepted);
        EXPECT_EQ(reopened->deductionHeldText(reopened->records()[1]), accepted ? QStringLiteral("处理中") : QString());
        waitForTask(reopened->refreshDeductionStatus());
        EXPECT_TRUE(reopened->canSelectForDeduction(reopened->records()[1]));
        // The next round waits for the count of sends to be 1, so this round's request must be
        // forgotten.
        server.clearRequests();
    }
}

// A selection whose answer was lost may have reached the tax bureau: its rows stay locked and the
// message says how to find out.
TEST_F(ReceivedPageState, ASelectionWhoseAnswerWasLostKeepsItsRowsLocked)
{
    auto state = stateAfterALostSelection();
    EXPECT_TRUE(host.saw(QString::fromUtf8(kDeductionAnswerLostText), true));
    EXPECT_FALSE(state->submittingSelection());
    // The count is taken here and compared after the second try: what matters is that it does not
    // grow.
    const int sends = requestsTo("/invoice/received/deduction/select");
    state->toggleDeductionSelection(state->records()[1], true);
    waitForTask(state->submitSelectedForDeduction());
    EXPECT_EQ(requestsTo("/invoice/received/deduction/select"), sends);
    // Once the user's own refresh has succeeded and the list shows the invoice, the lock goes.
    waitForTask(state->refreshDeductionStatus());
    EXPECT_TRUE(state->canSelectForDeduction(state->records()[1]));
}

// The rows of a selection whose outcome is unknown are freed by the user's 刷新抵扣状态 only: the
// refresh another selection runs for itself leaves them locked.
TEST_F(ReceivedPageState, AnUnknownOutcomeIsFreedOnlyByTheUsersRefresh)
{
    received.invoices = receivedRows(4);
    FakeResponse cut = FakeReceivedInvoiceBackend::providerReply(true, "");
    // The reply breaks off after two bytes of its body. It did begin, but its outcome cannot be
    // read, so it is treated like a connection closed without an answer.
    cut.cutAfterBodyBytes = 2;
    received.answer("POST", "/invoice/received/deduction/select",
                    QList<FakeResponse>{cut, FakeReceivedInvoiceBackend::providerReply(true, "")});
    auto state = startedState();
    state->toggleDeductionSelection(state->records()[1], true);
    waitForTask(state->submitSelectedForDeduction());
    ASSERT_TRUE(host.saw(QString::fromUtf8(kDeductionAnswerLostText), true));

    // Another selection, accepted without a task: its own refresh runs and succeeds.
    state->toggleDeductionSelection(state->records()[3], true);
    waitForTask(state->submitSelectedForDeduction());
    // Waits for the end of the other selection's refresh, so that the check on invoice "2" comes
    // after the moment at which it could have been freed wrongly.
    EVENTUALLY_TRUE(host.saw("发票勾选完成") && !state->refreshingDeduction(), 5000);
    EXPECT_FALSE(state->canSelectForDeduction(state->records()[1]));

    waitForTask(state->refreshDeductionStatus());
    EXPECT_TRUE(state->canSelectForDeduction(state->records()[1]));
}

// A list that shows a locked invoice's status changed tells its outcome: the lock goes, and the
// row is offered again once the bureau makes it available again.
TEST_F(ReceivedPageState, AListShowingTheStatusChangedFreesAnUnknownOutcome)
{
    auto state = stateAfterALostSelection();
    ASSERT_TRUE(host.saw(QString::fromUtf8(kDeductionAnswerLostText), true));

    ASSERT_TRUE(waitForTask(state->reloadReceivedInvoiceList()));
    EXPECT_FALSE(state->canSelectForDeduction(state->records()[1]));  // still AVAILABLE: nothing known
    // A status other than the one the invoice had when it was sent shows that the bureau acted on
    // it, which ends the doubt.
    received.invoices[1]["deductionStatus"] = "SELECTED";
    ASSERT_TRUE(waitForTask(state->reloadReceivedInvoiceList()));
    // This third load is needed for the proof: a SELECTED row cannot be ticked whether it is
    // locked or not, so the lock's end shows once the status is AVAILABLE again.
    received.invoices[1]["deductionStatus"] = "AVAILABLE";
    ASSERT_TRUE(waitForTask(state->reloadReceivedInvoiceList()));
    EXPECT_TRUE(state->canSelectForDeduction(state->records()[1]));
}

// A lost selection of an invoice on the second page: the user's 刷新抵扣状态 reads the first page,
// which does not show it, so it stays locked there; the page that shows it after that refresh
// frees it.
TEST_F(ReceivedPageState, TheUsersRefreshFreesALostSelectionWhereAPageReadAfterItShowsTheInvoice)
{
    // Twelve rows put "11" and "12" on the second page, so records()[1] there is "12".
    received.invoices = receivedRows(12);
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    received.answer("POST", "/invoice/received/deduction/select", dropped);
    auto state = startedState();
    state->goToReceivedInvoicePage(1);
    EVENTUALLY_TRUE(!state->loadingList() && state->pageIndex() == 1 && state->records().size() == 2, 5000);
    // A copy, because the refresh replaces the records with those of the first page and the
    // invoice is still asked about after that.
    const ReceivedInvoice twelve = state->records()[1];
    ASSERT_EQ(twelve.id, QStringLiteral("12"));
    state->toggleDeductionSelection(twelve, true);
    waitForTask(state->submitSelectedForDeduction());
    ASSERT_TRUE(host.saw(QString::fromUtf8(kDeductionAnswerLostText), true));

    waitForTask(state->refreshDeductionStatus());
    ASSERT_EQ(state->pageIndex(), 0);
    // The refresh succeeded, but the page it loaded says nothing about this invoice, so its
    // outcome is still unknown.
    EXPECT_FALSE(state->canSelectForDeduction(twelve));

    // This page is read after the refresh and shows the invoice, still AVAILABLE: that is now
    // taken as its true status.
    state->goToReceivedInvoicePage(1);
    EVENTUALLY_TRUE(!state->loadingList() && state->pageIndex() == 1 && state->records().size() == 2, 5000);
    EXPECT_TRUE(state->canSelectForDeduction(state->records()[1]));
}

TEST_F(ReceivedPageState, AnOlderPollInFlightNeverTakesOverANewerOne)
{
    // Holds each poll's answer for 500 ms, so the second action can be sent and answered while the
    // first one's poll is still on its way.
    const auto slowly = [](FakeResponse response) {
        response.delayMs = 500;
        return response;
    };
    {
        SCOPED_TRACE("deduction result");
        received.invoices = receivedRows(4);
        received.answer("POST", "/invoice/received/deduction/select",
                        QList<FakeResponse>{FakeReceivedInvoiceBackend::providerReply(true, "", Json{{"taskId", "OLD"}}),
                                            FakeReceivedInvoiceBackend::providerReply(true, "", Json{{"taskId", "NEW"}})});
        received.answer("POST", "/invoice/received/deduction/select-result",
                        slowly(FakeReceivedInvoiceBackend::providerReply(true, "", Json{{"zt", "1"}})));
        auto state = startedState();
        state->toggleDeductionSelection(state->records()[1], true);
        waitForTask(state->submitSelectedForDeduction());
        EVENTUALLY_EQ(requestsTo("/invoice/received/deduction/select-result"), 1, 3000);  // OLD's poll is in flight
        state->toggleDeductionSelection(state->records()[3], true);
        waitForTask(state->submitSelectedForDeduction());
        // Counts the polls by the id at the end of their target, as both selections are polled on
        // the same path.
        const auto polledFor = [&](const char *id) {
            int count = 0;
            for (const auto &poll : received.requestsTo("/invoice/received/deduction/select-result"))
                count += poll.rawTarget.endsWith(QByteArray("requestId=") + id) ? 1 : 0;
            return count;
        };
        // Three polls at 500 ms each give the old poll's answer time to arrive. That answer says
        // the selection is still running, and it must not plan another poll, so OLD stays at 1.
        EVENTUALLY_TRUE(polledFor("NEW") >= 3, 8000);
        EXPECT_EQ(polledFor("OLD"), 1);
    }
    {
        SCOPED_TRACE("synchronisation job");
        using Sync = FakeReceivedInvoiceBackend;
        received.answer("POST", "/invoice/received/sync",
                        QList<FakeResponse>{Sync::syncReply("PROCESSING", "L1"), Sync::syncReply("PROCESSING", "L2")});
        // Here the job's id is part of the path, so each job can have a route and a count of its
        // own.
        received.answer("POST", "/invoice/received/sync/L1/refresh", slowly(Sync::syncReply("PROCESSING", "L1")));
        received.answer("POST", "/invoice/received/sync/L2/refresh", slowly(Sync::syncReply("PROCESSING", "L2")));
        auto state = startedState();
        waitForTask(state->runReceivedInvoiceSync({kGeneralSubject, "DAY", QDate(2026, 12, 16)}));
        EVENTUALLY_EQ(requestsTo("/invoice/received/sync/L1/refresh"), 1, 3000);  // L1's poll is in flight
        // The second start is let through because the first one's request has been answered; a job
        // that is merely being polled does not block a new one.
        waitForTask(state->runReceivedInvoiceSync({kGeneralSubject, "DAY", QDate(2026, 12, 15)}));
        EVENTUALLY_TRUE(requestsTo("/invoice/received/sync/L2/refresh") >= 3, 8000);
        EXPECT_EQ(requestsTo("/invoice/received/sync/L1/refresh"), 1);
    }
}

TEST_F(ReceivedPageState, RefreshDeductionStatusRunsOnceAtATime)
{
    FakeResponse slow = FakeReceivedInvoiceBackend::providerReply(true, "抵扣状态已刷新");
    slow.delayMs = 400;
    received.answer("POST", "/invoice/received/certification/sync", slow);
    auto state = startedState();
    auto first = state->refreshDeductionStatus();
    EVENTUALLY_EQ(requestsTo("/invoice/received/certification/sync"), 1, 3000);
    // This call comes back while the first is still waiting for its slow answer. If it cleared the
    // flag on its way out, the page would offer the button again too early.
    waitForTask(state->refreshDeductionStatus());
    EXPECT_TRUE(state->refreshingDeduction());  // the second press neither ran nor ended the first
    waitForTask(std::move(first));
    EXPECT_FALSE(state->refreshingDeduction());
    EXPECT_EQ(requestsTo("/invoice/received/certification/sync"), 1);
}

TEST_F(ReceivedPageState, RefreshDeductionStatusReloadsFromTheFirstPage)
{
    received.invoices = receivedRows(15);
    auto state = startedState();
    state->goToReceivedInvoicePage(1);
    // Fifteen rows leave five on the second page, from which the refresh must go back to page 0.
    EVENTUALLY_TRUE(!state->loadingList() && state->pageIndex() == 1 && state->records().size() == 5, 5000);
    waitForTask(state->refreshDeductionStatus());
    EXPECT_EQ(state->pageIndex(), 0);
    // The last two requests are the list's page and then its summary, both sent after the statuses
    // were brought up to date.
    EXPECT_TRUE(received.targets().last().startsWith("GET /invoice/received/summary?"));
    EXPECT_TRUE(received.targets().at(received.targets().size() - 2).startsWith("GET /invoice/received/page?pageNumber=0"));
    EXPECT_FALSE(state->refreshingDeduction());

    received.answer("POST", "/invoice/received/certification/sync", FakeResponse::envelope(nullptr, 500, "税局繁忙"));
    waitForTask(state->refreshDeductionStatus());
    EXPECT_TRUE(host.saw("税局繁忙", true));
    // The flag falls after a failure as well, or the refresh could not be pressed again.
    EXPECT_FALSE(state->refreshingDeduction());
}

TEST_F(ReceivedPageState, SynchronisationOutcomes)
{
    using Sync = FakeReceivedInvoiceBackend;
    // The polls are the answers to the job's refresh calls, and polled is the exact number of
    // calls expected, 0 where the start already decides the outcome.
    struct Case {
        const char *name;
        FakeResponse start;
        QList<FakeResponse> polls;
        QString lastMessage;
        bool lastIsError;
        int polled;
    };
    // The start decides alone unless it says PROCESSING and names a log to ask about. A success
    // shows the server's text, or else one made from the counts. In polling, a failed call counts
    // but shows nothing: running, failed and success make three. Of the outcomes here, just a
    // start answered FAILED is shown as an error.
    const Case cases[] = {
        {"immediate success", Sync::syncReply("SUCCESS", "L1", "", 2, 1), {}, "同步完成：新增 2 条，更新 1 条", false, 0},
        {"server text wins", Sync::syncReply("success", "L1", "已同步 3 张"), {}, "已同步 3 张", false, 0},
        {"processing without a log id", Sync::syncReply("PROCESSING"), {}, "归集任务未完成，请查看同步记录", false, 0},
        {"partial", Sync::syncReply("PARTIAL", "L1"), {}, "归集任务未完成，请查看同步记录", false, 0},
        {"failed", Sync::syncReply("FAILED", "L1"), {}, "归集任务未完成，请查看同步记录", true, 0},
        {"processing then success, a failed poll silent", Sync::syncReply("PROCESSING", "L 9"),
         {Sync::syncReply("PROCESSING", "L 9"), FakeResponse::envelope(nullptr, 500, "x"), Sync::syncReply("SUCCESS", "L 9")},
         "已取得发票归集完成", false, 3},
        {"processing then expired", Sync::syncReply("PROCESSING", "L 9"), {Sync::syncReply("EXPIRED", "L 9")},
         "已取得发票归集未完成", false, 1},
        {"a hundred polls at most", Sync::syncReply("PROCESSING", "L 9"), {Sync::syncReply("PROCESSING", "L 9")},
         "归集仍在处理中，可稍后在同步记录中查看", false, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        host.messages.clear();
        received.answer("POST", "/invoice/received/sync", c.start);
        // Cases without polls leave the route alone; they expect no request to it.
        if (!c.polls.isEmpty())
            received.answer("POST", "/invoice/received/sync/L 9/refresh", c.polls);
        auto state = startedState();
        // Forgets the first load, whose summary request would otherwise be counted as a reload at
        // the end of the case.
        server.clearRequests();
        waitForTask(state->runReceivedInvoiceSync({kGeneralSubject, "DAY", QDate(2026, 12, 16)}));
        // The flag covers the start request alone. A job that goes on is tracked by the pending
        // poll, which the wait below also asks about.
        EXPECT_FALSE(state->syncing());
        // Each poll is a round trip: the wait allows each its time while the polls keep coming.
        EVENTUALLY_TRUE_WHILE_PROGRESSING(!host.messages.isEmpty() && host.messages.last().text == c.lastMessage && !state->syncPollPending(),
                                          received.requestsTo("/invoice/received/sync/L 9/refresh").size(), c.polled);
        EXPECT_EQ(host.messages.last().isError, c.lastIsError);
        EXPECT_EQ(received.requestsTo("/invoice/received/sync/L 9/refresh").size(), c.polled);
        // The list is loaded again, summary included, when the job brought invoices in. The other
        // outcomes leave it as it is.
        const bool reloaded = c.lastMessage.startsWith("同步完成") || c.lastMessage == "已同步 3 张" || c.lastMessage == "已取得发票归集完成";
        EXPECT_EQ(received.requestsTo("/invoice/received/summary").size(), reloaded ? 1 : 0);
    }
}

TEST_F(ReceivedPageState, ASecondSynchronisationWhileOneRunsIsDropped)
{
    auto state = startedState();
    FakeResponse slow = FakeReceivedInvoiceBackend::syncReply("SUCCESS", "L1");
    slow.delayMs = 200;
    received.answer("POST", "/invoice/received/sync", slow);
    auto first = state->runReceivedInvoiceSync({kGeneralSubject, "MONTH", QDate(2026, 12, 1)});
    // The flag is up as soon as the call returns, so a second press in the same moment is already
    // turned away.
    EXPECT_TRUE(state->syncing());
    waitForTask(state->runReceivedInvoiceSync({kGeneralSubject, "DAY", QDate(2026, 12, 1)}));
    waitForTask(std::move(first));
    // One request reached the server, and it is the monthly one that was sent first.
    EXPECT_EQ(received.requestsTo("/invoice/received/sync").size(), 1);
}

TEST_F(ReceivedPageState, ThePageGoingMidRequestShowsNothingAndPlansNoPoll)
{
    auto state = startedState();
    FakeResponse slow = FakeReceivedInvoiceBackend::syncReply("PROCESSING", "L1");
    slow.delayMs = 200;
    received.answer("POST", "/invoice/received/sync", slow);
    // The reply would say PROCESSING with a log id, which for a page still open leads to a message
    // and a first poll. The task is dropped and the state goes before that reply arrives.
    state->runReceivedInvoiceSync({kGeneralSubject, "DAY", QDate(2026, 12, 1)});
    state.reset();
    // 500 ms outlasts the reply's 200 ms and the short poll interval, so a message or a poll would
    // have come by now.
    kestrin::testing::waitToRuleOut(500);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(received.requestsTo("/invoice/received/sync/L1/refresh").isEmpty());
}

TEST_F(ReceivedPageState, DownloadDecodesAfterTheCommaIntoThePrivateFolderAndPreviews)
{
    // Qt's test mode moves its standard writable folders away from the user's own, so the file is
    // not written among real downloads.
    QStandardPaths::setTestModeEnabled(true);
    const QByteArray pdf = "%PDF-1.4 received";
    // The first field is blank, so the content is taken from the second one. What stands before
    // the comma is a header and must be cut off before decoding.
    received.files["7"] = Json{{"fileBase64", " "}, {"fileContent", ("data:application/pdf;base64," + pdf.toBase64()).toStdString()}};
    auto state = startedState();
    ReceivedInvoice invoice;
    invoice.id = "7";
    invoice.electronicInvoiceNo = "A/B:1";
    waitForTask(state->downloadReceivedInvoiceFile(invoice, "PDF"));
    // The slash and the colon cannot stand in a file name and become underscores: "A/B:1" gives
    // "A_B_1".
    const QString path = QDir(kestrin::backend::applicationDownloadFolder()).filePath("received-invoice-A_B_1.pdf");
    EXPECT_EQ(host.previews, QStringList{"received-invoice-A_B_1.pdf|" + path + "|application/pdf"});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);
    // Invoices are private papers: neither the group nor other users may read the folder.
    EXPECT_EQ(QFile::permissions(kestrin::backend::applicationDownloadFolder()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    EXPECT_TRUE(state->downloadingFileKey().isEmpty());
    EXPECT_EQ(received.targets().last(), "GET /invoice/received/7/file?fileType=PDF");
    QFile::remove(path);

    // Empty content and content that cannot be decoded have messages of their own. After both, the
    // download key is empty again, so the next download can start.
    received.files["7"] = Json{{"fileBase64", ""}};
    waitForTask(state->downloadReceivedInvoiceFile(invoice, "OFD"));
    EXPECT_TRUE(host.saw("未获取到发票文件，请稍后重试", true));
    received.files["7"] = Json{{"fileBase64", "@@not base64@@"}};
    waitForTask(state->downloadReceivedInvoiceFile(invoice, "XML"));
    EXPECT_TRUE(host.saw("发票文件内容无法解析，请稍后重试", true));
    EXPECT_TRUE(state->downloadingFileKey().isEmpty());

    // Without an id there is no file to ask for. The user gets a hint, which is not shown as an
    // error.
    invoice.id.clear();
    waitForTask(state->downloadReceivedInvoiceFile(invoice, "PDF"));
    EXPECT_TRUE(host.saw("当前仅支持下载数电发票文件"));
}

TEST_F(ReceivedPageState, OneDownloadAtATimeOnThePage)
{
    QStandardPaths::setTestModeEnabled(true);
    FakeResponse slow = FakeResponse::envelope(Json{{"fileBase64", "JVBERg=="}});
    slow.delayMs = 300;
    received.answer("GET", "/invoice/received/7/file", slow);
    auto state = startedState();
    ReceivedInvoice invoice = parseReceivedInvoice(Json{{"id", "7"}, {"electronicInvoiceNo", "E7"}});
    auto first = state->downloadReceivedInvoiceFile(invoice, "PDF");
    // The key joins the id and the file type, so the page can tell which button is busy.
    EXPECT_EQ(state->downloadingFileKey(), "7-PDF");
    // Another type of the same invoice is turned away too: one download runs for the whole page,
    // not one for each button.
    waitForTask(state->downloadReceivedInvoiceFile(invoice, "OFD"));  // dropped without a message
    waitForTask(std::move(first));
    EXPECT_EQ(received.requestsTo("/invoice/received/7/file").size(), 1);
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_EQ(host.previews.size(), 1);
    EXPECT_TRUE(state->downloadingFileKey().isEmpty());
    QFile::remove(QDir(kestrin::backend::applicationDownloadFolder()).filePath("received-invoice-E7.pdf"));
}

TEST(ReceivedInvoiceFileName, ReservedAndControlCharactersAndLength)
{
    ReceivedInvoice invoice;
    // The number mixes a path separator, a tab, six reserved characters and 200 digits. The
    // backslash and the six become underscores, and the tab disappears.
    invoice.electronicInvoiceNo = QStringLiteral("..\\a\tb*?\"<>|") + QString(200, QLatin1Char('9'));
    const QString name = receivedInvoiceFileName(invoice, "OFD");
    EXPECT_TRUE(name.startsWith("received-invoice-.._ab______9"));
    EXPECT_TRUE(name.endsWith(".ofd"));
    // The cut to 100 comes after the cleaning: ".._ab______" takes 11 characters and 89 nines
    // follow. Cut before it, the lost tab would leave 99. The 4 is the extension with its dot.
    EXPECT_EQ(name.size(), QString("received-invoice-").size() + 100 + 4);
    EXPECT_EQ(receivedInvoiceMimeType("OFD"), "application/ofd");
    // The type is compared in upper case as it stands, so "pdf" falls to the general type; callers
    // pass "PDF".
    EXPECT_EQ(receivedInvoiceMimeType("pdf"), "application/octet-stream");
}

}  // namespace received_invoices_page_state_test
