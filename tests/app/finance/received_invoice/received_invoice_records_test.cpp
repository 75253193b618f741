// Received-invoice records and rules as tables: the readers' fallbacks, items from either key,
// the kind label, the vocabularies, selectability, effective tax and the taxpayer types.
#include "app/finance/received_invoice/received_invoice_rules.h"
#include "app/ui/format/amount_format.h"

#include <gtest/gtest.h>

namespace received_invoice_records_test {

using namespace kestrin::finance;
using kestrin::backend::Json;

// Cases go in as reply text, so each can show the type a field arrives with: a number or a string
// for an amount, "1" or true for a flag.
ReceivedInvoice invoiceFrom(const char *json) { return parseReceivedInvoice(Json::parse(json)); }

// The first record is built from nothing, the second gives one oddity to each field. Missing text
// reads "-", but a missing status reads "UNKNOWN", the code whose label is 未获取状态.
TEST(ReceivedInvoiceRecords, ReaderFallbacksAndExactAmounts)
{
    const ReceivedInvoice empty = parseReceivedInvoice(Json::array());  // no map at all
    EXPECT_EQ(empty.sellerName, "-");
    EXPECT_EQ(empty.buyerTaxpayerNum, "-");
    EXPECT_EQ(empty.deductionStatus, "UNKNOWN");
    EXPECT_EQ(deductionStatusLabel(empty.deductionStatus), "未获取状态");
    EXPECT_FALSE(empty.deductible);
    EXPECT_TRUE(empty.items.isEmpty());

    // A numeric id becomes text, the seller's name loses its outer spaces, the status is raised to
    // upper case, "1" counts as true, and a kind given as a map is read by its code.
    const ReceivedInvoice read = invoiceFrom(R"({"id":11,"sellerName":" 供应商 ","deductionStatus":"available",
        "deductible":"1","taxAmount":"0.1","validTaxAmount":0.2,"amountWithTax":"12345678901.23","invoiceKind":{"code":"82"}})");
    EXPECT_EQ(read.id, "11");
    EXPECT_EQ(read.sellerName, "供应商");
    EXPECT_EQ(read.deductionStatus, "AVAILABLE");
    EXPECT_EQ(deductionStatusLabel(read.deductionStatus), "待勾选抵扣");
    EXPECT_TRUE(read.deductible);
    EXPECT_EQ(read.invoiceKind, "82");
    // One amount arrives as text and the other as a JSON number; both must land in the decimal
    // type before they are added.
    EXPECT_EQ((read.taxAmount + read.validTaxAmount).toString(), "0.3");  // exact, not 0.30000000000000004
    EXPECT_EQ(kestrin::ui::formatAmount(read.amountWithTax), "12,345,678,901.23");
}

// An empty itemList counts as absent, so the JSON text is decoded instead. A list with entries
// wins over the text whatever the text holds: one entry against a text of three gives one item.
TEST(ReceivedInvoiceRecords, ItemsComeFromTheListElseFromTheJsonText)
{
    struct Case { const char *json; int items; const char *firstGoods; };
    const Case cases[] = {
        {R"({"itemList":[],"itemListJson":"[{\"goodsName\":\"纸\"},{\"goodsName\":\"笔\"}]"})", 2, "纸"},
        {R"({"itemList":[],"itemListJson":"not json"})", 0, nullptr},
        {R"({"itemListJson":"{\"goodsName\":\"纸\"}"})", 0, nullptr},  // decodes, but to no list
        {R"({"itemList":[{"goodsName":"服务"}],"itemListJson":"[{},{},{}]"})", 1, "服务"},
        {R"({"itemList":[7]})", 1, "-"},  // an element that is no map reads blank
    };
    for (const Case &c : cases) {
        const ReceivedInvoice invoice = invoiceFrom(c.json);
        // ASSERT ends the test on a wrong size, because first() below must not run on an empty
        // list. The cases that expect no items carry nullptr and skip that compare.
        ASSERT_EQ(invoice.items.size(), c.items) << c.json;
        if (c.firstGoods)
            EXPECT_EQ(invoice.items.first().goodsName, QString::fromUtf8(c.firstGoods)) << c.json;
    }
}

// The provider's code decides before the kind does: "032" with kind "81" reads 电子专票. A code that
// has no label is shown as it came, "票种 99", and "-" is left for an invoice with neither.
TEST(ReceivedInvoiceRules, KindLabel)
{
    struct Case { const char *provider; const char *kind; const char *label; };
    const Case cases[] = {
        {"1", "", "纸质专票"},        // one digit padded
        {" ", "82", "数电普票"},      // blank provider code: the kind
        {"99", "", "票种 99"},
        {"", "", "-"},
        {"032", "81", "电子专票"},
        {"8208", "", "数电通行费票"},
    };
    for (const Case &c : cases) {
        ReceivedInvoice invoice;
        invoice.providerInvoiceTypeCode = QString::fromUtf8(c.provider);
        invoice.invoiceKind = QString::fromUtf8(c.kind);
        EXPECT_EQ(receivedInvoiceKindLabel(invoice), QString::fromUtf8(c.label)) << c.provider << "/" << c.kind;
    }
}

// The red and void rules trim or raise the case themselves, then compare whole codes: " part_red "
// matches, while "RED" gets no label although "RED_FAIL" starts with it.
TEST(ReceivedInvoiceRules, VocabulariesCompareExactlyAfterTheirCase)
{
    EXPECT_EQ(redStatusLabel(" part_red "), "部分红冲");
    EXPECT_EQ(redStatusColor("RED_FAIL"), received_colors::red);
    EXPECT_EQ(redStatusLabel("RED"), "-");
    EXPECT_EQ(redStatusColor("RED"), received_colors::grey);
    EXPECT_EQ(voidStatusLabel("already_destroy"), "已作废");
    EXPECT_EQ(voidStatusColor("DESTROYING"), received_colors::amber);
    EXPECT_EQ(deductionStatusColor("SELECTED"), received_colors::green);
    EXPECT_EQ(deductionStatusLabel("selected"), "未获取状态");  // the parser upper-cases, the rule does not
    EXPECT_EQ(syncLogStatusLook("EXPIRED").label, "已超时");
    EXPECT_EQ(syncLogStatusLook("").label, "-");
    EXPECT_EQ(syncModeLabel("MONTH"), "按月同步");
    // A mode other than the exact "MONTH" reads as the daily one, so a caller has to pass the mode
    // as the log reader leaves it, in upper case.
    EXPECT_EQ(syncModeLabel("month"), "按日同步");
}

TEST(ReceivedInvoiceRules, SelectabilityEffectiveTaxAndNumber)
{
    // The flag and the status must both agree; the two cases after this one break one of them at a
    // time.
    EXPECT_TRUE(isSelectableForDeduction(invoiceFrom(R"({"deductible":true,"deductionStatus":"AVAILABLE"})")));
    EXPECT_FALSE(isSelectableForDeduction(invoiceFrom(R"({"deductible":false,"deductionStatus":"AVAILABLE"})")));
    EXPECT_FALSE(isSelectableForDeduction(invoiceFrom(R"({"deductible":true,"deductionStatus":"SELECTED"})")));

    // The valid tax counts when it is above zero. 0, "abc" and -1 each give way to taxAmount,
    // while "6" stands against a taxAmount of 13.5.
    EXPECT_EQ(effectiveTaxAmount(invoiceFrom(R"({"validTaxAmount":0,"taxAmount":13.5})")).fixedText(2), "13.50");
    EXPECT_EQ(effectiveTaxAmount(invoiceFrom(R"({"validTaxAmount":"abc","taxAmount":"3.2"})")).fixedText(2), "3.20");
    EXPECT_EQ(effectiveTaxAmount(invoiceFrom(R"({"validTaxAmount":-1,"taxAmount":"3.2"})")).fixedText(2), "3.20");
    EXPECT_EQ(effectiveTaxAmount(invoiceFrom(R"({"validTaxAmount":"6","taxAmount":13.5})")).fixedText(2), "6.00");

    // The electronic number is tried first, then the invoice number, then the code. A value of one
    // space counts as missing, so " " gives way to "N1".
    EXPECT_EQ(receivedInvoiceNumberText(invoiceFrom(R"({"electronicInvoiceNo":" ","invoiceNo":"N1","invoiceCode":"C"})")), "N1");
    EXPECT_EQ(receivedInvoiceNumberText(invoiceFrom(R"({"invoiceCode":"C1"})")), "C1");
    EXPECT_EQ(receivedInvoiceNumberText(invoiceFrom("{}")), "-");
}

TEST(ReceivedInvoiceRules, TaxpayerTypes)
{
    // The two answers are separate: a blank or unknown type is neither general nor small-scale, so
    // code must not take "not general" to mean small. "GENERALLY" begins with a known word and
    // still matches neither.
    struct Case { const char *type; bool general; bool small; };
    const Case cases[] = {
        {" general ", true, false}, {"GENERAL_TAXPAYER", true, false}, {"增值税一般纳税人", true, false},
        {"small_scale", false, true}, {"SMALL", false, true}, {"小规模纳税人", false, true},
        {"", false, false}, {"GENERALLY", false, false},
    };
    for (const Case &c : cases) {
        TaxpayerSubject subject;
        subject.taxpayerType = QString::fromUtf8(c.type);
        EXPECT_EQ(isGeneralTaxpayer(subject), c.general) << c.type;
        EXPECT_EQ(isSmallScaleTaxpayer(subject), c.small) << c.type;
    }
}

TEST(ReceivedInvoiceRules, KindOptionsFollowTheCategory)
{
    EXPECT_EQ(invoiceKindOptions({}).size(), 20);
    EXPECT_EQ(invoiceKindOptions({}).first().label, "81 电子发票（增值税专用发票）");
    // Values are collected in the order offered, so the compare below checks the order of the
    // choices as well as which ones are there.
    QStringList special;
    for (const ReceivedFilterOption &option : invoiceKindOptions(QStringLiteral("SPECIAL")))
        special.append(option.value);
    EXPECT_EQ(special, (QStringList{"81", "84", "08", "01"}));  // 032 and 32 are no entries of the table
    EXPECT_EQ(deductionStatusOptions().size(), 8);
    EXPECT_EQ(deductionStatusOptions().last().label, "未获取状态");
}

TEST(ReceivedInvoiceRecords, SyncResultAndLogReaders)
{
    // Counts are read from text or from a number, and a fraction is dropped: 2.7 becomes 2.
    const ReceivedInvoiceSyncResult result = parseReceivedInvoiceSyncResult(
        Json::parse(R"({"syncLogId":" 9 ","status":"processing","insertedCount":"3","updatedCount":2.7})"));
    EXPECT_EQ(result.syncLogId, "9");
    EXPECT_EQ(result.status, "PROCESSING");
    EXPECT_EQ(result.insertedCount, 3);
    EXPECT_EQ(result.updatedCount, 2);
    // A reply that is no map leaves the status blank, unlike an invoice's status, which falls back
    // to "UNKNOWN".
    EXPECT_EQ(parseReceivedInvoiceSyncResult(Json("x")).status, "");

    const ReceivedInvoiceSyncLog log = parseReceivedInvoiceSyncLog(Json::parse(R"({"status":"success","syncMode":"month"})"));
    EXPECT_EQ(syncLogStatusLook(log.status).label, "成功");
    EXPECT_EQ(log.syncMode, "MONTH");
    EXPECT_EQ(log.summaryMessage, "-");
    // Pages hold ten rows and the last may be part full: 21 rows need 3 pages, 20 need 2, and an
    // empty list still has one page to show.
    EXPECT_EQ(receivedPageCount(0), 1);
    EXPECT_EQ(receivedPageCount(21), 3);
    EXPECT_EQ(receivedPageCount(20), 2);
}

}  // namespace received_invoice_records_test
