// The confirmation application's rules: line recalculation, the tax-code choice, the checks in
// their order, the prefill of the fields and the 2.36 and 2.38 payloads.
#include "app/finance/red_invoice/red_application_rules.h"

#include <gtest/gtest.h>

namespace red_application_rules_test_scope {
using namespace kestrin::finance;

// Every table row below fills this by position, in the order amount, quantity, unitPrice, rate,
// flag, tax. Reordering the members would still compile and would silently swap figures.
struct LineTexts
{
    const char *amount, *quantity, *unitPrice, *rate, *flag, *tax;
};

// Input and expected lines are both built here with the same goods name and untouched remaining
// fields. Comparing whole rows therefore also fails when the recalculation changes something other
// than these six texts.
InvoiceItemRow lineOf(const LineTexts &texts)
{
    InvoiceItemRow row;
    row.goodsName = QStringLiteral("服务");
    row.invoiceAmount = QString::fromUtf8(texts.amount);
    row.quantity = QString::fromUtf8(texts.quantity);
    row.unitPrice = QString::fromUtf8(texts.unitPrice);
    row.taxRateValue = QString::fromUtf8(texts.rate);
    row.includeTaxFlag = QString::fromUtf8(texts.flag);
    row.taxAmount = QString::fromUtf8(texts.tax);
    return row;
}

// The amount is settled first, either as typed or as quantity × unit price when it is blank. Unit
// price and tax then follow from it. If no amount can be worked out, the line must come back
// exactly as it went in.
TEST(RedApplicationRules, RecalculatesAnEditedLine)
{
    struct Case
    {
        const char *name;
        LineTexts input, expected;
    };
    // With the tax-inclusive flag "1" the tax is amount × rate / (1 + rate): 106 × 0.06 / 1.06 =
    // 6.00, 50 gives 2.83, and 10 at 0.13 gives 1.15. With flag "0" it is amount × rate, so -100
    // gives -6.00. A negative rate is multiplied even under flag "1": 100 × -0.1 = -10.00. The
    // unit price is amount ÷ quantity, 30 / -3 = -10, and quantity 0 leaves it alone because
    // nothing can be divided.
    const Case cases[] = {
        {"typed amount, quantity -1, tax-inclusive", {"106", "-1.00", "", "0.06", "1", ""}, {"106.00", "-1.00", "-106", "0.06", "1", "6.00"}},
        {"blank quantity counts as -1", {"50", "", "", "0.06", "1", ""}, {"50.00", "", "-50", "0.06", "1", "2.83"}},
        {"unreadable quantity counts as -1", {"50", "两", "", "0", "1", ""}, {"50.00", "两", "-50", "0", "1", "0.00"}},
        {"quantity 0 keeps the unit price", {"10", "0", "7", "0.13", "1", ""}, {"10.00", "0", "7", "0.13", "1", "1.15"}},
        {"no amount: quantity × unit price", {"", "-2", "-50", "0.13", "0", "9"}, {"100.00", "-2", "-50", "0.13", "0", "13.00"}},
        {"tax-exclusive flag: amount × rate", {"-100", "-1.00", "", "0.06", "0", ""}, {"-100.00", "-1.00", "100", "0.06", "0", "-6.00"}},
        {"blank rate gives no tax", {"30", "-3", "", "", "1", "5"}, {"30.00", "-3", "-10", "", "1", "0.00"}},
        {"negative rate is multiplied", {"100", "-1", "", "-0.1", "1", ""}, {"100.00", "-1", "-100", "-0.1", "1", "-10.00"}},
        {"nothing to work from stays", {"", "-1.00", "", "0.06", "1", "1.00"}, {"", "-1.00", "", "0.06", "1", "1.00"}},
        {"unreadable amount without price stays", {"abc", "-1.00", "", "0.06", "1", ""}, {"abc", "-1.00", "", "0.06", "1", ""}},
        {"an amount no line accepts stays as typed", {"9000000000000000", "0.0001", "5", "0", "1", ""},
         {"9000000000000000", "0.0001", "5", "0", "1", ""}},
        {"a product no line holds is not written", {"", "-99999999999", "-99999999999", "0", "1", ""},
         {"", "-99999999999", "-99999999999", "0", "1", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A blank or unreadable quantity stands in as -1 for the division only. The typed text
        // stays in the row, so "两" comes back as "两" next to a unit price of -50.
        EXPECT_EQ(recalculateApplicationItemRow(lineOf(c.input)), lineOf(c.expected));
    }
}

TEST(RedApplicationRules, PresetDefaultAndBlankLines)
{
    const InvoiceItemRow preset = applicationPresetLine();
    EXPECT_EQ(preset.goodsName, "咨询服务费");
    EXPECT_EQ(preset.unit, "项");
    EXPECT_EQ(preset.taxClassificationCode, "3040502020200000000");
    EXPECT_EQ(preset.quantity, "-1.00");
    EXPECT_EQ(preset.taxRateValue, "0.06");
    // The figures that depend on the invoice start blank, so the preset still needs an amount
    // before it can be submitted.
    EXPECT_TRUE(preset.invoiceAmount.isEmpty() && preset.unitPrice.isEmpty() && preset.taxAmount.isEmpty() && preset.variant.isEmpty());

    // The whole blue total, negative: unit price 106 (−106 / −1) and tax −6.00.
    const InvoiceItemRow fresh = defaultApplicationLine(*Quantity::parse("106"));
    // The blue total goes in as positive 106 and comes out as a negative amount. Divided by the
    // preset quantity of -1.00 it gives a positive unit price, while the tax follows the sign of
    // the amount.
    EXPECT_EQ(fresh.invoiceAmount, "-106.00");
    EXPECT_EQ(fresh.quantity, "-1.00");
    EXPECT_EQ(fresh.unitPrice, "106");
    EXPECT_EQ(fresh.taxAmount, "-6.00");
    EXPECT_EQ(fresh.goodsName, "咨询服务费");

    // A blank line already carries the tax-inclusive flag, so the blank test must not count that
    // flag as content. Otherwise an untouched line would be checked and sent like a filled one.
    EXPECT_TRUE(isInvoiceItemRowBlank(blankApplicationLine()));
    EXPECT_EQ(blankApplicationLine().includeTaxFlag, "1");

    // ASSERT rather than EXPECT, because it leaves the test on failure and last() must not be
    // called on an empty list.
    ASSERT_EQ(applicationTaxCodePresets().size(), 6);
    EXPECT_EQ(applicationTaxCodePresets().last().code, "3040403000000000000");
    EXPECT_EQ(applicationTaxCodePresets().last().unit, "月");
}

TEST(RedApplicationRules, ChoosingATaxCode)
{
    struct Case
    {
        const char *name, *goodsBefore, *code, *goods, *unit, *rate;
    };
    // A preset code brings its unit and rate every time, but its name only when the line has none,
    // and a name of spaces counts as none. A code outside the presets, or an empty one, replaces
    // the code and leaves name, unit and rate as they were.
    const Case cases[] = {
        {"preset on an unnamed line brings its name", "  ", "3070101050100000000", "电子设备销售", "台", "0.13"},
        {"preset on a named line keeps the name", "自定义", "3070101050100000000", "自定义", "台", "0.13"},
        {"unknown code changes only the code", "", "1010101", "", "个", "0.03"},
        {"no choice clears the code", "自定义", "", "自定义", "个", "0.03"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceItemRow row;
        row.goodsName = QString::fromUtf8(c.goodsBefore);
        // Unit and rate start with values that differ from the chosen preset's 台 and 0.13, so both
        // an overwrite and an unwanted change would show. The code starts filled for the same
        // reason: the last case has to empty it.
        row.unit = QStringLiteral("个");
        row.taxRateValue = QStringLiteral("0.03");
        row.taxClassificationCode = QStringLiteral("3040502020200000000");
        const InvoiceItemRow chosen = withApplicationTaxCode(row, QString::fromUtf8(c.code));
        EXPECT_EQ(chosen.taxClassificationCode, QString::fromUtf8(c.code));
        EXPECT_EQ(chosen.goodsName.trimmed(), QString::fromUtf8(c.goods));
        EXPECT_EQ(chosen.unit, QString::fromUtf8(c.unit));
        EXPECT_EQ(chosen.taxRateValue, QString::fromUtf8(c.rate));
    }
}

// The arguments are the taxpayer number, the invoice code, the invoice number and the digital
// invoice number. Blue date, serial number and account keep their defaults.
ConfirmationApplicationFields fieldsOf(const char *taxpayerNum, const char *code, const char *number, const char *allEle)
{
    ConfirmationApplicationFields fields;
    fields.taxpayerNum = QString::fromUtf8(taxpayerNum);
    fields.invoiceCode = QString::fromUtf8(code);
    fields.invoiceNo = QString::fromUtf8(number);
    fields.allEleInvNo = QString::fromUtf8(allEle);
    return fields;
}

TEST(RedApplicationRules, ChecksStopInTheirOrder)
{
    InvoiceItemRow complete = applicationPresetLine();
    // Only the amount is added to the preset, without recalculating, so unit price and tax stay
    // blank. The line still counts as complete: name, tax code, amount and rate are what the check
    // asks for.
    complete.invoiceAmount = QStringLiteral("-10");
    InvoiceItemRow onlyNamed;
    onlyNamed.goodsName = QStringLiteral("咨询");
    InvoiceItemRow noRate = complete;
    // A rate of one space must count as missing, so the check has to trim before it tests for
    // blank.
    noRate.taxRateValue = QStringLiteral(" ");

    struct Case
    {
        const char *name;
        ConfirmationApplicationFields fields;
        InvoiceItemRows rows;
        // An empty optional means that the check passes. The lookup has its own wording for the
        // same gaps, which is why the two expected texts are kept apart.
        std::optional<QString> lookup, submit;
    };
    const QString identity = QStringLiteral("请至少提供一种蓝票标识：数电发票号码，或发票代码 + 发票号码");
    const QString lookupIdentity = QStringLiteral("税局校验至少需要数电发票号码，或发票代码 + 发票号码");
    const QString incomplete = QStringLiteral("红冲明细至少要填写项目名称、税编、金额和税率");
    // The first case has no taxpayer number, no invoice identity and no lines, so its message
    // shows which check wins. Code and number identify an invoice only as a pair, whereas the
    // digital number is enough alone. Missing lines never stop the lookup, which does not receive
    // them.
    const Case cases[] = {
        {"blank taxpayer first", fieldsOf(" ", "", "", ""), {}, QStringLiteral("请先填写税号"), QStringLiteral("请填写税号")},
        {"code alone", fieldsOf("913", "031", " ", ""), {complete}, lookupIdentity, identity},
        {"number alone", fieldsOf("913", "", "889", ""), {complete}, lookupIdentity, identity},
        {"digital number alone", fieldsOf("913", "", "", "2431"), {complete}, std::nullopt, std::nullopt},
        {"code and number", fieldsOf("913", "031", "889", ""), {complete}, std::nullopt, std::nullopt},
        {"no lines", fieldsOf("913", "", "", "2431"), {}, std::nullopt, QStringLiteral("请至少填写一条红冲明细")},
        {"only blank lines", fieldsOf("913", "", "", "2431"), {InvoiceItemRow{}, InvoiceItemRow{}}, std::nullopt,
         QStringLiteral("请至少填写一条红冲明细")},
        {"a line with only a name", fieldsOf("913", "", "", "2431"), {complete, onlyNamed}, std::nullopt, incomplete},
        {"a line without rate, blank lines ignored", fieldsOf("913", "", "", "2431"), {InvoiceItemRow{}, noRate}, std::nullopt, incomplete},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(applicationLookupProblem(c.fields), c.lookup);
        EXPECT_EQ(applicationSubmitProblem(c.fields, c.rows), c.submit);
    }
    // The comparison is false for the complete row and true for the two others, so one expression
    // states the expected answer for all three.
    for (const InvoiceItemRow &row : {complete, onlyNamed, noRate})
        EXPECT_EQ(isApplicationRowIncomplete(row), row != complete);
}

TEST(RedApplicationRules, PrefillFillsOnlyBlankFields)
{
    IssuedInvoiceResult blue;
    blue.taxpayerNum = QStringLiteral(" 913 ");
    blue.invoiceCode = QStringLiteral("031");
    blue.invoiceNo = QStringLiteral("889");
    blue.electronicInvoiceNo = QStringLiteral("2431000001");
    blue.issueDate = QStringLiteral("2024-05-06 10:11:12");
    blue.account = QStringLiteral("acc");

    ConfirmationApplicationFields typed;
    typed.taxpayerNum = QStringLiteral("9144");
    // Spaces count as blank, so this number is replaced by 889, while the typed taxpayer number
    // 9144 is kept over the invoice's 913.
    typed.invoiceNo = QStringLiteral("  ");
    const ConfirmationApplicationFields filled = prefilledApplicationFields(typed, blue);
    EXPECT_EQ(filled.taxpayerNum, "9144");
    EXPECT_EQ(filled.invoiceCode, "031");
    EXPECT_EQ(filled.invoiceNo, "889");
    EXPECT_EQ(filled.allEleInvNo, "2431000001");
    EXPECT_EQ(filled.blueDate, "20240506");
    EXPECT_EQ(filled.account, "acc");
    // Neither the typed fields nor the invoice supply a serial number, so one is generated: the
    // four-letter prefix and sixteen more characters. It differs on each run, so only its shape
    // can be checked.
    EXPECT_EQ(filled.serialNo.size(), 20);
    EXPECT_TRUE(filled.serialNo.startsWith(QStringLiteral("KTRX")));
    // This also holds the generated serial number steady. A prefill that made a new one each time
    // would break the equality.
    EXPECT_EQ(prefilledApplicationFields(filled, blue), filled);  // a second run changes nothing

    // The date keeps its digits only, cut to the first eight. No zeros are added, so "2024/5/6"
    // becomes the six digits "202456", and a blank date stays blank.
    for (const auto &[date, digits] : {std::pair{"", ""}, {"2024/5/6", "202456"}, {"20240506103000", "20240506"}}) {
        blue.issueDate = QString::fromUtf8(date);
        EXPECT_EQ(prefilledApplicationFields({}, blue).blueDate, QString::fromUtf8(digits)) << date;
    }
}

TEST(RedApplicationRules, LookupAndApplicationPayloads)
{
    ConfirmationApplicationFields fields = fieldsOf(" 913 ", " 031 ", "", "");
    fields.blueDate = QStringLiteral("20240506");
    // Values are trimmed, and the blank invoice number and digital number get no key at all. The
    // dumped text is compared as a whole, so the order of the keys counts too.
    EXPECT_EQ(applicationLookupPayload(fields).dump(),
              R"({"taxpayerNum":"913","applySource":"0","invoiceCode":"031","blueInvoiceDate":"20240506"})");

    fields = fieldsOf("913", "", "", "2431");
    fields.serialNo = QStringLiteral(" KTRX0000000000000001 ");
    fields.account = QStringLiteral("acc");
    InvoiceItemRow typed = applicationPresetLine();
    typed.invoiceAmount = QStringLiteral("106");
    // Typing 106 against quantity -1.00 gives a unit price of -106 and a tax of 6.00. The payload
    // below must still carry that tax as -6.00 and the amount as -106.00.
    typed = recalculateApplicationItemRow(typed);
    InvoiceItemRow fromBureau;  // no unit price and no quantity
    fromBureau.goodsName = QStringLiteral("设备");
    fromBureau.taxClassificationCode = QStringLiteral("1090");
    fromBureau.invoiceAmount = QStringLiteral("-20.00");
    fromBureau.taxRateValue = QStringLiteral("0.13");
    // The blank line comes first on purpose: it is skipped and takes no number, so the typed line
    // goes out as 1 and the bureau line as 2.
    const InvoiceItemRows rows{InvoiceItemRow{}, typed, fromBureau};
    // Unlike the lookup, this body sends a blank invoice code and number as empty strings. The
    // bureau line gets quantity -1.00 and its amount -20.00 as the unit price, while its missing
    // unit and tax leave their keys out.
    EXPECT_EQ(confirmationApplicationPayload(fields, QStringLiteral("01"), 82, rows).dump(),
              R"({"taxpayerNum":"913","redApplySerialNo":"KTRX0000000000000001","invoiceCode":"","invoiceNo":"",)"
              R"("blueAllEleInvNo":"2431","redReason":"01","applySource":"0","account":"acc","invoiceKind":82,"itemList":[)"
              R"({"blueInvOrderNo":"1","goodsName":"咨询服务费","taxClassificationCode":"3040502020200000000","meteringUnit":"项",)"
              R"("quantity":"-1.00","includeTaxFlag":"1","unitPrice":"-106.00","invoiceAmount":"-106.00","taxRateValue":"0.06","taxRateAmount":"-6.00"},)"
              R"({"blueInvOrderNo":"2","goodsName":"设备","taxClassificationCode":"1090","quantity":"-1.00","includeTaxFlag":"1",)"
              R"("unitPrice":"-20.00","invoiceAmount":"-20.00","taxRateValue":"0.13"}]})");
    // Kind 0 or no selection: no invoiceKind.
    for (const std::optional<qint64> kind : {std::optional<qint64>(0), std::optional<qint64>()})
        EXPECT_FALSE(confirmationApplicationPayload(fields, QStringLiteral("01"), kind, rows).contains("invoiceKind"));
}

}  // namespace red_application_rules_test_scope
