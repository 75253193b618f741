// Answers of the delivery page that never came: a file sync copies what the tax bureau holds, so
// it is a read that simply failed and may be asked again; a mail may have gone, so it is held until
// a status read begun after the loss shows it, and nothing sends it again meanwhile.
#include "app/backend/change_ledger.h"
#include "app/finance/invoice/delivery/invoice_delivery_state.h"
#include "app/finance/invoice/invoice_test_support.h"
#include "support/lost_answers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace invoice_delivery_lost_answer_test {

using namespace invoice_testing;
using kestrin::finance::InvoiceDeliveryState;
using kestrin::finance::IssuedInvoiceResult;

const QString kSerial = QStringLiteral("SN-4");
const QString kMailPath = QStringLiteral("/invoice/results/SN-4/mail-delivery");
const QString kUnknown = QStringLiteral("结果未知，正在核对");

QList<kestrin::testing::LostAnswer> lostMails()
{
    return kestrin::testing::lostAnswers(FakeResponse::envelope(invoiceJson(R"({"id":5,"status":1,"mailEnabled":true})")));
}

class DeliveryLostAnswer : public ::testing::Test
{
protected:
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    std::shared_ptr<kestrin::finance::HttpInvoiceRepository> repository = liveInvoiceRepository(server);

    std::unique_ptr<InvoiceDeliveryState> open()
    {
        IssuedInvoiceResult result;
        result.invoiceReqSerialNo = kSerial;
        result.resultStatus = QStringLiteral("2");
        auto state = std::make_unique<InvoiceDeliveryState>(repository, result);
        state->setMailPollIntervalMs(60000);
        return state;
    }
    int count(const QByteArray &method, const QString &tail) const
    {
        return int(requestsWhere(server, [&](const FakeRequest &r) { return r.method == method && r.path.endsWith(tail); }).size());
    }
    QString mailHeld() const { return repository->changes()->heldText(kestrin::backend::changeKey(u"invoice-mail", kSerial)); }
    static QStringList textsOf(const QSignalSpy &spy)
    {
        QStringList texts;
        for (const QList<QVariant> &signal : spy)
            texts.append(signal[0].toString());
        return texts;
    }
};

TEST_F(DeliveryLostAnswer, AFileSyncWithoutAnAnswerHoldsNothingAndTheNextRefreshAsksAgain)
{
    for (const kestrin::testing::LostAnswer &lost : kestrin::testing::lostAnswers()) {
        SCOPED_TRACE(lost.name);
        server.clearRequests();
        invoice.answer("POST", QStringLiteral("/invoice/results/SN-4/sync-files"), lost.response);
        auto state = open();
        QSignalSpy messages(state.get(), &InvoiceDeliveryState::message);
        waitForTask(state->refreshInvoiceResult(true, true));
        EXPECT_EQ(count("POST", "/sync-files"), 1);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages[0][0].toString().startsWith(QStringLiteral("发票结果刷新失败："))) << messages[0][0].toString().toStdString();
        EXPECT_TRUE(repository->changes()->isEmpty());

        invoice.clearAnswer("POST", QStringLiteral("/invoice/results/SN-4/sync-files"));
        waitForTask(state->refreshInvoiceResult(true, true));
        EXPECT_EQ(count("POST", "/sync-files"), 2);
        EXPECT_EQ(messages.count(), 1);
    }
}

TEST_F(DeliveryLostAnswer, ALostMailIsHeldUntilAStatusReadBegunAfterItShowsTheOutcome)
{
    invoice.mailDeliveries[kSerial] = invoiceJson(R"({"mailEnabled":true,"id":5,"status":1,"recipientEmail":"li@corp.cn"})");
    for (const kestrin::testing::LostAnswer &lost : lostMails()) {
        SCOPED_TRACE(lost.name);
        server.clearRequests();
        invoice.answer("POST", kMailPath, lost.response);
        // The status read after the loss fails too: the mail stays held.
        invoice.answer("GET", kMailPath, FakeResponse::envelope(nullptr, 500, QStringLiteral("状态查询失败")));
        auto state = open();
        QSignalSpy messages(state.get(), &InvoiceDeliveryState::message);
        EXPECT_TRUE(waitForTask(state->submitInvoiceMail(QStringLiteral("li@corp.cn")))) << "the dialog closes";
        EVENTUALLY_TRUE(messages.count() >= 2, 5000);
        EXPECT_EQ(textsOf(messages), (QStringList{"邮件发送未收到答复，结果未知，正在核对发送状态，核对前不能再次发送",
                                                  "上次发送的结果未知，发送状态还未核对，请点击“刷新”核对后再发送"}));
        EXPECT_EQ(mailHeld(), kUnknown);

        // A second send goes nowhere and says why, without calling it a failure.
        EXPECT_FALSE(waitForTask(state->submitInvoiceMail(QStringLiteral("li@corp.cn"))));
        EXPECT_EQ(count("POST", "/mail-delivery"), 1);
        EXPECT_EQ(messages.last()[0].toString(), "上次发送的结果未知，发送状态还未核对，请点击“刷新”核对后再发送");

        // Leaving the page keeps the hold; 刷新 of the page opened again reads the status and settles it.
        state = open();
        EXPECT_EQ(mailHeld(), kUnknown);
        invoice.clearAnswer("GET", kMailPath);
        waitForTask(state->reloadInvoiceView());
        EVENTUALLY_TRUE(mailHeld().isEmpty(), 5000);
        EXPECT_TRUE(state->mailDelivery());
        invoice.clearAnswer("POST", kMailPath);
        EXPECT_TRUE(waitForTask(state->submitInvoiceMail(QStringLiteral("li@corp.cn"))));
        EXPECT_EQ(count("POST", "/mail-delivery"), 2);
    }
}

TEST_F(DeliveryLostAnswer, AMailStillSendingWhenThePageGoesIsHeldAndItsOutcomeToldOverTheWindow)
{
    // The mail's answer waits for the test, so the page opened again finds it still sending.
    const auto answer = std::make_shared<kestrin::fakes::HeldResponse>();
    FakeResponse slow;
    slow.held = answer;
    invoice.answer("POST", kMailPath, slow);
    auto state = open();
    QSignalSpy told(repository->changes().get(), &kestrin::backend::ChangeLedger::lateOutcome);
    auto sending = state->submitInvoiceMail(QStringLiteral("li@corp.cn"));
    EVENTUALLY_EQ(count("POST", "/mail-delivery"), 1, 3000);
    state = open();  // the page left and opened again
    EXPECT_EQ(mailHeld(), "处理中");
    QSignalSpy messages(state.get(), &InvoiceDeliveryState::message);
    EXPECT_FALSE(waitForTask(state->submitInvoiceMail(QStringLiteral("li@corp.cn"))));
    EXPECT_EQ(messages.last()[0].toString(), "邮件正在发送，请等待结果后再操作");
    answer->writeWhole(200, FakeResponse::envelope(invoiceJson(R"({"mailEnabled":true,"id":5,"status":1})")).body,
                       "application/json");
    EXPECT_FALSE(waitForTask(std::move(sending)));
    EVENTUALLY_EQ(told.count(), 1, 3000);
    EXPECT_EQ(told.first().first().toString(), "发送发票邮件已完成");
    EXPECT_EQ(count("POST", "/mail-delivery"), 1);
    EXPECT_TRUE(mailHeld().isEmpty());
}

}  // namespace invoice_delivery_lost_answer_test
