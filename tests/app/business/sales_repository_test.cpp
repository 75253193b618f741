// The project and sales-order requests over the fake sales backend: ledger pages, the detail load
// with its related pages and their failures, submissions, the acceptance body and milestone logs.
#include "app/backend/api_exception.h"
#include "app/business/sales/sales_repository.h"
#include "business_test_support.h"
#include "fakes/fake_sales_backend.h"

#include <QElapsedTimer>

using namespace kestrin::business;
using namespace kestrin::business::testing;
using kestrin::fakes::FakeRequest;
using kestrin::fakes::FakeSalesBackend;
using kestrin::ui::BusinessDetailKind;

namespace {

// Returns the part of the request target after the "?", percent-decoded so that expectations can
// be written with readable Chinese text. A target with no "?" comes back whole, because indexOf
// gives -1 and the cut then starts at 0.
QString salesRawQuery(const FakeRequest &request)
{
    return QUrl::fromPercentEncoding(request.rawTarget.mid(request.rawTarget.indexOf('?') + 1));
}

// Seeds project 7, order 8 and the six related lists that the detail tests count. Their sizes are
// approvals 1, plans 2, invoices 1, receipts 3, acceptances 1 and outbounds 2, so changing a list
// here changes the totals expected below.
void fillRelatedPages(FakeSalesBackend &server)
{
    server.projects[7] = json(R"({"id":7,"projectName":"智慧园区","milestones":[{"id":1}]})");
    server.salesOrders[8] = json(R"({"id":8,"orderName":"服务器采购"})");
    server.pages["/biz/collaboration/approval/page"] = {json(R"({"approvalStatus":{"code":2}})")};
    server.pages["/biz/receivable-plan/page"] = {json(R"({"planAmount":10})"), json(R"({"planAmount":20})")};
    server.pages["/biz/collaboration/invoice-apply/page"] = {json(R"({"applyAmount":5})")};
    server.pages["/biz/collaboration/receipt-record/page"] = {json("{}"), json("{}"), json("{}")};
    server.pages["/biz/collaboration/acceptance/page"] = {json("{}")};
    server.pages["/biz/collaboration/sales-outbound/page"] = {json("{}"), json("{}")};
}

}  // namespace

TEST(SalesRepositoryTest, LedgerPageQueryRowsAndMissingTotal)
{
    FakeSalesBackend server;
    server.pages["/biz/project/page"] = {json(R"({"id":1,"projectNo":"XM-1","projectName":"园区"})"), json(R"({"projectName":"无标识"})")};
    LedgerFilters filters;
    filters.keyword = "园区";
    filters.status = 3;
    filters.startDate = QDate(2025, 1, 2);
    const LedgerPageReply reply = waitForTask(loadLedgerPage(quickClient(server), BusinessDetailKind::project, 1, filters));
    ASSERT_EQ(reply.rows.size(), 2);
    EXPECT_EQ(reply.total, 2);
    EXPECT_EQ(reply.rows[0].id, 1);
    // A record without an id still becomes a row and leaves its id empty, so code that opens a row
    // has to check the id first.
    EXPECT_FALSE(reply.rows[1].id);
    // The project status travels as lifecycleStatus, and the unset end date adds no key at all.
    // The comparison is on the whole text, so the order of the keys counts too.
    EXPECT_EQ(salesRawQuery(server.requestsTo("/biz/project/page").first()),
              "current=1&size=10&keyword=园区&lifecycleStatus=3&startDate=2025-01-02");

    // When the reply carries no total, the result is 0 and not the number of rows received, which
    // would be 1 here.
    server.pagesWithoutTotal.insert("/biz/sales-order/page");
    server.pages["/biz/sales-order/page"] = {json(R"({"id":3})")};
    EXPECT_EQ(waitForTask(loadLedgerPage(quickClient(server), BusinessDetailKind::salesOrder, 1, {})).total, 0);

    // Here data is an object with a records list inside instead of the list itself. The load
    // yields no rows and does not throw, while the total of 4 beside data is still read.
    server.handle("GET", "/biz/sales-order/page",
                  [](const FakeRequest &) { return kestrin::fakes::FakeResponse::json(json(R"({"code":0,"total":4,"data":{"records":[{"id":1}]}})")); });
    const LedgerPageReply mapData = waitForTask(loadLedgerPage(quickClient(server), BusinessDetailKind::salesOrder, 1, {}));
    EXPECT_TRUE(mapData.rows.isEmpty());
    EXPECT_EQ(mapData.total, 4);
}

TEST(SalesRepositoryTest, DetailLoadFillsBothKinds)
{
    FakeSalesBackend server;
    fillRelatedPages(server);
    const BusinessDetailData project = waitForTask(loadBusinessDetailData(quickClient(server), BusinessDetailKind::project, 7, false));
    EXPECT_EQ(project.detail.at("projectName"), "智慧园区");
    EXPECT_EQ(project.milestones().size(), 1);
    EXPECT_EQ(project.approvalTotal, 1);
    EXPECT_EQ(project.receivableTotal, 2);
    EXPECT_EQ(project.receiptTotal, 3);
    EXPECT_EQ(project.acceptanceRecords.size(), 1);
    // The fake holds two outbound rows, but a project load leaves this list empty; outbound rows
    // show up in the order load below.
    EXPECT_TRUE(project.outboundRecords.isEmpty());
    EXPECT_EQ(salesRawQuery(server.requestsTo("/biz/collaboration/acceptance/page").first()), "current=1&size=5&projectId=7");
    // Plans are fetched 50 at a time where the acceptance and approval pages take 5. The source is
    // named by id and type, 3 for a project and 2 for a sales order, whereas the acceptance page
    // goes by projectId.
    EXPECT_EQ(salesRawQuery(server.requestsTo("/biz/receivable-plan/page").first()), "current=1&size=50&sourceId=7&sourceType=3");
    EXPECT_EQ(salesRawQuery(server.requestsTo("/biz/collaboration/approval/page").first()), "current=1&size=5&sourceId=7&sourceType=3");

    const BusinessDetailData order = waitForTask(loadBusinessDetailData(quickClient(server), BusinessDetailKind::salesOrder, 8, true));
    EXPECT_EQ(order.outboundTotal, 2);
    EXPECT_TRUE(order.acceptanceRecords.isEmpty());
    EXPECT_EQ(order.invoiceTotal, 1);
    EXPECT_EQ(salesRawQuery(server.requestsTo("/biz/collaboration/sales-outbound/page").first()), "current=1&size=5&sourceId=8&sourceType=2");
    EXPECT_EQ(server.requestsTo("/biz/collaboration/acceptance/page").size(), 1);  // only the project's
}

TEST(SalesRepositoryTest, WideLoadAsksForTheRecordAfterTheApprovalPage)
{
    for (const bool wide : {true, false}) {
        FakeSalesBackend server;
        fillRelatedPages(server);
        // Holding back the approval answer for 250 ms opens a gap in which the log shows what was
        // sent without waiting for it. In the log, "> " marks a request and "< " its answer.
        server.delays["/biz/collaboration/approval/page"] = 250;
        kestrin::fakes::finishTask(loadBusinessDetailData(quickClient(server), BusinessDetailKind::salesOrder, 8, wide));
        const QStringList traffic = server.traffic();
        const qsizetype record = traffic.indexOf("> /harbor/biz/sales-order/8");
        const qsizetype approvalAnswered = traffic.indexOf("< /harbor/biz/collaboration/approval/page");
        // indexOf gives -1 for an entry that is not there. Without these two checks a record that
        // was never requested would pass the "less than" branch below.
        ASSERT_GE(record, 0);
        ASSERT_GE(approvalAnswered, 0);
        if (wide)
            EXPECT_GT(record, approvalAnswered) << traffic.join(", ").toStdString();
        else
            EXPECT_LT(record, approvalAnswered) << traffic.join(", ").toStdString();
        // The invoice page goes out before the approval answer in both modes, so the wide load
        // holds back the record and not this page.
        EXPECT_LT(traffic.indexOf("> /harbor/biz/collaboration/invoice-apply/page"), approvalAnswered) << wide;
    }
}

TEST(SalesRepositoryTest, RecordAndPlanPagesDecideFailure)
{
    FakeSalesBackend server;
    fillRelatedPages(server);
    // These three related pages may fail without failing the load: their lists stay empty and
    // their totals 0, while the record and the three receipts still arrive.
    for (const char *path : {"/biz/collaboration/invoice-apply/page", "/biz/collaboration/approval/page", "/biz/collaboration/sales-outbound/page"})
        server.failingPaths.insert(path);
    const BusinessDetailData data = waitForTask(loadBusinessDetailData(quickClient(server), BusinessDetailKind::salesOrder, 8, true));
    EXPECT_TRUE(data.hasDetail());
    EXPECT_TRUE(data.invoiceApplyRecords.isEmpty());
    EXPECT_EQ(data.invoiceTotal, 0);
    EXPECT_EQ(data.approvalTotal, 0);
    EXPECT_EQ(data.receiptTotal, 3);

    // The plan page and the record itself are different, as a failure of either one ends the whole
    // load with an ApiException that carries the server's message.
    for (const char *path : {"/biz/receivable-plan/page", "/biz/sales-order/8"}) {
        // Assigning replaces the whole set, so each path fails alone and the three failures from
        // above no longer apply.
        server.failingPaths = {path};
        try {
            kestrin::fakes::finishTask(loadBusinessDetailData(quickClient(server), BusinessDetailKind::salesOrder, 8, false));
            // Reached only if the load finishes without throwing, which would otherwise let the
            // test pass unnoticed.
            ADD_FAILURE() << path;
        } catch (const kestrin::backend::ApiException &error) {
            EXPECT_EQ(error.message(), QString::fromLatin1(path) + " 失败");
        }
    }
}

TEST(SalesRepositoryTest, ActionsSendTheirRequests)
{
    FakeSalesBackend server;
    auto client = quickClient(server);
    waitForTask(submitBusinessForApproval(client, BusinessDetailKind::project, 7, {}));
    waitForTask(submitBusinessForApproval(client, BusinessDetailKind::salesOrder, 8, {}));
    ASSERT_EQ(server.requestsTo("/biz/project/7/submit-approval").size(), 1);
    EXPECT_TRUE(server.requestsTo("/biz/project/7/submit-approval").first().body.isEmpty());
    EXPECT_EQ(server.requestsTo("/biz/sales-order/8/submit-approval").first().method, "POST");

    // The update goes to the collection path with no id in it; the order is identified by the id
    // inside the body.
    waitForTask(putSalesOrderAcceptance(client, 8, salesOrderAcceptanceBody(8, json(R"({"orderNo":"SO-8","totalAmount":10})"), true), {}));
    const FakeRequest put = server.requestsTo("/biz/sales-order").first();
    EXPECT_EQ(put.method, "PUT");
    // Fields the order lacks are sent all the same: ids as null, amounts as 0, the remark as empty
    // text and items as an empty list. The text comparison also fixes the key order.
    EXPECT_EQ(put.body, R"({"id":8,"orderNo":"SO-8","partyId":null,"contractId":null,"ownerId":null,"totalAmount":10,"deliveredAmount":0,)"
                        R"("receivedAmount":0,"invoicedAmount":0,"accepted":true,"remark":"","items":[]})");

    waitForTask(postMilestoneProgress(client, 31, json(R"({"progressPercent":40,"status":2,"progressRemark":"","logContent":"联调"})"), {}));
    // Must follow the post above, since the single entry expected here is the one that post leaves
    // in the fake.
    const QList<Json> log = waitForTask(loadMilestoneLog(client, 31));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().at("logContent"), "联调");
}
