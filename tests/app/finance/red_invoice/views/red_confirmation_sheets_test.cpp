// The sheets of a viewed confirmation and of the tax bureau's downloaded confirmations: the values
// they read from a reply (tables), what the sheets show for short or unusual replies, and both
// opened from the red-invoice page against the fake invoice service.
#include "../../invoice/invoice_test_support.h"
#include "app/finance/red_invoice/red_confirmation_results.h"
#include "app/finance/red_invoice/views/red_confirmation_list_view.h"
#include "app/finance/red_invoice/views/red_confirmation_sheets.h"
#include "app/finance/red_invoice/views/red_invoice_page.h"
#include "app/ui/controls/sheet_panel.h"
#include "fakes/fake_red_invoice_backend.h"
#include "support/eventually.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace red_confirmation_sheets_test_scope {
using namespace kestrin::finance;
using namespace invoice_testing;
using kestrin::fakes::FakeRedInvoiceBackend;

// The colours expected for the status of a downloaded confirmation: red for failure words, green
// for a good outcome and blue for the rest. They are compared as colours and, on the sheet, by
// name within the style text.
const QColor kRed(0xE5, 0x39, 0x35);
const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kBlue(0x15, 0x65, 0xC0);

// The first line with the label decides. A missing line gives a marker of its own, so a test can
// tell a line that was left out from one that shows "-".
QString lineValue(const QList<ResultInfoLine> &lines, const QString &label)
{
    for (const ResultInfoLine &line : lines)
        if (line.label == label)
            return line.value;
    return QStringLiteral("<no line>");
}

// The value shown on the line of that label inside the view; "<no line>" without one.
QString shownValue(const QWidget *view, const QString &label)
{
    // The label is part of the row's object name, and the search goes through all levels below the
    // view. Where several cards have the same label, pass the card itself to read that card's
    // value.
    const auto *row = view->findChild<QWidget *>(QStringLiteral("desktop-red-result-row-") + label);
    return row ? row->findChild<QLabel *>(QStringLiteral("desktop-red-result-row-value"))->text() : QStringLiteral("<no line>");
}

// The record the page asked about. Its values differ from those in the replies below, so a shown
// value tells its source: RB1 comes from the record and AB9 from the reply. State 84 has the label
// 购销双方已确认.
RedConfirmationRecord askedRecord()
{
    RedConfirmationRecord record;
    record.taxpayerNum = QStringLiteral("913");
    record.redBillNo = QStringLiteral("RB1");
    record.redApplySerialNo = QStringLiteral("KTRX1");
    record.processState = QStringLiteral("84");
    return record;
}

// For the fields a record also has, the order is reply, then record, then dash. Seller, buyer,
// date and total have no value in this record, so they go from the reply straight to the dash.
TEST(ConfirmationDetailLines, TheReplyFirstThenTheRecordAskedForThenADash)
{
    struct Case
    {
        const char *data;
        const char *label;
        const char *value;
    };
    // A blank, empty or null value counts as missing. In the second row redBillNo is " ", so
    // applyBillNo is read and trimmed from " AB9 " to AB9 before the record's RB1 is considered.
    // Numbers become text as they are, such as 113.5.
    const Case cases[] = {
        {R"({})", "确认单号", "RB1"},
        {R"({"redBillNo":" ","applyBillNo":" AB9 "})", "确认单号", "AB9"},
        {R"({"redBillNo":null,"applyBillNo":"AB9"})", "确认单号", "AB9"},
        {R"({"redApplySerialNo":"KTRX9"})", "申请流水号", "KTRX9"},
        {R"({})", "申请流水号", "KTRX1"},
        {R"({"taxpayerNum":""})", "税号", "913"},
        {R"({})", "销售方", "- / -"},
        {R"({"sellerName":"甲公司"})", "销售方", "甲公司 / -"},
        {R"({"buyerName":"乙公司","buyerTaxpayerNum":"9144"})", "购买方", "乙公司 / 9144"},
        {R"({})", "状态", "购销双方已确认"},  // the record's label
        {R"({"statusMsg":"  "})", "状态", "购销双方已确认"},
        {R"({"statusMsg":" 已作废 "})", "状态", "已作废"},
        {R"({"invoiceDate":"2024-05-01"})", "蓝票日期", "2024-05-01"},
        {R"({})", "蓝票日期", "-"},
        {R"({"invoiceTotalAmount":"","blueInvTotalAmount":113.5})", "价税合计", "113.5"},
        {R"({"invoiceTotalAmount":-100})", "价税合计", "-100"},
    };
    for (const Case &c : cases) {
        const auto lines = confirmationDetailLines(askedRecord(), Json::parse(c.data));
        // The number of lines does not depend on the reply: an empty object gives nine as well,
        // with the gaps filled from the record or by a dash.
        EXPECT_EQ(lines.size(), 9);
        EXPECT_EQ(lineValue(lines, QString::fromUtf8(c.label)), QString::fromUtf8(c.value)) << c.data;
    }
    // Neither reply nor record names it.
    EXPECT_EQ(lineValue(confirmationDetailLines(RedConfirmationRecord{}, Json::object()), QStringLiteral("确认单号")), "-");
    // A default record has no values to fall back on, so the dash is reached for fields that
    // otherwise come from the record.
    EXPECT_EQ(lineValue(confirmationDetailLines(RedConfirmationRecord{}, Json::object()), QStringLiteral("税号")), "-");
}

// Both functions prefer the digital number and otherwise join code and number with a slash, or
// show the one that is there. They differ in the keys they accept, so each reply is given to both.
TEST(ConfirmationBlueNumbers, TheDetailAlsoReadsInvoiceCodeAndNumberTheDownloadDoesNot)
{
    struct Case
    {
        const char *data;
        const char *detail;
        const char *download;
    };
    // In the fourth row the blue code is blank. The detail goes on to invoiceCode and shows
    // 032/889, while the download does not read that key and shows 889 alone. Code and number are
    // each looked up separately.
    const Case cases[] = {
        {R"({"blueAllEleInvNo":" 2431 ","blueInvoiceCode":"031","blueInvoiceNo":"889"})", "2431", "2431"},
        {R"({"blueAllEleInvNo":"","blueInvoiceCode":"031","blueInvoiceNo":"889"})", "031/889", "031/889"},
        {R"({"invoiceCode":"031","invoiceNo":"889"})", "031/889", "-"},
        {R"({"blueInvoiceCode":" ","invoiceCode":"032","blueInvoiceNo":"889"})", "032/889", "889"},
        {R"({"blueInvoiceNo":"889"})", "889", "889"},
        {R"({"blueInvoiceCode":"031"})", "031", "031"},
        {R"({"blueAllEleInvNo":null})", "-", "-"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(detailBlueNumber(Json::parse(c.data)), QString::fromUtf8(c.detail)) << c.data;
        EXPECT_EQ(downloadedBlueNumber(Json::parse(c.data)), QString::fromUtf8(c.download)) << c.data;
    }
}

// The colour is worked out from the text that was chosen, not from the entry, so the two steps are
// checked one after the other on the same entry.
TEST(DownloadedConfirmationStatus, TextAndColourFailureWordsFirst)
{
    struct Case
    {
        const char *entry;
        const char *text;
        QColor colour;
    };
    // The text comes from statusMsg, then confirmationStatus, then processState, then a dash. 作废成功
    // holds a success word too and is still red, because failure words are tested first. An entry
    // in state 84 with 开具失败 is red for the same reason.
    const Case cases[] = {
        {R"({"statusMsg":"作废成功"})", "作废成功", kRed},
        {R"({"statusMsg":"处理异常"})", "处理异常", kRed},
        {R"({"statusMsg":"开具失败","processState":"84"})", "开具失败", kRed},
        {R"({"statusMsg":" 已确认 "})", "已确认", kGreen},
        {R"({"statusMsg":"","confirmationStatus":"无需确认"})", "无需确认", kGreen},
        {R"({"statusMsg":"下载成功"})", "下载成功", kGreen},
        {R"({"statusMsg":" ","processState":82})", "82", kBlue},
        {R"({})", "-", kBlue},
    };
    for (const Case &c : cases) {
        const QString text = downloadStatusText(Json::parse(c.entry));
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.entry;
        EXPECT_EQ(downloadStatusColor(text), c.colour) << c.entry;
    }
    // Blanks around the text do not change its colour, so a caller may pass a status that has not
    // been trimmed.
    EXPECT_EQ(downloadStatusColor(QStringLiteral("  已确认  ")), kGreen);
}

// Each reply goes through the preparation first, and the summary and the cards' lines are then
// made from its result. The three are checked together so that the count and the confirmations
// cannot drift apart.
TEST(ConfirmationDownloadPreparation, SerialFileAndReturnedConfirmations)
{
    struct Case
    {
        const char *data;
        const char *serial;
        const char *count;
        const char *file;  // "<no line>": no "结果文件" line
        QStringList bills;
    };
    // In the second row the top-level BS1 wins over BS2 in the payload, and the empty object, the
    // text and the null are dropped from the list, which leaves two of five. When nothing usable
    // is left, the reply itself counts as one confirmation if it has the redBillNo key. A payload
    // that is plain text is passed over.
    const Case cases[] = {
        {R"({"redBillNo":"RB7","payload":{"businessSerialNo":"BS2"}})", "BS2", "1", "<no line>", {"RB7"}},
        {R"({"businessSerialNo":" BS1 ","payload":{"businessSerialNo":"BS2"},"fileUrl":"https://f/x.zip",
             "redInfoTableList":[{}, "RB0", null, {"redBillNo":"RB8"}, {"applyBillNo":"AB9"}]})",
         "BS1", "2", "https://f/x.zip", {"RB8", "AB9"}},
        {R"({"redInfoTableList":[],"redBillNo":"RB7","fileUrl":" "})", "-", "1", "<no line>", {"RB7"}},
        {R"({"redInfoTableList":[{}],"redBillNo":null})", "-", "1", "<no line>", {"-"}},  // the key alone counts
        {R"({"businessSerialNo":"BS1","payload":"BS2"})", "BS1", "0", "<no line>", {}},
        {R"({})", "-", "0", "<no line>", {}},
    };
    for (const Case &c : cases) {
        const ConfirmationDownloadResult download = prepareConfirmationDownload(Json::parse(c.data));
        const auto summary = confirmationDownloadSummary(download);
        EXPECT_EQ(lineValue(summary, QStringLiteral("业务流水号")), QString::fromUtf8(c.serial)) << c.data;
        EXPECT_EQ(lineValue(summary, QStringLiteral("结果数量")), QString::fromUtf8(c.count)) << c.data;
        EXPECT_EQ(lineValue(summary, QStringLiteral("结果文件")), QString::fromUtf8(c.file)) << c.data;
        // The bill numbers are read back through the lines a card would show, so the order of the
        // confirmations and the step from redBillNo to applyBillNo are covered too.
        QStringList bills;
        for (const Json &confirmation : download.confirmations)
            bills.append(lineValue(downloadedConfirmationLines(confirmation), QStringLiteral("确认单号")));
        EXPECT_EQ(bills, c.bills) << c.data;
    }
}

// Unlike the detail, these lines vary in number: the item count is left out when there is nothing
// to count, where other missing values show a dash.
TEST(DownloadedConfirmationLines, ItemCountOnlyWithItemsAndTheUpdateTimeForAMissingApplyTime)
{
    const auto withItems = downloadedConfirmationLines(Json::parse(R"({"itemList":[{},{}],"updateTime":"2024-05-02"})"));
    // Two empty objects count as two, since the number is the length of the list and does not
    // depend on what the items hold.
    EXPECT_EQ(lineValue(withItems, QStringLiteral("明细条数")), "2");
    EXPECT_EQ(lineValue(withItems, QStringLiteral("申请时间")), "2024-05-02");
    EXPECT_EQ(lineValue(withItems, QStringLiteral("购买方")), "-");
    // The second reply holds text that looks like a list. It is not an array, so it gives no
    // count, just like an empty list or a missing key.
    for (const char *data : {R"({"itemList":[]})", R"({"itemList":"[{}]"})", R"({})"})
        EXPECT_EQ(lineValue(downloadedConfirmationLines(Json::parse(data)), QStringLiteral("明细条数")), "<no line>") << data;
}

TEST(ConfirmationDetailSheetView, ItemCardsOrTheEmptyText)
{
    struct Case
    {
        const char *data;
        int cards;
    };
    // An itemList that is an object is treated like a missing one and gives the empty text, not a
    // card made from its fields.
    for (const Case &c : {Case{R"({})", 0}, Case{R"({"itemList":[]})", 0}, Case{R"({"itemList":{"itemName":"x"}})", 0},
                          Case{R"({"itemList":[{"goodsName":" 咨询费 ","meteringUnit":"项","quantity":1,"taxRateValue":0.06}]})", 1},
                          Case{R"({"itemList":[{"itemName":"甲"},{"itemName":"乙"}]})", 2}}) {
        ProviderInvokeResult reply;
        reply.success = true;
        reply.data = Json::parse(c.data);
        // The sheet is built without a page or a parent, so the test owns it and has to delete it.
        std::unique_ptr<QWidget> view(ConfirmationDetailSheet(askedRecord(), reply));
        const auto *empty = view->findChild<QLabel *>(QStringLiteral("desktop-red-confirmation-detail-sheet-empty"));
        EXPECT_EQ(empty != nullptr, c.cards == 0) << c.data;
        if (empty)
            EXPECT_EQ(empty->text(), "当前返回结果里没有确认单明细。");
        // Cards are numbered from 0, so the last of two is item-1. With no cards the name ends in
        // "-1" and must not be found. Together with the next check, that no card has the number
        // after the last, this pins the highest card.
        EXPECT_EQ(view->findChild<QWidget *>(QStringLiteral("desktop-red-confirmation-detail-item-%1").arg(c.cards - 1)) != nullptr,
                  c.cards > 0) << c.data;
        EXPECT_EQ(view->findChild<QWidget *>(QStringLiteral("desktop-red-confirmation-detail-item-%1").arg(c.cards)), nullptr) << c.data;
        EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("desktop-red-confirmation-detail-sheet-outcome"))->text(), "成功");
    }
    // This reply leaves success at its default, and the outcome reads 未完成. The item is shown all
    // the same, so the outcome does not decide whether the items appear.
    ProviderInvokeResult reply;
    reply.data = Json::parse(R"({"itemList":[{"goodsName":" 咨询费 ","meteringUnit":"项","quantity":1,"taxRateValue":0.06}]})");
    std::unique_ptr<QWidget> view(ConfirmationDetailSheet(askedRecord(), reply));
    const QWidget *item = view->findChild<QWidget *>(QStringLiteral("desktop-red-confirmation-detail-item-0"));
    ASSERT_NE(item, nullptr);
    // The title counts from 1 while the object name counts from 0, so item-0 is headed 明细 1.
    EXPECT_EQ(item->findChild<QLabel *>(QStringLiteral("desktop-red-confirmation-detail-item-title"))->text(), "明细 1");
    EXPECT_EQ(shownValue(item, QStringLiteral("项目名称")), "咨询费");
    EXPECT_EQ(shownValue(item, QStringLiteral("单位")), "项");
    EXPECT_EQ(shownValue(item, QStringLiteral("数量")), "1");
    EXPECT_EQ(shownValue(item, QStringLiteral("税率")), "0.06");
    // The item has no specification under the keys read for it, so the line stays and shows a
    // dash.
    EXPECT_EQ(shownValue(item, QStringLiteral("规格型号")), "-");
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("desktop-red-confirmation-detail-sheet-outcome"))->text(), "未完成");
}

TEST(ConfirmationDownloadSheetView, CardsWithColouredStatusOrTheEmptyText)
{
    // Neither reply in this test sets success. The first has a message and no hint, the second a
    // hint and no message, so each label is seen both present and absent.
    ProviderInvokeResult reply;
    reply.message = QStringLiteral("下载完成");
    reply.data = Json::parse(R"({"businessSerialNo":"BS1","redInfoTableList":[
        {"redBillNo":"RB8","statusMsg":"作废成功"},{"redBillNo":"RB9","processState":"82"}]})");
    // The sheet takes the reply for its message and hint and the prepared result for its summary
    // and cards. Both come from the same data here, as the two belong together.
    std::unique_ptr<QWidget> view(ConfirmationDownloadSheet(reply, prepareConfirmationDownload(reply.data)));
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("desktop-red-confirmation-download-sheet-message"))->text(), "下载完成");
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("desktop-red-confirmation-download-sheet-hint")), nullptr);
    EXPECT_EQ(shownValue(view.get(), QStringLiteral("结果数量")), "2");
    EXPECT_EQ(shownValue(view.get(), QStringLiteral("结果文件")), "<no line>");
    const QWidget *second = view->findChild<QWidget *>(QStringLiteral("desktop-red-confirmation-download-card-1"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(shownValue(second, QStringLiteral("确认单号")), "RB9");
    // The second confirmation has no status message, so its state number is shown as it is, in
    // blue. The lookup goes through the second card because the first has a status label of the
    // same name.
    EXPECT_EQ(second->findChild<QLabel *>(QStringLiteral("desktop-red-confirmation-download-status"))->text(), "82");
    EXPECT_TRUE(second->findChild<QLabel *>(QStringLiteral("desktop-red-confirmation-download-status"))->styleSheet().contains(kBlue.name()));
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("desktop-red-confirmation-download-sheet-empty")), nullptr);

    ProviderInvokeResult empty;
    empty.actionHint = QStringLiteral("请稍后再下载");
    // A reply without data still prepares to a valid result with no confirmations; the summary
    // remains and shows a dash for the serial.
    std::unique_ptr<QWidget> emptyView(ConfirmationDownloadSheet(empty, prepareConfirmationDownload(empty.data)));
    EXPECT_EQ(emptyView->findChild<QLabel *>(QStringLiteral("desktop-red-confirmation-download-sheet-empty"))->text(),
              "当前还没有返回可展示的下载结果。");
    EXPECT_EQ(emptyView->findChild<QLabel *>(QStringLiteral("desktop-red-confirmation-download-sheet-message")), nullptr);
    EXPECT_EQ(emptyView->findChild<QLabel *>(QStringLiteral("desktop-red-confirmation-download-sheet-hint"))->text(), "请稍后再下载");
    EXPECT_EQ(shownValue(emptyView.get(), QStringLiteral("业务流水号")), "-");
}

// The page against the fake invoice service, on its confirmation ledger.
struct ConfirmationSheetFlow : ::testing::Test
{
    // The order of these members matters. The fakes hold on to the server and so come after it,
    // and the page comes last so that it is destroyed first, while the server it talks to still
    // exists.
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    FakeRedInvoiceBackend red{server};
    std::unique_ptr<RedInvoicePage> page;

    void openLedger(const char *confirmations)
    {
        // The confirmations are set before the page exists, so its reads find them. The switch to
        // the ledger waits until the page's own loading is over.
        red.redConfirmations = Json::parse(confirmations);
        page = std::make_unique<RedInvoicePage>(liveInvoiceRepository(server));
        page->resize(1000, 800);
        page->show();
        EVENTUALLY_TRUE(!page->state()->pageLoading(), 3000);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("invoice-after-sale-mode-confirm-action")), Qt::LeftButton);
    }
    QPushButton *button(const QString &key) const { return page->findChild<QPushButton *>(key); }
    // The first ledger row's painted "查看确认单".
    RedConfirmationListView *ledger() const
    {
        // A rebuilt list gets its geometry through a posted layout request. Delivering that first
        // makes the button rectangles current. The page replaces the list when an operation starts
        // or ends, so fetch it anew and do not keep the pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return page->findChild<RedConfirmationListView *>(QStringLiteral("desktop-red-confirmation-list"));
    }
    // A null rectangle stands for a ledger that is not there yet, so a test can check for it
    // before clicking.
    QRect viewArea() const { return ledger() ? ledger()->buttonRect(0, QStringLiteral("desktop-red-confirmation-view")) : QRect(); }
    // Needs a ledger on the page. Row 0 and button 0 are the first row's view button, the same one
    // that viewArea() finds by key.
    bool viewEnabled() const { return ledger()->paintedButtonEnabled(0, 0); }
    kestrin::ui::BottomSheet *sheet(const QString &key) const { return page->findChild<kestrin::ui::BottomSheet *>(key); }
};

TEST_F(ConfirmationSheetFlow, ViewingOpensTheDetailAt88PercentAndItsCloseEndsTheOperation)
{
    openLedger(R"([{"taxpayerNum":"913","redBillNo":"RB1","redApplySerialNo":"KTRX1","processState":"84"}])");
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.29"),
               {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("查询成功"), Json::parse(R"({
                   "redBillNo":"RB1","blueInvoiceCode":"031","blueInvoiceNo":"889","sellerName":"上海甲科技有限公司",
                   "sellerTaxpayerNum":"913","buyerName":"乙公司","statusMsg":"购销双方已确认","invoiceTotalAmount":"-106.00",
                   "itemList":[{"itemName":"*信息技术服务*咨询费","itemUnitName":"项","itemQuantity":"-1","itemPrice":"-100.00",
                                "taxRate":"0.06","taxAmount":"-6.00"}]})"))});
    ASSERT_FALSE(viewArea().isNull());
    // The row's button is painted and not a widget, so the click goes to the list's viewport at
    // the centre of the button's rectangle.
    QTest::mouseClick(ledger()->viewport(), Qt::LeftButton, {}, viewArea().center());
    kestrin::ui::BottomSheet *detail = nullptr;
    // The sheet is looked up again on each try and kept in the same expression, so the pointer is
    // set once the wait succeeds.
    EVENTUALLY_TRUE((detail = sheet(QStringLiteral("desktop-red-confirmation-detail-sheet"))) != nullptr, 3000);
    // A viewed confirmation has a sheet of its own; the general result sheet must not open beside
    // it.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("desktop-red-provider-result-sheet")), nullptr);
    EXPECT_EQ(detail->panel()->height(), 704);  // 88 % of 800
    EXPECT_EQ(detail->panel()->findChild<QLabel *>(QStringLiteral("sheet-panel-title"))->text(), "确认单详情");
    EXPECT_EQ(shownValue(detail, QStringLiteral("蓝票号码")), "031/889");
    EXPECT_EQ(shownValue(detail, QStringLiteral("销售方")), "上海甲科技有限公司 / 913");
    // The scripted reply has no application serial, so KTRX1 comes from the ledger record. The
    // blue number above comes from the reply, which has code and number but no digital number.
    EXPECT_EQ(shownValue(detail, QStringLiteral("申请流水号")), "KTRX1");
    QApplication::processEvents();  // the page shows a rebuilt list on the next turn of the loop
    EXPECT_FALSE(viewEnabled());  // busy while the sheet is open
    EXPECT_EQ(red.bodiesOf(QStringLiteral("POST /invoice/provider/invoke/2.29")).first()["payload"].dump(),
              R"({"taxpayerNum":"913","redApplySerialNo":"KTRX1","redBillNo":"RB1"})");
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_confirmation_detail_sheet"));

    QTest::mouseClick(button(QStringLiteral("desktop-red-confirmation-detail-sheet-close")), Qt::LeftButton);
    EVENTUALLY_TRUE(sheet(QStringLiteral("desktop-red-confirmation-detail-sheet")) == nullptr, 3000);
    // The operation outlasts the closing of the sheet by a moment. The button is read after the
    // operation has ended and the list has been rebuilt, or it could still be the busy one.
    EVENTUALLY_TRUE(page->state()->runningOperations().isEmpty(), 3000);
    QApplication::processEvents();
    EXPECT_TRUE(viewEnabled());
    EXPECT_EQ(red.countOf(QStringLiteral("GET /invoice/after-sales/red-confirmations")), 1);  // viewing does not reload
}

TEST_F(ConfirmationSheetFlow, DownloadingOpensTheDownloadSheetAt82PercentThenReloads)
{
    openLedger(R"([{"taxpayerNum":"913","redBillNo":"RB1","redApplySerialNo":"KTRX1","businessSerialNo":"BS1","processState":"84"}])");
    red.script(QStringLiteral("POST /invoice/provider/invoke/2.33"),
               {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("下载完成"), Json::parse(R"({
                   "payload":{"businessSerialNo":"BS1"},"fileUrl":"https://files.example/red/BS1.zip",
                   "redInfoTableList":[{"redBillNo":"RB1","blueAllEleInvNo":"2431000001","taxpayerNum":"913","buyerName":"乙公司",
                                        "invoiceTotalAmount":"-106.00","statusMsg":"购销双方已确认","applyTime":"2024-05-01 10:00:00",
                                        "itemList":[{}]},
                                       {"redBillNo":"RB2","blueInvoiceCode":"031","blueInvoiceNo":"889","statusMsg":"已作废成功"},
                                       {"redBillNo":"RB3","processState":"82"}]})"))});
    // Downloading belongs to the whole ledger and has a real button, so it is clicked directly and
    // not through the painted list.
    QTest::mouseClick(button(QStringLiteral("desktop-red-download-confirmations")), Qt::LeftButton);
    kestrin::ui::BottomSheet *download = nullptr;
    EVENTUALLY_TRUE((download = sheet(QStringLiteral("desktop-red-confirmation-download-sheet"))) != nullptr, 3000);
    EXPECT_EQ(download->panel()->height(), 656);  // 82 % of 800
    EXPECT_EQ(download->panel()->findChild<QLabel *>(QStringLiteral("sheet-panel-title"))->text(), "局端确认单下载结果");
    // The reply has its serial inside the payload alone, so this also covers the step from the top
    // level to the payload on the way through the page.
    EXPECT_EQ(shownValue(download, QStringLiteral("业务流水号")), "BS1");
    EXPECT_EQ(shownValue(download, QStringLiteral("结果数量")), "3");
    EXPECT_EQ(shownValue(download, QStringLiteral("结果文件")), "https://files.example/red/BS1.zip");
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_confirmation_download_sheet"));
    // With the sheet open the ledger has been read once, on opening. The second read follows the
    // close, so the reload is tied to the end of the sheet and not to the arrival of the reply.
    EXPECT_EQ(red.countOf(QStringLiteral("GET /invoice/after-sales/red-confirmations")), 1);

    QTest::mouseClick(button(QStringLiteral("desktop-red-confirmation-download-sheet-close")), Qt::LeftButton);
    EVENTUALLY_EQ(red.countOf(QStringLiteral("GET /invoice/after-sales/red-confirmations")), 2, 3000);
    EVENTUALLY_TRUE(page->state()->runningOperations().isEmpty(), 3000);
}

}  // namespace red_confirmation_sheets_test_scope
