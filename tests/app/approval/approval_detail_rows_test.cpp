// Pure readers of the instance detail: status label, summary rows, labelled form values, the
// recorded timeline rows, open tasks and returnable nodes.
#include "app/approval/approval_detail_request.h"
#include "app/approval/approval_detail_rows.h"
#include "app/approval/approval_timeline.h"
#include "app/ui/format/clock.h"

#include "approval_test_support.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::json;

TEST(ApprovalDetailRows, InstanceStatusLabels)
{
    const std::pair<const char *, const char *> cases[] = {
        {R"({"value":"RUNNING"})", "审批中"},
        {R"("running")", "审批中"},
        {R"("进行中")", "审批中"},
        {R"({"label":"Completed"})", "已通过"},
        {R"("已通过")", "已通过"},
        {R"({"name":"rejected"})", "已拒绝"},
        {R"("REVOKED")", "已撤回"},
        {R"("已取消")", "已取消"},
        {R"({"statusName":"cancelled","code":5})", "已取消"},
        {R"("{\"value\":\"COMPLETED\"}")", "已通过"},  // a status object sent as JSON text
        {R"("Suspended")", "Suspended"},               // any other code as it came
        {R"({"code":5})", "{code: 5}"},
        {"null", "审批中"},
        {R"("  ")", "审批中"},
    };
    for (const auto &[status, label] : cases)
        EXPECT_EQ(instanceStatusLabel(json(status)), QString::fromUtf8(label)) << status;
}

TEST(ApprovalDetailRows, DisplayTextsOfFormValues)
{
    const std::pair<const char *, const char *> cases[] = {
        {"1.0", "1.0"},
        {"12", "12"},
        {"0.1", "0.1"},
        {"true", "true"},
        {"null", "-"},
        {R"(" 原样 ")", " 原样 "},
        {R"(["a", 2, null])", "a、2、-"},
        {R"([{"name":"笔","qty":2.0},{"name":"纸","qty":null}])", "name: 笔；qty: 2.0、name: 纸；qty: -"},
        {R"({})", ""},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(displayTextOf(json(value)), QString::fromUtf8(text)) << value;
}

TEST(ApprovalDetailRows, LabelledFormValuesFollowTheStartSnapshot)
{
    const Json document = json(R"({
        "formData": {"b": "二", "a": " 一 ", "a2": "甲", "bizSourceId": 9, "bizSourceType": "PROJECT", "dash": "-",
                     "blank": "  ", "empty": [], "z": 0},
        "timeline": [
            {"nodeId": "start", "formDataSnapshot": "[]"},
            {"nodeId": "n1", "formDataSnapshot": [{"key": "b", "label": "不是开始节点"}]},
            {"nodeName": "开始节点", "formDataSnapshot": [
                {"label": "无键"}, {"key": "a", "label": "L"}, {"key": "a2", "label": "L"}, {"key": "bizSourceId", "label": "来源"},
                {"key": "missing", "label": "缺"}, {"key": "dash", "label": "横线"}, {"key": "b", "label": " "}]}
        ]})");
    const TextRows expected = {
        {QStringLiteral("L"), QStringLiteral("一")},
        {QStringLiteral("L（a2）"), QStringLiteral("甲")},
        {QStringLiteral("b"), QStringLiteral("二")},
        {QStringLiteral("z"), QStringLiteral("0")},
    };
    EXPECT_EQ(labelledFormValues(document), expected);

    // Without form data there are no values, whatever the snapshot lists.
    EXPECT_TRUE(labelledFormValues(json(R"({"formData":{},"timeline":[{"nodeId":"start","formDataSnapshot":[{"key":"a"}]}]})")).isEmpty());
    // A form value under a raw key that equals a snapshot label replaces that row's value in place.
    EXPECT_EQ(labelledFormValues(json(R"({"formData":{"a":"1","金额":"2"},"timeline":[{"nodeId":"start","formDataSnapshot":[{"key":"a","label":"金额"}]}]})")),
              (TextRows{{QStringLiteral("金额"), QStringLiteral("2")}}));
    // Maps whose entries lack "key" do not count as a snapshot; a text that does not decode neither.
    EXPECT_TRUE(startFormSnapshotFields(json(R"([{"nodeId":"start","formDataSnapshot":[{"label":"x"}]},{"nodeName":"开始","formDataSnapshot":"[oops"}])")).isEmpty());
}

TEST(ApprovalDetailRows, SummaryRowsReadTheDocument)
{
    const TextRows rows = approvalSummaryRows(
        json(R"({"currentNodeName":"财务审批","initiatorName":"张三","startTime":"2026-04-01T09:05:59",
                 "pendingTasks":[{"assigneeName":" 李经理 "},{"assigneeName":"王主管"}]})"),
        QStringLiteral("审批中"));
    const TextRows expected = {
        {QStringLiteral("当前状态"), QStringLiteral("审批中")}, {QStringLiteral("当前步骤"), QStringLiteral("财务审批")},
        {QStringLiteral("当前审批人"), QStringLiteral("李经理")}, {QStringLiteral("发起人"), QStringLiteral("张三")},
        {QStringLiteral("发起部门"), QStringLiteral("-")},          {QStringLiteral("发起时间"), QStringLiteral("2026-04-01 09:05")},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(currentAssigneeText(json(R"({"pendingTasks":[]})")), QStringLiteral("-"));
    EXPECT_EQ(currentAssigneeText(json(R"({"pendingTasks":[{"nodeName":"x"}]})")), QStringLiteral("-"));
}

TEST(ApprovalDetailRows, RecordedTimelineRows)
{
    struct Case {
        const char *record;
        const char *id;
        const char *title;
        const char *time;
        const char *action;
        const char *actor;
        const char *comment;
        QColor accent;
    };
    const Case cases[] = {
        {R"({"id":"t1","nodeId":"start","nodeName":"经理审批","action":"SUBMIT","createTime":"2026-04-01 09:00:00","operatorName":"张三"})",
         "t1", "提交申请", "2026-04-01 09:00", "提交", "处理人：张三", "提交", QColor(0x19, 0x76, 0xD2)},
        {R"({"taskId":77,"nodeName":"财务审批","action":{"value":"approve"},"comment":"同意"})",
         "77", "财务审批", "-", "通过", "处理人：-", "同意", QColor(0x2E, 0x7D, 0x32)},
        {R"({"nodeId":"n3","action":"REJECT"})", "n3", "拒绝", "-", "拒绝", "处理人：-", "拒绝", QColor(0xC6, 0x28, 0x28)},
        {R"({"nodeName":"开始"})", "处理", "提交申请", "-", "处理", "处理人：-", "处理", QColor(0x19, 0x76, 0xD2)},
        {R"({"action":"return"})", "退回", "退回", "-", "退回", "处理人：-", "退回", QColor(0xE6, 0x51, 0x00)},
        {R"({"action":"ADD_SIGN"})", "加签", "加签", "-", "加签", "处理人：-", "加签", QColor(0xE6, 0x51, 0x00)},
        {R"({"action":{"label":"revoke"}})", "撤回", "撤回", "-", "撤回", "处理人：-", "撤回", QColor(0x7B, 0x1F, 0xA2)},
        {R"({"action":"cancel"})", "取消", "取消", "-", "取消", "处理人：-", "取消", QColor(0x7B, 0x1F, 0xA2)},
        {R"({"action":"转交他人"})", "转交他人", "转交他人", "-", "转交他人", "处理人：-", "转交他人", QColor(0x19, 0x76, 0xD2)},
    };
    for (const Case &c : cases) {
        const ApprovalTimelineEntry entry = parseTimelineEntry(json(c.record));
        EXPECT_EQ(entry.id, QString::fromUtf8(c.id)) << c.record;
        EXPECT_EQ(entry.title, QString::fromUtf8(c.title)) << c.record;
        EXPECT_EQ(entry.timeText, QString::fromUtf8(c.time)) << c.record;
        EXPECT_EQ(entry.actionLabel, QString::fromUtf8(c.action)) << c.record;
        EXPECT_EQ(entry.actorText, QString::fromUtf8(c.actor)) << c.record;
        EXPECT_EQ(entry.comment, QString::fromUtf8(c.comment)) << c.record;
        EXPECT_EQ(entry.accentColor, c.accent) << c.record;
        EXPECT_FALSE(entry.isProjected);
    }
    EXPECT_EQ(timelineActionLabel(json(R"({"value":"DELEGATE"})")), QStringLiteral("转办"));
    EXPECT_EQ(timelineActionLabel(json(R"("comment")")), QStringLiteral("评论"));
    EXPECT_EQ(timelineActionColor(QStringLiteral("转办")), QColor(0xE6, 0x51, 0x00));
}

TEST(ApprovalDetailRows, OpenTasksAndReturnableNodes)
{
    const ApprovalPendingTask task = parsePendingTask(json(R"({"id":"501","createTime":"2026-04-01T09:05:00+08:00"})"));
    EXPECT_EQ(task, (ApprovalPendingTask{501, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("2026-04-01 01:05")}));
    EXPECT_EQ(parsePendingTask(json(R"("text")")), (ApprovalPendingTask{0, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")}));
    EXPECT_EQ(parseReturnableNode(json(R"({"nodeId":" n1 ","operatorName":"李"})")),
              (ReturnableNode{QStringLiteral("n1"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("李")}));
}

TEST(ApprovalDetailRows, DetailOfAFinishedInstance)
{
    const QDateTime now(QDate(2026, 4, 2), QTime(10, 0));
    kestrin::ui::ClockOverride clock(now);
    const ApprovalDetail detail = readApprovalDetail(json(R"({
        "statusName": "已完成", "status": "RUNNING", "currentNodeId": "n1", "currentNodeName": "部门审批",
        "canOperate": "true", "canRevoke": 1, "pendingTasks": [],
        "timeline": [{"id":"t1","nodeId":"start","action":"SUBMIT"}]})"),
                                                     std::nullopt);
    EXPECT_EQ(detail.statusLabel, QStringLiteral("已通过"));  // statusName wins over status
    ASSERT_EQ(detail.timeline.size(), 1);                    // nothing projected once finished
    EXPECT_FALSE(detail.canOperate);
    EXPECT_FALSE(detail.canRevoke);
    EXPECT_FALSE(detail.canUrge);
    EXPECT_FALSE(detail.claimed);
    EXPECT_TRUE(detail.pendingTaskIds.isEmpty());
    EXPECT_EQ(detail.id, 0);
    EXPECT_EQ(detail.title, QStringLiteral("流程审批"));
    EXPECT_EQ(detail.startTime, now);  // the record holds now, the summary row the missing value
    EXPECT_EQ(detail.summary.at(5), (TextRow{QStringLiteral("发起时间"), QStringLiteral("-")}));
    EXPECT_EQ(detail.summary.at(2), (TextRow{QStringLiteral("当前审批人"), QStringLiteral("-")}));
}
