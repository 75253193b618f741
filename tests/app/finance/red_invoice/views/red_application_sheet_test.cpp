// The confirmation application sheet's form: the ledger's boxes and the prefill, line editors that
// follow their own lines, the checks before sending and the fields they mark, and what the
// tax-bureau check fills in.
#include "red_application_sheet_fixture.h"

#include "app/finance/shared/text_limits.h"
#include "app/ui/controls/number_field.h"
#include "support/screenshots.h"
#include "support/typed_text.h"

#include <QApplication>
#include <QScrollArea>

namespace red_application_sheet_test_scope {
using namespace red_application_sheet_testing;

// Follows one application from selection through prefill, typing, reload and closing. The prepared
// invoice belongs to 913, so the 9144 entered beforehand shows which values the prefill leaves
// alone.
TEST_F(ApplicationSheetFixture, TheLedgerBoxOpensTheSheetPrefilledFromTheSelectedInvoice)
{
    openLedger();
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("desktop-red-application-selected-box")), nullptr);
    selectBlueInvoice();
    // Set before the reload on purpose: the prefill runs during the load and has to find this
    // field already filled.
    state()->setApplicationField(&RedInvoicePageState::ApplicationFields::taxpayerNum, QStringLiteral("9144"));
    // A load that keeps the selection prefills the application: blank fields and the default line.
    EXPECT_TRUE(waitForTask(state()->loadRedInvoiceWorkbench()));
    EXPECT_EQ(state()->applicationFields().taxpayerNum, "9144");
    EXPECT_EQ(state()->applicationFields().invoiceCode, "031");
    // The default line takes the invoice total of 106 and turns it negative.
    ASSERT_EQ(state()->confirmationItemRows().size(), 1);
    EXPECT_EQ(state()->confirmationItemRows().first().invoiceAmount, "-106.00");
    QWidget *box = page->findChild<QWidget *>(QStringLiteral("desktop-red-application-selected-box"));
    ASSERT_NE(box, nullptr);
    // The restored box is for an application without a selected invoice, so the two boxes do not
    // appear together.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("desktop-red-application-restored-box")), nullptr);
    QStringList boxTexts;
    for (QLabel *label : box->findChildren<QLabel *>())
        boxTexts.append(label->text());
    EXPECT_EQ(boxTexts, QStringList({QStringLiteral("外部蓝票已转入确认流程"), QStringLiteral("2431000001\n该蓝票当前需要进入确认单处理。")}));

    QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("desktop-red-application-continue")), Qt::LeftButton);
    EVENTUALLY_TRUE(sheet() != nullptr, 3000);
    // The sheet opens at 88 % of the page's height: at 800 pixels that is 704.
    EXPECT_EQ(sheet()->panel()->height(), int(0.88 * page->height()));
    // Dragged between 60 % and 96 % of the window.
    ASSERT_TRUE(sheet()->panel()->isDraggable());
    // A share outside the range is moved to the nearest limit: 0.3 becomes 0.60, and 1.0 becomes
    // 0.96.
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
    // Only the prefix is checked, because the rest of the serial number is generated.
    EXPECT_TRUE(field("redApplySerialNo")->text().startsWith(QStringLiteral("KTRX")));
    EXPECT_EQ(inSheet<QLabel>(QStringLiteral("desktop-red-application-current-invoice"))->text(), "当前蓝票 R1\n华东买方 · 106.00");
    // The label exists from the start but stays hidden until a tax-bureau check has returned
    // something to show.
    EXPECT_FALSE(inSheet<QLabel>(QStringLiteral("desktop-red-application-lookup"))->isVisible());
    ASSERT_NE(line(0), nullptr);
    // Together with the check before it, this shows that the sheet holds exactly one line.
    EXPECT_EQ(line(1), nullptr);
    EXPECT_EQ(inLine(0, "goods")->text(), "咨询服务费");
    EXPECT_EQ(inLine(0, "amount")->text(), "-106.00");
    EXPECT_EQ(inLine<QComboBox>(0, "code")->currentText(), "3040502020200000000 现代服务");
    EXPECT_EQ(inLine<QComboBox>(0, "rate")->currentText(), "6%");
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_application_sheet"));

    // Prefilling again keeps a typed line; closing the sheet loses nothing.
    type(inLine(0, "goods"), QStringLiteral("X"));
    // Runs the prefill a second time, now against a line the user has changed.
    EXPECT_TRUE(waitForTask(state()->loadRedInvoiceWorkbench()));
    EXPECT_EQ(state()->confirmationItemRows().first().goodsName, "咨询服务费X");
    QTest::mouseClick(button("close"), Qt::LeftButton);
    EVENTUALLY_TRUE(sheet() == nullptr, 3000);
    // The sheet is gone at this point, so the text must have reached the page's state while it was
    // typed.
    EXPECT_EQ(state()->confirmationItemRows().first().goodsName, "咨询服务费X");

    // A reload without the invoice among the candidates drops it, and its box goes.
    invoice.issuedResults = Json::array();
    // With an empty candidate list the selected invoice can no longer be found, which ends the
    // selection.
    EXPECT_TRUE(waitForTask(state()->loadRedInvoiceWorkbench()));
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("desktop-red-application-selected-box")), nullptr);
}

TEST_F(ApplicationSheetFixture, EachEditorStaysWithItsOwnLine)
{
    openLedger();
    openSheet();
    // The sheet is opened without a selected invoice here, so every line below comes from the add
    // button.
    ASSERT_EQ(state()->confirmationItemRows().size(), 0);  // nothing selected: no default line
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    ASSERT_NE(line(1), nullptr);
    type(inLine(0, "goods"), QStringLiteral("A"));
    // Remembers the widget itself, to tell later whether the editor was kept or rebuilt.
    QPointer<QWidget> second = line(1);
    // Fetched before the row is added, so the checks after it look at the very field that was
    // being typed into.
    QLineEdit *secondGoods = inLine(1, "goods");
    type(secondGoods, QStringLiteral("B"));
    state()->addApplicationItemRow();  // a change while typing keeps the field's text and focus
    EXPECT_TRUE(secondGoods->hasFocus());
    EXPECT_EQ(secondGoods->text(), "咨询服务费B");

    QTest::mouseClick(inLine<QPushButton>(0, "delete"), Qt::LeftButton);
    // Lets pending events run, so the editors have settled before they are looked up by number
    // again.
    QApplication::processEvents();
    ASSERT_TRUE(second);
    // The surviving editor is the same widget under a new number. Had it been rebuilt, the cursor
    // and focus of a user typing in it would be lost.
    EXPECT_EQ(line(0), second.data());
    EXPECT_EQ(inLine(0, "goods")->text(), "咨询服务费B");
    EXPECT_EQ(inLine<QLabel>(0, "title")->text(), "明细 1");
    // Three rows existed, two from the button and one added through the state; one was deleted.
    EXPECT_EQ(state()->confirmationItemRows().size(), 2);
    EXPECT_EQ(state()->confirmationItemRows().first().goodsName, "咨询服务费B");

    // Deleting the only line leaves one blank line; "新增明细" adds the preset line below it.
    QTest::mouseClick(inLine<QPushButton>(1, "delete"), Qt::LeftButton);
    QTest::mouseClick(inLine<QPushButton>(0, "delete"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(state()->confirmationItemRows().size(), 1);
    EXPECT_TRUE(isInvoiceItemRowBlank(state()->confirmationItemRows().first()));
    EXPECT_EQ(inLine(0, "goods")->text(), "");
    // An index of -1 means no code is chosen; the blank line does not fall back to the first
    // entry.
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
    // The first deletion removes one of the two lines. The second meets the only one left, which
    // is emptied instead of removed.
    QTest::mouseClick(inLine<QPushButton>(0, "delete"), Qt::LeftButton);
    QTest::mouseClick(inLine<QPushButton>(0, "delete"), Qt::LeftButton);  // the only line: now blank
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    type(inLine(1, "goods"), QStringLiteral("Z"));

    choose(inLine<QComboBox>(0, "code"), QStringLiteral("3070101050100000000"));
    choose(inLine<QComboBox>(1, "code"), QStringLiteral("3070101050100000000"));
    // A reference into the page's state, so the later checks read the rows as they are after each
    // further edit.
    const InvoiceItemRows &rows = state()->confirmationItemRows();
    // The blank name takes the one belonging to the code, while the name the user had added to is
    // kept. Unit and tax rate follow the code on both lines.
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
    // The field is not reformatted while it has the focus, as that would disturb the typing;
    // leaving it brings the two decimals.
    EXPECT_EQ(amount->text(), "106");
    inLine(1, "goods")->setFocus();
    EXPECT_EQ(amount->text(), "106.00");
}

// A text beyond the length the server takes is kept whole and marked at its field, and the press
// is refused naming it; nothing is sent until it is shortened.
TEST_F(ApplicationSheetFixture, ATextBeyondWhatTheServerTakesIsRefusedAtItsField)
{
    // The identity and the line's amount are already valid, so the length is the only thing left
    // that can stop the submit.
    openSheetWithATypedLine();
    // Everything below is derived from this limit, so the test still holds when the limit changes.
    const int max = kestrin::finance::kFinanceLineTextMax;
    QLineEdit *goods = inLine(0, "goods");
    ASSERT_NE(goods, nullptr);
    EVENTUALLY_TRUE(goods->isVisible(), 3000);  // a new line is shown once the sheet has laid it out
    // Five characters over the limit, and not ASCII, so counting bytes instead of characters would
    // give a different number in the notice.
    const QString tooLong(max + 5, QChar(0x670D));
    goods->selectAll();
    // Replaces the selected text in one go; the whole text must stay so the user can see what to
    // shorten.
    goods->insert(tooLong);  // a paste
    EXPECT_EQ(goods->text(), tooLong);
    const QString problem = QStringLiteral("最多 %1 个字，已输入 %2 个字").arg(max).arg(max + 5);
    EXPECT_EQ(goods->toolTip(), problem);
    auto *mark = goods->findChild<QWidget *>(QStringLiteral("text-length-mark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());

    // A successful reply is ready before the refused press, so a request sent by mistake would
    // simply go through and show in the count.
    red.script(kApply, {FakeRedInvoiceBackend::providerReply(true, QStringLiteral("申请成功"))});
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    // The notice puts the field's label before the same problem text that the tooltip shows.
    EVENTUALLY_EQ(feedbackText(), QStringLiteral("项目名称：") + problem, 3000);
    EXPECT_TRUE(goods->hasFocus());
    // Gives a request that might be queued the chance to go out before the count is taken.
    QApplication::processEvents();
    EXPECT_EQ(red.countOf(kApply), 0);

    // Shortened to the limit, it is sent whole.
    goods->selectAll();
    // Exactly the limit is allowed; the mark goes as soon as the text fits.
    goods->insert(tooLong.left(max));
    EXPECT_FALSE(mark->isVisible());
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    EVENTUALLY_EQ(red.countOf(kApply), 1, 3000);
    EXPECT_EQ(red.bodiesOf(kApply).first()["payload"]["itemList"][0]["goodsName"].get<std::string>(),
              tooLong.left(max).toStdString());
}

// Each step supplies just what the last notice asked for, so the next check in order is the first
// to fail. Submit and lookup word the missing taxpayer number differently.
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
    // An invoice code alone does not identify an invoice: the lookup needs the number with it, or
    // the electronic number instead.
    QTest::mouseClick(button("lookup-button"), Qt::LeftButton);
    EXPECT_EQ(feedbackText(), "税局校验至少需要数电发票号码，或发票代码 + 发票号码");
    type(field("invoiceNo"), QStringLiteral("889"));
    // The identity is complete now, so the submit gets as far as the lines and finds none.
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    EXPECT_EQ(feedbackText(), "请至少填写一条红冲明细");
    // Adding and deleting leaves a blank line. With only a name typed it counts as started but
    // incomplete, which gives another notice than having no lines.
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    QTest::mouseClick(inLine<QPushButton>(0, "delete"), Qt::LeftButton);  // the only line: blank
    type(inLine(0, "goods"), QStringLiteral("only a name"));
    QTest::mouseClick(button("submit"), Qt::LeftButton);
    EXPECT_EQ(feedbackText(), "红冲明细至少要填写项目名称、税编、金额和税率");
    EXPECT_EQ(red.countOf(kApply) + red.countOf(kLookup), 0);
    // The refused submits did not generate a serial number either.
    EXPECT_TRUE(field("redApplySerialNo")->text().isEmpty());
    // No operation may stay registered as running, since that would leave the buttons disabled.
    EXPECT_TRUE(state()->runningOperations().isEmpty());
}

// A typed red amount goes to the bureau as the typed rule reads it, or not at all: the field is
// marked and the submit names the line.
TEST_F(ApplicationSheetFixture, ALineAmountGoesAsReadOrIsRefusedAtItsField)
{
    // Three decimals are refused rather than rounded, and exponents are not read as numbers. In
    // "0,500" the comma cannot be a thousands separator, so the notice asks for a point, while
    // "1,000" further down is accepted.
    const std::pair<const char *, const char *> refused[] = {
        {"100.005", "第 1 条明细红冲金额：金额最多保留两位小数"}, {"abc", "第 1 条明细红冲金额：请输入有效金额"},
        {"两个", "第 1 条明细红冲金额：请输入有效金额"},         {"1e39", "第 1 条明细红冲金额：请输入有效金额"},
        {"0,500", "第 1 条明细红冲金额：金额请用“.”表示小数"},
    };
    openLedger();
    openSheet();
    // With the identity complete, the line's amount is what the submit stops at.
    fillIdentity(QStringLiteral("913"), QStringLiteral("2431"));
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    const auto typeAmount = [&](const char *text) {
        // The cast gives null if the field is of another class. EXPECT is used because ASSERT
        // returns without a value, which a lambda returning a pointer does not allow.
        auto *amount = qobject_cast<kestrin::ui::NumberField *>(inLine(0, "amount"));
        EXPECT_NE(amount, nullptr) << "the line amount is the shared number field";
        if (!amount)
            return amount;
        // The text of the previous case is still in the field and would otherwise stand before the
        // new one.
        amount->clear();
        amount->setFocus();
        kestrin::testing::typeText(amount, QString::fromUtf8(text));
        return amount;
    };
    for (const auto &[typed, notice] : refused) {
        SCOPED_TRACE(typed);
        auto *amount = typeAmount(typed);
        ASSERT_NE(amount, nullptr);
        // The mark appears from typing alone, before the submit is pressed.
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
    // The 1000 typed as positive is sent negative. At 6 % the tax contained in it is 1000 - 1000 /
    // 1.06 = 56.60, negative as well.
    EXPECT_EQ(line["invoiceAmount"], "-1000.00");
    EXPECT_EQ(line["unitPrice"], "-1000.00");
    EXPECT_EQ(line["taxRateAmount"], "-56.60");
}

// Two checks in a row: the first returns fields but no lines, the second lines but no fields. What
// a reply leaves blank must not wipe what the form holds.
TEST_F(ApplicationSheetFixture, TheTaxBureauCheckFillsWhatItReturns)
{
    openLedger();
    openSheet();
    type(field("taxpayerNum"), QStringLiteral("9144"));
    type(field("invoiceCode"), QStringLiteral("031"));
    type(field("blueAllEleInvNo"), QStringLiteral("2431"));
    QTest::mouseClick(button("add-line"), Qt::LeftButton);
    // The taxpayer number of one space counts as blank and must not replace 9144. The number N9
    // goes into a field that is still empty.
    const Json withoutItems = Json::parse(R"({"taxpayerNum":" ","invoiceNo":"N9","blueInvoiceDate":"2024-05-06","sellerName":"卖方",
        "buyerTaxpayerNum":"9131","itemList":[]})");
    // The second item has only originalInvoiceAmount, which serves as its amount and arrives as
    // -5.00.
    const Json withItems = Json::parse(R"({"itemList":[{"goodsName":"设备","invoiceAmount":"20","taxRateValue":"0.13"},
        {"goodsName":"配件","originalInvoiceAmount":"5"}]})");
    // Only the first reply is delayed, so the busy button can be observed before it arrives.
    red.script(kLookup, {slowly(FakeRedInvoiceBackend::providerReply(true, QStringLiteral("校验通过"), withoutItems)),
                         FakeRedInvoiceBackend::providerReply(true, QStringLiteral("校验通过"), withItems)});
    QTest::mouseClick(button("lookup-button"), Qt::LeftButton);
    EXPECT_EQ(button("lookup-button")->text(), "校验中...");
    EXPECT_FALSE(button("lookup-button")->isEnabled());
    EXPECT_FALSE(button("submit")->isEnabled());  // the check's lines would replace the ones sent
    EVENTUALLY_TRUE(resultSheet() != nullptr, 3000);
    // The invoice number is still blank and is therefore left out of the payload, while the shop
    // is sent as null.
    EXPECT_EQ(red.bodiesOf(kLookup).first().dump(),
              R"({"taxpayerNum":"9144","shopNum":null,"payload":{"taxpayerNum":"9144","applySource":"0","invoiceCode":"031","blueAllEleInvNo":"2431"}})");
    EXPECT_EQ(field("taxpayerNum")->text(), "9144");
    EXPECT_EQ(field("invoiceNo")->text(), "N9");
    EXPECT_EQ(field("blueInvoiceDate")->text(), "20240506");
    // An empty list means the bureau named no lines, not that the typed ones should go.
    EXPECT_EQ(state()->confirmationItemRows().size(), 1);  // no items: the lines stay
    // Values the reply did not bring are shown as a dash, so each part keeps its place.
    EXPECT_EQ(inSheet<QLabel>(QStringLiteral("desktop-red-application-lookup"))->text(), "税局返回：卖方 / -\n购买方：- / 9131\n蓝票金额：-");
    // No invoice was selected from the candidates, so the ledger offers this application in the
    // other box.
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("desktop-red-application-restored-box")), nullptr);
    closeResult();
    // The button is usable again only when the check is over; a click before that would hit a
    // disabled button.
    EVENTUALLY_EQ(button("lookup-button")->text(), QStringLiteral("税局校验并带入"), 3000);

    QTest::mouseClick(button("lookup-button"), Qt::LeftButton);
    EVENTUALLY_TRUE(resultSheet() != nullptr, 3000);
    // This time the reply has items, and they replace the typed line instead of being added to it.
    ASSERT_EQ(state()->confirmationItemRows().size(), 2);
    EXPECT_EQ(inLine(0, "goods")->text(), "设备");
    EXPECT_EQ(inLine(1, "amount")->text(), "-5.00");
    EXPECT_EQ(field("invoiceNo")->text(), "N9");  // blank in this reply: kept
    closeResult();
    auto *scroll = sheet()->panel()->findChild<QScrollArea *>(QStringLiteral("sheet-panel-scroll"));
    ASSERT_NE(scroll, nullptr);
    // The new lines need a layout pass first, or scrolling to the second one would use an outdated
    // position.
    QApplication::processEvents();
    scroll->ensureWidgetVisible(line(1));
    kestrin::testing::saveScreenshot(page.get(), QStringLiteral("red_application_sheet_lines"));
}

}  // namespace red_application_sheet_test_scope
