// The login panel's flows against the fake invoice service with short timer intervals: auth QR
// polling to completion, the login QR countdown and check, SMS sending and submitting, silent
// starts, and replies that arrive after the panel closed.
#include "../../invoice/invoice_test_support.h"
#include "app/finance/red_invoice/login/views/tax_bureau_login_panel.h"
#include "fakes/fake_red_invoice_backend.h"
#include "support/eventually.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tax_bureau_login_state_test_scope {
using namespace kestrin::finance;
using namespace invoice_testing;
using kestrin::fakes::FakeRedInvoiceBackend;

// The login state object runs without a widget against scripted replies, and the tests watch its
// signals and getters. A flow starts with a status query, whose reply picks the method; a QR code
// is then fetched and checked repeatedly until a scan is reported, and a second status query
// supplies the record handed out with the finished signal. Replies are scripted before start(),
// and the spies attached before it, since a spy records only what is emitted after its creation.
const QString kStatusRoute = QStringLiteral("POST /invoice/accounts/auth-status");

FakeResponse statusReply(const char *data) { return FakeRedInvoiceBackend::providerReply(true, QStringLiteral("查询成功"), Json::parse(data)); }
// Scripted as the second status reply: the first opens a flow, and this one is what the state
// finds when it asks again after a scan or a send.
FakeResponse loggedIn() { return statusReply(R"({"authStatus":"SUCCESS","needAction":false,"sellerName":"甲公司"})"); }

// The server is declared first because the fakes and the repository are built on it, and members
// are destroyed in reverse order. A test that needs another account edits the member before
// calling makeState.
struct LoginStateFixture : ::testing::Test
{
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    FakeRedInvoiceBackend red{server};
    std::shared_ptr<HttpInvoiceRepository> repository = liveInvoiceRepository(server);
    // The account needs action but has no account id, so the chooser does not appear unless a test
    // sets one.
    SellerTaxAccount account = [] {
        SellerTaxAccount a;
        a.taxpayerNum = QStringLiteral("913");
        a.accountNo = QStringLiteral("acc");
        a.mobile = QStringLiteral("13800000000");
        a.authNeedAction = true;
        return a;
    }();

    // The opener is a status known before the first reply. tickMs drives the countdowns: 1000
    // keeps a fresh 300 seconds unchanged until it is read, while 20 brings the SMS wait from 60
    // to below 58 within moments.
    std::unique_ptr<TaxBureauLoginState> makeState(std::optional<TaxBureauLoginStatus> opener = std::nullopt, int tickMs = 10)
    {
        return std::make_unique<TaxBureauLoginState>(repository, account, std::move(opener), TaxBureauLoginTimings{40, tickMs});
    }
    static QStringList texts(const QSignalSpy &spy)
    {
        QStringList list;
        for (const auto &arguments : spy)
            list.append(arguments.at(0).toString());
        return list;
    }
};

TEST_F(LoginStateFixture, AuthQrPollsUntilScannedAndFinishesOnceThoughRepliesAreSlow)
{
    // Risk code "0" leads to the auth QR code, as in the rules; the logged-in reply is for the
    // query after the scan.
    red.script(kStatusRoute, {statusReply(R"({"authStatus":"PENDING","needAction":true,"riskAuthStatusCode":"0"})"), loggedIn()});
    red.script(QStringLiteral("POST /invoice/accounts/auth-qrcode"),
               {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"), Json::parse(R"({"authId":"A1","qrcodeImg":"aGVsbG8="})"))});
    FakeResponse scanned = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"), Json::parse(R"({"scanStatus":" 2"})"));
    scanned.delayMs = 200;  // several poll ticks pass while this answer is on its way
    red.script(QStringLiteral("POST /invoice/accounts/auth-qrcode-status"),
               {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"), Json::parse(R"({"scanStatus":"1","scanStatusMsg":"等待确认"})")),
                scanned});
    auto state = makeState();
    QSignalSpy finished(state.get(), &TaxBureauLoginState::finished);
    QSignalSpy messages(state.get(), &TaxBureauLoginState::message);
    state->start();

    EVENTUALLY_TRUE(state->authQrCode().has_value(), 3000);
    EXPECT_EQ(state->loginMethod(), kLoginMethodQrCode);
    // payloadJson is a string that itself holds JSON, so the comparison is of text and pins the
    // order of its keys too.
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/accounts/auth-qrcode")).first()["payloadJson"],
              R"({"taxpayerNum":"913","account":"acc","qrcodeType":"1","authType":"1"})");
    EVENTUALLY_EQ(finished.count(), 1, 3000);
    ASSERT_TRUE(kestrin::testing::waitFor([&] { return (finished.count()) == (1); }));
    // Time for a second finish to show itself: 400 ms is longer than the 200 ms the scanned answer
    // takes, so replies to overlapping checks would have arrived.
    kestrin::testing::waitToRuleOut(400);
    EXPECT_EQ(finished.count(), 1);
    // One query at the start and one after the scan; a third would mean the completion ran twice.
    EXPECT_EQ(red.countOf(kStatusRoute), 2);
    EXPECT_EQ(finished.first().at(0).value<TaxBureauLoginStatus>().sellerName, "甲公司");
    EXPECT_EQ(texts(messages), QStringList{"扫码认证已完成"});
    EXPECT_FALSE(state->authQrPolling());
    EXPECT_FALSE(state->authQrCode().has_value());
}

TEST_F(LoginStateFixture, LoginQrOfTheChooserCountsDownFromTheDefaultAndFinishesWhenLoggedIn)
{
    // The account id turns the pending status into the chooser, which opens on the login QR code.
    account.fiscoraAccountId = 5;
    red.script(kStatusRoute, {statusReply(R"({"authStatus":"PENDING","needAction":true})"), loggedIn()});
    red.script(QStringLiteral("POST /invoice/accounts/login-qrcode"),
               {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("请扫码"),
                                                     Json::parse(R"({"qrcode":"etax://login?id=1","taskId":"T1","expireSeconds":0})"))});
    red.script(QStringLiteral("POST /invoice/accounts/login-qrcode/submit"),
               {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("等待扫码"), Json::parse(R"({"scanStatus":"1"})")),
                FakeRedInvoiceBackend::providerReply(true, QStringLiteral("已登录"), Json::parse(R"({"loggedIn":true})"))});
    // The slow tick leaves the countdown at its first value while the assertions below read it.
    auto state = makeState(std::nullopt, 1000);
    QSignalSpy finished(state.get(), &TaxBureauLoginState::finished);
    QSignalSpy messages(state.get(), &TaxBureauLoginState::message);
    state->start();

    EVENTUALLY_TRUE(state->loginQrCode().has_value(), 3000);
    EXPECT_EQ(state->loginMethod(), kLoginMethodChooser);
    // The reply says 0 seconds, which is replaced by the default of 300; 300 / 60 gives the 5:00
    // of the text.
    EXPECT_EQ(state->loginQrSecondsLeft(), 300);
    EXPECT_EQ(loginQrRemainingText(300), "剩余 5:00");
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/accounts/login-qrcode")).first().dump(),
              R"({"taxpayerNum":"913","fiscoraAccountId":5,"payloadJson":"{\"taxpayerNum\":\"913\",\"account\":\"acc\"}"})");
    // The first check answers scanStatus 1, which keeps the polling going; the second answers
    // loggedIn, which ends it.
    EVENTUALLY_EQ(finished.count(), 1, 3000);
    EXPECT_EQ(texts(messages), QStringList{"扫码登录已完成"});
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/accounts/login-qrcode/submit")).first()["payloadJson"],
              R"({"taxpayerNum":"913","account":"acc","taskId":"T1"})");
    EXPECT_FALSE(state->loginQrPolling());
}

// A status check still on its way when a new code arrives answers for the old code: it neither
// brings the old task or auth id back nor stops the new code's polling.
TEST_F(LoginStateFixture, ACheckOfARenewedQrCodeLeavesTheNewCodeInPlace)
{
    struct Case
    {
        const char *status;
        const char *codeRoute;
        const char *firstCode;
        const char *secondCode;
        const char *checkRoute;
        const char *checkReply;
    };
    // The first row renews a login code, known by its taskId, the second an auth code, known by
    // its authId. Risk code "0" in the second status is what selects the auth code.
    const Case cases[] = {
        {R"({"authStatus":"PENDING","needAction":true})", "POST /invoice/accounts/login-qrcode",
         R"({"qrcode":"etax://1","taskId":"T1"})", R"({"qrcode":"etax://2","taskId":"T2"})",
         "POST /invoice/accounts/login-qrcode/submit", R"({"scanStatus":"1"})"},
        {R"({"authStatus":"PENDING","needAction":true,"riskAuthStatusCode":"0"})", "POST /invoice/accounts/auth-qrcode",
         R"({"authId":"A1","qrcodeImg":"aGVsbG8="})", R"({"authId":"A2","qrcodeImg":"d29ybGQ="})",
         "POST /invoice/accounts/auth-qrcode-status", R"({"scanStatus":"1","scanStatusMsg":"等待确认"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codeRoute);
        // The server is shared by both rows, so requests of the first must not enter the counts of
        // the second.
        server.clearRequests();
        const QString codeRoute = QString::fromLatin1(c.codeRoute);
        const QString checkRoute = QString::fromLatin1(c.checkRoute);
        red.script(kStatusRoute, {statusReply(c.status)});
        red.script(codeRoute, {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"), Json::parse(c.firstCode)),
                               FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"), Json::parse(c.secondCode))});
        FakeResponse slowCheck = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("等待扫码"), Json::parse(c.checkReply));
        // Holds back the answer for the first code, so that the second code can be requested and
        // shown before it arrives.
        slowCheck.delayMs = 300;
        red.script(checkRoute, {slowCheck, FakeRedInvoiceBackend::providerReply(true, QStringLiteral("等待扫码"), Json::parse(c.checkReply))});
        const bool login = codeRoute.contains(QStringLiteral("login"));
        account.fiscoraAccountId = login ? std::optional<qint64>(5) : std::nullopt;  // the chooser's QR code needs one
        auto state = makeState(std::nullopt, 1000);
        // Gives an empty string until a code is there, so it can be polled from the start.
        const auto shownId = [&] {
            if (login)
                return state->loginQrCode() ? state->loginQrCode()->taskId : QString();
            return state->authQrCode() ? state->authQrCode()->authId : QString();
        };
        // The checks sent for one code, counted by the id they carry: on a busy machine the old
        // code may be checked again before the new one arrives.
        const auto checksOf = [&](const char *id) {
            int count = 0;
            // The id sits inside the payloadJson string, which needs a parse of its own. A body
            // without the key yields "" and is not counted; a match adds 1.
            for (const Json &body : red.bodiesOf(checkRoute))
                count += Json::parse(body["payloadJson"].get<std::string>()).value(login ? "taskId" : "authId", "") == id;
            return count;
        };
        state->start();
        // The new code is requested only once a check of the old one has left, otherwise there
        // would be no late answer to withstand.
        EVENTUALLY_TRUE(checksOf(login ? "T1" : "A1") >= 1, 3000);
        if (login)
            state->requestLoginQrCode();
        else
            state->requestAuthQrCode();
        EVENTUALLY_EQ(shownId(), login ? "T2" : "A2", 3000);
        EVENTUALLY_TRUE(checksOf(login ? "T2" : "A2") >= 1, 3000);  // the new code is polled, with its own id
        // Read again after the new code's first check, because an answer for the old code could
        // have put its id back meanwhile.
        EXPECT_EQ(shownId(), login ? "T2" : "A2");
        EXPECT_TRUE(login ? state->loginQrPolling() : state->authQrPolling());
    }
}

TEST_F(LoginStateFixture, SmsSendOutcomes)
{
    struct Case { bool success; const char *code; bool finishes; bool countdown; };
    // Code 6666 finishes the flow although the send is reported as failed. A success starts the
    // resend countdown and leaves the panel open. Another failure code does neither and only shows
    // the message.
    for (const Case &c : {Case{false, "6666", true, false}, Case{true, "", false, true}, Case{false, "720007", false, false}}) {
        SCOPED_TRACE(c.code);
        server.clearRequests();
        // Login code "0" with proposed "2" and no switchable flag calls for SMS, as in the first
        // row of the rules.
        red.script(kStatusRoute, {statusReply(R"({"needAction":true,"loginAuthStatusCode":"0","operationProposedCode":"2"})"), loggedIn()});
        red.script(QStringLiteral("POST /invoice/accounts/send-sms"),
                   {FakeRedInvoiceBackend::providerReply(c.success, QStringLiteral("平台回复"), Json::object(), QString::fromLatin1(c.code))});
        auto state = makeState(std::nullopt, 20);
        QSignalSpy finished(state.get(), &TaxBureauLoginState::finished);
        QSignalSpy messages(state.get(), &TaxBureauLoginState::message);
        state->start();
        EVENTUALLY_EQ(state->loginMethod(), std::optional(kLoginMethodSms), 3000);
        state->sendSmsLoginCode();
        EVENTUALLY_TRUE(!texts(messages).isEmpty(), 3000);
        // The provider's own text comes first in all three cases, whether the send succeeded or
        // not.
        EXPECT_EQ(texts(messages).first(), "平台回复");
        if (c.finishes)
            EVENTUALLY_EQ(finished.count(), 1, 3000);
        if (c.countdown) {
            EXPECT_EQ(state->smsResendSecondsLeft(), 60);
            state->sendSmsLoginCode();  // during the countdown: nothing
            // Waiting for some ticks also gives a request from the second call time to reach the
            // server before the count is taken.
            EVENTUALLY_TRUE(state->smsResendSecondsLeft() < 58, 3000);
            EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/accounts/send-sms")), 1);
        } else {
            EXPECT_EQ(state->smsResendSecondsLeft(), 0);
        }
        EXPECT_EQ(finished.count(), c.finishes ? 1 : 0);
    }
}

TEST_F(LoginStateFixture, SmsBlankInputsAndFailedRequestsTellTheUser)
{
    red.script(kStatusRoute, {statusReply(R"({"needAction":true,"loginAuthStatusCode":"0","operationProposedCode":"3"})")});
    // The envelope itself carries the error here, so the request fails as a whole, unlike a
    // provider reply whose success flag is false.
    red.script(QStringLiteral("POST /invoice/accounts/sms-login"), {FakeResponse::envelope(nullptr, 500, QStringLiteral("短信服务不可用"))});
    auto state = makeState();
    QSignalSpy messages(state.get(), &TaxBureauLoginState::message);
    state->start();
    EVENTUALLY_EQ(state->loginMethod(), std::optional(kLoginMethodSms), 3000);
    // Blanks replace the account's mobile number, which otherwise serves when nothing is typed, as
    // in SmsSendOutcomes.
    state->setPhoneText(QStringLiteral("   "));
    state->sendSmsLoginCode();
    state->submitSmsLoginCode();
    // Both calls are refused before a request is made, so their messages are there without
    // waiting, in call order.
    EXPECT_EQ(texts(messages), (QStringList{"请输入手机号", "请输入验证码"}));
    EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/accounts/send-sms")), 0);

    state->setSmsCodeText(QStringLiteral(" 123456 "));
    state->submitSmsLoginCode();
    EVENTUALLY_EQ(messages.count(), 3, 3000);
    EXPECT_TRUE(texts(messages).last().contains(QStringLiteral("短信服务不可用")));
    // The flag must fall after a failure too, or the user could not submit again.
    EXPECT_FALSE(state->smsSubmitting());
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/accounts/sms-login")).first()["smsCode"], "123456");
}

TEST_F(LoginStateFixture, OpenerStatusShowsAtOnceAndASilentFailedStartSaysNothing)
{
    red.script(kStatusRoute, {FakeResponse::envelope(nullptr, 500, QStringLiteral("服务异常"))});
    TaxBureauLoginStatus opener;
    opener.authStatusCode = QStringLiteral("SUCCESS");
    auto state = makeState(opener);
    QSignalSpy messages(state.get(), &TaxBureauLoginState::message);
    state->start();
    // Read before a reply can have been handled, so the state comes from the opener, whose
    // needAction is false by default.
    EXPECT_EQ(state->displayState(), InvoiceLoginDisplayState::loggedIn);
    EVENTUALLY_TRUE(state->facts().statusErrorText.has_value(), 3000);
    // The error outranks the opener's status for display, yet the status itself is kept.
    EXPECT_EQ(state->displayState(), InvoiceLoginDisplayState::fetchFailed);
    EXPECT_EQ(state->status()->authStatusCode, "SUCCESS");
    EXPECT_EQ(messages.count(), 0);

    // Passing false makes the refresh speak: the same failure that start() kept quiet now gives
    // one message.
    state->refreshStatus(false);
    EVENTUALLY_EQ(messages.count(), 1, 3000);
}

TEST_F(LoginStateFixture, RepliesAfterCloseChangeNothing)
{
    FakeResponse slow = statusReply(R"({"authStatus":"PENDING","needAction":true,"riskAuthStatusCode":"0"})");
    // Late enough to arrive after the close, and well within the 400 ms waited below.
    slow.delayMs = 150;
    red.script(kStatusRoute, {slow});
    auto state = makeState();
    QSignalSpy changed(state.get(), &TaxBureauLoginState::changed);
    state->start();
    // Taken after start(), which may itself emit changed; only emissions after the close matter.
    const int changesBeforeClose = changed.count();
    // The state is closed but not destroyed, so its getters and the spy can still be read.
    state->disposeTaxBureauLoginPanel();
    kestrin::testing::waitToRuleOut(400);
    EXPECT_EQ(changed.count(), changesBeforeClose);
    EXPECT_FALSE(state->status().has_value());
    // Handled normally, this status would have requested an auth QR code, so a count of 0 shows
    // the reply was dropped.
    EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/accounts/auth-qrcode")), 0);
    EXPECT_FALSE(state->authQrPolling());
}

}  // namespace tax_bureau_login_state_test_scope
