// The red-invoice page offscreen against the fake invoice service: the five-read load and its
// failure, the mode cards, the confirmation ledger's painted rows and their buttons (mouse,
// keyboard, assistive tools) with their busy marks, result sheets and reloads, the issue list, and
// the page message.
#include "../../invoice/invoice_test_support.h"
#include "app/finance/red_invoice/views/red_confirmation_list_view.h"
#include "app/finance/red_invoice/views/red_invoice_feedback.h"
#include "app/finance/red_invoice/views/red_invoice_page.h"
#include "app/ui/controls/sheet_panel.h"
#include "fakes/fake_red_invoice_backend.h"
#include "support/eventually.h"
#include "support/screenshots.h"
#include "support/snack_recorder.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace red_invoice_page_test_scope {
using namespace kestrin::finance;
using namespace invoice_testing;
using kestrin::fakes::FakeRedInvoiceBackend;
using kestrin::fakes::HeldResponse;

const QString kConfirmations = QStringLiteral("GET /invoice/after-sales/red-confirmations");

struct RedPageFixture : ::testing::Test
{
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    FakeRedInvoiceBackend red{server};
    std::shared_ptr<HttpInvoiceRepository> repository = liveInvoiceRepository(server);
    std::unique_ptr<RedInvoicePage> page;

    RedPageFixture()
    {
        red.redConfirmations = Json::parse(R"([
            {"taxpayerNum":"913","redBillNo":"RB1","redApplySerialNo":"KTRX1","blueAllEleInvNo":"2431000001","processState":"84","updateTime":"2024-05-01"},
            {"taxpayerNum":"913","redBillNo":"RB2","redApplySerialNo":"KTRX2","invoiceCode":"031","invoiceNo":"889","processState":"82"}])");
    }
    // ceilingMs: above the one ceiling only for a load whose single answer holds thousands of rows.
    void openPage(int ceilingMs = kestrin::testing::kWaitCeilingMs)
    {
        page = std::make_unique<RedInvoicePage>(repository);
        page->resize(1000, 800);
        page->show();
        EVENTUALLY_TRUE(!page->state()->pageLoading(), ceilingMs);
    }
    template <typename T = QPushButton>
    T *find(const QString &key, QWidget *in = nullptr) const { return (in ? in : page.get())->findChild<T *>(key); }
    // The painted rows: the ledger's list or the issue list, laid out.
    RedConfirmationListView *list(const char *key = "desktop-red-confirmation-list") const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return find<RedConfirmationListView>(QString::fromLatin1(key));
    }
    RedConfirmationListView *issueList() const { return list("desktop-red-issuable-list"); }
    int rowCount() const { return list() ? list()->paintedRowCount() : 0; }
    // The row's button with the view key; -1 when the row does not offer it.
    int buttonIndex(RedConfirmationListView *view, int row, const char *key) const
    {
        return view ? int(view->paintedRowIndex(row).data(RedConfirmationListModel::ButtonKeysRole).toStringList().indexOf(QString::fromLatin1(key)))
                    : -1;
    }
    bool hasButton(int row, const char *key) const { return buttonIndex(list(), row, key) >= 0; }
    QString buttonLabel(int row, const char *key, RedConfirmationListView *view = nullptr) const
    {
        view = view ? view : list();
        if (!view) {
            ADD_FAILURE() << "no confirmation list is shown";
            return {};
        }
        return view->paintedRowIndex(row).data(RedConfirmationListModel::ButtonLabelsRole).toStringList().value(buttonIndex(view, row, key));
    }
    bool buttonEnabled(int row, const char *key, RedConfirmationListView *view = nullptr) const
    {
        view = view ? view : list();
        if (!view) {
            ADD_FAILURE() << "no confirmation list is shown";
            return false;
        }
        return view->paintedButtonEnabled(row, buttonIndex(view, row, key));
    }
    void press(int row, const char *key, RedConfirmationListView *view = nullptr) const
    {
        view = view ? view : list();
        ASSERT_NE(view, nullptr);
        view->scrollToRow(row);
        const QRect area = view->buttonRect(row, QString::fromLatin1(key));
        ASSERT_FALSE(area.isNull()) << key;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, area.center());
    }
    // What the view paints inside the row's button.
    QImage paintedButton(int row, const char *key) const
    {
        QApplication::processEvents();  // the page shows a rebuilt list on the next turn of the loop
        RedConfirmationListView *view = list();
        return view->viewport()->grab(view->buttonRect(row, QString::fromLatin1(key))).toImage();
    }
    kestrin::ui::BottomSheet *sheet() const { return page->window()->findChild<kestrin::ui::BottomSheet *>(); }
    void closeSheet()
    {
        QPointer<kestrin::ui::BottomSheet> shown = sheet();
        ASSERT_TRUE(shown);
        shown->dismiss();
        EVENTUALLY_TRUE(shown.isNull(), 3000);
    }
    void enterLedger()
    {
        QPushButton *mode = find(QStringLiteral("invoice-after-sale-mode-confirm-action"));
        ASSERT_NE(mode, nullptr);
        QTest::mouseClick(mode, Qt::LeftButton);
        ASSERT_GT(rowCount(), 0);
    }
    QString feedbackText() const
    {
        auto *label = page->window()->findChild<QLabel *>(QStringLiteral("desktop-invoice-after-sale-feedback-text"));
        return label ? label->text() : QString();
    }
};

TEST(RedFlowModes, GridColumnsByWidth)
{
    for (const auto &[width, columns] : {std::pair{599, 1}, {600, 2}, {899, 2}, {900, 3}})
        EXPECT_EQ(redFlowModeColumns(width), columns);
}

TEST_F(RedPageFixture, LoadsFiveReadsTogetherAndAnyFailureFailsTheLoad)
{
    red.script(QStringLiteral("GET /invoice/after-sales/page"), {FakeResponse::envelope(nullptr, 500, QStringLiteral("售后服务异常"))});
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_TRUE(page->state()->loadErrorText().has_value());
    EXPECT_TRUE(page->state()->loadErrorText()->contains(QStringLiteral("售后服务异常")));
    for (const char *path : {"/invoice/results/page", "/invoice/after-sales/red-confirmations", "/invoice/requests/serial-no", "/invoice/config/subject"})
        EXPECT_FALSE(server.requestsTo(QString::fromLatin1(path)).isEmpty()) << path;
    EXPECT_EQ(server.requestsTo(QStringLiteral("/invoice/results/page")).first().query.queryItemValue(QStringLiteral("redFlushStatus")), "0");

    red.script(QStringLiteral("GET /invoice/after-sales/page"), {FakeResponse::envelope(Json::array())});
    QTest::mouseClick(find(QStringLiteral("desktop-invoice-error-retry")), Qt::LeftButton);
    EVENTUALLY_TRUE(find<QWidget>(QStringLiteral("desktop-invoice-after-sale-mode-grid")), 3000);
    EXPECT_EQ(page->state()->confirmations().size(), 2);
    EXPECT_EQ(page->state()->currentSubject()->taxpayerNum, "91310000MA1K0002");  // the default subject
    EXPECT_FALSE(page->state()->redRequestSerialNo().isEmpty());
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_invoice_mode_cards"));
}

TEST_F(RedPageFixture, LedgerOffersActionsByStateAndReportsMissingDownloadNumbers)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    // 84: view and withdraw; 82: view, review and withdraw.
    EXPECT_EQ(list()->paintedRowIndex(0).data(RedConfirmationListModel::ButtonKeysRole).toStringList(),
              QStringList({"desktop-red-confirmation-view", "desktop-red-confirmation-withdraw"}));
    EXPECT_EQ(list()->paintedRowIndex(1).data(RedConfirmationListModel::ButtonKeysRole).toStringList(),
              QStringList({"desktop-red-confirmation-view", "desktop-red-confirmation-review", "desktop-red-confirmation-withdraw"}));
    EXPECT_TRUE(list()->buttonRect(0, QStringLiteral("desktop-red-confirmation-review")).isNull());
    EXPECT_EQ(list()->paintedRowIndex(0).data(RedConfirmationListModel::StatusLabelRole).toString(), "购销双方已确认");
    EXPECT_TRUE(find(QStringLiteral("desktop-red-go-issue-list"))->isEnabled());
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_invoice_ledger"));
    // A short list is as tall as its rows, without a scroll bar, and the page around it keeps its
    // natural heights.
    EXPECT_EQ(list()->height(), list()->contentHeight(list()->width()));
    EXPECT_FALSE(list()->verticalScrollBar()->isVisible());
    EXPECT_EQ(find<QWidget>(QStringLiteral("desktop-red-flow-title"))->height(),
              find<QWidget>(QStringLiteral("desktop-red-flow-title"))->sizeHint().height());

    QTest::mouseClick(find(QStringLiteral("desktop-red-download-confirmations")), Qt::LeftButton);
    EXPECT_EQ(feedbackText(), "当前还没有可用于下载或查询的确认单业务流水号");
    page->state()->showInvoiceFeedback(QStringLiteral("  "));
    EXPECT_EQ(feedbackText(), "当前还没有可用于下载或查询的确认单业务流水号");
    page->state()->showInvoiceFeedback(QStringLiteral("第二条"));
    EXPECT_EQ(page->window()->findChildren<QWidget *>(QStringLiteral("desktop-invoice-after-sale-feedback")).size(), 1);
    EXPECT_EQ(feedbackText(), "第二条");
    EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.33")), 0);
}

TEST_F(RedPageFixture, WithdrawShowsTheResultThenReloadsWhileOnlyItsOwnControlIsBusy)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    FakeResponse slow = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("撤销成功"), Json::parse(R"({"redBillNo":"RB1"})"));
    slow.delayMs = 300;
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.32"), {slow});
    const QImage idleBusyRow = paintedButton(0, "desktop-red-confirmation-withdraw");
    const QImage idleOtherRow = paintedButton(1, "desktop-red-confirmation-withdraw");
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-withdraw"));
    EXPECT_EQ(buttonLabel(0, "desktop-red-confirmation-withdraw"), "处理中...");
    EXPECT_FALSE(buttonEnabled(0, "desktop-red-confirmation-withdraw"));
    EXPECT_EQ(buttonLabel(1, "desktop-red-confirmation-withdraw"), "撤销确认单");
    EXPECT_TRUE(buttonEnabled(1, "desktop-red-confirmation-withdraw"));
    EXPECT_TRUE(buttonEnabled(0, "desktop-red-confirmation-view"));
    // The busy look is painted on that button of that row only.
    EXPECT_NE(paintedButton(0, "desktop-red-confirmation-withdraw"), idleBusyRow);
    EXPECT_EQ(paintedButton(1, "desktop-red-confirmation-withdraw"), idleOtherRow);
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_invoice_ledger_busy_row"));
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-withdraw"));  // a busy button sends nothing
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-red-provider-result-data"), sheet())->text(), "{\n  \"redBillNo\": \"RB1\"\n}");
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/provider/invoke/2.32")).first().dump(),
              R"({"taxpayerNum":"913","shopNum":null,"payload":{"taxpayerNum":"913","redBillNo":"RB1"}})");
    EXPECT_EQ(red.countOf(kConfirmations), 1);
    EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.32")), 1);
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    EVENTUALLY_EQ(red.countOf(kConfirmations), 2, 3000);
    EVENTUALLY_TRUE(list() && buttonEnabled(0, "desktop-red-confirmation-withdraw"), 3000);
    EXPECT_EQ(buttonLabel(0, "desktop-red-confirmation-withdraw"), "撤销确认单");
}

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
    slow.held = std::make_shared<HeldResponse>();
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.29"), {quick, slow});
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-view"));
    EVENTUALLY_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.29")), 1, 3000);
    ASSERT_NO_FATAL_FAILURE(press(1, "desktop-red-confirmation-view"));
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    ASSERT_NO_FATAL_FAILURE(closeSheet());  // the first operation ends while the second still waits for its reply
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
    EVENTUALLY_EQ(red.countOf(withdrawRoute), 1, 3000);
    ASSERT_NO_FATAL_FAILURE(press(1, "desktop-red-confirmation-view"));
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    QApplication::processEvents();
    EXPECT_FALSE(buttonEnabled(0, "desktop-red-confirmation-withdraw"));
    EXPECT_FALSE(buttonEnabled(1, "desktop-red-confirmation-view"));
    ASSERT_NO_FATAL_FAILURE(closeSheet());  // RB2's operation ends while RB1's withdrawal still waits for its reply
    QApplication::processEvents();
    EXPECT_EQ(buttonLabel(0, "desktop-red-confirmation-withdraw"), "处理中...");
    EXPECT_FALSE(buttonEnabled(0, "desktop-red-confirmation-withdraw"));
    EXPECT_TRUE(buttonEnabled(1, "desktop-red-confirmation-view"));
    // Pressed again by any road (the painted button, the page's own entry): nothing more is sent.
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-withdraw"));
    EXPECT_FALSE(page->state()->beginOperation(confirmationActionKey(QStringLiteral("2.32"), QStringLiteral("RB1"))));
    slow.held->writeWhole(200, slowBody, "application/json");
    EVENTUALLY_TRUE(sheet() != nullptr, 5000);
    EXPECT_EQ(red.countOf(withdrawRoute), 1);
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    EVENTUALLY_TRUE(page->state()->runningOperations().isEmpty(), 3000);
    EVENTUALLY_TRUE(list() && buttonEnabled(0, "desktop-red-confirmation-withdraw"), 3000);
}

TEST_F(RedPageFixture, AConfirmedReviewReloadsAndShowsTheIssueList)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    ASSERT_NO_FATAL_FAILURE(press(1, "desktop-red-confirmation-review"));
    QDialog *dialog = nullptr;
    EVENTUALLY_TRUE((dialog = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("desktop-red-confirmation-review-dialog") && widget->isVisible())
                return qobject_cast<QDialog *>(widget);
        return static_cast<QDialog *>(nullptr);
    }()) != nullptr, 3000);
    QStringList dialogTexts;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        dialogTexts.append(label->text());
    EXPECT_TRUE(dialogTexts.contains(QStringLiteral("确认单审核"))) << dialogTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogTexts.contains(QStringLiteral("请选择本次审核结果。"))) << dialogTexts.join(QLatin1Char('|')).toStdString();
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("desktop-red-confirmation-review-confirm")), Qt::LeftButton);
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/provider/invoke/2.31")).first()["payload"].dump(),
              R"({"taxpayerNum":"913","redBillNo":"RB2","confirmType":"1"})");
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    EVENTUALLY_TRUE(page->state()->afterSaleMode() == InvoiceAfterSaleMode::issue, 3000);
    EXPECT_EQ(red.countOf(kConfirmations), 2);
    ASSERT_NE(issueList(), nullptr);
    ASSERT_EQ(issueList()->paintedRowCount(), 1);
    EXPECT_EQ(issueList()->paintedRowIndex(0).data(RedConfirmationListModel::RowKeyRole).toString(), "desktop-red-issuable-row-0");
    EXPECT_EQ(issueList()->paintedRowIndex(0).data(RedConfirmationListModel::SubjectRole).toString(), "RB1");
}

TEST_F(RedPageFixture, AFailedOperationIsAPageMessageAndNoIssuableFormsDisableTheIssueList)
{
    red.redConfirmations = Json::parse(R"([{"taxpayerNum":"913","redBillNo":"RB2","processState":"82"}])");
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    EXPECT_FALSE(find(QStringLiteral("desktop-red-go-issue-list"))->isEnabled());
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.32"), {FakeResponse::envelope(nullptr, 500, QStringLiteral("平台繁忙"))});
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-withdraw"));
    EVENTUALLY_TRUE(feedbackText().startsWith(QStringLiteral("操作失败：")), 3000);
    EXPECT_TRUE(feedbackText().contains(QStringLiteral("平台繁忙")));
    EXPECT_TRUE(buttonEnabled(0, "desktop-red-confirmation-withdraw"));
    // 2.29 without an application serial stops before sending.
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-confirmation-view"));
    EXPECT_EQ(feedbackText(), "确认单缺少申请流水号，暂时无法查看");

    QTest::mouseClick(find(QStringLiteral("desktop-red-flow-back")), Qt::LeftButton);
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
    EXPECT_EQ(issueList(), nullptr);
    EXPECT_NE(find<QLabel>(QStringLiteral("desktop-red-issue-list-empty")), nullptr);
}

TEST_F(RedPageFixture, IssuingARedInvoiceKeepsTheSheetUntilTheAnswerAndThenReloads)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
    ASSERT_NE(issueList(), nullptr);
    ASSERT_EQ(issueList()->paintedRowCount(), 1);
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_invoice_issue_list"));
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-issuable-issue", issueList()));
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    auto *content = find<QWidget>(QStringLiteral("desktop-red-issue-sheet"), sheet());
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(find<QLineEdit>(QStringLiteral("desktop-red-issue-field-taxpayerNum"), content)->isReadOnly());
    EXPECT_TRUE(find<QLineEdit>(QStringLiteral("desktop-red-issue-field-invoiceReqSerialNo"), content)->text().startsWith(QStringLiteral("SN-")));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("desktop-red-issue-field-definedData"), content)->text(), "redBillNo=RB1;invoiceNo=");
    find<QLineEdit>(QStringLiteral("desktop-red-issue-field-definedData"), content)->clear();

    FakeResponse slow = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("开具成功"));
    slow.delayMs = 400;
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.30"), {slow});
    QPointer<kestrin::ui::BottomSheet> issueSheet = sheet();
    QTest::mouseClick(find(QStringLiteral("desktop-red-issue-submit"), content), Qt::LeftButton);
    EXPECT_EQ(find(QStringLiteral("desktop-red-issue-submit"), content)->text(), "提交中...");
    EXPECT_FALSE(find(QStringLiteral("desktop-red-issue-close"), content)->isEnabled());
    QTest::mouseClick(issueSheet, Qt::LeftButton, {}, QPoint(5, 5));  // the scrim, while submitting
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

TEST_F(RedPageFixture, TheIssueButtonOpensOneSheetByMouseOrByEnterPressedTwice)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), kestrin::testing::kWaitCeilingMs));
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
    ASSERT_NE(issueList(), nullptr);
    const QString serialRoute = QStringLiteral("/invoice/requests/serial-no");
    const qsizetype serialsBefore = server.requestsTo(serialRoute).size();  // the page load takes one too
    issueList()->setFocus(Qt::TabFocusReason);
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
    EXPECT_EQ(buttonLabel(0, "desktop-red-issuable-issue", issueList()), "开具中...");

    // Once the sheet is closed, the form can be issued again.
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    EVENTUALLY_TRUE(issueList() && buttonEnabled(0, "desktop-red-issuable-issue", issueList()), 3000);
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-issuable-issue", issueList()));
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    EXPECT_EQ(server.requestsTo(serialRoute).size(), serialsBefore + 2);
}

TEST_F(RedPageFixture, AnUnsuccessfulIssueKeepsTheSheetWithWhatWasTyped)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-issuable-issue", issueList()));
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    QPointer<kestrin::ui::BottomSheet> issueSheet = sheet();
    auto *content = find<QWidget>(QStringLiteral("desktop-red-issue-sheet"), issueSheet);
    ASSERT_NE(content, nullptr);
    const QString serial = find<QLineEdit>(QStringLiteral("desktop-red-issue-field-invoiceReqSerialNo"), content)->text();
    const std::pair<const char *, QString> typed[] = {
        {"account", QStringLiteral("acc-9")}, {"takerName", QStringLiteral("王五")},
        {"takerTel", QStringLiteral("13800000000")}, {"takerEmail", QStringLiteral("w@example.com")},
        {"definedData", QStringLiteral("note")}};
    for (const auto &[key, text] : typed) {
        QLineEdit *field = find<QLineEdit>(QStringLiteral("desktop-red-issue-field-") + QString::fromLatin1(key), content);
        ASSERT_NE(field, nullptr) << key;
        field->setText(text);
    }
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.30"),
               {FakeRedInvoiceBackend::providerReply(false, QStringLiteral("确认单状态异常"))});
    QTest::mouseClick(find(QStringLiteral("desktop-red-issue-submit"), content), Qt::LeftButton);
    kestrin::ui::BottomSheet *result = nullptr;
    EVENTUALLY_TRUE((result = page->window()->findChild<kestrin::ui::BottomSheet *>(QStringLiteral("desktop-red-provider-result-sheet"))) != nullptr, 3000);
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-red-provider-result-outcome"), result)->text(), "未完成");
    result->dismiss();
    EVENTUALLY_TRUE(page->window()->findChild<kestrin::ui::BottomSheet *>(QStringLiteral("desktop-red-provider-result-sheet")) == nullptr, 3000);
    ASSERT_TRUE(issueSheet);
    for (const auto &[key, text] : typed)
        EXPECT_EQ(find<QLineEdit>(QStringLiteral("desktop-red-issue-field-") + QString::fromLatin1(key), content)->text(), text) << key;
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("desktop-red-issue-field-invoiceReqSerialNo"), content)->text(), serial);
    EXPECT_TRUE(find(QStringLiteral("desktop-red-issue-submit"), content)->isEnabled());
    EXPECT_EQ(red.countOf(kConfirmations), 1);  // nothing changed: no reload
}

TEST_F(RedPageFixture, AFailedSerialNumberOpensNoIssueSheet)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
    invoice.answer("GET", "/invoice/requests/serial-no", FakeResponse::envelope(nullptr, 500, QStringLiteral("流水号服务异常")));
    ASSERT_NO_FATAL_FAILURE(press(0, "desktop-red-issuable-issue", issueList()));
    EVENTUALLY_TRUE(feedbackText().startsWith(QStringLiteral("准备开具页失败：")), 3000);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(buttonEnabled(0, "desktop-red-issuable-issue", issueList()));
    EXPECT_EQ(buttonLabel(0, "desktop-red-issuable-issue", issueList()), "开具红字发票");
}

TEST_F(RedPageFixture, TheKeyboardMovesBetweenRowsPicksAButtonAndPressesIt)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), kestrin::testing::kWaitCeilingMs));
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    list()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list()->hasFocus());
    EXPECT_EQ(list()->currentRow(), 0);
    // Row 0 (84) offers 查看确认单 and 撤销确认单: Right picks the second, Enter presses it.
    QTest::keyClick(list(), Qt::Key_Right);
    QTest::keyClick(list(), Qt::Key_Right);  // stays on the last button
    EXPECT_EQ(list()->currentButton(), 1);
    QTest::keyClick(list(), Qt::Key_Return);
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/provider/invoke/2.32")).first()["payload"]["redBillNo"], "RB1");
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    EVENTUALLY_EQ(red.countOf(kConfirmations), 2, 3000);
    EVENTUALLY_TRUE(list() && buttonEnabled(0, "desktop-red-confirmation-withdraw"), 3000);

    // The rebuilt list keeps the keyboard's row; Tab goes to the next row's first button, Space
    // presses it, and Tab on the last row leaves the list.
    list()->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(list()->currentRow(), 0);
    QTest::keyClick(list(), Qt::Key_Tab);
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_EQ(list()->currentButton(), 0);
    QTest::keyClick(list(), Qt::Key_Space);
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/provider/invoke/2.29")).first()["payload"]["redApplySerialNo"], "KTRX2");
    ASSERT_NO_FATAL_FAILURE(closeSheet());
    EVENTUALLY_TRUE(list() && buttonEnabled(1, "desktop-red-confirmation-view"), 3000);
    EXPECT_EQ(list()->currentRow(), 1);
    list()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(list(), Qt::Key_Up);
    EXPECT_EQ(list()->currentRow(), 0);
    QTest::keyClick(list(), Qt::Key_End);
    QTest::keyClick(list(), Qt::Key_Tab);
    EXPECT_FALSE(list()->hasFocus());
}

TEST_F(RedPageFixture, AssistiveToolsReadEachRowAndPressItsButtonsByName)
{
    ASSERT_NO_FATAL_FAILURE(openPage());
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    QAccessibleInterface *listInterface = QAccessible::queryAccessibleInterface(list());
    ASSERT_NE(listInterface, nullptr);
    ASSERT_EQ(listInterface->childCount(), 2);
    QAccessibleInterface *first = listInterface->child(0);
    EXPECT_EQ(first->text(QAccessible::Name),
              "购销双方已确认，蓝票：2431000001，确认单号：RB1，税号：913，最近状态：购销双方已确认 · 2024-05-01");
    EXPECT_EQ(first->text(QAccessible::Description), "可操作：查看确认单、撤销确认单");
    // Code and number joined when there is no digital number; no update time reads "-".
    EXPECT_EQ(listInterface->child(1)->text(QAccessible::Name),
              "销方录入待购方确认，蓝票：031/889，确认单号：RB2，税号：913，最近状态：销方录入待购方确认 · -");
    ASSERT_EQ(first->childCount(), 2);
    QAccessibleInterface *withdraw = first->child(1);
    EXPECT_EQ(withdraw->role(), QAccessible::Button);
    EXPECT_EQ(withdraw->text(QAccessible::Name), "撤销确认单");
    EXPECT_EQ(withdraw->rect().center(), list()->mapToGlobal(list()->buttonRect(0, QStringLiteral("desktop-red-confirmation-withdraw")).center()));

    FakeResponse slow = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"));
    slow.delayMs = 300;
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.32"), {slow});
    withdraw->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The page built a new list for the busy mark; it names the busy button and refuses a press.
    QAccessibleInterface *busyRow = QAccessible::queryAccessibleInterface(list())->child(0);
    EXPECT_EQ(busyRow->child(1)->text(QAccessible::Name), "撤销确认单（处理中...）");
    EXPECT_TRUE(busyRow->child(1)->state().disabled);
    EXPECT_EQ(busyRow->text(QAccessible::Description), "可操作：查看确认单、处理中...");
    busyRow->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.32")), 1);
}

TEST_F(RedPageFixture, FiveThousandConfirmationsPaintOnlyTheRowsInView)
{
    Json many = Json::array();
    for (int i = 0; i < 5000; ++i)
        many.push_back(Json{{"taxpayerNum", "913"}, {"redBillNo", "RB" + std::to_string(i)}, {"redApplySerialNo", "KTRX" + std::to_string(i)},
                            {"processState", i % 2 ? "82" : "84"}});
    red.redConfirmations = many;
    // The five thousand rows come in one answer, read in one go on the page's thread: no step of
    // the load shows progress to follow, and the reading alone takes many times a small page's load.
    ASSERT_NO_FATAL_FAILURE(openPage(5 * kestrin::testing::kWaitCeilingMs));
    ASSERT_NO_FATAL_FAILURE(enterLedger());
    RedConfirmationListView *view = list();
    ASSERT_EQ(view->paintedRowCount(), 5000);
    auto *scroll = page->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QApplication::processEvents();
    // The list is at most as tall as the page shows and scrolls through all its rows itself.
    EXPECT_LE(view->height(), scroll->viewport()->height());
    EXPECT_EQ(view->verticalScrollBar()->maximum(), view->contentHeight(view->viewport()->width()) - view->viewport()->height());
    EXPECT_GT(view->verticalScrollBar()->maximum(), 5000 * 100);

    const auto paintedWhenShown = [&] {
        page->grab();
        return view->rowsInLastPaint();
    };
    const int rowsThatFit = view->viewport()->height() / view->rowRect(0).height() + 2;
    EXPECT_GT(paintedWhenShown(), 0);
    EXPECT_LE(view->rowsInLastPaint(), rowsThatFit);

    view->scrollToRow(4999);
    const int paintedBefore = view->rowsPainted();
    EXPECT_GT(paintedWhenShown(), 0);
    EXPECT_LE(view->rowsInLastPaint(), rowsThatFit);
    EXPECT_LE(view->rowsPainted() - paintedBefore, rowsThatFit);
    EXPECT_EQ(view->rowAt(QPoint(40, view->viewport()->height() - 30)), 4999);
    // The last row's buttons work where they are painted.
    ASSERT_NO_FATAL_FAILURE(press(4999, "desktop-red-confirmation-view"));
    EVENTUALLY_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.29")), 1, 3000);
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/provider/invoke/2.29")).first()["payload"]["redApplySerialNo"], "KTRX4999");
    // The list the page rebuilt for the busy mark is still at the end.
    QApplication::processEvents();
    EXPECT_EQ(list()->rowAt(QPoint(40, list()->viewport()->height() - 30)), 4999);
    EXPECT_EQ(buttonLabel(4999, "desktop-red-confirmation-view"), "处理中...");
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_invoice_ledger_5000_end"));
}

}  // namespace red_invoice_page_test_scope
