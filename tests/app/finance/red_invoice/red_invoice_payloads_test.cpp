// Red-flush bodies built from goods lines: negative amounts, 2.38 and 2.37 lines, the 2.10 amount.
#include "app/finance/red_invoice/red_invoice_payloads.h"

#include <gtest/gtest.h>

namespace red_invoice_payloads_test_scope {
using namespace kestrin::finance;

TEST(RedInvoicePayloads, NegativeTexts)
{
    struct Case { const char *input, *twoDecimals, *keeping; };
    // The sign is forced, not flipped, so "-3" stays negative and zero turns into "-0.00". The
    // second form keeps the typed decimals: "12.5" gives "-12.5" and not "-12.50". Text that is no
    // number is only trimmed.
    for (const Case &c : {Case{"12.5", "-12.50", "-12.5"}, Case{"-3", "-3.00", "-3"}, Case{"0", "-0.00", "-0"},
                          Case{" 100.00 ", "-100.00", "-100.00"}, Case{" abc ", "abc", "abc"}, Case{"", "", ""}}) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(negativeAmountText(QString::fromUtf8(c.input)), QString::fromUtf8(c.twoDecimals));
        EXPECT_EQ(negativeTextKeepingDecimals(QString::fromUtf8(c.input), 8), QString::fromUtf8(c.keeping));
    }
    EXPECT_EQ(negativeTextKeepingDecimals(QStringLiteral("33.3333333333"), 8), "-33.33333333");
    // The half is rounded away from zero on the decimal text. As a double, 1.005 lies slightly
    // below its written value and would give -1.00.
    EXPECT_EQ(negativeTextKeepingDecimals(QStringLiteral("1.005"), 2), "-1.01");

    struct Amount { const char *total, *text; };
    // This amount drops trailing zeros but keeps at least one decimal: 100 and 100.00 both become
    // "-100.0", while 12.35 keeps its two. A total that is already negative is not negated again.
    for (const Amount &a : {Amount{"100", "-100.0"}, Amount{"100.00", "-100.0"}, Amount{"12.35", "-12.35"},
                            Amount{"-8.5", "-8.5"}, Amount{"0", "-0.0"}}) {
        SCOPED_TRACE(a.total);
        EXPECT_EQ(quickRedFlushAmountText(*Quantity::parse(a.total)), QString::fromUtf8(a.text));
    }
}

TEST(RedInvoicePayloads, ApplicationLinesAreNegativeAndSkipBlankRows)
{
    InvoiceItemRow row;
    row.goodsName = QStringLiteral(" 服务 ");
    row.quantity = QStringLiteral("2");
    row.invoiceAmount = QStringLiteral("100");
    // The flag is left blank on purpose; the expected line carries "1", so a blank flag goes out
    // as tax-inclusive.
    row.includeTaxFlag = QString();
    row.taxRateValue = QStringLiteral("0.06");
    InvoiceItemRow odd = row;
    // The comma is read as digit grouping and the spaces are dropped, so this goes out as
    // -1000.00.
    odd.quantity = QStringLiteral(" 1,000 ");
    odd.unitPrice = QStringLiteral("50");
    odd.taxAmount = QStringLiteral("5.66");
    odd.variant = QStringLiteral("X1");
    const Json list = applicationItemList({row, InvoiceItemRow{}, odd});
    // Without a unit price the whole amount is sent, -100.00 even for quantity 2, and it is not
    // divided. The blank line between the two takes no number, so the second one is 2. Variant and
    // tax have keys only where they are filled.
    EXPECT_EQ(list.dump(),
              R"([{"blueInvOrderNo":"1","goodsName":"服务","quantity":"-2.00","includeTaxFlag":"1","unitPrice":"-100.00","invoiceAmount":"-100.00","taxRateValue":"0.06"},)"
              R"({"blueInvOrderNo":"2","goodsName":"服务","speci)" R"(ficationModel":"X1","quantity":"-1000.00","includeTaxFlag":"1","unitPrice":"-50.00","invoiceAmount":"-100.00","taxRateValue":"0.06","taxRateAmount":"-5.66"}])");
}

// The typed figures of a red line are checked before any body is built; the first that does not
// read is named with its line.
TEST(RedInvoicePayloads, LinesWhoseTypedFiguresDoNotReadAreNamed)
{
    InvoiceItemRow line;
    line.goodsName = QStringLiteral("服务");
    line.invoiceAmount = QStringLiteral("100");
    line.quantity = QStringLiteral("-1.00");
    struct Case {
        const char *amount, *quantity;
        // When the quantity was not typed for this reason it is not checked, so "两个" passes with
        // false and is refused with true.
        bool quantityTyped;
        const char *problem;  // nullptr when every figure reads
    };
    // Full-width digits and proper grouping such as "1,000" are read, but "0,500" looks like a
    // decimal comma and gets its own message. Exponents, a third decimal and amounts beyond the
    // range are refused too.
    const Case cases[] = {
        {"1,000", "-1.00", true, nullptr},
        {"１２", "２", true, nullptr},
        {"", "", true, nullptr},  // blank figures are the form's own rule
        {"100.005", "-1", true, "第 2 条明细：金额最多保留两位小数"},
        {"abc", "-1", true, "第 2 条明细：请输入有效金额"},
        {"1e3", "-1", true, "第 2 条明细：请输入有效金额"},
        {"0,500", "-1", true, "第 2 条明细：金额请用“.”表示小数"},
        {"12", "两个", true, "第 2 条明细：请输入有效数量"},
        {"12", "两个", false, nullptr},
        {"12345678901234", "-1", true, "第 2 条明细：金额超出范围"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount);
        InvoiceItemRow typed = line;
        typed.invoiceAmount = QString::fromUtf8(c.amount);
        typed.quantity = QString::fromUtf8(c.quantity);
        const auto problem = redLineFigureProblem({line, InvoiceItemRow{}, typed}, c.quantityTyped);
        EXPECT_EQ(problem.value_or(QString()), QString::fromUtf8(c.problem ? c.problem : ""));
    }
}

TEST(RedInvoicePayloads, RuleBasedRedLinesGoOutNegativeWithReasonRules)
{
    // Lines as the red form keeps them: edited back to positive, or negative from the bureau.
    InvoiceItemRow edited;
    edited.goodsName = QStringLiteral("服务");
    edited.quantity = QStringLiteral("1");
    // Nine decimals, one more than is sent, so the expected -100.12345679 shows the rounding to
    // eight.
    edited.unitPrice = QStringLiteral("100.123456789");
    edited.invoiceAmount = QStringLiteral("100.00");
    edited.taxRateValue = QStringLiteral("0.06");
    edited.taxAmount = QStringLiteral("5.66");
    edited.includeTaxFlag = QString();
    InvoiceItemRow fromBureau = edited;
    fromBureau.quantity = QStringLiteral("-1.00");
    fromBureau.invoiceAmount = QStringLiteral("-100.00");
    fromBureau.includeTaxFlag = QStringLiteral("0");
    // This row has a quantity but no name. It is left out of the body, and the bureau line after
    // it is numbered 2.
    InvoiceItemRow unnamed;
    unnamed.quantity = QStringLiteral("3");

    struct Case { const char *reason; bool includeTax; const char *expected; };
    // Reason 01 sends quantity, unit price and tax, 04 leaves out quantity and unit price, and 02
    // leaves out the tax. A blank tax flag takes the form's setting, "0" in the first case and "1"
    // in the others, while the bureau line keeps its own "0". Figures already negative keep their
    // sign and decimals, so "-1.00" stays beside "-1".
    const Case cases[] = {
        {"01", false,
         R"([{"blueInvOrderNo":"1","goodsName":"服务","quantity":"-1","includeTaxFlag":"0","unitPrice":"-100.12345679","invoiceAmount":"-100.00","taxRateValue":"0.06","taxRateAmount":"-5.66"},)"
         R"({"blueInvOrderNo":"2","goodsName":"服务","quantity":"-1.00","includeTaxFlag":"0","unitPrice":"-100.12345679","invoiceAmount":"-100.00","taxRateValue":"0.06","taxRateAmount":"-5.66"}])"},
        {"04", true,
         R"([{"blueInvOrderNo":"1","goodsName":"服务","includeTaxFlag":"1","invoiceAmount":"-100.00","taxRateValue":"0.06","taxRateAmount":"-5.66"},)"
         R"({"blueInvOrderNo":"2","goodsName":"服务","includeTaxFlag":"0","invoiceAmount":"-100.00","taxRateValue":"0.06","taxRateAmount":"-5.66"}])"},
        {"02", true,
         R"([{"blueInvOrderNo":"1","goodsName":"服务","quantity":"-1","includeTaxFlag":"1","unitPrice":"-100.12345679","invoiceAmount":"-100.00","taxRateValue":"0.06"},)"
         R"({"blueInvOrderNo":"2","goodsName":"服务","quantity":"-1.00","includeTaxFlag":"0","unitPrice":"-100.12345679","invoiceAmount":"-100.00","taxRateValue":"0.06"}])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(QString::fromStdString(externalRedItemList({edited, unnamed, fromBureau}, QString::fromLatin1(c.reason), c.includeTax).dump()),
                  QString::fromUtf8(c.expected));
    }
}

TEST(RedInvoicePayloads, IssueFromAConfirmationSendsFilledKeysOnly)
{
    RedConfirmationRecord record;
    record.taxpayerNum = QStringLiteral("913");
    record.redBillNo = QStringLiteral("A1");
    record.invoiceNo = QStringLiteral("B2");
    // The record's invoice number B2 becomes the blue invoice number, and the bill and invoice
    // numbers are also written into definedData. The record offers no blue invoice code, so the
    // fields are not ready to send yet.
    IssueRedInvoiceFields fields = issueRedInvoiceFieldsFor(record, QStringLiteral("SN-1"));
    EXPECT_EQ(fields.definedData, "redBillNo=A1;invoiceNo=B2");
    EXPECT_EQ(issueRedInvoiceProblem(fields), "请至少提供原数电发票号码，或补齐蓝票代码和蓝票号码");
    // Adding the code completes the pair with B2, and the check passes without a digital invoice
    // number.
    fields.blueInvoiceCode = QStringLiteral(" 031 ");
    fields.takerEmail = QStringLiteral(" a@b.cn ");
    EXPECT_EQ(issueRedInvoiceProblem(fields), std::nullopt);
    // The digital number is still blank and has no key at all, while the padded code and e-mail
    // address go out trimmed.
    EXPECT_EQ(issueRedInvoicePayload(fields).dump(),
              R"({"taxpayerNum":"913","invoiceReqSerialNo":"SN-1","blueInvoiceCode":"031","blueInvoiceNo":"B2","redBillNo":"A1","takerEmail":"a@b.cn","definedData":"redBillNo=A1;invoiceNo=B2"})");
    // A serial number of spaces counts as missing, even though the rest of the fields passed the
    // check just before.
    fields.invoiceReqSerialNo = QStringLiteral(" ");
    EXPECT_EQ(issueRedInvoiceProblem(fields), "税号、红字发票流水号、确认单号缺失，请重新打开后再试");
}

}  // namespace red_invoice_payloads_test_scope
