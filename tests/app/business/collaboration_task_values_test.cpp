// The small readers the collaboration task forms share, as tables of records and typed texts.
#include "app/business/collaboration/tasks/collaboration_task_values.h"
#include "business_test_support.h"

using namespace kestrin::business;
using namespace kestrin::business::testing;

TEST(CollaborationTaskValues, FirstPositiveAmountsSkipValuesThatDoNotReadAsPositive)
{
    struct Case
    {
        const char *record;
        const char *receipt;
        const char *invoice;
    };
    // Each reader takes the first of its own fields that reads as a positive number, and 0 means
    // that none did. "1,200" is not a number here, so the third row falls through to 80.
    // planAmount counts for the receipt but not for the invoice, and invoiceAmount the other way
    // round.
    const Case cases[] = {
        {R"({"planAmount":1200})", "1200", "0"},
        {R"({"pendingAmount":300.5,"planAmount":1200})", "300.5", "0"},
        {R"({"pendingAmount":"1,200","amount":"80"})", "80", "80"},
        {R"({"requestedAmount":"1,200","invoiceAmount":" 99.5 ","remainingAmount":-3})", "0", "99.5"},
        {R"({"unreceivedAmount":0,"remainingAmount":"12.25","taxExclusiveAmount":10})", "12.25", "10"},
        {R"({"pendingAmount":null,"amount":true,"taxIncludedAmount":"NaN"})", "0", "0"},
        {R"({})", "0", "0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(firstPositiveReceiptAmount(json(c.record)).shortestText(), c.receipt) << c.record;
        EXPECT_EQ(firstPositiveInvoiceAmount(json(c.record)).shortestText(), c.invoice) << c.record;
    }
}

TEST(CollaborationTaskValues, TaskIdFallsBackToTheRecordId)
{
    // id steps in when the task id is null or missing. A task id that is present but unreadable,
    // such as "abc", gives no id at all, so a wrong record is not picked up silently.
    EXPECT_EQ(collaborationTaskIdOf(json(R"({"collaborationTaskId":null,"id":42})")), 42);
    EXPECT_EQ(collaborationTaskIdOf(json(R"({"collaborationTaskId":"7","id":42})")), 7);
    EXPECT_EQ(collaborationTaskIdOf(json(R"({"id":"42"})")), 42);
    EXPECT_EQ(collaborationTaskIdOf(json(R"({})")), std::nullopt);
    EXPECT_EQ(collaborationTaskIdOf(json(R"({"collaborationTaskId":"abc","id":42})")), std::nullopt);
}

TEST(CollaborationTaskValues, SourcePathsAndLabels)
{
    // Types 9 and 2 share the sales order page, while 3 leads to the project page.
    EXPECT_EQ(taskSourceDetailPath("9", "15"), "/biz/sales-order/15");
    EXPECT_EQ(taskSourceDetailPath("2", "15"), "/biz/sales-order/15");
    EXPECT_EQ(taskSourceDetailPath("3", "4"), "/biz/project/4");

    // An object's value wins over its code unless it is empty. Codes without a label are shown as
    // they stand.
    const QPair<const char *, QString> labels[] = {
        {R"("2")", "销售订单"},
        {R"(9)", "个人借支"},
        {R"({"value":"","code":"3"})", "项目"},
        {R"({"value":"框架合同","code":"1"})", "框架合同"},
        {R"("SALES_ORDER")", "SALES_ORDER"},
        {R"("10")", "10"},
        {R"(null)", "业务单据"},
        {R"("  ")", "业务单据"},
    };
    for (const auto &[value, label] : labels)
        EXPECT_EQ(taskSourceLabel(json(value)), label) << value;
}

TEST(CollaborationTaskValues, TypedAmountsGoOutAsTheNumberTyped)
{
    // nullptr marks a text that must be refused. Grouping commas have to sit correctly: "1,200"
    // becomes 1200, "1,20" is refused. A third decimal and exponents are refused too.
    const QPair<QString, const char *> cases[] = {
        {"500", "500"},        {" 300.50 ", "300.5"}, {"0.1", "0.1"},   {"1e3", nullptr},
        {"-2", "-2"},          {"1,200", "1200"},      {"abc", nullptr}, {"", nullptr},
        {"100.005", nullptr},  {"１２．５", "12.5"},   {"1,20", nullptr},
        {"NaN", nullptr},      {"Infinity", nullptr},  {"12元", nullptr},
    };
    for (const auto &[text, sent] : cases) {
        const std::optional<Json> amount = typedAmount(text);
        if (!sent) {
            EXPECT_FALSE(amount.has_value()) << text.toStdString();
            continue;
        }
        ASSERT_TRUE(amount.has_value()) << text.toStdString();
        // The dump has no quotes, which proves that a JSON number goes out and not a text.
        EXPECT_EQ(amount->dump(), sent) << text.toStdString();
    }
    // A negative amount can be typed and read, so the sign needs this separate check.
    EXPECT_TRUE(isPositiveTypedAmount("0.01"));
    EXPECT_FALSE(isPositiveTypedAmount("0"));
    EXPECT_FALSE(isPositiveTypedAmount("-2"));
}
