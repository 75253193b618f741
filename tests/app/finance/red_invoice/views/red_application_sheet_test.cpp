// The confirmation application sheet over the red-invoice page, against the fake invoice service:
// the ledger's boxes, the prefill, line editors that follow their own lines, the tax-bureau check
// and the application with their payloads, busy buttons, results, failures and a page that goes.
#include "../../invoice/invoice_test_support.h"
#include "app/finance/red_invoice/views/red_application_flow.h"
#include "app/finance/red_invoice/views/red_invoice_page.h"
#include "app/finance/red_invoice/views/red_quick_submit_flow.h"
#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/sheet_panel.h"
#include "fakes/fake_red_invoice_backend.h"
#include "support/eventually.h"
#include "support/screenshots.h"
#include "support/snack_recorder.h"
#include "support/typed_text.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace red_application_sheet_test_scope {
using namespace kestrin::finance;
using namespace invoice_testing;
using kestrin::fakes::FakeRedInvoiceBackend;
using kestrin::ui::BottomSheet;

const QString kApply = QStringLiteral("POST /invoice/provider/invoke/2.38");
const QString kLookup = QStringLiteral("POST /invoice/provider/invoke/2.36");
const QString kLedgerRead = QStringLiteral("GET /invoice/after-sales/red-confirmations");
const QString kQuickFlush = QStringLiteral("POST /invoice/after-sales");
const QString kAfterSalesRead = QStringLiteral("GET /invoice/after-sales/page");

struct ApplicationSheetFixture : ::testing::Test
{
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    FakeRedInvoiceBackend red{server};
    std::shared_ptr<HttpInvoiceRepository> repository = liveInvoiceRepository(server);
    std::unique_ptr<RedInvoicePage> page;

    ApplicationSheetFixture()
    {
        red.redConfirmations = Json::parse(R"([{"taxpayerNum":"913","redBillNo":"RB1","redApplySerialNo":"KTRX1","processState":"84"}])");
        invoice.issuedResults = Json::parse(R"([{"invoiceReqSerialNo":"R1","resultStatus":"2","redFlushStatus":"0","buyerName":"华东买方",
            "totalAmount":106,"invoiceKind":82,"taxpayerNum":"913","invoiceCode":"031","invoiceNo":"889",
            "electronicInvoiceNo":"2431000001","issueTime":"2024-05-06 10:11:12","account":"acc"}])");
    }

    RedInvoicePageState *state() const { return page->state(); }
    void openLedger()
    {
        page = std::make_unique<RedInvoicePage>(repository);
        page->resize(1000, 800);
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), kestrin::testing::kWaitCeilingMs));
        EVENTUALLY_TRUE(!state()->pageLoading(), 3000);
        state()->selectRedFlowMode(InvoiceAfterSaleMode::confirm);
    }
    void selectBlueInvoice()
    {
        ASSERT_EQ(state()->issuedResults().size(), 1);
        waitForTask(state()->startRedFlushForResult(state()->issuedResults().first()));
        ASSERT_TRUE(state()->selectedBlueInvoice().has_value());
    }
    void openSheet()
    {
        openApplyConfirmationSheet(page.get(), state());
        EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    }
    // Sheets go over the window that holds the page.
    BottomSheet *sheet() const { return page->window()->findChild<BottomSheet *>(QStringLiteral("desktop-red-application-bottom-sheet")); }
    BottomSheet *resultSheet() const { return page->window()->findChild<BottomSheet *>(QStringLiteral("desktop-red-provider-result-sheet")); }
    template <typename T = QPushButton>
    T *inSheet(const QString &key) const { return sheet() ? sheet()->findChild<T *>(key) : nullptr; }
    QLineEdit *field(const char *key) const { return inSheet<QLineEdit>(QStringLiteral("desktop-red-application-") + QString::fromLatin1(key)); }
    QPushButton *button(const char *key) const { return inSheet(QStringLiteral("desktop-red-application-") + QString::fromLatin1(key)); }
    QWidget *line(int index) const { return inSheet<QWidget>(QStringLiteral("desktop-red-application-line-%1").arg(index)); }
    template <typename T = QLineEdit>
    T *inLine(int index, const char *key) const
    {
        QWidget *editor = line(index);
        return editor ? editor->findChild<T *>(QStringLiteral("desktop-red-application-line-") + QString::fromLatin1(key)) : nullptr;
    }
    void type(QLineEdit *into, const QString &text)
    {
        ASSERT_NE(into, nullptr);
        into->setFocus();
        QTest::keyClicks(into, text);
    }
    void fillIdentity(const QString &taxpayerNum, const QString &allEleInvNo)
    {
        type(field("taxpayerNum"), taxpayerNum);
        type(field("blueAllEleInvNo"), allEleInvNo);
    }
    // The sheet over the ledger with the identity filled and one line of 106 typed.
    void openSheetWithATypedLine()
    {
        openLedger();
        openSheet();
        fillIdentity(QStringLiteral("913"), QStringLiteral("2431"));
        QTest::mouseClick(button("add-line"), Qt::LeftButton);
        type(inLine(0, "amount"), QStringLiteral("106"));
    }
    void choose(QComboBox *choice, const QString &value)
    {
        ASSERT_NE(choice, nullptr);
        const int index = choice->findData(value);
        ASSERT_GE(index, 0) << value.toStdString();
        choice->setCurrentIndex(index);
        Q_EMIT choice->activated(index);
    }
    void closeResult()
    {
        QPointer<BottomSheet> shown = resultSheet();
        ASSERT_TRUE(shown);
        shown->dismiss();
        EVENTUALLY_TRUE(shown.isNull(), 3000);
    }
    QString feedbackText() const
    {
        auto *label = page->findChild<QLabel *>(QStringLiteral("desktop-invoice-after-sale-feedback-text"));
        return label ? label->text() : QString();
    }
    static FakeResponse slowly(FakeResponse response)
    {
        response.delayMs = 300;
        return response;
    }
};

TEST_F(ApplicationSheetFixture, TheLedgerBoxOpensTheSheetPrefilledFromTheSelectedInvoice)
{
    openLedger();
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("desktop-red-application-selected-box")), nullptr);
    selectBlueInvoice();
    state()->setApplicationField(&RedInvoicePageState::ApplicationFields::taxpayerNum, QStringLiteral("9144"));
    // A load that keeps the selection prefills the application: blank fields and the default line.
    EXPECT_TRUE(waitForTask(state()->loadRedInvoiceWorkbench()));
    EXPECT_EQ(state()->applicationFields().taxpayerNum, "9144");
    EXPECT_EQ(state()->applicationFields().invoiceCode, "031");
    ASSERT_EQ(state()->confirmationItemRows().size(), 1);
    EXPECT_EQ(state()->confirmationItemRows().first().invoiceAmount, "-106.00");
    QWidget *box = page->findChild<QWidget *>(QStringLiteral("desktop-red-application-selected-box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("desktop-red-application-restored-box")), nullptr);
    QStringList boxTexts;
    for (QLabel *label : box->findChildren<QLabel *>())
        boxTexts.append(label->text());
    EXPECT_EQ(boxTexts, QStringList({QStringLiteral("外部蓝票已转入确认流程"), QStringLiteral("2431000001\n该蓝票当前需要进入确认单处理。")}));

    QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("desktop-red-application-continue")), Qt::LeftButton);
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    EXPECT_EQ(sheet()->panel()->height(), int(0.88 * page->height()));
    // Dragged between 60 % and 96 % of the window.
    ASSERT_TRUE(sheet()->panel()->isDraggable());
    sheet()->panel()->setHeightShare(0.3);
    EXPECT_DOUBLE_EQ(sheet()->panel()->heightShare(), 0.60);
    sheet()->panel()->setHeightShare(1.0);
    EXPECT_DOUBLE_EQ(sheet()->panel()->heightShare(), 0.96);
    EXPECT_EQ(field("taxpayerNum")->text(), "9144");  // typed before: kept
    EXPECT_EQ(field("invoiceCode")->text(), "031");
    EXPECT_EQ(field("invoiceNo")->text(), "889");
    EXPECT_EQ(field("blueAllEleInvNo")->text(), "2431000001");
    EXPECT_EQ(field("blueInvoiceDate")->text(), "20240506");
    EXPECT_EQ(field("account")->text(), "acc");
    EXPECT_TRUE(field("redApplySerialNo")->text().startsWith(QStringLiteral("KTRX")));
    EXPECT_EQ(inSheet<QLabel>(QStringLiteral("desktop-red-application-current-invoice"))->text(), "当前蓝票 R1\n华东买方 · 106.00");
    EXPECT_FALSE(inSheet<QLabel>(QStringLiteral("desktop-red-application-lookup"))->isVisible());
    ASSERT_NE(line(0), nullptr);
    EXPECT_EQ(line(1), nullptr);
    EXPECT_EQ(inLine(0, "goods")->text(), "咨询服务费");
    EXPECT_EQ(inLine(0, "amount")->text(), "-106.00");
    EXPECT_EQ(inLine<QComboBox>(0, "code")->currentText(), "3040502020200000000 现代服务");
    EXPECT_EQ(inLine<QComboBox>(0, "rate")->currentText(), "6%");
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_application_sheet"));

    // Prefilling again keeps a typed line; closing the sheet loses nothing.
    type(inLine(0, "goods"), QStringLiteral("X"));
    EXPECT_TRUE(waitForTask(state()->loadRedInvoiceWorkbench()));
    EXPECT_EQ(state()->confirmationItemRows().first().goodsName, "咨询服务费X");
    QTest::mouseClick(button("close"), Qt::LeftButton);
    EVENTUALLY_TRUE(sheet() == nullptr, 3000);
    EXPECT_EQ(state()->confirmationItemRows().first().goodsName, "咨询服务费X");

    // A reload without the invoice among the candidates drops it, and its box goes.
    invoice.issuedResults = Json::array();
    EXPECT_TRUE(waitForTask(state()->loadRedInvoiceWorkbench()));
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("desktop-red-application-selected-box")), nullptr);
}

TEST_F(ApplicationSheetFixture, EachEditorStaysWithItsOwnLine)
{
    openLedger();
    openSheet();
    ASSERT_EQ(state()->confirmationItemRows().size(), 0);  // nothing selected: no default line
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    ASSERT_NE(line(1), nullptr);
    type(inLine(0, "goods"), QStringLiteral("A"));
    QPointer<QWidget> second = line(1);
    QLineEdit *secondGoods = inLine(1, "goods");
    type(secondGoods, QStringLiteral("B"));
    state()->addApplicationItemRow();  // a change while typing keeps the field's text and focus
    EXPECT_TRUE(secondGoods->hasFocus());
    EXPECT_EQ(secondGoods->text(), "咨询服务费B");

    QTest::mouseClick(inLine<QPushButton>(0, "delete"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(second);
    EXPECT_EQ(line(0), second.data());
    EXPECT_EQ(inLine(0, "goods")->text(), "咨询服务费B");
    EXPECT_EQ(inLine<QLabel>(0, "title")->text(), "明细 1");
    EXPECT_EQ(state()->confirmationItemRows().size(), 2);
    EXPECT_EQ(state()->confirmationItemRows().first().goodsName, "咨询服务费B");

    // Deleting the only line leaves one blank line; "新增明细" adds the preset line below it.
    QTest::mouseClick(inLine<QPushButton>(1, "delete"), Qt::LeftButton);
    QTest::mouseClick(inLine<QPushButton>(0, "delete"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(state()->confirmationItemRows().size(), 1);
    EXPECT_TRUE(isInvoiceItemRowBlank(state()->confirmationItemRows().first()));
    EXPECT_EQ(inLine(0, "goods")->text(), "");
    EXPECT_EQ(inLine<QComboBox>(0, "code")->currentIndex(), -1);
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    EXPECT_EQ(inLine(1, "goods")->text(), "咨询服务费");
    EXPECT_EQ(inLine<QLabel>(1, "title")->text(), "明细 2");
}

TEST_F(ApplicationSheetFixture, CodeChoiceAndTypedAmountUpdateTheLine)
{
    openLedger();
    openSheet();
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    QTest::mouseClick(inLine<QPushButton>(0, "delete"), Qt::LeftButton);
    QTest::mouseClick(inLine<QPushButton>(0, "delete"), Qt::LeftButton);  // the only line: now blank
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    type(inLine(1, "goods"), QStringLiteral("Z"));

    choose(inLine<QComboBox>(0, "code"), QStringLiteral("3070101050100000000"));
    choose(inLine<QComboBox>(1, "code"), QStringLiteral("3070101050100000000"));
    const InvoiceItemRows &rows = state()->confirmationItemRows();
    EXPECT_EQ(rows[0].goodsName, "电子设备销售");
    EXPECT_EQ(inLine(0, "goods")->text(), "电子设备销售");
    EXPECT_EQ(rows[1].goodsName, "咨询服务费Z");
    for (int i : {0, 1}) {
        EXPECT_EQ(rows[i].unit, "台");
        EXPECT_EQ(rows[i].taxRateValue, "0.13");
        EXPECT_EQ(inLine<QComboBox>(i, "rate")->currentText(), "13%");
    }

    // 106 into a line of quantity -1.00, rate 0.06, tax-inclusive: stored recalculated, shown as typed.
    choose(inLine<QComboBox>(1, "rate"), QStringLiteral("0.06"));
    QLineEdit *amount = inLine(1, "amount");
    type(amount, QStringLiteral("106"));
    EXPECT_EQ(rows[1].invoiceAmount, "106.00");
    EXPECT_EQ(rows[1].unitPrice, "-106");
    EXPECT_EQ(rows[1].taxAmount, "6.00");
    EXPECT_EQ(amount->text(), "106");
    inLine(1, "goods")->setFocus();
    EXPECT_EQ(amount->text(), "106.00");
}

TEST_F(ApplicationSheetFixture, ApplyingSendsTheFormAndTurnsToTheLedgerAfterTheResult)
{
    openLedger();
    state()->selectRedFlowMode(InvoiceAfterSaleMode::issue);
    openSheet();
    EXPECT_FALSE(inSheet<QLabel>(QStringLiteral("desktop-red-application-current-invoice"))->isVisible());
    fillIdentity(QStringLiteral("913"), QStringLiteral("2431"));
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    type(inLine(0, "amount"), QStringLiteral("106"));
    ASSERT_TRUE(field("redApplySerialNo")->text().isEmpty());

    red.script(kApply, {slowly(FakeRedInvoiceBackend::providerReply(true, QStringLiteral("申请成功"), Json::parse(R"({"redBillNo":"RB9"})")))});
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    const QString serial = field("redApplySerialNo")->text();
    EXPECT_EQ(serial.size(), 20);
    EXPECT_TRUE(serial.startsWith(QStringLiteral("KTRX")));
    EXPECT_TRUE(state()->operationRunning(QStringLiteral("2.38::") + serial));
    EXPECT_EQ(button("submit")->text(), "提交中...");
    EXPECT_FALSE(button("submit")->isEnabled());
    EXPECT_EQ(button("lookup-button")->text(), "税局校验并带入");
    submitConfirmationApplication(page.get(), state());  // a second start sends nothing

    EVENTUALLY_TRUE(resultSheet() != nullptr, 3000);
    const auto bodies = red.bodiesOf(kApply);
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies.first().dump(),
              R"({"taxpayerNum":"913","shopNum":null,"payload":{"taxpayerNum":"913","redApplySerialNo":")" + serial.toStdString() +
                  R"(","invoiceCode":"","invoiceNo":"","blueAllEleInvNo":"2431","redReason":"01","applySource":"0","itemList":[)"
                  R"({"blueInvOrderNo":"1","goodsName":"咨询服务费","taxClassificationCode":"3040502020200000000","meteringUnit":"项",)"
                  R"("quantity":"-1.00","includeTaxFlag":"1","unitPrice":"-106.00","invoiceAmount":"-106.00","taxRateValue":"0.06","taxRateAmount":"-6.00"}]}})");
    EXPECT_EQ(state()->afterSaleMode(), InvoiceAfterSaleMode::issue);  // not before the result is closed
    closeResult();
    EVENTUALLY_EQ(red.countOf(kLedgerRead), 2, 3000);
    EVENTUALLY_TRUE(state()->runningOperations().isEmpty(), 3000);
    EXPECT_EQ(state()->afterSaleMode(), InvoiceAfterSaleMode::confirm);
    ASSERT_NE(sheet(), nullptr);  // the application sheet stays open
    EXPECT_EQ(button("submit")->text(), "申请确认单");
    EXPECT_EQ(field("redApplySerialNo")->text(), serial);
    // The serial was applied for: it is not sent a second time.
    EXPECT_FALSE(button("submit")->isEnabled());
    submitConfirmationApplication(page.get(), state());
    QApplication::processEvents();
    EXPECT_EQ(red.bodiesOf(kApply).size(), 1);
}

// A text beyond the length the server takes is kept whole and marked at its field, and the press
// is refused naming it; nothing is sent until it is shortened.
TEST_F(ApplicationSheetFixture, ATextBeyondWhatTheServerTakesIsRefusedAtItsField)
{
    openSheetWithATypedLine();
    const int max = kestrin::finance::kFinanceLineTextMax;
    QLineEdit *goods = inLine(0, "goods");
    ASSERT_NE(goods, nullptr);
    EVENTUALLY_TRUE(goods->isVisible(), 3000);  // a new line is shown once the sheet has laid it out
    const QString tooLong(max + 5, QChar(0x670D));
    goods->selectAll();
    goods->insert(tooLong);  // a paste
    EXPECT_EQ(goods->text(), tooLong);
    const QString problem = QStringLiteral("最多 %1 个字，已输入 %2 个字").arg(max).arg(max + 5);
    EXPECT_EQ(goods->toolTip(), problem);
    auto *mark = goods->findChild<QWidget *>(QStringLiteral("text-length-mark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());

    red.script(kApply, {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("申请成功"))});
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    EVENTUALLY_EQ(feedbackText(), QStringLiteral("项目名称：") + problem, 3000);
    EXPECT_TRUE(goods->hasFocus());
    QApplication::processEvents();
    EXPECT_EQ(red.countOf(kApply), 0);

    // Shortened to the limit, it is sent whole.
    goods->selectAll();
    goods->insert(tooLong.left(max));
    EXPECT_FALSE(mark->isVisible());
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    EVENTUALLY_EQ(red.countOf(kApply), 1, 3000);
    EXPECT_EQ(red.bodiesOf(kApply).first()["payload"]["itemList"][0]["goodsName"].get<std::string>(),
              tooLong.left(max).toStdString());
}

// An application whose answer was lost may have been filed: its serial is not sent again and the
// ledger is read again to tell.
// An application whose answer was lost is never sent again from the form; the page says the list
// was read again only once that read has shown it, and says so when it failed.
struct LostApplication : ApplicationSheetFixture, ::testing::WithParamInterface<bool>
{
};

TEST_P(LostApplication, IsNotSentAgainAndTheTextFollowsTheRead)
{
    const bool readFails = GetParam();
    openSheetWithATypedLine();
    FakeResponse dropped;
    dropped.closeWithoutResponse = true;
    red.script(kApply, {dropped});
    if (readFails)
        red.script(QStringLiteral("GET /invoice/after-sales/page"), {FakeResponse::envelope(nullptr, 500, QStringLiteral("售后服务异常"))});
    const int reads = red.countOf(kLedgerRead);
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    EVENTUALLY_TRUE(feedbackText().startsWith(QStringLiteral("申请确认单未收到答复")), 5000);
    EVENTUALLY_TRUE(state()->runningOperations().isEmpty(), 5000);
    EXPECT_EQ(red.countOf(kLedgerRead), reads + 1);
    if (readFails) {
        EVENTUALLY_TRUE(feedbackText().contains(QStringLiteral("未能刷新")), 5000) << feedbackText().toStdString();
        EXPECT_FALSE(feedbackText().contains(QStringLiteral("已刷新")));
    } else {
        EVENTUALLY_TRUE(feedbackText().contains(QStringLiteral("已刷新确认单列表")), 5000) << feedbackText().toStdString();
    }
    const int sent = red.countOf(kApply);
    EXPECT_FALSE(button("submit")->isEnabled());
    submitConfirmationApplication(page.get(), state());
    QApplication::processEvents();
    EXPECT_EQ(red.countOf(kApply), sent);
}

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

        ASSERT_TRUE(state()->selectedBlueInvoice().has_value());
        waitForTask(submitQuickRedInvoice(page.get(), state()));
        EXPECT_EQ(red.countOf(kQuickFlush), 0);
        EXPECT_TRUE(feedbackText().contains(QStringLiteral("结果未知"))) << feedbackText().toStdString();

        state()->setApplicationField(&RedInvoicePageState::ApplicationFields::serialNo, QStringLiteral("KTRX20240506000000099"));
        waitForTask(submitConfirmationApplication(page.get(), state()));
        EXPECT_EQ(red.countOf(kApply), 1);
        EXPECT_TRUE(feedbackText().contains(QStringLiteral("结果未知"))) << feedbackText().toStdString();
        QTest::mouseClick(button("close"), Qt::LeftButton);
        EVENTUALLY_TRUE(sheet() == nullptr, 3000);
    }
    // A read that shows the list settles it; then a quick flush of the same invoice is lost the same way.
    red.script(kAfterSalesRead, {FakeResponse::envelope(Json::object())});
    ASSERT_TRUE(waitForTask(state()->loadRedInvoiceWorkbench()));
    {
        SCOPED_TRACE("a lost quick flush, then an application");
        selectBlueInvoice();
        red.script(kQuickFlush, {dropped});
        red.script(kAfterSalesRead, {readFails});
        waitForTask(submitQuickRedInvoice(page.get(), state()));
        ASSERT_EQ(red.countOf(kQuickFlush), 1) << feedbackText().toStdString();
        EXPECT_TRUE(feedbackText().contains(QStringLiteral("列表未能刷新"))) << feedbackText().toStdString();

        selectBlueInvoice();
        openSheet();
        waitForTask(submitConfirmationApplication(page.get(), state()));
        EXPECT_EQ(red.countOf(kApply), 1);
        EXPECT_TRUE(feedbackText().contains(QStringLiteral("结果未知"))) << feedbackText().toStdString();
    }
}

TEST_F(ApplicationSheetFixture, AnApplicationCannotStartWhileATaxBureauCheckRuns)
{
    openSheetWithATypedLine();
    FakeResponse slowLookup = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("校验成功"), Json::parse(R"({
        "taxpayerNum":"913","blueAllEleInvNo":"2431","itemList":[{"goodsName":"税局明细","invoiceAmount":"-50.00"}]})"));
    slowLookup.delayMs = 500;
    red.script(kLookup, {slowLookup});
    red.script(kApply, {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("申请成功"))});
    QTest::mouseClick(button("lookup-button"), Qt::LeftButton);
    EXPECT_EQ(button("lookup-button")->text(), "校验中...");
    EXPECT_FALSE(button("submit")->isEnabled());
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    submitConfirmationApplication(page.get(), state());
    EVENTUALLY_TRUE(resultSheet() != nullptr, 5000);
    closeResult();
    EVENTUALLY_TRUE(state()->runningOperations().isEmpty(), 3000);
    EXPECT_EQ(red.countOf(kApply), 0);
    EXPECT_TRUE(button("submit")->isEnabled());
}

TEST_F(ApplicationSheetFixture, ATaxBureauCheckDuringAnApplicationNeitherFreesItsButtonNorChangesItsLines)
{
    openSheetWithATypedLine();
    const InvoiceItemRows typedLines = state()->confirmationItemRows();
    FakeResponse slowApply = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("申请成功"));
    slowApply.delayMs = 1200;
    red.script(kApply, {slowApply});
    red.script(kLookup, {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("校验成功"), Json::parse(R"({
        "taxpayerNum":"913","blueAllEleInvNo":"2431","itemList":[{"goodsName":"税局明细","invoiceAmount":"-50.00"}]})"))});
    QTest::mouseClick(button("submit"), Qt::LeftButton);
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
    red.script(kApply, {FakeRedInvoiceBackend::providerReply(false, QStringLiteral("蓝票已被勾选"))});
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    EVENTUALLY_TRUE(resultSheet() != nullptr, 3000);
    EXPECT_EQ(resultSheet()->findChild<QLabel *>(QStringLiteral("desktop-red-provider-result-outcome"))->text(), "未完成");
    const Json payload = red.bodiesOf(kApply).first()["payload"];
    EXPECT_EQ(payload["invoiceKind"], 82);
    EXPECT_EQ(payload["invoiceCode"], "031");
    EXPECT_EQ(payload["blueInvoiceDate"], "20240506");
    EXPECT_EQ(payload["account"], "acc");
    EXPECT_EQ(payload["itemList"][0]["invoiceAmount"], "-106.00");
    closeResult();
    EVENTUALLY_TRUE(state()->runningOperations().isEmpty(), 3000);
    EXPECT_EQ(red.countOf(kLedgerRead), 1);
    EXPECT_EQ(state()->afterSaleMode(), InvoiceAfterSaleMode::issue);
}

TEST_F(ApplicationSheetFixture, ChecksStopBeforeSendingWithTheirNotices)
{
    openLedger();
    openSheet();
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    EXPECT_EQ(feedbackText(), "请填写税号");
    QTest::mouseClick(button("lookup-button"), Qt::LeftButton);
    EXPECT_EQ(feedbackText(), "请先填写税号");
    type(field("taxpayerNum"), QStringLiteral("913"));
    type(field("invoiceCode"), QStringLiteral("031"));
    QTest::mouseClick(button("lookup-button"), Qt::LeftButton);
    EXPECT_EQ(feedbackText(), "税局校验至少需要数电发票号码，或发票代码 + 发票号码");
    type(field("invoiceNo"), QStringLiteral("889"));
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    EXPECT_EQ(feedbackText(), "请至少填写一条红冲明细");
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    QTest::mouseClick(inLine<QPushButton>(0, "delete"), Qt::LeftButton);  // the only line: blank
    type(inLine(0, "goods"), QStringLiteral("only a name"));
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    EXPECT_EQ(feedbackText(), "红冲明细至少要填写项目名称、税编、金额和税率");
    EXPECT_EQ(red.countOf(kApply) + red.countOf(kLookup), 0);
    EXPECT_TRUE(field("redApplySerialNo")->text().isEmpty());
    EXPECT_TRUE(state()->runningOperations().isEmpty());
}

// A typed red amount goes to the bureau as the typed rule reads it, or not at all: the field is
// marked and the submit names the line.
TEST_F(ApplicationSheetFixture, ALineAmountGoesAsReadOrIsRefusedAtItsField)
{
    const std::pair<const char *, const char *> refused[] = {
        {"100.005", "第 1 条明细红冲金额：金额最多保留两位小数"}, {"abc", "第 1 条明细红冲金额：请输入有效金额"},
        {"两个", "第 1 条明细红冲金额：请输入有效金额"},         {"1e39", "第 1 条明细红冲金额：请输入有效金额"},
        {"0,500", "第 1 条明细红冲金额：金额请用“.”表示小数"},
    };
    openLedger();
    openSheet();
    fillIdentity(QStringLiteral("913"), QStringLiteral("2431"));
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    const auto typeAmount = [&](const char *text) {
        auto *amount = qobject_cast<kestrin::ui::NumberField *>(inLine(0, "amount"));
        EXPECT_NE(amount, nullptr) << "the line amount is the shared number field";
        if (!amount)
            return amount;
        amount->clear();
        amount->setFocus();
        kestrin::testing::typeText(amount, QString::fromUtf8(text));
        return amount;
    };
    for (const auto &[typed, notice] : refused) {
        SCOPED_TRACE(typed);
        auto *amount = typeAmount(typed);
        ASSERT_NE(amount, nullptr);
        EXPECT_TRUE(amount->isMarked());
        QTest::mouseClick(button("submit"), Qt::LeftButton);
        EXPECT_EQ(feedbackText(), QString::fromUtf8(notice));
        EXPECT_TRUE(amount->hasFocus());
        EXPECT_EQ(red.countOf(kApply), 0);
    }
    auto *amount = typeAmount("1,000");
    ASSERT_NE(amount, nullptr);
    EXPECT_FALSE(amount->isMarked());
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    EVENTUALLY_EQ(red.bodiesOf(kApply).size(), 1, 3000);
    const Json line = red.bodiesOf(kApply).first()["payload"]["itemList"][0];
    EXPECT_EQ(line["invoiceAmount"], "-1000.00");
    EXPECT_EQ(line["unitPrice"], "-1000.00");
    EXPECT_EQ(line["taxRateAmount"], "-56.60");
}

TEST_F(ApplicationSheetFixture, TheTaxBureauCheckFillsWhatItReturns)
{
    openLedger();
    openSheet();
    type(field("taxpayerNum"), QStringLiteral("9144"));
    type(field("invoiceCode"), QStringLiteral("031"));
    type(field("blueAllEleInvNo"), QStringLiteral("2431"));
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    const Json withoutItems = Json::parse(R"({"taxpayerNum":" ","invoiceNo":"N9","blueInvoiceDate":"2024-05-06","sellerName":"卖方",
        "buyerTaxpayerNum":"9131","itemList":[]})");
    const Json withItems = Json::parse(R"({"itemList":[{"goodsName":"设备","invoiceAmount":"20","taxRateValue":"0.13"},
        {"goodsName":"配件","originalInvoiceAmount":"5"}]})");
    red.script(kLookup, {slowly(FakeRedInvoiceBackend::providerReply(true, QStringLiteral("校验通过"), withoutItems)),
                         FakeRedInvoiceBackend::providerReply(true, QStringLiteral("校验通过"), withItems)});
    QTest::mouseClick(button("lookup-button"), Qt::LeftButton);
    EXPECT_EQ(button("lookup-button")->text(), "校验中...");
    EXPECT_FALSE(button("lookup-button")->isEnabled());
    EXPECT_FALSE(button("submit")->isEnabled());  // the check's lines would replace the ones sent
    EVENTUALLY_TRUE(resultSheet() != nullptr, 3000);
    EXPECT_EQ(red.bodiesOf(kLookup).first().dump(),
              R"({"taxpayerNum":"9144","shopNum":null,"payload":{"taxpayerNum":"9144","applySource":"0","invoiceCode":"031","blueAllEleInvNo":"2431"}})");
    EXPECT_EQ(field("taxpayerNum")->text(), "9144");
    EXPECT_EQ(field("invoiceNo")->text(), "N9");
    EXPECT_EQ(field("blueInvoiceDate")->text(), "20240506");
    EXPECT_EQ(state()->confirmationItemRows().size(), 1);  // no items: the lines stay
    EXPECT_EQ(inSheet<QLabel>(QStringLiteral("desktop-red-application-lookup"))->text(), "税局返回：卖方 / -\n购买方：- / 9131\n蓝票金额：-");
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("desktop-red-application-restored-box")), nullptr);
    closeResult();
    EVENTUALLY_EQ(button("lookup-button")->text(), QStringLiteral("税局校验并带入"), 3000);

    QTest::mouseClick(button("lookup-button"), Qt::LeftButton);
    EVENTUALLY_TRUE(resultSheet() != nullptr, 3000);
    ASSERT_EQ(state()->confirmationItemRows().size(), 2);
    EXPECT_EQ(inLine(0, "goods")->text(), "设备");
    EXPECT_EQ(inLine(1, "amount")->text(), "-5.00");
    EXPECT_EQ(field("invoiceNo")->text(), "N9");  // blank in this reply: kept
    closeResult();
    auto *scroll = sheet()->panel()->findChild<QScrollArea *>(QStringLiteral("sheet-panel-scroll"));
    ASSERT_NE(scroll, nullptr);
    QApplication::processEvents();
    scroll->ensureWidgetVisible(line(1));
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_application_sheet_lines"));
}

TEST_F(ApplicationSheetFixture, ThrownErrorsAreErrorNoticesAndClearTheBusyKey)
{
    struct Case
    {
        const char *button;
        QString route, prefix;
    };
    for (const Case &c : {Case{"lookup-button", kLookup, QStringLiteral("税局校验失败：")}, Case{"submit", kApply, QStringLiteral("申请失败：")}}) {
        SCOPED_TRACE(c.button);
        openLedger();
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
        auto held = std::make_shared<kestrin::fakes::HeldResponse>();
        FakeResponse reply;
        reply.held = held;
        red.script(kApply, {reply});
        const int sent = red.countOf(kApply);
        QTest::mouseClick(button("submit"), Qt::LeftButton);
        EVENTUALLY_TRUE(held->isAttached(), 3000);
        kestrin::testing::SnackRecorder snacks{&window};
        page.reset();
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
    EXPECT_EQ(red.countOf(kLedgerRead), 1);
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_EQ(widget->findChild<BottomSheet *>(), nullptr) << widget->objectName().toStdString();
}

}  // namespace red_application_sheet_test_scope
