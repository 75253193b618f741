// The red-invoice page offscreen against the fake invoice service: the five-read load and its
// failure, the mode cards, the confirmation ledger's actions with their busy controls, result
// sheets and reloads, the issue list, and the page message.
#include "../../invoice/invoice_test_support.h"
#include "app/finance/red_invoice/views/red_invoice_feedback.h"
#include "app/finance/red_invoice/views/red_invoice_page.h"
#include "app/ui/controls/sheet_panel.h"
#include "fakes/fake_red_invoice_backend.h"
#include "support/eventually.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace red_invoice_page_test_scope {
using namespace kestrin::finance;
using namespace invoice_testing;
using kestrin::fakes::FakeRedInvoiceBackend;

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
    void openPage()
    {
        page = std::make_unique<RedInvoicePage>(repository);
        page->resize(1000, 800);
        page->show();
        EVENTUALLY_TRUE(!page->state()->pageLoading(), 3000);
    }
    template <typename T = QPushButton>
    T *find(const QString &key, QWidget *in = nullptr) const { return (in ? in : page.get())->findChild<T *>(key); }
    QWidget *row(int index) const { return find<QWidget>(QStringLiteral("desktop-red-confirmation-row-%1").arg(index)); }
    QPushButton *rowButton(int index, const char *key) const { return row(index) ? find(QString::fromLatin1(key), row(index)) : nullptr; }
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
        QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-confirm-action")), Qt::LeftButton);
        ASSERT_NE(row(0), nullptr);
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
    openPage();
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
    openPage();
    enterLedger();
    // 84: view and withdraw; 82: view, review and withdraw.
    EXPECT_NE(rowButton(0, "desktop-red-confirmation-view"), nullptr);
    EXPECT_EQ(rowButton(0, "desktop-red-confirmation-review"), nullptr);
    EXPECT_NE(rowButton(0, "desktop-red-confirmation-withdraw"), nullptr);
    EXPECT_NE(rowButton(1, "desktop-red-confirmation-review"), nullptr);
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-red-confirmation-status"), row(0))->text(), "购销双方已确认");
    EXPECT_TRUE(find(QStringLiteral("desktop-red-go-issue-list"))->isEnabled());
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_invoice_ledger"));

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
    openPage();
    enterLedger();
    FakeResponse slow = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("撤销成功"), Json::parse(R"({"redBillNo":"RB1"})"));
    slow.delayMs = 300;
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.32"), {slow});
    QTest::mouseClick(rowButton(0, "desktop-red-confirmation-withdraw"), Qt::LeftButton);
    EXPECT_EQ(rowButton(0, "desktop-red-confirmation-withdraw")->text(), "处理中...");
    EXPECT_FALSE(rowButton(0, "desktop-red-confirmation-withdraw")->isEnabled());
    EXPECT_TRUE(rowButton(1, "desktop-red-confirmation-withdraw")->isEnabled());
    EXPECT_TRUE(rowButton(0, "desktop-red-confirmation-view")->isEnabled());
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-red-provider-result-data"), sheet())->text(), "{\n  \"redBillNo\": \"RB1\"\n}");
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/provider/invoke/2.32")).first().dump(),
              R"({"taxpayerNum":"913","shopNum":null,"payload":{"taxpayerNum":"913","redBillNo":"RB1"}})");
    EXPECT_EQ(red.countOf(kConfirmations), 1);
    closeSheet();
    EVENTUALLY_EQ(red.countOf(kConfirmations), 2, 3000);
    EVENTUALLY_TRUE(rowButton(0, "desktop-red-confirmation-withdraw") && rowButton(0, "desktop-red-confirmation-withdraw")->isEnabled(), 3000);
}

TEST_F(RedPageFixture, AnEarlierOperationEndingLeavesALaterOnesControlBusy)
{
    openPage();
    enterLedger();
    FakeResponse quick = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"));
    quick.delayMs = 50;
    FakeResponse slow = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok"));
    slow.delayMs = 800;  // within the client's wait for an answer
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.29"), {quick, slow});
    QTest::mouseClick(rowButton(0, "desktop-red-confirmation-view"), Qt::LeftButton);
    EVENTUALLY_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.29")), 1, 3000);
    QTest::mouseClick(rowButton(1, "desktop-red-confirmation-view"), Qt::LeftButton);
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    closeSheet();  // the first operation ends while the second still waits for its reply
    QApplication::processEvents();
    EXPECT_EQ(rowButton(1, "desktop-red-confirmation-view")->text(), "处理中...");
    EXPECT_FALSE(rowButton(1, "desktop-red-confirmation-view")->isEnabled());
    EVENTUALLY_TRUE(sheet() != nullptr, 5000);
    closeSheet();
    EVENTUALLY_TRUE(rowButton(1, "desktop-red-confirmation-view")->isEnabled(), 3000);
    EXPECT_EQ(red.countOf(kConfirmations), 1);  // viewing does not reload
}

TEST_F(RedPageFixture, AConfirmedReviewReloadsAndShowsTheIssueList)
{
    openPage();
    enterLedger();
    QTest::mouseClick(rowButton(1, "desktop-red-confirmation-review"), Qt::LeftButton);
    QDialog *dialog = nullptr;
    EVENTUALLY_TRUE((dialog = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("desktop-red-confirmation-review-dialog") && widget->isVisible())
                return qobject_cast<QDialog *>(widget);
        return static_cast<QDialog *>(nullptr);
    }()) != nullptr, 3000);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("desktop-red-confirmation-review-confirm")), Qt::LeftButton);
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/provider/invoke/2.31")).first()["payload"].dump(),
              R"({"taxpayerNum":"913","redBillNo":"RB2","confirmType":"1"})");
    closeSheet();
    EVENTUALLY_TRUE(page->state()->afterSaleMode() == InvoiceAfterSaleMode::issue, 3000);
    EXPECT_EQ(red.countOf(kConfirmations), 2);
    ASSERT_NE(find<QWidget>(QStringLiteral("desktop-red-issuable-row-0")), nullptr);
    EXPECT_EQ(find<QWidget>(QStringLiteral("desktop-red-issuable-row-1")), nullptr);
}

TEST_F(RedPageFixture, AFailedOperationIsAPageMessageAndNoIssuableFormsDisableTheIssueList)
{
    red.redConfirmations = Json::parse(R"([{"taxpayerNum":"913","redBillNo":"RB2","processState":"82"}])");
    openPage();
    enterLedger();
    EXPECT_FALSE(find(QStringLiteral("desktop-red-go-issue-list"))->isEnabled());
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.32"), {FakeResponse::envelope(nullptr, 500, QStringLiteral("平台繁忙"))});
    QTest::mouseClick(rowButton(0, "desktop-red-confirmation-withdraw"), Qt::LeftButton);
    EVENTUALLY_TRUE(feedbackText().startsWith(QStringLiteral("操作失败：")), 3000);
    EXPECT_TRUE(feedbackText().contains(QStringLiteral("平台繁忙")));
    EXPECT_TRUE(rowButton(0, "desktop-red-confirmation-withdraw")->isEnabled());
    // 2.29 without an application serial stops before sending.
    QTest::mouseClick(rowButton(0, "desktop-red-confirmation-view"), Qt::LeftButton);
    EXPECT_EQ(feedbackText(), "确认单缺少申请流水号，暂时无法查看");

    QTest::mouseClick(find(QStringLiteral("desktop-red-flow-back")), Qt::LeftButton);
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
    EXPECT_EQ(find<QWidget>(QStringLiteral("desktop-red-issuable-row-0")), nullptr);
}

TEST_F(RedPageFixture, IssuingARedInvoiceKeepsTheSheetUntilTheAnswerAndThenReloads)
{
    openPage();
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
    QWidget *issuable = find<QWidget>(QStringLiteral("desktop-red-issuable-row-0"));
    ASSERT_NE(issuable, nullptr);
    QTest::mouseClick(find(QStringLiteral("desktop-red-issuable-issue"), issuable), Qt::LeftButton);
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
    closeSheet();
    EVENTUALLY_EQ(red.countOf(kConfirmations), 2, 3000);
}

TEST_F(RedPageFixture, AFailedSerialNumberOpensNoIssueSheet)
{
    openPage();
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-issue-action")), Qt::LeftButton);
    invoice.answer("GET", "/invoice/requests/serial-no", FakeResponse::envelope(nullptr, 500, QStringLiteral("流水号服务异常")));
    QTest::mouseClick(find(QStringLiteral("desktop-red-issuable-issue")), Qt::LeftButton);
    EVENTUALLY_TRUE(feedbackText().startsWith(QStringLiteral("准备开具页失败：")), 3000);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(find(QStringLiteral("desktop-red-issuable-issue"))->isEnabled());
    EXPECT_EQ(find(QStringLiteral("desktop-red-issuable-issue"))->text(), "开具红字发票");
}

}  // namespace red_invoice_page_test_scope
