// The quick red invoice form's rules: typed quantities and amounts per red reason, how a red line
// reads, the chosen invoice's summary with its fallbacks, and the requests a tax-bureau invoice
// cannot send.
#include "app/finance/red_invoice/red_form_rules.h"

#include <gtest/gtest.h>

namespace red_form_rules_test_scope {
using namespace kestrin::finance;

// The defaults describe a 6% tax-inclusive line, so most cases give only quantity, price and
// amount.
InvoiceItemRow formRow(const char *quantity, const char *price, const char *amount, const char *rate = "0.06", const char *flag = "1")
{
    InvoiceItemRow row;
    row.goodsName = QStringLiteral("服务");
    row.quantity = QString::fromLatin1(quantity);
    row.unitPrice = QString::fromLatin1(price);
    row.invoiceAmount = QString::fromLatin1(amount);
    row.taxRateValue = QString::fromLatin1(rate);
    row.includeTaxFlag = QString::fromLatin1(flag);
    row.taxAmount = QStringLiteral("-9.99");  // stale until an edit recomputes it
    return row;
}

// The red reason decides what an edit drives. Under 02 a quantity edit works out the amount or a
// missing price, under 03 quantity and amount drive each other through the price, and under 04 an
// amount edit clears the quantity. Under 01 nothing else follows.
TEST(RedFormRules, TypedQuantitiesAndAmountsPerReason)
{
    struct Case
    {
        const char *name, *reason;
        InvoiceItemRow row;
        ItemField field;
        const char *typed;
        const char *quantity, *price, *amount, *tax;
    };
    // Tax is worked out again from the resulting amount: 100.00 × 0.06 / 1.06 = 5.66, and -50 ×
    // 0.13 = -6.50 for the tax-exclusive line. Under 02 a missing price is amount ÷ quantity, -80
    // / -4 = 20. Under 03 an edited amount gives the quantity, -100 / -25 = 4. An unreadable
    // amount empties the tax, while an unusable quantity keeps the old amount and its tax.
    const Case cases[] = {
        // Stored negatives multiply to a positive amount; the form shows it negative.
        {"02 quantity × price", "02", formRow("-1.00", "-50.00", "-50.00"), ItemField::quantity, "-2.00", "-2.00", "-50.00", "100.00", "5.66"},
        {"02 price from amount", "02", formRow("-1.00", "", "-80.00"), ItemField::quantity, "-4", "-4", "20", "-80.00", "-4.53"},
        {"02 unparsable quantity", "02", formRow("-1.00", "-50.00", "-50.00"), ItemField::quantity, "abc", "abc", "-50.00", "-50.00", "-2.83"},
        {"02 zero quantity", "02", formRow("-1.00", "-50.00", "-50.00"), ItemField::quantity, "0", "0", "-50.00", "-50.00", "-2.83"},
        {"03 quantity × price", "03", formRow("-1.00", "-25.00", "-25.00", "0"), ItemField::quantity, "-3", "-3", "-25.00", "75.00", "0.00"},
        {"03 amount ÷ price", "03", formRow("-1.00", "-25.00", "-25.00", "0"), ItemField::invoiceAmount, "-100", "4", "-25.00", "-100", "0.00"},
        {"03 price 0 keeps quantity", "03", formRow("-1.00", "0", "-25.00"), ItemField::invoiceAmount, "-106", "-1.00", "0", "-106", "-6.00"},
        {"03 unparsable amount", "03", formRow("-1.00", "-25.00", "-25.00"), ItemField::invoiceAmount, "x1", "-1.00", "-25.00", "x1", ""},
        {"04 amount empties quantity", " 4", formRow("-1.00", "-25.00", "-25.00", "0.13", "0"), ItemField::invoiceAmount, "-50", "", "-25.00", "-50", "-6.50"},
        {"01 only the text", "01", formRow("-1.00", "-25.00", "-25.00"), ItemField::quantity, "-7", "-7", "-25.00", "-25.00", "-9.99"},
        // Beyond the range: the typed text stays, nothing is derived.
        {"02 overflow", "02", formRow("-1", "-99999999999", "-1"), ItemField::quantity, "99999999999", "99999999999", "-99999999999", "-1", "-0.06"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reason is normalized before it is used: " 4" has to behave as "04". The function
        // returns an edited copy, so the case's own row stays as the starting point.
        const InvoiceItemRow edited = editedRedItemRow(c.row, QString::fromLatin1(c.reason), c.field, QString::fromLatin1(c.typed));
        EXPECT_EQ(edited.quantity, QString::fromLatin1(c.quantity));
        EXPECT_EQ(edited.unitPrice, QString::fromLatin1(c.price));
        EXPECT_EQ(edited.invoiceAmount, QString::fromLatin1(c.amount));
        // The stale -9.99 is expected only for reason 01. Seeing it in another case would mean
        // that the edit skipped the tax step.
        EXPECT_EQ(edited.taxAmount, QString::fromLatin1(c.tax));
    }
}

TEST(RedFormRules, HowARedLineReads)
{
    // A readable amount is shown negative with two decimals whatever its stored sign, and zero
    // becomes "-0.00". Text that is no number is only trimmed, so the user still sees what was
    // typed.
    for (const auto &[stored, shown] : {std::pair{"0", "-0.00"}, {"100.00", "-100.00"}, {"-12.5", "-12.50"}, {" abc ", "abc"}, {"", ""}})
        EXPECT_EQ(redItemAmountText(QString::fromLatin1(stored)), QString::fromLatin1(shown)) << stored;
    // A rate that is no number, such as 免税, is shown as it is, and "0" must read as 0% and not as
    // missing.
    for (const auto &[rate, shown] : {std::pair{"", "-"}, {"0.06", "6%"}, {"0", "0%"}, {"免税", "免税"}})
        EXPECT_EQ(redItemRateText(QString::fromUtf8(rate)), QString::fromUtf8(shown)) << rate;
    EXPECT_EQ(redItemText(QString()), "-");
    EXPECT_EQ(redUnitPriceColumnTitle(true), "单价（含税）");
    EXPECT_EQ(redAmountColumnTitle(false), "金额（不含税）");

    struct Case { const char *reason; bool quantity, amount, dashed; };
    // Reason 02 opens the quantity, 03 both fields, 04 only the amount, and 01 or no reason opens
    // neither. Quantity and price are dashed only for 04, the reason under which an amount edit
    // empties the quantity.
    for (const Case &c : {Case{"01", false, false, false}, {"2", true, false, false}, {"03", true, true, false}, {"04", false, true, true}, {"", false, false, false}}) {
        SCOPED_TRACE(c.reason);
        const RedItemEditability editability = redItemEditability(QString::fromLatin1(c.reason));
        EXPECT_EQ(editability.quantity, c.quantity);
        EXPECT_EQ(editability.amount, c.amount);
        EXPECT_EQ(editability.quantityAndPriceDashed, c.dashed);
    }
}

TEST(RedFormRules, SummaryValuesFallBackInOrder)
{
    IssuedInvoiceResult invoice;
    invoice.account = QStringLiteral(" 开票员01 ");
    invoice.taxpayerNum = QStringLiteral("913-INV");
    invoice.buyerName = QStringLiteral("乙公司");
    invoice.buyerTaxpayerNum = QStringLiteral("914-INV");
    invoice.invoiceCode = QStringLiteral("031");
    invoice.issueDate = QStringLiteral("2024-05-06 10:00:00");
    // The pair is an unscaled number and its count of decimals: 123450 with 2 is 1234.50, and 5000
    // with 2 below is 50.00.
    invoice.totalAmount = Quantity{123450, 2};
    BlueInvoiceLookup lookup;
    lookup.sellerName = QStringLiteral("甲公司");
    lookup.blueAllEleInvNo = QStringLiteral("24310000000000000001");
    lookup.blueInvoiceDate = QStringLiteral("20240506");
    lookup.blueInvTotalAmount = QStringLiteral("88.8");
    InvoiceRequestRecord request;
    request.amount = Quantity{5000, 2};
    request.taxpayerNum = QStringLiteral("913-REQ");
    request.buyerName = QStringLiteral("丙公司");
    // The snapshot's seller has a padded name and an empty taxpayer number. The name must come out
    // trimmed, and the empty number must fall through to the request's 913-REQ.
    request.requestSnapshotJson = QStringLiteral(R"( {"seller":{"subjectName":" 快照公司 ","taxpayerNum":""}} )");
    InvoiceRequestRecord broken = request;
    broken.requestSnapshotJson = QStringLiteral("{not json");

    struct Case
    {
        const char *name;
        // The selection holds pointers to the invoice, the lookup and the request, in that order.
        // It owns none of them, so the objects have to outlive it, and a null pointer moves each
        // value on to its next source.
        RedSelection selection;
        const char *seller, *sellerNum, *buyer, *number, *amount, *date;
    };
    // The seller's name comes from the lookup, then the snapshot, then the invoice's trimmed
    // account, and at last "-". Lookup figures go before the invoice's, so "88.8" reads 88.80
    // instead of 1,234.50. With a request selected, its amount, buyer and taxpayer number go
    // before the invoice's.
    const Case cases[] = {
        {"tax bureau", {&invoice, &lookup, nullptr}, "甲公司", "913-INV", "乙公司", "24310000000000000001", "88.80", "20240506"},
        {"bureau without seller name", {&invoice, nullptr, nullptr}, "开票员01", "913-INV", "乙公司", "031", "1,234.50", "2024-05-06 10:00:00"},
        {"system with snapshot", {&invoice, nullptr, &request}, "快照公司", "913-REQ", "丙公司", "031", "50.00", "2024-05-06 10:00:00"},
        {"snapshot no JSON", {&invoice, nullptr, &broken}, "开票员01", "913-REQ", "丙公司", "031", "50.00", "2024-05-06 10:00:00"},
        {"nothing selected", {}, "-", "-", "-", "-", "0.00", "-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectedSellerName(c.selection), QString::fromUtf8(c.seller));
        EXPECT_EQ(selectedSellerTaxpayerNum(c.selection), QString::fromUtf8(c.sellerNum));
        EXPECT_EQ(selectedBuyerName(c.selection), QString::fromUtf8(c.buyer));
        EXPECT_EQ(selectedBlueInvoiceNumber(c.selection), QString::fromUtf8(c.number));
        EXPECT_EQ(selectedBlueInvoiceAmountText(c.selection), QString::fromUtf8(c.amount));
        EXPECT_EQ(selectedBlueInvoiceDate(c.selection), QString::fromUtf8(c.date));
    }
    // With the account gone as well, no source is left for the seller's name and the dash appears,
    // although an invoice is selected.
    invoice.account.clear();
    EXPECT_EQ(selectedSellerName({&invoice, nullptr, nullptr}), "-");
    // Text that is no JSON gives an empty map instead of an exception, which is what lets the
    // summary fall back for a broken snapshot.
    EXPECT_TRUE(requestSnapshotMap(&broken).empty());
    // The map keeps the spaces as stored; trimming happens only where the seller's name is read.
    EXPECT_EQ(requestSnapshotMap(&request)["seller"]["subjectName"].get<std::string>(), " 快照公司 ");
}

TEST(RedFormRules, ATaxBureauRedFlushThatCannotBeSent)
{
    IssuedInvoiceResult invoice;
    invoice.origin = QStringLiteral("external");
    BlueInvoiceLookup lookup;
    lookup.sellerTaxpayerNum = QStringLiteral("913-SELLER");
    InvoiceItemRows blankLines{InvoiceItemRow{}};
    // The blank third value is the subject's taxpayer number. The inputs point at the invoice, the
    // lookup and the lines, so the later changes to the lookup take effect without rebuilding
    // them.
    ExternalRedFlushInputs inputs{&invoice, nullptr, QString(), QStringLiteral("SN-1"), QStringLiteral("02"), &blankLines, true};
    // The result holds either a message or a request, and std::get throws if it is the other one.
    // The missing lookup is reported first, although the only line is blank too.
    EXPECT_EQ(std::get<QString>(externalRedFlushRequest(inputs)), "外部蓝票信息不完整，请重新查询后再试");
    inputs.lookup = &lookup;
    // A list with one blank line counts as having no line to flush under reason 02.
    EXPECT_EQ(std::get<QString>(externalRedFlushRequest(inputs)), "请先初始化并至少保留一条可冲红明细");
    // No subject: the lookup's seller issues it.
    inputs.redReason = QStringLiteral("01");
    // The same blank line no longer matters under reason 01, so the reason decides whether goods
    // lines are required.
    EXPECT_EQ(std::get<ExternalRedFlushRequest>(externalRedFlushRequest(inputs)).taxpayerNum, "913-SELLER");
    lookup.sellerTaxpayerNum.clear();
    // With neither a subject nor a seller number there is nobody to issue the invoice, and the
    // request is refused.
    EXPECT_EQ(std::get<QString>(externalRedFlushRequest(inputs)), "当前缺少开票主体税号，暂不能继续提交");
}

}  // namespace red_form_rules_test_scope
