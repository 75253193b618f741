// Spend records read from backend JSON: status labels, ids, amounts, the per-kind type and note,
// approval-trail defaults, advances open for offset, and the newest-first order.
#include "app/finance/spending/spend_demo_data.h"
#include "app/finance/spending/spend_records.h"

#include <gtest/gtest.h>

namespace spend_records_test_scope {
using namespace kestrin::finance;

namespace spend_records_test {

Json parsed(const char *text) { return Json::parse(text); }

// Keys are matched without regard to case or hyphen style, but statusKey keeps the trimmed text as
// sent. Text that is no known key, such as "completed", becomes its own label.
TEST(SpendRecords, StatusLabelsKeepLabelsAndMapKnownKeys)
{
    struct Case { const char *status; const char *label; const char *key; };
    const Case cases[] = {
        {R"(" APPROVAL ")", "审批中", "APPROVAL"},
        {R"("已提交")", "已提交", "已提交"},
        {R"("待财务确认")", "待财务确认", "待财务确认"},
        {R"("completed")", "completed", "completed"},
        {R"("payment-failed")", "付款失败", "payment-failed"},
        {R"("Partially-Offset")", "部分冲销", "Partially-Offset"},
        {"null", "-", ""},
        {R"("  ")", "-", ""},
        {"3", "3", "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        Json row = parsed("{}");
        // The "null" case leaves the member out, so it checks a missing status rather than an
        // explicit null.
        if (std::string(c.status) != "null")
            row["status"] = parsed(c.status);
        const SpendDocument document = readSpendDocument(FinanceSpendScene::paymentRequest, row);
        EXPECT_EQ(document.statusLabel, QString::fromUtf8(c.label));
        EXPECT_EQ(document.statusKey, QString::fromUtf8(c.key));
    }
}

// One value feeds both fields to show where they part. An id falls back to 0 and keeps -3, while a
// workflow id of 0 or below reads as none. A fraction is cut, not rounded: 12.9 gives 12.
TEST(SpendRecords, IdsAndWorkflowIdsReadAsIntegers)
{
    struct Case { const char *value; std::optional<qint64> workflow; qint64 id; };
    const Case cases[] = {
        {"0", std::nullopt, 0}, {"-3", std::nullopt, -3}, {R"("abc")", std::nullopt, 0},
        {R"("12")", 12, 12},    {"12.9", 12, 12},          {"null", std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const Json row{{"id", parsed(c.value)}, {"workflowInstanceId", parsed(c.value)}};
        const SpendDocument document = readSpendDocument(FinanceSpendScene::personalAdvance, row);
        EXPECT_EQ(document.workflowInstanceId, c.workflow);
        EXPECT_EQ(document.id, c.id);
    }
}

// Backend amounts are read more strictly than typed ones: "2,500" gives 0 here, though the form
// fields accept grouping commas. A figure too large to hold (1e300) and a boolean give 0 as well,
// without an error.
TEST(SpendRecords, AmountsReadExactlyAndCommaTextReadsZero)
{
    struct Case { const char *value; qint64 cents; };
    const Case cases[] = {{R"("2,500")", 0}, {R"("2500.50")", 250050}, {"0.1", 10}, {"1e300", 0}, {"true", 0}, {"12000", 1200000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const SpendDocument document = readSpendDocument(FinanceSpendScene::expenseReimbursement, Json{{"amount", parsed(c.value)}});
        // Whole cents make the check exact: "2500.50" is 250050 and 0.1 is 10.
        EXPECT_EQ(document.amount.cents(), c.cents);
    }
}

TEST(SpendRecords, DefaultsOfAnEmptyRowFollowItsScene)
{
    // A title of spaces counts as missing, so the name of the scene takes its place.
    const SpendDocument document = readSpendDocument(FinanceSpendScene::paymentRequest, parsed(R"({"title":"  "})"));
    EXPECT_EQ(document.title, "付款申请");
    EXPECT_EQ(document.documentNo, "-");
    EXPECT_EQ(document.applicant, "-");
    EXPECT_EQ(document.department, "-");
    EXPECT_EQ(document.submitTime, "-");
    // Members the screens may leave out stay empty optionals; the texts above get "-" instead.
    EXPECT_EQ(document.currentNode, std::nullopt);
    EXPECT_EQ(document.description, std::nullopt);
    EXPECT_EQ(document.typeLabel, std::nullopt);
    EXPECT_EQ(document.note, std::nullopt);
    // A row that is not an object reads like an empty one and does not throw.
    EXPECT_EQ(readSpendDocument(FinanceSpendScene::personalAdvance, "not an object").title, "个人借支");
}

// For payments the label joins payee and type, and the note joins project and contract. For
// advances the note joins the project and the remaining balance. Blank parts drop out together
// with their separator, and a balance of 0 is left out.
TEST(SpendRecords, TypeLabelAndNoteByScene)
{
    struct Case
    {
        FinanceSpendScene scene;
        const char *row;
        std::optional<QString> typeLabel;
        std::optional<QString> note;
    };
    const Case cases[] = {
        {FinanceSpendScene::personalAdvance, R"({"advanceType":"差旅借支","relatedProject":" ","remainingAmount":0})",
         QStringLiteral("差旅借支"), std::nullopt},
        {FinanceSpendScene::personalAdvance, R"({"remainingAmount":1000})", std::nullopt, QStringLiteral("可冲销余额 1,000.00")},
        {FinanceSpendScene::personalAdvance, R"({"relatedProject":" 华南项目 ","remainingAmount":"12.5"})", std::nullopt,
         QStringLiteral("华南项目 · 可冲销余额 12.50")},
        {FinanceSpendScene::paymentRequest, R"({"paymentType":"行政付款"})", QStringLiteral("行政付款"), std::nullopt},
        {FinanceSpendScene::paymentRequest, R"({"payeeName":"东城设备","paymentType":"供应商付款","projectName":"P-1","contractNo":"C-9"})",
         QStringLiteral("东城设备 · 供应商付款"), QStringLiteral("P-1 · C-9")},
        {FinanceSpendScene::paymentRequest, R"({"payeeName":"","paymentType":null})", std::nullopt, std::nullopt},
        {FinanceSpendScene::expenseReimbursement, R"({"category":"通讯费报销","relatedProject":"P-2"})",
         QStringLiteral("通讯费报销"), QStringLiteral("P-2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        const SpendDocument document = readSpendDocument(c.scene, parsed(c.row));
        // The optional itself is compared, so an empty string where no value is expected would
        // fail.
        EXPECT_EQ(document.typeLabel, c.typeLabel);
        EXPECT_EQ(document.note, c.note);
    }
}

// A total sent as text is read as a number. A row that is not an object still yields an item with
// defaults, so the page keeps as many items as the backend sent.
TEST(SpendRecords, PageReadsTopLevelMembers)
{
    const SpendDocumentPage page = readSpendDocumentPage(
        FinanceSpendScene::paymentRequest, parsed(R"({"code":0,"data":[{"id":4},"x"],"total":"41","pageNumber":2})"));
    // ASSERT stops the test here on a wrong size, before the indexing below could run past the
    // end.
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(page.items[0].id, 4);
    EXPECT_EQ(page.items[1].title, "付款申请");
    EXPECT_EQ(page.total, 41);
    EXPECT_EQ(page.pageNumber, 2);
    // Rows are read only from data being an array itself; a nested records list gives an empty
    // page.
    EXPECT_TRUE(readSpendDocumentPage(FinanceSpendScene::paymentRequest, parsed(R"({"data":{"records":[]}})")).items.isEmpty());
}

TEST(SpendRecords, TimelineEntryDefaults)
{
    // A bare number stands in for a malformed entry: each text gets its default, and the comment
    // stays absent.
    const SpendTimelineEntry fallback = readSpendTimelineEntry(Json(7));
    EXPECT_EQ(fallback, (SpendTimelineEntry{"审批节点", "-", "-", "处理中", std::nullopt}));
    const SpendTimelineEntry read =
        readSpendTimelineEntry(parsed(R"({"nodeName":" 部门审批 ","actionTime":"2026-05-01 10:00","actor":"宋以衡","result":"通过","comment":" 同意 "})"));
    EXPECT_EQ(read, (SpendTimelineEntry{"部门审批", "2026-05-01 10:00", "宋以衡", "通过", QStringLiteral("同意")}));
}

// The number keeps its spaces as sent, and they show up in the label too. A numeric code becomes
// text, a missing title repeats the number, and an unreadable balance counts as 0.00.
TEST(SpendRecords, OffsettableAdvanceKeepsCodeAsSent)
{
    struct Case { const char *element; const char *number; const char *label; qint64 cents; };
    const Case cases[] = {
        {"{}", "-", "- · - · 可冲销 0.00", 0},
        {R"({"code":" PA-7 ","title":"出差","remainingAmount":"3200"})", " PA-7 ", " PA-7  · 出差 · 可冲销 3,200.00", 320000},
        {R"({"code":18,"remainingAmount":"x"})", "18", "18 · 18 · 可冲销 0.00", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element);
        const OffsettableAdvance advance = readOffsettableAdvance(parsed(c.element));
        EXPECT_EQ(advance.advanceNo, QString::fromUtf8(c.number));
        EXPECT_EQ(advance.label, QString::fromUtf8(c.label));
        EXPECT_EQ(advance.availableAmount.cents(), c.cents);
    }
}

TEST(SpendRecords, NewestFirstWithUnparsableTimesLast)
{
    // Only the id and the time are set, since the order depends on nothing else here.
    const auto document = [](qint64 id, const char *time) {
        SpendDocument d;
        d.id = id;
        d.submitTime = QString::fromUtf8(time);
        return d;
    };
    // Ids 1 and 5 have no readable time; id 3 has one, but before 1970.
    QList<SpendDocument> documents = {document(1, "-"), document(2, "2026-05-08 15:20:00"), document(3, "1969-12-31"),
                                      document(4, "2026-05-09T09:10:00"), document(5, "昨天"), document(6, "2026-05-08")};
    sortNewestFirst(documents);
    QList<qint64> order;
    for (const SpendDocument &d : documents)
        order.append(d.id);
    // Id 3 comes before the unreadable ones although submitTimeMillis gives 0 for "-", more than a
    // time before 1970, so comparing the numbers alone would misplace it. Ids 1 and 5 keep their
    // input order.
    EXPECT_EQ(order, (QList<qint64>{4, 2, 6, 3, 1, 5}));
    EXPECT_EQ(submitTimeMillis(QStringLiteral("-")), 0);
    // A date without a time counts as the start of its day, so id 6 sorts after id 2.
    EXPECT_GT(submitTimeMillis(QStringLiteral("2026-05-08 15:20:00")), submitTimeMillis(QStringLiteral("2026-05-08")));
}

TEST(SpendRecords, DemoSamplesAreTheThreeKindsInOrder)
{
    const QList<SpendDocument> &samples = demoSpendDocuments();
    ASSERT_EQ(samples.size(), 3);
    EXPECT_EQ(samples[0].scene, FinanceSpendScene::expenseReimbursement);
    EXPECT_EQ(samples[1].scene, FinanceSpendScene::paymentRequest);
    EXPECT_EQ(samples[2].scene, FinanceSpendScene::personalAdvance);
    EXPECT_EQ(samples[0].documentNo, "ER-2026-041");
    // The optional is compared directly, so a missing workflow id would fail rather than read as
    // 0.
    EXPECT_EQ(samples[1].workflowInstanceId, 102);
    EXPECT_EQ(samples[2].amount, Money::fromYuan(5000));
    // The advance is the first sample's applicant's and waits for that applicant.
    EXPECT_EQ(samples[2].applicant, samples[0].applicant);
    EXPECT_EQ(samples[2].currentAssigneeName, samples[0].applicant);
    // Each label is worked out again from its key, so a sample cannot drift from the mapping used
    // for live rows.
    for (const SpendDocument &sample : samples)
        EXPECT_EQ(sample.statusLabel, spendStatusLabel(Json(sample.statusKey.toStdString())));
}

}  // namespace spend_records_test

}  // namespace spend_records_test_scope
