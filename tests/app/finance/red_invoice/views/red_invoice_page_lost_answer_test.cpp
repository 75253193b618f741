// Red-invoice operations whose answer was lost or came after the page was left: an issue, a
// withdrawal and a flush held until a read shows their outcome, and late answers told over the
// window.
#include "red_invoice_page_fixture.h"

#include "support/snack_recorder.h"

namespace red_invoice_page_test_scope {
using namespace red_invoice_page_testing;

// An issue whose answer was lost holds its confirmation until a load shows the ledger: a reload
// that fails keeps it held and says so; the retry that shows the ledger frees it.
TEST_F(RedPageFixture, AnUnansweredIssueStaysHeldUntilALoadShowsTheLedger)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-issuable-issue", issueList()));
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    QPointer<kestrin::ui::BottomSheet> issueSheet = sheet();
    auto *content = find<QWidget>(QStringLiteral("desktop-red-issue-sheet"), issueSheet);
    ASSERT_NE(content, nullptr);
    FakeResponse cut = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("开具成功"));
    cut.cutAfterBodyBytes = 2;
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.30"), {cut});
    const FakeResponse failing = FakeResponse::envelope(nullptr, 500, QStringLiteral("售后服务异常"));
    red.script(QStringLiteral("GET /invoice/after-sales/page"), {failing, failing});
    QTest::mouseClick(find(QStringLiteral("desktop-red-issue-submit"), content), Qt::LeftButton);
    EVENTUALLY_TRUE(issueSheet.isNull(), 3000);
    EVENTUALLY_TRUE(page->state()->loadErrorText().has_value(), 3000);
    EVENTUALLY_TRUE(feedbackText().contains(QStringLiteral("列表未能刷新")), 3000);
    EXPECT_FALSE(feedbackText().contains(QStringLiteral("已刷新列表")));
    EXPECT_TRUE(page->state()->operationRunningWithPrefix(QStringLiteral("2.30::")));

    red.script(QStringLiteral("GET /invoice/after-sales/page"), {FakeResponse::envelope(Json::array())});
    QTest::mouseClick(find(QStringLiteral("desktop-invoice-error-retry")), Qt::LeftButton);
    EVENTUALLY_TRUE(!page->state()->operationRunningWithPrefix(QStringLiteral("2.30::")), 3000);
    EXPECT_FALSE(page->state()->loadErrorText().has_value());
}

// The page left while its issue runs (its stack cleared, or gone with its section): its sheet goes
// with it, and the answer that comes later is told over the window, a lost one as such.
TEST_F(RedPageFixture, AnIssueAnsweredAfterThePageWasLeftIsToldOverTheWindow)
{
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "answer lost");
        QWidget window;
        const auto dropPage = showPageInWindow(window, page, repository);
        EVENTUALLY_TRUE(!page->state()->pageLoading(), 3000);
        QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-issuable-issue", issueList()));
        EVENTUALLY_TRUE(sheet() != nullptr, 3000);
        QPointer<kestrin::ui::BottomSheet> issueSheet = sheet();
        auto *content = find<QWidget>(QStringLiteral("desktop-red-issue-sheet"), sheet());
        ASSERT_NE(content, nullptr);
        auto held = std::make_shared<kestrin::fakes::HeldResponse>();
        FakeResponse reply;
        reply.held = held;
        red.script(QStringLiteral("POST /invoice/provider/invoke/2.30"), {reply});
        const int sent = red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.30"));
        QTest::mouseClick(find(QStringLiteral("desktop-red-issue-submit"), content), Qt::LeftButton);
        EVENTUALLY_TRUE(held->isAttached(), 3000);
        kestrin::testing::SnackRecorder snacks{&window};
        page.reset();
        EVENTUALLY_TRUE(issueSheet.isNull(), 3000);  // no sheet outlives its page
        answerOrCut(*held, answered ? std::optional(FakeRedInvoiceBackend::providerReply(true, QStringLiteral("开具成功")).body) : std::nullopt);
        const QString told = answered ? QStringLiteral("开具成功") : QStringLiteral("开具请求未收到答复，红字发票可能已经开具。请打开发票红冲核对确认单状态后再操作");
        if (answered)
            EVENTUALLY_TRUE(labelText(window, QStringLiteral("desktop-red-provider-result-message")) == told, 3000);
        else
            EVENTUALLY_TRUE(snacks.takeShown(told), 3000) << snacks.shownList().toStdString();
        EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.30")), sent + 1);
    }
}

// A withdrawal whose answer was lost may have been made: it is told as unknown, never as a failure,
// the list is read again, and until a read begun after the loss has shown the ledger neither the
// same nor another action of that form is sent.
TEST_F(RedPageFixture, AWithdrawalWhoseAnswerWasLostHoldsItsFormUntilAReadShowsIt)
{
    const QString withdraw = QStringLiteral("POST /invoice/provider/invoke/2.32");
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    FakeResponse cut = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("撤销成功"));
    cut.cutAfterBodyBytes = 2;
    red.script(withdraw, {cut});
    const FakeResponse failing = FakeResponse::envelope(nullptr, 500, QStringLiteral("售后服务异常"));
    red.script(QStringLiteral("GET /invoice/after-sales/page"), {failing});
    const int loads = red.countOf(kConfirmations);
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-withdraw"));
    EVENTUALLY_TRUE(red.countOf(kConfirmations) > loads, 3000);  // read again at once
    EVENTUALLY_TRUE(!page->state()->pageLoading(), 3000);
    EVENTUALLY_TRUE(feedbackText().contains(QStringLiteral("结果未知")), 3000) << feedbackText().toStdString();
    EXPECT_FALSE(feedbackText().contains(QStringLiteral("操作失败")));
    EXPECT_FALSE(feedbackText().contains(QStringLiteral("已刷新"))) << "the read failed";
    EXPECT_EQ(repository->changes()->heldText(QStringLiteral("red-confirmation:RB1")), QStringLiteral("结果未知，正在核对"));
    EXPECT_EQ(red.countOf(withdraw), 1);

    red.script(QStringLiteral("GET /invoice/after-sales/page"), {FakeResponse::envelope(Json::array())});
    QTest::mouseClick(find(QStringLiteral("desktop-invoice-error-retry")), Qt::LeftButton);
    EVENTUALLY_TRUE(!page->state()->pageLoading() && !page->state()->loadErrorText(), 3000);
    EXPECT_FALSE(repository->changes()->isHeld(QStringLiteral("red-confirmation:RB1")));
    if (find(QStringLiteral("invoice-after-sale-mode-confirm-action")))
        ASSERT_NO_FATAL_FAILURE(enterLedger());
    EVENTUALLY_TRUE(list() && buttonEnabled(0, "desktop-red-confirmation-withdraw"), 3000);
    EXPECT_EQ(buttonLabel(0, "desktop-red-confirmation-withdraw"), "撤销确认单");
}

// A red flush whose answer was lost is held under its blue invoice. The list of blue invoices not
// yet flushed shows its outcome where it lists that invoice, or where its page held the whole
// list; the first page of a longer list that leaves it out proves nothing.
TEST_F(RedPageFixture, ALostFlushIsFreedOnlyByAReadThatListsItsBlueInvoiceOrTheWholeList)
{
    struct Case
    {
        const char *name;
        const char *results;  // GET /invoice/results/page
        bool heldAfter;
    };
    const Case cases[] = {
        {"listed", R"({"code":0,"total":1,"data":[{"invoiceReqSerialNo":"R9","resultStatus":"2","redFlushStatus":"0"}]})", false},
        {"gone from the whole list", R"({"code":0,"total":1,"data":[{"invoiceReqSerialNo":"R1","resultStatus":"2","redFlushStatus":"0"}]})",
         false},
        {"not on the first page of a longer list",
         R"({"code":0,"total":30,"data":[{"invoiceReqSerialNo":"R1","resultStatus":"2","redFlushStatus":"0"}]})", true},
    };
    ASSERT_NO_FATAL_FAILURE(openPage());
    const QString key = QStringLiteral("red-flush:R9");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto ticket = repository->changes()->enter({{key, QStringLiteral("blue-invoice:R9")}, QStringLiteral("红冲发票"), {}},
                                                         std::nullopt);
        ASSERT_TRUE(ticket);
        repository->changes()->answerLost(*ticket);
        invoice.answer("GET", QStringLiteral("/invoice/results/page"), FakeResponse::json(Json::parse(c.results)));
        ASSERT_TRUE(waitForTask(page->state()->loadRedInvoiceWorkbench()));
        EXPECT_EQ(repository->changes()->isHeld(key), c.heldAfter);
        if (repository->changes()->isHeld(key))
            repository->changes()->settle(key, repository->changes()->readBegins());
    }
}

// A withdrawal answered after its page was left is told over the window, a lost one as unknown.
TEST_F(RedPageFixture, AWithdrawalAnsweredAfterThePageWasLeftIsTold)
{
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "answer lost");
        QStringList told;
        QObject::connect(repository->changes().get(), &kestrin::backend::ChangeLedger::lateOutcome, &server,
                         [&told](const QString &text) { told.append(text); });
        ASSERT_NO_FATAL_FAILURE(openPage());
        ASSERT_NO_FATAL_FAILURE(enterLedger());
        auto held = std::make_shared<kestrin::fakes::HeldResponse>();
        FakeResponse reply;
        reply.held = held;
        red.script(QStringLiteral("POST /invoice/provider/invoke/2.32"), {reply});
        ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-withdraw"));
        EVENTUALLY_TRUE(held->isAttached(), 3000);
        page.reset();
        // A page opened meanwhile shows the form held and sends nothing for it.
        ASSERT_NO_FATAL_FAILURE(openPage());
        ASSERT_NO_FATAL_FAILURE(enterLedger());
        EXPECT_EQ(buttonLabel(0, "desktop-red-confirmation-withdraw"), "处理中");
        EXPECT_FALSE(buttonEnabled(0, "desktop-red-confirmation-withdraw"));
        ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-withdraw"));
        kestrin::testing::waitToRuleOut(100);
        EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.32")), answered ? 1 : 2);
        page.reset();
        answerOrCut(*held, answered ? std::optional(FakeRedInvoiceBackend::providerReply(true, QStringLiteral("撤销成功")).body) : std::nullopt);
        const QString text = answered ? QStringLiteral("撤销确认单已完成") : QStringLiteral("撤销确认单未收到答复，结果未知，请刷新核对后再操作");
        EVENTUALLY_TRUE(told.contains(text), 3000) << told.join(u'|').toStdString();
        QObject::disconnect(repository->changes().get(), &kestrin::backend::ChangeLedger::lateOutcome, &server, nullptr);
        // A page opened again reads the ledger after the loss: the form is free.
        ASSERT_NO_FATAL_FAILURE(openPage());
        EXPECT_FALSE(repository->changes()->isHeld(QStringLiteral("red-confirmation:RB1")));
        page.reset();
    }
}

}  // namespace red_invoice_page_test_scope
