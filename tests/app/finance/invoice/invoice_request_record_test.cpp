// The issued request read back by serial number: its reader and the request it makes.
#include "invoice_test_support.h"

#include <gtest/gtest.h>

namespace invoice_request_record_test_scope {
using namespace kestrin::finance;
using namespace invoice_testing;

// The second parse is compared with a default-built record, so each field that is missing, null or
// unreadable must fall back to its default without failing the parse.
TEST(InvoiceRequestRecord, ReadsTextsTrimmedAmountTolerantlyAndListsAsJsonText)
{
    const InvoiceRequestRecord full = parseInvoiceRequestRecord(invoiceJson(R"({"amount":"106.00","buyerName":" 丙公司 ",
        "buyerTaxpayerNum":"9133","taxpayerNum":"9131","takerEmail":"a@b.cn","itemListJson":"[{\"goodsName\":\"服务\"}]",
        "requestSnapshotJson":{"kind":82}})"));
    // Equality is by value: the text "106.00" equals a quantity parsed from "106".
    EXPECT_EQ(full.amount, *Quantity::parse("106"));
    EXPECT_EQ(full.buyerName, "丙公司");
    EXPECT_EQ(full.takerEmail, "a@b.cn");
    // The item list arrives as a string holding JSON and comes back unescaped, while the snapshot
    // arrives as an object and is turned into compact text.
    EXPECT_EQ(full.itemListJson, R"([{"goodsName":"服务"}])");
    EXPECT_EQ(full.requestSnapshotJson, R"({"kind":82})");

    const InvoiceRequestRecord sparse = parseInvoiceRequestRecord(invoiceJson(R"({"amount":"abc","itemListJson":null})"));
    EXPECT_EQ(sparse, InvoiceRequestRecord{});
}

TEST(InvoiceRequestRecord, FetchEncodesTheSerialAndGivesNoneForBlankOrEmpty)
{
    FakeBackend server;
    FakeInvoiceBackend invoice(server);
    invoice.invoiceRequests["A/B 1"] = invoiceJson(R"({"amount":12.5,"buyerName":"丁公司"})");
    const auto repository = liveInvoiceRepository(server);

    // The blanks around the serial are dropped before encoding, but the inner one stays as %20.
    // The slash must become %2F, or the serial would split into two path segments.
    const auto found = waitForTask(repository->fetchInvoiceRequest(QStringLiteral(" A/B 1 ")));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->buyerName, "丁公司");
    EXPECT_EQ(found->amount, *Quantity::parse("12.5"));
    EXPECT_EQ(invoice.targets(), QStringList{"GET /invoice/requests/A%2FB%201"});

    // Clearing the log first lets the zero count show that a blank serial sends nothing.
    server.clearRequests();
    EXPECT_FALSE(waitForTask(repository->fetchInvoiceRequest(QStringLiteral("  "))).has_value());
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(waitForTask(repository->fetchInvoiceRequest(QStringLiteral("SN-9"))).has_value());
    // Percent-encoding leaves dots as they are, so ".." would still mean the parent path; it is
    // refused with an error, not answered with none.
    EXPECT_EQ(invoiceFailureText(repository->fetchInvoiceRequest(QStringLiteral(".."))), "Invalid argument(s): 请求路径参数无效");

    // The serial that gave none above now has to throw, which keeps a server failure distinct from
    // a request that isn't there.
    invoice.answer("GET", "/invoice/requests/SN-9", FakeResponse::envelope(nullptr, 500, QStringLiteral("服务异常")));
    EXPECT_FALSE(invoiceFailureText(repository->fetchInvoiceRequest(QStringLiteral("SN-9"))).isEmpty());
}

}  // namespace invoice_request_record_test_scope
