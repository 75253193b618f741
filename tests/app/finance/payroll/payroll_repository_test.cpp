// The payroll repository: the chooser, the live requests against the fake backend, the
// demonstration answers and the unavailable source.
#include "app/finance/payroll/offline_payroll_repositories.h"
#include "app/finance/payroll/payroll_demo_data.h"
#include "payroll_test_support.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace payroll_repository_test_scope {
using namespace kestrin::finance;
using namespace payroll_testing;

namespace payroll_repository_test {

// Reduces items to their keys in list order, so one comparison checks both which items came back
// and how they are sorted.
QStringList keysOf(const QList<PayrollItem> &items)
{
    QStringList keys;
    for (const PayrollItem &item : items)
        keys.append(item.itemKey);
    return keys;
}

TEST(PayrollRepositoryChooser, PicksBySessionAddressAndBuild)
{
    FakeBackend server;
    for (const bool production : {false, true}) {
        SCOPED_TRACE(production);
        // Two spaces are not an empty string, so this case also fixes that a blank address counts
        // as having no address.
        auto blank = payrollSession(QStringLiteral("  "));
        const PayrollRepositoryPtr offline = createPayrollRepository(*blank, production);
        // Without an address the flag alone decides. Each line compares the outcome of its cast
        // with the flag, so every round proves both that the right type is there and that the
        // other is not.
        EXPECT_EQ(dynamic_cast<DemoPayrollRepository *>(offline.get()) != nullptr, !production);
        EXPECT_EQ(dynamic_cast<UnavailablePayrollRepository *>(offline.get()) != nullptr, production);
        auto live = payrollSession(server.baseUrl());
        // With an address the flag no longer matters: both rounds expect the HTTP repository.
        EXPECT_NE(dynamic_cast<HttpPayrollRepository *>(createPayrollRepository(*live, production).get()), nullptr);
    }
}

TEST(HttpPayrollRepository, SheetItemsInitialiseOnceThenFilterAndSortStably)
{
    FakeBackend server;
    FakePayrollBackend payroll(server);
    // The handler below captures both variables by reference, so changing them between steps
    // changes what the next read answers.
    int itemReads = 0;
    bool alwaysEmpty = false;
    server.handle("GET", "/financial/payroll/items", [&itemReads, &alwaysEmpty](const FakeRequest &) {
        ++itemReads;
        // The first read is empty, which makes the repository ask for the defaults and read again.
        // That second read then gets the seven items below.
        if (itemReads == 1 || alwaysEmpty)
            return kestrin::fakes::FakeResponse::envelope(Json::array());
        return kestrin::fakes::FakeResponse::envelope(payrollJson(R"([
            {"itemKey":"gross-root","sortOrder":0},{"itemKey":"b","sortOrder":2},{"itemKey":"  "},
            {"itemKey":"a","sortOrder":1},{"itemKey":"off","enabled":false,"sortOrder":0},
            {"itemKey":"c","sortOrder":2},{"itemKey":"deduction-root","itemType":2}])"));
    });
    const auto repository = livePayrollRepository(server);
    // The two root items, the disabled "off" and the blank key are dropped. The rest is sorted by
    // sortOrder: a has 1, while b and c share 2 and must keep the order of the answer, so an
    // unstable sort could break this.
    EXPECT_EQ(keysOf(waitForTask(repository->fetchSheetItems())), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(payroll.log(), (QStringList{"GET /items", "POST /items/init-defaults", "GET /items"}));
    // The full list keeps roots, disabled items and the answer's own order; only the blank key
    // goes, leaving six of seven. This is the third read, so the answer is not empty and no
    // initialisation is needed.
    EXPECT_EQ(keysOf(waitForTask(repository->fetchAllItems())),
              (QStringList{"gross-root", "b", "a", "off", "c", "deduction-root"}));

    // A second empty answer is used as it is: no further initialisation.
    server.clearRequests();
    // The read counter is past 1 by now, so this flag is what empties the answers from here on.
    alwaysEmpty = true;
    EXPECT_TRUE(waitForTask(repository->fetchSheetItems()).isEmpty());
    EXPECT_EQ(payroll.log(), (QStringList{"GET /items", "POST /items/init-defaults", "GET /items"}));
}

TEST(HttpPayrollRepository, SheetSendsBothReadsBeforeEitherAnswers)
{
    FakeBackend server;
    FakePayrollBackend payroll(server);
    // Both answers are held back, so the two requests are open together and the count below
    // reaches 2. If the second were sent only after the first answer, the highest count would be
    // 1.
    payroll.delay("GET /sheet", 300);
    payroll.delay("GET /records", 300);
    const PayrollSheet sheet = waitForTask(livePayrollRepository(server)->fetchSheet("2026-05"));
    EXPECT_EQ(server.mostUnansweredAtOnce(), 2);
    QStringList log = payroll.log();
    // The requests run side by side and their arrival order is not fixed, so the log is sorted
    // before comparing.
    log.sort();
    EXPECT_EQ(log, (QStringList{"GET /records?month=2026-05", "GET /sheet?month=2026-05"}));
    ASSERT_EQ(sheet.records.size(), 1);
    EXPECT_EQ(sheet.records[0].grossTotal, Money::fromYuan(10800));
    EXPECT_EQ(sheet.summary.approvalStatusLabel, "草稿");

    // One failing read fails the whole sheet, and its own message is what the caller gets, even
    // though the other read has no failure set.
    payroll.fail("GET /records", "账期已关闭");
    EXPECT_EQ(payrollFailureText(livePayrollRepository(server)->fetchSheet("2026-05")), "账期已关闭");
}

TEST(HttpPayrollRepository, BatchReadsGiveOneEntryPerMonthAskedAndNoneAskedSendsNothing)
{
    FakeBackend server;
    FakePayrollBackend payroll(server);
    // September has a record but is not asked for below, so the size check would also catch an
    // entry for a month nobody requested.
    payroll.data().records["2026-09"] = payrollJson(R"([{"employeeId":9}])");
    const auto repository = livePayrollRepository(server);
    // An empty list of months finishes with an empty result, and the request count of 0 shows that
    // the backend is not contacted for it.
    EXPECT_TRUE(waitForTask(repository->fetchRecordsForMonths({})).isEmpty());
    EXPECT_TRUE(waitForTask(repository->fetchTaxAdjustmentsForMonths({})).isEmpty());
    EXPECT_EQ(server.requestCount(), 0);

    // The months are asked out of calendar order on purpose. Entries follow the order asked, and
    // January, which has no records, still gets an entry with an empty list, so a caller can match
    // entries to its months.
    const auto records = waitForTask(repository->fetchRecordsForMonths({"2026-05", "2026-01"}));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].first, "2026-05");
    EXPECT_EQ(records[0].second.size(), 1);
    EXPECT_EQ(records[1].first, "2026-01");
    EXPECT_TRUE(records[1].second.isEmpty());
    const auto adjustments = waitForTask(repository->fetchTaxAdjustmentsForMonths({"2026-04"}));
    ASSERT_EQ(adjustments.size(), 1);
    EXPECT_EQ(adjustments[0].second[0].additionalDeduction, Money::fromYuan(1000));
    EXPECT_EQ(payroll.log(), (QStringList{"GET /records/batch?months=2026-05,2026-01",
                                          "GET /tax-adjustments/batch?months=2026-04"}));
}

TEST(HttpPayrollRepository, WritesSendExactBodiesAndPaths)
{
    FakeBackend server;
    FakePayrollBackend payroll(server);
    const auto repository = livePayrollRepository(server);
    // Amounts are held in cents but sent as yuan: 950050 becomes 9500.5 and 11190 becomes 111.9 in
    // the body checked below.
    PayrollRecordInput row{1, Money::fromCents(950050), "", {{"basic-salary", Money::fromYuan(9000)}},
                           {{"personal-tax", Money::fromCents(11190)}}};
    waitForTask(repository->saveRecords("2026-05", {row}));
    TaxAdjustment adjustment;
    adjustment.employeeId = 1;
    adjustment.additionalDeduction = Money::fromYuan(1000);
    waitForTask(repository->saveTaxAdjustments("2026-05", {adjustment}));
    const PayrollSheetSummary submitted = waitForTask(repository->submitSheet("2026-05"));
    // Only three fields are given, so the remaining ones take the reader's defaults, and the body
    // of the update shows which defaults those are.
    PayrollItem item = parsePayrollItem(payrollJson(R"({"id":12,"itemKey":"meal","name":"餐补"})"));
    EXPECT_EQ(waitForTask(repository->updateItem(item)).id, 12);
    // The create call returns the id from the backend's answer, 3000, not the 0 the item held.
    item.id = 0;
    EXPECT_EQ(waitForTask(repository->createItem(item)).id, 3000);
    waitForTask(repository->deleteItem(12));

    EXPECT_EQ(payroll.log(), (QStringList{"POST /records/batch-save", "POST /tax-adjustments/batch-save",
                                          "POST /sheet/2026-05/submit-approval", "PUT /items/12", "POST /items",
                                          "DELETE /items/12"}));
    // Requests are kept in the order of the log above, so each index matches the log entry at the
    // same place. Bodies are compared as text, which also fixes the order of the keys and number
    // forms such as 1000.0.
    const QList<FakeRequest> requests = server.requests();
    EXPECT_EQ(requests[0].body,
              R"({"payrollMonth":"2026-05","rows":[{"employeeId":1,"cashPayment":9500.5,"remark":"",)"
              R"("grossValues":{"basic-salary":9000.0},"deductionValues":{"personal-tax":111.9}}]})");
    // Only two fields were set on the adjustment, yet every amount is sent, with the untouched
    // ones as 0.0.
    EXPECT_EQ(requests[1].body,
              R"({"payrollMonth":"2026-05","rows":[{"employeeId":1,"additionalDeduction":1000.0,"otherDeduction":0.0,)"
              R"("initialCumulativeIncome":0.0,"initialCumulativeLegalDeduction":0.0,"initialCumulativeSpecialDeduction":0.0,)"
              R"("initialCumulativeAdditionalDeduction":0.0,"initialCumulativeOtherDeduction":0.0,"initialCumulativeTaxPaid":0.0}]})");
    // The month of a submission travels in the path alone.
    EXPECT_TRUE(requests[2].body.isEmpty());
    // The id goes in the path only; the flags as the reader defaulted them.
    EXPECT_EQ(requests[3].body,
              R"({"name":"餐补","parentId":null,"itemKey":"meal","itemType":1,"sortOrder":0,"enabled":true,)"
              R"("builtin":false,"editable":true,"deletable":true,"specialDeduction":false,"autoComputed":false})");
    EXPECT_EQ(requests[4].body, requests[3].body);
    EXPECT_EQ(submitted.approvalStatus, "APPROVING");
    EXPECT_FALSE(submitted.canEdit);
}

TEST(HttpPayrollRepository, EmployeesWithoutIdDroppedAndHistoryNewestFirst)
{
    FakeBackend server;
    FakePayrollBackend payroll(server);
    // Neither 0 nor a negative number counts as an employee id, so only the third entry survives.
    payroll.data().employees = payrollJson(R"([{"employeeId":0},{"employeeId":-1},{"employeeId":5,"employeeName":"王五"}])");
    const auto repository = livePayrollRepository(server);
    const QList<PayrollEmployee> employees = waitForTask(repository->fetchEmployees());
    ASSERT_EQ(employees.size(), 1);
    EXPECT_EQ(employees[0].employeeName, "王五");
    const QList<PayrollRecord> history = waitForTask(repository->fetchMyPayrollHistory());
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].payrollMonth, "2026-05");
    // The caller passes no count; the limit of 24 is added by the repository.
    EXPECT_EQ(lastOf(payroll.log()), "GET /my/records/history?limit=24");
}

TEST(DemoPayrollRepository, AnswersFromBuiltInDataAndKeepsNothing)
{
    DemoPayrollRepository demo;
    EXPECT_EQ(keysOf(waitForTask(demo.fetchAllItems())).mid(0, 3), (QStringList{"gross-root", "deduction-root", "basic-salary"}));
    EXPECT_EQ(waitForTask(demo.fetchSheetItems()).size(), 8);
    // A month without built-in records gives an empty draft with zero totals, not a failure.
    const PayrollSheet march = waitForTask(demo.fetchSheet("2026-03"));
    EXPECT_TRUE(march.records.isEmpty());
    EXPECT_EQ(march.summary.approvalStatus, "DRAFT");
    EXPECT_EQ(march.summary.employeeCount, 0);
    EXPECT_EQ(march.summary.netTotal, Money());
    const PayrollSheet may = waitForTask(demo.fetchSheet("2026-05"));
    EXPECT_EQ(may.records.size(), 1);
    // The three totals must agree with each other: 10800 - 1250 = 9550.
    EXPECT_EQ(may.summary.grossTotal, Money::fromYuan(10800));
    EXPECT_EQ(may.summary.deductionTotal, Money::fromYuan(1250));
    EXPECT_EQ(may.summary.netTotal, Money::fromYuan(9550));

    QElapsedTimer timer;
    timer.start();
    waitForTask(demo.saveRecords("2026-05", {}));
    // Half of the delay is enough to prove that the answer was not immediate, and it leaves room
    // for a timer that fires a little early.
    EXPECT_GE(timer.elapsed(), 200 / 2);  // it answers later (200 ms), as a server would
    // The save above sent no rows at all. Had it been stored, the sheet would now be empty, so
    // equal records show that nothing was kept.
    EXPECT_EQ(waitForTask(demo.fetchSheet("2026-05")).records, may.records);

    const auto adjustments = waitForTask(demo.fetchTaxAdjustmentsForMonths({"2026-03", "2026-04"}));
    ASSERT_EQ(adjustments.size(), 2);
    EXPECT_TRUE(adjustments[0].second.isEmpty());
    EXPECT_EQ(adjustments[1].second[0].additionalDeduction, Money::fromYuan(1000));
    const PayrollSheetSummary submitted = waitForTask(demo.submitSheet("2026-05"));
    // This is not the 9550 of the May sheet above, so neither figure can be used to derive the
    // other.
    EXPECT_EQ(submitted.netTotal, Money::fromYuan(18560));
    EXPECT_FALSE(submitted.canEdit);
}

TEST(UnavailablePayrollRepository, RefusesEveryCallWithoutSending)
{
    UnavailablePayrollRepository unavailable;
    // Reads, writes and the batch call must all fail with this same text. The test creates no
    // backend, so the refusals have to come from the repository itself.
    const QString text = QStringLiteral("当前登录状态不可用，请重新登录后再试");
    EXPECT_EQ(payrollFailureText(unavailable.fetchSheetItems()), text);
    EXPECT_EQ(payrollFailureText(unavailable.fetchSheet("2026-05")), text);
    EXPECT_EQ(payrollFailureText(unavailable.saveRecords("2026-05", {})), text);
    EXPECT_EQ(payrollFailureText(unavailable.deleteItem(1)), text);
    EXPECT_EQ(payrollFailureText(unavailable.fetchRecordsForMonths({"2026-05"})), text);
}

}  // namespace payroll_repository_test

}  // namespace payroll_repository_test_scope
