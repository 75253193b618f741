#include "app/business/shared/work_items.h"
#include "app/ui/format/clock.h"
#include "business_test_support.h"

using namespace kestrin::business;
using kestrin::business::testing::json;

TEST(WorkItems, ProjectInApprovalUsesFallbacks)
{
    const WorkItem item = projectWorkItemFromJson(json(R"({"approvalStatus":"APPROVING"})"));
    EXPECT_EQ(item.statusTag, "审批中");
    EXPECT_EQ(item.hintLine, "处理建议：等待审批通过，审批完成后再启动执行。");
    EXPECT_EQ(item.title, "项目台账 · 未命名项目");
    EXPECT_EQ(item.partyLine, "客户：未设置客户");
    EXPECT_FALSE(item.id.has_value());
    EXPECT_EQ(item.detailText.count('\n'), 10);
}

TEST(WorkItems, HintsFollowApprovalBeforeStage)
{
    const WorkItem project = projectWorkItemFromJson(json(R"({"projectStatus":"IN_PROGRESS","id":"9"})"));
    EXPECT_EQ(project.hintLine, "处理建议：确认项目信息和责任人后提交立项审批。");
    EXPECT_EQ(project.statusTag, "执行中");
    EXPECT_EQ(project.id, 9);

    const WorkItem order = salesOrderWorkItemFromJson(json(R"({"approvalStatus":"APPROVED","status":"PERFORMING"})"));
    EXPECT_EQ(order.statusTag, "履约中");
    EXPECT_EQ(order.hintLine, "处理建议：继续完成当前履约工作，完成后同步交付结果。");
    const QStringList lines = order.detailText.split('\n');
    EXPECT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.last(), "风险提示：无");

    EXPECT_EQ(salesOrderWorkItemFromJson(json(R"({"approvalStatus":"APPROVED","status":3})")).hintLine,
              "处理建议：查看订单推进情况。");
    EXPECT_EQ(salesOrderWorkItemFromJson(json(R"({"status":3})")).hintLine, "处理建议：确认订单内容后提交审批。");
}

TEST(ReminderSources, KindIdAndTitle)
{
    for (const char *record : {R"({"sourceType":"SALES_ORDER"})", R"({"sourceType":"Sales Order"})",
                               R"({"sourceType":"销售订单"})", R"({"sourceType":2})"})
        EXPECT_EQ(reminderDetailKind(json(record)), BusinessDetailKind::salesOrder) << record;
    EXPECT_EQ(reminderDetailKind(json(R"({"sourceType":"CONTRACT","projectNo":"P1"})")), BusinessDetailKind::project);
    EXPECT_FALSE(reminderDetailKind(json("{}")).has_value());
    EXPECT_EQ(reminderSourceId(json(R"({"projectId":12})")), 12);
    EXPECT_FALSE(reminderSourceId(json(R"({"sourceId":"abc","projectId":12})")).has_value());
    EXPECT_EQ(composeReminderTitle("", "SO-1", "SO-1", "销售订单"), "销售订单 · SO-1");
    EXPECT_EQ(composeReminderTitle("", "", "", ""), "审批事项");
}

TEST(ReminderTests, WhichRecordsDeserveAReminder)
{
    kestrin::ui::ClockOverride now(QDateTime(QDate(2026, 7, 5), QTime(10, 0)));
    EXPECT_FALSE(isReceivableOverdue(json(R"({"outstandingAmount":0,"status":"已逾期"})")));
    EXPECT_TRUE(isReceivableOverdue(json(R"({"outstandingAmount":10,"planDate":"2026-07-04"})")));
    EXPECT_FALSE(isReceivableOverdue(json(R"({"outstandingAmount":10,"planDate":"2026-07-05"})")));
    EXPECT_FALSE(isReceivableOverdue(json(R"({"outstandingAmount":10,"planDate":"soon"})")));
    EXPECT_TRUE(isReceivableOverdue(json(R"({"outstandingAmount":10,"planDate":"soon","status":"已逾期"})")));

    EXPECT_FALSE(isInvoiceApplyOpen(json(R"({"status":"success"})")));
    EXPECT_FALSE(isInvoiceApplyOpen(json(R"({"status":{"value":"开票成功"}})")));
    EXPECT_TRUE(isInvoiceApplyOpen(json("{}")));

    EXPECT_TRUE(isSalesOrderPendingAcceptance(json(R"({"approvalStatus":"APPROVED","totalAmount":100,"deliveredAmount":"100"})")));
    EXPECT_FALSE(isSalesOrderPendingAcceptance(json(R"({"approvalStatus":"APPROVED","totalAmount":100,"deliveredAmount":99.5})")));
    EXPECT_FALSE(isSalesOrderPendingAcceptance(json(R"({"approvalStatus":"APPROVED","totalAmount":0,"deliveredAmount":0})")));

    EXPECT_TRUE(isMilestonePendingAcceptance(json(R"({"acceptanceRequired":true,"accepted":false,"status":"执行中","progressPercent":100})")));
    EXPECT_FALSE(isMilestonePendingAcceptance(json(R"({"acceptanceRequired":true,"accepted":false,"status":"执行中","progressPercent":99})")));
}

TEST(ReminderGroups, HighlightsAndDedupe)
{
    const auto groups = reminderHighlightGroups(4, 2, 1, 5, 3);
    ASSERT_EQ(groups.size(), 5);
    const QStringList labels{"待审批", "进行中", "待验收", "待开票", "逾期回款"};
    const int counts[] = {4, 2, 1, 5, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(groups[i].label, labels[i]);
        EXPECT_EQ(groups[i].count, counts[i]);
    }
    EXPECT_TRUE(groups[4].covers(ReminderHighlightTag::projectReceivableOverdue));
    EXPECT_FALSE(groups[0].covers(ReminderHighlightTag::pendingSales));

    const ReminderItem a = invoiceReminderItem(json(R"({"invoiceApplyId":"A-17","applyAmount":5})"));
    const ReminderItem b = invoiceReminderItem(json(R"({"invoiceApplyId":" A-17 ","applyAmount":6})"));
    EXPECT_EQ(reminderDedupeKey(a), "pendingInvoiceMaterial:A-17");
    EXPECT_EQ(dedupeReminderItems({a, b}).size(), 1);

    const ReminderItem running = salesOrderInProgressReminderItem(json(R"({"id":5,"orderNo":"SO-5"})"));
    const ReminderItem approving = approvalReminderItem(json(R"({"sourceId":5,"orderNo":"SO-5"})"));
    const auto kept = dedupeReminderItems({running, approving});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].tag, ReminderHighlightTag::pendingSales);
}
