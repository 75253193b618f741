// The delivery state on the invoice fake: the result refresh with its one automatic file sync,
// the mail status with its polling (12 polls, a stop at status 3, none after the page closed) and
// sending mail.
#include "app/finance/invoice/delivery/invoice_delivery_state.h"
#include "app/finance/invoice/invoice_test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace invoice_delivery_state_test {

using namespace invoice_testing;
using kestrin::finance::InvoiceDeliveryState;
using kestrin::finance::IssuedInvoiceResult;

// A serial with a slash: it must stay one path segment.
const QString kSerial = QStringLiteral("SN/7");

// A fake server with the invoice endpoints on top, from which each test opens its own state. Tests
// declare the state after the fixture, so it is destroyed while the server it talks to still
// exists.
struct DeliveryFixture
{
    FakeBackend server;
    // Built from server, so it must stay declared below it: members are constructed in this order
    // and destroyed in reverse.
    FakeInvoiceBackend invoice{server};

    // The record a page starts from: status "2" but no invoice number and no file addresses, so it
    // still needs a file sync. The blank before the serial is deliberate, since the tests expect
    // request paths with the bare serial.
    IssuedInvoiceResult succeededResult() const
    {
        IssuedInvoiceResult result;
        result.invoiceReqSerialNo = QStringLiteral(" ") + kSerial;
        result.resultStatus = QStringLiteral("2");
        return result;
    }

    // The interval is set before any refresh, so the first poll already uses it. The 5 ms default
    // lets twelve polls finish quickly; tests that must act between polls, or want none to fire,
    // pass a longer one.
    std::unique_ptr<InvoiceDeliveryState> open(int pollMs = 5)
    {
        auto state = std::make_unique<InvoiceDeliveryState>(liveInvoiceRepository(server), succeededResult());
        state->setMailPollIntervalMs(pollMs);
        return state;
    }

    // Counts by method and by the end of the path. A tail ending in the serial therefore leaves
    // out the sync-files and mail-delivery requests, whose paths go on after it. The path is
    // compared with a plain slash in the serial; only rawTarget shows the encoded form.
    int count(const QByteArray &method, const QString &tail) const
    {
        int n = 0;
        for (const FakeRequest &request : server.requests())
            if (request.method == method && request.path.endsWith(tail))
                ++n;
        return n;
    }
};

TEST(InvoiceDeliveryState, ASucceededResultWithoutFilesIsSyncedOnceByItselfAndOnEveryUserRefresh)
{
    DeliveryFixture f;
    // Succeeded but without a number or addresses, which is what sets off the automatic sync after
    // this read.
    f.invoice.resultDetails[kSerial] = invoiceJson(R"({"invoiceReqSerialNo":"SN/7","resultStatus":"2","buyerName":"甲公司"})");
    // The sync reply brings the number but no addresses, so the PDF address can only come from the
    // file list below.
    f.invoice.syncedResults[kSerial] = invoiceJson(R"({"invoiceReqSerialNo":"SN/7","resultStatus":"2","electronicInvoiceNo":"2432001"})");
    // The type is in lower case here, while the merge test uses upper case; both have to match.
    f.invoice.invoiceFiles[kSerial] = invoiceJson(R"([{"fileType":"pdf","fileUrl":"aHR0cHM6Ly9maWxlcy5leGFtcGxlLmNvbS9hLnBkZg=="}])");
    auto state = f.open();
    waitForTask(state->refreshInvoiceResult());
    EXPECT_EQ(f.count("POST", QStringLiteral("/sync-files")), 1);
    EXPECT_TRUE(state->filesSynced());
    EXPECT_EQ(state->currentResult().electronicInvoiceNo, "2432001");
    EXPECT_EQ(state->resultPdfUrl(), "https://files.example.com/a.pdf");  // Base64 file address
    // The serial went out encoded as one segment.
    const auto synced = requestsWhere(f.server, [](const FakeRequest &r) { return r.path.endsWith("/sync-files"); });
    // Stops the test here if the count is wrong, because the next line indexes the list.
    ASSERT_EQ(synced.size(), 1);
    EXPECT_TRUE(synced[0].rawTarget.contains("/invoice/results/SN%2F7/sync-files")) << synced[0].rawTarget.toStdString();

    waitForTask(state->refreshInvoiceResult());  // still missing the OFD and XML: no second sync by itself
    EXPECT_EQ(f.count("POST", QStringLiteral("/sync-files")), 1);
    // The first argument asks for a sync even though the automatic one has been used up; the
    // second asks for failures to be reported.
    waitForTask(state->refreshInvoiceResult(true, true));
    EXPECT_EQ(f.count("POST", QStringLiteral("/sync-files")), 2);
}

TEST(InvoiceDeliveryState, ARefreshWhileOneRunsIsDroppedAndAFailureIsReportedOnlyWhenAsked)
{
    DeliveryFixture f;
    // The reply has a number and all three addresses, so no sync follows and the request count
    // stays simple. It leaves out the serial on purpose for the check further down.
    FakeResponse slow = FakeResponse::envelope(invoiceJson(R"({"resultStatus":"2","electronicInvoiceNo":"1","pdfUrl":"https://a/a.pdf",
        "ofdUrl":"https://a/a.ofd","xmlUrl":"https://a/a.xml"})"));
    // Keeps the first refresh in flight long enough for the second call to meet it.
    slow.delayMs = 100;
    f.invoice.answer("GET", QStringLiteral("/invoice/results/") + kSerial, slow);
    auto state = f.open();
    // The task is kept rather than awaited, so the next call runs into a refresh in progress. That
    // second call ends without a request of its own, which the count of 1 confirms.
    auto first = state->refreshInvoiceResult();
    waitForTask(state->refreshInvoiceResult());
    waitForTask(std::move(first));
    EXPECT_EQ(f.count("GET", QStringLiteral("/invoice/results/") + kSerial), 1);
    // The reply carried no serial: the page keeps asking about its own invoice.
    EXPECT_EQ(state->currentResult().invoiceReqSerialNo, kSerial);

    f.invoice.answer("GET", QStringLiteral("/invoice/results/") + kSerial, FakeResponse::envelope(nullptr, 500, QStringLiteral("结果查询失败")));
    QSignalSpy messages(state.get(), &InvoiceDeliveryState::message);
    // A refresh without arguments fails silently; the same failure is reported two lines down,
    // where the second argument is true.
    waitForTask(state->refreshInvoiceResult());
    EXPECT_EQ(messages.count(), 0);
    waitForTask(state->refreshInvoiceResult(false, true));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages[0][0].toString(), QStringLiteral("发票结果刷新失败：结果查询失败"));
    // The flag has to be cleared on the failure path too, or the page would show a refresh that
    // has already ended.
    EXPECT_FALSE(state->refreshingResult());
}

TEST(InvoiceDeliveryState, AnUnfinishedDeliveryIsPolledTwelveTimesAndAFinishedOneNotAtAll)
{
    struct Case
    {
        int status;
        int polls;
    };
    // Status 4 never changes on the fake, so the polls run until their limit; status 3 counts as
    // finished and starts none.
    for (const Case c : {Case{4, 12}, Case{3, 0}}) {
        SCOPED_TRACE(c.status);
        DeliveryFixture f;
        f.invoice.mailDeliveries[kSerial] = invoiceJson(R"({"mailEnabled":true,"id":5,"recipientEmail":"a@b.cn"})");
        f.invoice.mailDeliveries[kSerial]["status"] = c.status;
        auto state = f.open();
        waitForTask(state->refreshMailDeliveryStatus());
        EXPECT_EQ(state->recipientEmailText(), "a@b.cn");
        // Both conditions are needed: the counter alone could match while another poll is still
        // scheduled.
        EVENTUALLY_TRUE(!state->mailPollPending() && state->mailPollAttempts() == c.polls, 3000);
        // The total is the explicit refresh plus the polls, 13 or 1. It is waited for because the
        // last poll can be counted before its request reaches the server.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return (f.count("GET", QStringLiteral("/mail-delivery"))) == (1 + c.polls); }));
        // Fifty milliseconds are ten poll intervals, ample time for a thirteenth poll to show
        // itself.
        kestrin::testing::waitToRuleOut(50);
        EXPECT_EQ(f.count("GET", QStringLiteral("/mail-delivery")), 1 + c.polls);
        EXPECT_EQ(state->mailPollAttempts(), c.polls);
    }
}

TEST(InvoiceDeliveryState, PollingStopsWhenTheDeliveryEndsOrThePageCloses)
{
    DeliveryFixture f;
    f.invoice.mailDeliveries[kSerial] = invoiceJson(R"({"mailEnabled":true,"id":5,"status":1})");
    // At 40 ms, twelve polls take about half a second, which leaves room to change the status
    // before the limit is reached.
    auto state = f.open(40);
    waitForTask(state->refreshMailDeliveryStatus());
    EVENTUALLY_TRUE(state->mailPollAttempts() >= 1, 2000);
    // Changed only on the fake: the state can learn of it through its next poll alone, since the
    // test makes no refresh here.
    f.invoice.mailDeliveries[kSerial]["status"] = 3;
    EVENTUALLY_TRUE(state->mailDelivery() && state->mailDelivery()->status == 3, 2000);
    EXPECT_FALSE(state->mailPollPending());
    const int attempts = state->mailPollAttempts();
    // Fewer than twelve attempts proves that the status ended the polling and not the limit.
    EXPECT_LT(attempts, 12);

    // A new unfinished delivery starts the polls again; closing the page cancels the pending one.
    f.invoice.mailDeliveries[kSerial]["status"] = 2;
    waitForTask(state->refreshMailDeliveryStatus());
    EXPECT_TRUE(state->mailPollPending());
    // An explicit refresh starts the count again, so a new delivery gets its full twelve polls.
    EXPECT_EQ(state->mailPollAttempts(), 0);
    // Taken while a poll is pending but not yet sent; any later request would raise it.
    const int before = f.count("GET", QStringLiteral("/mail-delivery"));
    state.reset();
    // Five intervals of 40 ms: a poll that survived the state's destruction would have gone out by
    // now.
    kestrin::testing::waitToRuleOut(200);
    EXPECT_EQ(f.count("GET", QStringLiteral("/mail-delivery")), before);
}

// A status read and a sent mail overlap here. The read starts first and answers last, so accepting
// replies in order of arrival would put the old recipient back on the page.
TEST(InvoiceDeliveryState, AStatusReadStartedBeforeAMailWasSentNeverShowsOverIt)
{
    const struct
    {
        const char *name;
        bool poll;  // the slow read is a poll, else a refresh
    } cases[] = {{"poll", true}, {"refresh", false}};
    const QString path = QStringLiteral("/invoice/results/") + kSerial + QStringLiteral("/mail-delivery");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DeliveryFixture f;
        f.invoice.mailDeliveries[kSerial] = invoiceJson(R"({"mailEnabled":true,"id":5,"status":2,"recipientEmail":"old@corp.cn"})");
        FakeResponse slowOldStatus = FakeResponse::envelope(f.invoice.mailDeliveries[kSerial]);
        // Longer than sending the mail should take, and well inside the 2000 ms watched at the
        // end, so the late reply does arrive during the check.
        slowOldStatus.delayMs = 600;
        // In the poll case this leaves 100 ms to install the slow answer before the first poll
        // goes out.
        auto state = f.open(100);
        if (c.poll)
            waitForTask(state->refreshMailDeliveryStatus());  // the failed delivery is polled
        f.invoice.answer("GET", path, slowOldStatus);
        if (!c.poll)
            state->refreshMailDeliveryStatus();
        // The slow read must have reached the server before its answer is cleared below, otherwise
        // it would get the normal reply. The poll case counts the refresh and the poll, the other
        // case just the refresh.
        EVENTUALLY_EQ(f.count("GET", QStringLiteral("/mail-delivery")), c.poll ? 2 : 1, 2000);
        // Pushes later polls beyond the test's end, so that none can replace the old status with a
        // fresh one and hide a wrong result.
        state->setMailPollIntervalMs(60000);
        f.invoice.clearAnswer("GET", path);

        ASSERT_TRUE(waitForTask(state->submitInvoiceMail(QStringLiteral("li@corp.cn"))));
        // The fake gives the sent mail the next id after 5, which tells the two deliveries apart.
        ASSERT_EQ(state->mailDelivery()->id, 6);
        // The old status arrives after the sent mail's and is dropped.
        EXPECT_FALSE(kestrin::testing::holdsWithin([&] { return state->mailDelivery()->id != 6; }, 2000));
        EXPECT_EQ(state->mailDelivery()->recipientEmail, "li@corp.cn");
        EXPECT_EQ(state->recipientEmailText(), "li@corp.cn");
    }
}

TEST(InvoiceDeliveryState, TheRecipientFallsBackToTheRequestsTakerAndFailuresShowTheirTextForm)
{
    DeliveryFixture f;
    // The delivery has no recipient in this test, so the address has to come from the request,
    // with its blanks trimmed.
    f.invoice.invoiceRequests[kSerial] = invoiceJson(R"({"takerEmail":" taker@corp.cn "})");
    auto state = f.open();
    waitForTask(state->refreshMailDeliveryStatus());
    ASSERT_TRUE(state->requestRecord());
    EXPECT_EQ(state->recipientEmailText(), "taker@corp.cn");
    EXPECT_FALSE(state->mailPollPending());  // nothing sent yet (id 0)

    f.invoice.answer("GET", QStringLiteral("/invoice/results/") + kSerial + QStringLiteral("/mail-delivery"),
                     FakeResponse::envelope(nullptr, 500, QStringLiteral("邮件服务异常")));
    QSignalSpy messages(state.get(), &InvoiceDeliveryState::message);
    waitForTask(state->refreshMailDeliveryStatus(true));
    ASSERT_EQ(messages.count(), 1);
    // Mail failures show the whole exception text, while a failed result refresh shows just the
    // message. The status code is 200 because the error sits in the reply's envelope, not in the
    // HTTP status.
    EXPECT_EQ(messages[0][0].toString(),
              QStringLiteral("邮件状态刷新失败：ApiException(statusCode: 200, responseCode: 500, message: 邮件服务异常)"));
    EXPECT_TRUE(state->mailDelivery());  // the earlier delivery stays
}

TEST(InvoiceDeliveryState, SendingMail)
{
    DeliveryFixture f;
    // With a minute between polls, the one scheduled after sending stays pending and adds no
    // requests during the test.
    auto state = f.open(60000);
    QSignalSpy messages(state.get(), &InvoiceDeliveryState::message);
    QSignalSpy submitted(state.get(), &InvoiceDeliveryState::mailSubmitted);
    // A blank address and a malformed one get different texts, so the blank check has to come
    // before the format check.
    const std::pair<const char *, const char *> refused[] = {
        {"  ", "请填写接收邮箱。"},
        {"a@b", "邮箱格式不正确，请重新填写。"},
    };
    for (const auto &[address, text] : refused) {
        EXPECT_FALSE(waitForTask(state->submitInvoiceMail(QString::fromUtf8(address))));
        EXPECT_EQ(messages.last()[0].toString().toStdString(), text);
    }
    // Both refusals happened locally; nothing reached the server.
    EXPECT_EQ(f.count("POST", QStringLiteral("/mail-delivery")), 0);

    EXPECT_TRUE(waitForTask(state->submitInvoiceMail(QStringLiteral("  li@corp.cn "))));
    const auto posts = requestsWhere(f.server, [](const FakeRequest &r) { return r.method == "POST"; });
    ASSERT_EQ(posts.size(), 1);
    // The body carries the trimmed address, not the text as typed.
    EXPECT_EQ(posts[0].json().value("recipientEmail", ""), "li@corp.cn");
    EXPECT_EQ(submitted.count(), 1);
    EXPECT_EQ(state->recipientEmailText(), "li@corp.cn");
    EXPECT_TRUE(state->mailPollPending());

    // This time the HTTP status fails as well as the code in the body, so the expected text shows
    // 500 twice.
    f.invoice.answer("POST", QStringLiteral("/invoice/results/") + kSerial + QStringLiteral("/mail-delivery"),
                     FakeResponse::json(invoiceJson(R"({"code":500,"msg":"发送失败"})"), 500));
    EXPECT_FALSE(waitForTask(state->submitInvoiceMail(QStringLiteral("li@corp.cn"))));
    EXPECT_EQ(messages.last()[0].toString(),
              QStringLiteral("邮件发送失败：ApiException(statusCode: 500, responseCode: 500, message: 发送失败)"));

    // A delivery that says mail is off refuses before anything is sent.
    f.invoice.clearAnswer("POST", QStringLiteral("/invoice/results/") + kSerial + QStringLiteral("/mail-delivery"));
    f.invoice.mailDeliveries[kSerial] = invoiceJson(R"({"mailEnabled":false,"id":0})");
    // The state learns that mail is off from this read; without it the next submission would still
    // rely on the earlier delivery.
    waitForTask(state->refreshMailDeliveryStatus());
    // Earlier submissions, the failed one included, are already in the count, so it is compared
    // with itself rather than with zero.
    const int postsBefore = f.count("POST", QStringLiteral("/mail-delivery"));
    EXPECT_FALSE(waitForTask(state->submitInvoiceMail(QStringLiteral("li@corp.cn"))));
    EXPECT_EQ(messages.last()[0].toString(), QStringLiteral("发票邮件服务尚未启用，请联系管理员完成配置。"));
    EXPECT_EQ(f.count("POST", QStringLiteral("/mail-delivery")), postsBefore);
}

}  // namespace invoice_delivery_state_test
