// The red-invoice page offscreen against the fake invoice service: the five-read load and its
// failure, the mode cards, the actions the ledger offers and their busy marks, result sheets and
// reloads, the issue list and its sheet, and the page message.
#include "red_invoice_page_fixture.h"

#include "app/finance/red_invoice/views/red_invoice_feedback.h"
#include "support/screenshots.h"

#include <QLineEdit>

namespace red_invoice_page_test_scope {
using namespace red_invoice_page_testing;

// Checks each width on both sides of a breakpoint: 599 still gives one column and 600 gives two,
// 899 still gives two and 900 gives three.
TEST(RedFlowModes, GridColumnsByWidth)
{
    // The first entry names std::pair, and the plain braces after it take their type from it.
    for (const auto &[width, columns] : {std::pair{599, 1}, {600, 2}, {899, 2}, {900, 3}})
        EXPECT_EQ(redFlowModeColumns(width), columns);
}

// One of the five reads answers with an error envelope and the other four succeed. The page must
// then show the load as failed with the server's own text, and a retry must bring the whole page
// up.
TEST_F(RedPageFixture, LoadsFiveReadsTogetherAndAnyFailureFailsTheLoad)
{
    // Scripted before the page opens, because the reads of the load go out as part of opening it.
    red.script(QStringLiteral("GET /invoice/after-sales/page"), {FakeResponse::envelope(nullptr, 500, QStringLiteral("售后服务异常"))});
    // A fatal assertion inside a helper returns from that helper alone. The wrapper makes the test
    // stop as well, so nothing below runs on a page that did not open.
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_TRUE(page->state()->loadErrorText().has_value());
    EXPECT_TRUE(page->state()->loadErrorText()->contains(QStringLiteral("售后服务异常")));
    // The four other reads must have been sent although the first one fails, which shows that they
    // do not wait for one another's success.
    for (const char *path : {"/invoice/results/page", "/invoice/after-sales/red-confirmations", "/invoice/requests/serial-no", "/invoice/config/subject"})
        EXPECT_FALSE(server.requestsTo(QString::fromLatin1(path)).isEmpty()) << path;
    // The load asks for results with redFlushStatus 0, the same filter that the quick search
    // sends.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/invoice/results/page")).first().query.queryItemValue(QStringLiteral("redFlushStatus")), "0");

    // The same route now answers with an empty list. An empty list is a successful read, so the
    // retry can complete.
    red.script(QStringLiteral("GET /invoice/after-sales/page"), {FakeResponse::envelope(Json::array())});
    QTest::mouseClick(find(QStringLiteral("desktop-invoice-error-retry")), Qt::LeftButton);
    // The grid of mode cards stands for a finished load. The retry sends its reads asynchronously,
    // hence the wait.
    EVENTUALLY_TRUE(find<QWidget>(QStringLiteral("desktop-invoice-after-sale-mode-grid")), 3000);
    // The fake's default data holds RB1 and RB2, which the ledger tests below address as row 0 and
    // row 1.
    EXPECT_EQ(page->state()->confirmations().size(), 2);
    EXPECT_EQ(page->state()->currentSubject()->taxpayerNum, "91310000MA1K0002");  // the default subject
    EXPECT_FALSE(page->state()->redRequestSerialNo().isEmpty());
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_invoice_mode_cards"));
}

// The model gives the buttons of a row as a list of keys, and the list paints them. The test reads
// both sides, then tries a download when no confirmation has a number to download by.
TEST_F(RedPageFixture, LedgerOffersActionsByStateAndReportsMissingDownloadNumbers)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    // 84: view and withdraw; 82: view, review and withdraw.
    EXPECT_EQ(list()->paintedRowIndex(0).data(RedConfirmationListModel::ButtonKeysRole).toStringList(),
              QStringList({"desktop-red-confirmation-view", "desktop-red-confirmation-withdraw"}));
    // Comparing whole string lists checks the order of the buttons too, not just which ones are
    // there.
    EXPECT_EQ(list()->paintedRowIndex(1).data(RedConfirmationListModel::ButtonKeysRole).toStringList(),
              QStringList({"desktop-red-confirmation-view", "desktop-red-confirmation-review", "desktop-red-confirmation-withdraw"}));
    // A button that a row does not offer has a null rectangle, so its absence is checked in the
    // painted layout as well as in the model.
    EXPECT_TRUE(list()->buttonRect(0, QStringLiteral("desktop-red-confirmation-review")).isNull());
    EXPECT_EQ(list()->paintedRowIndex(0).data(RedConfirmationListModel::StatusLabelRole).toString(), "购销双方已确认");
    // Enabled because RB1 can be issued. With a lone confirmation in state 82 the same button is
    // disabled, as a later test shows.
    EXPECT_TRUE(find(QStringLiteral("desktop-red-go-issue-list"))->isEnabled());
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_invoice_ledger"));
    // A short list is as tall as its rows, without a scroll bar, and the page around it keeps its
    // natural heights.
    EXPECT_EQ(list()->height(), list()->contentHeight(list()->width()));
    EXPECT_FALSE(list()->verticalScrollBar()->isVisible());
    // A height equal to the size hint means that the layout has not stretched the title to fill
    // spare room on the page.
    EXPECT_EQ(find<QWidget>(QStringLiteral("desktop-red-flow-title"))->height(),
              find<QWidget>(QStringLiteral("desktop-red-flow-title"))->sizeHint().height());

    QTest::mouseClick(find(QStringLiteral("desktop-red-download-confirmations")), Qt::LeftButton);
    // Read straight after the click without waiting: the missing numbers are noticed before any
    // request is made.
    EXPECT_EQ(feedbackText(), "当前还没有可用于下载或查询的确认单业务流水号");
    // A message of blanks is ignored, so the earlier message stays on the page.
    page->state()->showInvoiceFeedback(QStringLiteral("  "));
    EXPECT_EQ(feedbackText(), "当前还没有可用于下载或查询的确认单业务流水号");
    page->state()->showInvoiceFeedback(QStringLiteral("第二条"));
    // A new message takes the place of the old one. No events run between the call and the count,
    // so an old widget left for later deletion would be counted here.
    EXPECT_EQ(page->window()->findChildren<QWidget *>(QStringLiteral("desktop-invoice-after-sale-feedback")).size(), 1);
    EXPECT_EQ(feedbackText(), "第二条");
    EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.33")), 0);
}

// Follows one withdrawal through its stages: the press marks the button busy, the reply opens a
// result sheet, and closing that sheet starts the reload. The operation counts as running until
// the sheet has closed.
TEST_F(RedPageFixture, WithdrawShowsTheResultThenReloadsWhileOnlyItsOwnControlIsBusy)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    FakeResponse slow = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("撤销成功"), Json::parse(R"({"redBillNo":"RB1"})"));
    // The delay leaves time to look at the busy state before the reply ends it.
    slow.delayMs = 300;
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.32"), {slow});
    // Both pictures are taken before the press, as the idle look that the painted buttons are
    // compared with below.
    const QImage idleBusyRow = paintedButton(0, "desktop-red-confirmation-withdraw");
    const QImage idleOtherRow = paintedButton(1, "desktop-red-confirmation-withdraw");
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-withdraw"));
    EXPECT_EQ(buttonLabel(0, "desktop-red-confirmation-withdraw"), "处理中...");
    EXPECT_FALSE(buttonEnabled(0, "desktop-red-confirmation-withdraw"));
    EXPECT_EQ(buttonLabel(1, "desktop-red-confirmation-withdraw"), "撤销确认单");
    EXPECT_TRUE(buttonEnabled(1, "desktop-red-confirmation-withdraw"));
    // The busy mark belongs to one action on one confirmation, so another action of the same row
    // stays available.
    EXPECT_TRUE(buttonEnabled(0, "desktop-red-confirmation-view"));
    // The busy look is painted on that button of that row only.
    EXPECT_NE(paintedButton(0, "desktop-red-confirmation-withdraw"), idleBusyRow);
    EXPECT_EQ(paintedButton(1, "desktop-red-confirmation-withdraw"), idleOtherRow);
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_invoice_ledger_busy_row"));
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-withdraw"));  // a busy button sends nothing
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    // The reply's compact data is laid out again with two spaces of indentation for the sheet.
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-red-provider-result-data"), sheet())->text(), "{\n  \"redBillNo\": \"RB1\"\n}");
    // The taxpayer number 913 comes from the confirmation and not from the current subject, which
    // is 91310000MA1K0002. Comparing the dumped text also fixes the field order and the explicit
    // null for shopNum.
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/provider/invoke/2.32")).first().dump(),
              R"({"taxpayerNum":"913","shopNum":null,"payload":{"taxpayerNum":"913","redBillNo":"RB1"}})");
    // Still the one read from the load: while the result sheet is open, the reload has not
    // started.
    EXPECT_EQ(red.countOf(kConfirmations), 1);
    EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.32")), 1);
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    EVENTUALLY_EQ(red.countOf(kConfirmations), 2, 3000);
    // The list is looked up afresh in every poll and tested for null first, so a poll made while
    // the page has no list does not dereference it.
    EVENTUALLY_TRUE(list() && buttonEnabled(0, "desktop-red-confirmation-withdraw"), 3000);
    EXPECT_EQ(buttonLabel(0, "desktop-red-confirmation-withdraw"), "撤销确认单");
}

// Two view operations overlap and the one started first ends first. Its end must clear the mark of
// row 0 and leave the mark of row 1 alone.
TEST_F(RedPageFixture, AnEarlierOperationEndingLeavesALaterOnesControlBusy)
{
    repository = liveInvoiceRepository(server, "100", "t", 30000);  // the slow answer below is no time-out
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    FakeResponse quick = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"));
    quick.delayMs = 50;
    // The second answer is written only once the first sheet has closed.
    const QByteArray slowBody = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok")).body;
    FakeResponse slow;
    // A held response stays open until the test writes it, so the order of events does not depend
    // on timing.
    slow.held = std::make_shared<HeldResponse>();
    // The route hands out its replies in the order of the requests: the quick one goes to row 0,
    // the held one to row 1.
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.29"), {quick, slow});
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-view"));
    // The first request must have arrived before the second press, or the two rows could receive
    // each other's replies.
    EVENTUALLY_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.29")), 1, 3000);
    ASSERT_NO_FATAL_FAILURE(press(1, "desktop-red-confirmation-view"));
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    ASSERT_NO_FATAL_FAILURE(closeSheet());  // the first operation ends while the second still waits for its reply
    // Lets work queued by the closing sheet run first, so that the checks see the state after the
    // first operation has ended.
    QApplication::processEvents();
    EXPECT_EQ(buttonLabel(1, "desktop-red-confirmation-view"), "处理中...");
    EXPECT_FALSE(buttonEnabled(1, "desktop-red-confirmation-view"));
    EXPECT_EQ(buttonLabel(0, "desktop-red-confirmation-view"), "查看确认单");
    slow.held->writeWhole(200, slowBody, "application/json");
    EVENTUALLY_TRUE(sheet() != nullptr, 5000);
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    EVENTUALLY_TRUE(list() && buttonEnabled(1, "desktop-red-confirmation-view"), 3000);
    EXPECT_EQ(red.countOf(kConfirmations), 1);  // viewing does not reload
}

// The reverse of the test above: here the operation started later ends first, and the two are
// different actions. RB1's withdrawal must outlast the whole of RB2's viewing.
TEST_F(RedPageFixture, ARowsOperationStaysBusyWhileAnotherRowsOperationStartsAndEnds)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    const QString withdrawRoute = QStringLiteral("POST /invoice/provider/invoke/2.32");
    // RB1's withdrawal is answered only once the test has seen RB2's operation start and end.
    const QByteArray slowBody = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("撤销成功")).body;
    FakeResponse slow;
    slow.held = std::make_shared<HeldResponse>();
    red.script(withdrawRoute, {slow});
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-withdraw"));
    // Makes sure that the withdrawal is waiting at the service before the other row's operation
    // begins.
    EVENTUALLY_EQ(red.countOf(withdrawRoute), 1, 3000);
    ASSERT_NO_FATAL_FAILURE(press(1, "desktop-red-confirmation-view"));
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    QApplication::processEvents();
    // Both buttons are disabled at this point: RB1 waits for its reply, and RB2's operation lasts
    // until its result sheet is closed.
    EXPECT_FALSE(buttonEnabled(0, "desktop-red-confirmation-withdraw"));
    EXPECT_FALSE(buttonEnabled(1, "desktop-red-confirmation-view"));
    ASSERT_NO_FATAL_FAILURE(closeSheet());  // RB2's operation ends while RB1's withdrawal still waits for its reply
    QApplication::processEvents();
    EXPECT_EQ(buttonLabel(0, "desktop-red-confirmation-withdraw"), "处理中...");
    EXPECT_FALSE(buttonEnabled(0, "desktop-red-confirmation-withdraw"));
    EXPECT_TRUE(buttonEnabled(1, "desktop-red-confirmation-view"));
    // Pressed again by any road (the painted button, the page's own entry): nothing more is sent.
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-withdraw"));
    // The key joins the action number and the confirmation number. A key that is already running
    // is refused, so beginOperation returns false and the caller must not send.
    EXPECT_FALSE(page->state()->beginOperation(confirmationActionKey(QStringLiteral("2.32"), QStringLiteral("RB1"))));
    slow.held->writeWhole(200, slowBody, "application/json");
    EVENTUALLY_TRUE(sheet() != nullptr, 5000);
    // One request in total, although the button was pressed twice and the operation was begun once
    // more by hand.
    EXPECT_EQ(red.countOf(withdrawRoute), 1);
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    // The set of running operations must end up empty, as a key left in it would keep its button
    // disabled.
    EVENTUALLY_TRUE(page->state()->runningOperations().isEmpty(), 3000);
    EVENTUALLY_TRUE(list() && buttonEnabled(0, "desktop-red-confirmation-withdraw"), 3000);
}

// A review takes one step more than the other actions: a dialog asks for the verdict before
// anything is sent. Closing the result sheet then reloads the confirmations and moves the page to
// the issue mode.
TEST_F(RedPageFixture, AConfirmedReviewReloadsAndShowsTheIssueList)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    ASSERT_NO_FATAL_FAILURE(press(1, "desktop-red-confirmation-review"));
    QDialog *dialog = nullptr;
    // The dialog is a top-level widget, so the search goes through the application's windows. The
    // assignment inside the condition keeps the dialog that the last poll found.
    EVENTUALLY_TRUE((dialog = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("desktop-red-confirmation-review-dialog") && widget->isVisible())
                return qobject_cast<QDialog *>(widget);
        // The cast gives both return statements the same type. A lambda without a declared return
        // type would not compile with a bare nullptr here.
        return static_cast<QDialog *>(nullptr);
    }()) != nullptr, 3000);
    QStringList dialogTexts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        dialogTexts.append(label->text());
    EXPECT_TRUE(dialogTexts.contains(QStringLiteral("确认单审核"))) << dialogTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogTexts.contains(QStringLiteral("请选择本次审核结果。"))) << dialogTexts.join(QLatin1Char('|')).toStdString();
    // Confirmed without touching a choice, so the request below shows the verdict preselected by
    // the dialog, confirmType 1.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("desktop-red-confirmation-review-confirm")), Qt::LeftButton);
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/provider/invoke/2.31")).first()["payload"].dump(),
              R"({"taxpayerNum":"913","redBillNo":"RB2","confirmType":"1"})");
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    EVENTUALLY_TRUE(page->state()->afterSaleMode() == InvoiceAfterSaleMode::issue, 3000);
    // One read from the load and one from the reload after the review.
    EXPECT_EQ(red.countOf(kConfirmations), 2);
    ASSERT_NE(issueList(), nullptr);
    ASSERT_EQ(issueList()->paintedRowCount(), 1);
    // Row keys count within the issue list itself, so its first row is number 0.
    EXPECT_EQ(issueList()->paintedRowIndex(0).data(RedConfirmationListModel::RowKeyRole).toString(), "desktop-red-issuable-row-0");
    EXPECT_EQ(issueList()->paintedRowIndex(0).data(RedConfirmationListModel::SubjectRole).toString(), "RB1");
}

TEST_F(RedPageFixture, AFailedOperationIsAPageMessageAndNoIssuableFormsDisableTheIssueList)
{
    // This confirmation differs from the defaults in two ways that matter here: in state 82 it
    // cannot be issued, and it has no application serial number. It must be in place before the
    // page loads.
    red.redConfirmations = Json::parse(R"([{"taxpayerNum":"913","redBillNo":"RB2","processState":"82"}])");
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    EXPECT_FALSE(find(QStringLiteral("desktop-red-go-issue-list"))->isEnabled());
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.32"), {FakeResponse::envelope(nullptr, 500, QStringLiteral("平台繁忙"))});
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-withdraw"));
    // A failed call gives a page message with a fixed beginning followed by the server's text,
    // where a reply from the provider would open a result sheet.
    EVENTUALLY_TRUE(feedbackText().startsWith(QStringLiteral("操作失败：")), 3000);
    EXPECT_TRUE(feedbackText().contains(QStringLiteral("平台繁忙")));
    // The failure ends the operation, so the withdrawal can be tried again at once.
    EXPECT_TRUE(buttonEnabled(0, "desktop-red-confirmation-withdraw"));
    // 2.29 without an application serial stops before sending.
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-view"));
    EXPECT_EQ(feedbackText(), "确认单缺少申请流水号，暂时无法查看");

    QTest::mouseClick(find(QStringLiteral("desktop-red-flow-back")), Qt::LeftButton);
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
    // With nothing to issue, the list is not there at all and a label takes its place.
    EXPECT_EQ(issueList(), nullptr);
    EXPECT_NE(find<QLabel>(QStringLiteral("desktop-red-issue-list-empty")), nullptr);
}

// Follows an issue from the list through its sheet to the result. The sheet cannot be left or
// submitted twice while the request runs, and the confirmation stays locked until the result has
// been closed.
TEST_F(RedPageFixture, IssuingARedInvoiceKeepsTheSheetUntilTheAnswerAndThenReloads)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    // The issue list opens directly from the mode cards, without going through the ledger.
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
    ASSERT_NE(issueList(), nullptr);
    ASSERT_EQ(issueList()->paintedRowCount(), 1);
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_invoice_issue_list"));
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-issuable-issue", issueList()));
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    auto *content = find<QWidget>(QStringLiteral("desktop-red-issue-sheet"), sheet());
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(find<QLineEdit>(QStringLiteral("desktop-red-issue-field-taxpayerNum"), content)->isReadOnly());
    // The serial number is requested from the service when the sheet opens, and it fills this
    // field.
    EXPECT_TRUE(find<QLineEdit>(QStringLiteral("desktop-red-issue-field-invoiceReqSerialNo"), content)->text().startsWith(QStringLiteral("SN-")));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("desktop-red-issue-field-definedData"), content)->text(), "redBillNo=RB1;invoiceNo=");
    // Emptied on purpose: a blank field must be left out of the payload, which is checked below.
    find<QLineEdit>(QStringLiteral("desktop-red-issue-field-definedData"), content)->clear();

    FakeResponse slow = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("开具成功"));
    slow.delayMs = 400;
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.30"), {slow});
    // The guarded pointer becomes null when the sheet is destroyed, so it can tell a sheet that is
    // gone from one that is still there.
    QPointer<kestrin::ui::BottomSheet> issueSheet = sheet();
    QTest::mouseClick(find(QStringLiteral("desktop-red-issue-submit"), content), Qt::LeftButton);
    EXPECT_EQ(find(QStringLiteral("desktop-red-issue-submit"), content)->text(), "提交中...");
    EXPECT_FALSE(find(QStringLiteral("desktop-red-issue-close"), content)->isEnabled());
    QTest::mouseClick(issueSheet, Qt::LeftButton, {}, QPoint(5, 5));  // the scrim, while submitting
    // A second press while the first is being sent must add no request, hence the single body
    // expected below.
    QTest::mouseClick(find(QStringLiteral("desktop-red-issue-submit"), content), Qt::LeftButton);
    ASSERT_TRUE(issueSheet);
    EVENTUALLY_TRUE(issueSheet.isNull(), 3000);
    EVENTUALLY_TRUE(sheet() && find<QLabel>(QStringLiteral("desktop-red-provider-result-message"), sheet()), 3000);
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-red-provider-result-message"), sheet())->text(), "开具成功");
    const auto bodies = red.bodiesOf(QStringLiteral("POST /invoice/provider/invoke/2.30"));
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies.first()["payload"]["redBillNo"], "RB1");
    EXPECT_EQ(bodies.first()["payload"]["blueAllEleInvNo"], "2431000001");
    EXPECT_FALSE(bodies.first()["payload"].contains("definedData"));
    // Behind the result, the confirmation just issued cannot be opened for issue again.
    const qsizetype serials = server.requestsTo(QStringLiteral("/invoice/requests/serial-no")).size();
    // Keys of issue operations begin with 2.30::, so the prefix finds one whichever confirmation
    // it belongs to.
    EXPECT_TRUE(page->state()->operationRunningWithPrefix(QStringLiteral("2.30::")));
    ASSERT_NE(issueList(), nullptr);
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-issuable-issue", issueList()));
    auto issueSheets = [&] {
        return page->window()->findChildren<kestrin::ui::BottomSheet *>(QStringLiteral("desktop-red-issue-bottom-sheet")).size();
    };
    // Nothing is to happen: a second issue sheet would have asked for a serial by now.
    EXPECT_FALSE(kestrin::testing::holdsWithin(
        [&] { return server.requestsTo(QStringLiteral("/invoice/requests/serial-no")).size() > serials || issueSheets() > 0; }, 300));
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    EVENTUALLY_EQ(red.countOf(kConfirmations), 2, 3000);
    EVENTUALLY_TRUE(!page->state()->operationRunningWithPrefix(QStringLiteral("2.30::")), 3000);
}

// The keyboard and the mouse lead to the same operation. Enter opens the sheet, and a further
// Enter and a click must neither take another serial number nor open another sheet.
TEST_F(RedPageFixture, TheIssueButtonOpensOneSheetByMouseOrByEnterPressedTwice)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    // Keyboard focus needs an active window, so the test activates the page and waits for that
    // before it sends keys.
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), kestrin::testing::kWaitCeilingMs));
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
    ASSERT_NE(issueList(), nullptr);
    const QString serialRoute = QStringLiteral("/invoice/requests/serial-no");
    const qsizetype serialsBefore = server.requestsTo(serialRoute).size();  // the page load takes one too
    issueList()->setFocus(Qt::TabFocusReason);
    // Reaching the list by Tab selects its first button, and Return then presses that one.
    ASSERT_EQ(issueList()->currentButton(), 0);
    QTest::keyClick(issueList(), Qt::Key_Return);
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    QApplication::processEvents();
    // The list behind the sheet may still hold the keyboard: Enter again, then a click.
    if (issueList())
        QTest::keyClick(issueList(), Qt::Key_Return);
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-issuable-issue", issueList()));
    kestrin::testing::waitToRuleOut(200);  // nothing is to happen: a wrong second sheet would have opened by now
    EXPECT_EQ(server.requestsTo(serialRoute).size(), serialsBefore + 1);
    EXPECT_EQ(page->window()->findChildren<kestrin::ui::BottomSheet *>(QStringLiteral("desktop-red-issue-bottom-sheet")).size(), 1);
    // The mark is set as soon as the sheet is opened, before anything is submitted.
    EXPECT_EQ(buttonLabel(0, "desktop-red-issuable-issue", issueList()), "开具中...");

    // Once the sheet is closed, the form can be issued again.
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    EVENTUALLY_TRUE(issueList() && buttonEnabled(0, "desktop-red-issuable-issue", issueList()), 3000);
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-issuable-issue", issueList()));
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    // Each opening takes a serial number of its own, so the second one makes two.
    EXPECT_EQ(server.requestsTo(serialRoute).size(), serialsBefore + 2);
}

TEST_F(RedPageFixture, AnUnsuccessfulIssueKeepsTheSheetWithWhatWasTyped)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-issuable-issue", issueList()));
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    // Kept to prove later that the very same sheet survived, not a new one with equal contents.
    QPointer<kestrin::ui::BottomSheet> issueSheet = sheet();
    auto *content = find<QWidget>(QStringLiteral("desktop-red-issue-sheet"), issueSheet);
    ASSERT_NE(content, nullptr);
    const QString serial = find<QLineEdit>(QStringLiteral("desktop-red-issue-field-invoiceReqSerialNo"), content)->text();
    // One table serves both for typing the values and for comparing them after the refused issue.
    const std::pair<const char *, QString> typed[] = {
        {"account", QStringLiteral("acc-9")}, {"takerName", QStringLiteral("王五")},
        {"takerTel", QStringLiteral("13800000000")}, {"takerEmail", QStringLiteral("w@example.com")},
        {"definedData", QStringLiteral("note")}};
    for (const auto &[key, text] : typed) {
        QLineEdit *field = find<QLineEdit>(QStringLiteral("desktop-red-issue-field-") + QString::fromLatin1(key), content);
        ASSERT_NE(field, nullptr) << key;
        field->setText(text);
    }
    // The call itself succeeds and the provider reports no success. That opens a result sheet,
    // unlike the failed call in an earlier test, which gave a page message.
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.30"),
               {FakeRedInvoiceBackend::providerReply(false, QStringLiteral("确认单状态异常"))});
    QTest::mouseClick(find(QStringLiteral("desktop-red-issue-submit"), content), Qt::LeftButton);
    kestrin::ui::BottomSheet *result = nullptr;
    // Two sheets exist at this moment, so the result is looked up by its own name.
    EVENTUALLY_TRUE((result = page->window()->findChild<kestrin::ui::BottomSheet *>(QStringLiteral("desktop-red-provider-result-sheet"))) != nullptr, 3000);
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-red-provider-result-outcome"), result)->text(), "未完成");
    result->dismiss();
    EVENTUALLY_TRUE(page->window()->findChild<kestrin::ui::BottomSheet *>(QStringLiteral("desktop-red-provider-result-sheet")) == nullptr, 3000);
    // The fields below are reached through a plain pointer into this sheet, so the test stops here
    // if the sheet is gone.
    ASSERT_TRUE(issueSheet);
    for (const auto &[key, text] : typed)
        EXPECT_EQ(find<QLineEdit>(QStringLiteral("desktop-red-issue-field-") + QString::fromLatin1(key), content)->text(), text) << key;
    // The serial number is kept as well, so another attempt from this sheet goes out under the
    // same one.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("desktop-red-issue-field-invoiceReqSerialNo"), content)->text(), serial);
    EXPECT_TRUE(find(QStringLiteral("desktop-red-issue-submit"), content)->isEnabled());
    EXPECT_EQ(red.countOf(kConfirmations), 1);  // nothing changed: no reload
}

TEST_F(RedPageFixture, AFailedSerialNumberOpensNoIssueSheet)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
    // Set after the page has opened: the load reads this path too, and a failure there would have
    // failed the whole load.
    invoice.answer("GET", "/invoice/requests/serial-no", FakeResponse::envelope(nullptr, 500, QStringLiteral("流水号服务异常")));
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-issuable-issue", issueList()));
    EVENTUALLY_TRUE(feedbackText().startsWith(QStringLiteral("准备开具页失败：")), 3000);
    EXPECT_EQ(sheet(), nullptr);
    // The operation is ended although no sheet was opened, so the button can be pressed again.
    EXPECT_TRUE(buttonEnabled(0, "desktop-red-issuable-issue", issueList()));
    EXPECT_EQ(buttonLabel(0, "desktop-red-issuable-issue", issueList()), "开具红字发票");
}

}  // namespace red_invoice_page_test_scope
