// Goods-line maths: amounts on both tax bases, the derived field after an edit, the basis switch,
// list operations, totals, submission rows and the one-time prefills.
#include "app/finance/invoice/invoice_item_rows.h"

#include <gtest/gtest.h>

namespace invoice_item_rows_test_scope {
using namespace kestrin::finance;

namespace invoice_item_rows_test {

InvoiceItemRow line(const char *amount, const char *quantity, const char *price, const char *rate, const char *flag = "1")
{
    InvoiceItemRow row;
    row.invoiceAmount = QString::fromUtf8(amount);
    row.quantity = QString::fromUtf8(quantity);
    row.unitPrice = QString::fromUtf8(price);
    row.taxRateValue = QString::fromUtf8(rate);
    row.includeTaxFlag = QString::fromUtf8(flag);
    return row;
}

std::string text(const ItemFigure &value) { return value.toQuantity().shortestText().toStdString(); }

TEST(InvoiceItemAmounts, BothBasesExactly)
{
    struct Case
    {
        InvoiceItemRow row;
        bool valid;
        const char *net, *tax, *total;
    };
    const Case cases[] = {
        {line("113", "", "", "0.13"), true, "100", "13", "113"},
        {line("100", "", "", "0.13", "0"), true, "100", "13", "113"},
        {line("100", "", "", "", "0"), true, "100", "0", "100"},
        {line("100", "", "", ""), true, "100", "0", "100"},
        {line("1.50", "", "", "0.03", "0"), true, "1.5", "0.045", "1.545"},  // tax shown 0.05, not 0.04
        {line("", "", "", "0.13"), false, "0", "0", "0"},
        {line("abc", "", "", "0.13"), false, "0", "0", "0"},
        {line("100", "", "", "x", "yes"), true, "100", "0", "100"},  // any flag but "0" includes tax
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row.invoiceAmount.toStdString() + " " + c.row.includeTaxFlag.toStdString());
        const ItemAmounts a = computeItemAmounts(c.row);
        EXPECT_EQ(a.valid, c.valid);
        EXPECT_EQ(text(a.amountExcludingTax), c.net);
        EXPECT_EQ(text(a.taxAmount), c.tax);
        EXPECT_EQ(text(a.totalAmount), c.total);
    }
    EXPECT_EQ(recalculateItemRow(line("1.50", "", "", "0.03", "0"), ItemField::none).taxAmount, "0.05");
}

TEST(InvoiceItemAmounts, EditDerivesOneField)
{
    struct Case
    {
        const char *name;
        InvoiceItemRow row;
        ItemField edited;
        const char *amount, *quantity, *price, *tax;
    };
    const Case cases[] = {
        {"quantity times price", line("", "3", "2.5", "0.13"), ItemField::quantity, "7.50", "3", "2.5", "0.86"},
        {"quantity with amount", line("100", "3", "", "0.13"), ItemField::quantity, "100", "3", "33.33333333", "11.50"},
        {"quantity zero is not usable", line("100", "0", "5", "0.13"), ItemField::quantity, "100", "0", "5", "11.50"},
        {"price with blank quantity", line("100", "", "3", ""), ItemField::unitPrice, "100", "33.33", "3", "0.00"},
        {"price times quantity", line("1", "3", "0.335", ""), ItemField::unitPrice, "1.01", "3", "0.335", "0.00"},
        {"amount with quantity", line("100", "3", "9", "0.06"), ItemField::invoiceAmount, "100", "3", "33.33333333", "5.66"},
        {"amount with price only", line("100", "", "8", "0.06"), ItemField::invoiceAmount, "100", "12.50", "8", "5.66"},
        {"other edit fills amount", line("", "2", "3", ""), ItemField::none, "6.00", "2", "3", "0.00"},
        {"other edit fills price", line("10", "4", "", ""), ItemField::none, "10", "4", "2.5", "0.00"},
        {"other edit fills quantity", line("10", "", "4", ""), ItemField::none, "10", "2.50", "4", "0.00"},
        {"other edit, all filled", line("10", "2", "3", ""), ItemField::none, "10", "2", "3", "0.00"},
        {"no amount", line("", "", "", "0.13"), ItemField::none, "", "", "", ""},
        {"beyond the range keeps the texts", line("", "99999999999999999", "99999999999999999", ""), ItemField::quantity,
         "", "99999999999999999", "99999999999999999", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const InvoiceItemRow row = recalculateItemRow(c.row, c.edited);
        EXPECT_EQ(row.invoiceAmount, c.amount);
        EXPECT_EQ(row.quantity, c.quantity);
        EXPECT_EQ(row.unitPrice, c.price);
        EXPECT_EQ(row.taxAmount, c.tax);
    }
}

TEST(InvoiceItemRowList, SwitchingTheBasisConvertsAndComesBack)
{
    const InvoiceItemRows inclusive = {recalculateItemRow(line("113.00", "1", "113", "0.13"), ItemField::none),
                                       line("", "", "", "0.13")};
    const InvoiceItemRows exclusive = withItemsIncludeTax(inclusive, false);
    EXPECT_EQ(exclusive[0].invoiceAmount, "100.00");
    EXPECT_EQ(exclusive[0].unitPrice, "100");
    EXPECT_EQ(exclusive[0].taxAmount, "13.00");
    EXPECT_EQ(exclusive[0].includeTaxFlag, "0");
    EXPECT_EQ(exclusive[1], line("", "", "", "0.13", "0"));  // only its flag changed
    EXPECT_FALSE(itemsIncludeTax(exclusive));
    const InvoiceItemRows back = withItemsIncludeTax(exclusive, true);
    EXPECT_EQ(back[0].invoiceAmount, "113.00");
    EXPECT_EQ(back[0].includeTaxFlag, "1");
    EXPECT_TRUE(itemsIncludeTax(back));
    // A zero rate leaves the amount on both ways.
    EXPECT_EQ(withItemsIncludeTax({line("50", "", "", "0", "0")}, true)[0].invoiceAmount, "50.00");
}

TEST(InvoiceItemRowList, AddRemoveResetFollowTheBasis)
{
    const InvoiceItemRows exclusive = {line("1", "", "", "", "0"), line("2", "", "", "", "0")};
    EXPECT_EQ(withItemRowAdded(exclusive).last(), blankItemRow(false));
    EXPECT_EQ(resetItemRows(exclusive), InvoiceItemRows{blankItemRow(false)});
    EXPECT_EQ(withItemRowRemoved(exclusive, 0), InvoiceItemRows{exclusive[1]});
    EXPECT_EQ(withItemRowRemoved(exclusive, 5), exclusive);
    // Removing the only line leaves a blank tax-inclusive one whatever the basis was.
    EXPECT_EQ(withItemRowRemoved({exclusive[0]}, 0), InvoiceItemRows{blankItemRow(true)});
    EXPECT_TRUE(itemsIncludeTax({}));
    EXPECT_EQ(withItemRowAdded({}).last().includeTaxFlag, "1");
}

TEST(InvoiceItemRowList, TotalsAddUnroundedLinesAndSubmissionDropsBlankOnes)
{
    const InvoiceItemRows rows = {line("10", "", "", "0.13"), line("10", "", "", "0.13"), line("", "", "", ""),
                                  line("1.50", "", "", "0.03", "0")};
    const auto totals = itemTotals(rows);
    ASSERT_TRUE(totals);
    EXPECT_EQ(formatTwoDecimals(totals->amountWithTax), "21.55");
    EXPECT_EQ(formatTwoDecimals(totals->taxAmount), "2.35");  // 1.150442..*2 + 0.045, rounded once
    EXPECT_EQ(formatTwoDecimals(totals->amountExcludingTax), "19.20");
    const auto beyondQuantity = itemTotals({line("9223372036854775807", "", "", ""), line("1", "", "", "")});
    ASSERT_TRUE(beyondQuantity);
    EXPECT_EQ(formatTwoDecimals(beyondQuantity->amountWithTax), "9223372036854775808.00");
    EXPECT_FALSE(itemTotals(InvoiceItemRows(19, line("9223372036854775807", "", "", ""))));

    InvoiceItemRow taxOnly;
    taxOnly.taxAmount = QStringLiteral("1.00");
    InvoiceItemRow padded = line(" 5 ", " 1 ", "", " 0.06 ", " ");
    padded.goodsName = QStringLiteral(" 服务 ");
    const InvoiceItemRows sent = itemRowsForSubmission({taxOnly, blankItemRow(false), padded});
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].goodsName, "服务");
    EXPECT_EQ(sent[0].invoiceAmount, "5");
    EXPECT_EQ(sent[0].includeTaxFlag, "1");
    EXPECT_EQ(quantityTotal({line("", "1.5", "", ""), line("", "x", "", ""), line("", "2", "", "")}).shortestText(), "3.5");
}

// Lines up to the largest amount a line accepts get their exact tax, rounded once when written; the
// totals add the unrounded lines and the basis switch converts the figure with the flag.
TEST(InvoiceItemAmounts, LargeLinesKeepTheirExactTaxAndTotals)
{
    struct Case
    {
        InvoiceItemRow row;
        const char *net, *tax, *total;
    };
    const Case cases[] = {
        {line("20000000.00", "", "", "0.13"), "17699115.04", "2300884.96", "20000000.00"},
        {line("10500000", "", "", "0.13"), "9292035.40", "1207964.60", "10500000.00"},
        {line("9223372036854775807", "", "", "0.13"), "8162276138809536112.39", "1061095898045239694.61",
         "9223372036854775807.00"},
        {line("-9223372036854775808", "", "", "0.13"), "-8162276138809536113.27", "-1061095898045239694.73",
         "-9223372036854775808.00"},
        {line("9223372036854775807", "", "", "0.13", "0"), "9223372036854775807.00", "1199038364791120854.91",
         "10422410401645896661.91"},
        {line("92233720368547758.07", "", "", "0.06"), "87012943743912979.31", "5220776624634778.76",
         "92233720368547758.07"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row.invoiceAmount.toStdString() + " " + c.row.includeTaxFlag.toStdString());
        const ItemAmounts a = computeItemAmounts(c.row);
        ASSERT_TRUE(a.valid);
        EXPECT_EQ(formatTwoDecimals(a.amountExcludingTax), c.net);
        EXPECT_EQ(formatTwoDecimals(a.taxAmount), c.tax);
        EXPECT_EQ(formatTwoDecimals(a.totalAmount), c.total);
        EXPECT_EQ(recalculateItemRow(c.row, ItemField::none).taxAmount, c.tax);
    }

    const InvoiceItemRows six(6, line("2000000", "", "", "0.13"));
    const auto totals = itemTotals(six);
    ASSERT_TRUE(totals);
    EXPECT_EQ(formatTwoDecimals(totals->amountExcludingTax), "10619469.03");
    EXPECT_EQ(formatTwoDecimals(totals->taxAmount), "1380530.97");
    EXPECT_EQ(formatTwoDecimals(totals->amountWithTax), "12000000.00");
    const auto withSmall = itemTotals({line("20000000.00", "", "", "0.13"), line("100", "", "", "0.13")});
    ASSERT_TRUE(withSmall);
    EXPECT_EQ(formatTwoDecimals(withSmall->amountWithTax), "20000100.00");

    const InvoiceItemRows exclusive = withItemsIncludeTax({line("20000000.00", "1", "", "0.13")}, false);
    EXPECT_EQ(exclusive[0].invoiceAmount, "17699115.04");
    EXPECT_EQ(exclusive[0].unitPrice, "17699115.04424779");
    EXPECT_EQ(exclusive[0].includeTaxFlag, "0");
    EXPECT_EQ(exclusive[0].taxAmount, "2300884.96");
    EXPECT_EQ(formatTwoDecimals(itemTotals(exclusive)->amountWithTax), "20000000.00");
}

TEST(InvoiceItemPrefill, AmountAndGoodsFillTheFirstLineOnce)
{
    const InvoiceItemRows blank = {blankItemRow(), blankItemRow()};
    auto amount = rowsWithPrefillAmount(blank, *Quantity::parse("1000"));
    ASSERT_TRUE(amount);
    EXPECT_EQ((*amount)[0].invoiceAmount, "1000");
    EXPECT_EQ(rowsWithPrefillAmount(blank, *Quantity::parse("99.5")).value()[0].invoiceAmount, "99.50");
    EXPECT_FALSE(rowsWithPrefillAmount(blank, Quantity{}));
    EXPECT_FALSE(rowsWithPrefillAmount(blank, std::nullopt));
    EXPECT_FALSE(rowsWithPrefillAmount({}, *Quantity::parse("1")));

    // An apply task of 1000 without an application detail.
    GoodsPrefillSource source = goodsPrefillSource(std::nullopt, QString(), QStringLiteral("3040"), *Quantity::parse("1000"));
    source.catalogRate = QStringLiteral("0.06");
    const auto goods = rowsWithPrefillGoods(*amount, source);
    ASSERT_TRUE(goods);
    EXPECT_EQ((*goods)[0].quantity, "1.00");
    EXPECT_EQ((*goods)[0].unitPrice, "1000");
    EXPECT_EQ((*goods)[0].invoiceAmount, "1000.00");
    EXPECT_EQ((*goods)[0].taxClassificationCode, "3040");
    EXPECT_EQ((*goods)[0].taxRateValue, "0.06");
    EXPECT_EQ((*goods)[0].taxAmount, "56.60");
    EXPECT_EQ(goods->size(), 2);

    // The detail's values come first; its quantity divides the amount.
    InvoiceApplicationDetail detail;
    detail.goodsName = QStringLiteral("咨询");
    detail.amount = *Quantity::parse("100");
    detail.quantity = *Quantity::parse("3");
    const GoodsPrefillSource fromDetail = goodsPrefillSource(detail, QStringLiteral("别的"), QString(), *Quantity::parse("5"));
    EXPECT_EQ(fromDetail.goodsName, "咨询");
    const InvoiceItemRow first = rowsWithPrefillGoods(blank, fromDetail).value()[0];
    EXPECT_EQ(first.quantity, "3.00");
    EXPECT_EQ(first.unitPrice, "33.33333333");
    EXPECT_EQ(first.invoiceAmount, "100.00");
    // Nothing to fill: no result, so the caller keeps its flag unset.
    EXPECT_FALSE(rowsWithPrefillGoods(blank, goodsPrefillSource(std::nullopt, QString(), QString(), std::nullopt)));
}

}  // namespace invoice_item_rows_test

}  // namespace invoice_item_rows_test_scope
