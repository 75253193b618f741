// The red-invoice and account login calls against the fake invoice service: exact bodies, calls
// left out for blank inputs, the statistics cache after red operations, and replies without data.
#include "../invoice/invoice_test_support.h"
#include "fakes/fake_red_invoice_backend.h"

#include <gtest/gtest.h>

namespace red_invoice_repository_test_scope {
using namespace kestrin::finance;
using namespace invoice_testing;
using kestrin::fakes::FakeRedInvoiceBackend;

// Members are built in declaration order, so the server exists before the two fake backends and
// the repository that take it. Tests script replies through red, call the repository, then read
// back from the server what was sent. Each test gets its own fixture, so recorded requests and
// cached statistics don't carry over.
struct RedRepositoryFixture : ::testing::Test
{
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    FakeRedInvoiceBackend red{server};
    std::shared_ptr<HttpInvoiceRepository> repository = liveInvoiceRepository(server);

    // Gives the newest body sent to the path. At least one request to it must have been recorded,
    // because last() has nothing to return on an empty list.
    QByteArray lastBody(const QString &path) const { return server.requestsTo(path).last().body; }
    // Counts reads that reached the server, so an answer from the repository's cache leaves the
    // number unchanged. That makes the cache visible from outside.
    int statsReads() const { return int(server.requestsTo(QStringLiteral("/invoice/dashboard/issuing-stats")).size()); }
};

// Bodies are compared as whole text, so key order and explicit nulls count as well as values. The
// second half tells a kept cache from a dropped one by counting statistics reads.
TEST_F(RedRepositoryFixture, ProviderCallSendsNullShopAndDropsStatisticsOnlyAfterSuccessfulRedIssue)
{
    Json payload = Json::object();
    payload["taxpayerNum"] = "913";
    payload["redBillNo"] = "RB1";
    const auto result = waitForTask(repository->invokeInvoiceProvider(QStringLiteral("2.31"), payload, QStringLiteral(" 913 ")));
    EXPECT_TRUE(result.success);
    // The number passed as " 913 " arrives trimmed, and the missing shop is written as null rather
    // than left out. The payload travels unchanged inside its own key.
    EXPECT_EQ(lastBody(QStringLiteral("/invoice/provider/invoke/2.31")),
              R"({"taxpayerNum":"913","shopNum":null,"payload":{"taxpayerNum":"913","redBillNo":"RB1"}})");

    // The drops column says whether the next statistics fetch has to reach the server. A
    // successful 2.30, 2.10 or 2.37 drops the cache; a failed 2.30 and successful 2.31 and 2.38
    // leave it.
    struct Case { const char *operation; bool success; bool drops; };
    for (const Case &c : {Case{"2.31", true, false}, Case{"2.30", false, false}, Case{"2.30", true, true},
                          Case{"2.10", true, true}, Case{"2.37", true, true}, Case{"2.38", true, false}}) {
        SCOPED_TRACE(std::string(c.operation) + (c.success ? " ok" : " failed"));
        // Fills the cache before counting. Without this, the later fetch could reach the server
        // just because nothing was cached yet, and would look like a drop.
        kestrin::fakes::finishTask(repository->fetchIssuingStats());
        const int before = statsReads();
        // The reply is scripted before the call, so the operation ends with the success flag of
        // this case.
        red.script(QStringLiteral("POST /invoice/provider/invoke/") + c.operation,
                   {FakeRedInvoiceBackend::providerReply(c.success, QStringLiteral("x"))});
        kestrin::fakes::finishTask(repository->invokeInvoiceProvider(QString::fromLatin1(c.operation), Json::object(), QStringLiteral("913")));
        kestrin::fakes::finishTask(repository->fetchIssuingStats());
        // If the count was 3 before a successful 2.30, the fetch after it makes it 4, a difference
        // of 1. After a failed 2.30 the fetch is answered from the cache and the difference is 0.
        EXPECT_EQ(statsReads() - before, c.drops ? 1 : 0);
    }
}

TEST_F(RedRepositoryFixture, ConfirmationsAfterSalesAndAfterSaleRequest)
{
    // The second entry is a bare number, not an object. It still takes a place in the result as an
    // empty record, so one malformed entry neither fails the list nor shifts the others. The
    // numeric state 84 is read as text.
    red.redConfirmations = invoiceJson(R"([{"redBillNo":" RB1 ","processState":84,"taskId":"T"}, 7])");
    const auto records = waitForTask(repository->fetchRedConfirmations());
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].redBillNo, "RB1");
    EXPECT_EQ(records[0].processState, "84");
    EXPECT_EQ(records[1], RedConfirmationRecord{});

    // A keyword of spaces counts as none and its parameter is left out, while " 北京 " is trimmed
    // and sent.
    waitForTask(repository->fetchAfterSalesPage(QStringLiteral("  ")));
    waitForTask(repository->fetchAfterSalesPage(QStringLiteral(" 北京 ")));
    // Requests are listed in the order they were sent, so index 0 is the blank search and index 1
    // the one with a keyword.
    const auto pages = server.requestsTo(QStringLiteral("/invoice/after-sales/page"));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].query.toString(), "pageNumber=0&pageSize=20");
    EXPECT_EQ(pages[1].query.queryItemValue(QStringLiteral("keyword")), "北京");

    // The values are positional. The kind given as 0 goes out as 82 and the blank account as null,
    // while the amount 106 is written as the number 106.0.
    AfterSaleRequest request{QStringLiteral("SN-1"), QStringLiteral("SN-2"), QStringLiteral("01"), 0, QStringLiteral("  "),
                             *Quantity::parse("106")};
    waitForTask(repository->submitAfterSale(request, {}));
    EXPECT_EQ(lastBody(QStringLiteral("/invoice/after-sales")),
              R"({"sourceInvoiceReqSerialNo":"SN-1","invoiceReqSerialNo":"SN-2","redReason":"01","invoiceKind":82,"account":null,"amount":106.0})");

    // An error envelope has to end the task as a failure with a text, not as an empty list that
    // would look like having no confirmations.
    red.script(QStringLiteral("GET /invoice/after-sales/red-confirmations"),
               {FakeResponse::envelope(nullptr, 500, QStringLiteral("服务异常"))});
    EXPECT_FALSE(invoiceFailureText(repository->fetchRedConfirmations()).isEmpty());
}

// The inner payload is sent as a string holding JSON, hence the escaped quotes in the expected
// bodies. The account id stays outside that string and appears only when it is above zero.
TEST_F(RedRepositoryFixture, QrCallsSendPayloadAsJsonTextAndAccountIdOnlyAboveZero)
{
    red.script(QStringLiteral("POST /invoice/accounts/auth-qrcode"),
               {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("已生成"), invoiceJson(R"({"authId":"A1","qrcodeImg":"iVBO"})"))});
    const auto auth = waitForTask(repository->requestAccountAuthQr(QStringLiteral(" 913 "), QStringLiteral("acc"), QStringLiteral("1"), 5));
    ASSERT_TRUE(auth.has_value());
    EXPECT_EQ(auth->authId, "A1");
    // The data holds only the id and the image, so the status text is taken from the reply's own
    // message.
    EXPECT_EQ(auth->scanStatusMsg, "已生成");
    // The third argument goes out as authType. The qrcodeType is "1" here and also in the next
    // body, where that argument is blank and authType is left out.
    EXPECT_EQ(lastBody(QStringLiteral("/invoice/accounts/auth-qrcode")),
              R"({"taxpayerNum":"913","fiscoraAccountId":5,"payloadJson":"{\"taxpayerNum\":\"913\",\"account\":\"acc\",\"qrcodeType\":\"1\",\"authType\":\"1\"}"})");

    kestrin::fakes::finishTask(repository->requestAccountAuthQr(QStringLiteral("913"), QStringLiteral("acc"), QStringLiteral(" "), 0));
    EXPECT_EQ(lastBody(QStringLiteral("/invoice/accounts/auth-qrcode")),
              R"({"taxpayerNum":"913","payloadJson":"{\"taxpayerNum\":\"913\",\"account\":\"acc\",\"qrcodeType\":\"1\"}"})");

    // No account id at all gives the same body shape as the id 0 above: the key is missing, not
    // null.
    kestrin::fakes::finishTask(repository->fetchAccountAuthQrStatus(QStringLiteral("913"), QStringLiteral("acc"), QStringLiteral("A1"), std::nullopt));
    EXPECT_EQ(lastBody(QStringLiteral("/invoice/accounts/auth-qrcode-status")),
              R"({"taxpayerNum":"913","payloadJson":"{\"taxpayerNum\":\"913\",\"account\":\"acc\",\"authId\":\"A1\"}"})");

    // The login QR check without data: the sent task with the default validity.
    const auto submitted = waitForTask(
        repository->submitAccountLoginQr(QStringLiteral("913"), QStringLiteral("acc"), QStringLiteral(" T9 "), -1));
    // The result is present although the reply brought no data, because the task id just sent,
    // trimmed from " T9 ", is enough to build it.
    ASSERT_TRUE(submitted.has_value());
    EXPECT_EQ(submitted->taskId, "T9");
    EXPECT_EQ(submitted->expireSeconds, 300);
    EXPECT_EQ(submitted->message, "操作成功");
    // The id -1 is not above zero, so it is left out just like 0.
    EXPECT_EQ(lastBody(QStringLiteral("/invoice/accounts/login-qrcode/submit")),
              R"({"taxpayerNum":"913","payloadJson":"{\"taxpayerNum\":\"913\",\"account\":\"acc\",\"taskId\":\"T9\"}"})");
    // A login QR reply without data is no code.
    EXPECT_FALSE(waitForTask(repository->requestAccountLoginQr(QStringLiteral("913"), QStringLiteral("acc"), 3)).has_value());
    // The request did go out, with id 3. The empty result above comes from the reply, not from an
    // input check.
    EXPECT_EQ(lastBody(QStringLiteral("/invoice/accounts/login-qrcode")),
              R"({"taxpayerNum":"913","fiscoraAccountId":3,"payloadJson":"{\"taxpayerNum\":\"913\",\"account\":\"acc\"}"})");
}

// Each of the first five calls has one required input blank: taxpayer number, auth id, account,
// task id, and taxpayer number again. They finish with an empty result instead of an error.
TEST_F(RedRepositoryFixture, BlankRequiredInputsSendNothingWhileSmsCallsAlwaysGo)
{
    EXPECT_FALSE(waitForTask(repository->requestAccountAuthQr(QStringLiteral(" "), QStringLiteral("acc"), {}, 1)).has_value());
    EXPECT_FALSE(waitForTask(repository->fetchAccountAuthQrStatus(QStringLiteral("913"), QStringLiteral("acc"), QStringLiteral(" "), 1)).has_value());
    EXPECT_FALSE(waitForTask(repository->requestAccountLoginQr(QStringLiteral("913"), QString(), 1)).has_value());
    EXPECT_FALSE(waitForTask(repository->submitAccountLoginQr(QStringLiteral("913"), QStringLiteral("acc"), QString(), 1)).has_value());
    EXPECT_FALSE(waitForTask(repository->fetchAccountAuthStatus(QString(), QStringLiteral("acc"), 1)).has_value());
    // Counts requests to every path, so this covers all five calls at once. It has to come before
    // the SMS calls, which do send.
    EXPECT_EQ(server.requestCount(), 0);

    // Blank taxpayer number and account go out as empty strings here instead of stopping the call.
    // The mobile number is trimmed and the account id 0 is left out.
    kestrin::fakes::finishTask(repository->requestAccountSmsCode(QString(), QString(), QStringLiteral(" 138 "), 0));
    EXPECT_EQ(lastBody(QStringLiteral("/invoice/accounts/send-sms")), R"({"taxpayerNum":"","accountNo":"","mobile":"138"})");
    red.script(QStringLiteral("POST /invoice/accounts/sms-login"),
               {FakeRedInvoiceBackend::providerReply(false, QStringLiteral("验证码错误"), Json::object(), QStringLiteral("720007"))});
    // A refusal by the provider is still a finished task. The caller gets success false with the
    // message and the provider's code, so it can show why the login failed.
    const auto login = waitForTask(repository->submitAccountSmsLogin(QStringLiteral("913"), QStringLiteral("acc"), QStringLiteral(" 1234 "), 8));
    EXPECT_FALSE(login.success);
    EXPECT_EQ(login.message, "验证码错误");
    EXPECT_EQ(login.rawProviderCode, "720007");
    EXPECT_EQ(lastBody(QStringLiteral("/invoice/accounts/sms-login")),
              R"({"taxpayerNum":"913","accountNo":"acc","smsCode":"1234","fiscoraAccountId":8})");
}

TEST_F(RedRepositoryFixture, AuthStatusFromDataOrFromTheReplyAlone)
{
    // The replies are used up one per call, so the three fetches below must stay in this order.
    red.script(QStringLiteral("POST /invoice/accounts/auth-status"),
               {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("查询成功")),
                FakeRedInvoiceBackend::providerReply(false, QStringLiteral("未登录")),
                FakeRedInvoiceBackend::providerReply(true, QStringLiteral("查询成功"),
                                                     invoiceJson(R"({"authStatus":"2","needAction":"true","subjectName":"甲"})"))});
    const auto fromSuccess = waitForTask(repository->fetchAccountAuthStatus(QStringLiteral("913"), QStringLiteral("acc"), 0));
    ASSERT_TRUE(fromSuccess.has_value());
    // With no data, a successful reply is turned into a status of its own: code SUCCESS, a fixed
    // text, no action needed. The reply's message becomes the hint.
    EXPECT_EQ(fromSuccess->authStatusCode, "SUCCESS");
    EXPECT_EQ(fromSuccess->authStatusText, "已更新");
    EXPECT_EQ(fromSuccess->actionHint, "查询成功");
    EXPECT_FALSE(fromSuccess->needAction);
    EXPECT_EQ(lastBody(QStringLiteral("/invoice/accounts/auth-status")), R"({"taxpayerNum":"913","accountNo":"acc"})");

    const auto fromFailure = waitForTask(repository->fetchAccountAuthStatus(QStringLiteral("913"), QStringLiteral("acc"), 0));
    // A failed reply without data reads as PENDING with action needed, so the account is not shown
    // as logged in.
    EXPECT_EQ(fromFailure->authStatusCode, "PENDING");
    EXPECT_TRUE(fromFailure->needAction);

    const auto fromData = waitForTask(repository->fetchAccountAuthStatus(QStringLiteral("913"), QStringLiteral("acc"), 0));
    // With data, its own code wins over the one derived from the reply. The data has no status
    // text, so the message fills it; subjectName gives the seller name, and the text "true" counts
    // as true.
    EXPECT_EQ(fromData->authStatusCode, "2");
    EXPECT_EQ(fromData->authStatusText, "查询成功");
    EXPECT_EQ(fromData->sellerName, "甲");
    EXPECT_TRUE(fromData->needAction);
}

}  // namespace red_invoice_repository_test_scope
