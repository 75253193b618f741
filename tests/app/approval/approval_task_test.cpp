// List entries read from to-do and done records: status, copy marker, times, comment clean-up,
// document number and display title, and the business document link.
#include "app/approval/approval_task.h"
#include "app/approval/approval_task_rules.h"
#include "app/approval/business_source_link.h"
#include "app/ui/format/clock.h"

#include "approval_test_support.h"

#include <gtest/gtest.h>

using namespace kestrin::approval;
using kestrin::approval::testing::json;
using kestrin::ui::ApprovalBusinessScene;

TEST(ApprovalTaskRecords, PendingTaskIsToSignUntilClaimed)
{
    const ApprovalTask unclaimed = normalizeApprovalTask(json(R"({"id":"11","flowInstId":7,"status":"pending"})"), true);
    EXPECT_EQ(unclaimed.status, QStringLiteral("待签收"));
    EXPECT_FALSE(unclaimed.claimed);
    EXPECT_TRUE(unclaimed.actionable);
    EXPECT_TRUE(unclaimed.returnable);
    EXPECT_EQ(unclaimed.id, 11);
    EXPECT_EQ(unclaimed.flowInstId, 7);

    const ApprovalTask claimed =
        normalizeApprovalTask(json(R"({"status":"PENDING","claimTime":"2026-04-01 10:00:00"})"), true);
    EXPECT_EQ(claimed.status, QStringLiteral("待审核"));
    EXPECT_TRUE(claimed.claimed);
    EXPECT_TRUE(claimed.actionable);

    const ApprovalTask done = normalizeApprovalTask(json(R"({"status":"COMPLETED"})"), false);
    EXPECT_TRUE(done.claimed);  // not waiting to be signed
    EXPECT_FALSE(done.actionable);
    EXPECT_FALSE(done.returnable);
}

TEST(ApprovalTaskRecords, StatusLabelsByStatusClaimAndTaskType)
{
    struct Case {
        const char *status;
        const char *claimTime;
        const char *typeCode;
        const char *label;
    };
    const Case cases[] = {
        {R"("PENDING")", "null", "", "待签收"},
        {R"("PENDING")", R"("2026-04-01")", "", "待审核"},
        {R"({"value":"completed"})", "null", "", "已通过"},
        {R"({"label":"已完成"})", "null", "", "已通过"},
        {R"({"name":"REJECTED"})", "null", "", "已拒绝"},
        {R"("已拒绝")", "null", "", "已拒绝"},
        {R"("delegated")", "null", "", "已转办"},
        {R"("CANCELLED")", "null", "", "已取消"},
        {R"("RUNNING")", "null", "", "审批中"},
        {R"("whatever")", "null", "", "审批中"},
        {"null", "null", "", "审批中"},
        {R"({"code":3})", "null", "", "审批中"},
        {R"("PENDING")", "null", "CC", "待阅"},
        {R"("COMPLETED")", "null", "CC", "已阅"},
        {R"("PENDING")", "null", "4", "待签收"},  // only the code CC reads as a copy's status
    };
    for (const Case &c : cases) {
        EXPECT_EQ(approvalStatusLabel(json(c.status), json(c.claimTime), QString::fromUtf8(c.typeCode)),
                  QString::fromUtf8(c.label))
            << c.status << " " << c.claimTime << " " << c.typeCode;
    }
    EXPECT_EQ(taskTypeCode(json(R"({"value":"","name":"cc","code":"4"})")), QStringLiteral("CC"));
    EXPECT_EQ(taskTypeCode(json(R"(" todo ")")), QStringLiteral("TODO"));
}

TEST(ApprovalTaskRecords, CopiedItemsByTaskType)
{
    const std::pair<const char *, bool> cases[] = {
        {R"({"taskType":"cc"})", true},          {R"({"taskType":4})", true},
        {R"({"taskType":" 4 "})", true},         {R"({"taskType":{"code":4}})", true},
        {R"({"taskType":{"value":"Cc"}})", true}, {R"({"taskType":{"name":"CC","code":1}})", true},
        {R"({"taskType":{"code":"CC"}})", false}, {R"({"taskType":"TODO"})", false},
        {R"({})", false},
    };
    for (const auto &[record, isCopy] : cases)
        EXPECT_EQ(isCcTask(json(record)), isCopy) << record;

    // A copy marked by code 4 keeps the status rules of other tasks, and is never returnable.
    const ApprovalTask task = normalizeApprovalTask(json(R"({"taskType":{"code":4},"status":"PENDING"})"), true);
    EXPECT_TRUE(task.isCc);
    EXPECT_EQ(task.status, QStringLiteral("待签收"));
    EXPECT_FALSE(task.returnable);
}

TEST(ApprovalTaskRecords, CommentTimestampsBecomeDates)
{
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {QStringLiteral(" 已于1777809600000处理 "), QStringLiteral("已于2026-05-03处理")},
        {QStringLiteral("截止 1777809600，请尽快"), QStringLiteral("截止 2026-05-03，请尽快")},
        {QStringLiteral("单号 177780960000 不变"), QStringLiteral("单号 177780960000 不变")},        // 12 digits
        {QStringLiteral("单号 17778096000001 不变"), QStringLiteral("单号 17778096000001 不变")},    // 14 digits
        {QStringLiteral("a1777809600b"), QStringLiteral("a1777809600b")},                            // not standalone
        {QStringLiteral("1777809600000/1777809600"), QStringLiteral("2026-05-03/2026-05-03")},
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &[comment, cleaned] : cases)
        EXPECT_EQ(normalizeCommentTimestamps(comment), cleaned) << comment.value_or(QStringLiteral("none")).toStdString();

    const ApprovalTask task = normalizeApprovalTask(json(R"({"comment":" 于 1777809600000 同意 "})"), true);
    EXPECT_EQ(task.comment, QStringLiteral("于 2026-05-03 同意"));
    EXPECT_EQ(task.summary, task.comment);
}

TEST(ApprovalTaskRecords, DocumentNumberAndDisplayTitle)
{
    struct Case {
        const char *flowTitle;
        const char *flowDefName;
        const char *fallback;  // null for none
        const char *number;    // null for none
        const char *title;     // null for none
    };
    const Case cases[] = {
        {"张三 · 费用报销-FY20240001", "费用报销", nullptr, "FY20240001", nullptr},
        {"张三 · 费用报销-FY20240001 差旅", "费用报销", nullptr, "FY20240001", "差旅"},
        {"合同审批：HT-2026001 / 年度服务合同", "合同审批", nullptr, "HT-2026001", "年度服务合同"},
        {"付款申请 星河设备尾款", "付款申请", nullptr, nullptr, "星河设备尾款"},
        {"请假申请", "请假申请", nullptr, nullptr, "请假申请"},
        {"请假申请", "请假申请", "三天年假", nullptr, "三天年假"},
        {"报销-BX_20261", "报销", "BX_20261", "BX_20261", nullptr},  // a fallback equal to the number is not used
        {"  ", "", nullptr, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const QString flowTitle = QString::fromUtf8(c.flowTitle);
        const auto number = documentNumberOf(flowTitle);
        EXPECT_EQ(number, c.number ? std::optional<QString>(QString::fromUtf8(c.number)) : std::nullopt) << c.flowTitle;
        const auto fallback = c.fallback ? std::optional<QString>(QString::fromUtf8(c.fallback)) : std::nullopt;
        EXPECT_EQ(displayTitleOf(number, QString::fromUtf8(c.flowDefName), flowTitle, fallback),
                  c.title ? std::optional<QString>(QString::fromUtf8(c.title)) : std::nullopt)
            << c.flowTitle;
    }
}

TEST(ApprovalTaskRecords, DefaultsAndTimes)
{
    const QDateTime now(QDate(2026, 4, 1), QTime(8, 30));
    kestrin::ui::ClockOverride clock(now);
    const ApprovalTask task = normalizeApprovalTask(
        json(R"({"assigneeName":"  ","assigneeId":"x9","dueTime":"2026-04-03T18:00:00Z","completeTime":"not a time"})"), true);
    EXPECT_EQ(task.flowTitle, QStringLiteral("流程审批"));
    EXPECT_EQ(task.flowDefName, QStringLiteral("流程审批"));
    EXPECT_EQ(task.nodeId, QString());
    EXPECT_EQ(task.nodeName, QStringLiteral("-"));
    EXPECT_EQ(task.initiatorName, QStringLiteral("-"));
    EXPECT_EQ(task.assigneeName, std::nullopt);
    EXPECT_EQ(task.assigneeId, std::nullopt);
    EXPECT_EQ(task.createTime, now);  // a missing time reads as now: the item counts as arrived today
    ASSERT_TRUE(task.dueTime);
    EXPECT_EQ(task.dueTime->time(), QTime(18, 0));
    EXPECT_EQ(task.completeTime, std::nullopt);
    EXPECT_EQ(task.displayTitle, QStringLiteral("流程审批"));
}

TEST(ApprovalTaskRecords, CopyReplacesOnlyTheGivenFields)
{
    const ApprovalTask task = normalizeApprovalTask(json(R"({"id":3,"status":"PENDING","comment":"原意见"})"), true);
    ApprovalTaskChanges changes;
    changes.status = QStringLiteral("已通过");
    changes.comment = std::optional<QString>();
    changes.claimed = true;
    changes.handlingResult = QStringLiteral("已通过");
    const ApprovalTask copy = copyApprovalTask(task, changes);
    EXPECT_EQ(copy.status, QStringLiteral("已通过"));
    EXPECT_EQ(copy.comment, std::nullopt);
    EXPECT_EQ(copy.summary, QStringLiteral("原意见"));  // the summary stays
    EXPECT_TRUE(copy.claimed);
    EXPECT_EQ(copy.handlingResult, QStringLiteral("已通过"));
    EXPECT_EQ(copy.id, 3);
    EXPECT_EQ(copyApprovalTask(task, {}), task);
}

TEST(ApprovalTaskRecords, BusinessWordsAndTitles)
{
    ApprovalTask task;
    task.flowDefName = QStringLiteral("通用审批");
    task.flowTitle = QStringLiteral("sales order 01");
    EXPECT_TRUE(mentionsBusinessDocument(task));
    task.flowTitle = QStringLiteral("请假");
    EXPECT_FALSE(mentionsBusinessDocument(task));

    EXPECT_EQ(businessTitleFromForm(json(R"({"title":"标题","projectName":" 园区 ","name":"名"})")), QStringLiteral("园区"));
    EXPECT_EQ(businessTitleFromForm(json(R"({"bizSourceTitle":" ","name":"名"})")), QStringLiteral("名"));
    EXPECT_EQ(businessTitleFromForm(json(R"({})")), std::nullopt);
}

TEST(BusinessSourceLinks, ReadFromVariablesAndFormData)
{
    struct Case {
        const char *record;
        std::optional<ApprovalBusinessScene> scene;
        std::optional<qint64> sourceId;
        std::optional<qint64> typeCode;
    };
    const Case cases[] = {
        {R"({"formData":{"bizSourceType":"SALES_ORDER_CONTRACT","bizSourceId":"12"}})", ApprovalBusinessScene::salesOrder, 12, std::nullopt},
        {R"({"formData":{"bizSourceType":"contract","contractId":5}})", ApprovalBusinessScene::contract, 5, std::nullopt},
        {R"({"formData":{"bizSourceTypeLabel":"项目立项","projectId":8,"sourceType":"3"}})", ApprovalBusinessScene::project, 8, 3},
        {R"({"formData":{"bizSourceType":"费用报销"}})", ApprovalBusinessScene::expenseReimbursement, std::nullopt, std::nullopt},
        {R"({"formData":{"bizSourceType":"PAYMENT_REQUEST","paymentRequestId":"x","orderId":4}})", ApprovalBusinessScene::paymentRequest, 4, std::nullopt},
        {R"({"formData":{"bizSourceType":"个人借支"}})", ApprovalBusinessScene::personalAdvance, std::nullopt, std::nullopt},
        {R"({"formData":{"bizSourceType":"事项申请"}})", ApprovalBusinessScene::preApply, std::nullopt, std::nullopt},
        {R"({"formData":{"bizSourceType":"其他"}})", std::nullopt, std::nullopt, std::nullopt},
        {R"({"formData":{"bizSourceType":" ","bizSourceTypeLabel":"合同"}})", ApprovalBusinessScene::contract, std::nullopt, std::nullopt},
        // Variables as JSON text, overridden by form data on equal keys.
        {R"({"variables":"{\"bizSourceType\":\"PROJECT\",\"bizSourceId\":1,\"bizSourceTypeCode\":\"0x1F\"}","formData":{"bizSourceId":2}})",
         ApprovalBusinessScene::project, 2, 31},
        {R"({"variables":"{broken","formData":"[1]"})", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        const BusinessSourceLink link = readBusinessSourceLink(json(c.record));
        EXPECT_EQ(link.scene, c.scene) << c.record;
        EXPECT_EQ(link.sourceId, c.sourceId) << c.record;
        EXPECT_EQ(link.typeCode, c.typeCode) << c.record;
    }

    const BusinessSourceLink link = readBusinessSourceLink(json(R"({
        "variables": {"partyName":"旧客户","ownerName":"赵"},
        "formData": {"partyName":" 星河 ","code":"C-1","contractNo":"HT-9","contractName":"框架合同","title":"标题","managerName":""}})"));
    EXPECT_EQ(link.partyName, QStringLiteral("星河"));
    EXPECT_EQ(link.ownerName, QStringLiteral("赵"));
    EXPECT_EQ(link.number, QStringLiteral("C-1"));
    EXPECT_EQ(link.title, QStringLiteral("框架合同"));  // contractName comes before title
    EXPECT_EQ(link.contractName, QStringLiteral("框架合同"));
    EXPECT_EQ(link.managerName, std::nullopt);
}
