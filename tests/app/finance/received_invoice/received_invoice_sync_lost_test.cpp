// A collection from the tax bureau whose answer never came: it may have started a job, which only
// its log row shows. The page says the outcome is unknown, sends nothing again while it is held
// (also from a page opened after it was left), and the read of "同步记录" settles it.
#include "received_invoice_state_test_support.h"
#include "app/finance/invoice/invoice_change_keys.h"
#include "support/lost_answers.h"

#include <QSignalSpy>

namespace received_invoice_sync_lost_test {

using namespace received_testing;
using namespace kestrin::finance;

class ReceivedSyncLost : public ReceivedFixture
{
protected:
    int syncRequests() const { return int(received.requestsTo("/invoice/received/sync").size()); }
    QString held() const { return repository->changes()->heldText(receivedSyncKey(kGeneralSubject)); }
    static ReceivedInvoiceSyncRequest request() { return {kGeneralSubject, "DAY", QDate(2026, 12, 16)}; }
};

TEST_F(ReceivedSyncLost, ALostCollectionIsHeldAcrossThePageUntilItsLogIsRead)
{
    for (const kestrin::testing::LostAnswer &lost :
         kestrin::testing::lostAnswers(FakeReceivedInvoiceBackend::syncReply("PROCESSING", "L1"))) {
        SCOPED_TRACE(lost.name);
        server.clearRequests();
        host.messages.clear();
        received.answer("POST", "/invoice/received/sync", lost.response);
        auto state = startedState();
        waitForTask(state->runReceivedInvoiceSync(request()));
        ASSERT_EQ(syncRequests(), 1);
        EXPECT_FALSE(state->syncing());
        ASSERT_FALSE(host.messages.isEmpty());
        EXPECT_EQ(host.messages.last().text, "同步请求未收到答复，结果未知，正在核对。请打开“同步记录”查看是否已开始归集，查看前不能再次同步");
        for (const auto &shown : host.messages)
            EXPECT_FALSE(shown.text.contains("失败") || shown.text.contains("完成")) << shown.text.toStdString();
        EXPECT_EQ(held(), "结果未知，正在核对");

        // A second press sends nothing and names where the outcome shows.
        waitForTask(state->runReceivedInvoiceSync(request()));
        EXPECT_EQ(syncRequests(), 1);
        EXPECT_EQ(host.messages.last().text, "上次同步的结果未知，正在核对，请打开“同步记录”查看后再同步");

        // Leaving the page keeps the hold: the page opened again offers nothing.
        state.reset();
        state = startedState();
        EXPECT_EQ(held(), "结果未知，正在核对");
        waitForTask(state->runReceivedInvoiceSync(request()));
        EXPECT_EQ(syncRequests(), 1);

        // The log read begun after the loss settles it; a collection may then go again.
        received.answer("POST", "/invoice/received/sync", FakeReceivedInvoiceBackend::syncReply("SUCCESS", "L2"));
        kestrin::fakes::finishTask(repository->fetchReceivedInvoiceSyncLogs(kGeneralSubject, 0));
        EXPECT_EQ(held(), "");
        waitForTask(state->runReceivedInvoiceSync(request()));
        EXPECT_EQ(syncRequests(), 2);
    }
}

TEST_F(ReceivedSyncLost, ACollectionStillRunningWhenThePageGoesIsHeldThereAndItsOutcomeToldOverTheWindow)
{
    // The collection's answer is held until the page opened again has been checked.
    const QByteArray answerBody = FakeReceivedInvoiceBackend::syncReply("SUCCESS", "L1").body;
    FakeResponse slow;
    slow.held = std::make_shared<kestrin::fakes::HeldResponse>();
    received.answer("POST", "/invoice/received/sync", slow);
    auto state = startedState();
    QSignalSpy told(repository->changes().get(), &kestrin::backend::ChangeLedger::lateOutcome);
    auto running = state->runReceivedInvoiceSync(request());
    EVENTUALLY_EQ(syncRequests(), 1, 3000);
    state.reset();

    auto reopened = startedState();
    EXPECT_EQ(held(), "处理中");
    waitForTask(reopened->runReceivedInvoiceSync(request()));
    EXPECT_EQ(host.messages.last().text, "同步请求正在处理中，请等待结果后再同步");
    EXPECT_EQ(syncRequests(), 1);

    slow.held->writeWhole(200, answerBody, "application/json");
    waitForTask(std::move(running));
    EVENTUALLY_EQ(told.count(), 1, 3000);
    EXPECT_EQ(told.first().first().toString(), "同步已取得发票已完成");
    EXPECT_EQ(held(), "");
}

}  // namespace received_invoice_sync_lost_test
