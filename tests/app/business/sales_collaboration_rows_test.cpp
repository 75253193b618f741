// The related-record rows of the project and sales-order panels and of the order's records page.
#include "app/business/sales/collaboration_rows.h"
#include "business_test_support.h"

using namespace kestrin::business;
using namespace kestrin::business::testing;

TEST(CollaborationRowsTest, PanelTabsAndEmptyNotes)
{
    const QList<CollaborationTab> tabs{{"acceptance", "验收记录", 5, {}}, {"invoice", "开票申请", 2, {}}};
    EXPECT_EQ(shownCollaborationTab(tabs, "invoice"), 1);
    // An unknown key falls back to the first tab, so the result can index a list that is not
    // empty.
    EXPECT_EQ(shownCollaborationTab(tabs, "outbound"), 0);
    EXPECT_EQ(collaborationEmptyText("收款记录"), "暂无收款记录");
    // The word 记录 is added only when the label does not already end in it, which avoids doubling
    // it in 收款记录.
    EXPECT_EQ(collaborationEmptyText("回款计划"), "暂无回款计划记录");
    EXPECT_EQ(collaborationEmptyText("销售出库"), "暂无销售出库记录");
}

TEST(CollaborationRowsTest, PanelRowsByKind)
{
    struct Case
    {
        bool project;
        const char *key;
        const char *record;
        const char *title;
        const char *detail;
        const char *value;
    };
    // Only a JSON true marks an acceptance as done; the text "1" leaves the status text in place.
    // A confirmed amount of 0 is a real figure and is shown, while null falls back to amount.
    // Whole amounts have no decimals, but 300.5 becomes 300.50. For outbound rows, sale status 2
    // outranks the task, and 1 shows the task's own text.
    const Case cases[] = {
        {true, "acceptance", R"({"accepted":true,"status":{"value":"待验收"}})", "验收节点", "责任人 - · 计划结束 -", "已验收"},
        {true, "acceptance", R"({"accepted":"1","status":{"value":"待验收"},"progressRemark":"联调完成"})", "验收节点",
         "责任人 - · 计划结束 - · 联调完成", "待验收"},
        {true, "approval", R"({"approvalStatus":{"value":"审批中"}})", "审批流程", "审批中", "审批中"},
        {true, "receipt", R"({"confirmedAmount":null,"amount":1200})", "收款记录", "", "1,200"},
        {true, "receipt", R"({"confirmedAmount":0,"amount":1200})", "收款记录", "", "0"},
        {true, "invoice", R"({"applicationTime":"2025-03-01","invoicedAmount":0,"status":"开票中","applyAmount":300.5})", "开票申请",
         "2025-03-01 · 已开票 0 · 开票中", "300.50"},
        {true, "receivable", R"({"planDate":"2025-04-01","remark":"首付款","planAmount":500})", "2025-04-01", "2025-04-01 · 首付款", "500"},
        {false, "receivable", R"({"planDate":"2025-04-01","status":{"value":"未回款"},"currentOwnerName":"张三","planAmount":500})", "2025-04-01",
         "2025-04-01 · 未回款 · 张三", "500"},
        {false, "outbound", R"({"saleNo":"CK-1","saleStatus":"2","requestedQuantity":3})", "CK-1", "协同 3 · 已出库 -", "已审核"},
        {false, "outbound", R"({"saleStatus":1,"taskStatus":{"value":"待出库"}})", "销售出库", "协同 - · 已出库 -", "待出库"},
    };
    for (const Case &c : cases) {
        // The same key can exist for both builders, as receivable does, so the flag and not the
        // key picks which one runs.
        const CollaborationRow row = c.project ? projectCollaborationRow(c.key, json(c.record)) : salesOrderCollaborationRow(c.key, json(c.record));
        EXPECT_EQ(row.title, QString::fromUtf8(c.title)) << c.key << c.record;
        EXPECT_EQ(row.detail, QString::fromUtf8(c.detail)) << c.key << c.record;
        EXPECT_EQ(row.value, QString::fromUtf8(c.value)) << c.key << c.record;
    }
}

TEST(CollaborationRowsTest, RecordsPageRows)
{
    // Quantities are rounded to two decimals and lose trailing zeros, so 3.00005 shows as 3. Text
    // and numbers are read alike.
    RecordsPageRow row = buildRecordsPageRow(SalesOrderCollaborationKind::outbound, json(R"({"saleStatus":"2","requestedQuantity":3.00005,"completedQuantity":2.5,"pendingQuantity":"2.25"})"));
    EXPECT_EQ(row.status, "已审核");
    EXPECT_EQ(row.colour, "#2E7D32");
    ASSERT_EQ(row.metrics.size(), 3);
    EXPECT_EQ(row.metrics[0].second, "3");
    EXPECT_EQ(row.metrics[1].second, "2.5");
    EXPECT_EQ(row.metrics[2].second, "2.25");
    row = buildRecordsPageRow(SalesOrderCollaborationKind::outbound, json(R"({"saleStatus":1,"taskStatus":{"code":1,"value":"待出库"}})"));
    EXPECT_EQ(row.status, "待出库");
    EXPECT_EQ(row.colour, "#1F4B8F");
    // A record with no status at all counts as a draft.
    EXPECT_EQ(buildRecordsPageRow(SalesOrderCollaborationKind::outbound, json("{}")).status, "草稿");

    const std::pair<const char *, const char *> approvals[] = {{"已拒绝", "#D06A6A"}, {"审批通过", "#2E7D32"}, {"审批中", "#1F4B8F"}};
    for (const auto &[status, colour] : approvals) {
        // The nested braces build a map inside a map, {"approvalStatus":{"value":...}}; the colour
        // is chosen from that text, as no code is given.
        Json record{{"approvalStatus", {{"value", status}}}};
        EXPECT_EQ(buildRecordsPageRow(SalesOrderCollaborationKind::approval, record).colour, colour) << status;
    }
    row = buildRecordsPageRow(SalesOrderCollaborationKind::receipt, json(R"({"amount":1000,"differenceAmount":0,"businessDate":"2025-03-01","status":"-"})"));
    EXPECT_EQ(row.title, "收款记录");
    // A status of "-" is treated as absent, so the subtitle is the date alone with no separator.
    EXPECT_EQ(row.subtitle, "2025-03-01");
    EXPECT_EQ(row.metrics[0].second, row.metrics[1].second);  // both fall back to amount
    // Outbound quantities are read exactly: digits a double would round keep their place.
    row = buildRecordsPageRow(SalesOrderCollaborationKind::outbound,
                              json(R"({"requestedQuantity":"12345678901234567.5","completedQuantity":null,"pendingQuantity":2.675})"));
    ASSERT_EQ(row.metrics.size(), 3);
    EXPECT_EQ(row.metrics[0].second, "12345678901234567.5");
    EXPECT_EQ(row.metrics[1].second, "0");
    EXPECT_EQ(row.metrics[2].second, "2.68");
    EXPECT_EQ(orderRecordsKindTexts(SalesOrderCollaborationKind::outbound).colour, "#E53935");
    EXPECT_EQ(salesOrderCollaborationKindFromKey("receipt"), SalesOrderCollaborationKind::receipt);
    // Acceptance is a tab of the project panel and no sales-order kind, so callers must handle an
    // empty result.
    EXPECT_FALSE(salesOrderCollaborationKindFromKey("acceptance"));
}
