// The quick red invoice's search offscreen against the fake invoice service: the checks of the
// typed number and date, the system's own matches, the tax bureau's lookup (2.36) and its verdicts,
// starting a red invoice from either kind of result, reset and re-choosing the mode, a newer search
// overtaking an older one, the page closing mid-search, and the date picker.
#include "../../invoice/invoice_test_support.h"
#include "app/finance/red_invoice/views/red_invoice_page.h"
#include "app/ui/format/clock.h"
#include "fakes/fake_red_invoice_backend.h"
#include "support/eventually.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace red_quick_search_test_scope {
using namespace kestrin::finance;
using namespace invoice_testing;
using kestrin::fakes::FakeRedInvoiceBackend;
using kestrin::fakes::HeldResponse;
using Tone = InvoiceFeedbackTone;

// The fake red-invoice service counts its routes by method and path, while the server's request
// log is searched by path alone.
const QString kLookupRoute = QStringLiteral("POST /invoice/provider/invoke/2.36");
const QString kResultsPath = QStringLiteral("/invoice/results/page");

// A bureau answer for the number 1234 that allows a direct red invoice, with two lines.
Json listedLookup()
{
    // The applySource, entryStatusCode and vatPurposeCode given here let the page go on directly,
    // and the verdict test replaces these three. The two lines of -100.00 add up to the total of
    // 200 with the sign turned.
    return Json::parse(R"({"taxpayerNum":"91310000MA1K0002","sellerTaxpayerNum":"91310000MA1K0002","buyerName":"丙贸易公司",
        "blueAllEleInvNo":"24310000000000001234","blueInvoiceDate":"20240501","blueInvoiceKind":81,"blueInvTotalAmount":"200",
        "applySource":"0","entryStatusCode":"00","vatPurposeCode":"",
        "itemList":[{"goodsName":"咨询费","invoiceAmount":"-100.00","taxRateValue":"0.06","includeTaxFlag":"1"},
                    {"goodsName":"培训费","invoiceAmount":"-100.00","taxRateValue":"0.06","includeTaxFlag":"1"}]})");
}

QDialog *visibleDatePicker()
{
    // The picker is a window of its own, so it is searched for among the top-level widgets. A
    // hidden one does not count, and null means that none is open.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("date-picker-dialog") && w->isVisible())
            return qobject_cast<QDialog *>(w);
    return nullptr;
}

// Waits for the picker and records a failure if it does not come. The result can still be null,
// because a function that returns a value cannot use the fatal assertions, so the callers check
// it.
QDialog *shownDatePicker()
{
    EXPECT_TRUE(kestrin::testing::waitFor([&] { return visibleDatePicker() != nullptr; }))
        << "the date picker did not open";
    return visibleDatePicker();
}

// The order of the members matters: the fakes and the repository are built on server, and page,
// declared after them, is destroyed before them.
struct QuickSearchFixture : ::testing::Test
{
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    FakeRedInvoiceBackend red{server};
    std::shared_ptr<HttpInvoiceRepository> repository = liveInvoiceRepository(server);
    std::unique_ptr<RedInvoicePage> page;
    QList<std::pair<QString, Tone>> messages;

    // R3 to R8 each miss for a reason of their own: R3 by redFlushStatus 2, R4 by invoiceType 2,
    // R5 by having a source serial, R6 by its June date, R7 by its number and R8 by resultStatus
    // 1. R1 matches because its long number contains 1234.
    QuickSearchFixture()
    {
        // R1 and R2 match "1234" on 2024-05-01 (R2 has no issue date); the others never do.
        invoice.issuedResults = Json::parse(R"([
            {"invoiceReqSerialNo":"R1","electronicInvoiceNo":"24310000000000001234","resultStatus":"2","redFlushStatus":"0",
             "issueTime":"2024-05-01 10:20:00","buyerName":"上海甲公司","totalAmount":106,"invoiceType":1,"invoiceKind":0,"account":"B-ACC"},
            {"invoiceReqSerialNo":"R2","electronicInvoiceNo":"1234","resultStatus":"2","redFlushStatus":"0","buyerName":"乙公司","totalAmount":50},
            {"invoiceReqSerialNo":"R3","electronicInvoiceNo":"1234","resultStatus":"2","redFlushStatus":"2","issueTime":"2024-05-01"},
            {"invoiceReqSerialNo":"R4","electronicInvoiceNo":"1234","resultStatus":"2","invoiceType":2,"issueTime":"2024-05-01"},
            {"invoiceReqSerialNo":"R5","electronicInvoiceNo":"1234","resultStatus":"2","sourceInvoiceReqSerialNo":"R0","issueTime":"2024-05-01"},
            {"invoiceReqSerialNo":"R6","electronicInvoiceNo":"1234","resultStatus":"2","issueTime":"2024-06-01"},
            {"invoiceReqSerialNo":"R7","electronicInvoiceNo":"5678","resultStatus":"2","issueTime":"2024-05-01"},
            {"invoiceReqSerialNo":"R8","electronicInvoiceNo":"1234","resultStatus":"1","issueTime":"2024-05-01"}])");
    }

    RedInvoicePageState *state() const { return page->state(); }
    template <typename T = QPushButton>
    T *find(const QString &key) const { return page->findChild<T *>(key); }
    QLineEdit *numberField() const { return find<QLineEdit>(QStringLiteral("desktop-invoice-red-flush-electronic-no")); }
    QLineEdit *dateField() const { return find<QLineEdit>(QStringLiteral("desktop-invoice-red-flush-invoice-date")); }
    QWidget *pane() const { return find<QWidget>(QStringLiteral("desktop-invoice-red-flush-search-pane")); }
    // Rows being replaced linger hidden until deleted: only the shown ones count.
    QWidget *candidate(int index) const
    {
        for (QWidget *row : page->findChildren<QWidget *>(QStringLiteral("desktop-invoice-red-flush-candidate-%1").arg(index)))
            if (row->isVisibleTo(page.get()))
                return row;
        return nullptr;
    }
    QString candidateText(int index, const char *part) const
    {
        // A missing row or label gives an empty string, so an expectation fails with a readable
        // difference instead of a null pointer being used.
        QLabel *label = candidate(index) ? candidate(index)->findChild<QLabel *>(QStringLiteral("desktop-invoice-red-flush-candidate-") + QLatin1String(part))
                                         : nullptr;
        return label ? label->text() : QString();
    }
    // Collects the hints that are shown, in the order in which they are found, so tests can
    // compare the whole list.
    QStringList resultHints() const
    {
        QStringList texts;
        for (QLabel *label : page->findChildren<QLabel *>(QStringLiteral("desktop-invoice-red-flush-results-hint")))
            if (label->isVisibleTo(page.get()))
                texts << label->text();
        return texts;
    }
    QString validation() const
    {
        // The label may still hold an old text while its box is hidden, so visibility decides
        // first. An empty result means that no message is shown.
        if (!find<QWidget>(QStringLiteral("desktop-invoice-red-flush-validation"))->isVisibleTo(page.get()))
            return QString();
        return find<QLabel>(QStringLiteral("desktop-invoice-red-flush-validation-text"))->text();
    }

    // Builds the page, waits for its load, starts recording messages and enters the quick mode
    // through its card. A second call replaces the earlier page, which is destroyed in the
    // assignment.
    void openQuickMode()
    {
        page = std::make_unique<RedInvoicePage>(repository);
        page->resize(1000, 900);
        page->show();
        EVENTUALLY_TRUE(!state()->pageLoading(), 3000);
        // Connected after the load, so messages holds just what comes later. With the state as the
        // context object, the connection ends when that state is destroyed.
        QObject::connect(state(), &RedInvoicePageState::feedback, state(), [this](const QString &text, Tone tone) { messages.append({text, tone}); });
        QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-quick-action")), Qt::LeftButton);
        ASSERT_NE(pane(), nullptr);
        EVENTUALLY_TRUE(pane()->isVisible(), 2000);
    }
    // The number is typed key by key so that the field's own edit handling runs. The date goes in
    // through the state, since in the page it comes from a picker.
    void fillSearch(const QString &number, const QString &date)
    {
        numberField()->clear();
        QTest::keyClicks(numberField(), number);
        state()->setBlueInvoiceDateText(date);
    }
    void search()
    {
        QTest::mouseClick(find(QStringLiteral("desktop-invoice-red-flush-search")), Qt::LeftButton);
        // The running flag lasts through the bureau lookup that follows a miss, so the verdict is
        // in when this returns. Input that fails the checks starts no search, and the wait ends at
        // once.
        EVENTUALLY_TRUE(!state()->searchRunning(), 3000);
    }
    // Searches for a number the system does not know; the bureau's answer waits for the test.
    std::shared_ptr<HeldResponse> searchWithHeldLookup()
    {
        // The held answer is shared between the scripted reply and the test, which writes it
        // whenever the scenario calls for it.
        auto held = std::make_shared<HeldResponse>();
        FakeResponse reply;
        reply.held = held;
        red.script(kLookupRoute, {reply});
        fillSearch(QStringLiteral("9999"), QStringLiteral("2024-05-01"));
        QTest::mouseClick(find(QStringLiteral("desktop-invoice-red-flush-search")), Qt::LeftButton);
        // Returns once the lookup has reached the server and is waiting there. This check is not
        // fatal, so the tests assert the attachment again.
        EXPECT_TRUE(kestrin::testing::waitFor([&] { return held->isAttached(); }, 3000));
        return held;
    }
    static void answer(HeldResponse &held, const Json &reply)
    {
        held.writeWhole(200, QByteArray::fromStdString(reply.dump()), "application/json");
    }
    static Json lookupReply(bool success, const char *message, const Json &data = Json::object())
    {
        // There are two levels of success: code 0 says that the call worked, and the inner success
        // flag carries the provider's verdict. The data is an empty object unless given.
        return Json{{"code", 0}, {"msg", "ok"}, {"data", {{"success", success}, {"displayMessage", message}, {"data", data}}}};
    }
    // The page load reads this path too, so tests compare with an earlier count instead of zero.
    int issuedResultReads() const { return int(server.requestsTo(kResultsPath).size()); }
};

// A search asks the service with a keyword and narrows the answer on the page by number, date and
// kind of result. Matches found that way end the search, and the bureau is not asked.
TEST_F(QuickSearchFixture, SystemMatchesAreListedWithoutAskingTheBureau)
{
    openQuickMode();
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-invoice-red-flush-subject"))->text(),
              "当前开票主体：乙科技有限公司 · 系统蓝票未命中时将自动继续查询税局结果");
    // These two hints belong to a pane that has not searched yet, and they return after a reset.
    EXPECT_EQ(resultHints(), QStringList({"请先填写数电发票号码并选择开票日期后点击“查询”。", "系统会先查询本系统蓝票，未命中时自动继续查询税局结果。"}));

    // The blanks around the number are typed on purpose: the request must carry the trimmed 1234.
    fillSearch(QStringLiteral("  1234 "), QStringLiteral("2024-05-01"));
    search();
    // The newest request is taken, because the page load has already read the same path.
    const QUrlQuery query = server.requestsTo(kResultsPath).last().query;
    EXPECT_EQ(query.queryItemValue(QStringLiteral("keyword")), "1234");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("redFlushStatus")), "0");
    EXPECT_EQ(query.queryItemValue(QStringLiteral("resultStatus")), "2");
    // Containment of the number, a blank issue date matching any date; red-flushed, red, derived,
    // other-date, other-number and unfinished results left out.
    ASSERT_EQ(state()->systemBlueInvoices().size(), 2);
    EXPECT_EQ(state()->systemBlueInvoices()[0].invoiceReqSerialNo, "R1");
    EXPECT_EQ(state()->systemBlueInvoices()[1].invoiceReqSerialNo, "R2");
    // Two matches in the system are enough, so no lookup has been sent.
    EXPECT_EQ(red.countOf(kLookupRoute), 0);
    EXPECT_EQ(candidateText(0, "serial"), "R1");
    // The amount 106 is shown with two decimals, and the issue time 2024-05-01 10:20:00 is cut
    // down to its day.
    EXPECT_EQ(candidateText(0, "summary"), "上海甲公司 · 106.00 · 未红冲 · 2024-05-01");
    EXPECT_EQ(candidateText(0, "kind"), "票种 82 - 数电普票 · 待处理");
    EXPECT_EQ(candidateText(1, "serial"), "R2");
    // Two matches make two cards, so the third place is empty.
    EXPECT_EQ(candidate(2), nullptr);
    EXPECT_TRUE(resultHints().isEmpty());
    EXPECT_EQ(find(QStringLiteral("desktop-invoice-red-flush-search"))->text(), "查询");
}

TEST_F(QuickSearchFixture, NumberAndDateAreCheckedBeforeAnyRequestAndTypingClearsTheCheck)
{
    openQuickMode();
    // Counted after the load, which has read the results itself.
    const int readsBefore = issuedResultReads();
    // A number of blanks counts as missing. The date has to be complete as well, with two-digit
    // month and day, so 2024-5-1 is treated like no date.
    const struct
    {
        const char *number, *date, *expected;
    } cases[] = {
        {"   ", "2024-05-01", "请输入数电发票号码"},
        {"1234", "", "请选择蓝字发票开票日期"},
        {"1234", "2024-5-1", "请选择蓝字发票开票日期"},
    };
    for (const auto &c : cases) {
        fillSearch(QString::fromUtf8(c.number), QString::fromUtf8(c.date));
        QTest::mouseClick(find(QStringLiteral("desktop-invoice-red-flush-search")), Qt::LeftButton);
        EXPECT_EQ(validation(), QString::fromUtf8(c.expected)) << c.number << " / " << c.date;
        // A refused check does not count as a search, so the pane is not switched to its results.
        EXPECT_FALSE(state()->searchStarted());
    }
    EXPECT_EQ(issuedResultReads(), readsBefore);
    EXPECT_EQ(red.countOf(kLookupRoute), 0);

    // One more key both removes the message and reaches the state, where 1234 becomes 12345.
    QTest::keyClicks(numberField(), QStringLiteral("5"));
    EXPECT_EQ(validation(), QString());
    EXPECT_EQ(state()->electronicInvoiceNoText(), "12345");
}

// Runs one search for each kind of bureau answer on the same page. An accepted invoice becomes a
// card without a message; in the other cases a message gives the reason and no card appears.
TEST_F(QuickSearchFixture, WithoutSystemMatchTheBureauIsAskedOnceAndItsVerdictDecides)
{
    // Takes the acceptable answer and replaces the three codes that the verdict depends on,
    // leaving everything else equal between the cases.
    const auto withCodes = [](const char *applySource, const char *entry, const char *vat) {
        Json data = listedLookup();
        data["applySource"] = applySource;
        data["entryStatusCode"] = entry;
        data["vatPurposeCode"] = vat;
        return FakeRedInvoiceBackend::providerReply(true, QStringLiteral("查询成功"), data);
    };
    const QString listed = QStringLiteral("税局校验通过，当前蓝票可直接继续开具红字发票。");
    const QString entered = QStringLiteral("税局返回该蓝票已入账或已勾选，需进入确认单流程。");
    // A case holds the reply, whether a card is expected, the beginning of the expected message
    // and its tone. The accepted cases have no message, so their text is empty and their tone goes
    // unused.
    const struct
    {
        const char *name;
        FakeResponse reply;
        bool shown;
        QString message;
        Tone tone;
    } cases[] = {
        {"direct", withCodes("0", "00", ""), true, QString(), Tone::warning},
        {"direct with vat 03", withCodes("0", "00", "03"), true, QString(), Tone::warning},
        {"buyer applied", withCodes("1", "00", ""), false, QStringLiteral("当前按购方申请处理，需进入确认单流程。"), Tone::warning},
        {"entered", withCodes("0", "01", ""), false, entered, Tone::warning},
        {"vat purpose", withCodes("0", "00", "01"), false, entered, Tone::warning},
        {"refused", FakeRedInvoiceBackend::providerReply(false, QStringLiteral("蓝票不存在")), false, QStringLiteral("蓝票不存在"), Tone::warning},
        {"empty data", FakeRedInvoiceBackend::providerReply(true, QStringLiteral("未找到蓝票")), false, QStringLiteral("未找到蓝票"), Tone::warning},
        {"thrown", FakeResponse::envelope(nullptr, 500, QStringLiteral("税局通道异常")), false, QStringLiteral("税局校验失败："), Tone::error},
    };
    openQuickMode();
    // Slashes are accepted in the date as well: 2024/05/01 is sent to the bureau as 20240501.
    fillSearch(QStringLiteral("9999"), QStringLiteral("2024/05/01"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        const int lookupsBefore = red.countOf(kLookupRoute);
        // Scripted anew in every round, so that the next lookup gets exactly this case's answer.
        red.script(kLookupRoute, {c.reply});
        search();
        EXPECT_FALSE(state()->taxBureauLookupRunning());
        // One search makes one lookup, whatever the answer is.
        ASSERT_EQ(red.countOf(kLookupRoute), lookupsBefore + 1);
        // The request asks with applySource 0 in every case, including the one whose answer says
        // 1. The taxpayer number is that of the current subject.
        EXPECT_EQ(red.bodiesOf(kLookupRoute).last().dump(),
                  R"({"taxpayerNum":"91310000MA1K0002","shopNum":null,"payload":{"taxpayerNum":"91310000MA1K0002","applySource":"0","blueAllEleInvNo":"9999","blueInvoiceDate":"20240501"}})");
        EXPECT_EQ(state()->externalBlueInvoice().has_value(), c.shown);
        if (c.shown) {
            EXPECT_TRUE(messages.isEmpty());
            // A bureau invoice has no serial number in the system, so the card uses external-
            // followed by the invoice number in the answer, not the 9999 that was typed.
            EXPECT_EQ(candidateText(0, "serial"), "external-24310000000000001234");
            // The accepting verdict is written on the card itself, which is why no message is
            // expected for it.
            EXPECT_EQ(candidateText(0, "summary"), QStringLiteral("税局外部蓝票 · 200.00 · ") + listed);
            EXPECT_EQ(candidateText(0, "kind"), "票种 81 - 数电专票 · 待处理");
        } else {
            ASSERT_FALSE(messages.isEmpty());
            // Compared by its beginning, because a failed call has the server's text after the
            // fixed part. That text is checked separately below.
            EXPECT_TRUE(messages.last().first.startsWith(c.message)) << messages.last().first.toStdString();
            if (c.tone == Tone::error)
                EXPECT_TRUE(messages.last().first.contains(QStringLiteral("税局通道异常")));
            EXPECT_EQ(messages.last().second, c.tone);
            EXPECT_EQ(candidate(0), nullptr);
            // A single hint says that nothing usable was found, in place of the two opening hints.
            EXPECT_EQ(resultHints(), QStringList{"未查询到可直接开具红字发票的蓝票。请核对发票号码后重试。"});
        }
    }
}

TEST_F(QuickSearchFixture, FailuresAndMissingSubjectAreReportedAndEndTheSearch)
{
    // Emptied before the page opens, so the load finds no subject and the page has no taxpayer
    // number to ask the bureau with.
    invoice.subjects = Json::array();
    openQuickMode();
    EXPECT_TRUE(find<QLabel>(QStringLiteral("desktop-invoice-red-flush-subject"))->isHidden());
    fillSearch(QStringLiteral("9999"), QStringLiteral("2024-05-01"));
    search();
    // The system search still runs without a subject. The search stops where the lookup would
    // begin, with a warning and no request.
    EXPECT_EQ(red.countOf(kLookupRoute), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].first, "当前未识别可用开票主体，暂不能继续税局校验");
    EXPECT_EQ(messages[0].second, Tone::warning);

    // A failed system search keeps the earlier inputs and ends the running flag.
    invoice.answer("GET", kResultsPath, FakeResponse::envelope(nullptr, 500, QStringLiteral("结果服务异常")));
    search();
    // Exactly one more message: the failed read ends the search there and does not go on to the
    // warning about the missing subject.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].first.startsWith(QStringLiteral("查询失败："))) << messages[1].first.toStdString();
    EXPECT_TRUE(messages[1].first.contains(QStringLiteral("结果服务异常")));
    EXPECT_EQ(messages[1].second, Tone::error);
    EXPECT_EQ(numberField()->text(), "9999");
    EXPECT_TRUE(find(QStringLiteral("desktop-invoice-red-flush-search"))->isEnabled());
    EXPECT_FALSE(state()->taxBureauLookupRunning());
}

// A system invoice has its lines in the request it was issued from, so choosing it starts one more
// read. The test follows the pane through loading to the form and back to the results.
TEST_F(QuickSearchFixture, StartingFromASystemInvoiceLoadsItsRequestLinesAndKeepsTheForm)
{
    // The item list is JSON inside a JSON string and is parsed a second time. Its one line is 2
    // times 53, which gives the 106 of the request.
    invoice.invoiceRequests[QStringLiteral("R1")] = Json::parse(R"({"amount":106,"taxpayerNum":"91310000MA1K0002",
        "itemListJson":"[{\"goodsName\":\"技术服务费\",\"invoiceAmount\":\"106.00\",\"quantity\":\"2\",\"unitPrice\":\"53\",\"includeTaxFlag\":\"1\"}]"})");
    openQuickMode();
    fillSearch(QStringLiteral("1234"), QStringLiteral("2024-05-01"));
    search();
    QTest::mouseClick(candidate(0)->findChild<QPushButton *>(QStringLiteral("desktop-invoice-red-flush-candidate-action")), Qt::LeftButton);
    // Checked right after the click: the loading view replaces the search pane before the answer
    // arrives.
    EXPECT_TRUE(find<QWidget>(QStringLiteral("desktop-invoice-red-flush-detail-loading"))->isVisibleTo(page.get()));
    EXPECT_FALSE(pane()->isVisibleTo(page.get()));
    EVENTUALLY_TRUE(!state()->detailLoading(), 3000);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/invoice/requests/R1")).size(), 1);
    ASSERT_EQ(state()->redItemRows().size(), 1);
    EXPECT_EQ(state()->redItemRows()[0].goodsName, "技术服务费");
    // A bureau lookup belongs to invoices found there, so none is attached to a system invoice.
    EXPECT_FALSE(state()->selectedLookup().has_value());
    // Guarded so that the test can tell the same form from a rebuilt one, and can see it destroyed
    // later.
    QPointer<QWidget> form = find<QWidget>(QStringLiteral("desktop-red-invoice-form"));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisibleTo(page.get()));
    EXPECT_FALSE(find<QWidget>(QStringLiteral("desktop-invoice-red-flush-detail-loading"))->isVisibleTo(page.get()));

    // The form stays while its invoice stays chosen; "返回重选" brings back the last results.
    state()->showSearchValidation(QStringLiteral("任意变化"));
    // An unrelated state change refreshes the page but must not rebuild the form, since a new form
    // would not hold what was entered in the old one.
    EXPECT_EQ(find<QWidget>(QStringLiteral("desktop-red-invoice-form")), form.data());
    state()->reselectBlueInvoice();
    EXPECT_TRUE(pane()->isVisibleTo(page.get()));
    // The results were kept while the form was open, so the first card is back without a new
    // search.
    EXPECT_EQ(candidateText(0, "serial"), "R1");
    EVENTUALLY_TRUE(form.isNull(), 1000);
}

// The bureau's answer already carries the lines, so nothing has to be read for them. The one
// request made on choosing the invoice is for a serial number.
TEST_F(QuickSearchFixture, StartingFromABureauInvoiceTakesItsLinesAndOneSerial)
{
    red.script(kLookupRoute, {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("查询成功"), listedLookup())});
    openQuickMode();
    fillSearch(QStringLiteral("9999"), QStringLiteral("2024-05-01"));
    search();
    ASSERT_NE(candidate(0), nullptr);
    // Both counts are taken after the search, so the differences below belong to the choice of the
    // invoice alone.
    const int serialsBefore = invoice.serialNumbersIssued();
    const int requestsBefore = int(server.requests().size());
    // The whole card runs its action, as its button does.
    QTest::mouseClick(candidate(0), Qt::LeftButton, {}, QPoint(8, 8));
    // Waits for the chosen invoice as well, because detailLoading is false both before a load
    // begins and after it has ended.
    EVENTUALLY_TRUE(state()->selectedBlueInvoice() && !state()->detailLoading(), 3000);
    EXPECT_EQ(invoice.serialNumbersIssued(), serialsBefore + 1);
    // One request in total, and the check above shows that it was the serial number: no invoice
    // request was read.
    EXPECT_EQ(int(server.requests().size()), requestsBefore + 1);
    EXPECT_EQ(state()->selectedBlueInvoice()->invoiceReqSerialNo, "external-24310000000000001234");
    ASSERT_TRUE(state()->selectedLookup().has_value());
    ASSERT_EQ(state()->redItemRows().size(), 2);
    EXPECT_EQ(state()->redItemRows()[1].goodsName, "培训费");
    // The invoice is not from this system, so there is no source request to refer to.
    EXPECT_FALSE(state()->sourceInvoiceRequest().has_value());
    EXPECT_NE(find<QWidget>(QStringLiteral("desktop-red-invoice-form")), nullptr);
}

TEST_F(QuickSearchFixture, BackFromTheQuickModeKeepsTheChosenInvoiceForAConfirmationApplication)
{
    // A request without an item list is enough here, as the test is about the choice surviving a
    // change of mode and not about the lines.
    invoice.invoiceRequests[QStringLiteral("R1")] = Json::parse(R"({"amount":106})");
    openQuickMode();
    fillSearch(QStringLiteral("1234"), QStringLiteral("2024-05-01"));
    search();
    QTest::mouseClick(candidate(0)->findChild<QPushButton *>(QStringLiteral("desktop-invoice-red-flush-candidate-action")), Qt::LeftButton);
    EVENTUALLY_TRUE(!state()->detailLoading(), 3000);

    // "返回" leaves the quick mode for the mode cards; the page stays and so does the invoice.
    QTest::mouseClick(find(QStringLiteral("desktop-red-invoice-back")), Qt::LeftButton);
    // An empty mode means that the mode cards are shown.
    EXPECT_FALSE(state()->afterSaleMode().has_value());
    ASSERT_NE(find(QStringLiteral("invoice-after-sale-mode-confirm-action")), nullptr);
    QTest::mouseClick(find(QStringLiteral("invoice-after-sale-mode-confirm-action")), Qt::LeftButton);
    // The confirmation mode shows the invoice chosen earlier in a box of its own, and continuing
    // from there opens an application filled in from it.
    QWidget *box = find<QWidget>(QStringLiteral("desktop-red-application-selected-box"));
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("desktop-red-application-continue")), Qt::LeftButton);
    QLineEdit *number = nullptr;
    EVENTUALLY_TRUE((number = page->window()->findChild<QLineEdit *>(QStringLiteral("desktop-red-application-blueAllEleInvNo"))) != nullptr, 3000);
    // The full number of R1 is carried over, not the 1234 that was typed to find it.
    EXPECT_EQ(number->text(), "24310000000000001234");
}

// Compares three ways of moving on: another mode keeps everything, choosing the quick mode again
// keeps the inputs and drops the results, and a reset clears both.
TEST_F(QuickSearchFixture, ResetClearsEverythingWhileChoosingQuickAgainKeepsTheTypedSearch)
{
    // Scripted early but not used by the first search, which finds its matches in the system. The
    // later search for 9999 takes it.
    red.script(kLookupRoute, {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("查询成功"), listedLookup())});
    openQuickMode();
    fillSearch(QStringLiteral("1234"), QStringLiteral("2024-05-01"));
    search();
    ASSERT_EQ(state()->systemBlueInvoices().size(), 2);

    // Another mode keeps the quick values; choosing quick again drops the results, not the inputs.
    state()->selectRedFlowMode(InvoiceAfterSaleMode::confirm);
    EXPECT_EQ(state()->systemBlueInvoices().size(), 2);
    state()->selectRedFlowMode(InvoiceAfterSaleMode::quick);
    ASSERT_NE(pane(), nullptr);
    EVENTUALLY_TRUE(pane()->isVisible(), 2000);
    EXPECT_EQ(numberField()->text(), "1234");
    EXPECT_EQ(dateField()->text(), "2024-05-01");
    // The pane is back in its opening state with both hints, although the fields are still filled.
    EXPECT_EQ(candidate(0), nullptr);
    EXPECT_EQ(resultHints().size(), 2);
    EXPECT_EQ(find<QWidget>(QStringLiteral("desktop-red-flow-title")), nullptr);

    fillSearch(QStringLiteral("9999"), QStringLiteral("2024-05-01"));
    search();
    ASSERT_TRUE(state()->externalBlueInvoice().has_value());
    // Pressed while a bureau result is listed, so the reset has inputs, a result and the started
    // flag to clear.
    QTest::mouseClick(find(QStringLiteral("desktop-invoice-red-flush-reset")), Qt::LeftButton);
    EXPECT_EQ(numberField()->text(), "");
    EXPECT_EQ(dateField()->text(), "");
    EXPECT_FALSE(state()->externalBlueInvoice().has_value());
    EXPECT_FALSE(state()->searchStarted());
    EXPECT_EQ(candidate(0), nullptr);
    EXPECT_EQ(resultHints().size(), 2);
}

// Lets an older search answer after a newer one has finished, first while waiting on the bureau
// and then while waiting on the system. In both rounds the late answer must leave the newer
// results as they are.
TEST_F(QuickSearchFixture, ANewerSearchDropsTheAnswersOfAnOlderOne)
{
    openQuickMode();
    // The older search finds nothing of its own and waits on the bureau.
    const std::shared_ptr<HeldResponse> heldLookup = searchWithHeldLookup();
    ASSERT_TRUE(heldLookup->isAttached());
    // This hint shows that the system search has ended without a match and the lookup is under
    // way.
    EXPECT_EQ(resultHints(), QStringList{"本系统未命中，正在继续查询税局结果..."});
    // While it runs: no second press, no reset, no date picker.
    EXPECT_EQ(find(QStringLiteral("desktop-invoice-red-flush-search"))->text(), "查询中...");
    EXPECT_FALSE(find(QStringLiteral("desktop-invoice-red-flush-search"))->isEnabled());
    EXPECT_FALSE(find(QStringLiteral("desktop-invoice-red-flush-reset"))->isEnabled());
    QTest::mouseClick(dateField(), Qt::LeftButton);
    // holdsWithin reports whether the condition came true within the time given, so false means
    // that the picker did not open in 200 ms.
    EXPECT_FALSE(kestrin::testing::holdsWithin([] { return visibleDatePicker() != nullptr; }, 200));

    // The newer one finds R1 and R2 at once.
    fillSearch(QStringLiteral("1234"), QStringLiteral("2024-05-01"));
    // Called on the state directly, because the search button is disabled while the older search
    // runs.
    state()->searchBlueInvoice();
    EVENTUALLY_TRUE(!state()->searchRunning(), 3000);
    ASSERT_EQ(state()->systemBlueInvoices().size(), 2);
    // The newer search has cleared the lookup flag, although the older lookup still waits for its
    // answer.
    EXPECT_FALSE(state()->taxBureauLookupRunning());
    // A late but acceptable answer: if it were applied, a bureau invoice would join the two system
    // matches.
    answer(*heldLookup, lookupReply(true, "", listedLookup()));
    EXPECT_FALSE(kestrin::testing::holdsWithin([&] { return state()->externalBlueInvoice().has_value() || state()->taxBureauLookupRunning(); }, 500));
    EXPECT_EQ(state()->systemBlueInvoices().size(), 2);

    // An older system answer arriving after a newer search's changes nothing either.
    auto heldResults = std::make_shared<HeldResponse>();
    FakeResponse slow;
    slow.held = heldResults;
    invoice.answer("GET", kResultsPath, slow);
    state()->searchBlueInvoice();
    // The older request must be waiting on the held answer before that answer is removed, or it
    // would get the normal one.
    EVENTUALLY_TRUE(heldResults->isAttached(), 3000);
    // From here on the path gives its normal answer again, so the newer search can finish while
    // the older one hangs.
    invoice.clearAnswer("GET", kResultsPath);
    fillSearch(QStringLiteral("5678"), QStringLiteral("2024-05-01"));
    state()->searchBlueInvoice();
    EVENTUALLY_TRUE(!state()->searchRunning(), 3000);
    ASSERT_EQ(state()->systemBlueInvoices().size(), 1);
    EXPECT_EQ(state()->systemBlueInvoices()[0].invoiceReqSerialNo, "R7");
    // Sends all eight records to the older search, which was for 1234. Applied, they would give
    // two matches in place of the one for 5678.
    answer(*heldResults, Json{{"code", 0}, {"msg", "ok"}, {"data", invoice.issuedResults}, {"total", 8}});
    EXPECT_FALSE(kestrin::testing::holdsWithin([&] { return state()->systemBlueInvoices().size() != 1 || state()->searchRunning(); }, 500));
}

// A page can go away while a lookup is open. The late answer must then send no message and set no
// result, whether the state has been closed or the whole page destroyed.
TEST_F(QuickSearchFixture, ClosingThePageMidSearchChangesNothing)
{
    // The page's state closed first (as the page does when it goes), then the page itself gone.
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "closed");
        openQuickMode();
        // Starts every round without messages, so that one found later can be put down to the late
        // answer.
        messages.clear();
        const std::shared_ptr<HeldResponse> heldLookup = searchWithHeldLookup();
        ASSERT_TRUE(heldLookup->isAttached());
        // Becomes null when the page is destroyed, so the checks on the state below apply to the
        // closed page alone.
        QPointer<RedInvoicePageState> pageState = state();
        if (destroyed)
            page.reset();
        else
            state()->close();
        answer(*heldLookup, lookupReply(true, "", listedLookup()));
        EXPECT_FALSE(kestrin::testing::holdsWithin([&] { return !messages.isEmpty() || (pageState && pageState->externalBlueInvoice()); }, 300));
        // The closed state ignores the answer completely, so even the flag that a finished lookup
        // would clear keeps its value.
        if (pageState)
            EXPECT_TRUE(pageState->taxBureauLookupRunning());  // frozen as it was when the page closed
    }
}

// Types a number in two halves with a refused search and a change of date in between. Both refresh
// the page, and the field must stay the same widget, with its focus and its text.
TEST_F(QuickSearchFixture, TypedNumberKeepsFocusAndTextAcrossStateChanges)
{
    openQuickMode();
    QApplication::setActiveWindow(page.get());
    // A field has the focus only within an active window, so the test waits for that first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get(), kestrin::testing::kWaitCeilingMs));
    QLineEdit *number = numberField();
    number->setFocus();
    QTest::keyClicks(number, QStringLiteral("12"));
    // Refused because the date is missing, which puts a message on the page in the middle of
    // typing.
    state()->searchBlueInvoice();
    EXPECT_EQ(validation(), "请选择蓝字发票开票日期");
    state()->setBlueInvoiceDateText(QStringLiteral("2024-05-01"));
    QTest::keyClicks(number, QStringLiteral("34"));
    // The same address shows that the field was kept. A replaced one would have lost the focus and
    // the cursor position.
    EXPECT_EQ(numberField(), number);
    EXPECT_TRUE(number->hasFocus());
    EXPECT_EQ(number->text(), "1234");
    EXPECT_EQ(validation(), QString());
    EXPECT_EQ(state()->electronicInvoiceNoText(), "1234");
}

TEST(BlueInvoiceDate, InitialDateIsTheTypedDayUnlessUnreadableOrLater)
{
    // Fixes the current time at 2024-06-15 09:00 while it lives, so the limit of today does not
    // move with the day of the run.
    const kestrin::ui::ClockOverride clock(QDateTime(QDate(2024, 6, 15), QTime(9, 0)));
    // The state gets no repository, as working out the date needs no request.
    RedInvoicePageState state(nullptr);
    // Today itself is accepted. A day later, a thirteenth month, a month and day without leading
    // zeros and an empty text all fall back to today, 2024-06-15.
    for (const auto &[typed, expected] : {std::pair{"2024-05-01", QDate(2024, 5, 1)},
                                          {"2024-06-15", QDate(2024, 6, 15)},
                                          {"2024-06-16", QDate(2024, 6, 15)},
                                          {"2024-13-01", QDate(2024, 6, 15)},
                                          {"2024-5-1", QDate(2024, 6, 15)},
                                          {"", QDate(2024, 6, 15)}}) {
        state.setBlueInvoiceDateText(QString::fromUtf8(typed));
        EXPECT_EQ(state.initialBlueInvoiceDate(), expected) << typed;
    }
}

// The picker starts on the date in the field, or on today if there is none. Confirming writes the
// day to the field and the state, and cancelling leaves both as they were.
TEST_F(QuickSearchFixture, DateFieldOpensThePickerByTapOrKeyAndWritesThePickedDay)
{
    const kestrin::ui::ClockOverride clock(QDateTime(QDate(2024, 6, 15), QTime(9, 0)));
    openQuickMode();
    // Both fields are empty and the number is reported first. The message is also put there so
    // that picking a date can remove it.
    QTest::mouseClick(find(QStringLiteral("desktop-invoice-red-flush-search")), Qt::LeftButton);
    ASSERT_EQ(validation(), "请输入数电发票号码");

    QTest::mouseClick(dateField(), Qt::LeftButton);
    QDialog *dialog = shownDatePicker();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("date-picker-help"))->text(), "选择蓝字发票开票日期");
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("date-picker-confirm"))->text(), "确定");
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("date-picker-cancel"))->text(), "取消");
    auto *calendar = dialog->findChild<QCalendarWidget *>();
    EXPECT_EQ(calendar->minimumDate(), QDate(2000, 1, 1));
    // The latest day on offer is the overridden today, so a future invoice date cannot be picked.
    EXPECT_EQ(calendar->maximumDate(), QDate(2024, 6, 15));
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 6, 15));
    calendar->setSelectedDate(QDate(2024, 3, 7));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("date-picker-confirm")), Qt::LeftButton);
    EVENTUALLY_EQ(dateField()->text(), QStringLiteral("2024-03-07"), 2000);
    EXPECT_EQ(state()->blueInvoiceDateText(), "2024-03-07");
    // The message was about the number, which is still empty: picking a date clears it all the
    // same.
    EXPECT_EQ(validation(), QString());

    // Enter on the focused field opens it again, on the written day; cancelling keeps the day.
    dateField()->setFocus();
    QTest::keyClick(dateField(), Qt::Key_Return);
    // A hidden picker is skipped by the search, so this is the newly opened one and not the one
    // confirmed above.
    dialog = shownDatePicker();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QCalendarWidget *>()->selectedDate(), QDate(2024, 3, 7));
    QPointer<QDialog> cancelled = dialog;
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("date-picker-cancel")), Qt::LeftButton);
    // Closing may either hide the dialog or delete it, and both count as closed.
    EVENTUALLY_TRUE(cancelled.isNull() || !cancelled->isVisible(), 2000);
    EXPECT_EQ(state()->blueInvoiceDateText(), "2024-03-07");
}

TEST_F(QuickSearchFixture, ScreenshotOfThePaneWithBothKindsOfResults)
{
    openQuickMode();
    fillSearch(QStringLiteral("1234"), QStringLiteral("2024-05-01"));
    search();
    // The bureau's invoice is listed above the system's own.
    red.script(kLookupRoute, {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("查询成功"), listedLookup())});
    // A search with system matches does not go on to the bureau, so the lookup is started directly
    // to have both kinds of result at once.
    waitForTask(state()->lookupBlueInvoiceAtTaxBureau());
    EXPECT_EQ(candidateText(0, "serial"), "external-24310000000000001234");
    EXPECT_EQ(candidateText(1, "serial"), "R1");
    // The space between the cards is the top of the second minus the bottom of the first, and it
    // must be 24 pixels.
    EXPECT_EQ(candidate(1)->y() - (candidate(0)->y() + candidate(0)->height()), 24);
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_quick_search_results"));
}

}  // namespace red_quick_search_test_scope
