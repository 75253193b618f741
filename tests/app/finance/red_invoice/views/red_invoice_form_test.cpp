// The quick red invoice form offscreen against the fake invoice service: the red reason with the
// bureau's record asked for once, the tax-basis switch, table or cards by width, typing into a
// card, and "提交" on both routes (after-sale request, 2.37 / 2.10) with their bodies, the refusal of
// an edited system invoice, and a page closed while a submission runs.
#include "../../invoice/invoice_test_support.h"
#include "app/finance/red_invoice/red_invoice_page_state.h"
#include "app/finance/red_invoice/views/red_invoice_form.h"
#include "app/finance/red_invoice/views/red_issue_settings.h"
#include "app/finance/red_invoice/views/red_item_section.h"
#include "app/finance/red_invoice/views/red_quick_submit_flow.h"
#include "app/finance/red_invoice/views/red_tax_basis_switch.h"
#include "app/ui/controls/number_field.h"
#include "app/ui/controls/sheet_panel.h"
#include "fakes/fake_red_invoice_backend.h"
#include "support/eventually.h"
#include "support/plain_text_checks.h"
#include "support/screenshots.h"
#include "support/typed_text.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace red_invoice_form_test_scope {
using namespace kestrin::finance;
using namespace invoice_testing;
using kestrin::fakes::FakeRedInvoiceBackend;
using Tone = InvoiceFeedbackTone;

// Method and path together make the key under which the fake scripts its replies, counts requests
// and keeps their bodies, so a route written differently here would count zero instead of failing
// loudly.
const QString kLookupRoute = QStringLiteral("POST /invoice/provider/invoke/2.36");
const QString kAfterSaleRoute = QStringLiteral("POST /invoice/after-sales");

// The tax bureau's record of the blue invoice: one line of 2 × 53.00, 106.00 with tax.
const char *const kBureauInvoice = R"({"taxpayerNum":"91310000MA1K0002","sellerTaxpayerNum":"91310000MA1K0002","sellerName":"甲公司",
    "buyerName":"丁公司","buyerTaxpayerNum":"914","blueAllEleInvNo":"24310000000000000009","blueInvoiceDate":"2024-05-06",
    "blueInvoiceKind":82,"blueInvTotalAmount":"100","entryStatusCode":"00",
    "itemList":[{"goodsName":"咨询服务","speci)" R"(ficationModel":"A1","meteringUnit":"次","taxClassificationCode":"3040",
                 "invoiceAmount":"106.00","quantity":"2","unitPrice":"53.00","taxRateValue":"0.06","includeTaxFlag":"1","taxRateAmount":"6.00"}]})";

// Both fakes and the repository are built on `server`, so it is declared first and destroyed last.
// `host` comes after `repository` for the same reason: the state and the form are its children and
// go with it, while the repository they use is still there. gtest builds a new fixture for each
// test, so counts and scripts start afresh.
struct RedFormFixture : ::testing::Test
{
    FakeBackend server;
    FakeInvoiceBackend invoice{server};
    FakeRedInvoiceBackend red{server};
    std::shared_ptr<HttpInvoiceRepository> repository = liveInvoiceRepository(server);
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    // Owned by `host`, not by this pointer. A QPointer turns null once the host is deleted, which
    // the test on closing the page uses to see that the state is really gone.
    QPointer<RedInvoicePageState> state = new RedInvoicePageState(repository, host.get());
    QWidget *form = nullptr;
    QStringList feedbackTexts;
    QList<Tone> feedbackTones;

    RedFormFixture()
    {
        // Records the notices of the state built with the fixture. A test that puts a new host and
        // state in their place gets no entries here and has to look at the window or the requests
        // instead.
        QObject::connect(state, &RedInvoicePageState::feedback, host.get(), [this](const QString &text, Tone tone) {
            feedbackTexts.append(text);
            feedbackTones.append(tone);
        });
        // The request behind SYS-1 has one line of 1 × 106.50, where the bureau's record has 2 ×
        // 53.00 = 106.00. The amounts differ on purpose of telling the sources apart: -106.50 in
        // the table means the request's line, -106.00 the bureau's.
        invoice.invoiceRequests[QStringLiteral("SYS-1")] = invoiceJson(R"({"amount":106.5,"buyerName":"乙公司","buyerTaxpayerNum":"915",
            "taxpayerNum":"91310000MA1K0002","requestSnapshotJson":"{\"seller\":{\"subjectName\":\"甲公司\"}}",
            "itemListJson":"[{\"goodsName\":\"咨询服务\",\"invoiceAmount\":\"106.50\",\"quantity\":\"1\",\"unitPrice\":\"106.50\",\"taxRateValue\":\"0.06\",\"includeTaxFlag\":\"1\"}]"})");
        // The lookup succeeds unless a test scripts the route again, which puts its own reply in
        // place of this one.
        red.script(kLookupRoute, {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("查询成功"), invoiceJson(kBureauInvoice))});
    }

    static IssuedInvoiceResult systemInvoice()
    {
        IssuedInvoiceResult result;
        result.invoiceReqSerialNo = QStringLiteral("SYS-1");
        result.totalAmount = Quantity{10650, 2};
        // The blanks around the account matter: the lookup body is expected to carry them as they
        // are, while the after-sale body is expected to hold the trimmed "acc01".
        result.account = QStringLiteral(" acc01 ");
        result.taxpayerNum = QStringLiteral("91310000MA1K0002");
        // Ends in 7 where the bureau's record ends in 9, so a request body shows which of the two
        // the number was taken from.
        result.electronicInvoiceNo = QStringLiteral("24310000000000000007");
        result.issueDate = QStringLiteral("2024-05-06 09:30:00");
        result.buyerName = QStringLiteral("乙公司");
        result.resultStatus = QStringLiteral("2");
        return result;
    }
    void selectSystemInvoice() { waitForTask(state->startRedFlushForResult(systemInvoice())); }
    // Goes through the same conversion as a looked-up invoice, then hands over both the result and
    // the lookup it came from. A system invoice is started from its result alone.
    void selectBureauInvoice()
    {
        const auto found = externalBlueInvoiceResult(invoiceJson(kBureauInvoice), QString());
        waitForTask(state->startRedFlushForResult(found->result, found->lookup));
    }
    // The bureau's record with its line's figures replaced, selected.
    void selectBureauInvoiceWithFigures(const char *figures)
    {
        QString invoice = QString::fromUtf8(kBureauInvoice);
        const QString line = QStringLiteral(R"("invoiceAmount":"106.00","quantity":"2","unitPrice":"53.00","taxRateValue":"0.06",)"
                                            R"("includeTaxFlag":"1","taxRateAmount":"6.00")");
        // The replacement works on exact text, so the key order and spacing must match
        // `kBureauInvoice`. Without this check a mismatch would leave the record as it was and the
        // test would run on the wrong figures. The new figures must end without a comma, since the
        // line's closing brace follows them.
        ASSERT_TRUE(invoice.contains(line));
        invoice.replace(line, QString::fromUtf8(figures));
        const auto found = externalBlueInvoiceResult(invoiceJson(invoice.toUtf8().constData()), QString());
        waitForTask(state->startRedFlushForResult(found->result, found->lookup));
    }
    // Call it once for a host, because it gives the host its layout; tests that need a second form
    // make a new host first. The invoice may be selected before or after, as the form follows the
    // state. A width of 600 leads to cards, the default 1000 to the table.
    void openForm(int width = 1000)
    {
        auto *column = new QVBoxLayout(host.get());
        form = buildRedInvoiceForm(state, host.get());
        column->addWidget(form);
        column->addStretch(1);
        host->resize(width, 1100);
        host->show();
        // Delivers the pending resize and show events, so the choice between table and cards is
        // settled before a test looks at the widgets.
        QApplication::processEvents();
    }
    // Searches the host's whole tree by object name and gives null when nothing matches. The type
    // defaults to a push button because most lookups without a type are for "提交".
    template <typename T = QPushButton>
    T *find(const QString &key) const { return host->findChild<T *>(key); }
    QTableView *table() const { return find<QTableView>(QStringLiteral("desktop-red-invoice-form-item-table")); }
    // Reads the first line's display text from the model. The columns used by the tests are 1
    // goods name, 4 quantity, 5 unit price, 6 amount, 7 tax rate and 8 tax.
    QString cell(int column) const { return table()->model()->index(0, column).data().toString(); }
    QComboBox *reasonChoice() const { return find<QComboBox>(QStringLiteral("desktop-red-invoice-form-reason")); }
    // The field names carry no line number, so the search is limited to the first card. It gives
    // null when that card or the field does not exist.
    QLineEdit *cardField(const char *key) const
    {
        QWidget *card = find<QWidget>(QStringLiteral("desktop-red-invoice-form-item-card-0"));
        return card ? card->findChild<QLineEdit *>(QString::fromLatin1(key)) : nullptr;
    }
    // The placeholder keeps a missing label apart from an empty one. Some tests expect an empty
    // tax, which must not pass merely because the label was not found.
    QString cardValue(const char *key) const
    {
        QWidget *card = find<QWidget>(QStringLiteral("desktop-red-invoice-form-item-card-0"));
        QLabel *label = card ? card->findChild<QLabel *>(QString::fromLatin1(key)) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Null until a provider reply has opened the sheet, and null again once a dismissed sheet is
    // deleted, so tests wait on this pointer to learn that an answer arrived.
    kestrin::ui::BottomSheet *resultSheet() const
    {
        return host->findChild<kestrin::ui::BottomSheet *>(QStringLiteral("desktop-red-provider-result-sheet"));
    }
    // Bodies are compared as dumped text, so an expected string also fixes the order of the keys
    // and the way numbers are written, as in 106.5. An empty string means nothing was sent to the
    // route.
    QString lastBody(const QString &route) const
    {
        const auto bodies = red.bodiesOf(route);
        return bodies.isEmpty() ? QString() : QString::fromStdString(bodies.last().dump());
    }
};

// Follows one system invoice through the reasons by keyboard. The lines first come from the
// request, the first partial reason replaces them with lines from the bureau's record, and the
// record is then reused until "01" brings back the starting lines.
TEST_F(RedFormFixture, APartialReasonAsksTheBureauOnceAndTheFirstReasonRestoresTheLines)
{
    selectSystemInvoice();
    openForm();
    EXPECT_EQ(cell(6), "-106.50");  // the request's line, shown negative
    QTest::keyClick(reasonChoice(), Qt::Key_Down);  // "02 - 销货退回"
    EVENTUALLY_TRUE(state->redItemLookup().has_value(), 3000);
    EXPECT_EQ(state->redReasonCode(), "02");
    // The number is the selected invoice's, the date has lost its dashes and its time ("2024-05-06
    // 09:30:00" becomes "20240506"), and the account keeps its blanks.
    EXPECT_EQ(lastBody(kLookupRoute), QStringLiteral(R"({"taxpayerNum":"91310000MA1K0002","shopNum":null,"payload":{"taxpayerNum":)"
                                                     R"("91310000MA1K0002","applySource":"0","blueAllEleInvNo":"24310000000000000007",)"
                                                     R"("blueInvoiceDate":"20240506","account":" acc01 "}})"));
    EXPECT_EQ(cell(1), "咨询服务");
    // The record's 2 × 53.00 with 6.00 tax appears with its signs turned. The amount moved from
    // -106.50 to -106.00, which proves that the line now comes from the bureau.
    EXPECT_EQ(cell(4), "-2.00");
    EXPECT_EQ(cell(6), "-106.00");
    EXPECT_EQ(cell(8), "-6.00");

    // Two steps pass through "03" on the way to "04". Both need the bureau's record and both are
    // served from the one already kept, so the count below stays at 1.
    QTest::keyClick(reasonChoice(), Qt::Key_Down);  // 03
    QTest::keyClick(reasonChoice(), Qt::Key_Down);  // 04
    EVENTUALLY_EQ(state->redReasonCode(), QStringLiteral("04"), 3000);
    EXPECT_EQ(red.countOf(kLookupRoute), 1);
    // Under "04" the line has no quantity, and the table shows that as an empty cell rather than
    // as zero.
    EXPECT_EQ(state->redItemRows().first().quantity, "");
    EXPECT_EQ(cell(4), "");

    // Home picks the first entry. The result is checked at once, without waiting, because the
    // starting lines are at hand and no request is needed.
    QTest::keyClick(reasonChoice(), Qt::Key_Home);  // 01
    EXPECT_EQ(state->redReasonCode(), "01");
    EXPECT_EQ(state->redItemRows(), state->initialRedItemRows());
    EXPECT_EQ(cell(6), "-106.50");
    // Choosing the reason that is set changes nothing.
    const auto rows = state->redItemRows();
    // The code is given without its leading zero and has to be taken as the "01" already set, so
    // neither the lines nor the lookup count may move.
    waitForTask(state->changeRedReason(QStringLiteral("1")));
    EXPECT_EQ(state->redItemRows(), rows);
    EXPECT_EQ(red.countOf(kLookupRoute), 1);
}

// Two reasons overlap one slow lookup. The second must join the request under way instead of
// sending another, and the lines must be derived for the reason set when the answer comes, not for
// the one that started the request.
TEST_F(RedFormFixture, AReasonChosenWhileTheRecordLoadsIsServedByTheSameAnswer)
{
    selectSystemInvoice();
    openForm();
    FakeResponse slow = FakeRedInvoiceBackend::providerReply(true, QStringLiteral("查询成功"), invoiceJson(kBureauInvoice));
    slow.delayMs = 300;
    red.script(kLookupRoute, {slow});
    // Deliberately not waited for: the checks that follow need the lookup still running. The
    // loading flag is already set when this call returns, and the loading part takes the place of
    // the settings.
    state->changeRedReason(QStringLiteral("02"));
    EXPECT_TRUE(state->detailLoading());
    EXPECT_TRUE(find<QWidget>(QStringLiteral("desktop-red-invoice-form-loading"))->isVisible());
    EXPECT_FALSE(find<QWidget>(QStringLiteral("desktop-red-invoice-form-settings"))->isVisible());
    waitForTask(state->changeRedReason(QStringLiteral("04")));
    // Waits for the loading itself to end, not just for the second change's task, before the lines
    // are read.
    EVENTUALLY_TRUE(!state->detailLoading(), 3000);
    EXPECT_EQ(red.countOf(kLookupRoute), 1);
    EXPECT_EQ(state->redReasonCode(), "04");
    EXPECT_EQ(state->redItemRows().first().quantity, "");  // derived for the reason now chosen
    EXPECT_TRUE(find<QWidget>(QStringLiteral("desktop-red-invoice-form-settings"))->isVisible());
}

// Uses the section on its own so that its width is exactly the one set here, without the form's
// margins. The record has no item list, and each layout has its own way to say so.
TEST_F(RedFormFixture, NoLinesShowOneEmptyRowOrAnEmptyBox)
{
    const auto found = externalBlueInvoiceResult(invoiceJson(R"({"sellerTaxpayerNum":"913","blueAllEleInvNo":"2431","entryStatusCode":"00"})"), QString());
    waitForTask(state->startRedFlushForResult(found->result, found->lookup));
    ASSERT_TRUE(state->redItemRows().isEmpty());
    RedItemSection section(state);
    section.resize(800, 300);
    section.show();
    QApplication::processEvents();
    const QAbstractItemModel *model = section.findChild<QTableView *>()->model();
    // The state holds no lines, so this single row is supplied by the model for display. Code that
    // counts rows through the model must not take it for a line.
    ASSERT_EQ(model->rowCount(), 1);
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column) {
        texts.append(model->index(0, column).data().toString());
        EXPECT_EQ(model->index(0, column).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    // The notice sits in the goods name column and the other eight columns show a dash.
    EXPECT_EQ(texts.join(QLatin1Char('|')), "-|暂无明细|-|-|-|-|-|-|-");
    // 600 is below the 720 at which the section shows its table, so the empty box appears instead
    // of the placeholder row.
    section.resize(600, 300);
    QApplication::processEvents();
    EXPECT_TRUE(section.findChild<QLabel *>(QStringLiteral("desktop-red-invoice-form-items-empty"))->isVisible());
}

TEST_F(RedFormFixture, TheBureausGoodsNamesShowAsPlainTextInTheTableAndItsTooltips)
{
    Json reply = invoiceJson(R"({"sellerTaxpayerNum":"913","blueAllEleInvNo":"2431","entryStatusCode":"00",
                                 "itemList":[{"goodsName":"","invoiceAmount":"100.00","taxRateValue":"0.13"}]})");
    // The name is set on the parsed value instead of being written into the literal, so characters
    // that JSON would need escaped cannot spoil the text.
    reply["itemList"][0]["goodsName"] = kestrin::testing::kMarkupName.toStdString();
    const auto found = externalBlueInvoiceResult(reply, QString());
    waitForTask(state->startRedFlushForResult(found->result, found->lookup));
    // With no line the table would show its placeholder row, and the check for plain text would
    // never meet the name it is about.
    ASSERT_EQ(state->redItemRows().size(), 1);
    RedItemSection section(state);
    section.resize(800, 300);
    section.show();
    QApplication::processEvents();
    kestrin::testing::expectShownAsPlainText(&section);
}

// Three ways to end up without a record: the provider refuses, it succeeds but brings no data, or
// the call itself fails. In each the chosen reason stays, the lines remain the starting ones, and
// the settings come back into view.
TEST_F(RedFormFixture, AnUnansweredOrFailedLookupKeepsTheLinesAndSaysWhy)
{
    struct Case
    {
        const char *name;
        FakeResponse reply;
        // Only the start is compared, because a failed call puts a fixed prefix before the
        // platform's own words.
        QString message;  // the start of the notice
    };
    const Case cases[] = {
        {"refused", FakeRedInvoiceBackend::providerReply(false, QStringLiteral("税局未找到该蓝票")), QStringLiteral("税局未找到该蓝票")},
        {"no data", FakeRedInvoiceBackend::providerReply(true, QStringLiteral("查询完成")), QStringLiteral("查询完成")},
        {"thrown", FakeResponse::envelope(nullptr, 500, QStringLiteral("平台繁忙")), QStringLiteral("税局校验失败：")},
    };
    selectSystemInvoice();
    openForm();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        red.script(kLookupRoute, {c.reply});
        waitForTask(state->changeRedReason(QStringLiteral("03")));
        ASSERT_FALSE(feedbackTexts.isEmpty());
        EXPECT_TRUE(feedbackTexts.last().startsWith(c.message)) << feedbackTexts.last().toStdString();
        EXPECT_EQ(feedbackTones.last(), Tone::error);
        EXPECT_EQ(state->redReasonCode(), "03");
        EXPECT_EQ(state->redItemRows(), state->initialRedItemRows());
        EXPECT_FALSE(state->detailLoading());
        // Nothing is kept from a failed lookup. That is what lets the next partial reason ask
        // again rather than derive lines from an empty record.
        EXPECT_FALSE(state->redItemLookup().has_value());
        EXPECT_TRUE(find<QWidget>(QStringLiteral("desktop-red-invoice-form-settings"))->isVisible());
        EXPECT_EQ(reasonChoice()->currentText(), "03 - 服务中止");
        // Going back to "01" makes the next round's "03" a real change again. Choosing a reason
        // that is already set does nothing, so without this step the second and third replies
        // would never be asked for.
        waitForTask(state->changeRedReason(QStringLiteral("01")));
    }
    // Still the notice of the last case: the return to "01" added none of its own. It shows that
    // the platform's text follows the prefix.
    EXPECT_TRUE(feedbackTexts.last().contains(QStringLiteral("平台繁忙")));
    // Without a kept record the next partial reason asks again.
    red.script(kLookupRoute, {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("查询成功"), invoiceJson(kBureauInvoice))});
    waitForTask(state->changeRedReason(QStringLiteral("02")));
    // Three lookups without a record and this one make four.
    EXPECT_EQ(red.countOf(kLookupRoute), 4);
    EXPECT_EQ(cell(6), "-106.00");
}

// The switch is worked once by mouse and once by the space bar, and the state, the label, the
// column titles and the figures must turn together each time.
TEST_F(RedFormFixture, TheSwitchTurnsTheLinesToTheOtherTaxBasis)
{
    selectBureauInvoice();
    openForm();
    auto *basis = find<RedTaxBasisSwitch>(QStringLiteral("desktop-red-invoice-form-tax-basis"));
    auto *label = find<QLabel>(QStringLiteral("desktop-red-invoice-form-tax-basis-label"));
    EXPECT_EQ(basis->accessibleName(), "金额含税");
    EXPECT_TRUE(basis->isChecked());
    EXPECT_EQ(label->text(), "含税");
    QTest::mouseClick(basis, Qt::LeftButton);
    EXPECT_FALSE(state->pricesIncludeTax());
    EXPECT_FALSE(basis->isChecked());
    EXPECT_EQ(label->text(), "不含税");
    QHeaderView *header = table()->horizontalHeader();
    EXPECT_EQ(header->model()->headerData(5, Qt::Horizontal).toString(), "单价（不含税）");
    EXPECT_EQ(header->model()->headerData(6, Qt::Horizontal).toString(), "金额（不含税）");
    // At 6% the price 53.00 becomes 53.00 / 1.06 = 50.00 and the amount 106.00 becomes 100.00. The
    // tax of 6.00 is the same on either basis, so its column does not change.
    EXPECT_EQ(cell(5), "-50.00");
    EXPECT_EQ(cell(6), "-100.00");
    EXPECT_EQ(cell(8), "-6.00");
    QTest::keyClick(basis, Qt::Key_Space);
    EXPECT_TRUE(state->pricesIncludeTax());
    EXPECT_EQ(header->model()->headerData(6, Qt::Horizontal).toString(), "金额（含税）");
    EXPECT_EQ(cell(5), "-53.00");
    EXPECT_EQ(cell(6), "-106.00");
    EXPECT_EQ(cell(7), "6%");
}

// The figures are chosen so that calculating back would drift. 100.00 / 1.13 rounds to 88.50, but
// 88.50 × 1.13 is 100.005, which rounds up to 100.01. Turning the switch on again must give
// 100.00, which agrees with 88.50 plus the tax of 11.50.
TEST_F(RedFormFixture, ASwitchOffAndOnGivesBackTheFiguresAsTheyWere)
{
    selectBureauInvoiceWithFigures(R"("invoiceAmount":"100.00","quantity":"1","unitPrice":"100.00","taxRateValue":"0.13",)"
                                   R"("includeTaxFlag":"1","taxRateAmount":"11.50")");
    openForm();
    EXPECT_EQ(cell(6), "-100.00");
    auto *basis = find<RedTaxBasisSwitch>(QStringLiteral("desktop-red-invoice-form-tax-basis"));
    // The second round shows that no rounding error builds up when the switch is used repeatedly.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(basis, Qt::LeftButton);
        EXPECT_EQ(cell(6), "-88.50");
        QTest::mouseClick(basis, Qt::LeftButton);
        EXPECT_EQ(cell(6), "-100.00");
        EXPECT_EQ(cell(5), "-100.00");
        EXPECT_EQ(cell(8), "-11.50");
    }
}

// A line amount that does not read stays as typed and marked when the person leaves it and then
// switches the tax basis; nothing shown reads it as a figure, and the unit price beside it follows
// the basis its column names. The press is refused at the field.
TEST_F(RedFormFixture, AMarkedLineAmountStaysMarkedAcrossTheTaxBasisSwitch)
{
    selectBureauInvoice();
    openForm(600);
    // Reason "03" lets both quantity and amount be typed, so the card has the amount field this
    // test needs.
    waitForTask(state->changeRedReason(QStringLiteral("03")));
    // The field is looked up anew after each press, so the test does not depend on the switch
    // keeping the same widget.
    const auto amountField = [&] {
        return qobject_cast<kestrin::ui::NumberField *>(cardField("desktop-red-invoice-form-item-amount-field"));
    };
    auto *basis = find<RedTaxBasisSwitch>(QStringLiteral("desktop-red-invoice-form-tax-basis"));
    const struct {
        const char *typed, *notice;
    } cases[] = {{"1e3", "第 1 条明细金额：请输入有效金额"}, {"1,5", "第 1 条明细金额：金额请用“.”表示小数"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        auto *amount = amountField();
        ASSERT_NE(amount, nullptr);
        amount->setFocus();
        amount->selectAll();
        kestrin::testing::typeText(amount, QString::fromUtf8(c.typed));
        QTest::keyClick(amount, Qt::Key_Return);  // leaving the field shows the line's value
        // The record starts with tax, so the first press gives the price without it, 53.00 / 1.06
        // = 50.00, and the second brings 53.00 back. Each case therefore ends on the basis it
        // began with, ready for the next.
        const char *prices[] = {"-50.00", "-53.00"};
        for (const char *price : prices) {
            QTest::mouseClick(basis, Qt::LeftButton);
            amount = amountField();
            ASSERT_NE(amount, nullptr);
            EXPECT_EQ(amount->text(), QString::fromUtf8(c.typed));
            EXPECT_TRUE(amount->isMarked());
            EXPECT_EQ(cardValue("desktop-red-invoice-form-item-unit-price"), price);
            // Tax is derived from the amount. While the amount does not read as a number the label
            // stays empty instead of showing an old figure.
            EXPECT_EQ(cardValue("desktop-red-invoice-form-item-tax"), "");
        }
        QTest::mouseClick(find(QStringLiteral("desktop-red-invoice-form-submit")), Qt::LeftButton);
        EVENTUALLY_TRUE(!feedbackTexts.isEmpty() && feedbackTexts.last() == QString::fromUtf8(c.notice), 3000)
            << feedbackTexts.join(QLatin1Char('|')).toStdString();
        // A refused press must stop before the bureau is called, so the count stays zero through
        // both cases.
        EXPECT_EQ(red.countOf(QStringLiteral("POST /invoice/provider/invoke/2.37")), 0);
    }
}

// A line whose figures would leave the range on the other basis keeps the page on its basis, and
// the switch says why instead of turning without it.
TEST_F(RedFormFixture, ASwitchThatALineCannotFollowIsRefusedWithAWord)
{
    // Without tax the amount is 9999999999999.99. Adding 13% would make it about 11.3 trillion,
    // one digit longer than the line can take.
    selectBureauInvoiceWithFigures(R"("invoiceAmount":"9999999999999.99","quantity":"1","unitPrice":"9999999999999.99",)"
                                   R"("taxRateValue":"0.13","includeTaxFlag":"0","taxRateAmount":"1300000000000.00")");
    openForm();
    ASSERT_FALSE(state->pricesIncludeTax());
    QTest::mouseClick(find<RedTaxBasisSwitch>(QStringLiteral("desktop-red-invoice-form-tax-basis")), Qt::LeftButton);
    EXPECT_FALSE(state->pricesIncludeTax());
    // The state, the line's own flag, the column title and the figure are all checked, since a
    // half-done switch would leave a title naming one basis above amounts on the other.
    EXPECT_EQ(state->redItemRows().first().includeTaxFlag, "0");
    EXPECT_EQ(table()->model()->headerData(6, Qt::Horizontal).toString(), "金额（不含税）");
    EXPECT_EQ(cell(6), "-9999999999999.99");
    // `value` gives an empty string when no notice came, so the test fails with a readable
    // comparison where `last` on an empty list would be invalid.
    EXPECT_EQ(feedbackTexts.value(feedbackTexts.size() - 1), "第 1 条明细换算后超出金额范围，未切换含税方式");
}

// Tests both sides of each limit: the lines turn from table to cards between 720 and 719, the
// settings become narrow between 560 and 559. The parts are built alone because each decides by
// its own width, not the window's.
TEST_F(RedFormFixture, TheWidthChoosesTableOrCardsAndTheNarrowSettings)
{
    selectBureauInvoice();
    struct Case
    {
        const char *part;
        int width;
        // Means "shows the table" for the lines and "is narrow" for the settings, so true stands
        // for the wide layout in one and the tight layout in the other.
        bool tableOrNarrow;
    };
    for (const Case &c : {Case{"lines", 720, true}, {"lines", 719, false}, {"lines", 1000, true}, {"settings", 560, false}, {"settings", 559, true}}) {
        SCOPED_TRACE(std::string(c.part) + " " + std::to_string(c.width));
        if (QString::fromLatin1(c.part) == QLatin1String("lines")) {
            RedItemSection section(state);
            section.resize(c.width, 400);
            section.show();
            QApplication::processEvents();
            EXPECT_EQ(section.showsTable(), c.tableOrNarrow);
            auto *table = section.findChild<QTableView *>();
            EXPECT_EQ(table->isVisible(), c.tableOrNarrow);
            EXPECT_EQ(section.findChild<QWidget *>(QStringLiteral("desktop-red-invoice-form-item-card-0"))->isVisible(), !c.tableOrNarrow);
            if (c.tableOrNarrow) {
                int columns = 0;
                for (int i = 0; i < 9; ++i)
                    columns += table->columnWidth(i);
                // The nine columns together keep at least 860, so at a width of 720 the table has
                // to scroll.
                EXPECT_GE(columns, 860);
                // Narrower than its columns: the table scrolls sideways instead of squeezing them.
                EXPECT_EQ(table->horizontalScrollBar()->maximum() > 0, c.width < columns);
                EXPECT_EQ(table->columnWidth(1), 150);
            }
        } else {
            RedIssueSettings settings(state);
            settings.resize(c.width, 200);
            settings.show();
            EXPECT_EQ(settings.isNarrow(), c.tableOrNarrow);
            auto *label = settings.findChild<QLabel *>(QStringLiteral("desktop-red-invoice-form-tax-basis-label"));
            // The mask drops the vertical part of the alignment, which would otherwise make the
            // comparison fail.
            EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, c.tableOrNarrow ? Qt::AlignRight : Qt::AlignLeft);
        }
    }
}

// Which figures can be typed depends on the reason: quantity for "02", both for "03", amount for
// "04", none for "01". A figure that cannot be typed is shown by a label instead.
TEST_F(RedFormFixture, CardsOfferTheFieldsTheReasonAllows)
{
    selectBureauInvoice();
    openForm(600);
    struct Case
    {
        const char *reason;
        bool quantity, amount;
        const char *quantityShown, *priceShown;
    };
    // For "04" the card writes a dash for the quantity and price the line does not have, whereas
    // the table leaves its quantity cell empty.
    for (const Case &c : {Case{"02", true, false, "-2.00", "-53.00"}, {"03", true, true, "-2.00", "-53.00"}, {"04", false, true, "-", "-"},
                          {"01", false, false, "-2.00", "-53.00"}}) {
        SCOPED_TRACE(c.reason);
        waitForTask(state->changeRedReason(QString::fromLatin1(c.reason)));
        EXPECT_EQ(cardField("desktop-red-invoice-form-item-quantity-field")->isVisible(), c.quantity);
        EXPECT_EQ(cardField("desktop-red-invoice-form-item-amount-field")->isVisible(), c.amount);
        if (c.quantity)
            EXPECT_EQ(cardField("desktop-red-invoice-form-item-quantity-field")->text(), QString::fromLatin1(c.quantityShown));
        else
            EXPECT_EQ(cardValue("desktop-red-invoice-form-item-quantity"), QString::fromLatin1(c.quantityShown));
        EXPECT_EQ(cardValue("desktop-red-invoice-form-item-unit-price"), QString::fromLatin1(c.priceShown));
    }
    // One lookup served all four reasons.
    EXPECT_EQ(red.countOf(kLookupRoute), 1);
    // "04" starts its amount field with the shown value and "-" lines stay read-only.
    waitForTask(state->changeRedReason(QStringLiteral("04")));
    EXPECT_EQ(cardField("desktop-red-invoice-form-item-amount-field")->text(), "-106.00");
    EXPECT_EQ(cardField("desktop-red-invoice-form-item-amount-field")->accessibleName(), "金额（含税）");
}

// Each key pressed updates the state, which in turn refreshes the card. That refresh must not
// rebuild the card or rewrite the field being typed in, or the focus, the cursor and half-typed
// text such as "-" would be lost.
TEST_F(RedFormFixture, TypingKeepsTheFieldAndItsTextWhileTheOtherLinesFollow)
{
    selectBureauInvoice();
    openForm(600);
    waitForTask(state->changeRedReason(QStringLiteral("03")));
    // Held by a QPointer so that the comparison further down fails if the card was deleted and
    // built again during typing.
    QPointer<QWidget> card = find<QWidget>(QStringLiteral("desktop-red-invoice-form-item-card-0"));
    QLineEdit *quantity = cardField("desktop-red-invoice-form-item-quantity-field");
    QLineEdit *amount = cardField("desktop-red-invoice-form-item-amount-field");
    // A widget has keyboard focus only inside the active window, so the focus check below needs
    // this first.
    host->activateWindow();
    quantity->setFocus();
    EVENTUALLY_TRUE(quantity->hasFocus(), 3000);
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("-3"));
    EXPECT_EQ(quantity->text(), "-3");
    EXPECT_TRUE(quantity->hasFocus());
    EXPECT_EQ(state->redItemRows().first().quantity, "-3");
    EXPECT_EQ(amount->text(), "-159.00");  // -3 × -53
    // The amount of 159.00 includes 6% tax: 159.00 / 1.06 = 150.00, which leaves 9.00.
    EXPECT_EQ(cardValue("desktop-red-invoice-form-item-tax"), "-9.00");
    EXPECT_EQ(find<QWidget>(QStringLiteral("desktop-red-invoice-form-item-card-0")), card.data());
    EXPECT_TRUE(state->redItemRowsEdited());
    // Leaving the field shows the line's value as the rest of the card does.
    QTest::keyClick(quantity, Qt::Key_Return);
    EXPECT_EQ(quantity->text(), "-3.00");
    kestrin::testing::saveScreenshot(host.get(), QStringLiteral("red_invoice_form_narrow"));
}

// What the card's fields hold goes to the bureau as the typed rule reads it, or not at all.
TEST_F(RedFormFixture, TypedRedFiguresGoAsReadOrAreRefusedAtTheirField)
{
    const QString route = QStringLiteral("POST /invoice/provider/invoke/2.37");
    struct Case {
        const char *field, *typed, *notice;
    };
    const Case refused[] = {
        {"amount", "100.005", "第 1 条明细金额：金额最多保留两位小数"},
        {"amount", "abc", "第 1 条明细金额：请输入有效金额"},
        {"amount", "1e39", "第 1 条明细金额：请输入有效金额"},
        {"quantity", "两个", "第 1 条明细数量：请输入有效数量"},
        {"quantity", "1,5", "第 1 条明细数量：数量请用“.”表示小数"},
    };
    selectBureauInvoice();
    openForm(600);
    waitForTask(state->changeRedReason(QStringLiteral("03")));
    const auto typeInto = [&](const char *key, const char *text) {
        auto *field = qobject_cast<kestrin::ui::NumberField *>(
            cardField(QStringLiteral("desktop-red-invoice-form-item-%1-field").arg(QString::fromLatin1(key)).toLatin1().constData()));
        // The lambda returns a value, so gtest's ASSERT macros, which return nothing, cannot be
        // used in it. It reports the missing field, hands back null, and the caller asserts.
        EXPECT_NE(field, nullptr) << key << " is the shared number field";
        if (!field)
            return field;
        field->setFocus();
        field->selectAll();
        kestrin::testing::typeText(field, QString::fromUtf8(text));
        return field;
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.typed);
        auto *field = typeInto(c.field, c.typed);
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->isMarked());
        QTest::mouseClick(find(QStringLiteral("desktop-red-invoice-form-submit")), Qt::LeftButton);
        EVENTUALLY_TRUE(!feedbackTexts.isEmpty() && feedbackTexts.last() == QString::fromUtf8(c.notice), 3000);
        EXPECT_EQ(red.countOf(route), 0);
        // Puts a readable figure back, or the mark would remain and the next press could be
        // refused for the earlier field. Comparing through `string_view` compares the characters,
        // not the two pointers.
        typeInto(c.field, c.field == std::string_view("amount") ? "106" : "2");
    }
    // The order matters: the amount is typed last, so the quantity of 2 gives way to one derived
    // from the amount.
    typeInto("quantity", "2");
    // Here the comma separates thousands and is read as 1000, unlike "1,5" above, which is
    // refused. The figure is typed without a sign and is sent as negative.
    typeInto("amount", "1,000");
    QTest::mouseClick(find(QStringLiteral("desktop-red-invoice-form-submit")), Qt::LeftButton);
    EVENTUALLY_EQ(red.countOf(route), 1, 3000);
    const Json line = red.bodiesOf(route).first()["payload"]["itemList"][0];
    EXPECT_EQ(line["invoiceAmount"], "-1000");
    EXPECT_EQ(line["quantity"], "-18.86792453");  // 1000 / 53, as the card derived it
}

// Covers the route for an invoice issued by this system: the summary, the button while the request
// runs, the body, and what the page looks like afterwards. The reply is slowed so that the running
// state can be observed.
TEST_F(RedFormFixture, ASystemInvoiceIsSentAsAnAfterSaleRequestOnceAndThePageReloads)
{
    selectSystemInvoice();
    openForm();
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-red-invoice-form-summary-seller-name"))->text(), "甲公司");
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-red-invoice-form-summary-amount"))->text(), "106.50");
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-red-invoice-form-summary-number"))->text(), "24310000000000000007");
    EXPECT_EQ(find<QLabel>(QStringLiteral("desktop-red-invoice-form-summary-buyer-taxpayer-num"))->text(), "915");
    kestrin::testing::saveScreenshot(host.get(), QStringLiteral("red_invoice_form_wide"));
    FakeResponse slow = FakeResponse::envelope(true);
    slow.delayMs = 300;
    red.script(kAfterSaleRoute, {slow});

    QPushButton *submit = find(QStringLiteral("desktop-red-invoice-form-submit"));
    QTest::mouseClick(submit, Qt::LeftButton);
    // Checked straight after the click with no waiting, so the button must change before the click
    // handler returns.
    EXPECT_EQ(submit->text(), "提交中...");
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_TRUE(find(QStringLiteral("desktop-red-invoice-form-reselect"))->isEnabled());
    // Calls the flow directly because the disabled button would swallow a click. The single
    // request counted below shows that the flow itself turns away a second start.
    submitQuickRedInvoice(form, state);  // a second press while it runs
    EVENTUALLY_TRUE(!state->selectedBlueInvoice().has_value(), 3000);
    EXPECT_EQ(red.countOf(kAfterSaleRoute), 1);
    // The source number is the blue invoice's SYS-1, while SN-1 is the new request's own number.
    // The account is trimmed here and the amount goes as a JSON number, not as text.
    EXPECT_EQ(lastBody(kAfterSaleRoute), QStringLiteral(R"({"sourceInvoiceReqSerialNo":"SYS-1","invoiceReqSerialNo":"SN-1","redReason":"01",)"
                                                        R"("invoiceKind":82,"account":"acc01","amount":106.5})"));
    EXPECT_EQ(feedbackTexts.last(), "红冲请求已提交");
    EXPECT_EQ(feedbackTones.last(), Tone::success);
    // The selection is cleared while the submission may still be running, so the reload is counted
    // only after it has ended.
    EVENTUALLY_TRUE(!state->quickSubmitting(), 3000);
    EXPECT_EQ(invoice.requestsTo(QStringLiteral("/invoice/results/page")).size(), 1);  // the reload
    EXPECT_EQ(state->redReasonCode(), "01");
    EXPECT_FALSE(state->searchStarted());
}

// An after-sale request carries a total and no lines, so edited lines cannot be expressed in it.
// The press is therefore refused until the edit is gone.
TEST_F(RedFormFixture, EditedLinesOfASystemInvoiceAreNotSentAsAWholeRedFlush)
{
    selectSystemInvoice();
    openForm(600);
    waitForTask(state->changeRedReason(QStringLiteral("02")));
    QLineEdit *quantity = cardField("desktop-red-invoice-form-item-quantity-field");
    QTest::keyClicks(quantity, QStringLiteral("1"));
    QTest::mouseClick(find(QStringLiteral("desktop-red-invoice-form-submit")), Qt::LeftButton);
    ASSERT_FALSE(feedbackTexts.isEmpty());
    // Read without waiting, as the refusal comes before any request is made.
    EXPECT_EQ(feedbackTexts.last(), "本系统蓝票暂不支持部分红冲，请重新选择红冲原因后提交");
    EXPECT_EQ(feedbackTones.last(), Tone::warning);
    EXPECT_FALSE(state->quickSubmitting());
    // The switch keeps the edit; a new reason derives the lines again.
    state->togglePricesIncludeTax();
    EXPECT_TRUE(state->redItemRowsEdited());
    waitForTask(state->changeRedReason(QStringLiteral("03")));
    EXPECT_FALSE(state->redItemRowsEdited());
    QTest::mouseClick(find(QStringLiteral("desktop-red-invoice-form-submit")), Qt::LeftButton);
    // Exactly one request: the refused press sent nothing, and the second went through once the
    // new reason had dropped the edit.
    EVENTUALLY_EQ(red.countOf(kAfterSaleRoute), 1, 3000);
    EXPECT_EQ(red.bodiesOf(kAfterSaleRoute).first()["redReason"], "03");
    EXPECT_EQ(red.countOf(kLookupRoute), 1);
}

// Partial reasons go to 2.37 with the lines, the whole red flush goes to 2.10 with a total alone.
// The cases run in order against one server, and the serial numbers SN-1 to SN-3 in the bodies
// follow that order, so moving a case means changing its number.
TEST_F(RedFormFixture, ATaxBureauInvoiceIsTurnedRedWithItsLinesOrForItsWholeAmount)
{
    struct Case
    {
        const char *reason, *route, *title, *payload;
    };
    // "02" sends quantity and unit price without a tax amount. "04" sends the tax amount and
    // leaves quantity and price out altogether. "01" sends -100.0, the record's total of "100"
    // turned negative, not the line's 106.00 with tax.
    const Case cases[] = {
        {"02", "POST /invoice/provider/invoke/2.37", "规则化红冲结果",
         R"({"taxpayerNum":"91310000MA1K0002","invoiceReqSerialNo":"SN-1","blueAllEleInvNo":"24310000000000000009","blueInvoiceDate":"20240506",)"
         R"("redReason":"02","invoiceKind":82,"itemList":[{"blueInvOrderNo":"1","goodsName":"咨询服务","taxClassificationCode":"3040",)"
         R"("speci)" R"(ficationModel":"A1","meteringUnit":"次","quantity":"-2.00","includeTaxFlag":"1","unitPrice":"-53",)"
         R"("invoiceAmount":"-106.00","taxRateValue":"0.06"}]})"},
        {"04", "POST /invoice/provider/invoke/2.37", "规则化红冲结果",
         R"({"taxpayerNum":"91310000MA1K0002","invoiceReqSerialNo":"SN-2","blueAllEleInvNo":"24310000000000000009","blueInvoiceDate":"20240506",)"
         R"("redReason":"04","invoiceKind":82,"itemList":[{"blueInvOrderNo":"1","goodsName":"咨询服务","taxClassificationCode":"3040",)"
         R"("speci)" R"(ficationModel":"A1","meteringUnit":"次","includeTaxFlag":"1","invoiceAmount":"-106.00","taxRateValue":"0.06",)"
         R"("taxRateAmount":"-6.00"}]})"},
        {"01", "POST /invoice/provider/invoke/2.10", "外部蓝票快捷冲红结果",
         R"({"taxpayerNum":"91310000MA1K0002","invoiceReqSerialNo":"SN-3","blueAllEleInvNo":"24310000000000000009","blueInvoiceDate":"20240506",)"
         R"("redReason":"01","amount":"-100.0","invoiceKind":82})"},
    };
    openForm();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        // A finished submission clears the selection, so every round has to select the invoice
        // again.
        selectBureauInvoice();
        waitForTask(state->changeRedReason(QString::fromLatin1(c.reason)));
        QTest::mouseClick(find(QStringLiteral("desktop-red-invoice-form-submit")), Qt::LeftButton);
        EVENTUALLY_TRUE(resultSheet() != nullptr, 3000);
        const QString route = QString::fromLatin1(c.route);
        EXPECT_EQ(lastBody(route), QStringLiteral(R"({"taxpayerNum":"91310000MA1K0002","shopNum":null,"payload":)") +
                                       QString::fromUtf8(c.payload) + QLatin1Char('}'));
        bool titled = false;
        for (QLabel *label : resultSheet()->findChildren<QLabel *>())
            titled = titled || label->text() == QString::fromUtf8(c.title);
        EXPECT_TRUE(titled);
        EXPECT_TRUE(state->quickSubmitting());  // the answer is read before anything else is sent
        // The sheet is deleted after it is dismissed, and a QPointer can be asked about that
        // without touching a dead object.
        QPointer<kestrin::ui::BottomSheet> sheet = resultSheet();
        sheet->dismiss();
        // Dismissing the sheet is what ends the submission; then the selection is cleared and the
        // reason returns to "01".
        EVENTUALLY_TRUE(sheet.isNull() && !state->quickSubmitting(), 3000);
        EXPECT_FALSE(state->selectedBlueInvoice().has_value());
        EXPECT_EQ(state->redReasonCode(), "01");
    }
    EXPECT_TRUE(invoice.requestsTo(QStringLiteral("/invoice/results/page")).isEmpty());  // no reload on this route
}

// Two kinds of failure that look different: a refusal is an answer and opens the result sheet, a
// failed call gives only an error notice. Either way the invoice stays selected so that the person
// can press again.
TEST_F(RedFormFixture, ARefusedOrFailedTaxBureauRedFlushKeepsTheSelection)
{
    selectBureauInvoice();
    openForm();
    const QString route = QStringLiteral("POST /invoice/provider/invoke/2.10");
    red.script(route, {FakeRedInvoiceBackend::providerReply(false, QStringLiteral("蓝票已冲红"))});
    QTest::mouseClick(find(QStringLiteral("desktop-red-invoice-form-submit")), Qt::LeftButton);
    EVENTUALLY_TRUE(resultSheet() != nullptr, 3000);
    QPointer<kestrin::ui::BottomSheet> sheet = resultSheet();
    // The submission counts as running until the sheet is closed, so the second press below would
    // have no effect without this.
    sheet->dismiss();
    EVENTUALLY_TRUE(!state->quickSubmitting(), 3000);
    EXPECT_TRUE(state->selectedBlueInvoice().has_value());

    red.script(route, {FakeResponse::envelope(nullptr, 500, QStringLiteral("平台繁忙"))});
    QTest::mouseClick(find(QStringLiteral("desktop-red-invoice-form-submit")), Qt::LeftButton);
    EVENTUALLY_TRUE(!state->quickSubmitting(), 3000);
    EXPECT_TRUE(feedbackTexts.last().startsWith(QStringLiteral("提交失败：")));
    EXPECT_TRUE(feedbackTexts.last().contains(QStringLiteral("平台繁忙")));
    EXPECT_EQ(feedbackTones.last(), Tone::error);
    EXPECT_TRUE(state->selectedBlueInvoice().has_value());
    EXPECT_EQ(find(QStringLiteral("desktop-red-invoice-form-submit"))->text(), "提交");
    EXPECT_EQ(red.countOf(route), 2);
}

// Left while the red flush runs: the answer that comes later is told over the window that held
// the page, for a system invoice and for a lost answer.
TEST_F(RedFormFixture, AnAnswerAfterThePageWasLeftIsToldOverTheWindow)
{
    FakeResponse cut = FakeResponse::envelope(true);
    // The reply breaks off after two bytes of its body. The server got the request but the page
    // cannot know the outcome, hence a notice that asks to check first rather than one that
    // reports failure.
    cut.cutAfterBodyBytes = 2;
    FakeResponse slow = FakeResponse::envelope(true);
    slow.delayMs = 300;
    cut.delayMs = 300;
    const std::pair<FakeResponse, QString> cases[] = {
        {slow, QStringLiteral("红冲请求已提交")},
        {cut, QStringLiteral("红冲请求未收到答复，红冲可能已经提交。请打开发票红冲核对后再操作")},
    };
    for (const auto &[reply, toldText] : cases) {
        // A named copy, since a lambda cannot capture a structured binding before C++20.
        const QString told = toldText;
        SCOPED_TRACE(told.toStdString());
        QWidget window;
        window.resize(1000, 1100);
        // The page is now a child of `window` and also held by this pointer. It must be reset
        // before `window` goes out of scope, or it would be deleted twice.
        host = std::make_unique<QWidget>(&window);
        state = new RedInvoicePageState(repository, host.get());
        selectSystemInvoice();
        openForm();
        window.show();
        red.script(kAfterSaleRoute, {reply});
        // The server keeps counting over both cases, so the wait compares with the count before
        // the press.
        const int sent = red.countOf(kAfterSaleRoute);
        QTest::mouseClick(find(QStringLiteral("desktop-red-invoice-form-submit")), Qt::LeftButton);
        // The request must have reached the server before the page is left; otherwise there would
        // be no running red flush to report on.
        EVENTUALLY_EQ(red.countOf(kAfterSaleRoute), sent + 1, 3000);
        state->close();
        host.reset();  // the page and its state go; the window stays
        EVENTUALLY_TRUE([&] {
            // Looked up again on each try because the notice appears only after the delayed reply.
            // It is sought in the window, as the page it came from no longer exists.
            auto *snack = window.findChild<QLabel *>(QStringLiteral("desktop-snack-bar-text"));
            return snack && snack->text() == told;
        }(), 3000);
    }
}

// Runs both routes and deletes the page with the reply still on its way. The late answer must find
// nothing to update and must not start the reload that a finished system submission would.
TEST_F(RedFormFixture, ClosingThePageWhileASubmissionRunsChangesNothing)
{
    for (const bool bureau : {false, true}) {
        SCOPED_TRACE(bureau ? "tax bureau" : "system");
        // Replaces the fixture's host, which deletes the former page and its state. The new host
        // needs its own state and form.
        host = std::make_unique<QWidget>();
        state = new RedInvoicePageState(repository, host.get());
        bureau ? selectBureauInvoice() : selectSystemInvoice();
        openForm();
        const QString route = bureau ? QStringLiteral("POST /invoice/provider/invoke/2.10") : kAfterSaleRoute;
        FakeResponse slow = bureau ? FakeRedInvoiceBackend::providerReply(true, QStringLiteral("ok")) : FakeResponse::envelope(true);
        slow.delayMs = 300;
        red.script(route, {slow});
        QTest::mouseClick(find(QStringLiteral("desktop-red-invoice-form-submit")), Qt::LeftButton);
        EVENTUALLY_EQ(red.countOf(route), 1, 3000);
        state->close();
        host.reset();  // the page and its state go
        // Longer than the reply's delay of 300 ms, so the answer arrives during the wait and any
        // wrong reaction to it would show in the checks below.
        kestrin::testing::waitToRuleOut(500);
        EXPECT_TRUE(state.isNull());
        EXPECT_TRUE(invoice.requestsTo(QStringLiteral("/invoice/results/page")).isEmpty());
    }
}

}  // namespace red_invoice_form_test_scope
