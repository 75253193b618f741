// Direct red-invoice rules: reason codes, the tax bureau's blue invoice with its eligibility and
// candidate id, the lookup payload, the tax-basis switch, partial red lines and request lines.
#include "app/finance/red_invoice/red_issue_rules.h"

#include <gtest/gtest.h>

namespace red_issue_rules_test_scope {
using namespace kestrin::finance;

Json rulesJson(const char *text) { return Json::parse(text); }

// Sets only what the tax conversion starts from. Unit price and tax amount stay empty, so any
// value they show later was calculated. The arguments are read as Latin-1, so keep them to plain
// ASCII.
InvoiceItemRow redRow(const char *amount, const char *rate, const char *flag, const char *quantity)
{
    InvoiceItemRow row;
    row.goodsName = QStringLiteral("服务");
    row.invoiceAmount = QString::fromLatin1(amount);
    row.taxRateValue = QString::fromLatin1(rate);
    row.includeTaxFlag = QString::fromLatin1(flag);
    row.quantity = QString::fromLatin1(quantity);
    return row;
}

TEST(RedIssueRules, ReasonCodes)
{
    // Codes are trimmed, a single digit gets a leading zero and blank becomes "01": " 3 " is cut
    // to "3", then padded to "03". Longer codes such as "123" pass unchanged.
    for (const auto &[input, code] : {std::pair{" 3 ", "03"}, {"", "01"}, {"4", "04"}, {"04", "04"}, {"123", "123"}})
        EXPECT_EQ(normalizeRedReason(QString::fromLatin1(input)), QString::fromLatin1(code));
    // The unpadded "2" is accepted, so callers need not normalize the code first.
    EXPECT_TRUE(redReasonNeedsItemList(QStringLiteral("2")));
    EXPECT_FALSE(redReasonNeedsItemList(QStringLiteral("01")));
}

TEST(RedIssueRules, LookupItemsAndEligibility)
{
    // The date is cut to its eight digits and the missing apply source becomes "0". With only
    // originalInvoiceAmount given, 100 is used and turned negative; the missing quantity becomes
    // -1.00, but the blank unit price stays blank.
    const BlueInvoiceLookup lookup = parseBlueInvoiceLookup(rulesJson(R"({"blueInvoiceDate":"2024-05-06 10:11:12","entryStatusCode":"00",
        "itemList":[{"goodsName":"服务","originalInvoiceAmount":100,"unitPrice":""}]})"));
    EXPECT_EQ(lookup.blueInvoiceDate, "20240506");
    EXPECT_EQ(lookup.applySource, "0");
    ASSERT_EQ(lookup.itemList.size(), 1);
    EXPECT_EQ(lookup.itemList[0].invoiceAmount, "-100.00");
    EXPECT_EQ(lookup.itemList[0].quantity, "-1.00");
    EXPECT_EQ(lookup.itemList[0].unitPrice, "");
    // A text where the list belongs gives no lines and no error.
    EXPECT_TRUE(parseBlueInvoiceLookup(rulesJson(R"({"itemList":"[]"})")).itemList.isEmpty());

    // A buyer's application needs confirmation whatever the other codes say, and has its own text.
    // Otherwise an entry status other than "00" or the purpose "01" requires it; the purpose "03"
    // or a blank one does not. The status is trimmed first, as " 00 " shows.
    struct Case { const char *apply, *entry, *purpose; bool needs; const char *text; };
    const Case cases[] = {
        {"1", "00", "", true, "当前按购方申请处理，需进入确认单流程。"},
        {"0", "01", "", true, "税局返回该蓝票已入账或已勾选，需进入确认单流程。"},
        {"0", "00", "01", true, "税局返回该蓝票已入账或已勾选，需进入确认单流程。"},
        {"0", " 00 ", "03", false, "税局校验通过，当前蓝票可直接继续开具红字发票。"},
        {"0", "00", "", false, "税局校验通过，当前蓝票可直接继续开具红字发票。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.apply) + c.entry + c.purpose);
        // A fresh lookup for each case keeps codes from the case before out of the decision.
        BlueInvoiceLookup probe;
        probe.applySource = QString::fromLatin1(c.apply);
        probe.entryStatusCode = QString::fromLatin1(c.entry);
        probe.vatPurposeCode = QString::fromLatin1(c.purpose);
        EXPECT_EQ(blueInvoiceNeedsConfirmation(probe), c.needs);
        EXPECT_EQ(blueInvoiceEligibilityText(probe), QString::fromUtf8(c.text));
    }
}

TEST(RedIssueRules, ExternalCandidateIds)
{
    // The electronic number alone makes the id when present, so code 031 is ignored in the first
    // case. Otherwise code and number are joined by a dash: a blank code with 889 gives
    // "external--889", and both blank give "external--".
    struct Case { const char *data, *id; };
    for (const Case &c : {Case{R"({"blueAllEleInvNo":" 2431 ","invoiceCode":"031"})", "external-2431"},
                          Case{R"({"invoiceNo":"889"})", "external--889"}, Case{R"({"entryStatusCode":"00"})", "external--"}}) {
        // None of the data holds a taxpayer number, so the one passed in is used.
        const auto found = externalBlueInvoiceResult(rulesJson(c.data), QStringLiteral("913"));
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->result.invoiceReqSerialNo, QString::fromLatin1(c.id));
        EXPECT_EQ(found->result.taxpayerNum, "913");
        EXPECT_EQ(found->result.invoiceKind, 82);
        EXPECT_EQ(found->result.origin, "external");
    }
    // An empty reply means no invoice was found, while a single known key, as in the last case
    // above, is enough for a candidate.
    EXPECT_FALSE(externalBlueInvoiceResult(Json::object(), QString()).has_value());
}

TEST(RedIssueRules, LookupPayloadOfTheSelectedInvoice)
{
    // With nothing selected the payload is an empty object, not null.
    EXPECT_EQ(blueInvoiceLookupPayload(std::nullopt), Json::object());
    IssuedInvoiceResult invoice;
    invoice.taxpayerNum = QStringLiteral("913");
    invoice.electronicInvoiceNo = QStringLiteral("2431");
    invoice.issueDate = QStringLiteral("2024-05-06T10:11:12");
    // The date with its time is reduced to eight digits, and the invoice code and number, which
    // were never set, are left out rather than sent blank.
    EXPECT_EQ(blueInvoiceLookupPayload(invoice).dump(),
              R"({"taxpayerNum":"913","applySource":"0","blueAllEleInvNo":"2431","blueInvoiceDate":"20240506"})");
}

TEST(RedIssueRules, ARoundTripGivesBackTheTypedFiguresAfterOtherEdits)
{
    InvoiceItemRows exclusive = convertRedItemsTaxBasis({redRow("-100.00", "0.13", "1", "-1")}, false);
    EXPECT_EQ(exclusive[0].invoiceAmount, "-88.50");
    // An edit to another field must neither discard the remembered figures nor be undone by the
    // switch back.
    exclusive[0].goodsName = QStringLiteral("技术服务");
    const InvoiceItemRows back = convertRedItemsTaxBasis(exclusive, true);
    EXPECT_EQ(back[0].invoiceAmount, "-100.00");
    EXPECT_EQ(back[0].taxAmount, "-11.50");
    EXPECT_EQ(back[0].goodsName, "技术服务");
}

TEST(RedIssueRules, ALineThatCannotBeConvertedKeepsItsFlag)
{
    // Adding 13 % would take this amount to fourteen digits before the point. The line then stays
    // wholly unconverted: changing the flag alone would declare an amount without tax as one that
    // includes it.
    const InvoiceItemRow largest = redRow("-9999999999999.99", "0.13", "0", "-1");
    const InvoiceItemRows kept = convertRedItemsTaxBasis({largest}, true);
    EXPECT_EQ(kept[0].includeTaxFlag, "0");
    EXPECT_EQ(kept[0].invoiceAmount, "-9999999999999.99");
    // A unit price of 10^11 yuan converts like any other.
    const InvoiceItemRows priced = convertRedItemsTaxBasis({redRow("-100000000000.00", "0.13", "1", "1")}, false);
    // 100000000000.00 / 1.13 is 88495575221.2389, rounded to .24, so a large unit price by itself
    // does not block the switch.
    EXPECT_EQ(priced[0].includeTaxFlag, "0");
    EXPECT_EQ(priced[0].invoiceAmount, "-88495575221.24");
}

TEST(RedIssueRules, TaxBasisSwitchAndPartialLines)
{
    // -106.00 / 1.06 gives -100.00, leaving -6.00 as tax. The unit price is the amount divided by
    // the quantity, -100 / -1, so it comes out positive.
    const InvoiceItemRows inclusive{redRow("-106.00", "0.06", "1", "-1.00")};
    const InvoiceItemRows exclusive = convertRedItemsTaxBasis(inclusive, false);
    EXPECT_EQ(exclusive[0].invoiceAmount, "-100.00");
    EXPECT_EQ(exclusive[0].taxAmount, "-6.00");
    EXPECT_EQ(exclusive[0].includeTaxFlag, "0");
    EXPECT_EQ(exclusive[0].unitPrice, "100");
    const InvoiceItemRows back = convertRedItemsTaxBasis(exclusive, true);
    EXPECT_EQ(back[0].invoiceAmount, "-106.00");
    EXPECT_EQ(back[0].taxAmount, "-6.00");
    EXPECT_EQ(back[0].unitPrice, "106");

    // At rate 0 both bases are equal: the amount stays and the tax is an explicit 0.00, even with
    // a blank quantity.
    const InvoiceItemRows zeroRate = convertRedItemsTaxBasis({redRow("-50.00", "0", "1", "")}, false);
    EXPECT_EQ(zeroRate[0].invoiceAmount, "-50.00");
    EXPECT_EQ(zeroRate[0].taxAmount, "0.00");
    // An amount that is no number is kept as typed, yet its flag does change. This differs from
    // the line that is too large to convert, which keeps its flag.
    const InvoiceItemRows unreadable = convertRedItemsTaxBasis({redRow("abc", "0.06", "1", "")}, false);
    EXPECT_EQ(unreadable[0].invoiceAmount, "abc");
    EXPECT_EQ(unreadable[0].includeTaxFlag, "0");

    // Reason 4, given without its zero, puts the line back to the amount with tax and clears the
    // quantity. Reason 02 below keeps the quantity.
    const InvoiceItemRows discount = deriveRedItemRows(exclusive, QStringLiteral("4"));
    EXPECT_EQ(discount[0].invoiceAmount, "-106.00");
    EXPECT_EQ(discount[0].quantity, "");
    EXPECT_EQ(discount[0].taxAmount, "-6.00");
    EXPECT_EQ(deriveRedItemRows(exclusive, QStringLiteral("02"))[0].quantity, "-1.00");
    EXPECT_FALSE(redRowsIncludeTax(exclusive));
    // No lines count as tax-inclusive, so an empty form starts on that basis.
    EXPECT_TRUE(redRowsIncludeTax({}));
}

TEST(RedIssueRules, LinesFromTheInvoiceRequest)
{
    InvoiceRequestRecord request;
    // The raw string is written in two adjacent pieces that the compiler joins, so the key reads
    // "specification". It ends up in the row's variant.
    request.itemListJson = QStringLiteral(R"([{"goodsName":"咨询","speci)" R"(fication":"A","amount":"53.00","taxRate":"0.13"}])");
    IssuedInvoiceResult invoice;
    invoice.totalAmount = *Quantity::parse("106");
    const InvoiceItemRows rows = redItemsFromRequest(request, invoice);
    ASSERT_EQ(rows.size(), 1);
    // The lines come from the request when it has any: its 53.00 is used, not the invoice total of
    // 106. A missing quantity becomes 1.00, and the amount keeps its sign.
    EXPECT_EQ(rows[0].variant, "A");
    EXPECT_EQ(rows[0].invoiceAmount, "53.00");
    EXPECT_EQ(rows[0].taxRateValue, "0.13");
    EXPECT_EQ(rows[0].quantity, "1.00");

    // Three ways of having no lines: no request at all, JSON that is not a list, and an empty
    // list. The item text is the sixth member of the record, so the five empty braces hold the
    // places before it.
    for (const std::optional<InvoiceRequestRecord> &missing :
         {std::optional<InvoiceRequestRecord>{}, std::optional(InvoiceRequestRecord{{}, {}, {}, {}, {}, QStringLiteral("{}")}),
          std::optional(InvoiceRequestRecord{{}, {}, {}, {}, {}, QStringLiteral("[]")})}) {
        const InvoiceItemRows fallback = redItemsFromRequest(missing, invoice);
        ASSERT_EQ(fallback.size(), 1);
        // All three end in one stand-alone line over the invoice total, so the user starts with
        // something to edit rather than an empty list.
        EXPECT_EQ(fallback[0].goodsName, "红冲项目");
        EXPECT_EQ(fallback[0].invoiceAmount, "106.00");
        EXPECT_EQ(fallback[0].unitPrice, "106.00");
    }
}

}  // namespace red_issue_rules_test_scope
