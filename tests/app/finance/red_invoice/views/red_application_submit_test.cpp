// Sending a confirmation application from its sheet: the payload and the turn to the ledger, busy
// buttons while it or a tax-bureau check runs, failures, a lost answer that holds the blue
// invoice's red changes, and a page that goes while it runs.
#include "red_application_sheet_fixture.h"

#include "app/finance/red_invoice/views/red_quick_submit_flow.h"
#include "support/snack_recorder.h"

#include <QApplication>

namespace red_application_sheet_test_scope {
using namespace red_application_sheet_testing;

// The payload, the busy state and the turn to the ledger are checked in one run because each
// depends on the step before it: the start makes the serial, the serial keys the running
// operation, and closing the result brings the reload and the change of mode.
TEST_F(ApplicationSheetFixture, ApplyingSendsTheFormAndTurnsToTheLedgerAfterTheResult)
{
    openLedger();
    state()->selectRedFlowMode(InvoiceAfterSaleMode::issue);
    openSheet();
    EXPECT_FALSE(inSheet<QLabel>(QStringLiteral("desktop-red-application-current-invoice"))->isVisible());
    fillIdentity(QStringLiteral("913"), QStringLiteral("2431"));
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    // The amount is typed without a sign. The payload below carries it as -106.00, so the test
    // also covers the turn to a negative amount.
    type(inLine(0, "amount"), QStringLiteral("106"));
    // The serial field is empty until the start, so the serial read after the click was made by
    // the start itself and not by opening the sheet.
    ASSERT_TRUE(field("redApplySerialNo")->text().isEmpty());

    // The reply is slowed so that the busy checks below run between the click and the answer. With
    // an immediate reply they could meet an operation that is already over.
    red.script(kApply, {slowly(FakeRedInvoiceBackend::providerReply(true, QStringLiteral("申请成功"), Json::parse(R"({"redBillNo":"RB9"})")))});
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    const QString serial = field("redApplySerialNo")->text();
    EXPECT_EQ(serial.size(), 20);
    EXPECT_TRUE(serial.startsWith(QStringLiteral("KTRX")));
    // The running key joins the operation's code and the serial, so the serial has to be fixed
    // before the operation is marked as running.
    EXPECT_TRUE(state()->operationRunning(QStringLiteral("2.38::") + serial));
    EXPECT_EQ(button("submit")->text(), "提交中...");
    EXPECT_FALSE(button("submit")->isEnabled());
    // The check button keeps its own text while an application runs, because the busy wording
    // belongs to the operation that is running.
    EXPECT_EQ(button("lookup-button")->text(), "税局校验并带入");
    submitConfirmationApplication(page.get(), state());  // a second start sends nothing

    EVENTUALLY_TRUE(resultSheet() != nullptr, 3000);
    // One body after the click and the direct call shows that the second start was refused while
    // the first was running.
    const auto bodies = red.bodiesOf(kApply);
    ASSERT_EQ(bodies.size(), 1);
    // The whole text is compared, so a changed key order fails too. One line of 106 with tax
    // included at 0.06 gives a tax of 106 / 1.06 * 0.06 = 6.00, and quantity, price, amount and
    // tax all go out negative.
    EXPECT_EQ(bodies.first().dump(),
              R"({"taxpayerNum":"913","shopNum":null,"payload":{"taxpayerNum":"913","redApplySerialNo":")" + serial.toStdString() +
                  R"(","invoiceCode":"","invoiceNo":"","blueAllEleInvNo":"2431","redReason":"01","applySource":"0","itemList":[)"
                  R"({"blueInvOrderNo":"1","goodsName":"咨询服务费","taxClassificationCode":"3040502020200000000","meteringUnit":"项",)"
                  R"("quantity":"-1.00","includeTaxFlag":"1","unitPrice":"-106.00","invoiceAmount":"-106.00","taxRateValue":"0.06","taxRateAmount":"-6.00"}]}})");
    EXPECT_EQ(state()->afterSaleMode(), InvoiceAfterSaleMode::issue);  // not before the result is closed
    closeResult();
    // The first ledger read came from opening the ledger and the second follows the closed result.
    // Waiting for the count keeps the mode check below from running before the reload has been
    // asked for.
    EVENTUALLY_EQ(red.countOf(kLedgerRead), 2, 3000);
    EVENTUALLY_TRUE(state()->runningOperations().isEmpty(), 3000);
    EXPECT_EQ(state()->afterSaleMode(), InvoiceAfterSaleMode::confirm);
    ASSERT_NE(sheet(), nullptr);  // the application sheet stays open
    EXPECT_EQ(button("submit")->text(), "申请确认单");
    EXPECT_EQ(field("redApplySerialNo")->text(), serial);
    // The serial was applied for: it is not sent a second time.
    EXPECT_FALSE(button("submit")->isEnabled());
    // The direct call goes round the disabled button, so the refusal has to come from the submit
    // flow itself. Events are then processed so that a start queued by the call would have its
    // chance before the bodies are counted.
    submitConfirmationApplication(page.get(), state());
    QApplication::processEvents();
    EXPECT_EQ(red.bodiesOf(kApply).size(), 1);
}

// An application whose answer was lost may have been filed: its serial is not sent again and the
// ledger is read again to tell.
// An application whose answer was lost is never sent again from the form; the page says the list
// was read again only once that read has shown it, and says so when it failed.
struct LostApplication : ApplicationSheetFixture, ::testing::WithParamInterface<bool>
{
};

// The parameter says whether the ledger read after the loss fails. Both runs lose the application
// in the same way, so a difference in the text comes from that read alone.
TEST_P(LostApplication, IsNotSentAgainAndTheTextFollowsTheRead)
{
    const bool readFails = GetParam();
    openSheetWithATypedLine();
    FakeResponse dropped;
    // The fake server drops the connection without a reply, which leaves the page unable to tell
    // whether the application was filed. An error reply would be a known outcome and take the
    // other path.
    dropped.closeWithoutResponse = true;
    red.script(kApply, {dropped});
    if (readFails)
        red.script(QStringLiteral("GET /invoice/after-sales/page"), {FakeResponse::envelope(nullptr, 500, QStringLiteral("售后服务异常"))});
    // Reads made while the sheet was being opened are counted first, so the check below measures
    // the single read that follows the loss.
    const int reads = red.countOf(kLedgerRead);
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    // The opening words are the same in both runs. The part about the list is waited for
    // separately, once the operation has ended and the outcome of the read is known.
    EVENTUALLY_TRUE(feedbackText().startsWith(QStringLiteral("申请确认单未收到答复")), 5000);
    EVENTUALLY_TRUE(state()->runningOperations().isEmpty(), 5000);
    EXPECT_EQ(red.countOf(kLedgerRead), reads + 1);
    if (readFails) {
        EVENTUALLY_TRUE(feedbackText().contains(QStringLiteral("未能刷新")), 5000) << feedbackText().toStdString();
        EXPECT_FALSE(feedbackText().contains(QStringLiteral("已刷新")));
    } else {
        EVENTUALLY_TRUE(feedbackText().contains(QStringLiteral("已刷新确认单列表")), 5000) << feedbackText().toStdString();
    }
    // The count is taken after the loss and compared again after the direct call, so the check is
    // that nothing more is sent, whatever went before.
    const int sent = red.countOf(kApply);
    EXPECT_FALSE(button("submit")->isEnabled());
    submitConfirmationApplication(page.get(), state());
    QApplication::processEvents();
    EXPECT_EQ(red.countOf(kApply), sent);
}

// Bool() runs the test with false and with true, so both the refreshed and the unrefreshed text
// are covered.
INSTANTIATE_TEST_SUITE_P(ApplicationSheetFixture, LostApplication, ::testing::Bool());

// A red change of a blue invoice whose answer was lost, and whose outcome no read has shown yet,
// keeps every other red change of that invoice from going, whichever it is: a quick flush, or an
// application under a new serial, as the lost application's text invites.
TEST_F(ApplicationSheetFixture, ARedChangeOfABlueInvoiceWithAnUnknownOutcomeRefusesEveryOtherOfIt)
{
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    const FakeResponse readFails = FakeResponse::envelope(nullptr, 500, QStringLiteral("售后服务异常"));
    openLedger();
    {
        SCOPED_TRACE("a lost application, then a quick flush and a new serial");
        selectBlueInvoice();
        openSheet();
        red.script(kApply, {dropped});
        red.script(kAfterSalesRead, {readFails});  // the read after the loss fails: the outcome stays unknown
        QTest::mouseClick(button("submit"), Qt::LeftButton);
        EVENTUALLY_TRUE(feedbackText().contains(QStringLiteral("未能刷新")), 5000) << feedbackText().toStdString();
        EVENTUALLY_TRUE(state()->runningOperations().isEmpty(), 5000);
        ASSERT_EQ(red.countOf(kApply), 1);

        // The quick flush works on the selected blue invoice. Without a selection it could stop
        // for that reason, and the zero count below would say nothing about the unknown outcome.
        ASSERT_TRUE(state()->selectedBlueInvoice().has_value());
        waitForTask(submitQuickRedInvoice(page.get(), state()));
        // A count of zero means the quick flush was refused before a request was made; the notice
        // then names the unknown outcome as the reason.
        EXPECT_EQ(red.countOf(kQuickFlush), 0);
        EXPECT_TRUE(feedbackText().contains(QStringLiteral("结果未知"))) << feedbackText().toStdString();

        // A new serial takes away the refusal that belongs to a serial already applied for. What
        // still stops the application is the blue invoice, which is the same as before.
        state()->setApplicationField(&RedInvoicePageState::ApplicationFields::serialNo, QStringLiteral("KTRX20240506000000099"));
        waitForTask(submitConfirmationApplication(page.get(), state()));
        EXPECT_EQ(red.countOf(kApply), 1);
        EXPECT_TRUE(feedbackText().contains(QStringLiteral("结果未知"))) << feedbackText().toStdString();
        QTest::mouseClick(button("close"), Qt::LeftButton);
        EVENTUALLY_TRUE(sheet() == nullptr, 3000);
    }
    // A read that shows the list settles it; then a quick flush of the same invoice is lost the same way.
    red.script(kAfterSalesRead, {FakeResponse::envelope(Json::object())});
    // The hold ends with a read that shows the list, even an empty one. It has to succeed here, or
    // the quick flush in the next block would be refused as well and never reach the server.
    ASSERT_TRUE(waitForTask(state()->loadRedInvoiceWorkbench()));
    {
        SCOPED_TRACE("a lost quick flush, then an application");
        selectBlueInvoice();
        red.script(kQuickFlush, {dropped});
        red.script(kAfterSalesRead, {readFails});
        waitForTask(submitQuickRedInvoice(page.get(), state()));
        // One request shows that the hold was lifted by the read above. This flush is then lost,
        // and its failed read puts the invoice in the unknown state again.
        ASSERT_EQ(red.countOf(kQuickFlush), 1) << feedbackText().toStdString();
        EXPECT_TRUE(feedbackText().contains(QStringLiteral("列表未能刷新"))) << feedbackText().toStdString();

        selectBlueInvoice();
        openSheet();
        waitForTask(submitConfirmationApplication(page.get(), state()));
        // The one application counted here is the lost one from the first block, so the start just
        // made sent nothing.
        EXPECT_EQ(red.countOf(kApply), 1);
        EXPECT_TRUE(feedbackText().contains(QStringLiteral("结果未知"))) << feedbackText().toStdString();
    }
}

TEST_F(ApplicationSheetFixture, AnApplicationCannotStartWhileATaxBureauCheckRuns)
{
    openSheetWithATypedLine();
    FakeResponse slowLookup = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("校验成功"), Json::parse(R"({
        "taxpayerNum":"913","blueAllEleInvNo":"2431","itemList":[{"goodsName":"税局明细","invoiceAmount":"-50.00"}]})"));
    // The delay keeps the check running while the application is tried by click and by direct
    // call. Without it the check could be over first and the application would rightly go.
    slowLookup.delayMs = 500;
    red.script(kLookup, {slowLookup});
    // A successful reply is scripted although no application should go, so a start that slipped
    // through would meet a normal answer and show up in the count.
    red.script(kApply, {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("申请成功"))});
    QTest::mouseClick(button("lookup-button"), Qt::LeftButton);
    EXPECT_EQ(button("lookup-button")->text(), "校验中...");
    EXPECT_FALSE(button("submit")->isEnabled());
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    submitConfirmationApplication(page.get(), state());
    // The result sheet seen here is that of the tax-bureau check. The operation ends after it is
    // closed, and then the submit button is free again.
    EVENTUALLY_TRUE(resultSheet() != nullptr, 5000);
    closeResult();
    EVENTUALLY_TRUE(state()->runningOperations().isEmpty(), 3000);
    EXPECT_EQ(red.countOf(kApply), 0);
    EXPECT_TRUE(button("submit")->isEnabled());
}

TEST_F(ApplicationSheetFixture, ATaxBureauCheckDuringAnApplicationNeitherFreesItsButtonNorChangesItsLines)
{
    openSheetWithATypedLine();
    // The typed rows are copied before anything is sent and compared both while the application
    // runs and after it has ended.
    const InvoiceItemRows typedLines = state()->confirmationItemRows();
    FakeResponse slowApply = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("申请成功"));
    slowApply.delayMs = 1200;
    red.script(kApply, {slowApply});
    // The scripted check would bring a different line, 税局明细 at -50.00, so a check that got through
    // would be visible in the rows as well as in the count.
    red.script(kLookup, {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("校验成功"), Json::parse(R"({
        "taxpayerNum":"913","blueAllEleInvNo":"2431","itemList":[{"goodsName":"税局明细","invoiceAmount":"-50.00"}]})"))});
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    // The request must have reached the server before the check is tried; otherwise the test could
    // pass without the two operations ever overlapping.
    EVENTUALLY_EQ(red.countOf(kApply), 1, 3000);

    EXPECT_FALSE(button("lookup-button")->isEnabled());
    QTest::mouseClick(button("lookup-button"), Qt::LeftButton);
    lookupBlueInvoiceForApplication(page.get(), state());
    QApplication::processEvents();
    EXPECT_EQ(button("submit")->text(), "提交中...");
    EXPECT_FALSE(button("submit")->isEnabled());
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    submitConfirmationApplication(page.get(), state());
    EXPECT_EQ(state()->confirmationItemRows(), typedLines);

    EVENTUALLY_TRUE(resultSheet() != nullptr, 5000);
    closeResult();
    EVENTUALLY_TRUE(state()->runningOperations().isEmpty(), 3000);
    EXPECT_EQ(red.countOf(kApply), 1);
    EXPECT_EQ(red.countOf(kLookup), 0);
    EXPECT_EQ(state()->confirmationItemRows(), typedLines);
}

TEST_F(ApplicationSheetFixture, AnUnsuccessfulApplicationOfTheSelectedInvoiceReloadsNothing)
{
    openLedger();
    selectBlueInvoice();
    state()->selectRedFlowMode(InvoiceAfterSaleMode::issue);
    openSheet();
    // The request itself succeeds and the provider's answer is negative. That is shown as a result
    // sheet marked 未完成, not as an error notice.
    red.script(kApply, {FakeRedInvoiceBackend::providerReply(false, QStringLiteral("蓝票已被勾选"))});
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    EVENTUALLY_TRUE(resultSheet() != nullptr, 3000);
    EXPECT_EQ(resultSheet()->findChild<QLabel *>(QStringLiteral("desktop-red-provider-result-outcome"))->text(), "未完成");
    // Nothing was typed into this form, so the kind, code, date, account and amount in the payload
    // come from the selected blue invoice.
    const Json payload = red.bodiesOf(kApply).first()["payload"];
    EXPECT_EQ(payload["invoiceKind"], 82);
    EXPECT_EQ(payload["invoiceCode"], "031");
    EXPECT_EQ(payload["blueInvoiceDate"], "20240506");
    EXPECT_EQ(payload["account"], "acc");
    EXPECT_EQ(payload["itemList"][0]["invoiceAmount"], "-106.00");
    closeResult();
    EVENTUALLY_TRUE(state()->runningOperations().isEmpty(), 3000);
    // The one read is that of opening the ledger. An unsuccessful application changes nothing
    // there, so closing its result neither reloads nor changes the mode.
    EXPECT_EQ(red.countOf(kLedgerRead), 1);
    EXPECT_EQ(state()->afterSaleMode(), InvoiceAfterSaleMode::issue);
}

TEST_F(ApplicationSheetFixture, ThrownErrorsAreErrorNoticesAndClearTheBusyKey)
{
    struct Case
    {
        const char *button;
        QString route, prefix;
    };
    // Both operations get the same failing reply, so the prefix of the notice is what tells which
    // one failed.
    for (const Case &c : {Case{"lookup-button", kLookup, QStringLiteral("税局校验失败：")}, Case{"submit", kApply, QStringLiteral("申请失败：")}}) {
        SCOPED_TRACE(c.button);
        openLedger();
        // The server is shared by both rounds, and opening the ledger reads it again, so the count
        // is taken anew in each round.
        const int reads = red.countOf(kLedgerRead);
        openSheet();
        fillIdentity(QStringLiteral("913"), QStringLiteral("2431"));
        QTest::mouseClick(button("add-line"), Qt::LeftButton);
        type(inLine(0, "amount"), QStringLiteral("-5"));
        red.script(c.route, {FakeResponse::envelope(nullptr, 500, QStringLiteral("平台繁忙"))});
        QTest::mouseClick(button(c.button), Qt::LeftButton);
        EVENTUALLY_TRUE(feedbackText().startsWith(c.prefix), 3000);
        EXPECT_TRUE(feedbackText().contains(QStringLiteral("平台繁忙"))) << feedbackText().toStdString();
        EXPECT_TRUE(state()->runningOperations().isEmpty());
        EXPECT_EQ(resultSheet(), nullptr);
        EXPECT_EQ(red.countOf(kLedgerRead), reads);
        page.reset();
    }
}

// The page left while its application runs (its stack cleared, or gone with its section): the
// answer that comes later is told over the window, a lost one as such.
TEST_F(ApplicationSheetFixture, AnApplicationAnsweredAfterThePageWasLeftIsToldOverTheWindow)
{
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "answer lost");
        QWidget window;
        const auto dropPage = showPageInWindow(window, page, repository);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kestrin::testing::kWaitCeilingMs));
        EVENTUALLY_TRUE(!state()->pageLoading(), 3000);
        openSheet();
        fillIdentity(QStringLiteral("913"), QStringLiteral("2431"));
        QTest::mouseClick(button("add-line"), Qt::LeftButton);
        type(inLine(0, "amount"), QStringLiteral("106"));
        // The held response lets the test choose the moment of the answer. A fixed delay could let
        // it arrive before the page is gone.
        auto held = std::make_shared<kestrin::fakes::HeldResponse>();
        FakeResponse reply;
        reply.held = held;
        red.script(kApply, {reply});
        const int sent = red.countOf(kApply);
        QTest::mouseClick(button("submit"), Qt::LeftButton);
        // The page may go only once the request waits at the server, or the test would cover an
        // application that was never sent.
        EVENTUALLY_TRUE(held->isAttached(), 3000);
        // The recorder is set on the window before the page goes, so a notice shown right after
        // the answer is not missed.
        kestrin::testing::SnackRecorder snacks{&window};
        page.reset();
        // With a body the held request is answered; with nullopt its connection is cut. An
        // answered application shows its result sheet over the window, while a lost one is told by
        // a snack.
        answerOrCut(*held, answered ? std::optional(FakeRedInvoiceBackend::providerReply(true, QStringLiteral("申请成功")).body) : std::nullopt);
        const QString told = answered ? QStringLiteral("申请成功") : QStringLiteral("申请确认单未收到答复，申请可能已经提交。请打开发票红冲核对确认单列表后再决定是否重新申请");
        if (answered)
            EVENTUALLY_TRUE(labelText(window, QStringLiteral("desktop-red-provider-result-message")) == told, 3000);
        else
            EVENTUALLY_TRUE(snacks.takeShown(told), 3000) << snacks.shownList().toStdString();
        EXPECT_EQ(red.countOf(kApply), sent + 1);
    }
}

TEST_F(ApplicationSheetFixture, APageClosedWhileApplyingTakesItsSheetAndChangesNothing)
{
    openLedger();
    openSheet();
    fillIdentity(QStringLiteral("913"), QStringLiteral("2431"));
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    type(inLine(0, "amount"), QStringLiteral("-5"));
    red.script(kApply, {slowly(FakeRedInvoiceBackend::providerReply(true, QStringLiteral("申请成功")))});
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    EVENTUALLY_EQ(red.countOf(kApply), 1, 3000);
    page.reset();
    kestrin::testing::waitToRuleOut(500);  // the reply arrives for a page that is gone
    // The one read is from opening the ledger, so the late success did not start a reload on
    // behalf of the closed page.
    EXPECT_EQ(red.countOf(kLedgerRead), 1);
    // A sheet could outlive the page under another window, so the remaining top-level widgets are
    // searched and not just the page.
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_EQ(widget->findChild<BottomSheet *>(), nullptr) << widget->objectName().toStdString();
}

}  // namespace red_application_sheet_test_scope
