// Goods-line maths: amounts on both tax bases, the derived field after an edit, the basis switch,
// list operations, totals, submission rows and the one-time prefills.
#include "app/finance/invoice/invoice_item_rows.h"

#include <gtest/gtest.h>

namespace invoice_item_rows_test_scope {
using namespace kestrin::finance;

namespace invoice_item_rows_test {

// Builds a row from its typed figures, tax-inclusive unless the flag says "0". The goods name and
// tax amount stay empty, so a tax amount seen later was computed by the code under test.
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

// Gives the value without padding zeros, so comparisons see the exact figure and not one rounded
// to cents.
std::string text(const Quantity &value) { return value.shortestText().toStdString(); }

TEST(InvoiceItemAmounts, BothBasesExactly)
{
    struct Case
    {
        InvoiceItemRow row;
        bool valid;
        const char *net, *tax, *total;
    };
    // An inclusive amount is divided by 1 + rate (113 / 1.13 = 100), an exclusive one is
    // multiplied by the rate (100 × 0.13 = 13). A blank or unreadable rate counts as zero and
    // leaves the line valid; a blank or unreadable amount makes it invalid with all three figures
    // at zero.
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
    // computeItemAmounts keeps 0.045 exactly; the rounding to cents happens when the row's text is
    // written, and half a cent goes up.
    EXPECT_EQ(recalculateItemRow(line("1.50", "", "", "0.03", "0"), ItemField::none).taxAmount, "0.05");
}

// The edited field decides which other one is derived, and the typed text of the edited field is
// left as it is. Tax is then worked out from the resulting amount.
TEST(InvoiceItemAmounts, EditDerivesOneField)
{
    struct Case
    {
        const char *name;
        InvoiceItemRow row;
        ItemField edited;
        const char *amount, *quantity, *price, *tax;
    };
    // Derived amounts and quantities are written with two decimals, prices with up to eight and no
    // padding. A quantity or price edit recomputes the amount when both are usable, so 3 × 0.335 =
    // 1.005 replaces "1" with 1.01. An amount edit replaces the price if there is a quantity, and
    // derives the quantity only without one. Any other edit just fills a blank. A zero quantity
    // does not wipe out the amount, and a product too large to hold leaves the amount empty.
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
    // One complete line and one with a rate but no figures, to show that a switch leaves blanks
    // blank.
    const InvoiceItemRows inclusive = {recalculateItemRow(line("113.00", "1", "113", "0.13"), ItemField::none),
                                       line("", "", "", "0.13")};
    const InvoiceItemRows exclusive = withItemsIncludeTax(inclusive, false);
    // 113.00 / 1.13 = 100.00; the unit price is converted with it, but written without padding
    // zeros.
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

// A switch there and back gives the typed figures again, whatever was edited in between on other
// fields; an edit of a figure makes it the new start.
TEST(InvoiceItemRowList, ARoundTripOfTheBasisGivesBackTheTypedFigures)
{
    // The quantity turns the amount into a price of 33.33333333, and the tax is 100 × 0.13 / 1.13
    // = 11.50.
    const InvoiceItemRow typed = recalculateItemRow(line("100.00", "3", "", "0.13"), ItemField::invoiceAmount);
    const InvoiceItemRows exclusive = withItemsIncludeTax({typed}, false);
    // 100 / 1.13 = 88.4956, so rounding to cents has already lost part of the typed amount.
    EXPECT_EQ(exclusive[0].invoiceAmount, "88.50");
    const InvoiceItemRows back = withItemsIncludeTax(exclusive, true);
    // Converting 88.50 back gives 88.50 × 1.13 = 100.005, which would round to 100.01. The typed
    // 100.00 therefore has to be remembered by the row, not computed again.
    EXPECT_EQ(back[0].invoiceAmount, "100.00");
    EXPECT_EQ(back[0].unitPrice, typed.unitPrice);
    EXPECT_EQ(back[0].taxAmount, "11.50");

    InvoiceItemRows named = exclusive;
    // The name is not a figure, so changing it must not make the row forget what was typed.
    named[0].goodsName = QStringLiteral("咨询服务");
    // Three switches in a row: the remembered figures have to survive more than a single return.
    const InvoiceItemRows namedBack = withItemsIncludeTax(withItemsIncludeTax(withItemsIncludeTax(named, true), false), true);
    EXPECT_EQ(namedBack[0].invoiceAmount, "100.00");
    EXPECT_EQ(namedBack[0].goodsName, "咨询服务");

    // The new amount is one cent below the converted one. It must replace the remembered 100.00 as
    // the starting point, or the switch would discard the edit.
    const InvoiceItemRows edited = withItemRowUpdated(exclusive, 0, line("88.49", "3", "", "0.13", "0"), ItemField::invoiceAmount);
    EXPECT_EQ(withItemsIncludeTax(edited, true)[0].invoiceAmount, "99.99");  // 88.49 × 1.13 = 99.9937
}

// A line goes out with its amount and tax at cents; the total sent and shown is their sum.
TEST(InvoiceItemRowList, TheTotalIsTheSumOfTheLinesAsSent)
{
    // The tax is 10.01 × 0.13 = 1.3013, sent as 1.30, and 10.01 + 1.30 = 11.31.
    const auto one = itemTotals({line("10.01", "", "", "0.13", "0")});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->amountWithTax.shortestText(), "11.31");  // not 11.3113
    // Each tax is 0.125 and rounds up to 0.13. Adding first and rounding afterwards would give
    // 0.25, a cent less than the lines sent.
    const auto two = itemTotals({line("1.00", "", "", "0.125", "0"), line("1.00", "", "", "0.125", "0")});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->taxAmount.shortestText(), "0.26");  // 0.13 on each line
    EXPECT_EQ(two->amountWithTax.shortestText(), "2.26");
    EXPECT_EQ(two->amountExcludingTax.shortestText(), "2");
}

// Every figure of a line is read by the shared rule: what it cannot read is named before the request.
TEST(InvoiceItemRowList, UnreadableFiguresAreNamedAndPlainOnesSent)
{
    // The second amount has a thousands comma and the third uses full-width digits; both are
    // readable and count as 1000.
    InvoiceItemRows rows = {line("100", "", "", "0.13"), line("1,000", "", "", "0.13"), line("１０００", "", "", "0.13")};
    EXPECT_EQ(firstUnreadableItemField(rows), std::nullopt);
    EXPECT_EQ(formatTwoDecimals(itemTotals(rows)->amountWithTax), "2100.00");
    rows[0].goodsName = QStringLiteral("服务");
    rows[1].goodsName = QStringLiteral("服务");
    rows[2].goodsName = QStringLiteral("服务");
    // Submission rewrites the amounts in plain digits, so neither the comma nor the full-width
    // form leaves the program.
    const InvoiceItemRows sent = itemRowsForSubmission(rows);
    EXPECT_EQ(sent[1].invoiceAmount, "1000");
    EXPECT_EQ(sent[2].invoiceAmount, "1000");

    struct Case
    {
        InvoiceItemRow row;
        ItemField field;
        const char *message;
    };
    // The comma in "1,00" does not mark a thousands group, so the message asks for a point instead
    // of guessing 1 or 100. Exponents and percent signs are refused as well. A bad rate is
    // reported with ItemField::none, so its message is what tells the user where to look.
    const Case cases[] = {
        {line("1,00", "", "", "0.13"), ItemField::invoiceAmount, "第 2 行：金额请用“.”表示小数"},
        {line("100.005", "", "", "0.13"), ItemField::invoiceAmount, "第 2 行：金额最多保留两位小数"},
        {line("100000000000000000000", "", "", "0.13"), ItemField::invoiceAmount, "第 2 行：金额超出范围"},
        {line("100", "x", "", "0.13"), ItemField::quantity, "第 2 行：请输入有效数量"},
        {line("100", "", "1e2", "0.13"), ItemField::unitPrice, "第 2 行：请输入有效单价"},
        {line("100", "", "", "13%"), ItemField::none, "第 2 行：请输入有效税率"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // The readable row in front puts the faulty one at index 1; the index is zero-based, while
        // the message counts lines from one.
        const auto unreadable = firstUnreadableItemField({rows[0], c.row});
        ASSERT_TRUE(unreadable);
        EXPECT_EQ(unreadable->row, 1);
        EXPECT_EQ(unreadable->field, c.field);
        EXPECT_EQ(unreadable->message.toStdString(), c.message);
    }
}

// A converted figure no line could hold leaves the row as it was, flag included.
TEST(InvoiceItemRowList, ARowThatCannotBeConvertedKeepsItsBasis)
{
    // With 13% tax on top the amount would become 11299999999999.99, more than a line accepts.
    // Converting only the flag would change what the line is worth, so the whole row is compared.
    const InvoiceItemRow largest = recalculateItemRow(line("9999999999999.99", "1", "", "0.13", "0"), ItemField::none);
    EXPECT_EQ(withItemsIncludeTax({largest}, true)[0], largest);
}

TEST(InvoiceItemRowList, AddRemoveResetFollowTheBasis)
{
    const InvoiceItemRows exclusive = {line("1", "", "", "", "0"), line("2", "", "", "", "0")};
    // A new line takes over the list's basis, so that one invoice does not mix inclusive and
    // exclusive lines.
    EXPECT_EQ(withItemRowAdded(exclusive).last(), blankItemRow(false));
    // A reset clears the figures but keeps the basis, unlike removing the only line below.
    EXPECT_EQ(resetItemRows(exclusive), InvoiceItemRows{blankItemRow(false)});
    EXPECT_EQ(withItemRowRemoved(exclusive, 0), InvoiceItemRows{exclusive[1]});
    // An index past the end changes nothing, and the list comes back whole.
    EXPECT_EQ(withItemRowRemoved(exclusive, 5), exclusive);
    // Removing the only line leaves a blank tax-inclusive one whatever the basis was.
    EXPECT_EQ(withItemRowRemoved({exclusive[0]}, 0), InvoiceItemRows{blankItemRow(true)});
    EXPECT_TRUE(itemsIncludeTax({}));
    // An empty list counts as tax-inclusive, and so does the first line added to it.
    EXPECT_EQ(withItemRowAdded({}).last().includeTaxFlag, "1");
}

TEST(InvoiceItemRowList, TotalsAddUnroundedLinesAndSubmissionDropsBlankOnes)
{
    // Two inclusive lines, a blank one and an exclusive one together: the totals must bring both
    // bases to the same three figures, and the blank line adds nothing.
    const InvoiceItemRows rows = {line("10", "", "", "0.13"), line("10", "", "", "0.13"), line("", "", "", ""),
                                  line("1.50", "", "", "0.03", "0")};
    const auto totals = itemTotals(rows);
    ASSERT_TRUE(totals);
    // 10 + 10 + 1.55, where the last line's tax of 0.045 goes in as 0.05.
    EXPECT_EQ(formatTwoDecimals(totals->amountWithTax), "21.55");
    EXPECT_EQ(formatTwoDecimals(totals->taxAmount), "2.35");  // 1.150442..*2 + 0.045, rounded once
    // 8.85 + 8.85 + 1.50: each inclusive line of 10 gives up 1.15 of tax.
    EXPECT_EQ(formatTwoDecimals(totals->amountExcludingTax), "19.20");
    // Nineteen lines at the largest amount: the sum may exceed what a single line accepts and must
    // still be exact to the cent.
    const auto largest = itemTotals(InvoiceItemRows(19, line("9999999999999.99", "", "", "")));
    ASSERT_TRUE(largest);
    EXPECT_EQ(formatTwoDecimals(largest->amountWithTax), "189999999999999.81");

    // A tax amount alone does not make a line worth sending, so this row is dropped along with the
    // blank one.
    InvoiceItemRow taxOnly;
    taxOnly.taxAmount = QStringLiteral("1.00");
    // Every text is padded and the flag is just a blank. The row has to go out trimmed, with the
    // flag written as "1".
    InvoiceItemRow padded = line(" 5 ", " 1 ", "", " 0.06 ", " ");
    padded.goodsName = QStringLiteral(" 服务 ");
    const InvoiceItemRows sent = itemRowsForSubmission({taxOnly, blankItemRow(false), padded});
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].goodsName, "服务");
    EXPECT_EQ(sent[0].invoiceAmount, "5");
    EXPECT_EQ(sent[0].includeTaxFlag, "1");
    // An unreadable quantity is left out of the sum and does not spoil it: 1.5 + 2 = 3.5.
    EXPECT_EQ(quantityTotal({line("", "1.5", "", ""), line("", "x", "", ""), line("", "2", "", "")}).shortestText(), "3.5");
}

// Lines up to the largest amount a line accepts get their exact tax, rounded once when written; the
// basis switch converts the figure with the flag.
TEST(InvoiceItemAmounts, LargeLinesKeepTheirExactTaxAndTotals)
{
    struct Case
    {
        InvoiceItemRow row;
        const char *net, *tax, *total;
    };
    // Net and tax have to add up to the total even at the limit. A negative amount rounds as the
    // mirror image of the positive one. The last row has no tax in its amount, so its total goes
    // past the line limit: 9999999999999.99 × 0.13 rounds to 1300000000000.00.
    const Case cases[] = {
        {line("20000000.00", "", "", "0.13"), "17699115.04", "2300884.96", "20000000.00"},
        {line("10500000", "", "", "0.13"), "9292035.40", "1207964.60", "10500000.00"},
        {line("9999999999999.99", "", "", "0.13"), "8849557522123.88", "1150442477876.11", "9999999999999.99"},
        {line("-9999999999999.99", "", "", "0.13"), "-8849557522123.88", "-1150442477876.11", "-9999999999999.99"},
        {line("9,999,999,999,999.99", "", "", "0.13", "0"), "9999999999999.99", "1300000000000.00", "11299999999999.99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row.invoiceAmount.toStdString() + " " + c.row.includeTaxFlag.toStdString());
        const ItemAmounts a = computeItemAmounts(c.row);
        ASSERT_TRUE(a.valid);
        EXPECT_EQ(formatTwoDecimals(a.amountExcludingTax), c.net);
        EXPECT_EQ(formatTwoDecimals(a.taxAmount), c.tax);
        EXPECT_EQ(formatTwoDecimals(a.totalAmount), c.total);
        // The tax text written to the row must agree with the computed figure once that is
        // rounded.
        EXPECT_EQ(recalculateItemRow(c.row, ItemField::none).taxAmount, c.tax);
    }

    // Six equal lines make a rounding error per line add up to something visible.
    const InvoiceItemRows six(6, line("2000000", "", "", "0.13"));
    const auto totals = itemTotals(six);
    ASSERT_TRUE(totals);
    // Each line goes out with its tax at cents (230,088.50): the totals are the sums of those.
    EXPECT_EQ(formatTwoDecimals(totals->amountExcludingTax), "10619469.00");
    // 6 × 230,088.50. Rounding only the sum would give 1,380,530.97, three cents away from the
    // lines sent.
    EXPECT_EQ(formatTwoDecimals(totals->taxAmount), "1380531.00");
    EXPECT_EQ(formatTwoDecimals(totals->amountWithTax), "12000000.00");
    // A small line next to a very large one must not get lost in the sum.
    const auto withSmall = itemTotals({line("20000000.00", "", "", "0.13"), line("100", "", "", "0.13")});
    ASSERT_TRUE(withSmall);
    EXPECT_EQ(formatTwoDecimals(withSmall->amountWithTax), "20000100.00");

    const InvoiceItemRows exclusive = withItemsIncludeTax({line("20000000.00", "1", "", "0.13")}, false);
    EXPECT_EQ(exclusive[0].invoiceAmount, "17699115.04");
    // The price keeps eight decimals where the amount has two, so with a quantity of 1 the two
    // texts differ on purpose.
    EXPECT_EQ(exclusive[0].unitPrice, "17699115.04424779");
    EXPECT_EQ(exclusive[0].includeTaxFlag, "0");
    EXPECT_EQ(exclusive[0].taxAmount, "2300884.96");
    // 17699115.04 + 2300884.96 gives the starting amount again, so the switch does not change what
    // the buyer pays.
    EXPECT_EQ(formatTwoDecimals(itemTotals(exclusive)->amountWithTax), "20000000.00");
}

TEST(InvoiceItemPrefill, AmountAndGoodsFillTheFirstLineOnce)
{
    // Two blank lines, to show that a prefill touches the first and keeps the second.
    const InvoiceItemRows blank = {blankItemRow(), blankItemRow()};
    auto amount = rowsWithPrefillAmount(blank, *Quantity::parse("1000"));
    ASSERT_TRUE(amount);
    EXPECT_EQ((*amount)[0].invoiceAmount, "1000");
    // A fraction is written with two decimals, while the whole amount above stays "1000".
    EXPECT_EQ(rowsWithPrefillAmount(blank, *Quantity::parse("99.5")).value()[0].invoiceAmount, "99.50");
    // A zero amount, a missing one and a list without lines all give no result, so the caller can
    // tell that nothing was filled.
    EXPECT_FALSE(rowsWithPrefillAmount(blank, Quantity{}));
    EXPECT_FALSE(rowsWithPrefillAmount(blank, std::nullopt));
    EXPECT_FALSE(rowsWithPrefillAmount({}, *Quantity::parse("1")));

    // An apply task of 1000 without an application detail.
    GoodsPrefillSource source = goodsPrefillSource(std::nullopt, QString(), QStringLiteral("3040"), *Quantity::parse("1000"));
    // Set after the source is built, because goodsPrefillSource is not given a rate here; the
    // row's tax rate comes from it.
    source.catalogRate = QStringLiteral("0.06");
    const auto goods = rowsWithPrefillGoods(*amount, source);
    ASSERT_TRUE(goods);
    // No quantity is known, so it becomes 1 and the whole amount turns into the unit price.
    EXPECT_EQ((*goods)[0].quantity, "1.00");
    EXPECT_EQ((*goods)[0].unitPrice, "1000");
    EXPECT_EQ((*goods)[0].invoiceAmount, "1000.00");
    EXPECT_EQ((*goods)[0].taxClassificationCode, "3040");
    EXPECT_EQ((*goods)[0].taxRateValue, "0.06");
    // The blank row is tax-inclusive, so the tax is taken out of the amount: 1000 × 0.06 / 1.06 =
    // 56.60.
    EXPECT_EQ((*goods)[0].taxAmount, "56.60");
    EXPECT_EQ(goods->size(), 2);

    // The detail's values come first; its quantity divides the amount.
    InvoiceApplicationDetail detail;
    detail.goodsName = QStringLiteral("咨询");
    detail.amount = *Quantity::parse("100");
    detail.quantity = *Quantity::parse("3");
    // The other name and the amount of 5 compete with the detail's 咨询 and 100, and must lose.
    const GoodsPrefillSource fromDetail = goodsPrefillSource(detail, QStringLiteral("别的"), QString(), *Quantity::parse("5"));
    EXPECT_EQ(fromDetail.goodsName, "咨询");
    const InvoiceItemRow first = rowsWithPrefillGoods(blank, fromDetail).value()[0];
    EXPECT_EQ(first.quantity, "3.00");
    EXPECT_EQ(first.unitPrice, "33.33333333");
    // The rounded price times 3 is 99.99999999, which still comes to 100.00 at cents, so the
    // prefill keeps the detail's amount.
    EXPECT_EQ(first.invoiceAmount, "100.00");
    // Nothing to fill: no result, so the caller keeps its flag unset.
    EXPECT_FALSE(rowsWithPrefillGoods(blank, goodsPrefillSource(std::nullopt, QString(), QString(), std::nullopt)));
}

}  // namespace invoice_item_rows_test

}  // namespace invoice_item_rows_test_scope
