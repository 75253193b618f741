// The received-invoice calls against the fake invoice service: query targets as sent, bodies byte
// for byte, path segments encoded, and the readers of each reply.
#include "fakes/fake_received_invoice_backend.h"
#include "../invoice/invoice_test_support.h"

#include <gtest/gtest.h>

namespace received_invoice_repository_test {

using namespace invoice_testing;
using namespace kestrin::finance;
using kestrin::fakes::FakeReceivedInvoiceBackend;

// The server is declared first because both fakes hold on to it; members go in reverse order, so
// the repository and the fakes are gone before it.
class ReceivedInvoiceRepository : public ::testing::Test
{
protected:
    FakeBackend server;
    FakeInvoiceBackend invoices{server};
    FakeReceivedInvoiceBackend received{server};
    std::shared_ptr<HttpInvoiceRepository> repository = liveInvoiceRepository(server);

    // Reads the newest request on the server, whatever its route, so it belongs right after the
    // call it checks. At least one request must have been made, as last() needs a list that is not
    // empty.
    QByteArray lastBody() const { return server.requests().last().body; }
};

// Midnight is taken in the machine's own time zone, so the expected values are worked out here and
// cannot be written as fixed numbers.
QString ms(QDate date) { return QString::number(date.startOfDay().toMSecsSinceEpoch()); }

TEST_F(ReceivedInvoiceRepository, ListAndSummaryQueriesLeaveBlanksOut)
{
    // Twelve rows have the ids "0" to "11". Page numbers start at 0 with ten rows each, so page 1
    // holds two rows and begins with "10".
    received.invoices = Json::array();
    for (int i = 0; i < 12; ++i)
        received.invoices.push_back(Json{{"id", std::to_string(i)}});
    received.summary = invoiceJson(R"({"invoiceCount":12,"taxAmount":"1.10"})");
    // The number has outer spaces that must not reach the query, and the second value is a single
    // space, which has to be left out just as the empty ones are.
    ReceivedInvoiceFilter filter{QStringLiteral(" 9131 "), QStringLiteral(" "), QString(), QString(),
                                 QDate(2026, 12, 1).startOfDay(), QDate(2026, 12, 17).startOfDay()};

    const ReceivedInvoicePageResult second = waitForTask(repository->fetchReceivedInvoicePage(filter, 1));
    // The filter changes between the two calls, so the first target shows the query without these
    // three fields and the second shows where they go.
    filter.invoiceCategory = QStringLiteral("SPECIAL");
    filter.providerInvoiceTypeCode = QStringLiteral("81");
    filter.deductionStatus = QStringLiteral("AVAILABLE");
    const ReceivedInvoiceSummary summary = waitForTask(repository->fetchReceivedInvoiceSummary(filter));

    EXPECT_EQ(second.total, 12);
    ASSERT_EQ(second.records.size(), 2);
    EXPECT_EQ(second.records.first().id, "10");
    EXPECT_EQ(summary.invoiceCount, 12);
    EXPECT_EQ(summary.taxAmount.fixedText(2), "1.10");
    const QString dates = "invoiceDateStart=" + ms(QDate(2026, 12, 1)) + "&invoiceDateEnd=" + ms(QDate(2026, 12, 17));
    EXPECT_EQ(received.targets(),
              (QStringList{"GET /invoice/received/page?pageNumber=1&pageSize=10&taxpayerNum=9131&" + dates,
                           "GET /invoice/received/summary?taxpayerNum=9131&invoiceCategory=SPECIAL&providerInvoiceTypeCode=81"
                           "&deductionStatus=AVAILABLE&" + dates}));
}

TEST_F(ReceivedInvoiceRepository, DeductionBodiesAreExact)
{
    received.answer("POST", "/invoice/received/deduction/select",
                    FakeReceivedInvoiceBackend::providerReply(true, "受理", invoiceJson(R"({"reqId":"R1"})")));
    const ProviderInvokeResult selected = waitForTask(repository->submitDeductionSelection(" 9131 ", {"11", "12"}));
    EXPECT_TRUE(selected.success);
    EXPECT_EQ(selected.message, "受理");
    EXPECT_EQ(kestrin::backend::textOrFallback(kestrin::backend::jsonAt(selected.data, "reqId")), "R1");
    // The compare is on bytes: the order of the keys and the ids being sent as strings both count.
    EXPECT_EQ(lastBody(), R"({"taxpayerNum":"9131","invoiceIds":["11","12"],"selectionType":"1"})");

    // Outer spaces go and the inner one is encoded: "R 1 " is sent as "R+1". The parameters travel
    // in the query although this is a POST, and the body is an empty map.
    kestrin::fakes::finishTask(repository->fetchDeductionSelectResult(" 9131", "R 1 "));
    EXPECT_EQ(received.targets().last(), "POST /invoice/received/deduction/select-result?taxpayerNum=9131&requestId=R+1");
    EXPECT_EQ(lastBody(), "{}");

    kestrin::fakes::finishTask(repository->syncCertificationStatus("9131", QDate(2026, 12, 1).startOfDay(), QDate(2026, 12, 17).startOfDay()));
    // The dates are written as bare numbers, without quotes.
    EXPECT_EQ(lastBody(), R"({"taxpayerNum":"9131","invoiceDateStart":)" + ms(QDate(2026, 12, 1)).toUtf8()
                              + R"(,"invoiceDateEnd":)" + ms(QDate(2026, 12, 17)).toUtf8() + "}");

    // The action is trimmed and raised to upper case before it is sent.
    kestrin::fakes::finishTask(repository->submitDeductionStatisticsAction(" confirm ", " 9131 "));
    EXPECT_EQ(lastBody(), R"({"taxpayerNum":"9131","action":"CONFIRM"})");
    kestrin::fakes::finishTask(repository->fetchDeductionStatistics(" 9131 "));
    EXPECT_EQ(received.targets().last(), "GET /invoice/received/deduction/statistics?taxpayerNum=9131");
}

TEST_F(ReceivedInvoiceRepository, SyncBodiesCarryOnlyTheirModesDate)
{
    const QDate day(2026, 12, 15);
    // Both a day and a month are passed here, and the mode picks which one is sent. The account
    // goes out as an explicit null.
    kestrin::fakes::finishTask(repository->startReceivedInvoiceSync(day, day, "day", " 9131 "));
    EXPECT_EQ(lastBody(), R"({"taxpayerNum":"9131","syncMode":"DAY","account":null,"invoiceDate":)" + ms(day).toUtf8() + "}");
    // The month is sent as the midnight of its first day, so the 15th passed in becomes the 1st.
    const ReceivedInvoiceSyncResult result = waitForTask(repository->startReceivedInvoiceSync(std::nullopt, day, "MONTH", "9131"));
    EXPECT_EQ(lastBody(),
              R"({"taxpayerNum":"9131","syncMode":"MONTH","account":null,"invoiceMonth":)" + ms(QDate(2026, 12, 1)).toUtf8() + "}");
    EXPECT_EQ(result.status, "SUCCESS");
    EXPECT_EQ(result.insertedCount, 2);
    kestrin::fakes::finishTask(repository->startReceivedInvoiceSync(std::nullopt, day, "DAY", "9131"));  // no day: no date at all
    EXPECT_EQ(lastBody(), R"({"taxpayerNum":"9131","syncMode":"DAY","account":null})");

    // The fake is told the decoded path, while the target below shows it encoded. Left as they
    // are, the slash would split the id into two segments and the question mark would start a
    // query.
    received.answer("POST", "/invoice/received/sync/a/b?c/refresh", FakeReceivedInvoiceBackend::syncReply("PROCESSING", "a/b?c"));
    const ReceivedInvoiceSyncResult polled = waitForTask(repository->refreshReceivedInvoiceSync(" a/b?c "));
    EXPECT_EQ(received.targets().last(), "POST /invoice/received/sync/a%2Fb%3Fc/refresh");
    EXPECT_EQ(lastBody(), "{}");
    EXPECT_EQ(polled.status, "PROCESSING");
}

TEST_F(ReceivedInvoiceRepository, SyncLogsAndFiles)
{
    received.syncLogs = invoiceJson(R"([{"status":"success"},{"status":"x"}])");
    // The total is what the service reports and is not counted from the rows: 25 against the two
    // rows given.
    received.syncLogTotal = 25;
    const ReceivedInvoiceSyncLogPage page = waitForTask(repository->fetchReceivedInvoiceSyncLogs(" 9131 ", 0));
    EXPECT_EQ(received.targets().last(), "GET /invoice/received/sync-log/page?taxpayerNum=9131&pageNumber=0&pageSize=10");
    EXPECT_EQ(page.total, 25);
    EXPECT_EQ(page.rows.size(), 2);

    // Data that is no list gives no rows, yet the total beside it is still read.
    received.answer("GET", "/invoice/received/sync-log/page", FakeResponse::json(invoiceJson(R"({"code":0,"data":"x","total":4})")));
    const ReceivedInvoiceSyncLogPage odd = waitForTask(repository->fetchReceivedInvoiceSyncLogs("9131", 0));
    EXPECT_EQ(odd.total, 4);
    EXPECT_TRUE(odd.rows.isEmpty());

    received.files["A/B"] = invoiceJson(R"({"fileBase64":"QQ=="})");
    const Json file = waitForTask(repository->fetchReceivedInvoiceFile(" pdf ", " A/B "));
    EXPECT_EQ(received.targets().last(), "GET /invoice/received/A%2FB/file?fileType=PDF");
    EXPECT_EQ(kestrin::backend::textOrFallback(kestrin::backend::jsonAt(file, "fileBase64")), "QQ==");
    // An id the fake has no file for gives an empty value, which the caller has to check before it
    // reads a field.
    EXPECT_TRUE(waitForTask(repository->fetchReceivedInvoiceFile("XML", "none")).empty());
}

}  // namespace received_invoice_repository_test
